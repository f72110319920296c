#include "replay_session.h"

#include "clock_texts.h"
#include "main_window.h"
#include "replay_log.h"
#include "replay_window.h"

#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <algorithm>
#include <cmath>

namespace zenir {

namespace {

// A timer that waits long for the next record still looks at the clock this often, so that a change of
// speed or a seek takes effect soon.
constexpr int kLongestWaitMs = 250;

QString label_text(const TForm1& form, const char* name) {
    const auto* label = form.findChild<QLabel*>(QLatin1String(name));
    return label != nullptr ? label->text() : QString();
}

} // namespace

ReplayPanel::ReplayPanel(TForm1& form)
    : form_(form), no_date_(label_text(form, "lblZEV_Date")), no_time_(label_text(form, "lblZEV_Time")) {}

void ReplayPanel::show(const ReplayPicture& picture) {
    if (picture.identified && picture.model != model_) {
        model_ = picture.model;
        form_.apply_layout(model_);
    }
    if (!picture.display.isNull()) form_.set_display_picture(picture.display);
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
    : QObject(parent), form_(form), player_(std::move(player)), panel_(form) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &ReplaySession::tick);
    // Nothing to poll: the settings, the bus scan and the graphic view's switch stay shut; keys and F9 go
    // into a key queue that no cycle takes.
    form_.on_show_settings = [] {};
    form_.on_show_scan = [] {};
    form_.on_toggle_view = [] {};
    form_.on_load_symbols = [] {};
    show();
}

ReplaySession::~ReplaySession() = default;

void ReplaySession::play() {
    if (player_->position() >= player_->size()) return;
    restart_clock();
    timer_.start(0);
}

void ReplaySession::pause() {
    timer_.stop();
}

void ReplaySession::set_speed(double speed) {
    speed_ = std::max(0.0, speed);
    restart_clock();
}

void ReplaySession::seek(std::size_t position) {
    player_->seek(position);
    restart_clock();
    show();
}

void ReplaySession::restart_clock() {
    start_play_ms_ = player_->play_ms(player_->position());
    clock_.start();
}

void ReplaySession::tick() {
    ReplayPlayer& p = *player_;
    const std::size_t size = p.size(), before = p.position();
    if (speed_ <= 0) {
        p.seek(p.next_change(p.position()).value_or(size));
    } else {
        const auto now = start_play_ms_ + static_cast<std::int64_t>(std::llround(clock_.elapsed() * speed_));
        std::size_t to = p.position();
        while (to < size && p.play_ms(to + 1) <= now)
            ++to;
        if (to != p.position()) p.seek(to);
    }
    if (p.position() != before) show();
    if (p.position() >= size) {
        emit finished();
        return;
    }
    int wait = 0;
    if (speed_ > 0) {
        const auto now = start_play_ms_ + static_cast<std::int64_t>(std::llround(clock_.elapsed() * speed_));
        const double due = static_cast<double>(p.play_ms(p.position() + 1) - now) / speed_;
        wait = static_cast<int>(std::clamp(std::ceil(due), 0.0, static_cast<double>(kLongestWaitMs)));
    }
    timer_.start(wait);
}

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
    ReplaySession session(form, std::make_unique<ReplayPlayer>(log.contents, address, sheet_dir));
    // The replay bar plays the session and moves it; the link monitor follows it.
    ReplayWindow window(form, session);
    form.show();
    form.show_status_line(log.status);
    window.start();
    return QApplication::exec();
}

} // namespace zenir
