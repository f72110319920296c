// Transactions per second of the poll cycle with the real serial adapter against zenir-sim over a pty.
//   (a) no line emulation, next to a blocking libmodbus master doing the same requests of the same cycle
//       against the same simulator; the two take turns, round by round, and the medians are compared;
//   (b) the simulator pacing its bytes at 19200 and 115200 baud: share of the bytes-on-the-wire limit
//       (11 bits a character) that the cycle reaches, next to the share the blocking libmodbus loop reaches
//       against the same paced simulator (what the simulator and the pty leave to any master);
//   (m) no line emulation, the cost of the link monitor: the same master without a link observer, with the
//       program's link monitor attached and its window closed, and with the window open (offscreen,
//       refreshing itself) and the traffic log written, then the log alone and the window alone (where the
//       cost lies); alternating rounds, medians compared;
//   (n) the network links on loopback: the cycle over TCP: (RTU frames) and MBTCP: (Modbus TCP) against
//       zenir-sim --tcp / --mbtcp, next to a blocking libmodbus Modbus TCP master against --mbtcp.
// The master runs like the program: in Qt's event loop, sleeping until the next event, at the raised
// priority the program asks for.
//
// usage: zenir-bench-link [--seconds S] [--rounds N] [--part a|b|m|n|abmn] [--results FILE]
//                         [--models M,M] [--bauds B,B] [--line-rounds N]
//   --results appends "key value" lines (for bench/run's summary); --models and --bauds choose what (b)
//   measures (default 1,9,10 and 19200,115200), --line-rounds how many rounds (libmodbus, the cycle,
//   libmodbus again) it takes the median of (default 1).
#include "line_tokens.h"
#include "link_monitor_window.h"
#include "link_port.h"
#include "link_probe.h"
#include "one_core.h"
#include "poll_cycle.h"
#include "sim_process.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <vector>

#ifdef ZENIR_HAVE_LIBMODBUS
#include <modbus/modbus.h>
#endif

using namespace zenir;

namespace {

// The tap with a measuring window: it runs from the first request after the window opens to the last request
// before it closes, so that it holds whole transactions only. The line's account closes at each request:
// every reply before it has been taken in.
class CountingPort : public test::PortTap {
public:
    using PortTap::PortTap;
    bool window_open = false;
    QElapsedTimer clock;
    qint64 first_at = -1, last_at = -1;
    long first_bytes = 0, last_bytes = 0, first_requests = 0, last_requests = 0;

protected:
    void before_write() override {
        if (!window_open) return;
        if (first_at < 0) {
            first_at = clock.nsecsElapsed();
            first_bytes = bytes;
            first_requests = requests;
        }
        last_at = clock.nsecsElapsed();
        last_bytes = bytes;
        last_requests = requests;
    }
};

struct Result {
    double tps = 0;         // transactions per second
    double bytes_per_s = 0; // bytes on the wire per second (both directions)
    long failures = 0;      // transactions without a good reply
    double cpu_us = 0;      // the master's processor time (user + system) per transaction, microseconds
};

// Processor time this process has used so far (the simulator is a child and not counted), microseconds.
double cpu_now_us() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return (ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1e6 + ru.ru_utime.tv_usec + ru.ru_stime.tv_usec;
}

// Bytes on the wire of one transaction of each kind, request + reply, CRC included.
constexpr long kDisplay1 = 8 + 37, kDisplay9 = 8 + 247, kKeyPage = 12 + 8, kClock = 8 + 11;

// Runs the event loop as the program does: sleeping until the next event.
void run_event_loop(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// What watches the link while the master runs. The last two split the cost of "open + log" into its parts.
enum class Watch { None, MonitorClosed, MonitorOpenWithLog, LogOnly, WindowOnly };

// `baud`: the speed the simulator paces its line at (0: unpaced), which the master is set to as well.
Result run_master(const std::string& port_path, double seconds, Watch watch = Watch::None, int baud = 0) {
    ReplyTimer timer1;
    timer1.setInterval(500);
    LinkPort serial; // a pty path, or a network entry
    CountingPort port(serial);
    test::ProbeHooks hooks(timer1);
    KeyQueue keys;
    PollCycle cycle(keys, port, hooks);
    LinkState& s = cycle.state();
    LinkMonitor monitor;
    QTemporaryDir log_dir;
    std::unique_ptr<LinkMonitorWindow> window;
    if (watch != Watch::None) cycle.set_observer(&monitor);
    if (watch == Watch::MonitorOpenWithLog || watch == Watch::LogOnly)
        monitor.log().open(log_dir.filePath(QStringLiteral("traffic.log")));
    if (watch == Watch::MonitorOpenWithLog || watch == Watch::WindowOnly) {
        window = std::make_unique<LinkMonitorWindow>(monitor);
        window->show();
    }
    QObject::connect(&timer1, &ReplyTimer::timeout, [&] { cycle.Timer1Timer(); });
    port.OnRxChar = [&](int n) { cycle.BComPort1RxChar(n); };
    LineSettings line{.port = QString::fromStdString(port_path)};
    if (const auto speed = speed_from_token(QStringLiteral("br%1").arg(baud))) line.baud = *speed;
    serial.set_line(line);
    s.dev_id = 1;
    keys.settle_address(1);
    port.open();
    cycle.Processing();
    // Warm up: identification and the first cycles.
    run_event_loop(300);
    const long lost0 = hooks.lost_events;
    const double cpu0 = cpu_now_us();
    port.clock.start();
    port.window_open = true;
    run_event_loop(static_cast<int>(seconds * 1000));
    port.window_open = false;
    timer1.stop();
    const double cpu = cpu_now_us() - cpu0;
    const double t = (port.last_at - port.first_at) / 1e9;
    Result r;
    if (t > 0 && port.requests > 0)
        r = {(port.last_requests - port.first_requests) / t, (port.last_bytes - port.first_bytes) / t,
             hooks.lost_events - lost0, cpu / static_cast<double>(port.requests - port.first_requests)};
    if (hooks.error_boxes || hooks.lost_events)
        std::printf("   (warning: %ld port errors, %ld lost-link events)\n", hooks.error_boxes,
                    hooks.lost_events);
    return r;
}

#ifdef ZENIR_HAVE_LIBMODBUS
// A plain blocking master loop doing the requests of the model's cycle; only good replies count. A port
// "MBTCP:127.0.0.1:PORT" is reached over Modbus TCP.
Result run_libmodbus(const std::string& port_path, int model, double seconds) {
    const std::string tcp_prefix = "MBTCP:127.0.0.1:";
    modbus_t* ctx = port_path.rfind(tcp_prefix, 0) == 0
                        ? modbus_new_tcp("127.0.0.1", std::atoi(port_path.c_str() + tcp_prefix.size()))
                        : modbus_new_rtu(port_path.c_str(), 115200, 'N', 8, 1);
    if (!ctx || modbus_set_slave(ctx, 1) != 0 || modbus_connect(ctx) != 0) {
        std::printf("   libmodbus: cannot open %s\n", port_path.c_str());
        if (ctx) modbus_free(ctx);
        return {};
    }
    modbus_set_response_timeout(ctx, 0, 500000);
    std::uint16_t regs[125];
    std::uint8_t coils[24] = {};
    coils[20] = 1; // page request 1 in the high nibble of the third byte
    const int block = model == 5 || model == 7 || model == 8 ? 40 : 16;
    long good = 0, failures = 0, bytes = 0;
    auto count = [&](int rc, long wire) {
        if (rc < 0) {
            ++failures;
            return;
        }
        ++good;
        bytes += wire;
    };
    auto one_cycle = [&] {
        if (model == 9) {
            count(modbus_read_input_registers(ctx, 38, 121, regs), kDisplay9);
            count(modbus_write_bits(ctx, 24, 24, coils), kKeyPage);
        } else if (model == 10) {
            count(modbus_read_input_registers(ctx, 39, 16, regs), kDisplay1);
            count(modbus_read_registers(ctx, 0, 3, regs), kClock);
        } else {
            count(modbus_read_input_registers(ctx, 39, block, regs), 8 + 5 + 2 * block);
        }
    };
    QElapsedTimer clock;
    // Warm up as the cycle does (its identification and first cycles are not counted either): the first
    // transactions after the simulator has started are slower.
    clock.start();
    while (clock.nsecsElapsed() < 300000000)
        one_cycle();
    good = failures = bytes = 0;
    const double cpu0 = cpu_now_us();
    clock.start();
    const qint64 until = static_cast<qint64>(seconds * 1e9);
    while (clock.nsecsElapsed() < until)
        one_cycle();
    const double t = clock.nsecsElapsed() / 1e9;
    const double cpu = cpu_now_us() - cpu0;
    modbus_close(ctx);
    modbus_free(ctx);
    if (failures) std::printf("   (libmodbus: %ld failed transactions)\n", failures);
    return {good / t, bytes / t, failures,
            good + failures > 0 ? cpu / static_cast<double>(good + failures) : 0};
}
#else
Result run_libmodbus(const std::string&, int, double) {
    return {};
}
#endif

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const auto n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::vector<std::string> sim_args(int model, int baud) {
    std::vector<std::string> a{"--model", std::to_string(model), "--static"};
    if (baud) a.insert(a.end(), {"--baud", std::to_string(baud)});
    return a;
}

FILE* g_results = nullptr;
void record(const std::string& key, double value) {
    if (g_results) std::fprintf(g_results, "%s %.6g\n", key.c_str(), value);
}

void part_a(double seconds, int rounds) {
    const OneCore core;
    std::printf(
        "\n(a) no line emulation: transactions per second (median of %d alternating rounds of %.1f s, "
        "master and simulator on core %d)\n",
        rounds, seconds, core.cpu());
    std::printf("  %-6s %12s %12s %8s %14s %14s  goal >= 1.00x\n", "model", "zenir", "libmodbus", "ratio",
                "zenir CPU/tx", "libmodbus CPU/tx");
    for (int model : {1, 9, 10}) {
        std::vector<double> ours, theirs, ours_cpu, theirs_cpu;
        for (int round = 0; round < rounds; ++round) {
            {
                sim::SimProcess sim(sim_args(model, 0));
                const Result r = run_master(sim.port(), seconds);
                ours.push_back(r.tps);
                ours_cpu.push_back(r.cpu_us);
            }
            {
                sim::SimProcess sim(sim_args(model, 0));
                const Result r = run_libmodbus(sim.port(), model, seconds);
                theirs.push_back(r.tps);
                theirs_cpu.push_back(r.cpu_us);
            }
        }
        const double o = median(ours), t = median(theirs);
        const double ratio = t > 0 ? o / t : 0.0;
        std::printf("  %-6d %12.0f %12.0f %7.2fx %11.1f us %13.1f us\n", model, o, t, ratio, median(ours_cpu),
                    median(theirs_cpu));
        record("link.raw.m" + std::to_string(model) + ".zenir_cpu_us", median(ours_cpu));
        record("link.raw.m" + std::to_string(model) + ".libmodbus_cpu_us", median(theirs_cpu));
        const std::string key = "link.raw.m" + std::to_string(model);
        record(key + ".zenir_tps", o);
        record(key + ".libmodbus_tps", t);
        record(key + ".ratio", ratio);
    }
}

// The master's turnaround as the simulator saw it: microseconds from a reply's last byte to the next
// request, median and 90th percentile of the figures in the gap log.
struct Turnaround {
    double median_us = 0, p90_us = 0, mean_us = 0;
};
Turnaround read_gap_log(const QString& path) {
    std::vector<double> gaps;
    if (std::FILE* f = std::fopen(path.toLocal8Bit().constData(), "r")) {
        long long us = 0;
        while (std::fscanf(f, "%lld", &us) == 1)
            gaps.push_back(static_cast<double>(us));
        std::fclose(f);
    }
    if (gaps.empty()) return {};
    std::sort(gaps.begin(), gaps.end());
    double sum = 0;
    for (double g : gaps)
        sum += g;
    return {median(gaps), gaps[gaps.size() * 9 / 10], sum / static_cast<double>(gaps.size())};
}

// Which models and speeds part (b) measures, and how many times each pair of runs is repeated (alternating,
// median taken): a comparison at one speed can be run side by side several times without the rest.
struct LineChoice {
    std::vector<int> models{1, 9, 10};
    std::vector<int> bauds{19200, 115200};
    int rounds = 1;
};

std::vector<int> int_list(const std::string& text) {
    std::vector<int> values;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t comma = std::min(text.find(',', at), text.size());
        if (const int v = std::atoi(text.substr(at, comma - at).c_str()); v > 0) values.push_back(v);
        at = comma + 1;
    }
    return values;
}

// How far below 1 the median of `rounds` paired ratios may fall for two masters that are equally fast: two
// standard errors of that median. One run's noise comes from libmodbus against itself in the same rounds
// (the spread of the ratios of its two runs, a robust estimate); a paired ratio compares one run with the
// mean of two, hence 1.5 runs' variance, and a median's error is 1.25 times a mean's. Returns 1 (no
// allowance) when there are too few rounds to tell.
double equal_speed_floor(const std::vector<double>& control, std::size_t rounds) {
    if (control.size() < 3 || rounds < 3) return 1.0;
    std::vector<double> logs, deviations;
    for (double c : control)
        logs.push_back(std::log(c));
    const double centre = median(logs);
    for (double l : logs)
        deviations.push_back(std::abs(l - centre));
    const double one_run = 1.4826 * median(deviations) / std::sqrt(2.0);
    const double error = 1.2533 * one_run * std::sqrt(1.5) / std::sqrt(static_cast<double>(rounds));
    return std::exp(-2.0 * error);
}

void part_b(double seconds, const LineChoice& choice) {
    std::printf(
        "\n(b) line emulation: share of the bytes-on-the-wire limit (11 bits a character), and the "
        "master's turnaround (reply's last byte to the next request, median / 90th percentile / "
        "mean). Each round runs libmodbus, the cycle, libmodbus again; paired: the cycle's share over "
        "the mean of the two beside it; floor: where an equally fast master's paired figure may still "
        "fall (libmodbus against itself in the same rounds); CPU/tx: each master's processor time per "
        "transaction, the cycle's next to libmodbus's%s\n",
        choice.rounds > 1 ? "; medians of the rounds" : "");
    std::printf("  %-6s %8s %10s %10s %10s %8s %10s %7s %7s %24s %24s %15s  goal >= 98 %%\n", "model", "baud",
                "tx/s", "bytes/s", "limit", "share", "libmodbus", "paired", "floor", "turnaround us",
                "libmodbus us", "CPU/tx us (lm)");
    const QTemporaryDir gaps_dir;
    for (int baud : choice.bauds) {
        for (int model : choice.models) {
            std::vector<double> tps, bytes, ref_bytes, ratios, control, gaps[3], ref_gaps[3], cpu, ref_cpu;
            std::vector<double> cpu_ratios, cpu_control; // the processor time's, paired as the shares are
            auto add_gaps = [](std::vector<double>* to, const Turnaround& t) {
                to[0].push_back(t.median_us);
                to[1].push_back(t.p90_us);
                to[2].push_back(t.mean_us);
            };
            for (int round = 0; round < choice.rounds; ++round) {
                // One master against a simulator of its own, the simulator logging its turnarounds.
                auto run = [&](const char* who, const std::function<Result(const std::string&)>& master,
                               std::vector<double>* to_gaps) {
                    const QString log = gaps_dir.filePath(QStringLiteral("%1-%2-%3-%4")
                                                              .arg(QLatin1String(who))
                                                              .arg(baud)
                                                              .arg(model)
                                                              .arg(round));
                    auto args = sim_args(model, baud);
                    args.insert(args.end(), {"--gap-log", log.toStdString()});
                    Result r;
                    {
                        sim::SimProcess sim(args);
                        r = master(sim.port());
                    }
                    add_gaps(to_gaps, read_gap_log(log));
                    return r;
                };
                const auto libmodbus = [&](const std::string& port) {
                    return run_libmodbus(port, model, seconds);
                };
                // The cycle runs between two libmodbus runs: a machine that grows busier or quieter during
                // the round, or a slot that favours whoever runs first, weighs on both sides alike.
                const Result before = run("libmodbus-a", libmodbus, ref_gaps);
                const Result r = run(
                    "zenir",
                    [&](const std::string& port) { return run_master(port, seconds, Watch::None, baud); },
                    gaps);
                const Result after = run("libmodbus-b", libmodbus, ref_gaps);
                tps.push_back(r.tps);
                bytes.push_back(r.bytes_per_s);
                cpu.push_back(r.cpu_us);
                ref_cpu.push_back(before.cpu_us);
                ref_cpu.push_back(after.cpu_us);
                ref_bytes.push_back(before.bytes_per_s);
                ref_bytes.push_back(after.bytes_per_s);
                if (before.cpu_us > 0 && after.cpu_us > 0) {
                    cpu_ratios.push_back(2 * r.cpu_us / (before.cpu_us + after.cpu_us));
                    cpu_control.push_back(before.cpu_us / after.cpu_us);
                }
                if (before.bytes_per_s > 0 && after.bytes_per_s > 0) {
                    ratios.push_back(2 * r.bytes_per_s / (before.bytes_per_s + after.bytes_per_s));
                    control.push_back(before.bytes_per_s / after.bytes_per_s);
                }
            }
            const double limit = baud / 11.0;
            const double share = median(bytes) / limit, ref_share = median(ref_bytes) / limit;
            const double floor = equal_speed_floor(control, ratios.size());
            std::printf("  %-6d %8d %10.1f %10.0f %10.0f %7.1f%% %9.1f%% %6.3fx %6.3fx %6.0f / %6.0f / %6.0f "
                        "%6.0f / %6.0f / %6.0f %7.1f / %5.1f\n",
                        model, baud, median(tps), median(bytes), limit, 100.0 * share, 100.0 * ref_share,
                        median(ratios), floor, median(gaps[0]), median(gaps[1]), median(gaps[2]),
                        median(ref_gaps[0]), median(ref_gaps[1]), median(ref_gaps[2]), median(cpu),
                        median(ref_cpu));
            const std::string key = "link.line.b" + std::to_string(baud) + ".m" + std::to_string(model);
            record(key + ".share", share);
            record(key + ".libmodbus_share", ref_share);
            if (!ratios.empty()) {
                record(key + ".paired_ratio", median(ratios));
                record(key + ".paired_floor", floor);
                record(key + ".control_ratio", median(control));
            }
            record(key + ".cpu_us", median(cpu));
            if (!cpu_ratios.empty()) {
                // Where an equally costly master's paired figure may still rise: the floor's mirror.
                record(key + ".cpu_paired_ratio", median(cpu_ratios));
                record(key + ".cpu_paired_ceiling", 1.0 / equal_speed_floor(cpu_control, cpu_ratios.size()));
            }
            record(key + ".libmodbus_cpu_us", median(ref_cpu));
            record(key + ".turnaround_us", median(gaps[0]));
            record(key + ".libmodbus_turnaround_us", median(ref_gaps[0]));
        }
    }
}

void part_m(double seconds, int rounds) {
    const OneCore core;
    std::printf(
        "\n(m) link monitor: transactions per second without it, attached with its window closed, and "
        "with its window open and the traffic log on; then the log alone and the open window alone "
        "(median of %d alternating rounds of %.1f s)\n",
        rounds, seconds);
    std::printf("  %-6s %12s %12s %12s %8s %8s %8s %8s  goals closed >= 0.97x, open >= 0.90x\n", "model",
                "none", "closed", "open+log", "closed", "open", "log", "window");
    for (int model : {1, 9}) {
        std::vector<double> tps[5];
        for (int round = 0; round < rounds; ++round)
            for (int arm = 0; arm < 5; ++arm) {
                sim::SimProcess sim(sim_args(model, 0));
                tps[arm].push_back(run_master(sim.port(), seconds, static_cast<Watch>(arm)).tps);
            }
        const double none = median(tps[0]), closed = median(tps[1]), open = median(tps[2]);
        auto ratio = [none](double tps) { return none > 0 ? tps / none : 0; };
        const double closed_ratio = ratio(closed), open_ratio = ratio(open);
        std::printf("  %-6d %12.0f %12.0f %12.0f %7.2fx %7.2fx %7.2fx %7.2fx\n", model, none, closed, open,
                    closed_ratio, open_ratio, ratio(median(tps[3])), ratio(median(tps[4])));
        const std::string key = "monitor.m" + std::to_string(model);
        record(key + ".none_tps", none);
        record(key + ".closed_ratio", closed_ratio);
        record(key + ".open_ratio", open_ratio);
    }
}

// Round by round, like (a): our cycle over both kinds of network link and the libmodbus TCP master.
void part_n(double seconds, int rounds) {
    const OneCore core;
    std::printf("\n(n) network links on loopback: transactions per second (median of %d rounds of %.1f s, "
                "core %d)\n",
                rounds, seconds, core.cpu());
    std::printf("  %-6s %12s %12s %14s %9s %9s  goal >= 1.00x\n", "model", "zenir TCP", "zenir MBTCP",
                "libmodbus TCP", "ratio", "ratio");
    for (int model : {1, 9, 10}) {
        std::vector<double> rtu, mb, ref;
        for (int round = 0; round < rounds; ++round) {
            for (const char* kind : {"--tcp", "--mbtcp"}) {
                std::vector<std::string> args = sim_args(model, 0);
                args.insert(args.end(), {kind, "0"});
                sim::SimProcess sim(args);
                (kind[2] == 't' ? rtu : mb).push_back(run_master(sim.port(), seconds).tps);
            }
            std::vector<std::string> args = sim_args(model, 0);
            args.insert(args.end(), {"--mbtcp", "0"});
            sim::SimProcess sim(args);
            ref.push_back(run_libmodbus(sim.port(), model, seconds).tps);
        }
        const double r = median(rtu), m = median(mb), l = median(ref);
        std::printf("  %-6d %12.0f %12.0f %14.0f %8.2fx %8.2fx\n", model, r, m, l, l > 0 ? r / l : 0.0,
                    l > 0 ? m / l : 0.0);
        const std::string key = "link.net.m" + std::to_string(model);
        record(key + ".tcp_tps", r);
        record(key + ".mbtcp_tps", m);
        record(key + ".libmodbus_tps", l);
        record(key + ".tcp_ratio", l > 0 ? r / l : 0.0);
        record(key + ".mbtcp_ratio", l > 0 ? m / l : 0.0);
    }
}

// The offscreen platform says after every change of a window's size hints that it does not pass them on;
// the report keeps that one message out and every other message of Qt in.
QtMessageHandler g_default_handler = nullptr;
void without_size_hint_notes(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg && message == QLatin1String("This plugin does not support propagateSizeHints()"))
        return;
    g_default_handler(type, context, message);
}

} // namespace

int main(int argc, char** argv) {
    // The monitor's window is drawn off the screen: the benchmark needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    g_default_handler = qInstallMessageHandler(without_size_hint_notes);
    QApplication app(argc, argv);
    // The window keeps its place in the user's settings; the benchmark's windows keep theirs in a scratch
    // place.
    const QTemporaryDir settings_dir;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings_dir.path());
    double seconds = 3.0;
    int rounds = 3;
    std::string part = "abn";
    LineChoice line_choice;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i], value = argv[i + 1];
        if (name == "--seconds")
            seconds = std::atof(value.c_str());
        else if (name == "--rounds")
            rounds = std::max(1, std::atoi(value.c_str()));
        else if (name == "--part")
            part = value;
        else if (name == "--models")
            line_choice.models = int_list(value);
        else if (name == "--bauds")
            line_choice.bauds = int_list(value);
        else if (name == "--line-rounds")
            line_choice.rounds = std::max(1, std::atoi(value.c_str()));
        else if (name == "--results")
            g_results = std::fopen(value.c_str(), "a");
        else {
            std::fprintf(stderr,
                         "usage: %s [--seconds S] [--rounds N] [--part a|b|m|n|abmn] [--results FILE] "
                         "[--models M,M] [--bauds B,B] [--line-rounds N]\n",
                         argv[0]);
            return 2;
        }
    }
    // The program raises its own priority at start; so does this master (a no-op without the privilege).
    (void)setpriority(PRIO_PROCESS, 0, -10);
    std::printf("Poll rate against zenir-sim over a pty (%.1f s per figure)\n", seconds);
    if (part.find('a') != std::string::npos) part_a(seconds, rounds);
    if (part.find('b') != std::string::npos) part_b(seconds, line_choice);
    if (part.find('m') != std::string::npos) part_m(seconds, rounds);
    if (part.find('n') != std::string::npos) part_n(seconds, rounds);
    if (g_results) std::fclose(g_results);
    return 0;
}
