// The simulator's Modbus TCP side: requests cut from the stream, and each reply fault as it goes out.
#include "faults.h"
#include "mbap_slave.h"
#include "requests.h"

#include <gtest/gtest.h>

namespace zenir::sim {
namespace {

using namespace test;

// Checks both directions of the Modbus TCP side. MbapFramer turns the stream into RTU requests
// with a CRC and keeps the transaction identifier beside them; mbap_reply takes that identifier,
// the intact reply and the bytes left by the fault injector, and builds what goes out. Faults are
// thus made on RTU bytes and translated afterwards.
TEST(MbapSlave, RequestsAreCutFromTheStreamAndGetTheirCrc) {
    MbapFramer framer;
    // These 22 bytes hold one request of 12 and the first 10 bytes of another. The length field of
    // 6 counts from the unit onwards, so the second still lacks two bytes.
    const Frame two = {0x12, 0x34, 0,    0, 0, 6, 1, 0x04, 0,    0x26, 0,
                       1,    0x12, 0x35, 0, 0, 0, 6, 1,    0x04, 0,    0x27};
    framer.feed(two.data(), two.size());
    auto first = framer.next();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->transaction, 0x1234);
    EXPECT_EQ(first->rtu, with_crc({1, 0x04, 0, 0x26, 0, 1}));
    EXPECT_FALSE(framer.next()); // the second is not complete yet
    const Frame rest = {0, 0x10};
    framer.feed(rest.data(), rest.size());
    auto second = framer.next();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->transaction, 0x1235);
    EXPECT_FALSE(framer.broken());

    // The protocol identifier in bytes 2 and 3 is 1, but Modbus requires 0. The framer then
    // reports itself broken and yields no request.
    const Frame bad = {0, 1, 0, 1, 0, 6, 1, 0x04, 0, 0x26, 0, 1};
    framer.feed(bad.data(), bad.size());
    EXPECT_FALSE(framer.next());
    EXPECT_TRUE(framer.broken());
}

TEST(MbapSlave, EveryReplyFaultHasItsModbusTcpForm) {
    const Frame reply = with_crc({1, 0x04, 2, 0, 9});
    // The length field of 5 counts the unit and the four bytes after it. It stays 5 when surplus
    // bytes follow, so they lie outside the frame.
    const Frame header = {0x00, 0x07, 0, 0, 0, 5};
    struct Case {
        const char* name;
        FaultConfig config;
        Frame expected;
    };
    auto framed = [&](std::uint8_t id_low, std::uint8_t unit, Frame tail = {}) {
        Frame f = header;
        f[1] = id_low;
        f.insert(f.end(), {unit, 0x04, 2, 0, 9});
        f.insert(f.end(), tail.begin(), tail.end());
        return f;
    };
    // Modbus TCP carries no CRC, so a bad one shows as identifier 8 in place of 7, also when
    // combined with another fault. An exception has length 3: unit, function 0x84 and code.
    const Case cases[] = {
        {"none", {}, framed(7, 1)},
        {"drop", {.drop_every = 1}, {}},
        {"bad crc: wrong transaction identifier", {.bad_crc_every = 1}, framed(8, 1)},
        {"wrong address: wrong unit", {.wrong_address_every = 1}, framed(7, 2)},
        {"surplus after the frame", {.surplus_every = 1, .surplus_bytes = 2}, framed(7, 1, {0xA5, 0xA6})},
        {"wrong address and bad crc", {.bad_crc_every = 1, .wrong_address_every = 1}, framed(8, 2)},
        {"exception", {.exception_every = 1, .exception_code = 4}, {0, 7, 0, 0, 0, 3, 1, 0x84, 4}},
        {"exception with bad crc",
         {.bad_crc_every = 1, .exception_every = 1, .exception_code = 6},
         {0, 8, 0, 0, 0, 3, 1, 0x84, 6}},
    };
    for (const auto& c : cases) {
        FaultInjector faults(c.config);
        const Emission e = faults.apply(reply);
        EXPECT_EQ(mbap_reply(7, reply, e.bytes), c.expected) << c.name;
    }
    // Garbage goes out as it is.
    FaultInjector garbage({.garbage_every = 1, .garbage_bytes = 9});
    const Emission g = garbage.apply(reply);
    EXPECT_EQ(mbap_reply(7, reply, g.bytes), g.bytes);
}

} // namespace
} // namespace zenir::sim
