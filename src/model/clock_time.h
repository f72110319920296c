#pragma once
// A date and time in whole seconds, as a controller's clock keeps it and as the clock write carries the PC's.

#include <cstdint>

namespace zenir {

struct ClockTime {
    std::uint16_t year = 0, month = 0, day = 0, hour = 0, min = 0, sec = 0;
};

} // namespace zenir
