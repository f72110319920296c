#include "mbap_slave.h"

#include <algorithm>

namespace zenir::sim {
namespace {

Frame header(std::uint16_t transaction, std::size_t length) {
    return {static_cast<std::uint8_t>(transaction >> 8), static_cast<std::uint8_t>(transaction & 0xFF), 0, 0,
            static_cast<std::uint8_t>(length >> 8),      static_cast<std::uint8_t>(length & 0xFF)};
}

} // namespace

void MbapFramer::feed(const std::uint8_t* data, std::size_t n) {
    buf_.insert(buf_.end(), data, data + n);
}

std::optional<MbapRequest> MbapFramer::next() {
    if (broken_ || buf_.size() < 7) return std::nullopt;
    const int protocol = (buf_[2] << 8) | buf_[3];
    const std::size_t length = static_cast<std::size_t>((buf_[4] << 8) | buf_[5]);
    if (protocol != 0 || length < 2 || length > 254) {
        broken_ = true;
        return std::nullopt;
    }
    if (buf_.size() < 6 + length) return std::nullopt;
    MbapRequest r;
    r.transaction = static_cast<std::uint16_t>((buf_[0] << 8) | buf_[1]);
    r.rtu.assign(buf_.begin() + 6, buf_.begin() + 6 + static_cast<std::ptrdiff_t>(length));
    append_crc(r.rtu);
    buf_.erase(buf_.begin(), buf_.begin() + 6 + static_cast<std::ptrdiff_t>(length));
    return r;
}

Frame mbap_reply(std::uint16_t transaction, const Frame& reply, const Frame& sent) {
    if (reply.size() < 4) return sent;
    // An exception reply the injector put in place of the answer is a frame of its own length.
    const bool exception = sent.size() >= 5 && sent[1] == (reply[1] | 0x80);
    const std::size_t n = exception ? 5 : reply.size();
    if (sent.size() < n) return sent;
    std::uint16_t id = transaction;
    if (!crc_ok(sent.data(), n)) {
        // Only the CRC differs from a good frame (the address may have been changed on purpose): the one
        // corruption an MBAP frame can carry is its id.
        const auto body = static_cast<std::ptrdiff_t>(n - 2);
        if (!exception && !std::equal(sent.begin() + 1, sent.begin() + body, reply.begin() + 1)) return sent;
        id = static_cast<std::uint16_t>(transaction + 1);
    }
    Frame out = header(id, n - 2);
    out.insert(out.end(), sent.begin(), sent.begin() + static_cast<std::ptrdiff_t>(n - 2));
    out.insert(out.end(), sent.begin() + static_cast<std::ptrdiff_t>(n), sent.end());
    return out;
}

} // namespace zenir::sim
