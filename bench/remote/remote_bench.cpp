// The remote panels' server beside the real line: the program's line session polling zenir-sim over a pty,
// its main device's panel state fed to the server as the program feeds it, and browsers on a thread of
// their own. Side by side in one run:
//   (w) the poll rate of a living model 9 at 19200 baud with 20 browsers watching, against none
//       (alternating rounds, median of the ratios);
//   (h) the longest turn of the event loop (the gap between two ticks of a 1 ms timer) while 1000
//       connections are opened, held with half a request head and dropped, next to the same line without
//       them, and the poll rate meanwhile;
//   (l) from a changed reply's arrival to its state reaching each of 20 browsers: median and p99;
//   (b) the bytes a second one viewer is sent, per model at 19200 baud, against the line's own bytes a
//   second.
//
// usage: zenir-bench-remote [--seconds S] [--rounds N] [--part whlb] [--results FILE]
#include "line_session.h"
#include "link_port.h"
#include "link_probe.h"
#include "panel_feed.h"
#include "recorded_boxes.h"
#include "remote_access.h"
#include "remote_line.h"
#include "remote_server.h"
#include "settings_store.h"
#include "sim_process.h"
#include "watchers.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <thread>

using namespace zenir;
using namespace zenir::bench;

namespace {

FILE* g_results = nullptr;
void record(const std::string& key, double value) {
    if (g_results) std::fprintf(g_results, "%s %.6g\n", key.c_str(), value);
}

// The line port with a tap that keeps the time the last bytes came in.
class ArrivalTap : public test::PortTap {
public:
    explicit ArrivalTap(std::unique_ptr<ComPort> link) : PortTap(*link), link_(std::move(link)) {}
    void open() override {
        link_->set_line(line());
        link_->open();
    }
    int read(std::uint8_t* b, int n) override {
        const int got = PortTap::read(b, n);
        if (got > 0) last_arrival_ns = now_ns();
        return got;
    }
    std::int64_t last_arrival_ns = 0;

private:
    std::unique_ptr<ComPort> link_;
};

void run_event_loop(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// The program's line on the simulator at 19200 baud with the main device's panel served.
struct ServedLine {
    QTemporaryDir dir;
    SettingsStore store;
    test::RecordedBoxes boxes;
    KeyQueue keys;
    ArrivalTap* tap = nullptr;
    std::unique_ptr<LineSession> session;
    std::unique_ptr<RemoteServer> server;
    std::unique_ptr<PanelFeed> feed;
    QByteArray viewer;
    std::vector<std::int64_t> published; // the reply arrival of each state published

    // `budget`: each browser is sent at most the line's bytes a second, as the program does.
    explicit ServedLine(const std::string& port, bool budget = true) {
        store.set_config_file(dir.filePath(QStringLiteral("config")));
        QFile f(store.config_file());
        if (!f.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write the settings file");
        f.write(QStringLiteral("1\r\n1\r\n%1\r\nbr19200\r\npaEven\r\nsb1\r\n100")
                    .arg(QString::fromStdString(port))
                    .toUtf8());
        f.close();
        auto timed = std::make_unique<ArrivalTap>(std::make_unique<LinkPort>());
        tap = timed.get();
        session = std::make_unique<LineSession>(std::move(timed), keys, store, boxes);
        const QString entry = QString::fromStdString(port);
        session->settings().port_entries = [entry] { return QStringList{entry}; };
        session->start([] {});
        DeviceSession& d = session->main_device();
        d.renderer().set_sheet_dir(QStringLiteral(ZENIR_ASSETS_DIR)); // loaded at its identification

        RemoteServerOptions o;
        o.access_file = dir.filePath(QStringLiteral("remote-access"));
        o.max_per_address = 32;
        prepare_remote_access(o.access_file);
        QFile access(o.access_file);
        access.open(QIODevice::ReadOnly);
        for (const QByteArray& line : access.readAll().split('\n'))
            if (line.startsWith("viewer ")) viewer = line.mid(7);
        server = std::make_unique<RemoteServer>(o);
        if (budget) server->set_bytes_per_second(line_bytes_per_second(session->line_in_use()));
        feed = std::make_unique<PanelFeed>(*server);
        QString error;
        if (!server->listen(&error)) throw std::runtime_error(error.toStdString());
        feed->set_panels({{0, true}});
        QObject::connect(&d, &DeviceSession::panel_state_changed, [this](const PanelState& state) {
            if (feed->update(0, state)) published.push_back(tap->last_arrival_ns);
        });
    }
    ~ServedLine() { session->close(); }

    // Transactions a second over `ms`.
    double rate(int ms) {
        const long before = tap->requests;
        QElapsedTimer t;
        t.start();
        run_event_loop(ms);
        return (tap->requests - before) * 1000.0 / static_cast<double>(t.elapsed());
    }
};

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

std::vector<std::string> living(int model) {
    return {"--model", std::to_string(model), "--baud", "19200"};
}

void part_w(double seconds, int rounds) {
    std::printf(
        "\n(w) model 9 at 19200 baud: the poll rate with 20 browsers watching against none (%d rounds "
        "of %.1f s)\n",
        rounds, seconds);
    sim::SimProcess sim(living(9));
    ServedLine line(sim.port());
    Watchers watchers;
    run_event_loop(1500);
    std::vector<double> ratios;
    double none_sum = 0, watched_sum = 0;
    for (int r = 0; r < rounds; ++r) {
        const double none = line.rate(static_cast<int>(seconds * 1000));
        watchers.connect_all(line.server->port(), line.viewer, 20);
        const double watched = line.rate(static_cast<int>(seconds * 1000));
        watchers.close_all();
        run_event_loop(200);
        none_sum += none;
        watched_sum += watched;
        if (none > 0) ratios.push_back(watched / none);
    }
    const double ratio = median(ratios);
    std::printf("  %.1f transactions/s watched, %.1f unwatched: %.3fx (goal >= 0.98x)\n",
                watched_sum / rounds, none_sum / rounds, ratio);
    record("remote.watched.ratio", ratio);
}

// The longest gap between ticks of a 1 ms timer over `ms`, less the tick.
double longest_turn_ms(int ms, const std::function<void()>& meanwhile) {
    QElapsedTimer t, since;
    double longest = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = std::max(longest, since.nsecsElapsed() / 1e6 - 1.0);
        since.restart();
    });
    since.start();
    tick.start();
    t.start();
    if (meanwhile) meanwhile();
    while (t.elapsed() < ms)
        run_event_loop(10);
    return longest;
}

void part_h() {
    std::printf("\n(h) 1000 connections opened, held with half a head for 2 s and dropped (from 250 loopback "
                "addresses), model 9 at 19200 baud polled meanwhile\n");
    sim::SimProcess sim(living(9));
    ServedLine line(sim.port());
    Watchers peers;
    run_event_loop(1500);
    const long before_quiet = line.tap->requests;
    const double quiet = longest_turn_ms(4000, {});
    const double quiet_tps = (line.tap->requests - before_quiet) / 4.0;
    const long before = line.tap->requests;
    std::thread opener([&] { peers.half_open(line.server->port(), 1000, 2000); });
    const double busy = longest_turn_ms(4000, {});
    opener.join();
    const double busy_tps = (line.tap->requests - before) / 4.0;
    std::printf("  longest turn %.2f ms (goal <= 10 ms), %.2f ms without them; polling %.1f transactions/s "
                "against %.1f\n",
                busy, quiet, busy_tps, quiet_tps);
    record("remote.halfopen.longest_ms", busy);
    record("remote.halfopen.quiet_ms", quiet);
    record("remote.halfopen.poll_ratio", quiet_tps > 0 ? busy_tps / quiet_tps : 0);
}

void part_l(double seconds) {
    std::printf(
        "\n(l) model 9 at 19200 baud, 20 browsers: from a changed reply's arrival to the state at each "
        "browser (without the byte budget, which would hold states back on purpose)\n");
    sim::SimProcess sim(living(9));
    ServedLine line(sim.port(), false);
    Watchers watchers;
    run_event_loop(1500);
    watchers.connect_all(line.server->port(), line.viewer, 20);
    run_event_loop(500);
    const std::size_t first = line.published.size();
    const auto start = watchers.arrivals();
    run_event_loop(static_cast<int>(seconds * 1000));
    const auto got = watchers.arrivals();
    std::vector<double> delays;
    for (std::size_t w = 0; w < got.size(); ++w) {
        // Each browser's k-th panel message is the k-th state published (none is held back: no budget here).
        const std::size_t offset = start[w].size();
        for (std::size_t k = offset; k < got[w].size() && first + (k - offset) < line.published.size(); ++k)
            delays.push_back((got[w][k] - line.published[first + (k - offset)]) / 1e6);
    }
    const double p50 = percentile(delays, 0.5), p99 = percentile(delays, 0.99);
    std::printf("  %zu states at 20 browsers: median %.2f ms, p99 %.2f ms (goal <= 5 ms)\n", delays.size(),
                p50, p99);
    record("remote.latency.p50_ms", p50);
    record("remote.latency.p99_ms", p99);
}

// Bytes a second sent to one viewer and carried by the line, over `seconds`.
std::pair<double, double> viewer_bytes(int model, bool budget, double seconds) {
    sim::SimProcess sim(living(model));
    ServedLine line(sim.port(), budget);
    Watchers viewer;
    run_event_loop(1500);
    viewer.connect_all(line.server->port(), line.viewer, 1);
    run_event_loop(500);
    viewer.reset_bytes();
    const long wire_before = line.tap->bytes;
    run_event_loop(static_cast<int>(seconds * 1000));
    return {viewer.bytes() / seconds, (line.tap->bytes - wire_before) / seconds};
}

void part_b(double seconds) {
    std::printf("\n(b) one viewer, each model living at 19200 baud: bytes a second sent to it against the "
                "line's own, with each browser's budget of the line's bytes a second and without it\n");
    for (int model = 1; model <= 10; ++model) {
        const auto [sent, wire] = viewer_bytes(model, true, seconds);
        const double unbounded = viewer_bytes(model, false, seconds).first;
        const double ratio = wire > 0 ? sent / wire : 0;
        std::printf("  model %2d: %6.0f bytes/s to the viewer (%6.0f without the budget), %5.0f on the line: "
                    "%.2fx (goal <= 1x)\n",
                    model, sent, unbounded, wire, ratio);
        record("remote.bytes.m" + std::to_string(model) + ".ratio", ratio);
        record("remote.bytes.m" + std::to_string(model) + ".unbudgeted_ratio",
               wire > 0 ? unbounded / wire : 0);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    double seconds = 3.0;
    int rounds = 5;
    std::string part = "whlb";
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i], value = argv[i + 1];
        if (name == "--seconds")
            seconds = std::atof(value.c_str());
        else if (name == "--rounds")
            rounds = std::max(1, std::atoi(value.c_str()));
        else if (name == "--part")
            part = value;
        else if (name == "--results")
            g_results = std::fopen(value.c_str(), "a");
        else {
            std::fprintf(stderr, "usage: %s [--seconds S] [--rounds N] [--part whlb] [--results FILE]\n",
                         argv[0]);
            return 2;
        }
    }
    (void)setpriority(PRIO_PROCESS, 0, -10);
    std::printf(
        "The remote panels' server beside the line (the program's line session against zenir-sim over a "
        "pty, headless; %.1f s per figure)\n",
        seconds);
    if (part.find('w') != std::string::npos) part_w(seconds, rounds);
    if (part.find('h') != std::string::npos) part_h();
    if (part.find('l') != std::string::npos) part_l(seconds);
    if (part.find('b') != std::string::npos) part_b(seconds);
    if (g_results) std::fclose(g_results);
    return 0;
}
