/*
 * Converts between the bytes of the settings file and its seven fields. The order of the reads in
 * parse_config() is the file format, and format_config() must write in the same order. Speed,
 * parity and stop bits are passed on as text, without a check that they are known tokens.
 */
#include "config_file.h"

#include "line_tokens.h"
#include "network_entry.h"
#include "runtime_text.h"

namespace zenir {

namespace {

std::int32_t number_line(TextReader& in, int start_value, QString* unread) {
    if (unread == nullptr) return in.read_number();
    try {
        return in.read_number();
    } catch (const EInOutError& e) {
        // The caller passes an empty string: text already in it would count as the first message
        // and stay.
        if (unread->isEmpty()) *unread = e.text();
        // Moves past the bad line, so that the next field is read from its own line.
        in.skip_line();
        return start_value;
    }
}

} // namespace

ConfigLines parse_config(const QByteArray& bytes, QString* unread) {
    TextReader in(bytes);
    ConfigLines lines;
    lines.splash = number_line(in, kSplashSeconds.initial, unread);
    lines.address = number_line(in, kDeviceAddress.initial, unread);
    // A network entry is matched against the port list and connected to in one form, with no blanks or NUL
    // after it.
    lines.port = normalized_port_entry(QString::fromUtf8(in.read_line()));
    lines.speed = QString::fromUtf8(in.read_line());
    lines.parity = QString::fromUtf8(in.read_line());
    lines.stop_bits = QString::fromUtf8(in.read_line());
    lines.timeout = number_line(in, kPollTimeoutMs.initial, unread);
    return lines;
}

ConfigLines read_config_file(const QString& path, QString* unread) {
    return parse_config(read_whole_file(path), unread);
}

QByteArray format_config(const ConfigValues& v) {
    const QString crlf = QStringLiteral("\r\n");
    const LineSettings& line = v.line;
    // 19200 baud, even parity and one stop bit become the lines br19200, paEven and sb1.
    const QString text = QString::number(v.splash) + crlf + QString::number(v.address) + crlf + line.port +
                         crlf + speed_token(line.baud) + crlf + parity_token(line.parity) + crlf +
                         stop_bits_token(line.stop_bits) + crlf + QString::number(v.timeout);
    return text.toUtf8();
}

void write_config_file(const QString& path, const ConfigValues& values) {
    replace_file(path, format_config(values));
}

} // namespace zenir
