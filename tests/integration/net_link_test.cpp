// The network links of the program's port (TCP: and MBTCP: entries) with the poll cycle against zenir-sim
// serving on 127.0.0.1.
#include "crc.h"
#include "event_wait.h"
#include "flooding_peer.h"
#include "link_monitor.h"
#include "link_port.h"
#include "link_probe.h"
#include "network_entry.h"
#include "poll_cycle.h"
#include "sim_process.h"

#include <QProcess>
#include <QTcpServer>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace zenir;
using namespace zenir::test;

namespace {

// The probe with a PC clock, so that a clock write carries a valid time.
class ClockedHooks : public ProbeHooks {
public:
    using ProbeHooks::ProbeHooks;
    ClockTime pc{2025, 3, 9, 8, 7, 0};
    ClockTime pc_time() const override { return pc; }
};

struct NetLink {
    ReplyTimer timer1;
    LinkPort link;
    PortTap port{link};
    ClockedHooks hooks{timer1};
    KeyQueue keys;
    PollCycle cycle{keys, port, hooks};
    LinkState& s = cycle.state();
    QStringList notes;

    explicit NetLink(const std::string& entry, int timeout_ms = 100) {
        timer1.setInterval(timeout_ms);
        QObject::connect(&timer1, &ReplyTimer::timeout, [this] { cycle.Timer1Timer(); });
        port.OnRxChar = [this](int n) { cycle.BComPort1RxChar(n); };
        hooks.cycle = &cycle;
        link.on_link_note = [this](const QString& text) { notes << text; };
        link.set_line({.port = QString::fromStdString(entry)});
        port.keep_kinds = true;
        s.dev_id = 1;
        keys.settle_address(1);
        port.open();
        cycle.Processing();
    }
    ~NetLink() {
        timer1.stop();
        port.close();
    }
    bool noted(const char* word) const {
        return std::any_of(notes.begin(), notes.end(),
                           [&](const QString& n) { return n.contains(QString::fromUtf8(word)); });
    }
};

const char* const kKinds[] = {"--tcp", "--mbtcp"};

std::vector<std::string> sim_args(const char* kind, std::vector<std::string> more,
                                  const std::string& port = "0") {
    std::vector<std::string> args{kind, port, "--static"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// A port on 127.0.0.1 where nothing listens (it was free a moment ago).
int free_port() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

TEST(NetLink, SimulatorPrintsTheEntryOfItsKind) {
    sim::SimProcess rtu(sim_args("--tcp", {}));
    sim::SimProcess mb(sim_args("--mbtcp", {}));
    EXPECT_EQ(link_kind(QString::fromStdString(rtu.port())), LinkKind::RtuOverTcp) << rtu.port();
    EXPECT_EQ(link_kind(QString::fromStdString(mb.port())), LinkKind::ModbusTcp) << mb.port();
}

TEST(NetLink, ModelsArePolledWithKeysPagesAndClockOverBothKinds) {
    struct Case {
        int model;
        const char* cycle; // requests of two cycles once identified
    };
    const Case cases[] = {{1, "DD"}, {9, "DKDK"}, {10, "DCDC"}};
    for (const char* kind : kKinds) {
        for (const auto& c : cases) {
            sim::SimProcess sim(sim_args(kind, {"--model", std::to_string(c.model)}));
            NetLink n(sim.port());
            ASSERT_TRUE(run_until([&] { return n.hooks.draws + n.hooks.pages >= 6; }, 5000))
                << kind << c.model;
            EXPECT_EQ(n.s.model, c.model);
            EXPECT_FALSE(n.hooks.lost);
            EXPECT_EQ(n.hooks.error_boxes, 0);
            EXPECT_EQ(n.port.kinds.front(), "I");
            const std::size_t start = c.model == 9 || c.model == 10 ? 2 : 1;
            std::string shape;
            for (std::size_t i = start; i < std::min(n.port.kinds.size(), start + std::strlen(c.cycle)); ++i)
                shape += n.port.kinds[i];
            EXPECT_EQ(shape, c.cycle) << kind << c.model;
            if (c.model == 9) {
                EXPECT_GE(n.hooks.pages, 6);
            }
            if (c.model == 10) {
                EXPECT_GE(n.hooks.clocks, 2);
                n.keys.push_clock_sync();
                EXPECT_TRUE(run_until([&] { return n.keys.rtc_sync() == 0; }, 3000)) << kind;
            }
            // A key write goes out and is acknowledged.
            if (c.model != 9) {
                n.keys.push_key(28);
                EXPECT_TRUE(run_until([&] { return n.keys.key_pending() == 0; }, 3000)) << kind << c.model;
                EXPECT_NE(std::find(n.port.kinds.begin(), n.port.kinds.end(), "k"), n.port.kinds.end());
            }
            EXPECT_EQ(n.hooks.lost_events, 0) << kind << c.model;
            EXPECT_TRUE(n.notes.isEmpty()) << kind << ": " << n.notes.join(' ').toStdString();
        }
    }
}

TEST(NetLink, RefusedAtStartThenTheServerAppears) {
    for (const char* kind : kKinds) {
        const int port = free_port();
        const std::string entry =
            std::string(kind == kKinds[0] ? "TCP" : "MBTCP") + ":127.0.0.1:" + std::to_string(port);
        NetLink n(entry);
        // Nobody listens: requests go nowhere, their replies count as missing, nothing halts.
        ASSERT_TRUE(run_until([&] { return n.hooks.lost_calls > 0; }, 5000)) << kind;
        EXPECT_TRUE(n.noted("Нет соединения")) << kind;
        EXPECT_GT(n.link.dropped_requests(), 0);
        EXPECT_EQ(n.s.link_halted, 0);
        EXPECT_EQ(n.hooks.error_boxes, 0);
        EXPECT_EQ(n.hooks.draws, 0);

        sim::SimProcess sim(sim_args(kind, {"--model", "3"}, std::to_string(port)));
        ASSERT_TRUE(run_until([&] { return n.hooks.draws > 2 && !n.hooks.lost; }, 5000)) << kind;
        EXPECT_TRUE(n.noted("установлена")) << kind;
        EXPECT_EQ(n.s.model, 3);
        EXPECT_EQ(n.hooks.error_boxes, 0);
    }
}

TEST(NetLink, ServerClosingMidPollIsNoHaltAndTheDisplayComesBack) {
    for (const char* kind : kKinds) {
        sim::SimProcess sim(sim_args(kind, {"--model", "1", "--close-after", "40"}));
        NetLink n(sim.port());
        ASSERT_TRUE(run_until([&] { return n.noted("потеряна"); }, 5000)) << kind;
        const int draws = n.hooks.draws;
        EXPECT_GT(draws, 0);
        // The connection is made again by itself and the display is drawn again.
        ASSERT_TRUE(run_until([&] { return n.hooks.draws > draws + 5; }, 5000)) << kind;
        EXPECT_TRUE(n.noted("установлена")) << kind;
        EXPECT_EQ(n.s.link_halted, 0);
        EXPECT_EQ(n.hooks.error_boxes, 0);
    }
}

TEST(NetLink, SilentHostCountsMissingRepliesOncePerTimeout) {
    for (const char* kind : kKinds) {
        sim::SimProcess sim(sim_args(kind, {"--drop-every", "1"}));
        NetLink n(sim.port());
        ASSERT_TRUE(run_until([&] { return n.hooks.lost_calls >= 3; }, 5000)) << kind;
        EXPECT_EQ(n.hooks.draws, 0);
        EXPECT_EQ(n.s.need_ident, 1);
        EXPECT_EQ(n.s.link_halted, 0);
        EXPECT_EQ(n.hooks.error_boxes, 0);
        // Connected all along: every request went out and only identification was asked for.
        EXPECT_EQ(n.link.dropped_requests(), 0);
        EXPECT_TRUE(std::all_of(n.port.kinds.begin(), n.port.kinds.end(),
                                [](const std::string& k) { return k == "I"; }));
    }
}

// A peer that floods a TCP: link with 20 MB: the input queue never holds more than its bound and the rest is
// dropped and counted, while the event loop keeps turning and the cycle keeps polling.
TEST(NetLink, FloodingPeerIsDroppedBeyondTheQueueWhileTheEventLoopTurns) {
    constexpr long long kFlood = 20LL * 1024 * 1024;
    FloodingPeer peer(kFlood, 30);
    NetLink n("TCP:127.0.0.1:" + std::to_string(peer.port()));
    int ticks = 0, most_waiting = 0;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        ++ticks;
        most_waiting = std::max(most_waiting, n.link.input_count());
    });
    tick.start();
    ASSERT_TRUE(run_until([&] { return peer.done(); }, 40000));
    const int ticks_while_flooded = ticks;
    // A request after a failed reply waits for a quiet line, during the flood as long as the longest frame
    // takes: the requests go on leaving, a little more slowly.
    run_for(600);
    EXPECT_EQ(peer.sent(), kFlood);
    EXPECT_LE(most_waiting, n.link.InBufSize);
    EXPECT_GT(n.link.dropped_bytes(), kFlood / 2);
    // The event loop turned while the flood came in (how long its turns take is the flood benchmark's
    // figure: a busy machine may give this test only a few turns in a flood of a fifth of a second).
    EXPECT_GE(ticks_while_flooded, 2);
    EXPECT_GT(n.port.kinds.size(), 4u); // requests go on leaving
    EXPECT_EQ(n.s.link_halted, 0);
    EXPECT_EQ(n.hooks.error_boxes, 0);
}

// The link monitor sees the poll cycle's RTU frames on either kind of link, the Modbus TCP header taken off:
// requests with their CRC, and replies judged as on the serial line, exception replies included.
TEST(NetLink, LinkMonitorSeesRtuFramesAndTheirVerdicts) {
    auto crc_good = [](const std::vector<std::uint8_t>& f) {
        const std::uint16_t crc = crc16_modbus(f.data(), f.size() - 2);
        return f[f.size() - 2] == (crc & 0xFF) && f[f.size() - 1] == (crc >> 8);
    };
    for (const char* kind : kKinds) {
        sim::SimProcess sim(sim_args(kind, {"--model", "1", "--exception-every", "4"}));
        NetLink n(sim.port());
        LinkMonitor monitor;
        n.cycle.set_observer(&monitor);
        const LinkCounters& c = monitor.stats().counters();
        ASSERT_TRUE(run_until([&] { return c.exceptions >= 2 && c.good >= 4; }, 5000)) << kind;
        EXPECT_EQ(c.crc + c.address + c.function_or_length, 0) << kind;
        const auto frames = monitor.frames_after(0);
        ASSERT_FALSE(frames.empty());
        int exceptions = 0;
        for (const FrameRecord& f : frames) {
            if (!f.request && f.verdict.kind == Verdict::Timeout) continue;
            ASSERT_GE(f.bytes.size(), 5u) << kind;
            EXPECT_EQ(f.bytes[0], 1) << kind; // the device's address, where an MBAP frame has its id
            EXPECT_TRUE(crc_good(f.bytes)) << kind;
            if (!f.request && f.verdict.kind == Verdict::Exception) {
                EXPECT_EQ(f.bytes.size(), 5u) << kind;
                EXPECT_EQ(f.verdict.exception_code, 4) << kind;
                ++exceptions;
            }
        }
        EXPECT_GE(exceptions, 1) << kind;
        n.cycle.set_observer(nullptr);
    }
}

// Against a Modbus TCP server this project did not write: identification, display and a key write.
TEST(NetLink, PymodbusServerIsPolledOverModbusTcp) {
    const int port = free_port();
    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(ZENIR_PYMODBUS_SERVER), QString::number(port), QStringLiteral("30")});
    ASSERT_TRUE(server.waitForStarted(5000)) << "python3 missing";
    NetLink n("MBTCP:127.0.0.1:" + std::to_string(port));
    // The server takes a moment to listen; the link connects as soon as it does.
    ASSERT_TRUE(
        run_until([&] { return n.hooks.draws >= 3 || server.state() == QProcess::NotRunning; }, 20000));
    ASSERT_EQ(server.state(), QProcess::Running) << "pymodbus server ended (is python3-pymodbus installed?)";
    EXPECT_EQ(n.s.model, 1);
    EXPECT_FALSE(n.hooks.lost);
    n.keys.push_key(28);
    EXPECT_TRUE(run_until([&] { return n.keys.key_pending() == 0; }, 3000));
    EXPECT_EQ(n.hooks.error_boxes, 0);
    server.kill();
    server.waitForFinished(5000);
}
