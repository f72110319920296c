#pragma once
// The serial line's settings as one value: the port entry (a serial port name, or a TCP:/MBTCP: entry) and the
// character frame. A port is opened with such a value.

#include "com_port.h"

#include <QString>

namespace zenir {

struct LineSettings {
    QString port = QStringLiteral("COM1");
    BaudRate baud = BaudRate::br19200;
    ByteSize byte_size = ByteSize::bs8;
    Parity parity = Parity::paEven;
    StopBits stop_bits = StopBits::sb1;

    friend bool operator==(const LineSettings&, const LineSettings&) = default;
};

} // namespace zenir
