// Requests byte by byte, the CRC, the receive and the reply check.
#include "crc.h"
#include "fake_port.h"
#include "frames.h"

#include <gtest/gtest.h>

using namespace zenir;
using namespace zenir::test;

namespace {

// build_request leaves the bytes in s.tx_frame and returns how many there are; the copy is cut to
// that length, so leftovers of a longer earlier request do not enter a comparison. The call also
// sets s.expect_len, which the tests read afterwards.
Bytes sent(LinkState& s, const KeyQueue& keys, Request r, std::uint8_t page_no = 0,
           const ClockTime& pc = {}) {
    const int n = build_request(s, keys, r, page_no, pc);
    return Bytes(s.tx_frame.begin(), s.tx_frame.begin() + n);
}

// Brings the bytes into s through a port and receive(), so check_reply finds them where a received
// reply lies. An empty array leaves the port with nothing to read, which plays a reply that did
// not come.
void take_in(LinkState& s, const Bytes& bytes) {
    FakePort port;
    port.open();
    port.feed(bytes);
    receive(s, port);
}

} // namespace

TEST(Crc, ModbusCheckValue) {
    // An array of characters rather than a string literal, whose closing zero sizeof would count
    // into the CRC.
    const std::uint8_t text[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(crc16_modbus(text, sizeof text), 0x4B37);
}

TEST(Frames, RequestVectors) {
    LinkState s;
    KeyQueue k;
    s.dev_id = 1;
    EXPECT_EQ(sent(s, k, Request::Ident), (Bytes{0x01, 0x04, 0x00, 0x26, 0x00, 0x01, 0xD0, 0x01}));
    // Address, function, byte count, one register of 2 bytes and the CRC of 2: 7 bytes.
    EXPECT_EQ(s.expect_len, 7);

    s.model = 10;
    s.disp_bytes = 32;
    // The count is in 16-bit registers, half of disp_bytes: 32 / 2 = 0x10. The reply has 5 bytes
    // around its data, hence 32 + 5 = 37.
    EXPECT_EQ(sent(s, k, Request::DisplayRead), (Bytes{0x01, 0x04, 0x00, 0x27, 0x00, 0x10, 0x41, 0xCD}));
    EXPECT_EQ(s.expect_len, 37);

    s.model = 9;
    s.disp_bytes = 242;
    // Model 9 starts its display block at 0x26, not at 0x27 as model 10 does; 242 / 2 = 121 = 0x79
    // registers bring 242 + 5 = 247 bytes.
    EXPECT_EQ(sent(s, k, Request::DisplayRead), (Bytes{0x01, 0x04, 0x00, 0x26, 0x00, 0x79, 0xD0, 0x23}));
    EXPECT_EQ(s.expect_len, 247);

    const ClockTime pc{2024, 5, 17, 14, 30, 0};
    // Three registers, six data bytes: month to second, 5, 17, 14, 30, 0, go out as 05 11 0E 1E
    // 00, one byte each. The answer repeats only start and count, so it is 8 bytes whatever was
    // written.
    EXPECT_EQ(sent(s, k, Request::ClockWrite, 0, pc), (Bytes{0x01, 0x10, 0x00, 0x00, 0x00, 0x03, 0x06, 0x98,
                                                             0x05, 0x11, 0x0E, 0x1E, 0x00, 0x5B, 0xC7}));
    EXPECT_EQ(s.expect_len, 8);

    EXPECT_EQ(sent(s, k, Request::ClockRead), with_crc({0x01, 0x03, 0x00, 0x00, 0x00, 0x03}));
    EXPECT_EQ(s.expect_len, 11);

    k.push_key(27);
    // The key number is the coil address, with a count of one coil and one data byte that sets it.
    EXPECT_EQ(sent(s, k, Request::KeyWrite), with_crc({0x01, 0x0F, 0x00, 27, 0x00, 0x01, 0x01, 0x01}));

    // The key mask: key 2 is bit 2 of the first byte, key 9 bit 1 of the second, key 17 bit 1 of the third,
    // which shares its byte with the page asked for next.
    KeyQueue first;
    // The last byte holds the page plus one in its upper four bits: page 8 gives 9 * 16, and key
    // 17 adds its 2 to that. Each key gets a queue of its own, so that no bit of an earlier mask
    // shows up in the next frame.
    first.push_mask_key(2);
    EXPECT_EQ(sent(s, first, Request::KeyPageWrite, 8),
              with_crc({0x01, 0x0F, 0x00, 0x18, 0x00, 0x18, 0x03, 0x04, 0x00, 9 * 16}));
    KeyQueue mask;
    mask.push_mask_key(9);
    EXPECT_EQ(sent(s, mask, Request::KeyPageWrite, 8),
              with_crc({0x01, 0x0F, 0x00, 0x18, 0x00, 0x18, 0x03, 0x00, 0x02, 9 * 16}));
    KeyQueue third;
    third.push_mask_key(17);
    EXPECT_EQ(sent(s, third, Request::KeyPageWrite, 8),
              with_crc({0x01, 0x0F, 0x00, 0x18, 0x00, 0x18, 0x03, 0x00, 0x00, 9 * 16 + 2}));
}

TEST(Frames, GoodRepliesPass) {
    LinkState s;
    s.dev_id = 1;
    // Written out by hand, CRC low byte first, so the check does not lean on the reply helpers. No
    // request is built beforehand: the verdict does not depend on one.
    take_in(s, Bytes{0x01, 0x04, 0x02, 0x00, 0x0A, 0x39, 0x37});
    EXPECT_TRUE(check_reply(s, KeyQueue{}, Request::Ident));
    EXPECT_EQ(s.reply_ok, 1);
}

// Each row: a reply that must be judged bad for the request in flight, and what is wrong with it.
TEST(Frames, BadRepliesFailWithTheirVerdict) {
    struct Case {
        const char* what;
        Request request;
        Bytes reply;
        const char* verdict;
    };
    const Bytes good_ident = ident_reply(1, 0, 10);
    // Takes the array by value, so good_ident stays intact for the other rows.
    auto flip = [](Bytes b, std::size_t at) {
        b[at] ^= 0x01;
        return b;
    };
    auto surplus = good_ident;
    surplus.push_back(0x00);
    auto wrong_byte_count = display_reply(1, 32);
    wrong_byte_count[2] = 30;
    // The byte count now says 30 while 32 data bytes follow. The CRC is made anew over the changed
    // frame, otherwise the row would fail on its CRC and not on the count.
    wrong_byte_count = with_crc(Bytes(wrong_byte_count.begin(), wrong_byte_count.end() - 2));
    // The verdicts fix the order of the checks. A 5-byte exception reply is shorter than the 7
    // bytes expected, so it must be recognised before the frame is called too short: function 0x04
    // + 0x80 = 0x84 with a good CRC. With a bad CRC or another function it is just a short frame,
    // "timeout". The CRC comes before the address: a flipped address byte gives "crc", a foreign
    // address with a good CRC "address".
    const Case cases[] = {
        {"too short", Request::Ident, Bytes(good_ident.begin(), good_ident.end() - 1), "timeout"},
        {"nothing", Request::Ident, {}, "timeout"},
        {"CRC low byte", Request::Ident, flip(good_ident, 5), "crc"},
        {"CRC high byte", Request::Ident, flip(good_ident, 6), "crc"},
        {"corrupted address byte", Request::Ident, flip(good_ident, 0), "crc"},
        {"surplus byte", Request::Ident, surplus, "length"},
        {"other address", Request::Ident, ident_reply(2, 0, 10), "address"},
        {"exception reply", Request::Ident, with_crc({0x01, 0x84, 0x02}), "exception 2"},
        {"exception reply to a key write", Request::KeyWrite, with_crc({0x01, 0x8F, 0x04}), "exception 4"},
        {"exception reply from another address", Request::Ident, with_crc({0x02, 0x84, 0x02}), "address"},
        {"exception reply with a bad CRC", Request::Ident, flip(with_crc({0x01, 0x84, 0x02}), 4), "timeout"},
        {"exception code of another function", Request::Ident, with_crc({0x01, 0x83, 0x02}), "timeout"},
        {"echo of the request", Request::Ident, with_crc({0x01, 0x04, 0x00, 0x26, 0x00, 0x01}), "length"},
        {"other function, right length", Request::ClockWrite, ack_reply(1, 0x0F, 0, 3), "function"},
        {"other coil", Request::KeyWrite, ack_reply(1, 0x0F, 28, 1), "length"},
        {"other coil count", Request::KeyWrite, ack_reply(1, 0x0F, 27, 8), "length"},
        {"other byte count", Request::DisplayRead, wrong_byte_count, "length"},
        {"clock write other register count", Request::ClockWrite, ack_reply(1, 0x10, 0, 2), "length"},
        {"far too long", Request::DisplayRead, Bytes(400, 0x01), "length"},
    };
    for (const auto& c : cases) {
        LinkState s;
        KeyQueue k;
        s.dev_id = 1, s.model = 1, s.disp_bytes = 32;
        // The key write rows are judged against this key: an acknowledgement for coil 28, or for 8
        // coils, does not match it.
        k.push_key(27);
        // Set beforehand, so the 0 expected below shows that check_reply cleared it.
        s.reply_ok = 1;
        take_in(s, c.reply);
        const ReplyVerdict v = check_reply(s, k, c.request);
        EXPECT_FALSE(v) << c.what;
        EXPECT_EQ(s.reply_ok, 0) << c.what;
        EXPECT_EQ(verdict_text(v).toStdString(), c.verdict) << c.what;
    }
}

TEST(Frames, GoodRepliesOfEveryRequestAreOk) {
    LinkState s;
    KeyQueue k;
    s.dev_id = 7, s.model = 5, s.disp_bytes = 80;
    k.take_mask_write(); // coils 24 to 47
    const std::pair<Request, Bytes> cases[] = {
        {Request::Ident, ident_reply(7, 2, 5)},
        {Request::DisplayRead, display_reply(7, 80)},
        {Request::KeyWrite, ack_reply(7, 0x0F, 24, 24)},
        {Request::KeyPageWrite, ack_reply(7, 0x0F, 24, 24)},
        {Request::ClockRead, clock_reply(7, {24, 5, 17, 14, 30, 0})},
        {Request::ClockWrite, ack_reply(7, 0x10, 0, 3)},
    };
    for (const auto& [request, reply] : cases) {
        // judge_reply takes the bytes directly, without a port or the receive buffer.
        const ReplyVerdict v = judge_reply(s, k, request, reply.data(), static_cast<int>(reply.size()));
        EXPECT_TRUE(v.ok()) << verdict_text(v).toStdString();
        EXPECT_EQ(verdict_text(v), QStringLiteral("ok"));
    }
}

TEST(Frames, ReceiveDrainsEverythingAndNeverOverflows) {
    LinkState s;
    FakePort port;
    port.open();
    port.feed(Bytes(1000, 0xAB));
    receive(s, port);
    // rx_count is the number of bytes taken from the port, so an overlong reply can still be told
    // by its length.
    EXPECT_EQ(s.rx_count, 1000);
    EXPECT_TRUE(port.input.empty());
    EXPECT_EQ(s.rx_frame[255], 0xAB);
}

TEST(Frames, EveryRequestIsKnownAgainByItsBytes) {
    const Request all[] = {Request::Ident,        Request::DisplayRead, Request::KeyWrite,
                           Request::KeyPageWrite, Request::ClockRead,   Request::ClockWrite};
    // A character model, the graphic model (its display block starts where the identification register is)
    // and a device not yet identified.
    for (const auto& [model, disp_bytes] : {std::pair{1, 32}, std::pair{9, 242}, std::pair{0, 0}}) {
        LinkState s;
        const KeyQueue k;
        s.dev_id = 3, s.model = static_cast<std::uint8_t>(model),
        s.disp_bytes = static_cast<std::uint8_t>(disp_bytes);
        for (const Request r : all) {
            const Bytes frame = sent(s, k, r);
            // The bytes alone must tell the requests apart. For model 9 both the identification
            // and the display read start at 0x26, and only the register count differs, 1 against
            // 121.
            EXPECT_EQ(request_kind(frame.data(), static_cast<int>(frame.size())), r)
                << "model " << model << ", request " << static_cast<int>(r);
        }
    }
    // 0x83 has the top bit set, as the function of an exception reply has, and matches no request,
    // whether 6 or 5 bytes are given.
    const Bytes reply_like{0x03, 0x83, 0x02, 0x00, 0x00, 0x00};
    EXPECT_EQ(request_kind(reply_like.data(), 6), std::nullopt);
    EXPECT_EQ(request_kind(reply_like.data(), 5), std::nullopt);
}
