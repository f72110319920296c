// Modbus TCP translation: every request out with its MBAP header, and replies in as RTU frames that the
// poll cycle's own check judges.
#include "fake_port.h"
#include "frames.h"
#include "mbap.h"
#include "net_queue.h"

#include <gtest/gtest.h>

using namespace zenir;
using namespace zenir::test;

namespace {

// A link state at address 17 with a key queued and the PC clock set, so that every request kind can be built.
struct Requests {
    LinkState s;
    KeyQueue keys;
    ClockTime pc{2024, 5, 17, 14, 30, 0};

    Requests(std::uint8_t model, std::uint8_t disp_bytes) {
        s.dev_id = 17;
        s.model = model;
        s.disp_bytes = disp_bytes;
        keys.push_key(27);
    }
    int build(Request r) { return build_request(s, keys, r, 0, pc); }
};

// An MBAP frame around a PDU.
Bytes mbap(std::uint16_t id, std::uint8_t unit, const Bytes& pdu, std::uint16_t protocol = 0) {
    const auto length = static_cast<std::uint16_t>(pdu.size() + 1);
    Bytes f{static_cast<std::uint8_t>(id >> 8),
            static_cast<std::uint8_t>(id),
            static_cast<std::uint8_t>(protocol >> 8),
            static_cast<std::uint8_t>(protocol),
            static_cast<std::uint8_t>(length >> 8),
            static_cast<std::uint8_t>(length),
            unit};
    f.insert(f.end(), pdu.begin(), pdu.end());
    return f;
}

Bytes cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The RTU reply frame without its CRC: the PDU of the MBAP reply behind the unit identifier.
Bytes pdu_of(const Bytes& rtu) {
    return Bytes(rtu.begin() + 1, rtu.end() - 2);
}

} // namespace

TEST(Mbap, EveryRequestGoesOutWithItsHeaderAndWithoutCrc) {
    struct Case {
        Request request;
        std::uint8_t model, disp_bytes;
    };
    const Case cases[] = {
        {Request::Ident, 0, 0},         {Request::DisplayRead, 1, 32}, {Request::DisplayRead, 5, 80},
        {Request::DisplayRead, 9, 242}, {Request::KeyWrite, 1, 32},    {Request::KeyPageWrite, 9, 242},
        {Request::ClockRead, 10, 32},   {Request::ClockWrite, 10, 32},
    };
    MbapCodec codec;
    std::uint16_t id = 0;
    for (const auto& c : cases) {
        Requests q(c.model, c.disp_bytes);
        const int n = q.build(c.request);
        const Bytes rtu(q.s.tx_frame.begin(), q.s.tx_frame.begin() + n);
        ++id;
        const Bytes out = codec.request(rtu.data(), n);
        EXPECT_EQ(out, mbap(id, 17, Bytes(rtu.begin() + 1, rtu.end() - 2))) << static_cast<int>(c.request);
        EXPECT_EQ(codec.transaction(), id);
    }
    // Too short to be a request: nothing goes out and no transaction starts.
    const std::uint8_t tiny[] = {1, 4, 0};
    EXPECT_TRUE(codec.request(tiny, 3).empty());
    EXPECT_EQ(codec.transaction(), id);
}

TEST(Mbap, TransactionIdentifierCountsUpAndWraps) {
    MbapCodec codec;
    const Bytes rtu = with_crc({1, 4, 0, 0x26, 0, 1});
    for (int i = 0; i < 65535; ++i)
        codec.request(rtu.data(), static_cast<int>(rtu.size()));
    EXPECT_EQ(codec.transaction(), 65535);
    const Bytes out = codec.request(rtu.data(), static_cast<int>(rtu.size()));
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 0);
}

TEST(Mbap, RepliesInAreJudgedByThePollCycleCheck) {
    const Bytes ident = ident_reply(17, 0, 10);
    const Bytes good = mbap(1, 17, pdu_of(ident));
    struct Case {
        const char* name;
        std::vector<Bytes> reads; // what arrives, read by read
        Verdict verdict;          // what the poll cycle's check finds
        long stray, broken;
    };
    const Case cases[] = {
        {"good", {good}, Verdict::Ok, 0, 0},
        {"split across reads",
         {Bytes(good.begin(), good.begin() + 3), Bytes(good.begin() + 3, good.end() - 1),
          Bytes(good.end() - 1, good.end())},
         Verdict::Ok,
         0,
         0},
        {"late reply of the earlier request, then the reply",
         {cat(mbap(0, 17, pdu_of(ident)), good)},
         Verdict::Ok,
         1,
         0},
        {"wrong transaction identifier", {mbap(7, 17, pdu_of(ident))}, Verdict::Timeout, 1, 0},
        {"two replies to the request in one read", {cat(good, good)}, Verdict::Ok, 1, 0},
        {"wrong unit", {mbap(1, 18, pdu_of(ident))}, Verdict::Address, 0, 0},
        {"short PDU", {mbap(1, 17, {0x04, 0x02, 0x00})}, Verdict::Timeout, 0, 0},
        {"header announces more than arrives", {Bytes(good.begin(), good.end() - 1)}, Verdict::Timeout, 0, 0},
        {"exception", {mbap(1, 17, {0x84, 0x02})}, Verdict::Exception, 0, 0},
        {"protocol other than 0", {mbap(1, 17, pdu_of(ident), 1)}, Verdict::Timeout, 0, 1},
        {"length 0", {Bytes{0, 1, 0, 0, 0, 0, 17}}, Verdict::Timeout, 0, 1},
        {"length above 254", {Bytes{0, 1, 0, 0, 1, 0, 17}}, Verdict::Timeout, 0, 1},
    };
    for (const auto& c : cases) {
        MbapCodec codec;
        Requests q(0, 0);
        const int n = q.build(Request::Ident);
        codec.request(q.s.tx_frame.data(), n);
        FakePort port;
        port.open();
        for (const Bytes& read : c.reads) {
            Bytes rtu;
            codec.feed(read.data(), static_cast<int>(read.size()), rtu);
            port.feed(rtu);
        }
        receive(q.s, port);
        EXPECT_EQ(check_reply(q.s, q.keys, Request::Ident).kind, c.verdict) << c.name;
        EXPECT_EQ(codec.stray_replies(), c.stray) << c.name;
        EXPECT_EQ(codec.broken_streams(), c.broken) << c.name;
    }
}

TEST(Mbap, ReplyOfTheNextRequestIsTakenAfterAStrayOne) {
    MbapCodec codec;
    const Bytes rtu = with_crc({1, 4, 0, 0x26, 0, 1});
    codec.request(rtu.data(), static_cast<int>(rtu.size()));
    codec.request(rtu.data(), static_cast<int>(rtu.size()));
    // The first request's reply comes late, in one piece with half of the second's.
    const Bytes late = mbap(1, 1, {0x04, 0x02, 0x00, 0x01});
    const Bytes now = mbap(2, 1, {0x04, 0x02, 0x00, 0x0A});
    const Bytes first = cat(late, Bytes(now.begin(), now.begin() + 5));
    Bytes out;
    EXPECT_EQ(codec.feed(first.data(), static_cast<int>(first.size()), out), 0);
    EXPECT_EQ(codec.feed(now.data() + 5, static_cast<int>(now.size() - 5), out), 7);
    EXPECT_EQ(out, ident_reply(1, 0, 10));
    EXPECT_EQ(codec.stray_replies(), 1);
}

// A reply that announces more than it sends stalls nobody: what it promised is waited for no longer than the
// request it came for, and the next request's reply is read from its own header.
TEST(NetQueue, AFrameBegunBeforeARequestLeavesIsDroppedWithIt) {
    NetQueue queue(NetFraming::Mbap);
    const Bytes rtu = with_crc({1, 4, 0, 0x26, 0, 1});
    EXPECT_FALSE(queue.outgoing(rtu.data(), static_cast<int>(rtu.size())).empty());
    // Transaction 1's reply: a length of 254 in its header, then only 3 bytes.
    const Bytes promise{0x00, 0x01, 0x00, 0x00, 0x00, 0xFE, 0x01, 0x04, 0xFA};
    EXPECT_EQ(queue.incoming(promise.data(), static_cast<int>(promise.size())), 0);
    EXPECT_FALSE(queue.outgoing(rtu.data(), static_cast<int>(rtu.size())).empty());
    const Bytes reply = mbap(2, 1, {0x04, 0x02, 0x00, 0x0A});
    EXPECT_EQ(queue.incoming(reply.data(), static_cast<int>(reply.size())), 7);
    Bytes got(7);
    EXPECT_EQ(queue.read(got.data(), 7), 7);
    EXPECT_EQ(got, ident_reply(1, 0, 10));
}

// The input queue of a network link holds at most its capacity: what arrives beyond it is dropped and
// counted, and bytes are taken from the front in the order they came, however the pieces fall.
TEST(NetQueue, InputIsBoundedAndTakenInOrder) {
    NetQueue queue(NetFraming::Rtu, 300);
    EXPECT_EQ(queue.capacity(), 300);
    EXPECT_EQ(NetQueue(NetFraming::Rtu, 10).capacity(), NetQueue::kMinCapacity);
    Bytes flood(1000);
    for (std::size_t i = 0; i < flood.size(); ++i)
        flood[i] = static_cast<std::uint8_t>(i);
    EXPECT_EQ(queue.incoming(flood.data(), 1000), 300);
    EXPECT_EQ(queue.waiting(), 300);
    EXPECT_EQ(queue.dropped_bytes(), 700);

    // Taken in pieces of 7 while 10 more come each time, numbered on from the last byte queued: the order
    // holds, 3 of each 10 are dropped, and the queue never holds more than its capacity.
    Bytes taken(7);
    std::uint8_t expected = 0;
    for (int round = 0; round < 100; ++round) {
        ASSERT_EQ(queue.read(taken.data(), 7), 7);
        for (std::uint8_t b : taken)
            ASSERT_EQ(b, expected++) << round;
        Bytes more(10);
        for (std::size_t i = 0; i < more.size(); ++i)
            more[i] = static_cast<std::uint8_t>(expected + queue.waiting() + i);
        EXPECT_EQ(queue.incoming(more.data(), 10), 7);
        ASSERT_EQ(queue.waiting(), 300);
    }
    EXPECT_EQ(queue.dropped_bytes(), 700 + 100 * 3);
    queue.reset();
    EXPECT_EQ(queue.waiting(), 0);
    EXPECT_EQ(queue.read(taken.data(), 7), 0);
}
