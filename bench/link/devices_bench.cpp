// Several controllers on one line against zenir-sim with a device at each address, measured headless: the
// program's line session (one poll cycle for all devices, Timer1, the link monitor) with a device session and
// its display renderer for each panel, as the program runs them without their windows.
//   (p) two devices (models 1 and 9) on a line paced at 19200 baud: the share of the bytes-on-the-wire limit
//       and each device's share of the cycles;
//   (s) the same line with the model 9 silent from the start (time-out 100 ms): the model 1's cycle rate next
//       to its rate alone on the line;
//   (k) eight devices at 19200 baud: 100 key presses on one of them at random moments, each from the press
//       to its key write on the wire, against the turn in progress when it was pressed plus the pressed
//       device's own turn;
//   (l) devices switched off: sixteen devices at 19200 baud with eleven silent (time-out 100 ms), and three
//       with one silent at a 1000 ms time-out: the live devices' cycle rate against every device answering;
//   (d) sixteen devices at 19200 baud falling silent at once (time-out 100 ms): from the line falling silent
//       to every panel showing its lost-link frame;
//   (r) a device answering late: two devices at 115200 baud, the second answering every request 150 ms late
//       (time-out 100 ms): the first device's good replies per second against both answering in time, and
//       the second's good replies (each a late reply taken for the answer to a later request);
//   (u) one device and sixteen devices unpaced, each in a fresh process kept on one core with its simulator:
//       processor time per transaction and peak resident memory, median of alternating rounds.
//
// usage: zenir-bench-devices [--seconds S] [--presses N] [--rounds N] [--part pskldru] [--results FILE]
//   --seconds: measuring time of each figure (default 5), --presses: key presses in (k) (default 100),
//   --rounds: alternating rounds in (u) (default 5); --results appends "key value" lines (for bench/run's
//   summary).
#include "line_session.h"
#include "link_probe.h"
#include "one_core.h"
#include "recorded_boxes.h"
#include "settings_store.h"
#include "sim_process.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <vector>

using namespace zenir;

namespace {

// The line port with a tap: every request is timed and kept with its address and function; the bytes of
// both directions are counted.
class TimedTap : public test::PortTap {
public:
    explicit TimedTap(std::unique_ptr<ComPort> link) : PortTap(*link), link_(std::move(link)) {
        clock.start();
    }
    // The line session opens the tap with the line's settings: the link behind it takes them.
    void open() override {
        link_->set_line(line());
        link_->open();
    }
    struct Sent {
        qint64 at_ns;
        long bytes_before; // both directions, up to this request: every reply before it has been taken in
        std::uint8_t address, function;
        bool cycle_start; // identification or display read: a device's cycle begins
    };
    std::vector<Sent> sent;
    QElapsedTimer clock;

protected:
    void before_write() override {}

public:
    void write(const std::uint8_t* d, int n) override {
        if (n > 1) sent.push_back({clock.nsecsElapsed(), bytes, d[0], d[1], d[1] == 0x04});
        PortTap::write(d, n);
    }

private:
    std::unique_ptr<ComPort> link_;
};

// Runs the event loop as the program does: sleeping until the next event.
void run_event_loop(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

double cpu_now_us() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return (ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1e6 + ru.ru_utime.tv_usec + ru.ru_stime.tv_usec;
}

long peak_rss_kb() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss;
}

// The line session of the program on the simulator's line, the main device at address 1 and a further
// device at each other address, each with its panel's key queue and a renderer that draws every reply.
struct Line {
    QTemporaryDir dir;
    SettingsStore store;
    test::RecordedBoxes boxes;
    KeyQueue main_keys;
    std::map<std::uint8_t, std::unique_ptr<KeyQueue>> keys; // of the further devices, by address
    TimedTap* tap = nullptr;                                // owned by the session
    std::unique_ptr<LineSession> session;
    std::map<std::uint8_t, DeviceSession*> devices;

    Line(const std::string& port, const std::vector<std::uint8_t>& addresses, int baud,
         int timeout_ms = 100) {
        store.set_config_file(dir.filePath(QStringLiteral("config")));
        QFile f(store.config_file());
        if (!f.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write the settings file");
        // Splash, address, port, speed, parity, stop bits, time-out.
        f.write(QStringLiteral("1\r\n%1\r\n%2\r\nbr%3\r\npaNone\r\nsb1\r\n%4")
                    .arg(addresses.front())
                    .arg(QString::fromStdString(port))
                    .arg(baud)
                    .arg(timeout_ms)
                    .toUtf8());
        f.close();
        auto timed = std::make_unique<TimedTap>(std::make_unique<LinkPort>());
        tap = timed.get();
        session = std::make_unique<LineSession>(std::move(timed), main_keys, store, boxes);
        const QString entry = QString::fromStdString(port);
        session->settings().port_entries = [entry] { return QStringList{entry}; };
        session->start([] {});
        watch(session->main_device());
        for (std::size_t i = 1; i < addresses.size(); ++i) {
            auto& k = keys[addresses[i]];
            k = std::make_unique<KeyQueue>();
            DeviceSession* d = session->add_device(addresses[i], *k);
            if (d == nullptr) throw std::runtime_error("the line took no further device");
            watch(*d);
        }
    }
    ~Line() { session->close(); }

    // The device loads the glyph sheets itself once it is identified.
    void watch(DeviceSession& d) {
        devices[d.address()] = &d;
        d.renderer().set_sheet_dir(QStringLiteral(ZENIR_ASSETS_DIR));
    }
    KeyQueue& keys_of(std::uint8_t address) { return address == 1 ? main_keys : *keys.at(address); }
};

// What the tap saw from `from` on: bytes per second, cycles per address, transactions.
struct Window {
    double seconds = 0;
    long bytes = 0, transactions = 0; // of the whole transactions in the window
    std::map<std::uint8_t, long> cycles;
};

struct Mark {
    std::size_t sent;
    qint64 at_ns;
};
Mark mark(const TimedTap& t) {
    return {t.sent.size(), t.clock.nsecsElapsed()};
}

// From the first request after `a` to the first request after `b`: whole transactions only.
Window window(const TimedTap& t, const Mark& a, const Mark& b) {
    Window w;
    if (b.sent <= a.sent + 1) return w;
    w.seconds = (t.sent[b.sent - 1].at_ns - t.sent[a.sent].at_ns) / 1e9;
    w.bytes = t.sent[b.sent - 1].bytes_before - t.sent[a.sent].bytes_before;
    w.transactions = static_cast<long>(b.sent - 1 - a.sent);
    for (std::size_t i = a.sent; i + 1 < b.sent; ++i)
        if (t.sent[i].cycle_start) ++w.cycles[t.sent[i].address];
    return w;
}

FILE* g_results = nullptr;
void record(const std::string& key, double value) {
    if (g_results) std::fprintf(g_results, "%s %.6g\n", key.c_str(), value);
}

std::vector<std::string> sim_args(const std::vector<std::pair<int, int>>& devices, int baud,
                                  const std::vector<std::string>& more = {}) {
    std::vector<std::string> a;
    for (const auto& [address, model] : devices)
        a.insert(a.end(), {"--device", std::to_string(address) + ":" + std::to_string(model)});
    if (baud) a.insert(a.end(), {"--baud", std::to_string(baud)});
    a.insert(a.end(), more.begin(), more.end());
    return a;
}

// Bytes on the wire per second over the whole transactions of the window, requests written and replies
// read, and the cycles of each device.
struct Rate {
    double share = 0;                       // of the bytes-on-the-wire limit
    std::map<std::uint8_t, double> cycles;  // cycles per second by address
    std::map<std::uint8_t, double> of_line; // share of the line's cycles by address
};
Rate measure(Line& line, double seconds, int baud) {
    run_event_loop(1500); // identification of every device, the first cycles, a silent device judged lost
    const Mark a = mark(*line.tap);
    run_event_loop(static_cast<int>(seconds * 1000));
    const Window w = window(*line.tap, a, mark(*line.tap));
    Rate r;
    if (w.seconds <= 0) return r;
    r.share = w.bytes / w.seconds / (baud / 11.0);
    long total = 0;
    for (const auto& [address, n] : w.cycles)
        total += n;
    for (const auto& [address, n] : w.cycles) {
        r.cycles[address] = n / w.seconds;
        r.of_line[address] = total > 0 ? static_cast<double>(n) / total : 0;
    }
    return r;
}

void part_p(double seconds) {
    std::printf("\n(p) two devices on a line paced at 19200 baud: models 1 and 9 at addresses 1 and 2\n");
    sim::SimProcess sim(sim_args({{1, 1}, {2, 9}}, 19200));
    Line line(sim.port(), {1, 2}, 19200);
    Rate r = measure(line, seconds, 19200);
    std::printf(
        "  line share %.1f %% (goal >= 97 %%); cycles: model 1 %.1f %%, model 9 %.1f %% (goal 40-60 %% "
        "each)\n",
        100 * r.share, 100 * r.of_line[1], 100 * r.of_line[2]);
    record("devices.two.share", r.share);
    record("devices.two.m1_cycles", r.of_line[1]);
    record("devices.two.m9_cycles", r.of_line[2]);
}

void part_s(double seconds) {
    std::printf("\n(s) the model 1 at 19200 baud alone, and beside a model 9 silent from the start (time-out "
                "100 ms)\n");
    double alone = 0, beside = 0;
    {
        sim::SimProcess sim(sim_args({{1, 1}}, 19200));
        Line line(sim.port(), {1}, 19200);
        alone = measure(line, seconds, 19200).cycles[1];
    }
    {
        sim::SimProcess sim(sim_args({{1, 1}, {2, 9}}, 19200, {"--silence", "2:0"}));
        Line line(sim.port(), {1, 2}, 19200);
        beside = measure(line, seconds, 19200).cycles[1];
    }
    const double ratio = alone > 0 ? beside / alone : 0;
    std::printf("  model 1: %.1f cycles/s alone, %.1f beside the silent device: %.2fx (goal >= 0.85x)\n",
                alone, beside, ratio);
    record("devices.silent.alone_cps", alone);
    record("devices.silent.beside_cps", beside);
    record("devices.silent.ratio", ratio);
}

// Model 1 at addresses 1..count; the last `silent` of them switched off from the start.
std::vector<std::string> lost_args(int count, int silent) {
    std::vector<std::pair<int, int>> devices;
    std::vector<std::string> more;
    for (int a = 1; a <= count; ++a) {
        devices.push_back({a, 1});
        if (a > count - silent) more.insert(more.end(), {"--silence", std::to_string(a) + ":0"});
    }
    return sim_args(devices, 19200, more);
}

// The live devices' cycles per second each, once every silent device is judged lost.
double live_rate(int count, int silent, int timeout_ms, double seconds) {
    sim::SimProcess sim(lost_args(count, silent));
    std::vector<std::uint8_t> addresses;
    for (int a = 1; a <= count; ++a)
        addresses.push_back(static_cast<std::uint8_t>(a));
    Line line(sim.port(), addresses, 19200, timeout_ms);
    // Every silent device takes its five misses before it is judged lost (bounded).
    QElapsedTimer waited;
    waited.start();
    const auto all_lost = [&] {
        for (int a = count - silent + 1; a <= count; ++a)
            if (!line.session->cycle().lost(line.devices.at(static_cast<std::uint8_t>(a))->id()))
                return false;
        return true;
    };
    while (!all_lost() && waited.elapsed() < 60000)
        run_event_loop(100);
    const Rate r = measure(line, seconds, 19200);
    double sum = 0;
    for (int a = 1; a <= count - silent; ++a)
        sum += r.cycles.count(static_cast<std::uint8_t>(a)) ? r.cycles.at(static_cast<std::uint8_t>(a)) : 0;
    return sum / (count - silent);
}

void part_l(double seconds) {
    std::printf(
        "\n(l) devices switched off (model 1 at every address, 19200 baud): the live devices' cycle rate "
        "against every device answering\n");
    struct Case {
        const char* key;
        int count, silent, timeout_ms;
    };
    for (const Case c : {Case{"devices.off11of16", 16, 11, 100}, Case{"devices.off1of3", 3, 1, 1000}}) {
        const double all = live_rate(c.count, 0, c.timeout_ms, seconds);
        const double some = live_rate(c.count, c.silent, c.timeout_ms, seconds);
        const double ratio = all > 0 ? some / all : 0;
        std::printf("  %d of %d silent, time-out %d ms: %.2f cycles/s each against %.2f with all answering: "
                    "%.2fx (goal >= 0.8x)\n",
                    c.silent, c.count, c.timeout_ms, some, all, ratio);
        record(std::string(c.key) + ".all_cps", all);
        record(std::string(c.key) + ".live_cps", some);
        record(std::string(c.key) + ".ratio", ratio);
    }
}

void part_d(int rounds) {
    constexpr int kCount = 16;
    std::printf(
        "\n(d) %d devices at 19200 baud falling silent at once (time-out 100 ms): until every panel shows "
        "its lost-link frame (worst of %d)\n",
        kCount, rounds);
    std::vector<std::pair<int, int>> devices;
    std::vector<std::uint8_t> addresses;
    std::string all;
    for (int a = 1; a <= kCount; ++a) {
        devices.push_back({a, 1});
        addresses.push_back(static_cast<std::uint8_t>(a));
        all += (all.empty() ? "" : ",") + std::to_string(a);
    }
    sim::SimProcess sim(sim_args(devices, 19200, {"--silence-on-signal", all}));
    Line line(sim.port(), addresses, 19200);
    std::map<std::uint8_t, qint64> lost_at;
    QElapsedTimer clock;
    clock.start();
    for (auto& [address, d] : line.devices)
        QObject::connect(d, &DeviceSession::link_lost, [&lost_at, &clock, a = address] {
            if (!lost_at.count(a)) lost_at[a] = clock.nsecsElapsed();
        });
    double worst_ms = 0;
    for (int round = 0; round < rounds; ++round) {
        run_event_loop(2000); // every device identified and answering
        lost_at.clear();
        const qint64 silent_at = clock.nsecsElapsed();
        sim.signal(SIGUSR2);
        for (int i = 0; i < 200 && static_cast<int>(lost_at.size()) < kCount; ++i)
            run_event_loop(50);
        qint64 last = 0;
        for (const auto& [address, at] : lost_at)
            last = std::max(last, at);
        const double ms = static_cast<int>(lost_at.size()) == kCount ? (last - silent_at) / 1e6 : 99999.0;
        std::printf("  round %d: %.0f ms\n", round + 1, ms);
        worst_ms = std::max(worst_ms, ms);
        sim.signal(SIGUSR2); // back for the next round
    }
    std::printf("  worst %.0f ms (goal <= 2000 ms)\n", worst_ms);
    record("devices.down16.ms", worst_ms);
}

// Good replies by address over a run of two model 1 devices at 115200 baud, the pty standing for a real line
// (bytes in before a request can have been answered are dropped, as on a serial port).
struct GoodReplies {
    double first_per_s = 0; // of address 1, per second of the measuring window
    long second = 0;        // of address 2, over the whole run
};
GoodReplies good_replies(const std::vector<std::string>& more, double seconds) {
    qputenv("ZENIR_PTY_LINE_TIME", "1");
    sim::SimProcess sim(sim_args({{1, 1}, {2, 1}}, 115200, more));
    Line line(sim.port(), {1, 2}, 115200);
    const LinkStats& stats = line.session->link_monitor().stats();
    run_event_loop(1500);
    const long first0 = stats.counters(1).good;
    QElapsedTimer clock;
    clock.start();
    run_event_loop(static_cast<int>(seconds * 1000));
    GoodReplies g;
    g.first_per_s = (stats.counters(1).good - first0) / (clock.nsecsElapsed() / 1e9);
    g.second = stats.counters(2).good;
    qunsetenv("ZENIR_PTY_LINE_TIME");
    return g;
}

void part_r(double seconds) {
    std::printf("\n(r) two devices at 115200 baud, the second answering every request 150 ms late (time-out "
                "100 ms)\n");
    const GoodReplies healthy = good_replies({}, seconds);
    const GoodReplies late = good_replies({"--late-address", "2", "--late-ms", "150"}, seconds);
    const double ratio = healthy.first_per_s > 0 ? late.first_per_s / healthy.first_per_s : 0;
    std::printf(
        "  first device: %.1f good replies/s beside the late one, %.1f with both in time: %.2fx (goal >= "
        "0.8x); late replies taken as good: %ld (goal 0)\n",
        late.first_per_s, healthy.first_per_s, ratio, late.second);
    record("devices.late.healthy_gps", healthy.first_per_s);
    record("devices.late.beside_gps", late.first_per_s);
    record("devices.late.ratio", ratio);
    record("devices.late.taken_good", static_cast<double>(late.second));
}

// A turn: the requests of one device in a row, from its first request to the next turn's first.
struct Turn {
    qint64 from_ns, to_ns;
    std::uint8_t address;
};
std::vector<Turn> turns(const TimedTap& t) {
    std::vector<Turn> out;
    for (std::size_t i = 0; i < t.sent.size(); ++i) {
        if (i > 0 && t.sent[i].address == t.sent[i - 1].address && !t.sent[i].cycle_start) continue;
        if (!out.empty()) out.back().to_ns = t.sent[i].at_ns;
        out.push_back({t.sent[i].at_ns, -1, t.sent[i].address});
    }
    if (!out.empty() && out.back().to_ns < 0) out.pop_back(); // not over yet
    return out;
}

void part_k(int presses) {
    constexpr std::uint8_t kFocused = 3;
    std::printf(
        "\n(k) eight devices at 19200 baud (models 1, 5, 10 in turn at addresses 1-8): %d key presses "
        "on address %d at random moments\n",
        presses, kFocused);
    std::vector<std::pair<int, int>> devices;
    std::vector<std::uint8_t> addresses;
    for (int a = 1; a <= 8; ++a) {
        devices.push_back({a, std::vector<int>{1, 5, 10}[(a - 1) % 3]});
        addresses.push_back(static_cast<std::uint8_t>(a));
    }
    sim::SimProcess sim(sim_args(devices, 19200, {"--static"}));
    Line line(sim.port(), addresses, 19200);
    run_event_loop(2000);
    KeyQueue& keys = line.keys_of(kFocused);
    auto* random = QRandomGenerator::global();
    std::vector<std::pair<qint64, std::size_t>> pressed; // press time, requests sent by then
    for (int n = 0; n < presses; ++n) {
        run_event_loop(static_cast<int>(random->bounded(10, 250)));
        pressed.push_back({line.tap->clock.nsecsElapsed(), line.tap->sent.size()});
        keys.push_key(28);
        // Until the key has been written and acknowledged (bounded).
        for (int i = 0; i < 200 && keys.key_pending(); ++i)
            run_event_loop(5);
    }
    run_event_loop(300);
    const auto all = turns(*line.tap);
    double worst_ms = 0, worst_ratio = 0, worst_bound_ms = 0;
    int reached = 0;
    for (const auto& [at, from] : pressed) {
        // The key write on the wire.
        std::size_t w = from;
        while (w < line.tap->sent.size() &&
               !(line.tap->sent[w].address == kFocused && line.tap->sent[w].function == 0x0F))
            ++w;
        if (w == line.tap->sent.size()) continue;
        ++reached;
        const qint64 wire = line.tap->sent[w].at_ns;
        // The turn in progress at the press and the focused device's turn with the key write.
        qint64 other = 0, own = 0;
        for (const Turn& t : all) {
            if (t.address != kFocused && t.from_ns <= at && at < t.to_ns) other = t.to_ns - t.from_ns;
            if (t.address == kFocused && t.from_ns <= wire && wire < t.to_ns) own = t.to_ns - t.from_ns;
        }
        // A press during the focused device's own turn waits for one other device's whole cycle too.
        for (const Turn& t : all)
            if (t.address != kFocused && t.from_ns >= at && t.to_ns <= wire)
                other = std::max(other, t.to_ns - t.from_ns);
        const double ms = (wire - at) / 1e6, bound_ms = (other + own) / 1e6;
        if (bound_ms > 0 && ms / bound_ms > worst_ratio) {
            worst_ratio = ms / bound_ms;
            worst_bound_ms = bound_ms;
        }
        worst_ms = std::max(worst_ms, ms);
    }
    std::printf("  %d of %d presses on the wire; worst %.1f ms; worst against its bound %.2fx (%.1f ms: the "
                "turn in progress + its own turn; goal <= 1.00x)\n",
                reached, presses, worst_ms, worst_ratio, worst_bound_ms);
    record("devices.keys.worst_ms", worst_ms);
    record("devices.keys.worst_ratio", reached == presses ? worst_ratio : 99.0);
    record("devices.keys.bound_ms", worst_bound_ms);
}

// One run of (u) in this process: `count` devices of model 1 polling unpaced.
int child_unpaced(int count, double seconds) {
    const OneCore core; // the master and its simulator meet the same hops through the pty whatever the count
    std::vector<std::pair<int, int>> devices;
    std::vector<std::uint8_t> addresses;
    for (int a = 1; a <= count; ++a) {
        devices.push_back({a, 1});
        addresses.push_back(static_cast<std::uint8_t>(a));
    }
    // Frozen content: every device's display stays as it is, so that each reply costs the same whatever the
    // number of devices (living content changes between two reads of a device more often the more devices
    // share the line, and each change is drawn).
    sim::SimProcess sim(sim_args(devices, 0, {"--static"}));
    Line line(sim.port(), addresses, 115200);
    run_event_loop(1000);
    const Mark a = mark(*line.tap);
    const double cpu0 = cpu_now_us();
    run_event_loop(static_cast<int>(seconds * 1000));
    const double cpu = cpu_now_us() - cpu0;
    const Mark b = mark(*line.tap);
    const long tx = static_cast<long>(b.sent - a.sent);
    std::printf("%g %ld %g\n", tx > 0 ? cpu / tx : 0.0, peak_rss_kb(), tx / ((b.at_ns - a.at_ns) / 1e9));
    return 0;
}

struct Unpaced {
    double cpu_us = 0, tps = 0;
    long rss_kb = 0;
};
Unpaced run_child(const char* self, int count, double seconds) {
    const std::string command =
        std::string(self) + " --child " + std::to_string(count) + " --seconds " + std::to_string(seconds);
    Unpaced u;
    if (FILE* p = popen(command.c_str(), "r")) {
        if (std::fscanf(p, "%lf %ld %lf", &u.cpu_us, &u.rss_kb, &u.tps) != 3) u = {};
        pclose(p);
    }
    return u;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const auto n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Alternating runs of one and of sixteen devices; each figure the median of its runs.
void part_u(const char* self, double seconds, int rounds) {
    std::printf(
        "\n(u) unpaced, model 1 with frozen content at every address, each run in a fresh process on one "
        "core (median of %d alternating rounds)\n",
        rounds);
    std::vector<double> v[2][3];
    for (int round = 0; round < rounds; ++round)
        for (int arm = 0; arm < 2; ++arm) {
            const Unpaced u = run_child(self, arm == 0 ? 1 : 16, seconds);
            v[arm][0].push_back(u.cpu_us);
            v[arm][1].push_back(static_cast<double>(u.rss_kb));
            v[arm][2].push_back(u.tps);
        }
    const auto figures = [&](int arm) {
        return Unpaced{median(v[arm][0]), median(v[arm][2]), static_cast<long>(median(v[arm][1]))};
    };
    const Unpaced one = figures(0), sixteen = figures(1);
    const double cpu = one.cpu_us > 0 ? sixteen.cpu_us / one.cpu_us : 0;
    const double mem = one.rss_kb > 0 ? static_cast<double>(sixteen.rss_kb) / one.rss_kb : 0;
    std::printf("  one device: %.1f us/tx, %.0f tx/s, %.1f MB; sixteen: %.1f us/tx, %.0f tx/s, %.1f MB\n",
                one.cpu_us, one.tps, one.rss_kb / 1024.0, sixteen.cpu_us, sixteen.tps,
                sixteen.rss_kb / 1024.0);
    std::printf("  processor time per transaction %.2fx (goal <= 1.2x), peak memory %.2fx (goal <= 2x)\n",
                cpu, mem);
    record("devices.sixteen.cpu_us", sixteen.cpu_us);
    record("devices.one.cpu_us", one.cpu_us);
    record("devices.sixteen.cpu_ratio", cpu);
    record("devices.sixteen.rss_mb", sixteen.rss_kb / 1024.0);
    record("devices.one.rss_mb", one.rss_kb / 1024.0);
    record("devices.sixteen.rss_ratio", mem);
}

} // namespace

int main(int argc, char** argv) {
    // No window is shown: the benchmark needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    double seconds = 5.0;
    int presses = 100, child = 0, rounds = 5;
    std::string part = "pskldru";
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i], value = argv[i + 1];
        if (name == "--seconds")
            seconds = std::atof(value.c_str());
        else if (name == "--rounds")
            rounds = std::max(1, std::atoi(value.c_str()));
        else if (name == "--presses")
            presses = std::max(1, std::atoi(value.c_str()));
        else if (name == "--part")
            part = value;
        else if (name == "--child")
            child = std::atoi(value.c_str());
        else if (name == "--results")
            g_results = std::fopen(value.c_str(), "a");
        else {
            std::fprintf(
                stderr,
                "usage: %s [--seconds S] [--presses N] [--rounds N] [--part pskldru] [--results FILE]\n",
                argv[0]);
            return 2;
        }
    }
    // The program raises its own priority at start; so does this master (a no-op without the privilege).
    (void)setpriority(PRIO_PROCESS, 0, -10);
    if (child > 0) return child_unpaced(child, seconds);
    std::printf("Several devices on one line against zenir-sim over a pty (the program's line session, "
                "headless; %.1f s per figure)\n",
                seconds);
    if (part.find('p') != std::string::npos) part_p(seconds);
    if (part.find('s') != std::string::npos) part_s(seconds);
    if (part.find('k') != std::string::npos) part_k(presses);
    if (part.find('l') != std::string::npos) part_l(seconds);
    if (part.find('d') != std::string::npos) part_d(rounds);
    if (part.find('r') != std::string::npos) part_r(seconds);
    if (part.find('u') != std::string::npos) part_u(argv[0], seconds, rounds);
    if (g_results) std::fclose(g_results);
    return 0;
}
