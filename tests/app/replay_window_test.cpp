// The replay's window side offscreen on a small recorded session: the status line shows the time of the
// frame on the display after a step, and the link monitor (F6) holds the replayed frames up to the position,
// also after a step back.
#include "main_window.h"
#include "replay_session.h"
#include "replay_window.h"
#include "session_log.h"

#include <QLabel>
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
    EXPECT_TRUE(player.picture().lost_frame);
    EXPECT_EQ(status->text(), replay_frame_status(player.wall_ms(lost)));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return monitor.value_text(QStringLiteral("lost")) == QStringLiteral("1"); }, 2000));
    EXPECT_EQ(monitor.value_text(QStringLiteral("timeouts")), QStringLiteral("5"));
    driver.seek(1);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return monitor.value_text(QStringLiteral("requests")) == QStringLiteral("1"); }, 2000));
    EXPECT_EQ(monitor.value_text(QStringLiteral("lost")), QStringLiteral("0"));
    EXPECT_EQ(monitor.frame_list().model()->rowCount(), 1);
}
