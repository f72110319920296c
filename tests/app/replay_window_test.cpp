// The replay's window side offscreen on a small recorded session: the status line shows the time of the
// frame on the display after a step, and the link monitor (F6) holds the replayed frames up to the position,
// also after a step back.
#include "main_window.h"
#include "replay_log.h"
#include "replay_panels.h"
#include "replay_session.h"
#include "replay_window.h"
#include "session_log.h"

#include <QLabel>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace zenir;
using namespace zenir::test;

TEST(ReplayWindow, StatusLineAndLinkMonitorFollowThePosition) {
    QTemporaryDir dir;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    // Model 1 identified and drawn, then display reads without an answer: the link is lost.
    SessionLog s;
    s.identify(1, 1);
    s.display(1, 32, {0x41});
    for (int i = 0; i < 6; ++i)
        s.display_timeout(1, 32);
    TForm1 form;
    ReplaySession session(form, std::make_unique<ReplayPlayer>(s.log, std::nullopt, ZENIR_SHEET_DIR));
    ReplayWindow window(form, session);
    ReplayDriver& driver = window.driver();
    const ReplayPlayer& player = session.player();
    ASSERT_EQ(player.size(), 16u);

    driver.step(ReplayStep::NextChange);
    ASSERT_EQ(driver.control().position(), 2u); // identified
    driver.step(ReplayStep::NextChange);
    ASSERT_EQ(driver.control().position(), 4u); // drawn
    const auto* status = form.findChild<QLabel*>(QStringLiteral("lblInfo"));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->text(), replay_frame_status(player.wall_ms(4)));

    form.on_toggle_monitor(); // F6
    LinkMonitorWindow& monitor = window.monitor_window();
    ASSERT_TRUE(monitor.isVisible());
    EXPECT_EQ(monitor.value_text(QStringLiteral("requests")), QStringLiteral("2"));
    EXPECT_EQ(monitor.value_text(QStringLiteral("good")), QStringLiteral("2"));

    // While shown, the monitor follows the position: to the lost link, and back to the first request.
    for (int n = 0; n < 8 && player.fault(driver.control().position()) != ReplayFault::LinkLost; ++n)
        driver.step(ReplayStep::NextFault);
    const std::size_t lost = driver.control().position();
    EXPECT_TRUE(player.panel_state().lost_frame);
    EXPECT_EQ(status->text(), replay_frame_status(player.wall_ms(lost)));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return monitor.value_text(QStringLiteral("lost")) == QStringLiteral("1"); }, 2000));
    EXPECT_EQ(monitor.value_text(QStringLiteral("timeouts")), QStringLiteral("5"));
    driver.seek(1);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return monitor.value_text(QStringLiteral("requests")) == QStringLiteral("1"); }, 2000));
    EXPECT_EQ(monitor.value_text(QStringLiteral("lost")), QStringLiteral("0"));
    EXPECT_EQ(monitor.frame_list().model()->rowCount(), 1);

    // Back before the identification: the layout stays and the display is empty again.
    driver.seek(0);
    const auto* image = form.findChild<QLabel*>(QStringLiteral("Image1"));
    ASSERT_NE(image, nullptr);
    const QImage shown = image->pixmap().toImage();
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2), shown.pixelColor(0, 0));
    bool blank = true;
    for (int y = 0; y < shown.height() && blank; ++y)
        for (int x = 0; x < shown.width() && blank; ++x)
            blank = shown.pixel(x, y) == shown.pixel(0, 0);
    EXPECT_TRUE(blank);
}

// A log of two devices: the bar plays the first, the second's panel moves with it and shows at each position
// what its own device showed at that moment of the log.
TEST(ReplayWindow, FurtherDevicesPanelsMoveWithTheBar) {
    QTemporaryDir dir;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    SessionLog s;
    s.identify(1, 1);         // records 0, 1
    s.identify(2, 1);         // 2, 3
    s.display(1, 32, {0x41}); // 4, 5
    s.display(2, 32, {0x42}); // 6, 7
    s.display(1, 32, {0x43}); // 8, 9
    s.display(2, 32, {0x44}); // 10, 11
    TForm1 form;
    ReplaySession session(form, std::make_unique<ReplayPlayer>(s.log, std::nullopt, ZENIR_SHEET_DIR));
    ReplayWindow window(form, session);
    ReplayPanels further(s.log, session, ZENIR_SHEET_DIR, 100, window.bar().key_actions());
    ASSERT_EQ(further.count(), 1u);
    EXPECT_EQ(further.player(0).address(), 2);
    ReplayPlayer second(s.log, std::uint8_t{2}, ZENIR_SHEET_DIR);

    struct Case {
        std::size_t bar_position;    // of device 1's records
        std::size_t second_position; // of device 2's records: its last at or before that moment
    };
    for (const Case c : {Case{4, 2}, Case{5, 4}, Case{6, 4}, Case{0, 0}, Case{2, 0}}) {
        window.driver().seek(c.bar_position);
        EXPECT_EQ(further.player(0).position(), c.second_position) << "bar at " << c.bar_position;
        second.seek(c.second_position);
        EXPECT_EQ(further.player(0).panel_state().display, second.panel_state().display)
            << "bar at " << c.bar_position;
        EXPECT_EQ(further.form(0).windowTitle(), second.panel_state().caption);
    }
    window.driver().seek(6);
    EXPECT_TRUE(further.form(0).windowTitle().endsWith(QStringLiteral(". ID=2")));
    EXPECT_NE(further.player(0).panel_state().display, session.player().panel_state().display);
}

// A log of three devices: the link monitor holds the whole line up to the bar's position, every device's
// frames in the line's column and its list, each device's in its own column.
TEST(ReplayWindow, TheLinkMonitorShowsTheWholeLine) {
    QTemporaryDir dir;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    SessionLog s;
    for (std::uint8_t address = 1; address <= 3; ++address)
        s.identify(address, 1); // records 0..5
    for (int round = 0; round < 2; ++round)
        for (std::uint8_t address = 1; address <= 3; ++address)
            s.display(address, 32, {static_cast<std::uint8_t>(0x40 + address + round)}); // 6..17
    TForm1 form;
    ReplaySession session(form, std::make_unique<ReplayPlayer>(s.log, std::nullopt, ZENIR_SHEET_DIR));
    ReplayWindow window(form, session);
    ReplayPanels further(s.log, session, ZENIR_SHEET_DIR, 100, window.bar().key_actions());
    window.monitor_line_with(further);
    form.on_toggle_monitor(); // F6
    LinkMonitorWindow& monitor = window.monitor_window();
    ASSERT_TRUE(monitor.isVisible());

    struct Case {
        std::size_t bar_position; // of device 1's records
        int line_frames;          // the log's records up to device 1's record bar_position-1
        const char* requests[4];  // the line's, then those of ID=1, 2, 3
    };
    const Case cases[] = {
        {4, 8, {"4", "2", "1", "1"}},  // device 1's first display reply, record 7
        {6, 14, {"7", "3", "2", "2"}}, // its last, record 13
        {2, 2, {"1", "1", "", ""}},    // back to its identification: the others have no column yet
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bar_position);
        window.driver().seek(c.bar_position);
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return monitor.frame_list().model()->rowCount() == c.line_frames; }, 2000));
        EXPECT_EQ(monitor.value_text(QStringLiteral("requests")), QLatin1String(c.requests[0]));
        for (std::uint8_t address = 1; address <= 3; ++address)
            EXPECT_EQ(monitor.value_text(QStringLiteral("requests"), address),
                      QLatin1String(c.requests[address]))
                << "ID=" << int(address);
    }
}

// A log with lines that are no traffic-log lines: the status line names the replay, the bar holds the message
// about the lines skipped, in full.
TEST(ReplayWindow, TheLinesSkippedAreToldOnTheBar) {
    QTemporaryDir dir;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    SessionLog s;
    s.identify(1, 1);
    s.display(1, 32, {0x41});
    const QString path = dir.filePath(QStringLiteral("traffic.log"));
    ASSERT_TRUE(write_log_file(path, "a note typed in by hand\n" + s.lines() + "cut sho\n"));
    const ReplayLog log = read_replay_log({path});
    EXPECT_EQ(log.status, kReplayStatusText.arg(QStringLiteral("traffic.log")));
    EXPECT_EQ(log.skipped, kSkippedLinesText.arg(2).arg(1).arg(QStringLiteral("traffic.log")));

    TForm1 form;
    ReplaySession session(form, std::make_unique<ReplayPlayer>(*log.index, std::nullopt, ZENIR_SHEET_DIR));
    ReplayWindow window(form, session);
    window.show_log_messages(log.status, log.skipped);
    const auto* status = form.findChild<QLabel*>(QStringLiteral("lblInfo"));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->text(), log.status);
    EXPECT_EQ(window.bar().message(), log.skipped);
    // Right on the panel: the operator moves on.
    for (QAction* action : window.bar().key_actions())
        if (action->shortcut() == QKeySequence(Qt::Key_Right)) action->trigger();
    EXPECT_GT(window.driver().control().position(), 0u);
    EXPECT_TRUE(window.bar().message().isEmpty());
}

// Three devices of models 1, 5 and 9: the panels lie side by side and none covers the replay bar, which lies
// wholly on the screen below the main panel, also once the panels have taken their models' sizes.
TEST(ReplayWindow, NoPanelCoversTheBar) {
    QTemporaryDir dir;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    SessionLog s;
    s.identify(1, 1);
    s.identify(2, 5);
    s.identify(3, 9);
    s.display(1, 32, {0x41});
    TForm1 form;
    ReplaySession session(form, std::make_unique<ReplayPlayer>(s.log, std::nullopt, ZENIR_SHEET_DIR));
    ReplayWindow window(form, session);
    ReplayPanels further(s.log, session, ZENIR_SHEET_DIR, 100, window.bar().key_actions());
    ASSERT_EQ(further.count(), 2u);
    form.show();
    window.start();
    further.show(form, window.bar());
    const auto bar_clear = [&] {
        const QRect bar = window.bar().frameGeometry();
        const std::vector<QRect> panels{form.frameGeometry(), further.form(0).frameGeometry(),
                                        further.form(1).frameGeometry()};
        const QRect area = form.screen()->availableGeometry();
        bool clear = area.contains(bar) && bar.top() > panels[0].bottom();
        for (std::size_t i = 0; i < panels.size(); ++i) {
            clear = clear && area.contains(panels[i]) && !panels[i].intersects(bar);
            for (std::size_t j = i + 1; j < panels.size(); ++j)
                clear = clear && !panels[i].intersects(panels[j]);
        }
        return clear;
    };
    EXPECT_TRUE(QTest::qWaitFor(bar_clear, 2000));
    window.driver().seek(session.player().size() - 1); // every device identified
    EXPECT_EQ(further.form(1).size(), QSize(900, 523));
    EXPECT_TRUE(QTest::qWaitFor(bar_clear, 2000));
}
