// The reply time-out runs out once, the time it was last started for after that start, however often it was
// started again before; stopped, it does not run out.
#include "event_wait.h"
#include "reply_timer.h"

#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

using namespace zenir;
using namespace zenir::test;

namespace {

// One scripted action on the timer, at_ms after the script begins. Start runs for the timer's own
// interval, StartFor for ms in that one run, and Stop ignores ms.
struct Step {
    int at_ms;
    enum { Start, StartFor, Stop } what;
    int ms = 0; // StartFor: the time it runs for
};

} // namespace

TEST(ReplyTimer, RunsOutOnceTheTimeItWasLastStartedForAfterThatStart) {
    struct Case {
        const char* what;
        std::vector<Step> steps;
        // Run-outs expected by the time the last step has been carried out; any later one is
        // checked against due.
        std::size_t ran_out_before_last = 0;
    };
    const Case cases[] = {
        {"started once", {{0, Step::Start}}},
        {"started again before it ran out", {{0, Step::Start}, {25, Step::Start}}},
        {"started again and again",
         {{0, Step::Start}, {15, Step::Start}, {30, Step::Start}, {45, Step::Start}}},
        {"run once for less while set for more", {{0, Step::StartFor, 1000}, {10, Step::StartFor, 20}}},
        {"run once for more while set for less", {{0, Step::StartFor, 10}, {5, Step::StartFor, 60}}},
        {"stopped", {{0, Step::Start}, {20, Step::Stop}}},
        {"stopped, then started", {{0, Step::Start}, {20, Step::Stop}, {50, Step::Start}}},
        {"started after it ran out", {{0, Step::StartFor, 10}, {60, Step::Start}}, 1},
    };
    constexpr int kInterval = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReplyTimer timer;
        timer.setInterval(kInterval);
        QElapsedTimer clock;
        std::vector<qint64> ran_out_at; // ns on clock
        QObject::connect(&timer, &ReplyTimer::timeout, [&] { ran_out_at.push_back(clock.nsecsElapsed()); });
        // Stays empty when the last step is a stop, which means that no further run-out may come.
        std::optional<qint64> due; // ns on clock, after the last step
        std::size_t done = 0;
        clock.start();
        for (const Step& s : c.steps)
            QTimer::singleShot(s.at_ms, Qt::PreciseTimer, [&, s] {
                // Read before the timer is started, so due is never later than the true end of the
                // run and a run-out before it is really early.
                const qint64 now = clock.nsecsElapsed();
                if (s.what == Step::Stop) {
                    timer.stop();
                    due.reset();
                } else {
                    const int ms = s.what == Step::Start ? kInterval : s.ms;
                    // Starting must not emit timeout from within the call, even when an earlier
                    // run is cut short.
                    const std::size_t before = ran_out_at.size();
                    s.what == Step::Start ? timer.start() : timer.start(ms);
                    EXPECT_EQ(ran_out_at.size(), before);
                    // For steps at 0, 15, 30 and 45 ms with the 40 ms interval, due ends near 85
                    // ms; the first start alone would have run out near 40.
                    due = now + qint64{ms} * 1000000;
                }
                ++done;
            });
        run_until([&] { return done == c.steps.size(); });
        ASSERT_EQ(done, c.steps.size());
        const std::size_t earlier = ran_out_at.size();
        EXPECT_EQ(earlier, c.ran_out_before_last);
        // Outlasts the longest run left, 60 ms, plus the 300 ms of lateness allowed below, so a
        // late or second run-out is still seen.
        run_for(400);
        // Unlike QTimer, start(ms) leaves the set interval as it was, so the next plain start()
        // uses it again.
        EXPECT_EQ(timer.interval(), kInterval);
        EXPECT_FALSE(timer.isActive());
        EXPECT_EQ(timer.remainingTime(), -1);
        if (!due) {
            EXPECT_EQ(ran_out_at.size(), earlier);
            continue;
        }
        ASSERT_EQ(ran_out_at.size(), earlier + 1);
        EXPECT_GE(ran_out_at.back(), *due);
        EXPECT_LT(ran_out_at.back(), *due + qint64{300} * 1000000);
    }
}

// The time left follows the current run: start(50) replaces the 1000 ms run at once while
// interval() still says 1000, and an idle timer gives -1, both before its first start and after
// stop().
TEST(ReplyTimer, TellsWhatIsLeftWhileItRuns) {
    ReplyTimer timer;
    timer.setInterval(1000);
    EXPECT_EQ(timer.remainingTime(), -1);
    timer.start();
    EXPECT_TRUE(timer.isActive());
    EXPECT_GT(timer.remainingTime(), 900);
    EXPECT_LE(timer.remainingTime(), 1000);
    timer.start(50);
    EXPECT_LE(timer.remainingTime(), 50);
    EXPECT_EQ(timer.interval(), 1000);
    timer.stop();
    EXPECT_FALSE(timer.isActive());
    EXPECT_EQ(timer.remainingTime(), -1);
}
