// Requests byte by byte, the CRC, the receive and the reply check.
#include "crc.h"
#include "fake_port.h"
#include "frames.h"

#include <gtest/gtest.h>

using namespace zenir;
using namespace zenir::test;

namespace {

Bytes sent(PollState& s, Request r) {
    const int n = build_request(s, r);
    return Bytes(s.tx_frame.begin(), s.tx_frame.begin() + n);
}

void take_in(PollState& s, const Bytes& bytes) {
    FakePort port;
    port.open();
    port.feed(bytes);
    receive(s, port);
}

} // namespace

TEST(Crc, ModbusCheckValue) {
    const std::uint8_t text[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(crc16_modbus(text, sizeof text), 0x4B37);
}

TEST(Frames, RequestVectors) {
    PollState s;
    s.dev_id = 1;
    EXPECT_EQ(sent(s, Request::Ident), (Bytes{0x01, 0x04, 0x00, 0x26, 0x00, 0x01, 0xD0, 0x01}));
    EXPECT_EQ(s.expect_len, 7);

    s.model = 10;
    s.disp_bytes = 32;
    EXPECT_EQ(sent(s, Request::DisplayRead), (Bytes{0x01, 0x04, 0x00, 0x27, 0x00, 0x10, 0x41, 0xCD}));
    EXPECT_EQ(s.expect_len, 37);

    s.model = 9;
    s.disp_bytes = 242;
    EXPECT_EQ(sent(s, Request::DisplayRead), (Bytes{0x01, 0x04, 0x00, 0x26, 0x00, 0x79, 0xD0, 0x23}));
    EXPECT_EQ(s.expect_len, 247);

    s.pc_year = 2024, s.pc_month = 5, s.pc_day = 17, s.pc_hour = 14, s.pc_min = 30, s.pc_sec = 0;
    EXPECT_EQ(sent(s, Request::ClockWrite), (Bytes{0x01, 0x10, 0x00, 0x00, 0x00, 0x03, 0x06, 0x98, 0x05, 0x11,
                                                   0x0E, 0x1E, 0x00, 0x5B, 0xC7}));
    EXPECT_EQ(s.expect_len, 8);

    EXPECT_EQ(sent(s, Request::ClockRead), with_crc({0x01, 0x03, 0x00, 0x00, 0x00, 0x03}));
    EXPECT_EQ(s.expect_len, 11);

    s.key_coil = 27, s.key_count = 1, s.key_bits = {1, 0, 0};
    EXPECT_EQ(sent(s, Request::KeyWrite), with_crc({0x01, 0x0F, 0x00, 27, 0x00, 0x01, 0x01, 0x01}));

    s.key_bits = {0x04, 0x80, 0x03};
    s.page_no = 8;
    EXPECT_EQ(sent(s, Request::KeyPageWrite),
              with_crc({0x01, 0x0F, 0x00, 0x18, 0x00, 0x18, 0x03, 0x04, 0x80, 9 * 16 + 3}));
}

TEST(Frames, GoodRepliesPass) {
    PollState s;
    s.dev_id = 1;
    take_in(s, Bytes{0x01, 0x04, 0x02, 0x00, 0x0A, 0x39, 0x37});
    EXPECT_TRUE(check_reply(s, Request::Ident));
    EXPECT_EQ(s.reply_ok, 1);
}

// Each row: a reply that must be judged bad for the request in flight.
TEST(Frames, BadRepliesFail) {
    struct Case {
        const char* what;
        Request request;
        Bytes reply;
    };
    const Bytes good_ident = ident_reply(1, 0, 10);
    auto flip = [](Bytes b, std::size_t at) {
        b[at] ^= 0x01;
        return b;
    };
    auto surplus = good_ident;
    surplus.push_back(0x00);
    const Case cases[] = {
        {"too short", Request::Ident, Bytes(good_ident.begin(), good_ident.end() - 1)},
        {"nothing", Request::Ident, {}},
        {"CRC low byte", Request::Ident, flip(good_ident, 5)},
        {"CRC high byte", Request::Ident, flip(good_ident, 6)},
        {"surplus byte", Request::Ident, surplus},
        {"other address", Request::Ident, ident_reply(2, 0, 10)},
        {"exception reply", Request::Ident, with_crc({0x01, 0x84, 0x02})},
        {"echo of the request", Request::Ident, with_crc({0x01, 0x04, 0x00, 0x26, 0x00, 0x01})},
        {"other coil", Request::KeyWrite, ack_reply(1, 0x0F, 28, 1)},
        {"other coil count", Request::KeyWrite, ack_reply(1, 0x0F, 27, 8)},
        {"other byte count", Request::DisplayRead,
         [] {
             auto r = display_reply(1, 32);
             r[2] = 30;
             return with_crc(Bytes(r.begin(), r.end() - 2));
         }()},
        {"clock write other register count", Request::ClockWrite, ack_reply(1, 0x10, 0, 2)},
        {"far too long", Request::DisplayRead, Bytes(400, 0x01)},
    };
    for (const auto& c : cases) {
        PollState s;
        s.dev_id = 1, s.model = 1, s.disp_bytes = 32, s.key_coil = 27, s.key_count = 1;
        s.reply_ok = 1;
        take_in(s, c.reply);
        EXPECT_FALSE(check_reply(s, c.request)) << c.what;
        EXPECT_EQ(s.reply_ok, 0) << c.what;
    }
}

TEST(Frames, ReceiveDrainsEverythingAndNeverOverflows) {
    PollState s;
    FakePort port;
    port.open();
    port.feed(Bytes(1000, 0xAB));
    receive(s, port);
    EXPECT_EQ(s.rx_count, 1000);
    EXPECT_TRUE(port.input.empty());
    EXPECT_EQ(s.rx_frame[255], 0xAB);
}
