#pragma once
// What the poll cycle needs from the line session that owns it: its timers, the settings-apply step, the
// renderer and the PC clock, and the places where the cycle's effects leave it (the session turns them into
// its signals); tests implement them with a recorder.

#include "frames.h"

#include <QString>
#include <cstdint>

namespace zenir {

class PollHooks {
public:
    virtual ~PollHooks() = default;

    // Timer1, the reply time-out of the request in flight.
    virtual void timer1_stop() = 0;
    virtual void timer1_restart() = 0;
    // Timer1 runs once for `ms`, for the rest of a reply that has begun; the next restart runs it with the
    // reply time-out again.
    virtual void timer1_start_once(int ms) = 0;

    // The line is to fall quiet before the next request leaves: quiet_over() is to run once, `ms` from now
    // (a new call starts the count again).
    virtual void quiet_wait(int ms) = 0;

    // Settings-apply branch of the cycle start: stop Timer1 and set its interval, close the port, rewrite
    // "config", set dev_id/next_dev_id and the line settings, open the port, clear apply_settings and
    // id_change, set need_ident, filter_on from the settings handed back, drop a queued key and rebuild the
    // caption. Throws (EComPort or a file error) and then leaves the rest undone.
    virtual void settings_apply() = 0;

    // Status line: restart Timer4, put the status text into lblInfo and show it.
    virtual void show_status_line(const QString& status_text) = 0;
    // The status line of a further device on the line (not the one whose turn it is), after new settings.
    virtual void show_device_status_line(std::uint32_t device, const QString& status_text) {
        (void)device;
        (void)status_text;
    }

    virtual void set_caption(const QString& caption) = 0;
    // Image4, the lost-link frame over the display.
    virtual void set_lost_frame_visible(bool visible) = 0;
    // lblSlaveInfo.
    virtual void set_slave_line(const QString& text, bool visible) = 0;

    // A device of a served model is identified: the display starts afresh and the layout switches; ends with
    // load_symbols.
    virtual void apply_layout(std::uint8_t model) = 0;
    // A good display reply of a character model, handed over once the next request has left (or the pass that
    // took the reply in is over); the device whose turn it is, for the call, is the one that answered.
    virtual void draw_remote_disp(std::uint8_t model, const Frame& reply) = 0;
    // A good display reply of the graphic model, at once: page acceptance decides whether it is drawn and
    // which page the next request asks for.
    virtual void accept_graphic_page(const Frame& reply) = 0;
    // The graphic page accepted last (0 = none); the key mask write asks for the one after it.
    virtual std::uint8_t graphic_page() const = 0;
    // A good clock-read reply, handed over as a display reply is.
    virtual void draw_RTC(const Frame& reply) = 0;
    // The PC's time as last sampled, for the clock write.
    virtual ClockTime pc_time() const = 0;

    // A port failure inside a poll step (polling is halted already): the operator is to be told once the step
    // has returned; nothing may run a nested event loop here.
    virtual void port_error_box() = 0;
};

} // namespace zenir
