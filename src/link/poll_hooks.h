#pragma once
// What the poll cycle needs from the window that owns it. The main window implements these with its timers,
// labels, renderers and layout; tests implement them with a recorder.

#include <QString>
#include <cstdint>

namespace zenir {

class PollHooks {
public:
    virtual ~PollHooks() = default;

    // Timer1, the reply time-out of the request in flight.
    virtual void timer1_stop() = 0;
    virtual void timer1_restart() = 0;

    // Settings-apply branch of the cycle start: stop Timer1 and set its interval, close the port, rewrite
    // "config", set dev_id/next_dev_id and the line settings, open the port, clear apply_settings and
    // id_change, set need_ident, filter_on from the dialog, clear key_pending/key_sent and rebuild the
    // caption. Throws (EComPort or a file error) and then leaves the rest undone.
    virtual void settings_apply() = 0;

    // Status line: restart Timer4, put status_text into lblInfo and show it.
    virtual void show_status_line() = 0;

    virtual void set_caption(const QString& caption) = 0;
    // Image4, the lost-link frame over the display.
    virtual void set_lost_frame_visible(bool visible) = 0;
    // lblSlaveInfo.
    virtual void set_slave_line(const QString& text, bool visible) = 0;

    // Layout switch of the freshly identified model; ends with load_symbols.
    virtual void apply_layout() = 0;
    // A good display reply of a character model (rx_frame holds it).
    virtual void draw_remote_disp(std::uint8_t model) = 0;
    // A good display reply of the graphic model: page acceptance decides whether it is drawn.
    virtual void accept_graphic_page() = 0;
    // A good clock-read reply (rx_frame holds it).
    virtual void draw_RTC() = 0;

    // "Ошибка чтения/записи..." box after a port failure inside a poll step. Runs a nested event loop.
    virtual void port_error_box() = 0;
};

} // namespace zenir
