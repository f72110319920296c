/*
 * Finds request frames in a byte stream and passes each to the device it addresses. The framer
 * collects bytes and tries every offset until a complete request with a good CRC appears; a
 * silence settles what is left. The line then picks the device by the frame's first byte.
 */
#include "line.h"

namespace zenir::sim {

void RequestFramer::feed(const std::uint8_t* data, std::size_t n) {
    buf_.insert(buf_.end(), data, data + n);
}

std::optional<Frame> RequestFramer::next() {
    // The first offset where a complete request with a good CRC starts; the bytes before it are noise.
    for (std::size_t k = 0; k + 2 <= buf_.size(); ++k) {
        // A deque is not contiguous, so the bytes that determine the length are copied out first.
        std::uint8_t head[7];
        const std::size_t have = std::min<std::size_t>(buf_.size() - k, 7);
        std::copy_n(buf_.begin() + static_cast<std::ptrdiff_t>(k), have, head);
        const auto len = request_length(head, have);
        // An incomplete candidate does not end the search, since noise can look like the start of
        // a long request.
        if (!len || *len == 0 || buf_.size() - k < *len) continue;
        const auto from = buf_.begin() + static_cast<std::ptrdiff_t>(k);
        Frame f(from, from + static_cast<std::ptrdiff_t>(*len));
        if (!crc_ok(f.data(), f.size())) continue;
        buf_.erase(buf_.begin(), from + static_cast<std::ptrdiff_t>(*len));
        dropped_ += k;
        return f;
    }
    // Only the newest 1024 bytes are kept: with 1030 waiting, the oldest 6 are dropped and
    // counted.
    if (buf_.size() > kMaxPending) {
        dropped_ += buf_.size() - kMaxPending;
        buf_.erase(buf_.begin(), buf_.end() - static_cast<std::ptrdiff_t>(kMaxPending));
    }
    return std::nullopt;
}

std::optional<Frame> RequestFramer::silence() {
    Frame f(buf_.begin(), buf_.end());
    buf_.clear();
    // Four bytes are the minimum: address, function and a two-byte CRC.
    if (f.size() >= 4 && crc_ok(f.data(), f.size())) return f;
    dropped_ += f.size();
    return std::nullopt;
}

Line::Line(const std::vector<DeviceConfig>& devices, Device::Now now) {
    for (const auto& c : devices)
        devices_.push_back(std::make_unique<Device>(c, now));
}

Device* Line::device(std::uint8_t address) {
    for (auto& d : devices_)
        if (d->config().address == address) return d.get();
    return nullptr;
}

std::optional<Frame> Line::answer(const Frame& request) {
    if (request.empty()) return std::nullopt;
    Device* d = device(request[0]);
    if (!d) return std::nullopt;
    return d->handle(request);
}

} // namespace zenir::sim
