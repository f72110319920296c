/*
 * Turns instants into calendar fields and back, and keeps the device's clock as one number. A
 * running clock stores only its distance from the host clock, so reading adds that distance and
 * writing replaces it; a frozen clock stores the time itself and ignores the host. Both
 * conversions use the UTC functions, so the host's time zone enters once, in the constructor.
 */
#include "device_clock.h"

namespace zenir::sim {
namespace {

std::time_t to_calendar(const ClockFields& f) {
    std::tm tm{};
    tm.tm_year = f.year - 1900;
    tm.tm_mon = f.month - 1;
    tm.tm_mday = f.day;
    tm.tm_hour = f.hour;
    tm.tm_min = f.minute;
    tm.tm_sec = f.second;
    return timegm(&tm);
}

ClockFields from_calendar(std::time_t t) {
    std::tm tm{};
    gmtime_r(&t, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

} // namespace

DeviceClock::DeviceClock(bool frozen, TimePoint now) : frozen_(frozen) {
    const std::time_t host = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&host, &local);
    // Reading the local fields as if they were UTC yields the zone's shift: on a host two hours
    // ahead of UTC the offset is 7200.
    offset_ = timegm(&local) - host; // the controller keeps local time
    fixed_ = to_calendar({2024, 5, 17, 14, 30, 0});
}

ClockFields DeviceClock::read(TimePoint now) const {
    if (frozen_) return from_calendar(fixed_);
    return from_calendar(std::chrono::system_clock::to_time_t(now) + offset_);
}

bool DeviceClock::write(const ClockFields& f, TimePoint now) {
    const bool valid = f.month >= 1 && f.month <= 12 && f.day >= 1 && f.day <= 31 && f.hour >= 0 &&
                       f.hour <= 23 && f.minute >= 0 && f.minute <= 59 && f.second >= 0 && f.second <= 59;
    if (!valid) return false;
    const std::time_t t = to_calendar(f);
    // With the host at 1000 and t at 4600 the offset becomes 3600, so a read 5 s later gives 4605.
    if (frozen_)
        fixed_ = t;
    else
        offset_ = t - std::chrono::system_clock::to_time_t(now);
    return true;
}

void DeviceClock::to_bytes(const ClockFields& f, std::uint8_t* out) {
    out[0] = static_cast<std::uint8_t>(f.year - 2000);
    out[1] = static_cast<std::uint8_t>(f.month);
    out[2] = static_cast<std::uint8_t>(f.day);
    out[3] = static_cast<std::uint8_t>(f.hour);
    out[4] = static_cast<std::uint8_t>(f.minute);
    out[5] = static_cast<std::uint8_t>(f.second);
}

} // namespace zenir::sim
