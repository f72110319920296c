#pragma once
// Looking at a live link from outside: a tap on the serial port that counts and classifies the requests the
// poll cycle writes, and window hooks that count what the cycle shows. Used by the integration tests and by
// the line benchmarks, which all drive the real adapter against zenir-sim.

#include "com_port.h"
#include "panel_effect_hooks.h"
#include "poll_cycle.h"
#include "poll_hooks.h"
#include "reply_timer.h"

#include <QTimer>

#include <string>
#include <utility>
#include <vector>

namespace zenir::test {

// Every call goes on to the real port; the tap counts requests, cycles and bytes and keeps the kinds of the
// requests in order (I identification, D display read, k key write, K key and page write, C clock read, W
// clock write).
class PortTap : public ComPort {
public:
    explicit PortTap(ComPort& inner) : inner_(inner) {
        inner_.OnRxChar = [this](int n) {
            if (OnRxChar) OnRxChar(n);
        };
        inner_.OnRx80Full = [this] {
            ++rx80_full;
            if (OnRx80Full) OnRx80Full();
        };
    }
    void open() override { inner_.open(); }
    void close() override { inner_.close(); }
    bool connected() const override { return inner_.connected(); }
    void write(const std::uint8_t* d, int n) override {
        before_write();
        ++requests;
        bytes += n;
        // A cycle starts with the identification or the display read (function 4).
        if (n > 1 && d[1] == 0x04) ++cycles;
        if (keep_kinds) kinds.push_back(kind(d, n));
        inner_.write(d, n);
    }
    int read(std::uint8_t* b, int n) override {
        const int got = inner_.read(b, n);
        bytes += got;
        return got;
    }
    int input_count() override { return inner_.input_count(); }
    void discard_input() override { inner_.discard_input(); }
    void discard_queued_input() override { inner_.discard_queued_input(); }
    BaudRate reply_speed() const override { return inner_.reply_speed(); }
    void expect_rest(int line_us, int bytes) override { inner_.expect_rest(line_us, bytes); }

    static std::string kind(const std::uint8_t* f, int n) {
        if (n < 7) return "?";
        switch (f[1]) {
        case 0x04:
            return f[3] == 0x26 && f[5] == 1 ? "I" : "D";
        case 0x0F:
            return f[6] == 3 ? "K" : "k";
        case 0x03:
            return "C";
        case 0x10:
            return "W";
        }
        return "?";
    }

    long requests = 0, cycles = 0, bytes = 0, rx80_full = 0;
    bool keep_kinds = false;
    std::vector<std::string> kinds;

protected:
    // Runs before each request is counted and written.
    virtual void before_write() {}

private:
    ComPort& inner_;
};

// Timer1 on the program's reply timer, and counts of what the cycle shows. The lost-link frame is shown until
// the first good reply, as in the program.
class ProbeHooks : public PanelEffectHooks {
public:
    explicit ProbeHooks(ReplyTimer& t) : timer(t) {
        quiet.setSingleShot(true);
        quiet.setTimerType(Qt::PreciseTimer);
        QObject::connect(&quiet, &QTimer::timeout, [this] {
            if (cycle != nullptr) cycle->quiet_over();
        });
    }
    void timer1_stop() override { timer.stop(); }
    void quiet_wait(int ms) override { quiet.start(ms); }
    void timer1_restart() override { timer.start(); }
    void timer1_start_once(int ms) override { timer.start(ms); }
    void settings_apply() override {}
    void show_status_line(const QString&) override {}
    void set_caption(const QString& c) override { caption = c; }
    void set_lost_frame_visible(bool v) override {
        if (v && !lost) ++lost_events;
        if (v) ++lost_calls;
        lost = v;
    }
    void set_slave_line(const QString&, bool) override {}
    void apply_layout(std::uint8_t) override { ++layouts; }
    void draw_remote_disp(std::uint8_t, const Frame&) override { ++draws; }
    void accept_graphic_page(const Frame&) override { ++pages; }
    std::uint8_t graphic_page() const override { return 0; }
    void draw_RTC(const Frame&) override { ++clocks; }
    ClockTime pc_time() const override { return {}; }
    void port_error_box() override { ++error_boxes; }

    ReplyTimer& timer;
    QTimer quiet;               // the wait for a quiet line before a request held back
    PollCycle* cycle = nullptr; // the cycle the quiet wait ends for
    QString caption;
    bool lost = true;
    long lost_events = 0; // the frame came up over a live display
    long lost_calls = 0;  // bad replies judged while the link counts as lost
    long layouts = 0, draws = 0, pages = 0, clocks = 0, error_boxes = 0;
};

} // namespace zenir::test
