// What a scan tries, how long it waits per address, and the line it prints per device.
#include "scan_plan.h"

#include <gtest/gtest.h>

using namespace zenir;

// The 15 characters are the 8-byte request and the 7-byte reply, 165 bits in all. At 9600 bit/s
// they take 17.19 ms, which counts as 18, so that rounding does not eat into the margin. The last
// check allows a wait of at most 40 ms at 19200 bit/s, since 247 times 41 is already 10127.
TEST(ScanPlan, WaitPerAddressIsTheReplyTimeOfTheIdentificationPlusTheMargin) {
    struct Case {
        BaudRate baud;
        int ms; // 15 characters of 11 bits, rounded up, plus 20
    };
    const Case cases[] = {{BaudRate::br1200, 138 + 20},
                          {BaudRate::br9600, 18 + 20},
                          {BaudRate::br19200, 9 + 20},
                          {BaudRate::br115200, 2 + 20},
                          {BaudRate::br256000, 1 + 20}};
    for (const auto& c : cases)
        EXPECT_EQ(scan_wait_ms(c.baud, 20), c.ms) << baud_value(c.baud);
    // A whole range at 19200 bit/s takes a few seconds.
    EXPECT_LT(247 * scan_wait_ms(BaudRate::br19200, kScanMarginMs), 10000);
}

// Speed is the outer order and parity the inner one: 11 speeds with 3 parities each give 33
// entries, and the last speed with odd parity sits at 10 * 3 + 2 = 32.
TEST(ScanPlan, AllMeansEverySpeedWithEvenNoneAndOddParity) {
    const auto all = all_line_settings();
    // A wrong count ends the test here, as the indexes below would read past the end of a shorter
    // list.
    ASSERT_EQ(all.size(), 33u);
    EXPECT_EQ(all[0], (LineSetting{BaudRate::br1200, Parity::paEven}));
    EXPECT_EQ(all[1], (LineSetting{BaudRate::br1200, Parity::paNone}));
    EXPECT_EQ(all[2], (LineSetting{BaudRate::br1200, Parity::paOdd}));
    EXPECT_EQ(all[32], (LineSetting{BaudRate::br256000, Parity::paOdd}));
}

// Each parser returns an optional result. One bad item empties the whole of it instead of being
// skipped, and an accepted list keeps the order typed.
TEST(ScanPlan, CommandLineListsAndRanges) {
    using Speeds = std::vector<BaudRate>;
    EXPECT_EQ(parse_speed_list(QStringLiteral("19200,115200")),
              (Speeds{BaudRate::br19200, BaudRate::br115200}));
    EXPECT_EQ(parse_speed_list(QStringLiteral("9600")), (Speeds{BaudRate::br9600}));
    EXPECT_EQ(parse_speed_list(QStringLiteral("all"))->size(), 11u);
    // 300 and 56000 are proper numbers but not speeds on offer, and the empty item after a
    // trailing comma is an error too.
    for (const char* bad : {"", "19200,", "300", "56000", "fast", "19200;9600"})
        EXPECT_FALSE(parse_speed_list(QString::fromLatin1(bad))) << bad;

    using Parities = std::vector<Parity>;
    EXPECT_EQ(parse_parity_list(QStringLiteral("E")), (Parities{Parity::paEven}));
    EXPECT_EQ(parse_parity_list(QStringLiteral("n,o")), (Parities{Parity::paNone, Parity::paOdd}));
    EXPECT_EQ(parse_parity_list(QStringLiteral("all")),
              (Parities{Parity::paEven, Parity::paNone, Parity::paOdd}));
    for (const char* bad : {"", "X", "EN", "even"})
        EXPECT_FALSE(parse_parity_list(QString::fromLatin1(bad))) << bad;

    using Range = std::pair<int, int>;
    EXPECT_EQ(parse_address_range(QStringLiteral("1-247")), (Range{1, 247}));
    EXPECT_EQ(parse_address_range(QStringLiteral("17")), (Range{17, 17}));
    EXPECT_EQ(parse_address_range(QStringLiteral("5-9")), (Range{5, 9}));
    // 0 and 248 lie just outside the range 1 to 247. A range that runs backwards is refused, not
    // swapped.
    for (const char* bad : {"", "0-5", "1-248", "9-5", "1-", "-3", "a-b", "1-2-3"})
        EXPECT_FALSE(parse_address_range(QString::fromLatin1(bad))) << bad;
}

TEST(ScanPlan, LineOfAFoundDevice) {
    struct Case {
        FoundDevice device;
        const char* name;
        const char* text;
    };
    // With an empty network entry the line shows speed and format: 19200, even parity and one stop
    // bit become "19200 8E1".
    const Case cases[] = {
        {{17, 5, 0, {BaudRate::br19200, Parity::paEven}, StopBits::sb1, 12, {}},
         "ЗЕНИР - Тарлон 2",
         "address 17: model 5 (ЗЕНИР - Тарлон 2), 19200 8E1, slaves 0, 12 ms"},
        {{247, 10, 3, {BaudRate::br115200, Parity::paNone}, StopBits::sb2, 0, {}},
         "ЗЕНИР - Эвран",
         "address 247: model 10 (ЗЕНИР - Эвран), 115200 8N2, slaves 3, 0 ms"},
        {{1, 1, 0, {BaudRate::br1200, Parity::paOdd}, StopBits::sb1, 140, {}},
         "ЗЕНИР - Тарлон",
         "address 1: model 1 (ЗЕНИР - Тарлон), 1200 8O1, slaves 0, 140 ms"},
        // Over a network link the entry stands for the line.
        {{9, 1, 0, {BaudRate::br1200, Parity::paOdd}, StopBits::sb1, 4, QStringLiteral("MBTCP:[::1]:502")},
         "ЗЕНИР - Тарлон",
         "address 9: model 1 (ЗЕНИР - Тарлон), MBTCP:[::1]:502, slaves 0, 4 ms"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(found_device_text(c.device, QString::fromUtf8(c.name)), QString::fromUtf8(c.text));
}

TEST(ScanPlan, LineSettingsApplyToSerialPortsOnly) {
    // The prefix counts in either case. TCP:NO-PORT has no port number after the colon, so it is
    // taken for a serial port's name.
    const std::pair<const char*, bool> cases[] = {
        {"COM1", true},
        {"/DEV/TTYUSB0", true},
        {"TCP:127.0.0.1:4001", false},
        {"MBTCP:[::1]:502", false},
        {"tcp:plc-7:4001", false},
        {"TCP:NO-PORT", true},
    };
    for (const auto& [port, applies] : cases)
        EXPECT_EQ(line_settings_apply_to(QString::fromLatin1(port)), applies) << port;
}
