#include "main_controller.h"

#include "config_location.h"
#include "main_window.h"
#include "network_ports.h"
#include "process_priority.h"
#include "settings_dialog.h"
#include "sheet_folder.h"

#include <QDir>

namespace zenir {

MainController::MainController(TForm1& form, TForm4& settings, MessageBoxes& boxes)
    : QObject(&form), form_(form), settings_(settings), boxes_(boxes),
      session_(form.key_queue(), store_, boxes_), scan_(session_.port(), session_.cycle(), boxes_) {
    connect_form();
    connect_settings_window();
    connect_scan();
}

MainController::~MainController() {
    FormCloseQuery();
}

void MainController::connect_form() {
    LineSession* s = &session_;
    DeviceSession* d = &session_.main_device();
    connect(d, &DeviceSession::identified, &form_, &TForm1::apply_layout);
    connect(d, &DeviceSession::display_changed, &form_, &TForm1::set_display_picture);
    connect(d, &DeviceSession::link_back, &form_, [this] { form_.set_lost_frame_visible(false); });
    connect(d, &DeviceSession::link_lost, &form_, [this] { form_.set_lost_frame_visible(true); });
    // Exactly the caption: tools find the window by it. Instances are told apart by the status line.
    connect(d, &DeviceSession::caption_changed, &form_, &QWidget::setWindowTitle);
    connect(d, &DeviceSession::slave_line_changed, &form_, &TForm1::set_slave_line);
    connect(d, &DeviceSession::status_text, &form_, &TForm1::show_status_line);
    connect(d, &DeviceSession::device_clock, &form_, &TForm1::set_device_clock);
    connect(s, &LineSession::status_text, &form_, &TForm1::show_status_line);
    connect(s, &LineSession::pc_clock, &form_, &TForm1::set_pc_clock);
    connect(s, &LineSession::port_failed, this, &MainController::port_failed);
    connect(s, &LineSession::port_returned, this, &MainController::port_returned);
    session_.Timer5Timer();

    form_.on_toggle_monitor = [this] { monitor_window().toggle(); };
    form_.on_load_symbols = [this] { session_.renderer().load_symbols(); };
    form_.on_toggle_view = [this] { session_.renderer().toggle_view(); };
    form_.keys().follow(session_.state());
    form_.on_show_settings = [this] { show_settings(); };
    form_.on_show_scan = [this] { scan_.show_window(); };
    form_.on_close_query = [this] { FormCloseQuery(); };
}

void MainController::connect_settings_window() {
    settings_.boxes = &boxes_;
    connect(&settings_, &TForm4::applied, this, &MainController::apply);
    SettingsTargets& t = session_.settings();
    t.port_entries = [this] { return settings_.port_entries(); };
    t.add_port_entry = [this](const QString& entry) { settings_.add_port_entry(entry); };
    t.edit = [this](const Settings& shown) { settings_.edit(shown); };
    port_refresh_.setInterval(1000);
    connect(&port_refresh_, &QTimer::timeout, this, [this] {
        if (!settings_.isVisible())
            port_refresh_.stop();
        else if (!settings_.port_list_open())
            refresh_ports(); // never under an open drop-down
    });
}

void MainController::connect_scan() {
    session_.lend_port_to(&scan_.scanner());
    scan_.port_entries = [this] { return settings_.port_entries(); };
    scan_.list_ports = [this] {
        QStringList names;
        for (const PortEntry& entry : list_ports())
            names << entry.name;
        return names;
    };
    scan_.shown_settings = [this] { return settings_.shown(); };
    // "Подключить" shows the device's settings in the settings window and applies them as "Применить" does.
    scan_.apply_settings = [this](const Settings& wanted) {
        settings_.edit(wanted);
        apply(wanted);
    };
    // The scan has the port: a wait for an adapter to come back rests meanwhile, and goes on when the port in
    // use is still missing afterwards.
    scan_.on_started = [this] { session_.replug_watch().stop(); };
    scan_.line_busy_ms = [this] { return session_.line_busy_ms(); };
    scan_.wait_for_port = [this] { return session_.wait_for_port(); };
}

std::vector<PortEntry> MainController::offered_ports() {
    std::vector<PortEntry> entries = list_ports();
    QStringList listed;
    for (const PortEntry& e : entries)
        listed << e.name;
    // After the serial ports the network entries: the one in use, the one the settings file names (with no
    // serial port at all a network link still works) and the recent ones.
    QStringList network = store_.network_entry_of_config();
    network.prepend(session_.line_in_use().port);
    network += store_.recent_links();
    const QStringList offered = with_network_entries(listed, network);
    for (const PortEntry& e : port_entries_of(offered.mid(listed.size())))
        entries.push_back(e);
    return entries;
}

void MainController::FormCreate() {
    raise_process_priority();
    LinkState& s = session_.state();
    s.exe_dir = QDir::toNativeSeparators(program_dir + QLatin1Char('/'));
    session_.renderer().set_sheet_dir(glyph_sheet_folder(program_dir));
    store_.set_config_file(config_file.isEmpty() ? s.exe_dir + kConfigFileName : config_file);
    if (!config_notice.isEmpty()) boxes_.notice(config_notice, kConfigPlaceCaption);
    form_.dragging = 0;
    session_.start([this] {
        const auto ports = offered_ports();
        if (ports.empty()) throw EComPort(msg::kRegistry);
        settings_.set_port_entries(ports, false);
    });
}

LinkMonitorWindow& MainController::monitor_window() {
    if (!monitor_window_) monitor_window_ = std::make_unique<LinkMonitorWindow>(session_.link_monitor());
    return *monitor_window_;
}

void MainController::FormCloseQuery() {
    if (monitor_window_) monitor_window_->hide();
    scan_.close();
    port_refresh_.stop();
    session_.close();
}

void MainController::show_settings() {
    // Adapters come and go: the list is read afresh every time the window opens, and while it is open. A list
    // that was empty (no port at start) shows the file's settings once it has entries.
    if (!settings_.isVisible()) {
        const bool was_empty = settings_.port_entries().isEmpty();
        if (refresh_ports() && was_empty && !settings_.port_entries().isEmpty())
            show_file_settings(session_.settings());
    }
    settings_.show();
    settings_.raise();
    settings_.activateWindow();
    port_refresh_.start();
}

bool MainController::refresh_ports() {
    try {
        return settings_.set_port_entries(offered_ports(), true);
    } catch (const MessageError& e) {
        boxes_.error(e.text());
    }
    return false;
}

void MainController::apply(const Settings& wanted) {
    session_.apply(wanted);
}

void MainController::port_failed() {
    showing_port_failure_ = true;
    boxes_.notice(kPortErrorText, kPortErrorCaption);
    showing_port_failure_ = false;
}

void MainController::port_returned() {
    // The message about the failure is out of date: it goes, and polling resumes.
    if (showing_port_failure_) boxes_.dismiss_notice();
    // The list learns of the port that came back, so that the apply finds it there.
    refresh_ports();
    session_.resume(settings_.shown());
}

} // namespace zenir
