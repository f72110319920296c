// Fault knobs of the simulated line and the framing of requests.
#include "faults.h"
#include "line.h"
#include "requests.h"

#include <gtest/gtest.h>

namespace zenir::sim {
namespace {

using namespace test;

// Feeds one fixed reply through FaultInjector::apply and checks the Emission that comes back: the
// bytes to send, the delay, the close flag and the names of the faults used. This reply is the
// shared input of the fault tests, and each of those tests builds its own injector because the
// injector counts the replies it has seen. The later tests cover the way in: RequestFramer cuts a
// byte stream into requests, and Line hands a request to the device at its address.
const Frame kReply = with_crc({1, 0x04, 2, 0, 9});

// Which of ten replies a knob hits, and what it does to each hit.
TEST(Faults, EveryNthKnobs) {
    // check_hit returns void because the ASSERT macros can stand only in a function without a
    // result. A failed ASSERT leaves the lambda alone, so the loop goes on to the next checks.
    struct Case {
        const char* name;
        FaultConfig config;
        std::function<void(const Emission&)> check_hit;
    };
    const std::vector<Case> cases = {
        {"drop", {.drop_every = 3}, [](const Emission& e) { EXPECT_TRUE(e.bytes.empty()); }},
        {"bad-crc",
         {.bad_crc_every = 3},
         [](const Emission& e) {
             ASSERT_EQ(e.bytes.size(), kReply.size());
             // The comparison stops two bytes before the end, so the damage must lie in the CRC
             // while address, function and data stay as they were.
             EXPECT_TRUE(std::equal(kReply.begin(), kReply.end() - 2, e.bytes.begin()));
             EXPECT_FALSE(crc_ok(e.bytes.data(), e.bytes.size()));
         }},
        {"wrong-address",
         {.wrong_address_every = 3},
         [](const Emission& e) {
             ASSERT_EQ(e.bytes.size(), kReply.size());
             // Address 1 turns into 2 and the CRC is computed anew, so the frame is valid but
             // comes from the wrong device.
             EXPECT_EQ(e.bytes[0], 2);
             EXPECT_TRUE(crc_ok(e.bytes.data(), e.bytes.size()));
         }},
        {"surplus",
         {.surplus_every = 3, .surplus_bytes = 4},
         [](const Emission& e) {
             // The reply has 7 bytes, five of data and two of CRC, so a hit has 11, with the
             // intact reply in front.
             ASSERT_EQ(e.bytes.size(), kReply.size() + 4);
             EXPECT_TRUE(std::equal(kReply.begin(), kReply.end(), e.bytes.begin()));
         }},
        {"late",
         {.late_every = 3, .late_ms = 250},
         [](const Emission& e) {
             EXPECT_EQ(e.bytes, kReply);
             EXPECT_EQ(e.delay, std::chrono::milliseconds(250));
         }},
        {"exception",
         {.exception_every = 3, .exception_code = 6},
         [](const Emission& e) {
             // 0x84 is the reply's function code 0x04 with bit 7 set, the Modbus mark of an
             // exception.
             EXPECT_EQ(e.bytes, with_crc({1, 0x84, 6}));
         }},
        {"garbage",
         {.garbage_every = 3, .garbage_bytes = 40},
         [](const Emission& e) {
             ASSERT_EQ(e.bytes.size(), 40u);
             // The first 7 bytes are compared because that is the length of the reply; the size
             // check above has to come first for the range to exist.
             EXPECT_NE(Frame(e.bytes.begin(), e.bytes.begin() + 7), kReply);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new injector for each case starts its count at zero, so no case shifts the hits of the
        // next one.
        FaultInjector f(c.config);
        for (int n = 1; n <= 10; ++n) {
            const Emission e = f.apply(kReply);
            EXPECT_FALSE(e.close);
            // Counting starts at 1, so with a period of 3 the hits among ten replies are 3, 6 and
            // 9, and reply 1 passes untouched.
            if (n % 3 == 0) {
                c.check_hit(e);
                EXPECT_EQ(e.faults, c.name); // the fault log names a fault as its option does
            } else {
                EXPECT_EQ(e.bytes, kReply) << "reply " << n;
                EXPECT_TRUE(e.faults.empty());
                EXPECT_EQ(e.delay.count(), 0);
            }
        }
    }
}

// A device that always answers late: each of its replies leaves --late-ms later, the other devices' at once.
TEST(Faults, ADeviceAnsweringLate) {
    // late_every stays unset: naming an address is enough to delay its replies, and late_ms gives
    // the delay for both ways.
    FaultInjector f({.late_ms = 150, .late_address = 2});
    const Frame other = with_crc({2, 0x04, 2, 0, 9});
    for (int n = 1; n <= 4; ++n) {
        const Emission own = f.apply(kReply);
        EXPECT_EQ(own.delay.count(), 0) << "reply " << n;
        EXPECT_TRUE(own.faults.empty());
        const Emission late = f.apply(other);
        EXPECT_EQ(late.bytes, other);
        EXPECT_EQ(late.delay, std::chrono::milliseconds(150)) << "reply " << n;
        EXPECT_EQ(late.faults, "late");
    }
}

TEST(Faults, SwitchedOffPassesRepliesThrough) {
    FaultInjector f({.drop_every = 1, .bad_crc_every = 1});
    // Both knobs hit here and the drop wins: nothing is left to send, whatever the CRC fault would
    // have done.
    EXPECT_TRUE(f.apply(kReply).bytes.empty());
    f.set_enabled(false);
    EXPECT_EQ(f.apply(kReply).bytes, kReply);
    f.set_enabled(true);
    EXPECT_TRUE(f.apply(kReply).bytes.empty());
}

TEST(Faults, RandomShareIsSeeded) {
    auto pattern = [](std::uint64_t seed) {
        // The share is drawn from a generator seeded by the configuration, so a run with random
        // faults can be repeated exactly.
        FaultInjector f({.drop_share = 0.3, .seed = seed});
        std::vector<bool> dropped;
        for (int i = 0; i < 1000; ++i)
            dropped.push_back(f.apply(kReply).bytes.empty());
        return dropped;
    };
    const auto a = pattern(7);
    const auto share = std::count(a.begin(), a.end(), true);
    // Of 1000 replies about 300 should be dropped, with a standard deviation near 14.5. The limits
    // lie 70 away on either side, wide enough for an ordinary seed yet narrow enough to catch a
    // wrong share.
    EXPECT_GT(share, 230);
    EXPECT_LT(share, 370);
    EXPECT_EQ(a, pattern(7));
    EXPECT_NE(a, pattern(8));
}

TEST(Faults, CloseAfterCountsRequestsEvenUnanswered) {
    FaultInjector f({.close_after = 3});
    EXPECT_FALSE(f.apply(kReply).close);
    // An empty reply stands for a request that nobody answered. It has to be passed to apply as
    // well, or the count would fall behind and the close would come one request late.
    EXPECT_FALSE(f.apply({}).close);
    const Emission last = f.apply(kReply);
    EXPECT_TRUE(last.close);
    EXPECT_EQ(last.bytes, kReply) << "the last request is still answered";
}

TEST(RequestFramer, FindsRequestsInPiecesAndBehindGarbage) {
    RequestFramer fr;
    const Frame a = read_input(1, 38, 1), b = write_coils(1, 24, 24, {1, 0, 0x20});
    Frame stream{0x55, 0x04, 0x99};
    stream.insert(stream.end(), a.begin(), a.end());
    stream.insert(stream.end(), b.begin(), b.end());
    // The first 5 bytes are the three of garbage and the first two of request a, so no complete
    // request can be found yet.
    fr.feed(stream.data(), 5);
    EXPECT_FALSE(fr.next());
    fr.feed(stream.data() + 5, stream.size() - 5);
    EXPECT_EQ(fr.next(), a);
    EXPECT_EQ(fr.next(), b);
    EXPECT_FALSE(fr.next());
    EXPECT_TRUE(fr.empty());
    // Skipped garbage is counted in bytes: the three in front of a, and none between a and b.
    EXPECT_EQ(fr.dropped(), 3u);
}

TEST(RequestFramer, UnknownFunctionIsFramedBySilence) {
    RequestFramer fr;
    const Frame odd = with_crc({1, 0x2B, 0x0E, 0x01, 0x00});
    fr.feed(odd.data(), odd.size());
    // The length of a request with function 0x2B is not derived from its bytes, so next() yields
    // nothing and the bytes wait for silence() to mark the end.
    EXPECT_FALSE(fr.next());
    EXPECT_EQ(fr.silence(), odd);
    const Frame junk{1, 0x2B, 7};
    fr.feed(junk.data(), junk.size());
    // A silence also ends bytes whose CRC does not match. They are thrown away, so they cannot
    // spoil the request that follows.
    EXPECT_FALSE(fr.silence());
    EXPECT_TRUE(fr.empty());
}

TEST(Line, OnlyTheAddressedDeviceAnswers) {
    Line line({{.address = 1, .model = 1}, {.address = 2, .model = 9}});
    EXPECT_EQ(line.answer(read_input(2, 38, 1)), with_crc({2, 0x04, 2, 0, 9}));
    EXPECT_EQ(line.answer(read_input(1, 38, 1)), with_crc({1, 0x04, 2, 0, 1}));
    EXPECT_FALSE(line.answer(read_input(3, 38, 1)));
    Frame bad = read_input(1, 38, 1);
    bad.back() ^= 1;
    // A damaged request to a present address gives a value holding an empty frame, while an absent
    // address gives no value at all. The ASSERT must come before the dereference in the next line.
    ASSERT_TRUE(line.answer(bad));
    EXPECT_TRUE(line.answer(bad)->empty());
}

} // namespace
} // namespace zenir::sim
