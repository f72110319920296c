#pragma once
// The line as a session: it owns the port (BComPort1, of any kind), the reply time-out Timer1, the poll cycle
// with its link states and supervision, the devices it serves in turns (each with its display renderer and
// its signals, the main device first), the PC clock's Timer5, the wait for an unplugged
// adapter, the link monitor with the traffic log, and the settings in use with the settings-apply step. What
// happens on the line it tells the devices, whose panel states the windows show. A port that fails inside a
// poll step halts polling at once, and port_failed follows once the step has returned, so that no message box
// opens in the middle of a cycle. Every event handler catches what the cycle throws and shows it in the
// standard error box, so no exception reaches the event loop.

#include "device_session.h"
#include "line_panels.h"
#include "link_monitor.h"
#include "link_port.h"
#include "message_box.h"
#include "poll_cycle.h"
#include "replug_watch.h"
#include "reply_timer.h"
#include "settings_apply.h"

#include <QImage>
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

namespace zenir {

class Scanner;

// The status line while a pulled port is awaited.
inline const QString kWaitingForPortText = QStringLiteral("Ожидание порта %1: подключите адаптер");

// Message boxes that, while a poll step runs, are shown only once it has returned: a box runs a nested event
// loop, which must not happen in the middle of a cycle. Outside a step they are shown at once.
class AfterStepBoxes : public MessageBoxes {
public:
    AfterStepBoxes(MessageBoxes& boxes, QObject& context) : boxes_(boxes), context_(context) {}
    void notice(const QString& text, const QString& caption) override;
    void error(const QString& text) override;
    void dismiss_notice() override { boxes_.dismiss_notice(); }
    bool in_step = false;

private:
    MessageBoxes& boxes_;
    QObject& context_;
};

class LineSession : public QObject, private PollHooks {
    Q_OBJECT
public:
    // A session on the program's port, whose kind follows the entry it is opened with.
    LineSession(KeyQueue& keys, SettingsStore& store, MessageBoxes& boxes, QObject* parent = nullptr);
    // A session on a port of the caller's.
    LineSession(std::unique_ptr<ComPort> port, KeyQueue& keys, SettingsStore& store, MessageBoxes& boxes,
                QObject* parent = nullptr);
    ~LineSession() override;

    // Start-up with the settings file: Load_settings, the poll cycle's start values, then the port opened
    // and the first request sent, or the awaited adapter waited for. A failure is shown in the standard
    // error box and leaves the line without polling; an apply starts it later. `fill_port_list` fills the
    // settings window's port list first (it throws when the system lists no port); the window's side of the
    // targets (port_entries, add_port_entry, edit) must be set before.
    void start(const std::function<void()>& fill_port_list);
    // New settings from the settings window ("Применить", "OK", a scan's "Подключить"): applied at the next
    // cycle start, or at once when polling is halted or stalled. Without a port of the list nothing is
    // applied (false).
    bool apply(const Settings& wanted);
    // The awaited port is back and open: `wanted` is applied as by "Применить"; a port that is gone again by
    // then is waited for again.
    void resume(const Settings& wanted);
    // Stops the poll timer and the wait for a port, closes the port, frees the bitmaps.
    void close();

    // --traffic-log: every frame appended to `path`, rolled over at `limit` bytes (0: never); a log that
    // cannot be opened is reported once and the program goes on without it.
    void start_traffic_log(const QString& path, std::int64_t limit);
    // A bus scan borrows the port: while it runs its scanner hears the port's events.
    void lend_port_to(Scanner* scanner) { borrower_ = scanner; }
    // How long the line may still carry the reply of the request in flight (0: none in flight).
    int line_busy_ms() const;
    // The adapter of the port in use is unplugged: it is waited for (true), or it is no such port (false).
    bool wait_for_port();
    // The line settings in use.
    const LineSettings& line_in_use() const { return BComPort1.line(); }

    // The main panel's device: the address of "config" line 2.
    DeviceSession& main_device() { return *devices_.front(); }
    // A further device at `address`, polled from the next turn on, with the key queue of its panel (which
    // must live as long as the device). Nullptr when the address policy refuses the address (see
    // address_refusal).
    DeviceSession* add_device(std::uint8_t address, KeyQueue& keys);
    // Forgets a further device: its signals stop at once; a request of its in flight is finished on the wire
    // before the next device's turn. Its key queue is not used after the call.
    void remove_device(DeviceSession& device);
    // The devices served: the main device first, then in the order added.
    std::vector<DeviceSession*> devices() const;
    // The addresses the devices other than `except` poll, or poll from their next turn, the main device's
    // first.
    std::vector<std::uint8_t> addresses(const DeviceSession* except = nullptr) const;
    // Whether a device other than `except` polls `address`, or polls it from its next turn.
    bool address_in_use(std::uint8_t address, const DeviceSession* except = nullptr) const;
    // New settings from a further device's panel: the line settings for every device, the address for that
    // device only ("config" line 2 keeps the main device's address).
    bool apply(const Settings& wanted, DeviceSession& from);

    void Timer1Timer();
    void Timer5Timer();

    ComPort& port() { return BComPort1; }
    PollCycle& cycle() { return cycle_; }
    // The main device's state and renderer.
    LinkState& state() { return cycle_.state(); }
    DisplayRenderer& renderer() { return main_device().renderer(); }
    ReplyTimer& timer1() { return Timer1; }
    ReplugWatch& replug_watch() { return replug_; }
    LinkMonitor& link_monitor() { return monitor_; }
    // The settings in use and the settings-apply step's targets.
    SettingsTargets& settings() { return targets_; }

signals:
    // What happens to one device its DeviceSession tells; these are the line's own events.
    // The port failed inside a poll step and polling is halted; once per failed call, after the step.
    void port_failed();
    // The awaited port is back and open.
    void port_returned();

private:
    // PollHooks: the poll cycle's timers and the line's events.
    void timer1_stop() override;
    void timer1_restart() override;
    void timer1_start_once(int ms) override;
    void quiet_wait(int ms) override;
    void settings_apply() override;
    void show_status_line(const QString& text) override;
    void show_device_status_line(std::uint32_t device, const QString& text) override;
    void identified(const LinkState& s, const Identification& id) override;
    void link_judged(const LinkState& s, Supervision verdict) override;
    void address_taken(const LinkState& s) override;
    void display_reply(std::uint8_t model, const Frame& reply) override;
    void graphic_page_reply(const Frame& reply) override;
    void clock_reply(const Frame& reply) override;
    std::uint8_t graphic_page() const override;
    ClockTime pc_time() const override { return pc_time_; }
    void port_error_box() override;

    void connect_port();
    // The status line of every panel: the awaited port, a network link's connection.
    void tell_status(const QString& text);
    DeviceSession& make_device(DeviceId id);
    // The device whose turn it is; nullptr for one forgotten during its turn.
    DeviceSession* turn_device() const { return device(cycle_.current_device()); }
    DeviceSession* device(DeviceId id) const;
    // Adds a network entry to the recent ones; a file that may not be written through is reported.
    void remember_link(const QString& port);
    // apply() without its guard: a failing settings-apply step throws.
    bool take_settings(const Settings& wanted);
    void connect_timers();
    // Runs a handler body; anything it throws goes to the standard error box. False when it threw.
    bool guarded(const std::function<void()>& body);
    // The failures of the step that has just returned, told one by one while polling stays halted.
    void report_port_failures();

    std::unique_ptr<ComPort> port_holder_;
    ComPort& BComPort1;
    MessageBoxes& boxes_;
    AfterStepBoxes step_boxes_{boxes_, *this}; // what the settings-apply step has to say
    ReplyTimer Timer1;
    QTimer reply_tail_; // Timer1's run for the rest of a reply that has begun at the time-out
    QTimer quiet_;      // the wait for a quiet line before a request held back after a failed reply
    QTimer Timer5;
    PollCycle cycle_;
    std::vector<std::unique_ptr<DeviceSession>> devices_; // the main device first
    LinkMonitor monitor_;
    ReplugWatch replug_;
    SettingsTargets targets_;
    ClockTime pc_time_;           // the PC clock as Timer5 sampled it last
    int unreported_failures_ = 0; // port failures of the running step, told after it
    Scanner* borrower_ = nullptr;
};

} // namespace zenir
