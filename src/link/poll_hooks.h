#pragma once
// What the poll cycle needs from the line session that owns it: its timers, the settings-apply step, the
// graphic page and the PC clock, and the events of the line it reports (the session tells them to the
// devices, which make their panels' states of them); tests implement them with a recorder.

#include "frames.h"
#include "identification.h"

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

    // What happened on the line to the device whose turn it is (`s` is its link state, which has taken the
    // event in already):
    // - an identification reply (of a served model or not);
    virtual void identified(const LinkState& s, const Identification& id) = 0;
    // - the link supervision's verdict on a checked reply, LinkBack or LinkLost (a miss the filter lets pass
    //   is not told); at a line that goes down, LinkLost for every device;
    virtual void link_judged(const LinkState& s, Supervision verdict) = 0;
    // - the device polls the address it was to take over (the caption names it);
    virtual void address_taken(const LinkState& s) = 0;
    // - a good display reply of a character model, handed over once the next request has left (or the pass
    //   that took the reply in is over); the device whose turn it is, for the call, is the one that answered;
    virtual void display_reply(std::uint8_t model, const Frame& reply) = 0;
    // - a good display reply of the graphic model, at once: page acceptance decides whether it is drawn and
    //   which page the next request asks for;
    virtual void graphic_page_reply(const Frame& reply) = 0;
    // - a good clock-read reply, handed over as a display reply is.
    virtual void clock_reply(const Frame& reply) = 0;
    // The graphic page accepted last (0 = none); the key mask write asks for the one after it.
    virtual std::uint8_t graphic_page() const = 0;
    // The PC's time as last sampled, for the clock write.
    virtual ClockTime pc_time() const = 0;

    // A port failure inside a poll step (polling is halted already): the operator is to be told once the step
    // has returned; nothing may run a nested event loop here.
    virtual void port_error_box() = 0;
};

} // namespace zenir
