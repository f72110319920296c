#include "main_controller.h"

#include "config_location.h"
#include "main_window.h"
#include "port_list.h"
#include "process_priority.h"
#include "settings_dialog.h"
#include "sheet_folder.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>

namespace zenir {

MainController::MainController(TForm1& form, TForm4& settings, MessageBoxes& boxes)
    : QObject(&form), form_(form), settings_(settings), boxes_(boxes),
      cycle_(form.key_queue(), BComPort1, *this),
      s_(cycle_.state()), targets_{s_,
                                   form.key_queue(),
                                   BComPort1,
                                   settings_,
                                   boxes_,
                                   [this](int ms) { Timer1.setInterval(ms); },
                                   [this] { Timer1.stop(); },
                                   [this] { form_.show_status_line(s_.status_text); },
                                   [this](const QString& caption) { set_caption(caption); }} {
    Timer1.setObjectName(QStringLiteral("Timer1"));
    Timer1.setSingleShot(true);
    Timer1.setTimerType(Qt::PreciseTimer);
    Timer1.setInterval(75);
    connect(&Timer1, &QTimer::timeout, this, &MainController::Timer1Timer);

    Timer5.setObjectName(QStringLiteral("Timer5"));
    Timer5.setInterval(500);
    connect(&Timer5, &QTimer::timeout, this, &MainController::Timer5Timer);
    Timer5.start();
    // The PC time fields hold the PC's time from the start: a clock write in the first half second must not
    // carry zeros.
    Timer5Timer();

    BComPort1.setObjectName(QStringLiteral("BComPort1"));
    BComPort1.OnRxChar = [this](int count) { guarded([&] { cycle_.BComPort1RxChar(count); }); };
    // The 80 %-full drain has no guard of its own: a port failure there is shown like any other.
    BComPort1.OnRx80Full = [this] { guarded([&] { cycle_.BComPort1Rx80Full(); }); };

    renderer_.on_publish = [this](const QImage& picture) {
        monitor_.display_refreshed();
        form_.set_display_picture(picture);
    };
    cycle_.set_observer(&monitor_);
    // A log that fails is reported after the poll step that found it: a box inside the step would run a
    // nested event loop in the middle of the cycle.
    monitor_.log().on_error = [this](const QString& message) {
        QMetaObject::invokeMethod(
            this, [this, message] { boxes_.notice(message, QStringLiteral("Журнал обмена")); },
            Qt::QueuedConnection);
    };
    form_.on_toggle_monitor = [this] { monitor_window().toggle(); };
    form_.on_load_symbols = [this] { renderer_.load_symbols(); };
    form_.on_toggle_view = [this] { renderer_.toggle_view(); };
    form_.keys().follow(s_);
    form_.on_show_settings = [this] { show_settings(); };
    form_.on_close_query = [this] { FormCloseQuery(); };
    settings_.Settings = [this] {
        guarded([&] {
            // Without a port of the list to poll on nothing is applied.
            if (port_to_apply(settings_, BComPort1).isEmpty())
                boxes_.notice(kNoPortText, kNoPortCaption);
            else
                cycle_.Settings();
        });
    };
}

MainController::~MainController() {
    FormCloseQuery();
}

bool MainController::guarded(const std::function<void()>& body) {
    try {
        body();
        return true;
    } catch (const MessageError& e) {
        boxes_.error(e.text());
    } catch (const std::exception& e) {
        boxes_.error(QString::fromUtf8(e.what()));
    } catch (...) {
        boxes_.error(QStringLiteral("Unknown error"));
    }
    return false;
}

void MainController::FormCreate() {
    raise_process_priority();
    s_.exe_dir = QDir::toNativeSeparators(program_dir + QLatin1Char('/'));
    renderer_.set_sheet_dir(glyph_sheet_folder(program_dir));
    targets_.config_file = config_file;
    s_.caption_base = kDefaultCaption;
    // Until a request has left, "Применить" in the dialog is what starts polling.
    cycle_.set_stalled(true);
    if (!config_notice.isEmpty()) boxes_.notice(config_notice, kConfigPlaceCaption);
    if (!guarded([&] {
            settings_.fill_ports(list_ports());
            Load_settings(targets_);
        })) {
        show_file_settings(targets_);
        return;
    }
    cycle_.start_values();
    form_.dragging = 0;
    renderer_.state().first_load = 1;
    if (!guarded([&] { BComPort1.open(); })) return;
    set_caption(window_caption(s_));
    cycle_.set_stalled(false);
    guarded([&] { cycle_.Processing(); });
}

LinkMonitorWindow& MainController::monitor_window() {
    if (!monitor_window_) monitor_window_ = std::make_unique<LinkMonitorWindow>(monitor_);
    return *monitor_window_;
}

void MainController::start_traffic_log(const QString& path, bool unbounded) {
    monitor_.log().open(path, unbounded ? 0 : TrafficLog::kDefaultLimit);
}

void MainController::FormCloseQuery() {
    if (monitor_window_) monitor_window_->hide();
    Timer1.stop();
    BComPort1.close();
    renderer_.release();
}

void MainController::Timer1Timer() {
    guarded([&] { cycle_.Timer1Timer(); });
}

void MainController::Timer5Timer() {
    pc_time_ = clock_time(QDateTime::currentDateTime());
    const auto texts = Draw_date_time(pc_time_);
    form_.set_pc_clock(texts.date, texts.time);
}

void MainController::show_settings() {
    // A start-up that found no serial port left the list empty; a port plugged in since is offered now.
    if (settings_.port_list->count() == 0) {
        try {
            settings_.fill_ports(list_ports());
            show_file_settings(targets_);
        } catch (const EComPort&) {
        }
    }
    settings_.show();
    settings_.raise();
    settings_.activateWindow();
}

void MainController::timer1_stop() {
    Timer1.stop();
}

void MainController::timer1_restart() {
    Timer1.stop();
    Timer1.start();
}

void MainController::settings_apply() {
    // The link starts again: so do its counters.
    monitor_.reset_stats();
    settings_apply_step(targets_);
}

void MainController::show_status_line(const QString& status_text) {
    form_.show_status_line(status_text);
}

void MainController::set_caption(const QString& caption) {
    // The port after the address, so that several instances are told apart in the task bar.
    form_.setWindowTitle(BComPort1.Port.isEmpty() ? caption
                                                  : caption + QStringLiteral(", ") + BComPort1.Port);
}

void MainController::set_lost_frame_visible(bool visible) {
    form_.set_lost_frame_visible(visible);
}

void MainController::set_slave_line(const QString& text, bool visible) {
    form_.set_slave_line(text, visible);
}

void MainController::apply_layout(std::uint8_t model) {
    renderer_.identified(model);
    form_.apply_layout(model);
}

void MainController::draw_remote_disp(std::uint8_t model, const Frame& reply) {
    renderer_.draw_remote_disp(model, reply);
}

void MainController::accept_graphic_page(const Frame& reply) {
    renderer_.accept_page(reply);
}

std::uint8_t MainController::graphic_page() const {
    return renderer_.state().page_no;
}

void MainController::draw_RTC(const Frame& reply) {
    const auto texts = zenir::draw_RTC(reply);
    form_.set_device_clock(texts.date, texts.time);
}

ClockTime MainController::pc_time() const {
    return pc_time_;
}

void MainController::port_error_box() {
    boxes_.notice(kPortErrorText, kPortErrorCaption);
}

} // namespace zenir
