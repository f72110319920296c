#include "com_port.h"

namespace zenir {

int baud_value(BaudRate rate) {
    switch (rate) {
    case BaudRate::br1200:
        return 1200;
    case BaudRate::br2400:
        return 2400;
    case BaudRate::br4800:
        return 4800;
    case BaudRate::br9600:
        return 9600;
    case BaudRate::br14400:
        return 14400;
    case BaudRate::br19200:
        return 19200;
    case BaudRate::br38400:
        return 38400;
    case BaudRate::br57600:
        return 57600;
    case BaudRate::br115200:
        return 115200;
    case BaudRate::br128000:
        return 128000;
    case BaudRate::br256000:
        return 256000;
    }
    return 19200;
}

} // namespace zenir
