#include "config_file.h"

#include "line_tokens.h"
#include "runtime_text.h"

namespace zenir {

ConfigLines parse_config(const QByteArray& bytes) {
    TextReader in(bytes);
    ConfigLines lines;
    lines.splash = in.read_number();
    lines.address = in.read_number();
    lines.port = QString::fromUtf8(in.read_line());
    lines.speed = QString::fromUtf8(in.read_line());
    lines.parity = QString::fromUtf8(in.read_line());
    lines.stop_bits = QString::fromUtf8(in.read_line());
    lines.timeout = in.read_number();
    return lines;
}

ConfigLines read_config_file(const QString& path) {
    return parse_config(read_whole_file(path));
}

QByteArray format_config(const ConfigValues& v) {
    const QString crlf = QStringLiteral("\r\n");
    const QString text = QString::number(v.splash) + crlf + QString::number(v.address) + crlf + v.port +
                         crlf + speed_token(v.speed) + crlf + parity_token(v.parity) + crlf +
                         stop_bits_token(v.stop_bits) + crlf + QString::number(v.timeout);
    return text.toUtf8();
}

void write_config_file(const QString& path, const ConfigValues& values) {
    replace_file(path, format_config(values));
}

} // namespace zenir
