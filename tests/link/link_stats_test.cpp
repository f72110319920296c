// Link statistics on an injected clock: counters by verdict, reply times, rates, the five-minute plot.
#include "link_stats.h"

#include <gtest/gtest.h>

using namespace zenir;

namespace {

constexpr LinkStats::Micros kSecond = 1'000'000;

// A request at `at` answered `reply_ms` later with the given verdict.
void transaction(LinkStats& stats, LinkStats::Micros at, double reply_ms, ReplyVerdict v = {Verdict::Ok}) {
    stats.request(at);
    stats.reply(at + static_cast<LinkStats::Micros>(reply_ms * 1000), v);
}

} // namespace

TEST(LinkStats, CountsEveryVerdictAndTheShareOfGoodReplies) {
    LinkStats stats;
    const ReplyVerdict verdicts[] = {{Verdict::Ok},          {Verdict::Ok},           {Verdict::Timeout},
                                     {Verdict::Crc},         {Verdict::Address},      {Verdict::Function},
                                     {Verdict::Length},      {Verdict::Exception, 2}, {Verdict::Exception, 2},
                                     {Verdict::Exception, 4}};
    LinkStats::Micros t = 0;
    for (const auto& v : verdicts)
        transaction(stats, t += 1000, 1, v);
    const LinkCounters& c = stats.counters();
    EXPECT_EQ(c.requests, 10);
    EXPECT_EQ(c.good, 2);
    EXPECT_EQ(c.timeouts, 1);
    EXPECT_EQ(c.crc, 1);
    EXPECT_EQ(c.address, 1);
    EXPECT_EQ(c.function_or_length, 2);
    EXPECT_EQ(c.exceptions, 3);
    EXPECT_EQ(c.exception_codes[2], 2);
    EXPECT_EQ(c.exception_codes[4], 1);
    EXPECT_DOUBLE_EQ(stats.good_share(), 0.2);

    stats.reset(t);
    EXPECT_EQ(stats.counters().requests, 0);
    EXPECT_EQ(stats.counters().exception_codes[2], 0);
    EXPECT_DOUBLE_EQ(stats.good_share(), 0.0);
}

TEST(LinkStats, LostLinkEventsCountOncePerLoss) {
    LinkStats stats;
    stats.link_lost();
    stats.link_lost(); // every further bad reply repeats the lost-link actions: still one event
    transaction(stats, 1000, 1);
    stats.link_lost();
    EXPECT_EQ(stats.counters().lost_events, 2);
}

TEST(LinkStats, ReplyTimesOfTheLastMinuteByNearestRank) {
    LinkStats stats;
    // 20 good replies of 1..20 ms in the first seconds, one slow reply that is not good, then one at 30 ms.
    for (int i = 1; i <= 20; ++i)
        transaction(stats, i * 100'000, i);
    transaction(stats, 3 * kSecond, 500, {Verdict::Crc});
    transaction(stats, 4 * kSecond, 30);

    const ReplyTimeSummary r = stats.reply_times(5 * kSecond);
    EXPECT_EQ(r.count, 21);
    EXPECT_DOUBLE_EQ(r.last_ms, 30);
    EXPECT_DOUBLE_EQ(r.min_ms, 1);
    EXPECT_DOUBLE_EQ(r.median_ms, 11);
    EXPECT_DOUBLE_EQ(r.p95_ms, 20);
    EXPECT_DOUBLE_EQ(r.max_ms, 30);

    // A minute later only the 30 ms reply is inside the window; a little more and nothing is.
    const ReplyTimeSummary late = stats.reply_times(4 * kSecond + 59 * kSecond);
    EXPECT_EQ(late.count, 1);
    EXPECT_DOUBLE_EQ(late.median_ms, 30);
    EXPECT_EQ(stats.reply_times(4 * kSecond + 61 * kSecond).count, 0);
}

TEST(LinkStats, CycleAndRefreshRatesOverTheLastCompleteSeconds) {
    LinkStats stats(10 * kSecond);
    EXPECT_DOUBLE_EQ(stats.cycle_rate(10 * kSecond + kSecond / 2), 0.0); // no complete second yet
    // Seconds 0 and 1 of the run: 40 cycles each; 10 display refreshes in second 1 only.
    for (int i = 0; i < 80; ++i)
        stats.cycle_ended(10 * kSecond + i * 25'000);
    for (int i = 0; i < 10; ++i)
        stats.display_refreshed(11 * kSecond + i * 50'000);
    EXPECT_DOUBLE_EQ(stats.cycle_rate(12 * kSecond + 1), 40.0);
    EXPECT_DOUBLE_EQ(stats.refresh_rate(12 * kSecond + 1), 5.0);
    // Later the rate covers the last five seconds only: nothing happened in them.
    EXPECT_DOUBLE_EQ(stats.cycle_rate(20 * kSecond), 0.0);
}

TEST(LinkStats, PlotHasOnePointASecondForFiveMinutes) {
    LinkStats stats;
    // Second 0: two good replies of 4 and 6 ms and two time-outs; second 2: one good reply of 10 ms.
    transaction(stats, 100'000, 4);
    transaction(stats, 200'000, 6);
    transaction(stats, 300'000, 100, {Verdict::Timeout});
    transaction(stats, 400'000, 100, {Verdict::Timeout});
    transaction(stats, 2 * kSecond + 100'000, 10);

    auto points = stats.plot(3 * kSecond + 1);
    ASSERT_EQ(points.size(), 300u);
    const HealthPoint& s0 = points[297];
    EXPECT_DOUBLE_EQ(s0.reply_ms, 5.0);
    EXPECT_DOUBLE_EQ(s0.good_share, 0.5);
    EXPECT_LT(points[298].good_share, 0); // second 1: nothing judged
    EXPECT_DOUBLE_EQ(points[299].reply_ms, 10.0);
    EXPECT_DOUBLE_EQ(points[299].good_share, 1.0);
    EXPECT_LT(points[0].good_share, 0);

    // Five minutes on, second 0 has scrolled out and second 2 is the oldest point.
    points = stats.plot(302 * kSecond + 1);
    EXPECT_DOUBLE_EQ(points[0].reply_ms, 10.0);
    EXPECT_LT(points[299].good_share, 0);
}
