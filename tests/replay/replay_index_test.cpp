// A log read on demand from its files plays as the same log read into memory: the same pictures at every
// position, the same faults and display changes, the same frames for the link monitor, whether the player
// has played the log through already or not.

#include "replay_player.h"
#include "session_log.h"
#include "traffic_log_index.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <random>

using namespace zenir;
using namespace zenir::test;

namespace {

// Every frame and verdict the monitor would be fed, as text.
struct FrameTrace : LinkObserver {
    // One entry for each call, in the order of the calls, so comparing two lists also finds a
    // frame that is missing, doubled or out of place.
    QStringList lines;
    void request_sent(const std::uint8_t* bytes, int count) override {
        // The bytes become text within the call, so the pointer is not kept after it returns.
        lines << QStringLiteral("-> ") + QByteArray(reinterpret_cast<const char*>(bytes), count).toHex();
    }
    void reply_checked(const std::uint8_t* bytes, int count, ReplyVerdict v) override {
        lines << QStringLiteral("<- %1 %2 %3")
                     .arg(
                         QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bytes), count).toHex()))
                     .arg(static_cast<int>(v.kind))
                     .arg(v.exception_code);
    }
    void link_lost() override { lines << QStringLiteral("lost"); }
    void cycle_ended() override { lines << QStringLiteral("cycle"); }
    void pass_ended() override { lines << QStringLiteral("pass"); }
};

// Two devices, displays changing every cycle, misses, lost links, an exception and an event line.
SessionLog busy_session() {
    SessionLog s;
    s.identify(1, 5);
    s.identify(2, 1);
    for (int cycle = 0; cycle < 2500; ++cycle) {
        // True for cycles 399, 799 and so on up to 2399, six times in all. Five misses in a row
        // lose the link, and the identification after them brings the device back.
        if (cycle % 400 == 399) {
            for (int miss = 0; miss < 5; ++miss)
                s.display_timeout(1, 80);
            s.identify(1, 5);
        }
        // The two codes run with periods 40 and 7, so a picture comes back only after 280 cycles
        // and a seek that lands a few cycles off shows a different one.
        s.display(
            1, 80,
            {static_cast<std::uint8_t>(0x30 + cycle % 40), static_cast<std::uint8_t>(0x41 + cycle % 7)});
        if (cycle % 3 == 0) s.display(2, 32, {static_cast<std::uint8_t>(0x41 + cycle % 20)});
        if (cycle == 1000) {
            // The reply carries the request's function code 0x04 with its high bit set, 0x84, and
            // then exception code 2, the same code as in the verdict.
            s.request(with_crc({1, 0x04, 0x00, 39, 0x00, 40}));
            s.add(TrafficKind::Reply, with_crc({1, 0x84, 0x02}), {Verdict::Exception, 2});
        }
    }
    return s;
}

} // namespace

TEST(ReplayIndexedLog, PlaysAsTheLogReadIntoMemory) {
    const SessionLog s = busy_session();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("traffic.log"));
    ASSERT_TRUE(write_log_file(path, s.lines()));
    const TrafficLogIndex index({path});
    // Everything below compares by position, which means nothing if the two logs differ in length.
    ASSERT_EQ(index.size(), s.log.records.size());

    for (const std::uint8_t address : {1, 2}) {
        for (const bool played_through : {false, true}) {
            // The address is widened to int because a std::uint8_t would be streamed as a
            // character.
            SCOPED_TRACE(testing::Message()
                         << "address " << int{address} << (played_through ? " learned" : ""));
            // Both players are new for each combination, so what one run has learned cannot help
            // the run that is meant to go without it.
            ReplayPlayer memory(s.log, address, kSheetDir);
            ReplayPlayer indexed(index, address, kSheetDir);
            ASSERT_EQ(indexed.size(), memory.size());
            EXPECT_EQ(indexed.addresses(), memory.addresses());
            if (played_through) {
                // learn() is repeated until it returns true; the jumps below then start on a
                // player that has been through the log.
                while (!indexed.learn(1)) {
                }
            }
            // The fixed seed gives both runs of an address the same jumps, so a failure can be
            // repeated.
            std::mt19937 random(5);
            for (int jump = 0; jump < 60; ++jump) {
                // Both bounds are included: 0 is the state before any record and size() the state
                // after the last.
                const std::size_t p = std::uniform_int_distribution<std::size_t>(0, memory.size())(random);
                memory.seek(p);
                indexed.seek(p);
                SCOPED_TRACE(p);
                EXPECT_EQ(indexed.position(), p);
                EXPECT_EQ(indexed.panel_state().display, memory.panel_state().display);
                EXPECT_EQ(indexed.panel_state().lost_frame, memory.panel_state().lost_frame);
                EXPECT_EQ(indexed.panel_state().caption, memory.panel_state().caption);
                EXPECT_EQ(indexed.panel_state().wall_ms, memory.panel_state().wall_ms);
                EXPECT_EQ(indexed.fault(p), memory.fault(p));
                EXPECT_EQ(indexed.next_change(p), memory.next_change(p));
                EXPECT_EQ(indexed.previous_fault(p), memory.previous_fault(p));
                EXPECT_EQ(indexed.play_ms(p), memory.play_ms(p));
                EXPECT_EQ(indexed.log_index(p), memory.log_index(p));
                // Stops at the first position that differs, since later jumps would mostly repeat
                // the same failure. The check covers the whole test, so an earlier mismatch in
                // addresses() ends it here as well.
                if (::testing::Test::HasFailure()) return;
            }
            FrameTrace from_memory, from_index;
            memory.replay_frames_to(from_memory, memory.size());
            indexed.replay_frames_to(from_index, indexed.size());
            EXPECT_EQ(from_index.lines, from_memory.lines);
            // Two traces that both lacked the lost link would still be equal, so its presence is
            // checked separately. Device 2 has no misses in this session and is excused.
            EXPECT_TRUE(from_index.lines.contains(QStringLiteral("lost")) || address == 2);
        }
    }
}
