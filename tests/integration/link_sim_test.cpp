// The real serial adapter and the poll cycle against zenir-sim over a pseudo-terminal.
#include "bcomport.h"
#include "event_wait.h"
#include "link_probe.h"
#include "poll_cycle.h"
#include "sim_process.h"

#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>
#include <vector>

using namespace zenir;
using namespace zenir::test;

namespace {

struct Link {
    QTimer timer1;
    BComPort serial;
    PortTap port{serial};
    ProbeHooks hooks{timer1};
    KeyQueue keys;
    PollCycle cycle{keys, port, hooks};
    LinkState& s = cycle.state();

    explicit Link(const std::string& path, int timeout_ms = 100) {
        timer1.setSingleShot(true);
        timer1.setInterval(timeout_ms);
        QObject::connect(&timer1, &QTimer::timeout, [this] { cycle.Timer1Timer(); });
        port.OnRxChar = [this](int n) { cycle.BComPort1RxChar(n); };
        serial.Port = QString::fromStdString(path);
        port.keep_kinds = true;
        s.dev_id = keys.next_dev_id = 1;
        port.open();
        cycle.Processing();
    }
    ~Link() {
        timer1.stop();
        port.close();
    }
};

std::string shape(const std::vector<std::string>& kinds, std::size_t from, std::size_t count) {
    std::string out;
    for (std::size_t i = from; i < std::min(kinds.size(), from + count); ++i)
        out += kinds[i];
    return out;
}

} // namespace

TEST(LinkWithSimulator, EveryModelIsIdentifiedAndPolledWithItsCycleShape) {
    struct Case {
        int model;
        const char* cycle; // requests of two cycles once identified
    };
    const Case cases[] = {{1, "DD"}, {2, "DD"}, {3, "DD"}, {4, "DD"},   {5, "DD"},
                          {6, "DD"}, {7, "DD"}, {8, "DD"}, {9, "DKDK"}, {10, "DCDC"}};
    for (const auto& c : cases) {
        sim::SimProcess sim({"--model", std::to_string(c.model), "--static"});
        Link link(sim.port());
        ASSERT_TRUE(run_until([&] { return link.hooks.draws + link.hooks.pages >= 6; }, 5000)) << c.model;
        EXPECT_EQ(link.s.model, c.model);
        EXPECT_FALSE(link.hooks.lost);
        EXPECT_EQ(link.hooks.layouts, 1);
        EXPECT_EQ(link.hooks.error_boxes, 0);
        ASSERT_FALSE(link.port.kinds.empty());
        EXPECT_EQ(link.port.kinds.front(), "I");
        // After identification (and on model 9/10 its first key or clock request) the cycles repeat exactly.
        // An identification whose reply came late on a busy machine is asked again: the cycles start after
        // the last of them.
        std::size_t start = 0;
        while (start < link.port.kinds.size() && link.port.kinds[start] == "I")
            ++start;
        if (c.model == 9 || c.model == 10) ++start;
        EXPECT_EQ(shape(link.port.kinds, start, std::string(c.cycle).size()), c.cycle) << c.model;
    }
}

TEST(LinkWithSimulator, KeyWriteIsAcknowledged) {
    sim::SimProcess sim({"--model", "1", "--static"});
    Link link(sim.port());
    ASSERT_TRUE(run_until([&] { return link.s.model == 1; }, 3000));
    link.keys.key_pending = 1, link.keys.key_coil = 28, link.keys.key_count = 1, link.keys.key_bits[0] = 1;
    ASSERT_TRUE(run_until([&] { return link.keys.key_pending == 0; }, 3000));
    EXPECT_NE(std::find(link.port.kinds.begin(), link.port.kinds.end(), "k"), link.port.kinds.end());
    EXPECT_EQ(link.hooks.lost_events, 0);
}

TEST(LinkWithSimulator, FaultsShowTheLostLinkAndItComesBack) {
    struct Case {
        std::vector<std::string> faults;
    };
    const Case cases[] = {
        {{"--drop-every", "1"}},
        {{"--bad-crc-every", "1"}},
        {{"--late-every", "1", "--late-ms", "150"}},
        {{"--garbage-every", "1", "--garbage-bytes", "300"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"--model", "3", "--static"};
        args.insert(args.end(), c.faults.begin(), c.faults.end());
        sim::SimProcess sim(args);
        sim.signal(SIGUSR1); // faults off until the link is live
        Link link(sim.port(), 60);
        ASSERT_TRUE(run_until([&] { return !link.hooks.lost && link.hooks.draws > 0; }, 3000)) << c.faults[0];
        sim.signal(SIGUSR1);
        ASSERT_TRUE(run_until([&] { return link.hooks.lost_events > 0; }, 3000)) << c.faults[0];
        EXPECT_EQ(link.s.need_ident, 1);
        sim.signal(SIGUSR1);
        const int draws = link.hooks.draws;
        ASSERT_TRUE(run_until([&] { return !link.hooks.lost && link.hooks.draws > draws; }, 3000))
            << c.faults[0];
        EXPECT_EQ(link.s.model, 3);
        EXPECT_EQ(link.hooks.error_boxes, 0);
    }
}

TEST(LinkWithSimulator, LineClosedByTheDeviceHaltsWithOneMessage) {
    sim::SimProcess sim({"--model", "1", "--static", "--close-after", "20"});
    Link link(sim.port());
    ASSERT_TRUE(run_until([&] { return link.s.link_halted == 1; }, 5000));
    const auto sent = link.port.kinds.size();
    run_for(500);
    EXPECT_EQ(link.hooks.error_boxes, 1);
    EXPECT_EQ(link.port.kinds.size(), sent);
}
