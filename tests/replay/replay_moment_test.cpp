// Moments of a recorded session: the three ways an engineer names one, and the record that was newest then.

#include "replay_moment.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace zenir;

namespace {

std::int64_t local_ms(int y, int mo, int d, int h, int mi, int s, int ms = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms)).toMSecsSinceEpoch();
}

// Records at the given wall-clock moments, with play time as the reader computes it.
TrafficLogContents log_at(std::initializer_list<std::int64_t> walls) {
    TrafficLogContents log;
    for (const std::int64_t wall : walls) {
        TrafficRecord r;
        r.wall_ms = wall;
        if (!log.records.empty())
            r.play_ms =
                log.records.back().play_ms + std::max<std::int64_t>(0, wall - log.records.back().wall_ms);
        log.records.push_back(r);
    }
    return log;
}

} // namespace

TEST(ReplayMoment, ReadsTheThreeFormsAndRefusesTheRest) {
    using K = ReplayMoment::Kind;
    const struct {
        const char* text;
        std::optional<ReplayMoment> expected;
    } cases[] = {
        {"03:12:45.500", ReplayMoment{K::TimeOfDay, ((3 * 60 + 12) * 60 + 45) * 1000LL + 500}},
        {"3:12:45", ReplayMoment{K::TimeOfDay, ((3 * 60 + 12) * 60 + 45) * 1000LL}},
        {"23:59:59.9", ReplayMoment{K::TimeOfDay, 86399900}},
        {"2026-12-14 03:12:45.050", ReplayMoment{K::DateTime, local_ms(2026, 12, 14, 3, 12, 45, 50)}},
        {"+12.5", ReplayMoment{K::AfterStart, 12500}},
        {"+0", ReplayMoment{K::AfterStart, 0}},
        {"24:00:00", std::nullopt},
        {"12:60:00", std::nullopt},
        {"2026-02-30 10:00:00", std::nullopt},
        {"-5", std::nullopt},
        {"+1.2345", std::nullopt},
        {"yesterday", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto got = parse_replay_moment(QString::fromLatin1(c.text));
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (got) {
            EXPECT_EQ(got->kind, c.expected->kind);
            EXPECT_EQ(got->ms, c.expected->ms);
        }
    }
}

TEST(ReplayMoment, FindsTheNewestRecordAtTheMomentOnItsFirstPass) {
    // Two records before midnight, two after; then the clock is set back an hour and the log passes
    // 23:30 a second time.
    const TrafficLogContents log =
        log_at({local_ms(2026, 12, 14, 23, 0, 0), local_ms(2026, 12, 14, 23, 59, 59, 900),
                local_ms(2026, 12, 15, 0, 0, 1), local_ms(2026, 12, 15, 0, 30, 0),
                local_ms(2026, 12, 14, 23, 30, 0), local_ms(2026, 12, 14, 23, 45, 0)});
    using K = ReplayMoment::Kind;
    const struct {
        ReplayMoment moment;
        std::optional<std::size_t> expected;
    } cases[] = {
        {{K::TimeOfDay, 23 * 3600000LL + 30 * 60000}, 0}, // first pass of 23:30 on the 14th
        {{K::TimeOfDay, 500}, 1},                         // 00:00:00.500 falls between days
        {{K::TimeOfDay, 22 * 3600000LL}, std::nullopt},   // never in the log
        {{K::DateTime, local_ms(2026, 12, 15, 0, 10, 0)}, 2},
        {{K::DateTime, local_ms(2026, 12, 16, 0, 0, 0)}, 5}, // after the end: the last record
        {{K::DateTime, local_ms(2026, 12, 14, 22, 0, 0)}, std::nullopt},
        {{K::AfterStart, 0}, 0},
        {{K::AfterStart, 3600000 - 100}, 1}, // 23:59:59.900 is 3599.9 s after the start
        {{K::AfterStart, 5400000}, 4},       // the set-back costs no play time
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.moment.kind) << " " << c.moment.ms);
        EXPECT_EQ(record_at(log, c.moment), c.expected);
    }
    EXPECT_EQ(record_at(TrafficLogContents{}, {K::AfterStart, 0}), std::nullopt);
}
