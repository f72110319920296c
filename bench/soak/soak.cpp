// Soak test of the link: the real poll cycle (PollCycle, BComPort over a pty, the display renderer) against
// zenir-sim with random faults, for a million transactions or more. Checks and prints:
//   - no crash and no port failure;
//   - resident memory after warm-up grows by less than 1 MiB;
//   - the link returns to live (lost-link frame hidden, model identified) within one cycle of the faults
//     stopping (SIGUSR1 to the simulator), and stays clean afterwards.
//
//   zenir-soak [--transactions N] [--models 1,5,9,10] [--timeout-ms 20] [--seed S]
#include "bcomport.h"
#include "clock_texts.h"
#include "display_renderer.h"
#include "link_probe.h"
#include "poll_cycle.h"
#include "sim_process.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace zenir;

namespace {

// Resident memory of this process in KiB.
long rss_kib() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').front().toLong();
    return -1;
}

// The window's part: Timer1, the lost-link frame, and the renderer and clock texts fed with every good reply.
class Hooks : public test::ProbeHooks {
public:
    explicit Hooks(ReplyTimer& t) : ProbeHooks(t) { renderer.set_sheet_dir(QStringLiteral(ZENIR_SHEET_DIR)); }
    void apply_layout(std::uint8_t model) override {
        ProbeHooks::apply_layout(model);
        renderer.identified(model);
        renderer.load_symbols();
    }
    void draw_remote_disp(std::uint8_t model, const Frame& reply) override {
        ProbeHooks::draw_remote_disp(model, reply);
        renderer.draw_remote_disp(model, reply);
    }
    void accept_graphic_page(const Frame& reply) override {
        ProbeHooks::accept_graphic_page(reply);
        renderer.accept_page(reply);
    }
    std::uint8_t graphic_page() const override { return renderer.state().page_no; }
    void draw_RTC(const Frame& reply) override {
        ProbeHooks::draw_RTC(reply);
        clock = zenir::draw_RTC(reply).time;
    }

    DisplayRenderer renderer;
    QString clock;
};

struct Args {
    long transactions = 1000000;
    std::vector<int> models{1, 5, 9, 10};
    int timeout_ms = 20;
    unsigned seed = 1;
};

// The faults of the soak: every kind the simulator has, often enough to matter, rare enough that the link
// lives most of the time. Late replies come after the reply time-out, so they are lost replies whose bytes
// spoil the next reply as well.
std::vector<std::string> fault_args(unsigned seed, int timeout_ms) {
    return {"--drop-share",
            "0.002",
            "--seed",
            std::to_string(seed),
            "--bad-crc-every",
            "97",
            "--wrong-address-every",
            "89",
            "--surplus-every",
            "83",
            "--surplus-bytes",
            "3",
            "--late-every",
            "499",
            "--late-ms",
            std::to_string(timeout_ms + 10),
            "--garbage-every",
            "211",
            "--garbage-bytes",
            "4096"};
}

// One master: the poll cycle on the real serial adapter, driven by Qt's event loop as in the program.
class Master {
public:
    Master(const std::string& port_path, int timeout_ms) : port(serial), hooks(timer1) {
        timer1.setInterval(timeout_ms);
        QObject::connect(&timer1, &ReplyTimer::timeout, [this] {
            ++timeouts;
            event([&] { cycle.Timer1Timer(); });
        });
        port.OnRxChar = [this](int n) { event([&] { cycle.BComPort1RxChar(n); }); };
        port.OnRx80Full = [this] { event([&] { cycle.BComPort1Rx80Full(); }); };
        hooks.cycle = &cycle;
        serial.set_line({.port = QString::fromStdString(port_path), .baud = BaudRate::br115200});
        s.dev_id = 1;
        keys.settle_address(1);
        port.open();
        cycle.Processing();
    }
    ~Master() {
        timer1.stop();
        port.close();
    }

    bool live() const { return !hooks.lost && !s.need_ident && s.model != 0; }

    // Runs the event loop until `until` holds (checked after every event) or `limit_ms` passes.
    template <class F> bool run_until(F until, int limit_ms) {
        QEventLoop loop;
        stop_ = [&] {
            if (until()) loop.quit();
        };
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
        guard.start(limit_ms);
        if (!until()) loop.exec();
        stop_ = nullptr;
        return until();
    }

    KeyQueue keys;
    ReplyTimer timer1;
    BComPort serial;
    test::PortTap port;
    Hooks hooks;
    PollCycle cycle{keys, port, hooks};
    LinkState& s = cycle.state();
    long bad_replies = 0; // checks that found no good reply
    long timeouts = 0;    // reply time-outs

private:
    template <class F> void event(F&& call) {
        // An event runs at most one check: a bad one counts a miss, or shows the lost-link frame again.
        const std::uint8_t misses = s.miss_count;
        const long lost_calls = hooks.lost_calls;
        try {
            call();
        } catch (const std::exception& e) {
            ++hooks.error_boxes;
            std::fprintf(stderr, "exception: %s\n", e.what());
        }
        if (s.miss_count > misses || hooks.lost_calls > lost_calls) ++bad_replies;
        if (stop_) stop_();
    }
    std::function<void()> stop_;
};

struct Recovery {
    long cycles = -1;      // cycles started after the faults stopped until live; -1: never
    long bad_after = 0;    // bad replies in the clean cycles after recovery
    long timeouts = 0;     // reply time-outs while recovering with the faults off (a busy machine)
    bool was_lost = false; // the lost-link frame was up when the faults stopped
};

// Turns the simulator's faults off and counts the cycles the master starts until the link is live, then
// watches a few hundred clean transactions. Counting begins with the first cycle that starts once the faults
// are off for good: after the signal, and after any reply the simulator had already held back as late.
Recovery measure_recovery(Master& m, sim::SimProcess& sim, int settle_ms) {
    Recovery r;
    r.was_lost = m.hooks.lost;
    sim.signal(SIGUSR1);
    QElapsedTimer since;
    since.start();
    m.run_until([&] { return since.elapsed() >= settle_ms; }, settle_ms + 1000);
    const long c0 = m.port.cycles, timeouts0 = m.timeouts;
    // 1: live within the first whole cycle after the faults stopped.
    if (!m.run_until([&] { return m.live() && m.port.cycles > c0; }, 5000)) return r;
    r.cycles = m.port.cycles - c0;
    r.timeouts = m.timeouts - timeouts0 - (r.was_lost ? 1 : 0); // the dropped request in flight
    const long bad0 = m.bad_replies, t0 = m.port.requests;
    m.run_until([&] { return m.port.requests > t0 + 300; }, 10000);
    r.bad_after = m.bad_replies - bad0;
    sim.signal(SIGUSR1); // faults on again
    return r;
}

Args parse(int argc, char** argv) {
    Args a;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string k = argv[i], v = argv[i + 1];
        if (k == "--transactions")
            a.transactions = std::atol(v.c_str());
        else if (k == "--timeout-ms")
            a.timeout_ms = std::atoi(v.c_str());
        else if (k == "--seed")
            a.seed = static_cast<unsigned>(std::atol(v.c_str()));
        else if (k == "--models") {
            a.models.clear();
            for (const QString& p : QString::fromStdString(v).split(QLatin1Char(',')))
                a.models.push_back(p.toInt());
        } else {
            std::fprintf(stderr, "usage: zenir-soak [--transactions N] [--models 1,5,9,10] [--timeout-ms T] "
                                 "[--seed S]\n");
            std::exit(2);
        }
    }
    return a;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const Args a = parse(argc, argv);
    std::printf("Soak: %ld transactions against zenir-sim with faults, models", a.transactions);
    for (int m : a.models)
        std::printf(" %d", m);
    std::printf(", reply time-out %d ms\n", a.timeout_ms);
    std::printf("  %-5s %9s %7s %9s %8s %6s %6s %7s %9s %9s %9s\n", "model", "tx", "tx/s", "bad", "lost",
                "ident", "80%", "errors", "rss KiB", "recovery", "clean");

    bool pass = true;
    long total = 0, rss_warm = -1, rss_peak = 0, worst_recovery = 0;
    QElapsedTimer all;
    all.start();
    const long per_model = a.transactions / static_cast<long>(a.models.size());
    for (std::size_t k = 0; k < a.models.size(); ++k) {
        const int model = a.models[k];
        std::vector<std::string> args = {"--model", std::to_string(model)};
        for (auto& f : fault_args(a.seed + static_cast<unsigned>(k), a.timeout_ms))
            args.push_back(f);
        sim::SimProcess sim(args);
        Master m(sim.port(), a.timeout_ms);
        QElapsedTimer clock;
        clock.start();
        // Faults stop now and then during the run; each time the link must be live within a cycle.
        long worst = 0, clean_bad = 0, measured = 0;
        const long slice = std::max(1L, per_model / 10);
        while (m.port.requests < per_model) {
            const long target = std::min(per_model, m.port.requests + slice);
            m.run_until([&] { return m.port.requests >= target; }, 600000);
            if (!sim.running()) {
                std::printf("  simulator ended early\n");
                pass = false;
                break;
            }
            // Warm-up: the first slice of the first model (sheets loaded, canvases made, queues grown).
            if (rss_warm < 0) rss_warm = rss_kib();
            rss_peak = std::max(rss_peak, rss_kib());
            const Recovery r = measure_recovery(m, sim, a.timeout_ms + 10 + 20);
            ++measured;
            if (r.cycles < 0) worst = 99;
            worst = std::max(worst, r.cycles);
            clean_bad += r.bad_after;
        }
        const double secs = clock.nsecsElapsed() / 1e9;
        total += m.port.requests;
        worst_recovery = std::max(worst_recovery, worst);
        std::printf("  %-5d %9ld %7.0f %9ld %8ld %6ld %6ld %7ld %9ld %8ld%s %9ld\n", model, m.port.requests,
                    m.port.requests / secs, m.bad_replies, m.hooks.lost_events, m.hooks.layouts,
                    m.port.rx80_full, m.hooks.error_boxes, rss_kib(), worst, worst <= 1 ? " " : "!",
                    clean_bad);
        std::fflush(stdout);
        if (m.hooks.error_boxes || worst > 1 || clean_bad || measured == 0) pass = false;
    }

    // A link lost for certain (every reply dropped) comes back within one cycle of the faults stopping.
    std::printf("  lost link (every reply dropped), then faults off, 5 times a model:");
    for (int model : a.models) {
        sim::SimProcess sim({"--model", std::to_string(model), "--drop-share", "1"});
        Master m(sim.port(), a.timeout_ms);
        long worst = 0, late = 0;
        for (int trial = 0; trial < 5; ++trial) {
            const long c = m.port.cycles;
            m.run_until([&] { return m.hooks.lost && m.port.cycles > c + 6; }, 5000);
            const Recovery r = measure_recovery(m, sim, 0);
            worst = std::max(worst, r.cycles < 0 ? 99L : r.cycles);
            late += std::max(0L, r.timeouts);
            if (!r.was_lost || r.cycles < 0 || r.cycles > 1 || r.bad_after) pass = false;
        }
        std::printf(" model %d: %ld cycle(s)", model, worst);
        if (late) std::printf(" (%ld reply time-out(s) with faults off: machine busy)", late);
        worst_recovery = std::max(worst_recovery, worst);
        total += m.port.requests;
    }
    std::printf("\n");

    const long rss_end = rss_kib();
    const long growth = rss_end - rss_warm;
    std::printf("  transactions %ld in %.0f s (%.0f/s)\n", total, all.nsecsElapsed() / 1e9,
                total / (all.nsecsElapsed() / 1e9));
    std::printf("  resident memory: after warm-up %ld KiB, peak %ld KiB, at end %ld KiB, growth %+ld KiB "
                "(goal < 1024)\n",
                rss_warm, std::max(rss_peak, rss_end), rss_end, growth);
    std::printf("  recovery: at most %ld cycle(s) after the faults stopped (goal <= 1)\n", worst_recovery);
    if (growth >= 1024) pass = false;
    std::printf("%s\n", pass ? "PASS" : "FAIL");
    return pass ? 0 : 1;
}
