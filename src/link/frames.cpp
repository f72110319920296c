/*
 * Builds request frames in tx_frame, takes the answer into rx_frame and decides whether it fits
 * the request. The lengths in expected_reply_length serve both directions: build_request stores
 * the value as expect_len, and judge_reply measures the reply against it. The checks read dev_id,
 * disp_bytes and, for key writes, the queue's coil range again, so these must not change between
 * sending and judging. request_kind works backwards, from frame bytes to the request.
 */
#include "frames.h"

#include "controller_model.h"
#include "crc.h"

#include <algorithm>

namespace zenir {
namespace {

constexpr std::uint8_t kReadHolding = 0x03;
constexpr std::uint8_t kReadInput = 0x04;
constexpr std::uint8_t kWriteCoils = 0x0F;
constexpr std::uint8_t kWriteRegisters = 0x10;
constexpr std::uint8_t kIdentRegister = 38;
constexpr std::uint8_t kCharBlockRegister = 39;

// Bytes 0..5 of every request: address, function, start (high, low), quantity (high, low).
void put_header(LinkState& s, std::uint8_t function, std::uint8_t start, std::uint8_t quantity) {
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

int expected_reply_length(const LinkState& s, Request r) {
    switch (r) {
    case Request::Ident:
        return 7;
    case Request::DisplayRead:
        // Address, function, byte count and two CRC bytes surround the data, so disp_bytes = 40
        // makes a reply of 45 bytes. The fixed 7 and 11 of the other reads are the same sum with 2
        // and 6 data bytes.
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

int build_request(LinkState& s, const KeyQueue& keys, Request r, std::uint8_t page_no, const ClockTime& pc) {
    auto& f = s.tx_frame;
    int n = 6; // frame length without CRC
    switch (r) {
    case Request::Ident:
        put_header(s, kReadInput, kIdentRegister, 1);
        break;
    case Request::DisplayRead:
        // A register holds two bytes: 40 display bytes are asked for as a quantity of 20.
        put_header(s, kReadInput, display_start_register(s.model),
                   static_cast<std::uint8_t>(s.disp_bytes / 2));
        break;
    case Request::KeyWrite:
        put_header(s, kWriteCoils, keys.key_coil(), keys.key_count());
        // One data byte holds up to eight coils, enough for both a single key (count 1) and a unit
        // number (count 8).
        f[6] = 0x01;
        f[7] = keys.key_bits()[0];
        n = 8;
        break;
    case Request::KeyPageWrite:
        // The acknowledgement is compared with key_coil() and key_count(), not with these numbers,
        // so take_mask_write must have put the mask's range into the queue before the reply is
        // judged.
        put_header(s, kWriteCoils, 24, 24);
        f[6] = 0x03;
        f[7] = keys.key_bits()[0];
        f[8] = keys.key_bits()[1];
        // The page asked for goes into the upper four bits, above the third mask byte: page_no 2
        // with key_bits()[2] = 1 gives 3 * 16 + 1 = 0x31.
        f[9] = static_cast<std::uint8_t>((page_no + 1) * 16 + keys.key_bits()[2]);
        n = 10;
        break;
    case Request::ClockRead:
        put_header(s, kReadHolding, 0, 3);
        break;
    case Request::ClockWrite:
        put_header(s, kWriteRegisters, 0, 3);
        f[6] = 0x06;
        // 2026 is sent as 26 + 128 = 154.
        f[7] = clock_year_byte(pc.year);
        f[8] = static_cast<std::uint8_t>(pc.month);
        f[9] = static_cast<std::uint8_t>(pc.day);
        f[10] = static_cast<std::uint8_t>(pc.hour);
        f[11] = static_cast<std::uint8_t>(pc.min);
        f[12] = static_cast<std::uint8_t>(pc.sec);
        n = 13;
        break;
    }
    s.expect_len = expected_reply_length(s, r);
    // The CRC covers the n bytes filled so far and lands right behind them, so the returned length
    // is two more: 15 for a clock write.
    CRC_Calc(f.data(), static_cast<std::size_t>(n));
    return n + 2;
}

void receive(LinkState& s, ComPort& port, int taken) {
    s.rx_count = taken + port.input_count();
    if (s.rx_count <= taken) return;
    // Only the room left behind the taken bytes is filled, so taken must not exceed kFrameSize.
    // rx_count keeps the full number even when less is stored, which is how judge_reply recognises
    // an oversized take-in.
    int stored = taken + port.read(s.rx_frame.data() + taken, std::min(s.rx_count, kFrameSize) - taken);
    // Whatever does not fit the frame is read and dropped: such a take-in is longer than any reply anyway.
    std::uint8_t scratch[kFrameSize];
    while (stored < s.rx_count) {
        const int got = port.read(scratch, std::min<int>(s.rx_count - stored, kFrameSize));
        // Without this exit a read that delivers nothing would leave stored unchanged and the loop
        // would not end.
        if (got <= 0) break;
        stored += got;
    }
}

namespace {

std::uint8_t function_of(Request r) {
    switch (r) {
    case Request::Ident:
    case Request::DisplayRead:
        return kReadInput;
    case Request::KeyWrite:
    case Request::KeyPageWrite:
        return kWriteCoils;
    case Request::ClockRead:
        return kReadHolding;
    case Request::ClockWrite:
        return kWriteRegisters;
    }
    return 0;
}

// Needs n of at least 2, since n - 2 becomes an unsigned size; judge_reply calls it with five
// bytes or more.
bool crc_good(const std::uint8_t* f, int n) {
    const std::uint16_t crc = crc16_modbus(f, static_cast<std::size_t>(n - 2));
    return f[n - 2] == (crc & 0xFF) && f[n - 1] == (crc >> 8);
}

// Bytes 2.. of a reply of the right length, address and function: the byte count of a read, the echoed
// start and quantity of a write.
bool body_header_good(const LinkState& s, const KeyQueue& keys, Request r, const std::uint8_t* f) {
    switch (r) {
    case Request::Ident:
        return f[2] == 0x02;
    case Request::DisplayRead:
        return f[2] == s.disp_bytes;
    case Request::KeyWrite:
    case Request::KeyPageWrite:
        return f[2] == 0 && f[3] == keys.key_coil() && f[4] == 0 && f[5] == keys.key_count();
    case Request::ClockRead:
        return f[2] == 0x06;
    case Request::ClockWrite:
        return f[2] == 0 && f[3] == 0 && f[4] == 0 && f[5] == 3;
    }
    return false;
}

} // namespace

ReplyVerdict judge_reply(const LinkState& s, const KeyQueue& keys, Request r, const std::uint8_t* f,
                         int count) {
    const int len = expected_reply_length(s, r);
    const std::uint8_t function = function_of(r);
    if (count < len) {
        constexpr int kExceptionLength = 5;
        // A refused 0x04 read comes back with function 0x84 and the code in the third byte. The
        // count is tested first, so leftovers of an earlier reply in the buffer are not read as
        // part of a shorter one.
        if (count == kExceptionLength && f[1] == (function | 0x80) && crc_good(f, count)) {
            if (f[0] != s.dev_id) return {Verdict::Address};
            return {Verdict::Exception, f[2]};
        }
        return {Verdict::Timeout};
    }
    // These limits come before any byte is read: a longer take-in may not be stored completely,
    // and len - 2 must stay a valid index. A request outside the enum has length 0 and ends here
    // even when nothing came in.
    if (count > len || len < 5 || len > kFrameSize) return {Verdict::Length};
    if (!crc_good(f, count)) return {Verdict::Crc};
    if (f[0] != s.dev_id) return {Verdict::Address};
    if (f[1] != function) return {Verdict::Function};
    // A wrong byte count or echoed range gets the same verdict as a wrong frame size.
    if (!body_header_good(s, keys, r, f)) return {Verdict::Length};
    return {Verdict::Ok};
}

QString verdict_text(ReplyVerdict v) {
    switch (v.kind) {
    case Verdict::Ok:
        return QStringLiteral("ok");
    case Verdict::Timeout:
        return QStringLiteral("timeout");
    case Verdict::Crc:
        return QStringLiteral("crc");
    case Verdict::Address:
        return QStringLiteral("address");
    case Verdict::Function:
        return QStringLiteral("function");
    case Verdict::Length:
        return QStringLiteral("length");
    case Verdict::Exception:
        return QStringLiteral("exception %1").arg(v.exception_code);
    }
    return {};
}

ReplyVerdict check_reply(LinkState& s, const KeyQueue& keys, Request r) {
    const ReplyVerdict v = judge_reply(s, keys, r, s.rx_frame.data(), s.rx_count);
    s.reply_ok = v.ok();
    return v;
}

std::optional<Request> request_kind(const std::uint8_t* bytes, int count) {
    if (count < 6) return std::nullopt;
    // The high bytes of start and quantity are passed over, because put_header writes them as 0.
    const std::uint8_t start = bytes[3], quantity = bytes[5];
    switch (bytes[1]) {
    case kReadInput:
        return start == kIdentRegister && quantity == 1 ? Request::Ident : Request::DisplayRead;
    case kReadHolding:
        return Request::ClockRead;
    case kWriteRegisters:
        return Request::ClockWrite;
    case kWriteCoils:
        return start == 24 && quantity == 24 ? Request::KeyPageWrite : Request::KeyWrite;
    default:
        return std::nullopt;
    }
}

} // namespace zenir
