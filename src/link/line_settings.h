#pragma once
// The serial line's settings as one value: the port entry (a serial port name, or a TCP:/MBTCP: entry) and
// the character frame. A port is opened with such a value.

#include <QString>

namespace zenir {

enum class BaudRate {
    br1200,
    br2400,
    br4800,
    br9600,
    br14400,
    br19200,
    br38400,
    br57600,
    br115200,
    br128000,
    br256000
};
inline constexpr int kBaudRateCount = 11;
enum class ByteSize { bs5, bs6, bs7, bs8 };
enum class Parity { paNone, paEven, paOdd };
enum class StopBits { sb1, sb2 };

// Bits per second of a rate; its "config" token is "br" followed by them.
int baud_value(BaudRate rate);

struct LineSettings {
    QString port = QStringLiteral("COM1");
    BaudRate baud = BaudRate::br19200;
    ByteSize byte_size = ByteSize::bs8;
    Parity parity = Parity::paEven;
    StopBits stop_bits = StopBits::sb1;

    friend bool operator==(const LineSettings&, const LineSettings&) = default;
};

} // namespace zenir
