// Link supervision: the filter, the lost-link frame, the port-failure halt and its resumption.
#include "rig.h"

using namespace zenir;
using namespace zenir::test;

TEST(Supervision, FilterSequences) {
    struct Case {
        const char* what;
        bool filter;
        std::string replies; // g = good, b = bad
        bool lost_after;
        int lost_events; // how many bad replies declared the link lost
    };
    const Case cases[] = {
        {"four bad replies are only counted", true, "bbbb", false, 0},
        {"the fifth declares the link lost", true, "bbbbb", true, 1},
        {"every further bad reply repeats it", true, "bbbbbbb", true, 3},
        {"a good reply resets the count", true, "bbgbbbb", false, 0},
        {"a good reply ends a lost link", true, "bbbbbg", false, 1},
        {"filter off: lost at once", false, "b", true, 1},
    };
    const QString model_caption = QStringLiteral("Дистанционный экран. ЗЕНИР - Тарлон. ID=1");
    const QString lost_caption = QStringLiteral("Дистанционный экран. ID=1");
    for (const auto& c : cases) {
        Rig rig;
        rig.identify(1);
        ASSERT_EQ(rig.hooks.caption, model_caption) << c.what;
        rig.s.filter_on = c.filter;
        int lost_events = 0;
        QString shown = rig.hooks.caption; // the caption the window shows
        for (char r : c.replies) {
            rig.s.reply_ok = r == 'g';
            rig.hooks.caption.clear();
            rig.cycle.supervise();
            if (rig.hooks.caption == lost_caption) ++lost_events;
            if (!rig.hooks.caption.isEmpty()) shown = rig.hooks.caption;
        }
        EXPECT_EQ(rig.hooks.lost_frame, c.lost_after) << c.what;
        EXPECT_EQ(lost_events, c.lost_events) << c.what;
        // Once lost, the caption names no model until the next identification; a good reply leaves it.
        EXPECT_EQ(shown, c.lost_events > 0 ? lost_caption : model_caption) << c.what;
        if (c.lost_after) {
            EXPECT_EQ(rig.s.need_ident, 1) << c.what;
            EXPECT_EQ(rig.s.caption_base, kDefaultCaption) << c.what;
        }
    }
}

TEST(Supervision, LostLinkIdentifiesAgainAndAGoodReplyHidesTheFrame) {
    Rig rig;
    rig.identify(2);
    EXPECT_FALSE(rig.hooks.lost_frame);
    for (int i = 0; i < 5; ++i)
        rig.timeout();
    EXPECT_TRUE(rig.hooks.lost_frame);
    EXPECT_EQ(rig.last(), "ident");
    EXPECT_EQ(rig.s.model, 2); // the model stays until the next identification
    rig.reply(ident_reply(1, 0, 2));
    EXPECT_FALSE(rig.hooks.lost_frame);
    EXPECT_EQ(rig.hooks.caption, QStringLiteral("Дистанционный экран. ЗЕНИР - Ворса. ID=1"));
}

TEST(Supervision, FailedWriteHaltsWithOneBoxAndLaterTimeoutsSendNothing) {
    Rig rig;
    rig.identify(1);
    rig.port.fail_write = true;
    rig.reply(display_reply(1, 32)); // the next display read fails to go out
    EXPECT_EQ(rig.hooks.error_boxes, 1);
    EXPECT_EQ(rig.s.link_halted, 1);
    EXPECT_TRUE(rig.hooks.timer_running); // restarted after the failed write, as every send does
    const auto sent = rig.sent_count();
    const auto step = rig.s.poll_step;
    rig.timeout();
    rig.reply(display_reply(1, 32));
    EXPECT_EQ(rig.hooks.error_boxes, 1);
    EXPECT_EQ(rig.sent_count(), sent);
    EXPECT_EQ(rig.s.poll_step, step);

    // "Применить": the settings are applied and the identification leaves at once.
    rig.port.fail_write = false;
    rig.cycle.Settings();
    EXPECT_EQ(rig.s.link_halted, 0);
    EXPECT_EQ(rig.last(), "ident");
    EXPECT_EQ(rig.s.poll_step, 2);
    EXPECT_EQ(rig.hooks.log[rig.hooks.log.size() - 2], "apply");
}

TEST(Supervision, FailedReceiveThenFailingWriteShowsTwoBoxes) {
    Rig rig;
    rig.identify(1);
    rig.keys.push_key(24);
    rig.port.feed(display_reply(1, 32));
    rig.port.fail_read = true;
    rig.port.fail_write = true;
    rig.cycle.BComPort1RxChar(37);
    EXPECT_EQ(rig.hooks.error_boxes, 2);
    EXPECT_EQ(rig.s.link_halted, 1);
}

TEST(Supervision, FailedReceiveIsNotJudgedByAStaleReply) {
    Rig rig;
    rig.identify(1);
    rig.reply(display_reply(1, 32)); // a good reply sits in rx_frame
    rig.port.fail_read = true;
    rig.timeout();
    EXPECT_EQ(rig.s.reply_ok, 0);
}

TEST(Supervision, SettingsWhilePollingWaitsForTheCycleEnd) {
    Rig rig;
    rig.identify(1);
    rig.hooks.apply_address = 7;
    rig.cycle.Settings();
    EXPECT_EQ(rig.s.apply_settings, 1);
    EXPECT_EQ(rig.s.dev_id, 1);
    rig.reply(display_reply(1, 32));
    EXPECT_EQ(rig.s.dev_id, 7);
    EXPECT_EQ(rig.s.apply_settings, 0);
    EXPECT_EQ(rig.port.written.back()[0], 7);
    EXPECT_EQ(rig.last(), "ident");
}

TEST(Supervision, FailedApplyStallsAndALaterApplyResumes) {
    Rig rig;
    rig.identify(1);
    rig.port.fail_open = true;
    rig.cycle.Settings();
    EXPECT_THROW(rig.reply(display_reply(1, 32)), EComPort);
    EXPECT_TRUE(rig.cycle.stalled());
    EXPECT_EQ(rig.s.poll_step, 0);
    EXPECT_EQ(rig.s.apply_settings, 1);
    EXPECT_FALSE(rig.port.is_open);

    rig.port.fail_open = false;
    rig.cycle.Settings(); // the cause is gone: polling starts again at once
    EXPECT_FALSE(rig.cycle.stalled());
    EXPECT_TRUE(rig.port.is_open);
    EXPECT_EQ(rig.last(), "ident");
}

TEST(Supervision, Rx80FullDrainsInPieces) {
    Rig rig;
    rig.port.feed(Bytes(5000, 0x55));
    rig.cycle.BComPort1Rx80Full();
    EXPECT_TRUE(rig.port.input.empty());
}
