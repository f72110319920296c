#include "frames.h"

#include "controller_model.h"
#include "crc.h"

#include <algorithm>
#include <cstring>

namespace zenir {
namespace {

constexpr std::uint8_t kReadHolding = 0x03;
constexpr std::uint8_t kReadInput = 0x04;
constexpr std::uint8_t kWriteCoils = 0x0F;
constexpr std::uint8_t kWriteRegisters = 0x10;
constexpr std::uint8_t kIdentRegister = 38;
constexpr std::uint8_t kCharBlockRegister = 39;

// Bytes 0..5 of every request: address, function, start (high, low), quantity (high, low).
void put_header(PollState& s, std::uint8_t function, std::uint8_t start, std::uint8_t quantity) {
    auto& f = s.tx_frame;
    f[0] = s.dev_id;
    f[1] = function;
    f[2] = 0x00;
    f[3] = start;
    f[4] = 0x00;
    f[5] = quantity;
}

// First register of the display block; a model not yet identified reads from the character block's start.
std::uint8_t display_start_register(std::uint8_t model) {
    const ControllerModel* row = controller_model(model);
    return row != nullptr ? row->start_register : kCharBlockRegister;
}

} // namespace

int expected_reply_length(const PollState& s, Request r) {
    switch (r) {
    case Request::Ident:
        return 7;
    case Request::DisplayRead:
        return s.disp_bytes + 5;
    case Request::KeyWrite:
    case Request::KeyPageWrite:
    case Request::ClockWrite:
        return 8;
    case Request::ClockRead:
        return 11;
    }
    return 0;
}

int build_request(PollState& s, Request r) {
    auto& f = s.tx_frame;
    int n = 6; // frame length without CRC
    switch (r) {
    case Request::Ident:
        put_header(s, kReadInput, kIdentRegister, 1);
        break;
    case Request::DisplayRead:
        put_header(s, kReadInput, display_start_register(s.model),
                   static_cast<std::uint8_t>(s.disp_bytes / 2));
        break;
    case Request::KeyWrite:
        put_header(s, kWriteCoils, s.key_coil, s.key_count);
        f[6] = 0x01;
        f[7] = s.key_bits[0];
        n = 8;
        break;
    case Request::KeyPageWrite:
        put_header(s, kWriteCoils, 24, 24);
        f[6] = 0x03;
        f[7] = s.key_bits[0];
        f[8] = s.key_bits[1];
        f[9] = static_cast<std::uint8_t>((s.page_no + 1) * 16 + s.key_bits[2]);
        n = 10;
        break;
    case Request::ClockRead:
        put_header(s, kReadHolding, 0, 3);
        break;
    case Request::ClockWrite:
        put_header(s, kWriteRegisters, 0, 3);
        f[6] = 0x06;
        f[7] = clock_year_byte(s.pc_year);
        f[8] = static_cast<std::uint8_t>(s.pc_month);
        f[9] = static_cast<std::uint8_t>(s.pc_day);
        f[10] = static_cast<std::uint8_t>(s.pc_hour);
        f[11] = static_cast<std::uint8_t>(s.pc_min);
        f[12] = static_cast<std::uint8_t>(s.pc_sec);
        n = 13;
        break;
    }
    s.expect_len = expected_reply_length(s, r);
    CRC_Calc(f.data(), static_cast<std::size_t>(n));
    return n + 2;
}

void receive(PollState& s, ComPort& port) {
    s.rx_count = port.input_count();
    if (s.rx_count <= 0) return;
    int stored = port.read(s.rx_frame.data(), std::min(s.rx_count, kFrameSize));
    // Whatever does not fit the frame is read and dropped: such a take-in is longer than any reply anyway.
    std::uint8_t scratch[kFrameSize];
    while (stored < s.rx_count) {
        const int got = port.read(scratch, std::min<int>(s.rx_count - stored, kFrameSize));
        if (got <= 0) break;
        stored += got;
    }
}

bool check_reply(PollState& s, Request r) {
    s.reply_ok = 0;
    const int len = expected_reply_length(s, r);
    if (s.rx_count != len || len < 4 || len > kFrameSize) return false;

    auto& rx = s.rx_frame;
    std::memcpy(s.tx_frame.data(), rx.data(), static_cast<std::size_t>(len - 2));
    CRC_Calc(s.tx_frame.data(), static_cast<std::size_t>(len - 2));

    bool header = rx[0] == s.dev_id;
    switch (r) {
    case Request::Ident:
        header = header && rx[1] == kReadInput && rx[2] == 0x02;
        break;
    case Request::DisplayRead:
        header = header && rx[1] == kReadInput && rx[2] == s.disp_bytes;
        break;
    case Request::KeyWrite:
    case Request::KeyPageWrite:
        header = header && rx[1] == kWriteCoils && rx[2] == 0 && rx[3] == s.key_coil && rx[4] == 0 &&
                 rx[5] == s.key_count;
        break;
    case Request::ClockRead:
        header = header && rx[1] == kReadHolding && rx[2] == 0x06;
        break;
    case Request::ClockWrite:
        header = header && rx[1] == kWriteRegisters && rx[2] == 0 && rx[3] == 0 && rx[4] == 0 && rx[5] == 3;
        break;
    }
    if (!header) return false;
    if (rx[len - 2] != s.tx_frame[len - 2] || rx[len - 1] != s.tx_frame[len - 1]) return false;
    s.reply_ok = 1;
    return true;
}

} // namespace zenir
