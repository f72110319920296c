/*
 * On Linux, switches one driver flag by reading the port's settings and writing them back;
 * elsewhere it changes nothing. lowered_ carries from lower() to restore() whether there is a
 * change to undo.
 */
#include "serial_latency.h"

#ifdef __linux__
#include <linux/serial.h>
#include <sys/ioctl.h>
#endif

namespace zenir {

#ifdef __linux__
namespace {

bool set_low_latency(int handle, bool on) {
    serial_struct info{};
    if (::ioctl(handle, TIOCGSERIAL, &info) != 0) return false;
    const bool is_on = (info.flags & ASYNC_LOW_LATENCY) != 0;
    // Already as wanted counts as unchanged, so restore() keeps a flag that was set before
    // lower().
    if (is_on == on) return false;
    // Only the flag changes: a user may change it without privileges, as `setserial ... low_latency` does.
    info.flags = on ? info.flags | ASYNC_LOW_LATENCY : info.flags & ~ASYNC_LOW_LATENCY;
    return ::ioctl(handle, TIOCSSERIAL, &info) == 0;
}

} // namespace

void SerialLatency::lower(int handle) {
    lowered_ = handle >= 0 && set_low_latency(handle, true);
}

void SerialLatency::restore(int handle) {
    if (lowered_ && handle >= 0) set_low_latency(handle, false);
    lowered_ = false;
}
#else
void SerialLatency::lower(int) {
    lowered_ = false;
}

void SerialLatency::restore(int) {
    lowered_ = false;
}
#endif

} // namespace zenir
