#pragma once
// Real-time clock of model 10: runs from the host clock plus an offset that a clock write sets.

#include <chrono>
#include <cstdint>
#include <ctime>

namespace zenir::sim {

struct ClockFields {
    int year = 2000; // full year
    int month = 1, day = 1, hour = 0, minute = 0, second = 0;
    bool operator==(const ClockFields&) const = default;
};

class DeviceClock {
public:
    using TimePoint = std::chrono::system_clock::time_point;

    // A running clock that starts at the host's local time; a frozen clock (for repeatable pictures)
    // reads 2024-05-17 14:30:00 until written and then keeps the written time.
    DeviceClock(bool frozen, TimePoint now);

    ClockFields read(TimePoint now) const;
    // Returns false (and changes nothing) for fields out of range.
    bool write(const ClockFields& f, TimePoint now);

    // The six register bytes as a read returns them: year - 2000, month, day, hour, minute, second.
    static void to_bytes(const ClockFields& f, std::uint8_t* out);

private:
    bool frozen_;
    std::time_t offset_ = 0; // device time (as UTC calendar seconds) minus host time
    std::time_t fixed_ = 0;  // device time of a frozen clock
};

} // namespace zenir::sim
