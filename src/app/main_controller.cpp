#include "main_controller.h"

#include "address_policy.h"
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
      session_(form.key_queue(), store_, boxes_), further_(session_, store_, boxes_),
      scan_(session_.port(), session_.cycle(), boxes_) {
    connect_form();
    connect_settings_window();
    connect_scan();
}

MainController::~MainController() {
    FormCloseQuery();
}

void MainController::connect_form() {
    auto* main_panel = new PanelController(form_, session_.main_device(), session_);
    connect_panel(*main_panel);
    LineSession* s = &session_;
    connect(s, &LineSession::port_failed, this, &MainController::port_failed);
    connect(s, &LineSession::port_returned, this, &MainController::port_returned);
    session_.Timer5Timer();
    form_.on_close_query = [this] { FormCloseQuery(); };

    further_.set_main(form_);
    further_.on_opened = [this](PanelController& panel) { connect_panel(panel); };
}

void MainController::connect_panel(PanelController& panel) {
    TForm1& form = panel.form();
    DeviceSession* device = &panel.device();
    form.on_toggle_monitor = [this] { monitor_window().toggle(); };
    form.on_show_settings = [this, device] { show_settings(*device); };
    form.on_show_scan = [this] { scan_.show_window(); };
    form.on_add_device = [this, device] { ask_for_device(*device); };
}

void MainController::connect_settings_window() {
    settings_.boxes = &boxes_;
    connect(&settings_, &TForm4::applied, this, [this](const Settings& wanted) {
        apply(wanted, settings_for_ ? settings_for_.data() : nullptr);
    });
    settings_for_ = &session_.main_device();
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
        settings_for_ = &session_.main_device();
        settings_.edit(wanted);
        apply(wanted, &session_.main_device());
    };
    // "Открыть рядом": a panel of its own for each device found that no panel shows yet.
    scan_.window().on_open_beside = [this](const std::vector<FoundDevice>& found) {
        for (const FoundDevice& device : found)
            if (address_refusal(device.address, session_.addresses()).isEmpty())
                further_.open(device.address);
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
    if (!run_devices.empty()) {
        // The main panel's address of this run stands in for "config" line 2, also when a missing file is
        // written with the start values; the run's further panels are not remembered.
        store_.stand_in_address(run_devices.front());
        session_.settings().in_use.config.address = run_devices.front();
        further_.set_remembering(false);
    }
    session_.start([this] {
        const auto ports = offered_ports();
        if (ports.empty()) throw EComPort(msg::kRegistry);
        settings_.set_port_entries(ports, false);
    });
    // The further panels open beside the main panel once it is on the screen.
    const std::vector<std::uint8_t> further =
        run_devices.empty() ? store_.devices_file().read(session_.settings().in_use.config.address)
                            : std::vector<std::uint8_t>(run_devices.begin() + 1, run_devices.end());
    QTimer::singleShot(0, this, [this, further] { further_.open_all(further); });
}

AddDeviceDialog& MainController::add_device_dialog() {
    if (!add_dialog_) {
        add_dialog_ = std::make_unique<AddDeviceDialog>();
        add_dialog_->refusal = [this](std::uint8_t address) {
            return address_refusal(address, session_.addresses());
        };
        add_dialog_->on_open = [this](std::uint8_t address) { further_.open(address); };
    }
    return *add_dialog_;
}

void MainController::ask_for_device(const DeviceSession& from) {
    add_device_dialog().ask(
        next_free_address(from.address(), +1, [this](std::uint8_t a) { return session_.address_in_use(a); }));
}

LinkMonitorWindow& MainController::monitor_window() {
    if (!monitor_window_) monitor_window_ = std::make_unique<LinkMonitorWindow>(session_.link_monitor());
    return *monitor_window_;
}

void MainController::FormCloseQuery() {
    further_.close_all();
    if (add_dialog_) add_dialog_->hide();
    if (monitor_window_) monitor_window_->hide();
    scan_.close();
    port_refresh_.stop();
    session_.close();
}

void MainController::show_settings(DeviceSession& device) {
    // Adapters come and go: the list is read afresh every time the window opens, and while it is open. A list
    // that was empty (no port at start) shows the file's settings once it has entries.
    if (!settings_.isVisible()) {
        const bool was_empty = settings_.port_entries().isEmpty();
        if (refresh_ports() && was_empty && !settings_.port_entries().isEmpty())
            show_file_settings(session_.settings());
    }
    // The window edits the line's settings with the address of the panel it was opened from; for the main
    // panel, opened from it before, it keeps what it shows.
    if (settings_for_ != &device || !device.is_main()) {
        Settings shown = settings_.shown();
        shown.config.address = device.address();
        settings_.edit(shown);
    }
    settings_for_ = &device;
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

void MainController::apply(const Settings& wanted, DeviceSession* device) {
    DeviceSession& main = session_.main_device();
    Settings taken = wanted;
    // A panel closed while the window was open: its address is nobody's, the line settings are the line's.
    if (device == nullptr) {
        taken.config.address = main.address();
        device = &main;
    }
    const auto address = static_cast<std::uint8_t>(taken.config.address);
    if (const QString refused = address_refusal(address, session_.addresses(device)); !refused.isEmpty()) {
        boxes_.notice(refused, kDeviceShownCaption);
        return;
    }
    if (device->is_main()) {
        session_.apply(taken);
    } else if (session_.apply(taken, *device)) {
        further_.readdress(*device, address);
    }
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
    // The settings window may show a further panel's address: the line resumes with the main panel's.
    Settings resumed = settings_.shown();
    if (settings_for_ != &session_.main_device()) resumed.config.address = session_.main_device().address();
    session_.resume(resumed);
}

} // namespace zenir
