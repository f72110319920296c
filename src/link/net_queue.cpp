#include "net_queue.h"

#include <algorithm>
#include <cstring>

namespace zenir {

NetQueue::NetQueue(NetFraming framing, int capacity)
    : framing_(framing), capacity_(std::max(capacity, kMinCapacity)) {
    in_.reserve(static_cast<std::size_t>(capacity_));
}

ByteVector NetQueue::outgoing(const std::uint8_t* rtu, int count) {
    if (count <= 0) return {};
    if (framing_ == NetFraming::Rtu) return ByteVector(rtu, rtu + count);
    // A reply still queued belongs to an earlier request: it must not be taken for this one. So does a frame
    // begun before this request leaves, however much it promised: its promise is waited for no longer than
    // the request it came for, and the next reply is read from its own header.
    in_.clear();
    head_ = 0;
    codec_.reset_stream();
    return codec_.request(rtu, count);
}

int NetQueue::incoming(const std::uint8_t* data, int count) {
    if (count <= 0) return 0;
    if (framing_ == NetFraming::Rtu) return append(data, count);
    reply_.clear();
    codec_.feed(data, count, reply_);
    return append(reply_.data(), static_cast<int>(reply_.size()));
}

// The taken bytes make room first; the move is of what is waiting, never more than the capacity.
int NetQueue::append(const std::uint8_t* data, int count) {
    if (count <= 0) return 0;
    if (head_ > 0) {
        in_.erase(in_.begin(), in_.begin() + static_cast<std::ptrdiff_t>(head_));
        head_ = 0;
    }
    const int room = capacity_ - waiting();
    const int taken = std::clamp(count, 0, room);
    in_.insert(in_.end(), data, data + taken);
    dropped_ += count - taken;
    return taken;
}

int NetQueue::read(std::uint8_t* buffer, int count) {
    const int n = std::clamp(count, 0, waiting());
    if (n == 0) return 0;
    std::memcpy(buffer, in_.data() + head_, static_cast<std::size_t>(n));
    head_ += static_cast<std::size_t>(n);
    if (head_ == in_.size()) {
        in_.clear();
        head_ = 0;
    }
    return n;
}

void NetQueue::reset() {
    in_.clear();
    head_ = 0;
    codec_.reset_stream();
}

} // namespace zenir
