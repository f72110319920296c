// The link monitor on a replayed log: the frames up to the position at their recorded times, fed once going
// forward and again from the start after a step back.

#include "replay_monitor_feed.h"

#include <gtest/gtest.h>
#include <vector>

using namespace zenir;

namespace {

struct Scripted {
    std::int64_t wall_ms;
    std::int64_t play_ms;
    bool request;
    Verdict verdict = Verdict::Ok;
    bool lost = false; // the supervision declared the link lost at this reply
};

const std::uint8_t kBytes[] = {0x01, 0x04, 0x00, 0x26, 0x00, 0x01, 0xD0, 0x01};

// Two good transactions, then three time-outs of which the last loses the link.
const std::vector<Scripted> kLog = {
    {5000, 0, true},    {5020, 20, false},
    {5030, 30, true},   {5050, 50, false},
    {5060, 60, true},   {5560, 560, false, Verdict::Timeout},
    {5570, 570, true},  {6070, 1070, false, Verdict::Timeout},
    {6080, 1080, true}, {6580, 1580, false, Verdict::Timeout, true},
};

ReplayFrames scripted_frames(int& feeds) {
    ReplayFrames frames;
    frames.feed = [&feeds](LinkObserver& observer, std::size_t position) {
        ++feeds;
        for (std::size_t i = 0; i < position; ++i) {
            const Scripted& r = kLog[i];
            if (r.request) {
                if (i > 0) observer.cycle_ended();
                observer.request_sent(kBytes, sizeof kBytes);
                continue;
            }
            observer.reply_checked(kBytes, r.verdict == Verdict::Ok ? 7 : 0, ReplyVerdict{r.verdict, 0});
            if (r.lost) observer.link_lost();
        }
    };
    frames.wall_ms = [](std::size_t position) { return kLog[position ? position - 1 : 0].wall_ms; };
    frames.play_ms = [](std::size_t position) { return kLog[position ? position - 1 : 0].play_ms; };
    // Both good replies drew a new picture.
    frames.next_change = [](std::size_t from) -> std::optional<std::size_t> {
        for (const std::size_t change : {2u, 4u})
            if (change > from) return change;
        return std::nullopt;
    };
    return frames;
}

} // namespace

TEST(ReplayMonitorFeed, HoldsTheFramesUpToThePositionAtTheirTimes) {
    LinkMonitor monitor;
    int feeds = 0;
    ReplayMonitorFeed feed(monitor, scripted_frames(feeds));
    const struct {
        std::size_t position;
        long requests, good, timeouts, lost;
        std::uint64_t restarts;
        int feeds;
    } cases[] = {
        {4, 2, 2, 0, 0, 1, 1},
        {10, 5, 2, 3, 1, 1, 2},
        {10, 5, 2, 3, 1, 1, 2}, // the same position: nothing
                                // fed
        {6, 3, 2, 1, 0, 2, 3},
        {8, 4, 2, 2, 0, 2, 4},
        {0, 0, 0, 0, 0, 3, 4},
        {1, 1, 0, 0, 0, 3, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "position " << c.position);
        feed.follow(c.position);
        EXPECT_EQ(feed.fed(), c.position);
        const LinkCounters& n = monitor.stats().counters();
        EXPECT_EQ(n.requests, c.requests);
        EXPECT_EQ(n.good, c.good);
        EXPECT_EQ(n.timeouts, c.timeouts);
        EXPECT_EQ(n.lost_events, c.lost);
        EXPECT_EQ(monitor.restarts(), c.restarts);
        EXPECT_EQ(feeds, c.feeds);
        // Every record before the position once, numbered from 1, at its recorded wall time.
        const std::vector<FrameRecord> frames = monitor.frames_after(0);
        ASSERT_EQ(frames.size(), c.position);
        for (std::size_t i = 0; i < frames.size(); ++i) {
            EXPECT_EQ(frames[i].number, i + 1);
            EXPECT_EQ(frames[i].wall_ms, kLog[i].wall_ms);
            EXPECT_EQ(frames[i].request, kLog[i].request);
        }
        // The monitor's clock stands at the last record fed: the reply times are the recorded ones.
        if (c.position >= 4) {
            EXPECT_EQ(monitor.stats().reply_times(monitor.now_us()).max_ms, 20.0);
        }
    }
}

TEST(ReplayMonitorFeed, FedInStepsHoldsWhatOneFeedHolds) {
    int feeds = 0;
    LinkMonitor whole, stepped;
    ReplayMonitorFeed at_once(whole, scripted_frames(feeds));
    ReplayMonitorFeed in_steps(stepped, scripted_frames(feeds));
    at_once.follow(kLog.size());
    for (std::size_t position = 1; position <= kLog.size(); ++position)
        in_steps.follow(position);
    const LinkStats& a = whole.stats();
    const LinkStats& b = stepped.stats();
    EXPECT_EQ(a.counters().requests, b.counters().requests);
    EXPECT_EQ(a.counters().timeouts, b.counters().timeouts);
    EXPECT_EQ(a.counters().lost_events, b.counters().lost_events);
    EXPECT_GT(a.cycle_rate(whole.now_us()), 0.0);
    EXPECT_EQ(a.cycle_rate(whole.now_us()), b.cycle_rate(stepped.now_us()));
    EXPECT_GT(a.refresh_rate(whole.now_us()), 0.0);
    EXPECT_EQ(a.refresh_rate(whole.now_us()), b.refresh_rate(stepped.now_us()));
    EXPECT_EQ(whole.frames_after(0).size(), stepped.frames_after(0).size());
}
