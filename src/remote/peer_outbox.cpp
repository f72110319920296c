#include "peer_outbox.h"

#include <algorithm>
#include <cmath>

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
        auto first = waiting_.begin();
        const qint64 size = first->second.size();
        unsent_ += size;
        if (rate_ > 0) allowance_ -= static_cast<double>(size);
        out.push_back(std::move(first->second));
        waiting_.erase(first);
    }
    return out;
}

qint64 PeerOutbox::budget_wait_ms(qint64 now_ms) {
    refill(now_ms);
    if (rate_ <= 0 || allowance_ >= 0) return 0;
    return static_cast<qint64>(std::ceil(-allowance_ * 1000.0 / static_cast<double>(rate_)));
}

} // namespace zenir
