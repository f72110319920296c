/*
 * Holds what ports share whatever the link: speed lookup, opening with new settings, and a default
 * input drain built on the virtual calls.
 */
#include "com_port.h"

#include <algorithm>
#include <array>

namespace zenir {

namespace {
// Bits per second of each BaudRate, in enumeration order.
constexpr std::array<int, kBaudRateCount> kBitsPerSecond = {1200,  2400,  4800,   9600,   14400, 19200,
                                                            38400, 57600, 115200, 128000, 256000};
} // namespace

int baud_value(BaudRate rate) {
    const auto i = static_cast<std::size_t>(rate);
    // A value outside the table falls back to 19200.
    return i < kBitsPerSecond.size() ? kBitsPerSecond[i] : 19200;
}

void ComPort::open_with(const LineSettings& line) {
    set_line(line);
    open();
}

void ComPort::discard_input() {
    std::array<std::uint8_t, 256> scratch;
    // The count is taken once, so bytes arriving meanwhile cannot prolong the loop: 600 waiting go
    // as 256, 256 and 88.
    for (int waiting = input_count(); waiting > 0;) {
        const int got = read(scratch.data(), std::min<int>(waiting, static_cast<int>(scratch.size())));
        if (got <= 0) break;
        waiting -= got;
    }
}

} // namespace zenir
