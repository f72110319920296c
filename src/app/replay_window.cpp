#include "replay_window.h"

#include "main_window.h"
#include "replay_panels.h"
#include "replay_session.h"
#include "window_placement.h"

#include <QDateTime>
#include <QEvent>
#include <QScreen>
#include <QWindow>
#include <algorithm>

namespace zenir {

QString replay_frame_status(std::int64_t wall_ms) {
    return QDateTime::fromMSecsSinceEpoch(wall_ms).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
}

ReplayWindow::ReplayWindow(TForm1& form, ReplaySession& session)
    : form_(form), session_(session),
      bar_(session.driver(), [this](std::size_t position) { return session_.player().wall_ms(position); }) {
    // After the session has put the picture on the panel.
    connect(&session.driver(), &ReplayDriver::moved, this, &ReplayWindow::moved);
    // The bar's keys work on the panel too; the panel's own keys reach no controller in a replay.
    form_.addActions(bar_.key_actions());
    form_.on_toggle_monitor = [this] { toggle_monitor(); };
    form_.installEventFilter(this);
    monitor_follow_.setInterval(LinkMonitorWindow::kRefreshMs);
    connect(&monitor_follow_, &QTimer::timeout, this, [this] {
        if (monitor_window_ && monitor_window_->isVisible())
            follow_monitor();
        else
            monitor_follow_.stop();
    });
}

ReplayWindow::~ReplayWindow() = default;

void ReplayWindow::show_log_messages(const QString& status, const QString& skipped) {
    form_.show_status_line(status);
    bar_.show_message(skipped);
}

void ReplayWindow::start() {
    since_start_.start();
    place_bar();
    // The bar stays above the main panel, which it belongs to.
    bar_.createWinId();
    if (form_.windowHandle() != nullptr) bar_.windowHandle()->setTransientParent(form_.windowHandle());
    bar_.show();
    // Once the bar's frame is known.
    QTimer::singleShot(0, this, [this] { place_bar(); });
    driver().play();
}

void ReplayWindow::place_bar() {
    const QRect panel = form_.frameGeometry();
    bar_.resize(std::max(panel.width(), bar_.minimumSizeHint().width()), bar_.sizeHint().height());
    const QScreen* screen = form_.screen();
    if (screen == nullptr) {
        bar_.move(panel.left(), panel.bottom() + 1);
        return;
    }
    // The frame's size (its title bar once the bar is shown), so that the whole bar lies on the screen.
    const QSize bar = bar_.frameGeometry().size();
    const PanelAndBar at = bar_below(panel, bar, screen->availableGeometry());
    bar_.move(at.bar);
    if (at.panel != panel.topLeft()) form_.move(at.panel); // comes back here, where it then stays
}

bool ReplayWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &form_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize) &&
        bar_.isVisible())
        place_bar();
    return false;
}

ReplayDriver& ReplayWindow::driver() {
    return session_.driver();
}

void ReplayWindow::moved(std::size_t) {
    // The first message stays up its while unless the operator moved the position himself.
    if (since_start_.isValid() && since_start_.elapsed() < kFirstMessageMs && driver().control().playing())
        return;
    form_.show_status_line(replay_frame_status(session_.player().panel_state().wall_ms));
}

LinkMonitorWindow& ReplayWindow::monitor_window() {
    if (!monitor_window_) monitor_window_ = std::make_unique<LinkMonitorWindow>(monitor_);
    return *monitor_window_;
}

void ReplayWindow::toggle_monitor() {
    LinkMonitorWindow& window = monitor_window();
    window.toggle();
    if (!window.isVisible()) return;
    follow_monitor();
    window.refresh();
    monitor_follow_.start();
}

void ReplayWindow::monitor_line_with(const ReplayPanels& further) {
    further_ = &further;
    feed_.reset();
    line_.reset();
}

void ReplayWindow::follow_monitor() {
    if (!feed_) {
        std::vector<const ReplayPlayer*> players{&session_.player()};
        for (std::size_t i = 0; further_ != nullptr && i < further_->count(); ++i)
            players.push_back(&further_->player(i));
        line_ = std::make_unique<ReplayLineFrames>(std::move(players));
        feed_ = std::make_unique<ReplayMonitorFeed>(monitor_, line_->frames());
    }
    feed_->follow(line_->line_position(driver().control().position()));
}

} // namespace zenir
