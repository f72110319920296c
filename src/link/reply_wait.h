#pragma once
// When the reply to a request is in. A reply is judged as soon as every byte awaited has come, or as soon as
// its first five bytes are a whole exception reply. A device that sends nothing is judged at the reply
// time-out; a reply that has begun by then is waited for as long as its missing bytes take on the line, so a
// long reply on a slow line is not cut off and its tail is not taken for the start of the next reply.

#include "com_port.h"
#include "link_state.h"

#include <cstdint>
#include <utility>

namespace zenir {

// A character on the line: start bit, eight data bits, parity or a second stop bit, stop bit.
inline constexpr int kCharBits = 11;
// Added to the line time of a reply's missing bytes. It covers the latency of USB serial adapters (they
// hand over what they received at most every 16 ms by default), a gateway's packing interval and the
// event loop's reaction on a busy machine; it is short next to the shortest time-out (50 ms).
inline constexpr int kReplyTailMarginMs = 20;
inline constexpr int kExceptionReplyLength = 5;

// Milliseconds that `bytes` characters take on a line of this speed, rounded up.
int line_ms(int bytes, BaudRate baud);
// The same in microseconds, rounded up.
int line_us(int bytes, BaudRate baud);

// The silence that ends a frame on the line: 3.5 characters, in whole milliseconds rounded up, and never
// under 2 ms (above 19200 bit/s the gap between frames is held to a fixed 1.75 ms).
int frame_gap_ms(BaudRate baud);
// The longest a frame can take on the line: a whole frame of kFrameSize bytes and the margin.
int longest_frame_ms(BaudRate baud);

// How long the line may still carry the reply of a request in flight: what is left of its time-out, then the
// whole reply on the line and the margin.
int line_busy_ms(int timeout_left_ms, int expect_len, BaudRate baud);

// The bits of one character with these line settings: start bit, data bits, parity bit and stop bits.
int char_bits(const LineSettings& line);

// The earliest moment the answer to a request can be at the port: the request's own characters on the line
// from the moment its write began, then the answer's first character. No device answers sooner, and a USB
// adapter or a driver hands bytes over later, never sooner; so bytes that are in before that moment belong to
// an earlier request's late reply (or to the request's echo) and are no part of its answer. The turnaround
// gap of the standard is not counted: devices that answer sooner than it are common, and their answers must
// stay whole. Times in microseconds of a steady clock.
class AnswerWindow {
public:
    // A request of `bytes` characters began to be written at `began_us`.
    void written(std::int64_t began_us, int bytes, const LineSettings& line);
    bool too_early(std::int64_t now_us) const { return now_us < opens_us_; }
    std::int64_t opens_us() const { return opens_us_; }

private:
    std::int64_t opens_us_ = 0;
};

class ReplyWait {
public:
    // A request has left; its reply is expect_len bytes long.
    void begin(int expect_len);

    // Bytes of the reply already read into the frame (they come before what still waits in the port), handed
    // over to the take-in of the rest: they are forgotten here.
    int hand_over() { return std::exchange(taken_, 0); }

    // The receive event with `waiting` bytes in the port. True when the reply is to be judged now: all the
    // bytes awaited are in, or the first five, read into `frame` to be looked at, satisfy `is_exception`.
    // Throws EComPort from the port.
    template <class IsException>
    bool arrived(ComPort& port, Frame& frame, int waiting, IsException&& is_exception) {
        missing_ = expect_ - taken_ - waiting;
        if (missing_ <= 0) return true;
        if (taken_ != 0 || waiting != kExceptionReplyLength) return false;
        taken_ = port.read(frame.data(), kExceptionReplyLength);
        return taken_ == kExceptionReplyLength && is_exception(frame.data());
    }

    // Bytes of the reply still missing at the last receive event.
    int missing() const { return missing_; }
    // Bytes still to come at the last receive event before the reply can be judged: those that make up the
    // first five, while an exception reply is still possible, else all that are missing.
    int bytes_to_judge() const {
        const int have = expect_ - missing_;
        return taken_ == 0 && have < kExceptionReplyLength ? kExceptionReplyLength - have : missing_;
    }

    // The reply time-out has run out with `waiting` bytes in the port. Returns how many milliseconds more to
    // wait for the rest of a reply that has begun (only once per request), or 0 to judge now.
    int extension_ms(int waiting, BaudRate baud);

private:
    int expect_ = 0;
    int taken_ = 0;
    int missing_ = 0;
    bool extended_ = false;
};

} // namespace zenir
