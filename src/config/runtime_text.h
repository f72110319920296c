#pragma once
// The text-file rules of the runtime the "config" file was first written with: whole-number reads that skip
// blanks and line ends, whole-line reads ending at CR LF or LF, Ctrl-Z as end of file, and the runtime's
// input/output error messages.

#include "com_port.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

namespace zenir {

// Input/output error of a text file, carrying the runtime's message ("Invalid numeric input", ...).
class EInOutError : public MessageError {
public:
    using MessageError::MessageError;
};

namespace io_msg {
inline const QString kFileNotFound = QStringLiteral("File not found");
inline const QString kAccessDenied = QStringLiteral("File access denied");
inline const QString kReadBeyondEnd = QStringLiteral("Read beyond end of file");
inline const QString kDiskFull = QStringLiteral("Disk full");
inline const QString kInvalidInput = QStringLiteral("Invalid numeric input");
} // namespace io_msg

// The runtime's text-to-number conversion: optional "+" or "-", then decimal digits, or hexadecimal digits
// behind
// "$" or "0x". The whole text must be the number; the result is a signed 32-bit value (hexadecimal takes up
// to eight digits as a bit pattern). Empty result on anything else.
std::optional<std::int32_t> runtime_str_to_int(const QString& text);

// Removes characters with codes 0 to 32 at both ends.
QString trim_controls(const QString& text);

// Upper case of the letters a to z only.
QString upper_ascii(const QString& text);

// Sequential reader of a whole text file held in memory. A Ctrl-Z byte ends the file.
class TextReader {
public:
    explicit TextReader(const QByteArray& bytes);

    // Whole-number read: skips codes 0 to 32 (empty lines included), takes at most 32 characters up to the
    // next code 0 to 32, converts them and drops the rest of the line with its line end. At the end of the
    // file: 0. Throws EInOutError("Invalid numeric input").
    std::int32_t read_number();

    // Whole-line read: the characters up to CR LF or a lone LF, the line end consumed. At the end: empty.
    QByteArray read_line();

    // Drops the rest of the current line with its line end.
    void skip_line();

private:
    QByteArray bytes_;
    qsizetype pos_ = 0;
};

// Reads a whole file, mapping failures to the runtime's messages. Throws EInOutError.
QByteArray read_whole_file(const QString& path);

// Replaces the file's content in one step: the bytes go to a temporary file beside it, which then takes the
// file's place, so a failure never leaves a half-written file. Where no file can be made beside it (a folder
// the user may not write to) an existing file is rewritten where it is. A symbolic link that another user
// planted in a shared folder is not written through: EInOutError names the file and says why. Throws
// EInOutError.
void replace_file(const QString& path, const QByteArray& bytes);

} // namespace zenir
