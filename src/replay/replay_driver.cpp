#include "replay_driver.h"

#include <QElapsedTimer>
#include <algorithm>
#include <memory>

namespace zenir {

ReplayDriver::ReplayDriver(const ReplayTimeline& timeline, QObject* parent)
    : QObject(parent), control_(timeline) {
    auto since_start = std::make_shared<QElapsedTimer>();
    since_start->start();
    now_ms = [since_start] { return static_cast<std::int64_t>(since_start->elapsed()); };
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &ReplayDriver::tick);
}

void ReplayDriver::pause() {
    control_.pause();
    after(false);
}

void ReplayDriver::choose_speed(ReplaySpeed speed) {
    control_.set_speed(speed, now_ms());
    after(false);
}

void ReplayDriver::after(bool moved) {
    if (moved) emit this->moved(control_.position());
    emit changed();
    if (const auto due = control_.due_in(now_ms())) {
        // As fast as it goes the control paces the pictures itself. A long wait still wakes once a minute;
        // nothing is due then, and the timer is set again.
        const bool fastest = control_.speed() == ReplaySpeed::Fastest;
        timer_.start(static_cast<int>(fastest ? *due : std::clamp<std::int64_t>(*due, kTickMs, 60'000)));
    } else {
        timer_.stop();
    }
}

} // namespace zenir
