// Clock panel texts and the year byte of the clock write.
#include "clock_texts.h"
#include "frames.h"

#include <gtest/gtest.h>

using namespace zenir;

// Checks both directions of the clock: PC time to panel texts and bytes to write, and reply bytes
// to the same kind of texts. Milliseconds are dropped, not rounded, so 9:05:03.999 stays
// "09:05:03". The written year is the years since 2000 plus 128: 24 + 128 = 152 for 2024.
TEST(ClockTexts, PcClockIsSampledAndWrittenAsTheControllerGetsIt) {
    ClockTime pc = clock_time(QDateTime(QDate(2024, 3, 7), QTime(9, 5, 3, 999)));
    const ClockTexts t = Draw_date_time(pc);
    EXPECT_EQ(t.date, "2024.03.07");
    EXPECT_EQ(t.time, "09:05:03");
    EXPECT_EQ(pc.year, 2024);
    const std::array<unsigned, 6> written{clock_year_byte(pc.year), pc.month & 0xFFu, pc.day & 0xFFu,
                                          pc.hour & 0xFFu,          pc.min & 0xFFu,   pc.sec & 0xFFu};
    EXPECT_EQ(written, (std::array<unsigned, 6>{152, 3, 7, 9, 5, 3}));
    pc = clock_time(QDateTime(QDate(2031, 12, 25), QTime(23, 59, 59)));
    EXPECT_EQ(Draw_date_time(pc).time, "23:59:59");
    EXPECT_EQ(clock_year_byte(pc.year), 159);
}

TEST(ClockTexts, ControllerClockFromReplyBytes) {
    struct Case {
        std::array<std::uint8_t, 6> bytes;
        const char* date;
        const char* time;
    };
    // Bytes are shown as they come, without a range check: the year is 2000 plus the byte, so 255
    // gives 2255, and a minute of 123 stays "123".
    const Case cases[] = {
        {{24, 12, 31, 23, 59, 59}, "2024.12.31", "23:59:59"},
        {{152, 1, 2, 3, 4, 5}, "2152.01.02", "03:04:05"}, // the year byte is read without correction
        {{0, 0, 0, 0, 123, 0}, "2000.00.00", "00:123:00"},
        {{255, 255, 100, 10, 9, 99}, "2255.255.100", "10:09:99"},
    };
    for (const Case& c : cases) {
        Frame reply{};
        // The six clock bytes, year first and seconds last, lie at offsets 3 to 8 of the reply.
        std::copy(c.bytes.begin(), c.bytes.end(), reply.begin() + 3);
        const ClockTexts t = draw_RTC(reply);
        EXPECT_EQ(t.date, c.date);
        EXPECT_EQ(t.time, c.time);
    }
}

TEST(ClockTexts, TwoDigitRule) {
    EXPECT_EQ(two_digit(0), "00");
    EXPECT_EQ(two_digit(7), "07");
    EXPECT_EQ(two_digit(10), "10");
    EXPECT_EQ(two_digit(123), "123");
}
