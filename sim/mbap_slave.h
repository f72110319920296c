#pragma once
// The slave side of Modbus TCP for the simulator: requests come in with the MBAP header and are handed to
// the devices as RTU frames; replies go back with the request's header.

#include "rtu.h"

#include <cstdint>
#include <deque>
#include <optional>

namespace zenir::sim {

struct MbapRequest {
    std::uint16_t transaction = 0;
    Frame rtu; // unit identifier as address, the PDU, a computed CRC
};

// Cuts the byte stream of a connection into requests.
class MbapFramer {
public:
    void feed(const std::uint8_t* data, std::size_t n);
    std::optional<MbapRequest> next();
    // A header that cannot start a Modbus TCP frame arrived: the connection is to be closed.
    bool broken() const { return broken_; }
    void clear() {
        buf_.clear();
        broken_ = false;
    }

private:
    std::deque<std::uint8_t> buf_;
    bool broken_ = false;
};

// What goes back for a request with this transaction identifier, given the reply the device gave (`reply`,
// a good RTU frame) and the bytes the fault injector made of it (`sent`): the reply's MBAP frame followed by
// any surplus bytes. Faults that have no meaning without a CRC are carried over: a corrupted CRC becomes a
// wrong transaction identifier, and bytes that are no frame at all (garbage) go out as they are.
Frame mbap_reply(std::uint16_t transaction, const Frame& reply, const Frame& sent);

} // namespace zenir::sim
