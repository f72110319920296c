#pragma once
// The program's wiring around its line: the panels (the main window and the further ones), the settings
// window, the bus scan and the link monitor listen to the line session's signals and hand it what the
// operator asks for. It also runs the creation sequence of the main window.

#include "add_device_dialog.h"
#include "further_panels.h"
#include "line_session.h"
#include "link_monitor_window.h"
#include "message_box.h"
#include "port_list.h"
#include "scan_session.h"
#include "settings_store.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>

namespace zenir {

class TForm1;
class TForm4;

inline const QString kPortErrorText =
    QStringLiteral("Ошибка чтения/записи. Проверьте настройки соединения - клавиша F2");
inline const QString kPortErrorCaption = QStringLiteral("Ошибка!");
// Settings applied with an address that another panel shows.
inline const QString kDeviceShownCaption = QStringLiteral("Внимание");

class MainController : public QObject {
    Q_OBJECT
public:
    MainController(TForm1& form, TForm4& settings, MessageBoxes& boxes);
    ~MainController() override;

    // The creation handler of the main window, steps 1 to 10: priority, exe_dir, caption, port list,
    // Load_settings, the poll cycle's start values, open the port, caption, first request. A failure is shown
    // in the standard error box and leaves the window without polling; "Применить" starts it later.
    void FormCreate();

    // Where "config" lives (default: the program's directory) and where the port list comes from; tests
    // replace them.
    QString program_dir = QCoreApplication::applicationDirPath();
    // The settings file chosen at start (empty: "config" in program_dir) and what to tell the user about its
    // place once, before it is read.
    QString config_file;
    QString config_notice;
    std::function<std::vector<PortEntry>()> list_ports = &list_port_entries;
    // --devices: the panels of this run, the main panel's address first; empty: "config" line 2 and the
    // panels remembered in "devices".
    std::vector<std::uint8_t> run_devices;
    // Stops the poll timer, closes the port, frees the bitmaps.
    void FormCloseQuery();

    LineSession& session() { return session_; }
    PollCycle& cycle() { return session_.cycle(); }
    LinkState& state() { return session_.state(); }
    ComPort& port() { return session_.port(); }
    DisplayRenderer& renderer() { return session_.renderer(); }
    ReplyTimer& timer1() { return session_.timer1(); }
    ReplugWatch& replug_watch() { return session_.replug_watch(); }
    ScanSession& scan() { return scan_; }
    SettingsStore& store() { return store_; }
    FurtherPanels& further_panels() { return further_; }
    // The dialog of Ctrl+N, made on first use.
    AddDeviceDialog& add_device_dialog();

    // The link monitor's data (fed by the poll cycle from the start) and its window, made on first use.
    LinkMonitor& link_monitor() { return session_.link_monitor(); }
    LinkMonitorWindow& monitor_window();
    void start_traffic_log(const QString& path, std::int64_t limit = TrafficLog::kDefaultLimit) {
        session_.start_traffic_log(path, limit);
    }

private:
    void connect_form();
    // What a panel asks of the program as a whole: the settings for its device, the scan, the link monitor,
    // another panel.
    void connect_panel(PanelController& panel);
    void connect_settings_window();
    void connect_scan();
    // Ctrl+N on the panel of `from`: the dialog suggests the next address no panel shows.
    void ask_for_device(const DeviceSession& from);
    // The port list offered: the serial ports, then the network entries not among them (the one in use, the
    // one the settings file names, the recent ones).
    std::vector<PortEntry> offered_ports();
    // F2 on the panel of `device`: the settings window with the line's settings and the panel's address.
    void show_settings(DeviceSession& device);
    // Reads the port list afresh into the settings window, keeping the chosen entry. Returns whether the
    // entries changed.
    bool refresh_ports();
    // Settings handed back by the settings window or a scan for the panel of `device` (nullptr: the panel
    // closed meanwhile): put into use at the next cycle start; an address that another panel shows is
    // refused.
    void apply(const Settings& wanted, DeviceSession* device);
    // The port failed in a poll step: the operator is told, and asked to check the settings (F2).
    void port_failed();
    // The awaited port is back and open: resume as "Применить" would.
    void port_returned();

    TForm1& form_;
    TForm4& settings_;
    MessageBoxes& boxes_;
    SettingsStore store_;
    LineSession session_;
    FurtherPanels further_;
    std::unique_ptr<AddDeviceDialog> add_dialog_;
    QPointer<DeviceSession> settings_for_; // the device whose panel opened the settings window last
    std::unique_ptr<LinkMonitorWindow> monitor_window_;
    QTimer port_refresh_;               // reads the port list once a second while the settings window is open
    bool showing_port_failure_ = false; // the port-failure message is on screen
    ScanSession scan_;
};

} // namespace zenir
