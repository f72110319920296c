// The link monitor's window on a replayed log: its list follows the position, and starts again when the
// position goes back.
#include "link_monitor_window.h"
#include "replay_monitor_feed.h"

#include <QAbstractItemModel>
#include <QSettings>
#include <QTemporaryDir>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace zenir;

TEST(ReplayMonitorWindow, ListsTheFramesUpToThePosition) {
    QTemporaryDir dir;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    // A log of requests only, one a second.
    const std::uint8_t request[] = {0x01, 0x04, 0x00, 0x26, 0x00, 0x01, 0xD0, 0x01};
    ReplayFrames frames;
    frames.feed = [&](LinkObserver& observer, std::size_t position) {
        for (std::size_t i = 0; i < position; ++i)
            observer.request_sent(request, sizeof request);
    };
    frames.wall_ms = [](std::size_t position) { return 1'797'000'000'000 + 1000 * std::int64_t(position); };
    frames.play_ms = [](std::size_t position) { return 1000 * std::int64_t(position); };
    LinkMonitor monitor;
    ReplayMonitorFeed feed(monitor, frames);
    LinkMonitorWindow window(monitor);
    const struct {
        std::size_t position;
        int rows;
    } cases[] = {{10, 10}, {12, 12}, {4, 4}, {0, 0}, {3, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        feed.follow(c.position);
        window.refresh();
        EXPECT_EQ(window.frame_list().model()->rowCount(), c.rows);
        EXPECT_EQ(window.value_text(QStringLiteral("requests")), QString::number(c.rows));
    }
}
