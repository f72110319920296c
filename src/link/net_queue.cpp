#include "net_queue.h"

#include <algorithm>
#include <cstring>

namespace zenir {

ByteVector NetQueue::outgoing(const std::uint8_t* rtu, int count) {
    if (count <= 0) return {};
    if (kind_ != LinkKind::ModbusTcp) return ByteVector(rtu, rtu + count);
    // A reply still queued belongs to an earlier request: it must not be taken for this one.
    in_.clear();
    return codec_.request(rtu, count);
}

int NetQueue::incoming(const std::uint8_t* data, int count) {
    if (count <= 0) return 0;
    if (kind_ == LinkKind::ModbusTcp) return codec_.feed(data, count, in_);
    in_.insert(in_.end(), data, data + count);
    return count;
}

int NetQueue::read(std::uint8_t* buffer, int count) {
    const int n = std::clamp(count, 0, waiting());
    if (n == 0) return 0;
    std::memcpy(buffer, in_.data(), static_cast<std::size_t>(n));
    in_.erase(in_.begin(), in_.begin() + n);
    return n;
}

void NetQueue::reset() {
    in_.clear();
    codec_.reset_stream();
}

} // namespace zenir
