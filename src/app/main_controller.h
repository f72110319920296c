#pragma once
// The main window's device-link side: it owns BComPort1, Timer1, Timer5, the poll cycle with its link state
// and the display renderer, carries the cycle's effects to the window's controls, and runs the creation
// sequence of the main window. Every handler catches what the cycle throws and shows it in the standard error
// box, so no exception reaches the event loop.

#include "clock_texts.h"
#include "display_renderer.h"
#include "link_monitor.h"
#include "link_monitor_window.h"
#include "link_port.h"
#include "message_box.h"
#include "poll_cycle.h"
#include "port_list.h"
#include "replug_watch.h"
#include "scan_session.h"
#include "settings_apply.h"

#include <QCoreApplication>
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

namespace zenir {

class TForm1;
class TForm4;

inline const QString kPortErrorText =
    QStringLiteral("Ошибка чтения/записи. Проверьте настройки соединения - клавиша F2");
inline const QString kPortErrorCaption = QStringLiteral("Ошибка!");
// The status line while a pulled port is awaited.
inline const QString kWaitingForPortText = QStringLiteral("Ожидание порта %1: подключите адаптер");

class MainController : public QObject, private PollHooks {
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
    // Stops the poll timer, closes the port, frees the bitmaps.
    void FormCloseQuery();

    PollCycle& cycle() { return cycle_; }
    LinkState& state() { return cycle_.state(); }
    LinkPort& port() { return BComPort1; }
    DisplayRenderer& renderer() { return renderer_; }
    QTimer& timer1() { return Timer1; }
    ReplugWatch& replug_watch() { return replug_; }
    ScanSession& scan() { return scan_; }

    void Timer1Timer();
    void Timer5Timer();

    // The link monitor's data (fed by the poll cycle from the start) and its window, made on first use.
    LinkMonitor& link_monitor() { return monitor_; }
    LinkMonitorWindow& monitor_window();
    // --traffic-log: every frame appended to `path`; a log that cannot be opened is reported once and the
    // program goes on without it.
    void start_traffic_log(const QString& path, bool unbounded);

private:
    // PollHooks
    void timer1_stop() override;
    void timer1_restart() override;
    void timer1_start_once(int ms) override;
    void settings_apply() override;
    void show_status_line(const QString& status_text) override;
    void set_caption(const QString& caption) override;
    void set_lost_frame_visible(bool visible) override;
    void set_slave_line(const QString& text, bool visible) override;
    void apply_layout(std::uint8_t model) override;
    void draw_remote_disp(std::uint8_t model, const Frame& reply) override;
    void accept_graphic_page(const Frame& reply) override;
    std::uint8_t graphic_page() const override;
    void draw_RTC(const Frame& reply) override;
    ClockTime pc_time() const override;
    void port_error_box() override;

    // Runs a handler body; anything it throws goes to the standard error box. False when it threw.
    bool guarded(const std::function<void()>& body);
    // The port list offered: the serial ports, then the network entries not among them (the one in use, the
    // one the settings file names, the recent ones).
    std::vector<PortEntry> offered_ports();
    // The folder of the settings file in use, where the recent network entries are kept beside it.
    QString settings_dir() const;
    // Adds a network entry to the recent ones; a file that may not be written through is reported.
    void remember_port(const QString& port);
    void show_settings();
    // Reads the port list afresh into the settings window, keeping the chosen entry (and the snapshot's).
    // Returns whether the entries changed.
    bool refresh_ports();
    // "Применить": the settings window's values go into use, unless no port of the list can be applied.
    void apply_settings_window();
    // The awaited port is back and open: resume as "Применить" would, once no message box of a poll step is
    // open any more.
    void port_back();

    TForm1& form_;
    TForm4& settings_;
    MessageBoxes& boxes_;
    LinkPort BComPort1; // a serial port, or a network link for a TCP: or MBTCP: entry
    QTimer Timer1;
    QTimer reply_tail_; // Timer1's run for the rest of a reply that has begun at the time-out
    QTimer Timer5;
    DisplayRenderer renderer_;
    PollCycle cycle_;
    LinkState& s_;
    SettingsTargets targets_;
    LinkMonitor monitor_;
    std::unique_ptr<LinkMonitorWindow> monitor_window_;
    ClockTime pc_time_; // the PC clock as Timer5 sampled it last
    ReplugWatch replug_{BComPort1};
    QTimer port_refresh_;            // reads the port list once a second while the settings window is open
    bool in_port_error_box_ = false; // the halt message of a poll step is on screen (a nested event loop)
    bool resume_after_box_ = false;  // the awaited port came back while that message was on screen
    ScanSession scan_;
};

} // namespace zenir
