#pragma once
// The replay's window side around the panel: the replay bar below it, which drives the session's play and
// moves its position, the bar's keys on the panel as well, the status line with the time of the frame on the
// display, and the link monitor (F6) on the replayed frames up to the position.

#include "link_monitor.h"
#include "link_monitor_window.h"
#include "replay_bar.h"
#include "replay_line_frames.h"
#include "replay_monitor_feed.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <memory>

namespace zenir {

class ReplayPanels;
class ReplaySession;
class TForm1;

class ReplayWindow : public QObject {
    Q_OBJECT
public:
    // The status line's first message (the replay and the lines skipped) keeps the line this long before
    // playing shows the frames' times there.
    static constexpr int kFirstMessageMs = 2000;

    ReplayWindow(TForm1& form, ReplaySession& session);
    ~ReplayWindow() override;

    // What the operator is told about the log: the replay in the status line, the lines skipped in the bar
    // until he moves on.
    void show_log_messages(const QString& status, const QString& skipped);
    // Shows the bar below the panel (the panel is shown) and plays from the start.
    void start();
    // The bar's place: under the panel, as wide as it, and on the panel's screen. It follows the panel when
    // the panel moves or takes another model's size.
    void place_bar();

    ReplayDriver& driver();
    ReplayBar& bar() { return bar_; }
    LinkMonitorWindow& monitor_window();
    // The further devices' panels: the link monitor shows their frames too, the whole line as the log has it.
    void monitor_line_with(const ReplayPanels& further);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void moved(std::size_t position);
    void toggle_monitor();
    // The monitor holds the line's records up to the bar's position.
    void follow_monitor();

    TForm1& form_;
    ReplaySession& session_;
    ReplayBar bar_;
    LinkMonitor monitor_;
    const ReplayPanels* further_ = nullptr;
    std::unique_ptr<ReplayLineFrames> line_; // made when the monitor is first shown
    std::unique_ptr<ReplayMonitorFeed> feed_;
    std::unique_ptr<LinkMonitorWindow> monitor_window_;
    QTimer monitor_follow_; // while the monitor is shown, it follows the position
    QElapsedTimer since_start_;
};

// The status line's text for the frame on the display: the log's local date and time of its record.
QString replay_frame_status(std::int64_t wall_ms);

} // namespace zenir
