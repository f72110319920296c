// The link monitor window offscreen, fed by a LinkMonitor on an injected clock: what it shows of counters,
// reply times and frames, its plot, pause/clear/copy, the log button, and the place it remembers.
#include "frame_list_model.h"
#include "health_plot.h"
#include "link_monitor_window.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace zenir;

namespace {

using Bytes = std::vector<std::uint8_t>;
// Plays request and reply pairs into a LinkMonitor and reads back what its window shows. The two
// clocks are plain numbers of the fixture that stand still until a test or transaction moves them,
// so times and stamps come out exact. The window takes in the monitor's data when it is shown; a
// test that adds frames to an open window calls refresh before it looks. Verdicts are handed in
// along with the bytes, not worked out from them, and widgets are found by object name.
const Bytes kRequest{0x01, 0x04, 0x00, 0x26, 0x00, 0x01, 0xD0, 0x01};
const Bytes kReply{0x01, 0x04, 0x02, 0x00, 0x0A, 0x39, 0x37};
const Bytes kException{0x01, 0x84, 0x02, 0xC2, 0xC1};

class MonitorWindowTest : public ::testing::Test {
protected:
    // Settings objects made from here on keep their INI file in the test's own directory, so the
    // place a window remembers stays out of the user's settings. The clocks go in before
    // reset_stats, so that counting starts on them.
    MonitorWindowTest() {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
        monitor.monotonic_us = [this] { return now_us; };
        monitor.wall_ms = [this] { return wall_ms; };
        monitor.reset_stats();
    }

    // One request and its reply, `reply_ms` apart, the clocks moving on.
    void transaction(const Bytes& reply, ReplyVerdict v, int reply_ms = 20) {
        // The request is sent before the clocks move and the reply is checked after. Both clocks
        // move by the same time, the monotonic one in microseconds: 20 ms is 20000. Nothing moves
        // after the reply, so the next request bears the reply's stamp.
        monitor.request_sent(kRequest.data(), static_cast<int>(kRequest.size()));
        now_us += reply_ms * 1000;
        wall_ms += reply_ms;
        monitor.reply_checked(reply.data(), static_cast<int>(reply.size()), v);
    }
    QPushButton* button(const char* name) { return window.findChild<QPushButton*>(QLatin1String(name)); }
    QStringList listed() {
        QStringList lines;
        const QAbstractItemModel& rows = *window.frame_list().model();
        for (int i = 0; i < rows.rowCount(); ++i)
            lines << rows.index(i, 0).data(FrameListModel::kLineRole).toString();
        return lines;
    }
    int listed_count() { return window.frame_list().model()->rowCount(); }
    void select(int row) {
        window.frame_list().selectionModel()->select(window.frame_list().model()->index(row, 0),
                                                     QItemSelectionModel::Select);
    }

    QTemporaryDir dir;
    std::int64_t now_us = 0;
    // Made from local time, as the list shows it, so the expected 08:40:01.123 holds in any time
    // zone.
    std::int64_t wall_ms = QDateTime(QDate(2026, 12, 15), QTime(8, 40, 1, 123)).toMSecsSinceEpoch();
    // Stands before window, which is built on it, and so also outlives it.
    LinkMonitor monitor;
    LinkMonitorWindow window{monitor};
};

} // namespace

TEST_F(MonitorWindowTest, ShowsCountersReplyTimesAndFrames) {
    // Two of four requests are answered well, hence 50.0 %. The reply times come from the 19 and
    // 21 ms replies alone; the 100 ms of the timeout and of the exception do not enter. The stamps
    // add up: .123 + 19 = .142, + 100 = .242, + 100 = .342, + 21 = .363.
    transaction(kReply, {Verdict::Ok}, 19);
    transaction({}, {Verdict::Timeout}, 100);
    transaction(kException, {Verdict::Exception, 2}, 100);
    transaction(kReply, {Verdict::Ok}, 21);
    window.show();
    const std::pair<const char*, const char*> shown[] = {
        {"requests", "4"},
        {"good", "2"},
        {"good_share", "50.0 %"},
        {"timeouts", "1"},
        {"crc", "0"},
        {"exceptions", "1 (код 2: 1)"},
        {"lost", "0"},
        {"reply_times", "21.0 / 19.0 / 19.0 / 21.0 / 21.0"},
    };
    for (const auto& [name, text] : shown)
        EXPECT_EQ(window.value_text(QLatin1String(name)), QString::fromUtf8(text)) << name;
    EXPECT_EQ(listed(), (QStringList{
                            "08:40:01.123 -> 01 04 00 26 00 01 D0 01",
                            "08:40:01.142 <- 01 04 02 00 0A 39 37 ok",
                            "08:40:01.142 -> 01 04 00 26 00 01 D0 01",
                            "08:40:01.242 <- timeout",
                            "08:40:01.242 -> 01 04 00 26 00 01 D0 01",
                            "08:40:01.342 <- 01 84 02 C2 C1 exception 2",
                            "08:40:01.342 -> 01 04 00 26 00 01 D0 01",
                            "08:40:01.363 <- 01 04 02 00 0A 39 37 ok",
                        }));

    button("reset")->click();
    EXPECT_EQ(window.value_text(QStringLiteral("requests")), "0");
    EXPECT_EQ(window.value_text(QStringLiteral("reply_times")), "—");
    EXPECT_EQ(listed_count(), 8); // the frames stay until cleared
}

// A column for the line and one for each device on it, by the request's address.
TEST_F(MonitorWindowTest, ShowsAColumnPerDeviceBesideTheLine) {
    // The first byte is the address and picks the column; transaction sends address 1, so this
    // request is sent by hand below.
    const Bytes to_two{0x02, 0x04, 0x00, 0x26, 0x00, 0x01, 0xD0, 0x32};
    transaction(kReply, {Verdict::Ok}, 19);
    window.show();
    EXPECT_EQ(window.column_captions(), (QStringList{"Линия", "ID=1"}))
        << "one device: the line and its column";
    EXPECT_EQ(window.value_text(QStringLiteral("requests"), 1), "1");

    monitor.request_sent(to_two.data(), static_cast<int>(to_two.size()));
    now_us += 100'000;
    monitor.reply_checked(nullptr, 0, {Verdict::Timeout});
    monitor.link_lost();
    transaction(kReply, {Verdict::Ok}, 21);
    window.refresh();
    EXPECT_EQ(window.column_captions(), (QStringList{"Линия", "ID=1", "ID=2"}));
    const struct {
        const char* name;
        const char* line;
        const char* one;
        const char* two;
    } shown[] = {
        {"requests", "3", "2", "1"},
        {"good", "2", "2", "0"},
        {"good_share", "66.7 %", "100.0 %", "0.0 %"},
        {"timeouts", "1", "0", "1"},
        {"lost", "0", "0", "0"}, // device 2 never answered: it had no link to lose
        {"reply_times", "21.0 / 19.0 / 19.0 / 21.0 / 21.0", "21.0 / 19.0 / 19.0 / 21.0 / 21.0", "—"},
    };
    // Column 0 is the line and the default. Device 1 got two requests and device 2 one, so the
    // line has 2 of 3 good, 66.7 %; its reply times equal device 1's because device 2 gave none.
    for (const auto& row : shown) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(window.value_text(QLatin1String(row.name)), QString::fromUtf8(row.line));
        EXPECT_EQ(window.value_text(QLatin1String(row.name), 1), QString::fromUtf8(row.one));
        EXPECT_EQ(window.value_text(QLatin1String(row.name), 2), QString::fromUtf8(row.two));
    }
    EXPECT_TRUE(window.value_text(QStringLiteral("requests"), 3).isEmpty()) << "no column for address 3";

    button("reset")->click();
    EXPECT_EQ(window.column_captions(), QStringList{"Линия"}) << "the columns start again with the counters";
}

// Many device columns scroll sideways in the counters' pane; the operator widens the pane over the plot
// until they all show.
TEST_F(MonitorWindowTest, TheCountersPaneWidensOverThePlot) {
    // Twelve devices that time out give twelve columns beside the line's, more than the pane can
    // show at this width.
    for (std::uint8_t address = 1; address <= 12; ++address) {
        const Bytes request{address, 0x04, 0x00, 0x26, 0x00, 0x01, 0xD0, 0x01};
        monitor.request_sent(request.data(), static_cast<int>(request.size()));
        now_us += 100'000;
        monitor.reply_checked(nullptr, 0, {Verdict::Timeout});
    }
    window.move(900, 0); // on the large screen
    window.resize(1100, 620);
    window.show();
    window.refresh();
    QApplication::processEvents();
    auto* pane = window.findChild<QScrollArea*>(QStringLiteral("counters_view"));
    auto* splitter = window.findChild<QSplitter*>(QStringLiteral("counters_splitter"));
    ASSERT_TRUE(pane && splitter);
    // The scroll range is the width that does not fit in the pane, so a smaller range later means
    // more columns in sight.
    const int hidden = pane->horizontalScrollBar()->maximum();
    ASSERT_GT(hidden, 0) << "the columns do not all show yet";
    const int total = splitter->sizes().value(0) + splitter->sizes().value(1);
    // Asks for no width at all for the plot; the splitter must still leave it some, which is
    // checked once the events have run.
    splitter->setSizes({total, 0}); // the handle dragged to the right
    QApplication::processEvents();
    EXPECT_GT(splitter->sizes().value(1), 0) << "the plot stays";
    EXPECT_LT(pane->horizontalScrollBar()->maximum(), hidden);
    EXPECT_GT(pane->width(), total / 2);
}

// The rows' names stay in sight, each at its row, while the device columns scroll sideways.
TEST_F(MonitorWindowTest, TheRowNamesStayWhileTheColumnsScroll) {
    for (std::uint8_t address = 1; address <= 12; ++address) {
        const Bytes request{address, 0x04, 0x00, 0x26, 0x00, 0x01, 0xD0, 0x01};
        monitor.request_sent(request.data(), static_cast<int>(request.size()));
        now_us += 100'000;
        monitor.reply_checked(nullptr, 0, {Verdict::Timeout});
    }
    window.move(900, 0);
    window.resize(900, 620);
    window.show();
    window.refresh();
    QApplication::processEvents();
    auto* pane = window.findChild<QScrollArea*>(QStringLiteral("counters_view"));
    ASSERT_TRUE(pane);
    ASSERT_GT(pane->horizontalScrollBar()->maximum(), 0) << "the columns do not scroll yet";
    // Where each name is seen, in the window.
    const auto seen = [&](const QString& text) {
        for (const QLabel* l : window.findChildren<QLabel*>()) {
            // A label scrolled out of the pane still counts as visible, and a name can exist
            // twice, in the pane and pinned; the visible region tells which one can be seen.
            if (l->text() == text && l->isVisible() && !l->visibleRegion().isEmpty())
                return QRect(l->mapTo(&window, QPoint(0, 0)), l->size());
        }
        return QRect();
    };
    const QStringList names{QStringLiteral("Запросы"), QStringLiteral("Потери связи"),
                            QStringLiteral("Циклов опроса в секунду")};
    std::vector<QRect> before;
    for (const QString& n : names)
        before.push_back(seen(n));
    pane->horizontalScrollBar()->setValue(pane->horizontalScrollBar()->maximum());
    QApplication::processEvents();
    for (int i = 0; i < names.size(); ++i) {
        // A name not found gives a null rectangle; without this check two nulls, before and after,
        // would compare equal.
        EXPECT_FALSE(before[i].isNull()) << names[i].toStdString();
        EXPECT_EQ(seen(names[i]), before[i]) << names[i].toStdString();
    }
    pane->horizontalScrollBar()->setValue(0);
    QApplication::processEvents();
    const auto* pinned = window.findChild<QWidget*>(QStringLiteral("pinned_names"));
    ASSERT_TRUE(pinned);
    EXPECT_FALSE(pinned->isVisible()) << "unscrolled, the names themselves show";
}

TEST_F(MonitorWindowTest, PauseClearCopyAndTheListLimit) {
    window.show();
    transaction(kReply, {Verdict::Ok});
    window.refresh();
    ASSERT_EQ(listed_count(), 2);

    button("pause")->click();
    transaction(kReply, {Verdict::Ok});
    window.refresh();
    EXPECT_EQ(listed_count(), 2);
    EXPECT_EQ(window.value_text(QStringLiteral("requests")), "2"); // the counters go on while paused
    button("pause")->click();
    window.refresh();
    // The frames that came during the pause were held back, not lost: two rows from before it and
    // two from within it.
    EXPECT_EQ(listed_count(), 4);

    // Chosen in reverse order; the copied text must still have row 1 before row 3.
    select(3);
    select(1);
    button("copy")->click();
    EXPECT_EQ(QApplication::clipboard()->text(), listed()[1] + "\n" + listed()[3] + "\n");

    button("clear")->click();
    EXPECT_EQ(listed_count(), 0);
    // Each transaction makes two rows, so this offers twice the limit and the list must already
    // drop the older half.
    for (int i = 0; i < LinkMonitorWindow::kListLimit; ++i)
        transaction(kReply, {Verdict::Ok});
    window.refresh();
    EXPECT_EQ(listed_count(), LinkMonitorWindow::kListLimit);
    EXPECT_TRUE(listed().back().endsWith(" ok"));
    // A full list drops its oldest rows for the new ones.
    const QString third = listed()[2];
    // Adds a request and its timeout, so two rows fall off the front and the third becomes the
    // first.
    transaction({}, {Verdict::Timeout});
    window.refresh();
    EXPECT_EQ(listed_count(), LinkMonitorWindow::kListLimit);
    EXPECT_EQ(listed().front(), third);
    EXPECT_TRUE(listed().back().endsWith(" <- timeout"));
}

TEST_F(MonitorWindowTest, PlotShowsReplyTimeAndShareWithAxes) {
    // Ten seconds of 5 ms replies, then ten seconds where half the replies time out and the rest take 40 ms.
    for (int second = 0; second < 20; ++second) {
        // Four transactions take 20 ms in the early seconds and 280 ms in the late ones, so
        // setting the clock to the next full second below never turns it back.
        for (int i = 0; i < 4; ++i) {
            const bool late_half = second >= 10;
            if (late_half && i % 2)
                transaction({}, {Verdict::Timeout}, 100);
            else
                transaction(kReply, {Verdict::Ok}, late_half ? 40 : 5);
        }
        now_us = (second + 1) * 1'000'000LL;
    }
    window.resize(900, 600);
    window.show();
    HealthPlot& plot = window.plot();
    const auto& points = plot.points();
    // One point stands for a second, the newest last: the 20 seconds fill points 280 to 299, and a
    // point before them has no data, marked by a negative share.
    ASSERT_EQ(points.size(), 300u);
    EXPECT_DOUBLE_EQ(points[280].reply_ms, 5.0);
    EXPECT_DOUBLE_EQ(points[280].good_share, 1.0);
    // Timeouts lower the share to 0.5 but do not enter the reply time, which stays at the 40 ms of
    // the good replies.
    EXPECT_DOUBLE_EQ(points[299].reply_ms, 40.0);
    EXPECT_DOUBLE_EQ(points[299].good_share, 0.5);
    EXPECT_LT(points[200].good_share, 0);
    EXPECT_DOUBLE_EQ(plot.reply_axis_ms(), 50.0);

    // The drawing: both series where the points say, nothing of them where there is no data.
    const QImage image = plot.grab().toImage();
    // Looks at the 3 by 3 pixels around a point and allows a total channel difference below 90,
    // since rounding and smoothed lines can keep a pixel from matching exactly.
    auto near = [&](QPointF at, const QColor& colour) {
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
                const QColor c = image.pixelColor(qRound(at.x()) + dx, qRound(at.y()) + dy);
                if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                        std::abs(c.blue() - colour.blue()) <
                    90)
                    return true;
            }
        return false;
    };
    EXPECT_TRUE(near(plot.reply_at(285, 5.0), HealthPlot::kReplyColour));
    EXPECT_TRUE(near(plot.reply_at(295, 40.0), HealthPlot::kReplyColour));
    EXPECT_TRUE(near(plot.share_at(285, 1.0), HealthPlot::kShareColour));
    EXPECT_TRUE(near(plot.share_at(295, 0.5), HealthPlot::kShareColour));
    EXPECT_FALSE(near(plot.share_at(150, 0.5), HealthPlot::kShareColour));
    EXPECT_FALSE(near(plot.reply_at(150, 40.0), HealthPlot::kReplyColour));
}

TEST(HealthPlotAxis, TopIsOneTwoOrFiveTimesAPowerOfTen) {
    // A value that is itself such a step stays, as 10 does, and one just above it moves on, 11 to
    // 20. The top does not go below 1: 0.3 gives 1, not 0.5, and 0 gives an axis that still has a
    // height.
    const std::pair<double, double> cases[] = {{0, 1},   {0.3, 1}, {1, 1},   {1.5, 2},   {3, 5},      {7, 10},
                                               {10, 10}, {11, 20}, {40, 50}, {180, 200}, {1200, 2000}};
    for (const auto& [value, top] : cases)
        EXPECT_DOUBLE_EQ(nice_axis_top(value), top) << value;
}

TEST_F(MonitorWindowTest, RecordsToTheChosenFileUntilSwitchedOff) {
    const QString path = dir.filePath(QStringLiteral("chosen.log"));
    // Takes the place of asking the operator for a file; an empty path, as further down, starts no
    // log and leaves the button unchecked.
    window.choose_log_file = [&] { return path; };
    window.show();
    button("record")->click();
    EXPECT_TRUE(monitor.log().is_open());
    EXPECT_TRUE(button("record")->isChecked());
    transaction(kReply, {Verdict::Ok});
    button("record")->click();
    EXPECT_FALSE(monitor.log().is_open());
    // Sent after the log is closed, so the file must hold just the first transaction's two lines.
    transaction(kReply, {Verdict::Ok});
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "2026-12-15 08:40:01.123 -> 01 04 00 26 00 01 D0 01\n"
                           "2026-12-15 08:40:01.143 <- 01 04 02 00 0A 39 37 ok\n");

    window.choose_log_file = [] { return QString(); }; // cancelled
    button("record")->click();
    EXPECT_FALSE(button("record")->isChecked());
}

TEST_F(MonitorWindowTest, RemembersItsPlace) {
    window.show();
    window.move(940, 90); // on the large screen, which has room for it
    const QPoint place = window.pos();
    window.hide();
    // The first window is hidden but still exists, so its place must have been saved by then and
    // not in its destructor.
    LinkMonitorWindow again(monitor);
    again.show();
    EXPECT_EQ(again.pos(), place);
}

// A long frame keeps its verdict in view, in a column of its own, and all of its bytes can be scrolled to.
TEST_F(MonitorWindowTest, ALongFrameKeepsItsVerdictInViewAndAllItsBytesReachable) {
    window.show();
    Bytes long_reply(247, 0x5A);
    transaction(long_reply, {Verdict::Crc});
    window.refresh();
    QTreeView& list = window.frame_list();
    const QAbstractItemModel& rows = *list.model();
    ASSERT_EQ(rows.rowCount(), 2);
    const QModelIndex verdict = rows.index(1, FrameListModel::kVerdict);
    const QModelIndex bytes = rows.index(1, FrameListModel::kBytes);
    EXPECT_EQ(verdict.data().toString(), "crc");
    EXPECT_EQ(rows.index(0, FrameListModel::kVerdict).data().toString(), ""); // a request has none
    EXPECT_EQ(rows.index(1, FrameListModel::kDirection).data().toString(), "<-");
    EXPECT_EQ(rows.index(1, FrameListModel::kTime).data().toString(), "08:40:01.143");
    const QString hex = bytes.data().toString();
    EXPECT_EQ(hex, QStringLiteral("5A ").repeated(246) + "5A");
    EXPECT_TRUE(list.viewport()->rect().contains(list.visualRect(verdict)));
    // The bytes' column holds the whole text, and the sideways scroll reaches its end.
    const QFontMetrics metrics(list.font());
    EXPECT_GE(list.columnWidth(FrameListModel::kBytes), metrics.horizontalAdvance(hex));
    // The farthest scroll position plus the visible width must reach the end of the last column;
    // otherwise the tail of the frame could not be seen.
    EXPECT_GE(list.horizontalScrollBar()->maximum() + list.viewport()->width(), list.header()->length());
    EXPECT_TRUE(listed()[1].endsWith(hex + " crc"));
}
