// Device logic in-process: register map, byte order, key coils, the clock and exception replies.
#include "charset.h"
#include "device.h"
#include "requests.h"

#include <gtest/gtest.h>

namespace zenir::sim {
namespace {

using namespace test;
using std::chrono::seconds;

struct Layout {
    int model;
    int start; // first register of the display block
    int regs;  // registers in the block
};

class DeviceLayout : public ::testing::TestWithParam<Layout> {};

TEST_P(DeviceLayout, IdentificationAndDisplayBlock) {
    const Layout l = GetParam();
    Device d({.address = 7, .model = l.model, .slaves = 3, .frozen = true});

    EXPECT_EQ(d.handle(read_input(7, 38, 1)), with_crc({7, 0x04, 2, 3, static_cast<std::uint8_t>(l.model)}));

    const Frame r = d.handle(read_input(7, l.start, l.regs));
    ASSERT_EQ(r.size(), static_cast<std::size_t>(5 + 2 * l.regs));
    EXPECT_EQ(r[0], 7);
    EXPECT_EQ(r[1], 0x04);
    EXPECT_EQ(r[2], 2 * l.regs);
    EXPECT_TRUE(crc_ok(r.data(), r.size()));
    const std::string& chars = d.chars();
    if (l.model == 9) {
        EXPECT_EQ(r[3], 0x01) << "page 1 without restart marker is served before any page request";
        ASSERT_EQ(chars.size(), 320u);
        return;
    }
    ASSERT_EQ(chars.size(), static_cast<std::size_t>(2 * l.regs));
    // Character 2m in the low byte of register m, which travels second.
    for (int m = 0; m < l.regs; ++m) {
        EXPECT_EQ(r[3 + 2 * m], static_cast<std::uint8_t>(chars[2 * m + 1])) << "register " << m;
        EXPECT_EQ(r[4 + 2 * m], static_cast<std::uint8_t>(chars[2 * m])) << "register " << m;
    }
    // The model's name starts the top row, so a picture of the display tells the models apart.
    const std::string name = to_controller_charset(model_info(l.model)->name);
    EXPECT_EQ(chars.substr(0, name.size()), name);
    const Frame block = d.display_block();
    EXPECT_EQ(Frame(r.begin() + 3, r.end() - 2), block);
    // One register past the block is no longer served.
    EXPECT_EQ(d.handle(read_input(7, l.start, l.regs + 1)), exception_reply(7, 0x04, kIllegalAddress));
}

INSTANTIATE_TEST_SUITE_P(AllModels, DeviceLayout,
                         ::testing::Values(Layout{1, 39, 16}, Layout{2, 39, 16}, Layout{3, 39, 16},
                                           Layout{4, 39, 16}, Layout{5, 39, 40}, Layout{6, 39, 16},
                                           Layout{7, 39, 40}, Layout{8, 39, 40}, Layout{9, 38, 121},
                                           Layout{10, 39, 16}));

TEST(Device, InvalidModelCodesIdentifyOnly) {
    for (int code : {0, 11, 200}) {
        Device d({.address = 1, .model = code});
        EXPECT_EQ(d.handle(read_input(1, 38, 1)), with_crc({1, 0x04, 2, 0, static_cast<std::uint8_t>(code)}));
        EXPECT_EQ(d.handle(read_input(1, 39, 16)), exception_reply(1, 0x04, kIllegalAddress));
    }
}

TEST(Device, KnownFramesOfTheMaster) {
    Device d({.address = 1, .model = 10, .frozen = true});
    // Identification request and the reply of a model-10 device without slave units.
    EXPECT_EQ(d.handle(Frame{0x01, 0x04, 0x00, 0x26, 0x00, 0x01, 0xD0, 0x01}),
              (Frame{0x01, 0x04, 0x02, 0x00, 0x0A, 0x39, 0x37}));
    EXPECT_EQ(d.handle(Frame{0x01, 0x04, 0x00, 0x27, 0x00, 0x10, 0x41, 0xCD}).size(), 37u);
}

TEST(Device, SilentOnBadCrcAndOtherAddresses) {
    Device d({.address = 5, .model = 1});
    Frame bad = read_input(5, 38, 1);
    bad[6] ^= 0x01;
    EXPECT_TRUE(d.handle(bad).empty());
    EXPECT_TRUE(d.handle(read_input(6, 38, 1)).empty());
    EXPECT_TRUE(d.handle(read_input(0, 38, 1)).empty());
}

TEST(Device, UnservedRequestsGetExceptionReplies) {
    Device d({.address = 1, .model = 1});
    EXPECT_EQ(d.handle(read_holding(1, 0, 3)), exception_reply(1, 0x03, kIllegalAddress)) << "no clock here";
    EXPECT_EQ(d.handle(with_crc({1, 0x06, 0, 0, 0, 1})), exception_reply(1, 0x06, kIllegalFunction));
    EXPECT_EQ(d.handle(read_input(1, 10, 1)), exception_reply(1, 0x04, kIllegalAddress));
    EXPECT_EQ(d.handle(read_input(1, 38, 0)), exception_reply(1, 0x04, kIllegalValue));
    EXPECT_EQ(d.handle(write_coils(1, 48, 1, {1})), exception_reply(1, 0x0F, kIllegalAddress));
    EXPECT_EQ(d.handle(write_coils(1, 24, 9, {1})), exception_reply(1, 0x0F, kIllegalValue)) << "byte count";
}

TEST(Device, KeyCoilsChangeTheCharacterDisplay) {
    Device d({.address = 1, .model = 5, .frozen = true});
    const std::string stop = to_controller_charset("СТОП"), start = to_controller_charset("ПУСК");
    const std::string top_before = d.chars().substr(0, 20);
    EXPECT_EQ(top_before.substr(16), stop);

    // ПУСК (coil 24): acknowledged with the request's header; the state line turns to ПУСК.
    const Frame ack = d.handle(key(1, 0));
    EXPECT_EQ(ack, with_crc({1, 0x0F, 0, 24, 0, 1}));
    EXPECT_EQ(d.chars().substr(16, 4), start);

    // The cursor marker starts on row 1 and the down arrow (coil 29) moves it to row 2.
    EXPECT_EQ(static_cast<std::uint8_t>(d.chars()[20]), kMarker);
    d.handle(key(1, 5));
    EXPECT_EQ(d.chars()[20], ' ');
    EXPECT_EQ(static_cast<std::uint8_t>(d.chars()[40]), kMarker);

    // A coil written with 0 presses nothing.
    const unsigned presses = d.key_presses();
    d.handle(write_coils(1, 25, 1, {0}));
    EXPECT_EQ(d.key_presses(), presses);
    EXPECT_EQ(d.chars().substr(16, 4), start);

    // The last key's number is on the display: СТОП is key 1.
    d.handle(key(1, 1));
    EXPECT_EQ(d.chars().substr(16, 4), stop);
    EXPECT_EQ(d.panel().last_key(), 1);
}

TEST(Device, TwentyKeyPadArrowsAndUnitSelection) {
    Device d({.address = 1, .model = 8, .frozen = true});
    d.handle(key(1, 16)); // down arrow of the twenty-key pad
    EXPECT_EQ(d.panel().selected(), 1);
    d.handle(key(1, 18)); // right arrow raises the set point
    EXPECT_EQ(d.panel().setpoint(), 220);
    EXPECT_EQ(d.handle(write_coils(1, 32, 8, {2})), with_crc({1, 0x0F, 0, 32, 0, 8}));
    EXPECT_EQ(d.panel().unit(), 2);
    EXPECT_EQ(d.panel().last_key(), 18) << "a unit selection is no key press";
}

TEST(Device, Model9KeyMaskPressesKeys) {
    Device d({.address = 1, .model = 9, .frozen = true});
    EXPECT_EQ(d.handle(key_mask(1, 1u << 0, 1)), with_crc({1, 0x0F, 0, 24, 0, 24}));
    EXPECT_TRUE(d.panel().running());
    d.handle(key_mask(1, 1u << 16, 2)); // down arrow, bit 16 in the third byte's low half
    EXPECT_EQ(d.panel().selected(), 1);
    EXPECT_EQ(d.served_page(), 2);
    d.handle(key_mask(1, 0, 3));
    EXPECT_EQ(d.key_presses(), 2u);
}

TEST(Device, ClockWriteThenReadRoundTrips) {
    auto t = std::chrono::system_clock::now();
    Device d({.address = 1, .model = 10}, [&t] { return t; });
    // 2024-05-17 14:30:00, the year byte with bit 7 set.
    const Frame write{0x01, 0x10, 0x00, 0x00, 0x00, 0x03, 0x06, 0x98,
                      0x05, 0x11, 0x0E, 0x1E, 0x00, 0x5B, 0xC7};
    EXPECT_EQ(d.handle(write), with_crc({1, 0x10, 0, 0, 0, 3}));
    EXPECT_EQ(d.handle(read_holding(1, 0, 3)), with_crc({1, 0x03, 6, 24, 5, 17, 14, 30, 0}));
    t += seconds(75);
    EXPECT_EQ(d.handle(read_holding(1, 0, 3)), with_crc({1, 0x03, 6, 24, 5, 17, 14, 31, 15})) << "it runs";
    EXPECT_EQ(d.handle(read_holding(1, 2, 1)), with_crc({1, 0x03, 2, 31, 15}));
    // Out-of-range fields are refused and change nothing.
    EXPECT_EQ(d.handle(with_crc({1, 0x10, 0, 0, 0, 3, 6, 0x98, 13, 1, 0, 0, 0})),
              exception_reply(1, 0x10, kIllegalValue));
    EXPECT_EQ(d.clock(), (ClockFields{2024, 5, 17, 14, 31, 15}));
}

TEST(Device, FrozenClockReadsAFixedTimeUntilWritten) {
    auto t = std::chrono::system_clock::now();
    Device d({.address = 1, .model = 10, .frozen = true}, [&t] { return t; });
    const Frame fixed = with_crc({1, 0x03, 6, 24, 5, 17, 14, 30, 0});
    EXPECT_EQ(d.handle(read_holding(1, 0, 3)), fixed);
    t += seconds(10);
    EXPECT_EQ(d.handle(read_holding(1, 0, 3)), fixed);
    d.handle(with_crc({1, 0x10, 0, 0, 0, 3, 6, 0x80 + 30, 1, 2, 3, 4, 5}));
    EXPECT_EQ(d.handle(read_holding(1, 0, 3)), with_crc({1, 0x03, 6, 30, 1, 2, 3, 4, 5}));
}

TEST(Device, LivingContentMovesUnlessFrozen) {
    auto t = std::chrono::system_clock::now();
    Device live({.address = 1, .model = 1}, [&t] { return t; });
    Device frozen({.address = 1, .model = 1, .frozen = true}, [&t] { return t; });
    const std::string live0 = live.chars(), frozen0 = frozen.chars();
    t += seconds(3);
    live.refresh();
    frozen.refresh();
    EXPECT_NE(live.chars(), live0) << "the counter runs";
    EXPECT_EQ(frozen.chars(), frozen0);
}

} // namespace
} // namespace zenir::sim
