#include "reply_timer.h"

namespace zenir {
namespace {
constexpr qint64 kNsPerMs = 1000000;
}

ReplyTimer::ReplyTimer(QObject* parent) : QObject(parent) {
    alarm_.setSingleShot(true);
    alarm_.setTimerType(Qt::PreciseTimer);
    connect(&alarm_, &QTimer::timeout, this, &ReplyTimer::ring);
    clock_.start();
}

void ReplyTimer::start(int ms) {
    due_ns_ = clock_.nsecsElapsed() + qint64{ms} * kNsPerMs;
    active_ = true;
    // An alarm that rings by the new deadline is kept: it finds the rest and is set again for it.
    if (!alarm_.isActive() || alarm_ns_ > due_ns_) set_alarm(qint64{ms} * kNsPerMs);
}

int ReplyTimer::remainingTime() const {
    if (!active_) return -1;
    const qint64 left = due_ns_ - clock_.nsecsElapsed();
    return left <= 0 ? 0 : static_cast<int>((left + kNsPerMs - 1) / kNsPerMs);
}

void ReplyTimer::set_alarm(qint64 in_ns) {
    // Whole milliseconds, rounded up: the alarm never rings before the deadline it is set for.
    const qint64 ms = (in_ns + kNsPerMs - 1) / kNsPerMs;
    alarm_ns_ = clock_.nsecsElapsed() + ms * kNsPerMs;
    alarm_.start(static_cast<int>(ms));
}

void ReplyTimer::ring() {
    if (!active_) return;
    const qint64 left = due_ns_ - clock_.nsecsElapsed();
    if (left > 0) {
        set_alarm(left);
        return;
    }
    active_ = false;
    emit timeout();
}

} // namespace zenir
