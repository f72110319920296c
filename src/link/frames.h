#pragma once
// The six requests of the master and the checks of their replies, built in tx_frame and checked in rx_frame.

#include "com_port.h"
#include "poll_state.h"

namespace zenir {

enum class Request { Ident, DisplayRead, KeyWrite, KeyPageWrite, ClockRead, ClockWrite };

// Builds the request in tx_frame, sets expect_len and appends the CRC. Returns the number of bytes to write.
int build_request(PollState& s, Request r);

// Expected reply length of a request in the current state.
int expected_reply_length(const PollState& s, Request r);

// Takes in everything waiting: rx_count := input count, and up to kFrameSize bytes land in rx_frame; any
// surplus is read and dropped. Throws EComPort from the port.
void receive(PollState& s, ComPort& port);

// Tests rx_frame/rx_count against the reply that request r expects; sets and returns reply_ok.
// Uses tx_frame as scratch for the CRC.
bool check_reply(PollState& s, Request r);

// Year byte of the clock write: the year within the century with bit 7 set.
inline std::uint8_t clock_year_byte(std::uint16_t pc_year) {
    return static_cast<std::uint8_t>((pc_year - 2000 + 128) & 0xFF);
}

} // namespace zenir
