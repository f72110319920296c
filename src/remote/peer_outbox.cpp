#include "peer_outbox.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zenir {

PeerOutbox::PeerOutbox(qint64 max_unsent, qint64 bytes_per_second)
    : max_unsent_(max_unsent), rate_(bytes_per_second), allowance_(static_cast<double>(bytes_per_second)) {}

void PeerOutbox::put(int slot, const QByteArray& message) {
    waiting_[slot] = message;
}

void PeerOutbox::refill(qint64 now_ms) {
    if (rate_ <= 0) return;
    if (refilled_ms_ >= 0 && now_ms > refilled_ms_)
        allowance_ =
            std::min(static_cast<double>(rate_),
                     allowance_ + static_cast<double>(rate_) * double(now_ms - refilled_ms_) / 1000.0);
    refilled_ms_ = now_ms;
}

std::vector<QByteArray> PeerOutbox::take(qint64 now_ms) {
    refill(now_ms);
    std::vector<QByteArray> out;
    while (!waiting_.empty() && unsent_ < max_unsent_ && (rate_ <= 0 || allowance_ >= 0)) {
        // Slots take turns: the next after the one sent last, so that a budget or a socket too small for
        // every slot still lets each one through in its turn instead of only the first ones.
        auto next = waiting_.upper_bound(last_slot_);
        if (next == waiting_.end()) next = waiting_.begin();
        const qint64 size = next->second.size();
        unsent_ += size;
        if (rate_ > 0) allowance_ -= static_cast<double>(size);
        out.push_back(std::move(next->second));
        last_slot_ = next->first;
        waiting_.erase(next);
    }
    // All sent: the next turn starts again from the first slot (the panels' list before the panels).
    if (waiting_.empty()) last_slot_ = std::numeric_limits<int>::min();
    return out;
}

qint64 PeerOutbox::budget_wait_ms(qint64 now_ms) {
    refill(now_ms);
    if (rate_ <= 0 || allowance_ >= 0) return 0;
    return static_cast<qint64>(std::ceil(-allowance_ * 1000.0 / static_cast<double>(rate_)));
}

} // namespace zenir
