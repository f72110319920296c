// Link statistics on an injected clock: counters by verdict, reply times, rates, the five-minute plot.
#include "link_stats.h"

#include <algorithm>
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

// A loss is counted once per link that was up: a device that has not answered yet loses nothing however
// often it is declared lost, and every further bad reply of a lost link repeats the lost-link actions only.
TEST(LinkStats, LostLinkEventsCountOncePerLossOfALinkThatWasUp) {
    LinkStats stats;
    for (int i = 0; i < 18; ++i) {
        transaction(stats, 1000 * i, 100, {Verdict::Timeout});
        stats.link_lost();
    }
    EXPECT_EQ(stats.counters().lost_events, 0) << "never answered";
    transaction(stats, 20000, 1);
    stats.link_lost();
    stats.link_lost();
    EXPECT_EQ(stats.counters().lost_events, 1);
    transaction(stats, 30000, 1);
    stats.link_lost();
    EXPECT_EQ(stats.counters().lost_events, 2);
    // A device that is not the last request's: counted on its own address, once.
    stats.request(40000, 7);
    stats.reply(41000, {Verdict::Ok});
    stats.request(50000, 8);
    stats.link_lost(7);
    stats.link_lost(7);
    EXPECT_EQ(stats.counters(7).lost_events, 1);
    EXPECT_EQ(stats.counters(8).lost_events, 0);
    EXPECT_EQ(stats.counters().lost_events, 3);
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

// Each device's figures apart from the line's: the address is the request's first byte, and the reply, a lost
// link and a cycle's end belong to the device of the last request.
TEST(LinkStats, CountersReplyTimesAndRatesPerAddress) {
    struct Step {
        int address;
        double reply_ms;
        ReplyVerdict verdict;
    };
    const Step steps[] = {{1, 10, {Verdict::Ok}},          {2, 30, {Verdict::Ok}},
                          {1, 12, {Verdict::Ok}},          {3, 100, {Verdict::Timeout}},
                          {2, 5, {Verdict::Exception, 2}}, {1, 14, {Verdict::Ok}},
                          {3, 100, {Verdict::Timeout}},    {2, 20, {Verdict::Crc}}};
    LinkStats stats;
    LinkStats::Micros t = 0;
    for (const auto& s : steps) {
        stats.request(t += 200'000, s.address);
        stats.reply(t + static_cast<LinkStats::Micros>(s.reply_ms * 1000), s.verdict);
        if (s.verdict.kind == Verdict::Timeout) stats.link_lost();
        stats.cycle_ended(t + 150'000);
    }
    struct Expected {
        std::uint8_t address;
        long requests, good, timeouts, crc, exceptions, lost;
        double share;
        long timed;
        double median_ms;
        double cycle_rate;
    };
    const Expected expected[] = {{1, 3, 3, 0, 0, 0, 0, 1.0, 3, 12, 1.5},
                                 {2, 3, 1, 0, 1, 1, 0, 1.0 / 3, 1, 30, 1.5},
                                 {3, 2, 0, 2, 0, 0, 0, 0.0, 0, 0, 1.0},
                                 {4, 0, 0, 0, 0, 0, 0, 0.0, 0, 0, 0.0}};
    const LinkStats::Micros now = 2 * kSecond;
    for (const auto& e : expected) {
        SCOPED_TRACE(int(e.address));
        const LinkCounters& c = stats.counters(e.address);
        EXPECT_EQ(c.requests, e.requests);
        EXPECT_EQ(c.good, e.good);
        EXPECT_EQ(c.timeouts, e.timeouts);
        EXPECT_EQ(c.crc, e.crc);
        EXPECT_EQ(c.exceptions, e.exceptions);
        EXPECT_EQ(c.lost_events, e.lost) << "a device that never answered loses no link";
        EXPECT_DOUBLE_EQ(stats.good_share(e.address), e.share);
        const ReplyTimeSummary r = stats.reply_times(now, e.address);
        EXPECT_EQ(r.count, e.timed);
        EXPECT_DOUBLE_EQ(r.median_ms, e.median_ms);
        EXPECT_DOUBLE_EQ(stats.cycle_rate(now, e.address), e.cycle_rate);
    }
    EXPECT_EQ(stats.counters(2).exception_codes[2], 1);
    EXPECT_EQ(stats.counters().requests, 8) << "the line counts them all";
    EXPECT_EQ(stats.counters().lost_events, 0) << "not once per time-out of a device that never answered";
    EXPECT_EQ(stats.reply_times(now).count, 4);
    EXPECT_DOUBLE_EQ(stats.cycle_rate(now), 4.0) << "8 cycles in 2 seconds";
    EXPECT_EQ(stats.addresses(), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(stats.other_counters().requests, 0);

    stats.reset(now);
    EXPECT_TRUE(stats.addresses().empty());
    EXPECT_EQ(stats.counters(1).requests, 0);
    EXPECT_EQ(stats.reply_times(now, 1).count, 0);
}

// Sixteen addresses are kept apart, further ones and requests without an address count as "other"; an
// address idle for a minute gives its place to a new one.
TEST(LinkStats, AddressTableOfSixteenThenOther) {
    LinkStats stats;
    for (int a = 20; a > 0; --a)
        stats.request((21 - a) * 1000, a);
    stats.request(30'000); // no address
    EXPECT_EQ(stats.addresses().size(), LinkStats::kAddressSlots);
    EXPECT_EQ(stats.addresses().front(), 5) << "the first sixteen seen: 20 down to 5";
    EXPECT_EQ(stats.other_counters().requests, 4 + 1) << "addresses 4..1 and the request without one";
    EXPECT_EQ(stats.counters(3).requests, 0);

    // Address 5 keeps asking; a minute later address 3 takes the place of an idle one.
    const LinkStats::Micros later = 70 * kSecond;
    stats.request(later - kSecond, 5);
    stats.request(later, 3);
    const auto kept = stats.addresses();
    EXPECT_EQ(kept.size(), LinkStats::kAddressSlots);
    EXPECT_EQ(stats.counters(3).requests, 1);
    EXPECT_EQ(stats.counters(5).requests, 2);
    EXPECT_EQ(std::count(kept.begin(), kept.end(), 3), 1);
}
