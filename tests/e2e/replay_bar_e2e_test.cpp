// The replay bar as the engineer uses it: a run recorded against the simulator, in which the link is lost for
// a while, is played back by the real program under X; the bar's keys step to the next display change and
// jump from fault to fault, and the panel shows what a player of the same log has at those positions, the
// status line the time of each.
#include "e2e_fixture.h"
#include "replay_player.h"
#include "traffic_log_reader.h"

#include <QFile>
#include <QSet>
#include <csignal>
#include <thread>

namespace zenir::e2e {
namespace {

constexpr QRgb kLostFrameGreen = qRgb(90, 131, 71);
const QString kBarTitle = QStringLiteral("Воспроизведение журнала");
// The status line's box on the panel, wide enough for a date and a time.
const QRect kStatusBox(13, 1, 240, 16);

class ReplayBarE2e : public E2eTest {
protected:
    // A model-1 run at the line's pace with its display changing every second; in its middle every reply is
    // dropped for a while, so the link is lost after the fifth bad reply and comes back.
    QString record() {
        const QString traffic = work.filePath(QStringLiteral("traffic.log"));
        start({"--model", "1", "--baud", "19200", "--drop-every", "1"}, 100,
              {"--traffic-log", traffic.toStdString()});
        sim->process().signal(SIGUSR1); // faults off until the link is up
        if (wait_identified(1).id.empty()) return {};
        // Three different pictures drawn; then every reply dropped until the link is lost and a few more;
        // then replies again until three more pictures.
        if (!wait_logged(traffic, "ok", 3, true)) return {};
        sim->process().signal(SIGUSR1);
        if (!wait_logged(traffic, "timeout", 8, false)) return {};
        sim->process().signal(SIGUSR1);
        if (!wait_logged(traffic, "ok", 3, true)) return {};
        program.reset();
        sim.reset();
        return traffic;
    }

    // Waits until the log holds `count` more reply lines with the verdict `verdict` than when called (with
    // `distinct`, replies of different bytes).
    bool wait_logged(const QString& traffic, const char* verdict, int count, bool distinct) {
        const auto replies = [&] {
            QFile f(traffic);
            QSet<QByteArray> seen;
            int all = 0;
            if (!f.open(QIODevice::ReadOnly)) return 0;
            for (const QByteArray& line : f.readAll().split('\n')) {
                if (!line.contains(" <- ") || !line.endsWith(QByteArray(" ") + verdict)) continue;
                ++all;
                seen.insert(line.mid(line.indexOf(" <- ")));
            }
            return distinct ? static_cast<int>(seen.size()) : all;
        };
        const int wanted = replies() + count;
        const auto deadline = std::chrono::steady_clock::now() + 15s;
        while (replies() < wanted) {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "the log did not get " << count << " more '" << verdict << "' replies";
                return false;
            }
            std::this_thread::sleep_for(50ms);
        }
        return true;
    }

    QImage status_line(const XWindow& panel) { return shot(panel).copy(kStatusBox); }
    // Screenshots until the status line has gone: its box shows the panel picture.
    bool wait_status_gone(const XWindow& panel) {
        const QImage picture = panel_picture(1).copy(kStatusBox);
        const auto deadline = std::chrono::steady_clock::now() + 5000ms;
        while (std::chrono::steady_clock::now() < deadline) {
            if (differing_pixels(status_line(panel), {0, 0}, picture) == 0) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }
    // Screenshots until the status line differs from `before`.
    bool wait_status_changed(const XWindow& panel, const QImage& before) {
        const auto deadline = std::chrono::steady_clock::now() + 3000ms;
        while (std::chrono::steady_clock::now() < deadline) {
            if (status_line(panel) != before) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }
};

} // namespace

TEST_F(ReplayBarE2e, StepsToTheNextChangeAndJumpsFromFaultToFault) {
    const QString traffic = record();
    ASSERT_FALSE(traffic.isEmpty());
    const TrafficLogContents log = read_traffic_logs({traffic});
    ReplayPlayer player(log, std::nullopt, QStringLiteral(ZENIR_BINARY_DIR));
    ASSERT_GT(player.size(), 0u);

    program = std::make_unique<ProgramRun>(x, std::string(), 100,
                                           std::vector<std::string>{"--replay", traffic.toStdString()});
    const XWindow panel = wait_identified(1);
    ASSERT_FALSE(panel.id.empty());
    const auto bar = program->wait_titled(kBarTitle, 5000ms);
    ASSERT_TRUE(bar) << program->output();

    // Home stops the play at the start; two steps forward show the first two pictures the log drew.
    ASSERT_TRUE(x.key(*bar, {"Home"}));
    std::size_t at = 0;
    QImage previous;
    for (int n = 0; n < 2; ++n) {
        const auto next = player.next_change(at);
        ASSERT_TRUE(next);
        at = *next;
        player.seek(at);
        const QImage expected = player.panel_state().display;
        ASSERT_FALSE(expected.isNull());
        EXPECT_NE(expected, previous);
        ASSERT_TRUE(x.key(*bar, {"Right"}));
        save_artifact(QStringLiteral("replay-bar-change%1").arg(n + 1), wait_display(panel, 1, expected));
        previous = expected;
    }
    // The panel with its bar, for the user's guide.
    save_artifact(QStringLiteral("replay-bar"), x.screenshot().copy(panel.rect.united(bar->rect)));

    // Ctrl+Right from fault to fault, on the panel's window this time, until the one that lost the link:
    // each time the status line shows the new time, and at the last the lost-link frame is up.
    const QRect frame = lost_frame_box(1);
    QImage green(frame.size(), QImage::Format_RGB32);
    green.fill(kLostFrameGreen);
    bool lost = false;
    for (int n = 0; n < 8 && !lost; ++n) {
        const auto next = player.next_fault(at);
        ASSERT_TRUE(next) << "no lost link in the recorded log";
        at = *next;
        player.seek(at);
        lost = player.panel_state().lost_frame;
        ASSERT_TRUE(wait_status_gone(panel)) << "fault " << n; // the status line of the last step has gone
        const QImage before = status_line(panel);
        ASSERT_TRUE(x.key(panel, {"ctrl+Right"}));
        EXPECT_TRUE(wait_status_changed(panel, before)) << "fault " << n;
        if (lost) {
            EXPECT_TRUE(wait_filled(panel, frame, kLostFrameGreen, 3000ms));
            save_artifact(QStringLiteral("replay-bar-lost-link"), shot(panel));
        } else {
            const QImage s = wait_display(panel, 1, player.panel_state().display);
            EXPECT_NE(differing_pixels(s, frame.topLeft(), green), 0);
        }
    }
    EXPECT_TRUE(lost);
}

} // namespace zenir::e2e
