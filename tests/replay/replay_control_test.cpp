// The replay bar's control: the playing clock at each speed over the session's play time, jumps, and the
// steps to display changes and faults.

#include "replay_control.h"
#include "scripted_timeline.h"

#include <gtest/gtest.h>
#include <vector>

using namespace zenir;

namespace {

// Rows of actions are played against a ReplayControl over a scripted timeline, and after every row
// the position, the playing state and the returned change flag are checked. Time is handed in by
// the rows, in milliseconds. The rows of one table share one control, so each builds on the state
// left by the rows before it, and a row put in or taken out can shift what the later ones must
// expect. The step cases take a new control each instead.
enum class Op { Play, Pause, Speed1, Speed4, Speed64, Fastest, Advance, Seek, Due };

struct Action {
    Op op;
    std::int64_t now;
    // Position after the action. It counts the records played: 0 stands before the first one, 8 at
    // the end of the scripted session.
    std::size_t expected_position;
    bool expected_playing;
    bool expected_changed = false;        // Play, Seek, Advance
    // Compared in Due rows alone; no value means that nothing is due, as while paused. Seek rows
    // write {} here just to reach seek_to.
    std::optional<std::int64_t> due = {}; // Due
    std::size_t seek_to = 0;              // Seek
};

void run(ReplayControl& control, const std::vector<Action>& actions) {
    int row = 0;
    for (const Action& a : actions) {
        SCOPED_TRACE(testing::Message() << "action " << row++ << " at " << a.now);
        // Pause, speed and Due rows leave this false, so their expected_changed has to stay false
        // too.
        bool changed = false;
        switch (a.op) {
        case Op::Play:
            changed = control.play(a.now);
            break;
        case Op::Pause:
            control.pause();
            break;
        case Op::Speed1:
            control.set_speed(ReplaySpeed::X1, a.now);
            break;
        case Op::Speed4:
            control.set_speed(ReplaySpeed::X4, a.now);
            break;
        case Op::Speed64:
            control.set_speed(ReplaySpeed::X64, a.now);
            break;
        case Op::Fastest:
            control.set_speed(ReplaySpeed::Fastest, a.now);
            break;
        case Op::Advance:
            changed = control.advance(a.now);
            break;
        case Op::Seek:
            changed = control.seek(a.seek_to, a.now);
            break;
        case Op::Due:
            EXPECT_EQ(control.due_in(a.now), a.due);
            break;
        }
        EXPECT_EQ(changed, a.expected_changed);
        EXPECT_EQ(control.position(), a.expected_position);
        EXPECT_EQ(control.playing(), a.expected_playing);
    }
}

} // namespace

// The wait is rounded up to whole milliseconds: 150 ms of the log at X4 take 37.5 ms, given as 38.
// Rounded down, a caller that waited so long would wake before the record is due. At X64, 62 ms
// cover 3968 ms of the log and 63 ms cover 4032, so record 7 comes at 6063 and not at 6062. After
// the jump at 7010, X1 needs the full 4000 ms to reach it, hence 11009 and 11010.
TEST(ReplayControl, PlaysAtEachSpeedOverThePlayTime) {
    ScriptedTimeline timeline;
    ReplayControl control(timeline);
    run(control, {
                     {Op::Play, 1000, 0, true},
                     {Op::Advance, 1000, 1, true, true}, // the first record is due at once
                     {Op::Due, 1000, 1, true, false, 100},
                     {Op::Advance, 1099, 1, true},
                     {Op::Advance, 1100, 3, true, true}, // two records of the same time together
                     {Op::Speed4, 1100, 3, true},
                     {Op::Due, 1100, 3, true, false, 38}, // 150 ms of the log in 37.5 ms
                     {Op::Advance, 1325, 6, true, true},
                     {Op::Pause, 1400, 6, false},
                     {Op::Advance, 5000, 6, false},
                     {Op::Due, 5000, 6, false, false, std::nullopt},
                     {Op::Play, 6000, 6, true}, // the clock starts again at the position's time
                     {Op::Speed64, 6000, 6, true},
                     {Op::Due, 6000, 6, true, false, 63},
                     {Op::Advance, 6062, 6, true},
                     {Op::Advance, 6063, 7, true, true},
                     {Op::Advance, 6100, 8, false, true}, // the end stops playing
                     {Op::Play, 7000, 0, true, true},     // play at the end starts from the beginning
                     {Op::Seek, 7010, 5, true, true, {}, 5},
                     {Op::Speed1, 7010, 5, true},
                     {Op::Advance, 11009, 6, true, true}, // play goes on from the jump's time
                     {Op::Advance, 11010, 7, true, true},
                     {Op::Seek, 11020, 8, true, true, {}, 100}, // past the end: the end
                 });
}

// The display changes lie at positions 1, 3, 5 and 8, and play goes from one to the next without
// resting at 2, 4, 6 or 7. Choosing Fastest again drops what was left of the wait, and the while
// of the new picture counts from step + 2, so nothing moves at step + 3. The last change is also
// the end, which stops playing.
TEST(ReplayControl, FastestShowsOneDisplayChangeAfterAnotherEachForItsWhile) {
    ScriptedTimeline timeline;
    ReplayControl control(timeline);
    constexpr std::int64_t step = kFastestStepMs;
    run(control, {
                     {Op::Fastest, 0, 0, false},
                     {Op::Play, 0, 0, true},
                     {Op::Due, 0, 0, true, false, 0},
                     {Op::Advance, 0, 1, true, true},
                     // The picture stays its while before the next change, whatever the log's time.
                     {Op::Due, 5, 1, true, false, step - 5},
                     {Op::Advance, step - 1, 1, true, false},
                     {Op::Advance, step, 3, true, true},
                     {Op::Speed1, step + 1, 3, true}, // back to real time from the position reached
                     {Op::Due, step + 1, 3, true, false, 150},
                     {Op::Fastest, step + 2, 3, true}, // the next change is due at once
                     {Op::Advance, step + 2, 5, true, true},
                     {Op::Advance, step + 3, 5, true, false},
                     {Op::Advance, 3 * step, 8, false, true},
                 });
}

// A case that expects its own starting position has nothing further in that direction: from 1
// there is no earlier change, from 8 no later one. The step then returns false and stays put, but
// it still stops playing.
TEST(ReplayControl, StepsGoToChangesAndFaultsAndStopPlaying) {
    ScriptedTimeline timeline;
    const struct {
        std::size_t from;
        ReplayStep step;
        std::size_t expected;
    } cases[] = {
        {4, ReplayStep::NextChange, 5},     {5, ReplayStep::NextChange, 8},
        {8, ReplayStep::NextChange, 8},     {5, ReplayStep::PreviousChange, 3},
        {1, ReplayStep::PreviousChange, 1}, {0, ReplayStep::NextFault, 4},
        {4, ReplayStep::NextFault, 7},      {7, ReplayStep::NextFault, 7},
        {8, ReplayStep::PreviousFault, 7},  {4, ReplayStep::PreviousFault, 4},
        {6, ReplayStep::Start, 0},          {2, ReplayStep::End, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from << " step " << int(c.step));
        ReplayControl control(timeline);
        // Playing must be on before the step, or the last check would prove nothing. The seek
        // leaves it on, even a seek to the end.
        control.play(0);
        control.seek(c.from, 0);
        EXPECT_EQ(control.step(c.step), c.expected != c.from);
        EXPECT_EQ(control.position(), c.expected);
        EXPECT_FALSE(control.playing());
    }
}

TEST(ReplayControl, AnEmptySessionDoesNotPlay) {
    ScriptedTimeline timeline;
    // One time is left, that of position 0, so the session has a start but no record to play.
    timeline.times = {0};
    timeline.changes.clear();
    timeline.faults.clear();
    ReplayControl control(timeline);
    EXPECT_FALSE(control.play(0));
    EXPECT_FALSE(control.playing());
    EXPECT_FALSE(control.step(ReplayStep::NextChange));
    EXPECT_EQ(control.position(), 0u);
}
