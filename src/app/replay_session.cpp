#include "replay_session.h"

#include "clock_texts.h"
#include "display_geometry.h"
#include "main_window.h"
#include "replay_log.h"
#include "replay_panels.h"
#include "replay_window.h"

#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QTimer>
#include <utility>

namespace zenir {

namespace {

QString label_text(const TForm1& form, const char* name) {
    const auto* label = form.findChild<QLabel*>(QLatin1String(name));
    return label != nullptr ? label->text() : QString();
}

} // namespace

void shut_live_actions(TForm1& form) {
    form.on_show_settings = [] {};
    form.on_show_scan = [] {};
    form.on_toggle_view = [] {};
    form.on_load_symbols = [] {};
}

ReplayPanel::ReplayPanel(TForm1& form)
    : form_(form), no_date_(label_text(form, "lblZEV_Date")), no_time_(label_text(form, "lblZEV_Time")) {}

void ReplayPanel::show(const ReplayPicture& picture) {
    if (picture.identified && picture.model != model_) {
        model_ = picture.model;
        form_.apply_layout(model_);
    }
    if (!picture.display.isNull()) {
        form_.set_display_picture(picture.display);
    } else if (model_ != 0) {
        // Before the device's identification (a step back to the log's start): the layout stays, the display
        // is empty, as right after an identification.
        QImage blank(canvas_size(model_), QImage::Format_RGB32);
        blank.fill(display_rgb(kBackgroundColor));
        form_.set_display_picture(blank);
    }
    form_.set_lost_frame_visible(picture.lost_frame);
    form_.setWindowTitle(picture.caption);
    form_.set_slave_line(picture.slave_line, picture.slave_line_visible);
    // The PC clock showed the time of the log's line.
    const ClockTexts pc = Draw_date_time(clock_time(QDateTime::fromMSecsSinceEpoch(picture.wall_ms)));
    form_.set_pc_clock(pc.date, pc.time);
    if (picture.device_date.isEmpty())
        form_.set_device_clock(no_date_, no_time_);
    else
        form_.set_device_clock(picture.device_date, picture.device_time);
}

ReplaySession::ReplaySession(TForm1& form, std::unique_ptr<ReplayPlayer> player, QObject* parent)
    : QObject(parent), form_(form), player_(std::move(player)), panel_(form), timeline_(*player_),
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
    panel_.show(player_->picture());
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
