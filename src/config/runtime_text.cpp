/*
 * Reads and writes settings text by the old runtime's rules. read_whole_file delivers the bytes,
 * TextReader walks through them with one position shared by its number, line and skip calls, and
 * runtime_str_to_int converts each number token. replace_file writes the other way, through a
 * temporary file or, failing that, in place. Failures leave as EInOutError with one of the
 * runtime's messages. The calls on a TextReader must follow the order of the lines in the file,
 * since the position only moves forward.
 */
#include "runtime_text.h"

#include "file_guard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace zenir {

namespace {

constexpr char kCtrlZ = 0x1A;
constexpr int kMaxNumberChars = 32;

bool is_control(QChar c) {
    return c.unicode() <= 32;
}
bool is_control(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

int hex_digit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return -1;
}

QString open_error_message(const QString& path, QFileDevice::FileError error) {
    // A failed open counts as "not found" only when the path really does not exist; other failures
    // are reported as denied access.
    if (error == QFileDevice::OpenError && !QFileInfo::exists(path)) return io_msg::kFileNotFound;
    return io_msg::kAccessDenied;
}

} // namespace

std::optional<std::int32_t> runtime_str_to_int(const QString& text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';

    std::uint64_t magnitude = 0;
    if (i < n && text[i] == u'$') {
        ++i;
    } else if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        i += 2;
    } else {
        // Decimal.
        if (i >= n) return std::nullopt;
        for (; i < n; ++i) {
            const char16_t u = text[i].unicode();
            if (u < '0' || u > '9') return std::nullopt;
            magnitude = magnitude * 10 + (u - '0');
            // Checked after each digit, so the 64-bit sum cannot overflow however long the text
            // is. 2147483648 passes here because it is valid behind a minus sign; the check after
            // the loop refuses it without one.
            if (magnitude > 2147483648ULL) return std::nullopt;
        }
        if (!negative && magnitude > 2147483647ULL) return std::nullopt;
        const std::int64_t v =
            negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
        return static_cast<std::int32_t>(v);
    }
    // Hexadecimal: up to eight digits taken as a 32-bit pattern.
    if (i >= n) return std::nullopt;
    for (; i < n; ++i) {
        const int d = hex_digit(text[i]);
        if (d < 0) return std::nullopt;
        magnitude = (magnitude << 4) | static_cast<std::uint64_t>(d);
        // The limit is on the value, so leading zeros do not count against it.
        if (magnitude > 0xFFFFFFFFULL) return std::nullopt;
    }
    const auto bits = static_cast<std::uint32_t>(magnitude);
    // The bit pattern is reinterpreted as signed: "$FFFFFFFF" gives -1, and "-$1" gives 0 - 1 =
    // 0xFFFFFFFF, also -1. Unsigned subtraction keeps the wrap-around defined.
    return static_cast<std::int32_t>(negative ? 0U - bits : bits);
}

QString trim_controls(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && is_control(text[first]))
        ++first;
    while (last > first && is_control(text[last - 1]))
        --last;
    return text.mid(first, last - first);
}

QString upper_ascii(const QString& text) {
    QString out = text;
    for (QChar& c : out)
        if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - 'a' + 'A');
    return out;
}

TextReader::TextReader(const QByteArray& bytes) : bytes_(bytes) {
    // The UTF-8 byte-order mark some editors write in front of a text file is no part of its first line.
    if (bytes_.startsWith("\xEF\xBB\xBF")) bytes_.remove(0, 3);
    // Cutting the buffer here once lets the read methods treat its size as the end of the file,
    // without looking for Ctrl-Z themselves.
    const qsizetype eof = bytes_.indexOf(kCtrlZ);
    if (eof >= 0) bytes_.truncate(eof);
}

void TextReader::skip_line() {
    const qsizetype lf = bytes_.indexOf('\n', pos_);
    pos_ = lf < 0 ? bytes_.size() : lf + 1;
}

std::int32_t TextReader::read_number() {
    while (pos_ < bytes_.size() && is_control(bytes_[pos_]))
        ++pos_;
    if (pos_ >= bytes_.size()) return 0;
    const qsizetype start = pos_;
    // The token stops before the line end, so the skip_line below drops the rest of this same
    // line: "9600 abc" gives 9600 and the next read starts on the following line. When the
    // conversion fails, the position stays behind the token.
    while (pos_ < bytes_.size() && pos_ - start < kMaxNumberChars && !is_control(bytes_[pos_]))
        ++pos_;
    const QString token = QString::fromLatin1(bytes_.mid(start, pos_ - start));
    const auto value = runtime_str_to_int(token);
    if (!value) throw EInOutError(io_msg::kInvalidInput);
    skip_line();
    return *value;
}

QByteArray TextReader::read_line() {
    if (pos_ >= bytes_.size()) return {};
    const qsizetype lf = bytes_.indexOf('\n', pos_);
    qsizetype end = lf < 0 ? bytes_.size() : lf;
    QByteArray line = bytes_.mid(pos_, end - pos_);
    // A CR is dropped only in front of an LF; one that ends the file without an LF stays part of
    // the line.
    if (lf >= 0 && line.endsWith('\r')) line.chop(1);
    pos_ = lf < 0 ? bytes_.size() : lf + 1;
    return line;
}

QByteArray read_whole_file(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw EInOutError(open_error_message(path, file.error()));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) throw EInOutError(io_msg::kReadBeyondEnd);
    return bytes;
}

namespace {

void rewrite_in_place(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // The isFile check keeps this fallback to files that already exist, as opening for writing
    // would otherwise create a new one.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EInOutError(io_msg::kAccessDenied);
    if (file.write(bytes) != bytes.size() || !file.flush()) throw EInOutError(io_msg::kDiskFull);
}

} // namespace

void replace_file(const QString& path, const QByteArray& bytes) {
    // Asked before anything is opened, so that a refused link leaves both the link and its target
    // untouched.
    if (const QString refused = foreign_link_reason(path); !refused.isEmpty())
        throw EInOutError(
            QStringLiteral("Файл %1 не записан: %2").arg(QDir::toNativeSeparators(path), refused));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        rewrite_in_place(path, bytes);
        return;
    }
    // The commit does not notice a write cut short when the buffer goes out: flushed here, so that a short
    // write leaves the file as it was.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        // Discards the temporary file, so the existing file keeps its content.
        file.cancelWriting();
        throw EInOutError(io_msg::kDiskFull);
    }
    if (!file.commit())
        throw EInOutError(file.error() == QFileDevice::WriteError ? io_msg::kDiskFull
                                                                  : io_msg::kAccessDenied);
}

} // namespace zenir
