#pragma once
// The seven-line "config" file: splash time, device address, port, speed, parity, stop bits, poll time-out.

#include "settings_values.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace zenir {

inline const QString kConfigFileName = QStringLiteral("config");

// The seven lines as read, before anything is applied. Numbers are whole signed 32-bit values; the text lines
// are raw (untrimmed) text.
struct ConfigLines {
    std::int32_t splash = 0;
    std::int32_t address = 0;
    QString port;
    QString speed;
    QString parity;
    QString stop_bits;
    std::int32_t timeout = 0;
};

// Reads all seven lines with the runtime's rules: lines 1, 2 and 7 as whole numbers, lines 3 to 6 as text.
// Missing lines read 0 or empty; lines after the seventh are ignored. Throws EInOutError at a number line
// that holds no whole number; with `unread` given, such a line keeps the setting's start value instead, the
// reading goes on with the next line and `*unread` gets the message of the first one.
ConfigLines parse_config(const QByteArray& bytes, QString* unread = nullptr);

// Reads the file at path. Throws EInOutError ("File not found", "File access denied", "Invalid numeric
// input", the last one not when `unread` is given).
ConfigLines read_config_file(const QString& path, QString* unread = nullptr);

// Seven lines, the first six ending with CR LF, the seventh without a line end.
QByteArray format_config(const ConfigValues& values);

// Rewrites the file at path in one step (temporary file beside it, then replaced). Throws EInOutError.
void write_config_file(const QString& path, const ConfigValues& values);

} // namespace zenir
