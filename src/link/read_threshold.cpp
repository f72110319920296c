#include "read_threshold.h"

#include <algorithm>

#ifdef __linux__
// The kernel's own terminal settings and their calls: one system call to change the count, where the C
// library's tcsetattr() reads the settings back twice around it.
#include <asm/termbits.h>
#include <sys/ioctl.h>
#endif

namespace zenir {

#ifdef __linux__
struct ReadThreshold::Saved {
    termios2 settings{};
};

namespace {

bool set_minimum(int handle, termios2 settings, int bytes) {
    settings.c_cc[VMIN] = static_cast<cc_t>(bytes);
    settings.c_cc[VTIME] = 0;
    return ::ioctl(handle, TCSETS2, &settings) == 0;
}

} // namespace

void ReadThreshold::attach(int handle) {
    detach();
    auto saved = std::make_unique<Saved>();
    if (handle < 0 || ::ioctl(handle, TCGETS2, &saved->settings) != 0) return;
    // A port whose reads already wait for several bytes or for a timer is left as it is.
    if (saved->settings.c_cc[VMIN] > 1 || saved->settings.c_cc[VTIME] != 0) return;
    saved_ = std::move(saved);
    handle_ = handle;
}

bool ReadThreshold::hold(int bytes) {
    if (!saved_ || bytes <= 1) return false;
    const int count = std::min(bytes, 255);
    if (!set_minimum(handle_, saved_->settings, count)) return held_;
    held_ = true;
    count_ = count;
    return true;
}

void ReadThreshold::release() {
    if (!held_) return;
    held_ = false;
    set_minimum(handle_, saved_->settings, saved_->settings.c_cc[VMIN]);
}
#else
struct ReadThreshold::Saved {};

void ReadThreshold::attach(int) {}

bool ReadThreshold::hold(int) {
    return false;
}

void ReadThreshold::release() {}
#endif

ReadThreshold::ReadThreshold() = default;

ReadThreshold::~ReadThreshold() = default;

void ReadThreshold::detach() {
    release();
    saved_.reset();
    handle_ = -1;
}

} // namespace zenir
