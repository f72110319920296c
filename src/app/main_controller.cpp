#include "main_controller.h"

#include "config_location.h"
#include "main_window.h"
#include "network_ports.h"
#include "port_box.h"
#include "port_list.h"
#include "process_priority.h"
#include "settings_apply.h"
#include "settings_dialog.h"
#include "sheet_folder.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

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
                                   [this] { timer1_stop(); },
                                   [this] { form_.show_status_line(s_.status_text); },
                                   [this](const QString& caption) { set_caption(caption); }},
      scan_(BComPort1, cycle_, settings_, boxes_) {
    Timer1.setObjectName(QStringLiteral("Timer1"));
    Timer1.setSingleShot(true);
    Timer1.setTimerType(Qt::PreciseTimer);
    Timer1.setInterval(75);
    connect(&Timer1, &QTimer::timeout, this, &MainController::Timer1Timer);
    reply_tail_.setSingleShot(true);
    reply_tail_.setTimerType(Qt::PreciseTimer);
    connect(&reply_tail_, &QTimer::timeout, this, &MainController::Timer1Timer);

    Timer5.setObjectName(QStringLiteral("Timer5"));
    Timer5.setInterval(500);
    connect(&Timer5, &QTimer::timeout, this, &MainController::Timer5Timer);
    Timer5.start();
    // The PC time fields hold the PC's time from the start: a clock write in the first half second must not
    // carry zeros.
    Timer5Timer();

    BComPort1.setObjectName(QStringLiteral("BComPort1"));
    BComPort1.OnRxChar = [this](int count) {
        guarded([&] { scan_.scanning() ? scan_.received(count) : cycle_.BComPort1RxChar(count); });
    };
    // The 80 %-full drain has no guard of its own: a port failure there is shown like any other.
    BComPort1.OnRx80Full = [this] { guarded([&] { cycle_.BComPort1Rx80Full(); }); };

    renderer_.on_publish = [this](const QImage& picture) {
        monitor_.display_refreshed();
        form_.set_display_picture(picture);
    };
    cycle_.set_observer(&monitor_);
    // A log that fails is reported after the poll step that found it: a box inside the step would run a
    // nested event loop in the middle of the cycle.
    monitor_.log().on_report = [this](const QString& message) {
        QMetaObject::invokeMethod(
            this, [this, message] { boxes_.notice(message, QStringLiteral("Журнал обмена")); },
            Qt::QueuedConnection);
    };
    form_.on_toggle_monitor = [this] { monitor_window().toggle(); };
    form_.on_load_symbols = [this] { renderer_.load_symbols(); };
    form_.on_toggle_view = [this] { renderer_.toggle_view(); };
    form_.keys().follow(s_);
    form_.on_show_settings = [this] { show_settings(); };
    form_.on_show_scan = [this] { scan_.show_window(); };
    scan_.list_ports = [this] {
        QStringList names;
        for (const PortEntry& entry : list_ports())
            names << entry.name;
        return names;
    };
    // The scan has the port: a wait for an adapter to come back rests meanwhile, and goes on when the port in
    // use is still missing afterwards.
    scan_.on_started = [this] { replug_.stop(); };
    scan_.line_busy_ms = [this] {
        if (reply_tail_.isActive()) return reply_tail_.remainingTime();
        if (!Timer1.isActive()) return 0;
        return line_busy_ms(Timer1.remainingTime(), s_.expect_len, BComPort1.reply_speed());
    };
    scan_.wait_for_port = [this] {
        if (!port_may_return(BComPort1.line().port) || port_present(BComPort1.line().port)) return false;
        replug_.start();
        return true;
    };
    form_.on_close_query = [this] { FormCloseQuery(); };
    // A network link's connection: its events go to the status line and the traffic log, and a scan hears
    // whether the connection could be made. A request it held until the connection was up is logged when
    // it leaves; one that could not leave is not logged.
    BComPort1.on_link_note = [this](const QString& text) {
        form_.show_status_line(text);
        monitor_.link_event(text);
    };
    BComPort1.on_connection = [this](bool up, const QString& reason) {
        if (scan_.scanning()) scan_.scanner().connection(up, reason);
    };
    BComPort1.on_held_request_sent = [this](const std::uint8_t* data, int count) {
        if (!scan_.scanning()) monitor_.held_request_sent(data, count);
    };
    monitor_.request_leaves = [this] { return BComPort1.sends_now(); };
    settings_.Settings = [this] {
        guarded([&] {
            // A typed network entry joins the list first; a malformed one is refused with its own notice.
            if (take_typed_port(settings_, boxes_)) apply_settings_window();
        });
    };

    replug_.on_waiting = [this](const QString& port) {
        form_.show_status_line(kWaitingForPortText.arg(port.trimmed()));
    };
    replug_.on_back = [this] { port_back(); };
    port_refresh_.setInterval(1000);
    connect(&port_refresh_, &QTimer::timeout, this, [this] {
        if (!settings_.isVisible())
            port_refresh_.stop();
        else if (!settings_.port_list->view()->isVisible())
            refresh_ports(); // never under an open drop-down
    });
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

QString MainController::settings_dir() const {
    return QFileInfo(config_path(targets_)).absolutePath() + QLatin1Char('/');
}

std::vector<PortEntry> MainController::offered_ports() {
    std::vector<PortEntry> entries = list_ports();
    QStringList listed;
    for (const PortEntry& e : entries)
        listed << e.name;
    // After the serial ports the network entries: the one in use, the one the settings file names (with no
    // serial port at all a network link still works) and the recent ones.
    QStringList network = network_entry_of_config(config_path(targets_));
    network.prepend(BComPort1.line().port);
    network += read_recent_network_entries(settings_dir());
    const QStringList offered = with_network_entries(listed, network);
    for (const PortEntry& e : port_entries_of(offered.mid(listed.size())))
        entries.push_back(e);
    return entries;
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
            const auto ports = offered_ports();
            if (ports.empty()) throw EComPort(msg::kRegistry);
            put_port_entries(*settings_.port_list, ports, false);
            Load_settings(targets_);
        })) {
        show_file_settings(targets_);
        return;
    }
    cycle_.start_values();
    form_.dragging = 0;
    renderer_.state().first_load = 1;
    // A USB adapter that is not plugged in yet is waited for; "Применить" or its coming starts polling.
    if (port_may_return(BComPort1.line().port) && !port_present(BComPort1.line().port)) {
        replug_.start();
        return;
    }
    if (!guarded([&] { BComPort1.open(); })) return;
    remember_port(BComPort1.line().port);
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
    scan_.close();
    timer1_stop();
    replug_.stop();
    port_refresh_.stop();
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
    // Adapters come and go: the list is read afresh every time the window opens, and while it is open. A list
    // that was empty (no port at start) shows the file's settings once it has entries.
    if (!settings_.isVisible()) {
        const bool was_empty = settings_.port_list->count() == 0;
        if (refresh_ports() && was_empty && settings_.port_list->count() > 0) show_file_settings(targets_);
    }
    settings_.show();
    settings_.raise();
    settings_.activateWindow();
    port_refresh_.start();
}

bool MainController::refresh_ports() {
    QComboBox& box = *settings_.port_list;
    const QString snapped = settings_.snap_port == 255 ? QString() : box.itemText(settings_.snap_port);
    if (!put_port_entries(box, offered_ports(), true)) return false;
    if (settings_.isVisible()) {
        // "Назад" puts back the entry that was selected when the window opened, wherever it stands now.
        const int i = snapped.isEmpty() ? -1 : box.findText(snapped, Qt::MatchFixedString);
        settings_.snap_port = i < 0 ? 255 : static_cast<std::uint8_t>(i);
    }
    return true;
}

void MainController::apply_settings_window() {
    // Without a port of the list to poll on nothing is applied.
    const QString port = port_to_apply(settings_, BComPort1);
    if (port.isEmpty()) {
        boxes_.notice(kNoPortText, kNoPortCaption);
        return;
    }
    remember_port(port);
    cycle_.Settings();
}

void MainController::remember_port(const QString& port) {
    const QString refused = remember_network_port(settings_dir(), port);
    if (refused.isEmpty()) return;
    // Shown once the running step has returned, as a failing traffic log is.
    QMetaObject::invokeMethod(
        this, [this, refused] { boxes_.notice(refused, kConfigPlaceCaption); }, Qt::QueuedConnection);
}

void MainController::port_back() {
    if (in_port_error_box_) {
        // The poll step that showed the message is still running under it: close the message and resume
        // once that step has returned.
        resume_after_box_ = true;
        boxes_.dismiss_notice();
        return;
    }
    guarded([&] {
        // The list learns of the port that came back, so that the apply finds it there.
        refresh_ports();
        try {
            apply_settings_window();
        } catch (const EComPort&) {
            if (port_present(BComPort1.line().port)) throw;
            replug_.start(); // gone again in the meantime: wait on
        }
    });
}

void MainController::timer1_stop() {
    Timer1.stop();
    reply_tail_.stop();
}

void MainController::timer1_restart() {
    timer1_stop();
    Timer1.start();
}

// A separate timer, so that Timer1 keeps the configured time-out as its interval.
void MainController::timer1_start_once(int ms) {
    timer1_stop();
    reply_tail_.start(ms);
}

void MainController::settings_apply() {
    // The link starts again: so do its counters.
    monitor_.reset_stats();
    settings_apply_step(targets_);
    replug_.stop(); // a port that opened ends any wait
}

void MainController::show_status_line(const QString& status_text) {
    form_.show_status_line(status_text);
}

void MainController::set_caption(const QString& caption) {
    // Exactly the caption: tools find the window by it. Instances are told apart by the status line.
    form_.setWindowTitle(caption);
}

void MainController::set_lost_frame_visible(bool visible) {
    form_.set_lost_frame_visible(visible);
    // The link is declared lost: a network connection that stays up without answers is made afresh.
    if (visible) BComPort1.reconnect();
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
    // A port whose device went away is waited for; any other failure waits for the operator.
    if (BComPort1.gone()) replug_.start();
    const bool outer = in_port_error_box_;
    in_port_error_box_ = true;
    boxes_.notice(kPortErrorText, kPortErrorCaption);
    in_port_error_box_ = outer;
    if (!in_port_error_box_ && resume_after_box_) {
        resume_after_box_ = false;
        QMetaObject::invokeMethod(this, &MainController::port_back, Qt::QueuedConnection);
    }
}

} // namespace zenir
