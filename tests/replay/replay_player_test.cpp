// The replay player: a recorded session drawn as the live program drew it, the link supervision's lost-link
// frame, the devices of one log apart, and seeks that land on the same picture as playing straight through.

#include "replay_player.h"
#include "session_log.h"

#include "controller_model.h"

#include <gtest/gtest.h>

using namespace zenir;
using namespace zenir::test;

TEST(ReplayPlayer, DrawsTheSessionAndJudgesTheLinkAsTheSupervisionDid) {
    SessionLog s;
    s.display_timeout(1, 32); // before the identification: nothing is drawn
    s.identify(1, 5, 2);
    s.display(1, 80, {0x41, 0x42});
    s.display(1, 80, {0x43});
    for (int miss = 0; miss < 5; ++miss)
        s.display_timeout(1, 80);
    s.identify(1, 5, 2);
    ReplayPlayer player(s.log, std::nullopt, kSheetDir);

    ASSERT_EQ(player.size(), s.log.records.size());
    EXPECT_EQ(player.position(), 0u);
    EXPECT_FALSE(player.panel_state().identified);
    EXPECT_EQ(player.panel_state().caption, QStringLiteral("Дистанционный экран. ID=1"));

    player.seek(4); // identified
    EXPECT_TRUE(player.panel_state().identified);
    EXPECT_EQ(player.panel_state().model, 5);
    EXPECT_EQ(player.panel_state().caption, caption_text(*controller_model(5)) + QStringLiteral(". ID=1"));
    EXPECT_EQ(player.panel_state().slave_line, QStringLiteral("Slaves: 2, Cur: Master"));
    EXPECT_TRUE(player.panel_state().slave_line_visible);

    player.seek(8); // both displays drawn
    ASSERT_FALSE(player.panel_state().display.isNull());
    EXPECT_EQ(player.panel_state().display, drawn_display(5, {SessionLog::display_reply(1, 80, {0x41, 0x42}),
                                                          SessionLog::display_reply(1, 80, {0x43})}));
    EXPECT_EQ(player.panel_state().wall_ms, s.log.records[7].wall_ms);

    // Four misses pass the filter; the fifth loses the link: the frame comes, the caption falls back.
    player.seek(16);
    EXPECT_FALSE(player.panel_state().lost_frame);
    EXPECT_EQ(player.fault(16), ReplayFault::TimeOut);
    player.seek(18);
    EXPECT_TRUE(player.panel_state().lost_frame);
    EXPECT_EQ(player.fault(18), ReplayFault::LinkLost);
    EXPECT_EQ(player.panel_state().caption, QStringLiteral("Дистанционный экран. ID=1"));
    player.seek(player.size()); // identified again: the frame goes, the display starts afresh
    EXPECT_FALSE(player.panel_state().lost_frame);
    EXPECT_EQ(player.panel_state().display, drawn_display(5, {}));

    // Changes: the fresh canvas, two drawings, the frame, the fresh canvas again; faults: every time-out.
    EXPECT_EQ(player.next_change(0), 4u);
    EXPECT_EQ(player.next_change(4), 6u);
    EXPECT_EQ(player.next_change(6), 8u);
    EXPECT_EQ(player.next_change(8), 18u);
    EXPECT_EQ(player.previous_change(18), 8u);
    EXPECT_EQ(player.previous_change(4), std::nullopt);
    EXPECT_EQ(player.next_fault(0), 2u);
    EXPECT_EQ(player.next_fault(2), 10u);
    EXPECT_EQ(player.previous_fault(10), 2u);
    EXPECT_EQ(player.next_fault(18), std::nullopt);
}

TEST(ReplayPlayer, TakesOneDeviceOfSeveralAndItsClock) {
    SessionLog s;
    s.timeout(); // a reply without its request belongs to no device
    s.identify(3, 10);
    s.identify(7, 5);
    s.clock(3, {26, 12, 15, 8, 40, 1});
    s.display(7, 80, {0x45});
    s.display(3, 32, {0x46});
    ReplayPlayer first(s.log, std::nullopt, kSheetDir);
    EXPECT_EQ(first.addresses(), (std::vector<std::uint8_t>{3, 7}));
    EXPECT_EQ(first.address(), 3);
    EXPECT_EQ(first.size(), 6u);
    first.seek(first.size());
    EXPECT_EQ(first.panel_state().model, 10);
    EXPECT_EQ(first.panel_state().device_date, QStringLiteral("2026.12.15"));
    EXPECT_EQ(first.panel_state().device_time, QStringLiteral("08:40:01"));
    EXPECT_EQ(first.panel_state().display, drawn_display(10, {SessionLog::display_reply(3, 32, {0x46})}));

    ReplayPlayer second(s.log, 7, kSheetDir);
    EXPECT_EQ(second.size(), 4u);
    second.seek(second.size());
    EXPECT_EQ(second.panel_state().model, 5);
    EXPECT_EQ(second.panel_state().caption, caption_text(*controller_model(5)) + QStringLiteral(". ID=7"));
    EXPECT_TRUE(second.panel_state().device_time.isEmpty());
    // Log records 0..4 are the stray reply and the identifications: two of them are device 7's.
    EXPECT_EQ(second.position_after(4), 2u);
    EXPECT_EQ(second.position_after(0), 0u);
}

namespace {

// Counts what the link monitor would hear.
struct HeardFrames : LinkObserver {
    int requests = 0, replies = 0, good = 0, lost = 0, cycles = 0;
    void request_sent(const std::uint8_t*, int) override { ++requests; }
    void reply_checked(const std::uint8_t*, int, ReplyVerdict v) override {
        ++replies;
        good += v.ok();
    }
    void link_lost() override { ++lost; }
    void cycle_ended() override { ++cycles; }
};

} // namespace

TEST(ReplayPlayer, SeeksLandOnThePictureOfPlayingStraightThrough) {
    // Several thousand records, so that seeks start from kept states; the display changes every cycle and
    // the link is lost now and then.
    SessionLog s;
    s.identify(1, 5);
    for (int cycle = 0; cycle < 1500; ++cycle) {
        if (cycle % 300 == 299) {
            for (int miss = 0; miss < 5; ++miss)
                s.display_timeout(1, 80);
            s.identify(1, 5);
        }
        s.display(
            1, 80,
            {static_cast<std::uint8_t>(0x30 + cycle % 40), static_cast<std::uint8_t>(0x41 + cycle % 7)});
    }
    ReplayPlayer player(s.log, std::nullopt, kSheetDir);

    // What playing straight through shows after each record, worked out without the player: a renderer of
    // its own takes the replies in order, and the lost-link frame stands from the fifth miss in a row until
    // the next identification.
    struct Straight {
        QImage display;
        bool lost = false;
    };
    std::vector<Straight> straight(1);
    DisplayRenderer renderer;
    renderer.set_sheet_dir(kSheetDir);
    Straight now;
    renderer.on_publish = [&](const QImage& picture) { now.display = picture.copy(); };
    int misses = 0;
    for (const TrafficRecord& r : s.log.records) {
        if (r.kind == TrafficKind::Reply && r.verdict.kind == Verdict::Timeout) {
            now.lost = now.lost || ++misses == 5;
        } else if (r.kind == TrafficKind::Reply && r.bytes[2] == 2) { // the identification
            renderer.identified(5);
            renderer.load_symbols();
            misses = 0;
            now.lost = false;
        } else if (r.kind == TrafficKind::Reply) {
            Frame f{};
            std::copy(r.bytes.begin(), r.bytes.end(), f.begin());
            renderer.draw_remote_disp(5, f);
            misses = 0;
        }
        straight.push_back(now);
    }
    ASSERT_EQ(straight.size(), player.size() + 1);

    // The states are kept at multiples of an interval of several hundred records: every multiple of 64 is
    // landed on, and the records beside it, jumping back from later positions and forward from earlier ones.
    std::vector<std::size_t> positions{player.size(), 0, 17, player.size() - 1};
    for (std::size_t m = (player.size() - 1) / 64 * 64; m > 0; m -= 64)
        positions.insert(positions.end(), {m, m + 1, m - 1});
    for (std::size_t m = 128; m < player.size(); m += 64)
        positions.insert(positions.end(), {m - 65, m});
    for (const std::size_t p : positions) {
        player.seek(p);
        ASSERT_EQ(player.position(), p);
        EXPECT_EQ(player.panel_state().display, straight[p].display) << p;
        EXPECT_EQ(player.panel_state().lost_frame, straight[p].lost) << p;
        EXPECT_EQ(player.panel_state().wall_ms, p == 0 ? s.log.records[0].wall_ms : s.log.records[p - 1].wall_ms)
            << p;
    }

    HeardFrames heard;
    player.replay_frames_to(heard, 30);
    EXPECT_EQ(heard.requests, 15);
    EXPECT_EQ(heard.replies, 15);
    EXPECT_EQ(heard.good, 15);
    EXPECT_EQ(heard.cycles, 14);
    HeardFrames all;
    player.replay_frames_to(all, player.size());
    EXPECT_EQ(all.lost, 5);
    EXPECT_EQ(all.replies, static_cast<int>(player.size()) / 2);
}

TEST(ReplayPlayer, AFileBegunAfterTheIdentificationPlaysFromItsNote) {
    // The older file: the identification and a display; the newer one begins with the note of the devices
    // identified so far (another device's among them).
    SessionLog s;
    s.identify(1, 5, 2);
    s.display(1, 80, {0x41});
    const std::size_t newer = s.log.records.size();
    s.note(2, 10);
    s.note(1, 5, 2);
    s.display(1, 80, {0x42});
    s.display(1, 80, {0x43});

    ReplayPlayer alone(s.from(newer), std::nullopt, kSheetDir);
    EXPECT_EQ(alone.addresses(), (std::vector<std::uint8_t>{1}));
    ASSERT_EQ(alone.size(), 4u);
    EXPECT_FALSE(alone.panel_state().identified);
    alone.seek(1); // the note goes with the first record after it
    EXPECT_TRUE(alone.panel_state().identified);
    EXPECT_EQ(alone.panel_state().model, 5);
    EXPECT_EQ(alone.panel_state().caption, caption_text(*controller_model(5)) + QStringLiteral(". ID=1"));
    EXPECT_EQ(alone.panel_state().slave_line, QStringLiteral("Slaves: 2, Cur: Master"));
    EXPECT_TRUE(alone.panel_state().slave_line_visible);
    alone.seek(2);
    EXPECT_EQ(alone.panel_state().display, drawn_model5({0x42}));
    EXPECT_EQ(alone.fault(2), ReplayFault::None);
    alone.seek(4);
    EXPECT_EQ(alone.panel_state().display, drawn_model5({0x43}));

    // Played on from the older file the note changes nothing: the display drawn before it stays.
    ReplayPlayer whole(s.log, std::nullopt, kSheetDir);
    ASSERT_EQ(whole.size(), 8u);
    whole.seek(5);
    EXPECT_EQ(whole.panel_state().display, drawn_model5({0x41}));
    EXPECT_EQ(whole.next_change(4), 6u);

    // The note of a model other than the one identified before (the controller was exchanged while the log
    // was off) is an identification: the new model, a fresh display.
    SessionLog exchanged = s;
    exchanged.log.records[newer + 1].text = identification_note({1, 7, 0});
    ReplayPlayer other(exchanged.log, std::nullopt, kSheetDir);
    other.seek(5);
    EXPECT_EQ(other.panel_state().model, 7);
    EXPECT_FALSE(other.panel_state().slave_line_visible);
    EXPECT_EQ(other.panel_state().display, drawn_display(7, {}));

    // The device of the note with no record of its own in the file is not played.
    ReplayPlayer second(s.from(newer), 2, kSheetDir);
    EXPECT_EQ(second.size(), 0u);
    EXPECT_FALSE(second.panel_state().identified);
}
