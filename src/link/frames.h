#pragma once
// The six requests of the master and the checks of their replies, built in tx_frame and checked in rx_frame.

#include "clock_time.h"
#include "com_port.h"
#include "key_queue.h"
#include "link_state.h"

#include <optional>

namespace zenir {

enum class Request { Ident, DisplayRead, KeyWrite, KeyPageWrite, ClockRead, ClockWrite };

// Builds the request in tx_frame, sets expect_len and appends the CRC. Returns the number of bytes to write.
// The key writes carry the queued keys, the key mask write also asks for the page after page_no, the clock
// write carries pc_time.
int build_request(LinkState& s, const KeyQueue& keys, Request r, std::uint8_t page_no = 0,
                  const ClockTime& pc_time = {});

// Expected reply length of a request in the current state.
int expected_reply_length(const LinkState& s, Request r);

// Takes in everything waiting: rx_count := input count, and up to kFrameSize bytes land in rx_frame; any
// surplus is read and dropped. The first `taken` bytes of the reply are in rx_frame already and count too.
// Throws EComPort from the port.
void receive(LinkState& s, ComPort& port, int taken = 0);

// What is wrong with a reply, in the order the checks find it. A take-in shorter than the reply awaited is a
// time-out (nothing or too little came back) unless it is a whole exception reply: function code with its
// top bit set, five bytes, good CRC; the cycle judges that one as soon as it is in. A take-in of the right
// length is judged by its CRC first (a corrupted frame says nothing reliable about its sender), then its
// address, then its function code, then the byte count or the echoed range; a longer take-in is a length
// fault.
enum class Verdict : std::uint8_t { Ok, Timeout, Crc, Address, Function, Length, Exception };

struct ReplyVerdict {
    Verdict kind = Verdict::Timeout;
    std::uint8_t exception_code = 0; // with Verdict::Exception
    bool ok() const { return kind == Verdict::Ok; }
    explicit operator bool() const { return ok(); }
    friend bool operator==(const ReplyVerdict&, const ReplyVerdict&) = default;
};

// Judges `count` bytes taken in (at most kFrameSize of them stored at `bytes`) against the reply that
// request r expects in state s (a key write's acknowledgement names the queued write's coils).
ReplyVerdict judge_reply(const LinkState& s, const KeyQueue& keys, Request r, const std::uint8_t* bytes,
                         int count);

// "ok", "timeout", "crc", "address", "function", "length", "exception 2".
QString verdict_text(ReplyVerdict v);

// Tests rx_frame/rx_count against the reply that request r expects; sets reply_ok and returns the verdict.
ReplyVerdict check_reply(LinkState& s, const KeyQueue& keys, Request r);

// Which of the six requests a frame is, read back from its bytes (a traffic log holds frames, not requests):
// function, first register and quantity tell them apart. Nullopt for a frame that is no request of the master
// (too short, another function). The CRC is not looked at.
std::optional<Request> request_kind(const std::uint8_t* bytes, int count);

// Year byte of the clock write: the year within the century with bit 7 set.
inline std::uint8_t clock_year_byte(std::uint16_t pc_year) {
    return static_cast<std::uint8_t>((pc_year - 2000 + 128) & 0xFF);
}

} // namespace zenir
