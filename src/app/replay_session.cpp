#include "replay_session.h"

#include "main_window.h"
#include "replay_log.h"
#include "replay_panels.h"
#include "replay_window.h"

#include <QApplication>
#include <QTimer>
#include <utility>

namespace zenir {

void shut_live_actions(TForm1& form) {
    form.on_show_settings = [] {};
    form.on_show_scan = [] {};
    form.on_toggle_view = [] {};
}

ReplaySession::ReplaySession(TForm1& form, std::unique_ptr<ReplayPlayer> player, QObject* parent)
    : QObject(parent), form_(form), player_(std::move(player)), binder_(form), timeline_(*player_),
      driver_(timeline_) {
    connect(&driver_, &ReplayDriver::moved, this, [this](std::size_t position) {
        player_->seek(position);
        show();
    });
    // Playing that stops at the log's end has finished.
    connect(&driver_, &ReplayDriver::changed, this, [this] {
        const bool playing = driver_.control().playing();
        if (std::exchange(was_playing_, playing) && !playing && player_->position() >= player_->size())
            emit finished();
    });
    shut_live_actions(form_);
    show();
    // The log is played through in pieces between the window's events: the positions to jump from, and
    // where the display changed and the link failed.
    auto* learning = new QTimer(this);
    connect(learning, &QTimer::timeout, this, [this, learning] {
        if (player_->learn(kLearningSliceMs)) learning->stop();
    });
    learning->start(0);
}

ReplaySession::~ReplaySession() = default;

void ReplaySession::show() {
    binder_.show(player_->panel_state());
    emit position_changed(player_->position());
}

int run_replay_window(const ReplayOptions& options, const QString& sheet_dir, int scale_percent,
                      std::FILE* err) {
    const ReplayLog log = read_replay_log(options.files);
    if (!report_replay_log(log, options.files, err)) return 2;
    std::optional<std::uint8_t> address;
    if (options.address != 0) address = static_cast<std::uint8_t>(options.address);
    TForm1 form;
    form.set_scale(scale_percent);
    std::unique_ptr<ReplayPlayer> player = make_replay_player(log, address, sheet_dir, options.files, err);
    if (!player) return 2;
    ReplaySession session(form, std::move(player));
    // The replay bar plays the session and moves it; the link monitor follows it.
    ReplayWindow window(form, session);
    // Without --address every device of the log has its panel, moving with the bar's.
    std::unique_ptr<ReplayPanels> further;
    // What is told about the log beyond the replay itself goes to the bar, where it is read in full.
    QString told = log.skipped;
    if (!address) {
        further = std::make_unique<ReplayPanels>(*log.index, session, sheet_dir, scale_percent,
                                                 window.bar().key_actions());
        const auto left_out = addresses_left_out(session.player().addresses(), session.player().address());
        if (!left_out.empty()) {
            print_replay_message(err, left_out_warning(left_out));
            told += (told.isEmpty() ? QString() : QStringLiteral(". ")) + left_out_status(left_out);
        }
    }
    form.show();
    window.show_log_messages(log.status, told);
    window.start();
    if (further) {
        window.monitor_line_with(*further);
        further->show(form, window.bar());
        // The main panel's closing ends the replay, as it ends the program.
        form.on_close_query = [] { QCoreApplication::quit(); };
    }
    return QApplication::exec();
}

} // namespace zenir
