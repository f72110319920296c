// The roles' tokens: made once for the owner only, read again at each login, never a default; failed logins
// from one address slow down after five.
#include "login_throttle.h"
#include "remote_access.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zenir;

namespace {

// Takes the rest of the first line that starts with the role and a space, so "viewer abc" gives
// mid(7), "abc". An unreadable file or a missing role gives an empty array, which callers see as a
// token of size zero.
QByteArray token_of(const QString& path, const QByteArray& role) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(role + ' ')) return line.mid(role.size() + 1);
    }
    return {};
}

// Truncates what was there and sets the permissions last, after the close, so that the process's
// umask has no say in them. A failed ASSERT here leaves only this helper; the calling test goes
// on.
void write_file(const QString& path, const QByteArray& text, QFileDevice::Permissions permissions) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
    f.close();
    f.setPermissions(permissions);
}

constexpr auto kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

} // namespace

TEST(RemoteAccess, TheFirstServingMakesTwoStrongTokensForTheOwnerOnly) {
    QTemporaryDir dir;
    // The access file lies beside the configuration file: dir/config gives dir/remote-access.
    const QString path = remote_access_path(dir.filePath(QStringLiteral("config")));
    EXPECT_EQ(path, dir.filePath(QStringLiteral("remote-access")));
    const RemoteAccessCheck made = prepare_remote_access(path);
    ASSERT_TRUE(made.error.isEmpty()) << made.error.toStdString();
    EXPECT_TRUE(made.created);
#ifndef Q_OS_WIN
    // Qt reports the current user's rights as ReadUser and WriteUser besides the owner's, so those
    // two are masked out. Any bit for the group or for others would survive the mask and fail the
    // comparison.
    EXPECT_EQ(QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser), kOwnerOnly);
#endif
    const QByteArray viewer = token_of(path, "viewer"), op = token_of(path, "operator");
    EXPECT_GE(viewer.size(), 43);
    EXPECT_NE(viewer, op);
    EXPECT_EQ(role_for_token(path, viewer), RemoteRole::Viewer);
    EXPECT_EQ(role_for_token(path, op), RemoteRole::Operator);
    // Near misses of the operator's token: nothing, one character short, one too many, and the
    // role's own name. Only the whole token may match.
    for (const QByteArray& wrong : {QByteArray(), op.left(op.size() - 1), op + 'x', QByteArray("operator")})
        EXPECT_EQ(role_for_token(path, wrong), RemoteRole::None) << wrong.toStdString();
    // A second serving keeps the tokens; a token edited in the file counts at the next login.
    const RemoteAccessCheck again = prepare_remote_access(path);
    EXPECT_FALSE(again.created);
    EXPECT_EQ(token_of(path, "operator"), op);
    // Keeps the viewer's token, replaces the operator's with one of 26 letters and adds a comment
    // line, which the reader has to skip.
    const QByteArray edited = "# mine\nviewer " + viewer + "\noperator abcdefghijklmnopqrstuvwxyz\n";
    write_file(path, edited, kOwnerOnly);
    // Nothing is prepared again between the write and this lookup, so the old token can fail only
    // if the file itself is read anew.
    EXPECT_EQ(role_for_token(path, op), RemoteRole::None);
    EXPECT_EQ(role_for_token(path, "abcdefghijklmnopqrstuvwxyz"), RemoteRole::Operator);
    // Fresh tokens differ every time.
    EXPECT_NE(new_remote_token(), new_remote_token());
}

TEST(RemoteAccess, AFileThatCannotBeTrustedIsRefusedWithTheReason) {
    struct Case {
        const char* what;
        QByteArray text;
        QFileDevice::Permissions permissions;
        const char* reason; // a part of the message
    };
    // Valid by itself, so a case that appends to it or changes the permissions has just one thing
    // wrong. In the "too large" case the 5000 added characters form one comment line, which leaves
    // the size as the only ground for refusal.
    const QByteArray good = "viewer abcdefghijklmnopqrstuvwxyz0\noperator abcdefghijklmnopqrstuvwxyz1\n";
    const Case cases[] = {
#ifndef Q_OS_WIN
        {"readable by the group", good, kOwnerOnly | QFileDevice::ReadGroup, "other users"},
        {"writable by others", good, kOwnerOnly | QFileDevice::WriteOther, "other users"},
#endif
        {"a short token", "operator 1234\n", kOwnerOnly, "at least 22"},
        {"an unknown role", good + "admin abcdefghijklmnopqrstuvwxyz2\n", kOwnerOnly, "neither viewer"},
        {"no operator", "viewer abcdefghijklmnopqrstuvwxyz0\n", kOwnerOnly, "no operator"},
        {"two operators", good + "operator abcdefghijklmnopqrstuvwxyz2\n", kOwnerOnly, "second"},
        {"a role without a token", "operator\n", kOwnerOnly, "at least 22"},
        {"too large", good + QByteArray(5000, '#'), kOwnerOnly, "4 KiB"},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("remote-access"));
        write_file(path, c.text, c.permissions);
        const RemoteAccessCheck check = prepare_remote_access(path);
        EXPECT_TRUE(check.error.contains(QLatin1String(c.reason)))
            << c.what << ": " << check.error.toStdString();
        QString error;
        // This token stands in every text built on the good one, yet it gets no role: one fault
        // refuses the whole file, not just the faulty line.
        EXPECT_EQ(role_for_token(path, "abcdefghijklmnopqrstuvwxyz1", &error), RemoteRole::None) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
    }
#ifndef Q_OS_WIN
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("elsewhere"));
    // The target's text and permissions are both in order, so the link alone must cause the
    // refusal.
    write_file(target, good, kOwnerOnly);
    const QString path = dir.filePath(QStringLiteral("remote-access"));
    ASSERT_TRUE(QFile::link(target, path));
    EXPECT_TRUE(prepare_remote_access(path).error.contains(QLatin1String("symbolic link")));
#endif
}

TEST(LoginThrottle, FiveFailuresThenOneTryASecondPerAddress) {
    LoginThrottle throttle;
    const QString a = QStringLiteral("10.0.0.5"), b = QStringLiteral("10.0.0.6");
    // Time is an argument in milliseconds, so the test needs no real waiting.
    qint64 now = 1000;
    for (int i = 0; i < LoginThrottle::kFreeAttempts; ++i) {
        EXPECT_TRUE(throttle.may_try(a, now)) << i;
        throttle.failed(a, now);
    }
    qint64 wait = 0;
    EXPECT_FALSE(throttle.may_try(a, now + 10, &wait));
    // The fifth failure came at 1000, so the next try is due at 2000; asked at 1010, 990 ms
    // remain. At exactly 2000 the try is allowed.
    EXPECT_EQ(wait, 990);
    EXPECT_TRUE(throttle.may_try(b, now + 10)); // another address is not slowed
    EXPECT_TRUE(throttle.may_try(a, now + 1000));
    // A failure at 2000 closes the address again until 3000, without five new free tries; hence
    // the refusal at 2500. A success then clears the record, and the same moment is allowed.
    throttle.failed(a, now + 1000);
    EXPECT_FALSE(throttle.may_try(a, now + 1500));
    throttle.succeeded(a);
    EXPECT_TRUE(throttle.may_try(a, now + 1500));
    // A flood of addresses keeps the table bounded and the newest records.
    for (int i = 0; i < LoginThrottle::kMaxAddresses + 100; ++i)
        for (int k = 0; k < LoginThrottle::kFreeAttempts; ++k)
            throttle.failed(QStringLiteral("192.168.%1.%2").arg(i / 256).arg(i % 256), now + i);
    // 16 * 256 + 99 = 4195, the i this address was made from. Its failures were recorded at now +
    // 4195, so a record that is still kept must refuse at that same moment.
    EXPECT_FALSE(throttle.may_try(QStringLiteral("192.168.16.99"), now + 4195));
}
