#pragma once
// A scripted serial line and a recorder of the poll cycle's effects, for driving the cycle without a window.

#include "com_port.h"
#include "panel_effect_hooks.h"
#include "poll_cycle.h"

#include <deque>
#include <string>
#include <vector>

namespace zenir::test {

using Bytes = std::vector<std::uint8_t>;

// Appends the Modbus CRC (low byte first).
Bytes with_crc(Bytes frame);

// Good replies of a device at address dev.
Bytes ident_reply(std::uint8_t dev, std::uint8_t slaves, std::uint8_t model);
Bytes display_reply(std::uint8_t dev, int disp_bytes, std::uint8_t fill = 0x20);
Bytes ack_reply(std::uint8_t dev, std::uint8_t function, std::uint8_t start, std::uint8_t quantity);
Bytes clock_reply(std::uint8_t dev, const Bytes& six);

class FakePort : public ComPort {
public:
    void open() override;
    void close() override;
    bool connected() const override { return is_open; }
    void write(const std::uint8_t* data, int count) override;
    int read(std::uint8_t* buffer, int count) override;
    int input_count() override;
    // Both drop what waits; `discards` keeps which the cycle asked for: 'A' all (the driver's buffers too),
    // 'Q' the port's queue only.
    void discard_input() override;
    void discard_queued_input() override;

    // What the cycle said of the rest of a reply that has begun: its line time in microseconds, and the
    // bytes that can decide the reply next.
    void expect_rest(int line_us, int bytes) override {
        rests.push_back(line_us);
        rest_bytes.push_back(bytes);
    }

    // The link supervision found every device silent.
    void reconnect() override { ++reconnects; }

    // Puts bytes on the line towards the master.
    void feed(const Bytes& bytes) { input.insert(input.end(), bytes.begin(), bytes.end()); }

    bool is_open = false;
    int opens = 0;
    int reconnects = 0;
    bool fail_open = false, fail_write = false, fail_read = false;
    std::vector<Bytes> written;
    std::string discards;
    std::vector<int> rests;
    std::vector<int> rest_bytes;
    std::deque<std::uint8_t> input;
};

class RecordingHooks : public PanelEffectHooks {
public:
    void timer1_stop() override {
        timer_running = false;
        if (port != nullptr) stops_after.push_back(port->written.size());
    }
    void timer1_restart() override {
        timer_running = true;
        ++timer_restarts;
        once_ms = 0;
    }
    void timer1_start_once(int ms) override {
        timer_running = true;
        once_ms = ms;
    }
    void quiet_wait(int ms) override {
        quiet_ms = ms;
        quiet_waits.push_back(ms);
    }
    void settings_apply() override;
    void show_status_line(const QString& text) override { log.push_back("status:" + text.toStdString()); }
    void set_caption(const QString& c) override { caption = c; }
    void set_lost_frame_visible(bool v) override { lost_frame = v; }
    void set_slave_line(const QString& t, bool v) override {
        slave_text = t;
        slave_visible = v;
    }
    void apply_layout(std::uint8_t model) override { log.push_back("layout:" + std::to_string(model)); }
    void draw_remote_disp(std::uint8_t m, const Frame&) override {
        log.push_back("draw:" + std::to_string(m));
        handed_over("display");
    }
    void accept_graphic_page(const Frame&) override { log.push_back("page"); }
    std::uint8_t graphic_page() const override { return page; }
    void draw_RTC(const Frame&) override {
        log.push_back("rtc");
        handed_over("clock");
    }
    ClockTime pc_time() const override { return pc; }
    void port_error_box() override { ++error_boxes; }

    LinkState* state = nullptr;
    KeyQueue* keys = nullptr;
    std::uint8_t page = 0; // the graphic page accepted last
    ClockTime pc;          // the PC clock
    FakePort* port = nullptr;
    bool timer_running = false;
    std::vector<std::size_t> stops_after; // at each stop of Timer1: how many requests had been written
    int timer_restarts = 0;
    int once_ms = 0;  // Timer1 runs once for this long (0: with the reply time-out)
    int quiet_ms = 0; // the quiet wait asked for last
    std::vector<int> quiet_waits;
    bool lost_frame = true;
    QString caption, slave_text;
    bool slave_visible = false;
    int error_boxes = 0;
    std::uint8_t apply_address = 1; // the dialog's address field
    std::vector<std::string> log;

    // Each reply handed to the panel: what, how many requests had been written by then, and the address of
    // the device whose turn it was for the call (needs `cycle`).
    struct Handover {
        std::string what;
        std::size_t written = 0;
        int turn_address = -1;
    };
    std::vector<Handover> handovers;
    const PollCycle* cycle = nullptr;

private:
    void handed_over(const char* what) {
        handovers.push_back({what, port != nullptr ? port->written.size() : 0,
                             cycle != nullptr ? cycle->turn_state().dev_id : -1});
    }
};

} // namespace zenir::test
