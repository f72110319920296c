// Transactions per second of the poll cycle with the real serial adapter against zenir-sim over a pty.
//   (a) no line emulation, next to a blocking libmodbus master doing the same requests;
//   (b) the simulator pacing its bytes at 19200 and 115200 baud: share of the bytes-on-the-wire limit
//       (11 bits a character) that the cycle reaches.
#include "bcomport.h"
#include "poll_cycle.h"
#include "sim_process.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>
#include <string>

#ifdef ZENIR_HAVE_LIBMODBUS
#include <modbus/modbus.h>
#endif

using namespace zenir;

namespace {

class CountingPort : public ComPort {
public:
    explicit CountingPort(BComPort& inner) : inner_(inner) {
        inner_.OnRxChar = [this](int n) {
            if (OnRxChar) OnRxChar(n);
        };
    }
    void open() override { inner_.open(); }
    void close() override { inner_.close(); }
    bool connected() const override { return inner_.connected(); }
    void write(const std::uint8_t* d, int n) override {
        ++requests;
        bytes += n;
        inner_.write(d, n);
    }
    int read(std::uint8_t* b, int n) override {
        const int got = inner_.read(b, n);
        bytes += got;
        return got;
    }
    int input_count() override { return inner_.input_count(); }
    long requests = 0;
    long bytes = 0;

private:
    BComPort& inner_;
};

class Hooks : public PollHooks {
public:
    explicit Hooks(QTimer& t) : timer(t) {}
    void timer1_stop() override { timer.stop(); }
    void timer1_restart() override {
        timer.stop();
        timer.start();
    }
    void settings_apply() override {}
    void show_status_line() override {}
    void set_caption(const QString&) override {}
    void set_lost_frame_visible(bool v) override { lost += v ? 1 : 0; }
    void set_slave_line(const QString&, bool) override {}
    void apply_layout() override {}
    void draw_remote_disp(std::uint8_t) override {}
    void accept_graphic_page() override {}
    void draw_RTC() override {}
    void port_error_box() override { ++errors; }
    QTimer& timer;
    int lost = 0, errors = 0;
};

struct Result {
    double tps = 0;         // transactions per second
    double bytes_per_s = 0; // bytes on the wire per second (both directions)
};

// Runs the event loop as the program does: sleeping until the next event.
void run_event_loop(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

Result run_master(const std::string& port_path, double seconds) {
    QTimer timer1;
    timer1.setSingleShot(true);
    timer1.setTimerType(Qt::PreciseTimer);
    timer1.setInterval(500);
    BComPort serial;
    CountingPort port(serial);
    Hooks hooks(timer1);
    PollState s;
    PollCycle cycle(s, port, hooks);
    QObject::connect(&timer1, &QTimer::timeout, [&] { cycle.Timer1Timer(); });
    port.OnRxChar = [&](int n) { cycle.BComPort1RxChar(n); };
    serial.Port = QString::fromStdString(port_path);
    s.dev_id = s.next_dev_id = 1;
    port.open();
    cycle.Processing();
    // Warm up: identification and the first cycles.
    run_event_loop(300);
    const long r0 = port.requests, b0 = port.bytes;
    QElapsedTimer clock;
    clock.start();
    run_event_loop(static_cast<int>(seconds * 1000));
    const double t = clock.nsecsElapsed() / 1e9;
    timer1.stop();
    Result r{(port.requests - r0) / t, (port.bytes - b0) / t};
    if (hooks.errors || hooks.lost)
        std::printf("   (warning: %d port errors, %d lost-link events)\n", hooks.errors, hooks.lost);
    return r;
}

#ifdef ZENIR_HAVE_LIBMODBUS
// A plain blocking master loop doing the requests of the model's cycle.
Result run_libmodbus(const std::string& port_path, int model, double seconds) {
    modbus_t* ctx = modbus_new_rtu(port_path.c_str(), 115200, 'N', 8, 1);
    if (!ctx || modbus_set_slave(ctx, 1) != 0 || modbus_connect(ctx) != 0) {
        std::printf("   libmodbus: cannot open %s\n", port_path.c_str());
        if (ctx) modbus_free(ctx);
        return {};
    }
    modbus_set_response_timeout(ctx, 0, 500000);
    std::uint16_t regs[125];
    std::uint8_t coils[24] = {};
    long transactions = 0;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < seconds * 1000) {
        if (model == 9) {
            modbus_read_input_registers(ctx, 38, 121, regs);
            coils[20] = 1; // page request 1 in the high nibble of the third byte
            modbus_write_bits(ctx, 24, 24, coils);
            transactions += 2;
        } else if (model == 10) {
            modbus_read_input_registers(ctx, 39, 16, regs);
            modbus_read_registers(ctx, 0, 3, regs);
            transactions += 2;
        } else {
            modbus_read_input_registers(ctx, 39, model == 5 || model == 7 || model == 8 ? 40 : 16, regs);
            ++transactions;
        }
    }
    const double t = clock.nsecsElapsed() / 1e9;
    modbus_close(ctx);
    modbus_free(ctx);
    return {transactions / t, 0};
}
#endif

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
    std::printf("Poll rate against zenir-sim over a pty (%.1f s per figure)\n", seconds);

    std::printf("\n(a) no line emulation: transactions per second\n");
    std::printf("  %-6s %12s %12s %8s  goal >= 1.00x\n", "model", "zenir", "libmodbus", "ratio");
    for (int model : {1, 9, 10}) {
        Result ours, theirs;
        {
            sim::SimProcess sim({"--model", std::to_string(model), "--static"});
            ours = run_master(sim.port(), seconds);
        }
#ifdef ZENIR_HAVE_LIBMODBUS
        {
            sim::SimProcess sim({"--model", std::to_string(model), "--static"});
            theirs = run_libmodbus(sim.port(), model, seconds);
        }
#endif
        std::printf("  %-6d %12.0f %12.0f %7.2fx\n", model, ours.tps, theirs.tps,
                    theirs.tps > 0 ? ours.tps / theirs.tps : 0.0);
    }

    std::printf("\n(b) line emulation: share of the bytes-on-the-wire limit (11 bits a character)\n");
    std::printf("  %-6s %8s %10s %12s %12s %8s  goal >= 98 %%\n", "model", "baud", "tx/s", "bytes/s", "limit",
                "share");
    for (int baud : {19200, 115200}) {
        for (int model : {1, 9, 10}) {
            sim::SimProcess sim(
                {"--model", std::to_string(model), "--static", "--baud", std::to_string(baud)});
            const Result r = run_master(sim.port(), seconds);
            const double limit = baud / 11.0;
            std::printf("  %-6d %8d %10.1f %12.0f %12.0f %7.1f%%\n", model, baud, r.tps, r.bytes_per_s, limit,
                        100.0 * r.bytes_per_s / limit);
        }
    }
    return 0;
}
