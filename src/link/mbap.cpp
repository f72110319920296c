/*
 * Wraps RTU requests in Modbus TCP frames and turns the matching replies back into RTU frames.
 * request() marks its transaction as in flight, and feed() hands on one reply bearing that number.
 * Between calls an unfinished frame waits in pending_.
 */
#include "mbap.h"

#include "crc.h"

namespace zenir {

ByteVector MbapCodec::request(const std::uint8_t* rtu, int count) {
    if (count < 4) return {};
    const int length = count - 2; // unit identifier and PDU: the RTU frame without its CRC
    if (length > kMaxLength) return {};
    // The number wraps from 65535 to 0. Counting up gives up the request before: its late reply no
    // longer matches in feed().
    ++transaction_;
    in_flight_ = true;
    ByteVector frame;
    frame.reserve(static_cast<std::size_t>(6 + length));
    frame.push_back(static_cast<std::uint8_t>(transaction_ >> 8));
    frame.push_back(static_cast<std::uint8_t>(transaction_ & 0xFF));
    frame.push_back(0);
    frame.push_back(0);
    frame.push_back(static_cast<std::uint8_t>(length >> 8));
    frame.push_back(static_cast<std::uint8_t>(length & 0xFF));
    frame.insert(frame.end(), rtu, rtu + length);
    return frame;
}

int MbapCodec::feed(const std::uint8_t* data, int count, ByteVector& rtu_out) {
    const auto before = rtu_out.size();
    if (count > 0) pending_.insert(pending_.end(), data, data + count);
    std::size_t at = 0;
    while (pending_.size() - at >= static_cast<std::size_t>(kHeaderSize)) {
        const std::uint8_t* h = pending_.data() + at;
        const int protocol = (h[2] << 8) | h[3];
        const int length = (h[4] << 8) | h[5];
        // A bad header leaves no way to find the next frame, so the rest goes; replies already
        // appended in this call stay.
        if (protocol != 0 || length < 2 || length > kMaxLength) {
            ++broken_;
            at = pending_.size();
            break;
        }
        // The length counts from byte 6, so a reply with length 5 is whole at 11 bytes.
        if (pending_.size() - at < static_cast<std::size_t>(6 + length)) break;
        const std::uint16_t id = static_cast<std::uint16_t>((h[0] << 8) | h[1]);
        if (in_flight_ && id == transaction_) {
            in_flight_ = false;
            const auto start = rtu_out.size();
            rtu_out.insert(rtu_out.end(), h + 6, h + 6 + length);
            // rtu_out may already hold bytes, so the CRC is taken from start.
            const std::uint16_t crc = crc16_modbus(rtu_out.data() + start, static_cast<std::size_t>(length));
            rtu_out.push_back(static_cast<std::uint8_t>(crc & 0xFF));
            rtu_out.push_back(static_cast<std::uint8_t>(crc >> 8));
        } else {
            ++stray_;
        }
        at += static_cast<std::size_t>(6 + length);
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(at));
    return static_cast<int>(rtu_out.size() - before);
}

} // namespace zenir
