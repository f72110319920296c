// A network link against a peer that floods it: a server on 127.0.0.1 sends bytes that are no reply as fast
// as the connection takes them (--megabytes, 100 by default, at most --seconds, 60 by default) to a TCP:
// link polled by the real poll cycle. Prints, side by side in one run:
//   - the longest turn of the event loop (the gap between two ticks of a 1 ms timer) during the flood, next
//     to the same figure with a quiet peer;
//   - the time the link took to take the whole flood in, and the bytes it dropped;
//   - resident memory before and after the flood.
//
//   zenir-bench-flood [--megabytes N] [--seconds S] [--results FILE]
#include "flooding_peer.h"
#include "link_port.h"
#include "link_probe.h"
#include "poll_cycle.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace zenir;
using namespace zenir::test;

namespace {

double rss_mb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').front().toDouble() / 1024;
    return -1;
}

struct Round {
    double longest_turn_ms = 0;
    long long sent = 0;
    long long dropped = 0;
};

// Polls the peer until it is done (or `quiet_ms` have passed for a quiet peer), timing the event loop.
Round poll(long long flood_bytes, int seconds, int quiet_ms) {
    FloodingPeer peer(flood_bytes, seconds);
    ReplyTimer timer1;
    timer1.setInterval(100);
    LinkPort link;
    ProbeHooks hooks(timer1);
    KeyQueue keys;
    PollCycle cycle(keys, link, hooks);
    QObject::connect(&timer1, &ReplyTimer::timeout, [&] { cycle.Timer1Timer(); });
    link.OnRxChar = [&](int n) { cycle.BComPort1RxChar(n); };
    link.OnRx80Full = [&] { cycle.BComPort1Rx80Full(); };
    cycle.state().dev_id = 1;
    keys.settle_address(1);
    link.open_with({.port = QStringLiteral("TCP:127.0.0.1:%1").arg(peer.port())});
    cycle.Processing();

    Round r;
    QElapsedTimer clock, since_tick;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        r.longest_turn_ms = std::max(r.longest_turn_ms, since_tick.nsecsElapsed() / 1e6);
        since_tick.start();
    });
    clock.start();
    since_tick.start();
    tick.start();
    const long long limit_ms = seconds * 1000LL + 5000;
    while (clock.elapsed() < limit_ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (quiet_ms > 0 ? clock.elapsed() >= quiet_ms : peer.done()) break;
    }
    // What the peer sent last is still on its way: taken in before the figures are read.
    QElapsedTimer drain;
    drain.start();
    while (drain.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    r.sent = peer.sent();
    r.dropped = link.dropped_bytes();
    tick.stop();
    timer1.stop();
    link.close();
    return r;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    long long megabytes = 100;
    int seconds = 60;
    std::string results;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i], value = argv[i + 1];
        if (name == "--megabytes")
            megabytes = std::atoll(value.c_str());
        else if (name == "--seconds")
            seconds = std::atoi(value.c_str());
        else if (name == "--results")
            results = value;
    }
    const Round quiet = poll(0, seconds, 1000);
    const double rss_before = rss_mb();
    QElapsedTimer clock;
    clock.start();
    const Round flood = poll(megabytes * 1024 * 1024, seconds, 0);
    const double flood_s = clock.elapsed() / 1000.0;
    const double rss_after = rss_mb();
    const double sent_mb = static_cast<double>(flood.sent) / (1024 * 1024);
    std::printf("  quiet peer: longest turn of the event loop %.1f ms\n", quiet.longest_turn_ms);
    std::printf("  flood of %.0f MB taken in %.2f s (%.0f MB dropped): longest turn %.1f ms (%.1fx the quiet "
                "peer's)\n",
                sent_mb, flood_s, flood.dropped / (1024.0 * 1024.0), flood.longest_turn_ms,
                quiet.longest_turn_ms > 0 ? flood.longest_turn_ms / quiet.longest_turn_ms : 0.0);
    std::printf("  resident memory %.1f MB before the flood, %.1f MB after\n", rss_before, rss_after);
    if (!results.empty()) {
        if (std::FILE* f = std::fopen(results.c_str(), "a")) {
            std::fprintf(f, "flood.sent_mb %.6g\nflood.seconds %.6g\nflood.quiet_turn_ms %.6g\n", sent_mb,
                         flood_s, quiet.longest_turn_ms);
            std::fprintf(f, "flood.turn_ms %.6g\nflood.rss_growth_mb %.6g\n", flood.longest_turn_ms,
                         rss_after - rss_before);
            std::fclose(f);
        }
    }
    return 0;
}
