#pragma once
// What passes between the poll cycle and a network connection, without the connection: requests on their
// way out and the input queue the cycle reads. Over TCP: the bytes pass unchanged, as on the serial line.
// Over MBTCP: requests get their MBAP header, only the reply of the request in flight reaches the queue (in
// RTU form, CRC included), and a reply still queued when the next request leaves is dropped.
//
// The input queue holds at most its capacity, like a serial port's input queue: what arrives beyond it can
// be no part of a reply the cycle reads from the front, so it is dropped and counted. Bytes are taken from
// the front without moving the rest, so a peer that floods the link costs a bounded amount of work and
// memory per received piece.

#include "link_state.h"
#include "mbap.h"

#include <span>

namespace zenir {

// How requests and replies travel on a connection: as the RTU frames of the serial line, or in Modbus TCP
// frames (MBAP header, no CRC).
enum class NetFraming { Rtu, Mbap };

class NetQueue {
public:
    // At least one whole reply of the largest size fits, whatever capacity is asked for.
    static constexpr int kMinCapacity = kFrameSize;

    explicit NetQueue(NetFraming framing = NetFraming::Rtu, int capacity = 2048);

    // The bytes to send for an RTU request frame (empty: nothing can be sent).
    ByteVector outgoing(const std::uint8_t* rtu, int count);
    // Bytes received from the connection; returns how many bytes were added to the input queue.
    int incoming(const std::uint8_t* data, int count);

    int waiting() const { return static_cast<int>(in_.size() - head_); }
    std::span<const std::uint8_t> queued() const { return {in_.data() + head_, in_.size() - head_}; }
    int capacity() const { return capacity_; }
    // Bytes dropped because the queue was full.
    long long dropped_bytes() const { return dropped_; }
    // Copies up to count waiting bytes and removes them from the queue.
    int read(std::uint8_t* buffer, int count);
    // Drops what is queued and any half-received frame: the connection was made, lost or closed.
    void reset();

    NetFraming framing() const { return framing_; }
    const MbapCodec& codec() const { return codec_; }

private:
    int append(const std::uint8_t* data, int count);

    NetFraming framing_;
    int capacity_;
    MbapCodec codec_;
    ByteVector in_;        // taken bytes before head_, waiting bytes from it
    std::size_t head_ = 0; // first waiting byte
    ByteVector reply_;     // a reply of the Modbus TCP codec on its way into the queue
    long long dropped_ = 0;
};

} // namespace zenir
