#pragma once
// Modbus TCP framing for a link whose poll cycle speaks RTU: a request frame (address, PDU, CRC) goes out
// with the 7-byte MBAP header instead of its CRC, and the reply of the request in flight comes back as the
// RTU frame the device would have sent, with its CRC computed here, so the poll cycle checks it as any reply
// on the serial line.

#include <cstdint>
#include <vector>

namespace zenir {

using ByteVector = std::vector<std::uint8_t>;

class MbapCodec {
public:
    // Longest MBAP length field: unit identifier plus a PDU of at most 253 bytes.
    static constexpr int kMaxLength = 254;
    static constexpr int kHeaderSize = 7;

    // Starts a new transaction for an RTU request (address, PDU, CRC) and returns its MBAP frame: the next
    // transaction identifier, protocol 0, the length, the address as unit identifier, the PDU. A frame too
    // short to hold address, function and CRC gives an empty result and no transaction.
    ByteVector request(const std::uint8_t* rtu, int count);

    // Takes in bytes from the connection and appends to `rtu_out` the RTU form of the reply to the request
    // in flight, once it is complete. A reply with another transaction identifier (a late reply of an
    // earlier request, or a stray one) and a second reply to the same request are dropped; a header that
    // cannot start a Modbus TCP frame (protocol other than 0, impossible length) makes the bytes taken so
    // far worthless, and they are dropped. Returns the number of bytes appended.
    int feed(const std::uint8_t* data, int count, ByteVector& rtu_out);

    // Forgets a partly received frame (the connection was closed).
    void reset_stream() { pending_.clear(); }

    std::uint16_t transaction() const { return transaction_; }
    // Bytes of a frame not complete yet.
    std::size_t pending_bytes() const { return pending_.size(); }
    // Frames dropped for their transaction identifier, and streams dropped as unreadable.
    long stray_replies() const { return stray_; }
    long broken_streams() const { return broken_; }

private:
    ByteVector pending_;
    std::uint16_t transaction_ = 0;
    bool in_flight_ = false; // a request has gone out and its reply has not been taken yet
    long stray_ = 0;
    long broken_ = 0;
};

} // namespace zenir
