/*
 * Creates, checks and reads the token file, and maps a given token to a role. read_tokens is the
 * one parser: prepare_remote_access runs it on a file found or just made, and role_for_token runs
 * it at each call, so no token is held between calls. Errors travel as text, an empty string
 * meaning success, and an error on one line gives no role at all, even if the other line is good.
 */
#include "remote_access.h"

#include "byte_split.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <array>

namespace zenir {

namespace {

constexpr qint64 kMaxFileBytes = 4096;

struct Tokens {
    QByteArray viewer, op;
};

// Why the file at `path` must not be used, or empty.
QString unsafe_reason(const QFileInfo& info) {
    // Asked first, because isFile follows a link and would accept one that points to a regular
    // file.
    if (info.isSymLink()) return QStringLiteral("%1 is a symbolic link").arg(info.filePath());
    if (!info.isFile()) return QStringLiteral("%1 is not a file").arg(info.filePath());
#ifndef Q_OS_WIN
    // Windows keeps access in lists that these bits do not show; elsewhere they are the whole story.
    const auto others =
        QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    // One such bit is enough: mode 640 is refused for its group read, 600 passes.
    if (info.permissions() & others)
        return QStringLiteral("%1 may be read or written by other users; allow only its owner "
                              "(chmod 600 %1)")
            .arg(info.filePath());
#endif
    return {};
}

QString read_tokens(const QString& path, Tokens& tokens) {
    const QFileInfo info(path);
    if (QString why = unsafe_reason(info); !why.isEmpty()) return why;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("%1: %2").arg(path, file.errorString());
    // One byte past the limit tells a file of exactly 4096 bytes, which is accepted, from a larger
    // one, without reading all of it.
    const QByteArray text = file.read(kMaxFileBytes + 1);
    if (text.size() > kMaxFileBytes) return QStringLiteral("%1 is larger than 4 KiB").arg(path);
    int number = 0;
    for (QByteArrayView line : split_view(text, "\n")) {
        ++number;
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith('#')) continue;
        // The first space ends the role. A tab does not, so a role and a token parted by a tab are
        // read as one unknown role; a role alone gets an empty token and fails the length test.
        const qsizetype space = line.indexOf(' ');
        const QByteArrayView role = space < 0 ? line : line.first(space);
        const QByteArrayView token = space < 0 ? QByteArrayView() : line.sliced(space + 1).trimmed();
        QByteArray* slot = role == "viewer" ? &tokens.viewer : role == "operator" ? &tokens.op : nullptr;
        if (!slot)
            return QStringLiteral("%1, line %2: the role is neither viewer nor operator")
                .arg(path)
                .arg(number);
        if (token.size() < kMinTokenLength || token.contains(' '))
            return QStringLiteral("%1, line %2: the token must be one word of at least %3 characters")
                .arg(path)
                .arg(number)
                .arg(kMinTokenLength);
        if (!slot->isEmpty())
            return QStringLiteral("%1, line %2: a second %3 token")
                .arg(path)
                .arg(number)
                .arg(QLatin1String(role));
        *slot = token.toByteArray();
    }
    // The viewer line may be left out, the operator line may not.
    if (tokens.op.isEmpty()) return QStringLiteral("%1 holds no operator token").arg(path);
    return {};
}

// Equal digests, compared without an early end: the time taken tells nothing of where two tokens differ.
bool same_token(QByteArrayView given, const QByteArray& expected) {
    // A role left out of the file has an empty token here, which an empty given token would
    // otherwise match.
    if (expected.isEmpty()) return false;
    // Both digests have 32 bytes, so the loop takes the same number of steps whatever the tokens'
    // lengths.
    const QByteArray a = QCryptographicHash::hash(given, QCryptographicHash::Sha256);
    const QByteArray b = QCryptographicHash::hash(expected, QCryptographicHash::Sha256);
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace

QString remote_access_path(const QString& config_path) {
    return QFileInfo(config_path).absoluteDir().filePath(QStringLiteral("remote-access"));
}

QByteArray new_remote_token() {
    // 8 words of 32 bits are 32 bytes, which base64 without padding writes as 43 characters, above
    // kMinTokenLength.
    std::array<quint32, 8> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    return QByteArray(reinterpret_cast<const char*>(words.data()), sizeof words)
        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

RemoteAccessCheck prepare_remote_access(const QString& path) {
    RemoteAccessCheck check;
    // exists follows links, so a link to nothing counts as absent; the second test keeps it out of
    // the creating branch and leaves it to read_tokens to refuse.
    if (!QFileInfo(path).exists() && !QFileInfo(path).isSymLink()) {
        QFile file(path);
        // Made new, for its owner only from the start: no moment in which others could open it.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                       QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            check.error = QStringLiteral("%1: %2").arg(path, file.errorString());
            return check;
        }
        const QByteArray text = "# Tokens of the remote panels' roles; edit a token to change it.\nviewer " +
                                new_remote_token() + "\noperator " + new_remote_token() + '\n';
        // A file cut short is removed, or the next call would find it and check it instead of
        // making a new one.
        if (file.write(text) != text.size() || !file.flush()) {
            check.error = QStringLiteral("%1: %2").arg(path, file.errorString());
            file.close();
            file.remove();
            return check;
        }
        check.created = true;
    }
    Tokens tokens;
    // A new file is checked like one that was there, after the block above has closed it, so
    // created may be true together with an error.
    check.error = read_tokens(path, tokens);
    return check;
}

RemoteRole role_for_token(const QString& path, QByteArrayView token, QString* error) {
    Tokens tokens;
    const QString why = read_tokens(path, tokens);
    if (error) *error = why;
    if (!why.isEmpty()) return RemoteRole::None;
    // Both are compared, whichever matches, so the time does not tell which role a token is near.
    const bool op = same_token(token, tokens.op);
    const bool viewer = same_token(token, tokens.viewer);
    // If both roles hold the same token, operator wins.
    return op ? RemoteRole::Operator : viewer ? RemoteRole::Viewer : RemoteRole::None;
}

QString role_name(RemoteRole role) {
    switch (role) {
    case RemoteRole::Operator:
        return QStringLiteral("operator");
    case RemoteRole::Viewer:
        return QStringLiteral("viewer");
    case RemoteRole::None:
        break;
    }
    return QStringLiteral("-");
}

} // namespace zenir
