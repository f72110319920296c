/*
 * Counts failed logins per address and, from kFreeAttempts failures on, blocks tries until kWaitMs
 * after the last one. Only succeeded() resets a count; waiting does not, so the next failure
 * starts a full wait again.
 */
#include "login_throttle.h"

#include <algorithm>

namespace zenir {

bool LoginThrottle::may_try(const QString& address, qint64 now_ms, qint64* wait_ms) const {
    const auto it = records_.constFind(address);
    const qint64 left = it == records_.cend() || it->failures < kFreeAttempts
                            ? 0
                            : std::max<qint64>(0, it->last_ms + kWaitMs - now_ms);
    if (wait_ms) *wait_ms = left;
    return left == 0;
}

void LoginThrottle::failed(const QString& address, qint64 now_ms) {
    // Keeps the table bounded: a new address replaces the one whose last failure is oldest.
    if (!records_.contains(address) && records_.size() >= kMaxAddresses) {
        const auto oldest =
            std::min_element(records_.begin(), records_.end(),
                             [](const Record& a, const Record& b) { return a.last_ms < b.last_ms; });
        records_.erase(oldest);
    }
    Record& r = records_[address];
    ++r.failures;
    r.last_ms = now_ms;
}

void LoginThrottle::succeeded(const QString& address) {
    records_.remove(address);
}

} // namespace zenir
