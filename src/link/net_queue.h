#pragma once
// What passes between the poll cycle and a network connection, without the connection: requests on their
// way out and the input queue the cycle reads. Over TCP: the bytes pass unchanged, as on the serial line.
// Over MBTCP: requests get their MBAP header, only the reply of the request in flight reaches the queue (in
// RTU form, CRC included), and a reply still queued when the next request leaves is dropped.

#include "mbap.h"
#include "network_entry.h"

namespace zenir {

class NetQueue {
public:
    explicit NetQueue(LinkKind kind = LinkKind::RtuOverTcp) : kind_(kind) {}

    // The bytes to send for an RTU request frame (empty: nothing can be sent).
    ByteVector outgoing(const std::uint8_t* rtu, int count);
    // Bytes received from the connection; returns how many bytes were added to the input queue.
    int incoming(const std::uint8_t* data, int count);

    int waiting() const { return static_cast<int>(in_.size()); }
    const ByteVector& queued() const { return in_; }
    // Copies up to count waiting bytes and removes them from the queue.
    int read(std::uint8_t* buffer, int count);
    // Drops what is queued and any half-received frame: the connection was made, lost or closed.
    void reset();

    LinkKind kind() const { return kind_; }
    const MbapCodec& codec() const { return codec_; }

private:
    LinkKind kind_;
    MbapCodec codec_;
    ByteVector in_;
};

} // namespace zenir
