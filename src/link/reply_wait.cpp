/*
 * Turns byte counts and line settings into times with integer arithmetic, and keeps the
 * per-request state behind the reply deadline. begin() must run for each request, since it re-arms
 * the single extension that extension_ms() may grant.
 */
#include "reply_wait.h"

#include <algorithm>

namespace zenir {

namespace {

// The time `bytes` characters take on the line, in units of which a second has `per_second`, rounded up.
int line_time(int bytes, BaudRate baud, long long per_second) {
    if (bytes <= 0) return 0;
    // Widened before multiplying: in microseconds, 196 bytes already pass the range of int.
    const long long bits = static_cast<long long>(bytes) * kCharBits * per_second;
    const long long rate = baud_value(baud);
    return static_cast<int>((bits + rate - 1) / rate);
}

} // namespace

int line_ms(int bytes, BaudRate baud) {
    return line_time(bytes, baud, 1000);
}

int line_us(int bytes, BaudRate baud) {
    return line_time(bytes, baud, 1000000);
}

int frame_gap_ms(BaudRate baud) {
    // Seven characters halved give 3.5 without fractions: at 9600 bit/s 8021 us, then 4011, so 5
    // ms.
    const int us = (line_us(7, baud) + 1) / 2;
    return std::max(2, (us + 999) / 1000);
}

int longest_frame_ms(BaudRate baud) {
    return line_ms(kFrameSize, baud) + kReplyTailMarginMs;
}

int line_busy_ms(int timeout_left_ms, int expect_len, BaudRate baud) {
    return std::max(0, timeout_left_ms) + line_ms(expect_len, baud) + kReplyTailMarginMs;
}

int char_bits(const LineSettings& line) {
    const int data = 5 + static_cast<int>(line.byte_size);
    const int parity = line.parity == Parity::paNone ? 0 : 1;
    const int stop = line.stop_bits == StopBits::sb2 ? 2 : 1;
    return 1 + data + parity + stop;
}

void AnswerWindow::written(std::int64_t began_us, int bytes, const LineSettings& line) {
    // Eight bytes of 10 bits at 9600 bit/s count as 90 bits, opening the window 9375 us after
    // began_us.
    const std::int64_t bits = static_cast<std::int64_t>(std::max(bytes, 0) + 1) * char_bits(line);
    // Rounded down: the window opens no later than the answer can be in.
    opens_us_ = began_us + bits * 1000000 / baud_value(line.baud);
}

void ReplyWait::begin(int expect_len) {
    expect_ = expect_len;
    taken_ = 0;
    missing_ = expect_len;
    extended_ = false;
}

int ReplyWait::extension_ms(int waiting, BaudRate baud) {
    const int have = taken_ + waiting;
    // Silence or a complete reply gets no extension and leaves it unspent. With 5 of 25 bytes in
    // at 9600 bit/s, the wait is 23 + 20 ms.
    if (extended_ || have <= 0 || have >= expect_) return 0;
    extended_ = true;
    return line_ms(expect_ - have, baud) + kReplyTailMarginMs;
}

} // namespace zenir
