// The real serial adapter and the poll cycle against zenir-sim over a pseudo-terminal.
#include "bcomport.h"
#include "event_wait.h"
#include "link_probe.h"
#include "poll_cycle.h"
#include "sim_process.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <string>
#include <vector>

using namespace zenir;
using namespace zenir::test;

namespace {

template <class Hooks = ProbeHooks> struct LinkWith {
    ReplyTimer timer1;
    BComPort serial;
    PortTap port{serial};
    Hooks hooks{timer1};
    KeyQueue keys;
    PollCycle cycle{keys, port, hooks};
    LinkState& s = cycle.state();

    explicit LinkWith(const std::string& path, int timeout_ms = 100, BaudRate baud = BaudRate::br19200) {
        timer1.setInterval(timeout_ms);
        QObject::connect(&timer1, &ReplyTimer::timeout, [this] { cycle.Timer1Timer(); });
        port.OnRxChar = [this](int n) { cycle.BComPort1RxChar(n); };
        hooks.cycle = &cycle;
        serial.set_line({.port = QString::fromStdString(path), .baud = baud});
        port.keep_kinds = true;
        s.dev_id = 1;
        keys.settle_address(1);
        port.open();
        cycle.Processing();
    }
    ~LinkWith() {
        timer1.stop();
        port.close();
    }
};
using Link = LinkWith<>;

// Model 9's page sequencing as the window does it: each page accepted asks for the one after it.
class PagedHooks : public ProbeHooks {
public:
    using ProbeHooks::ProbeHooks;
    void accept_graphic_page(const Frame& reply) override {
        ProbeHooks::accept_graphic_page(reply);
        page_numbers.push_back(reply[3] & 0x0F);
    }
    std::uint8_t graphic_page() const override {
        return page_numbers.empty() ? 0 : static_cast<std::uint8_t>(page_numbers.back() % 10);
    }
    std::vector<int> page_numbers;
};

// The transactions of the cycle, from the first check on: what each check found, when it ran, and when the
// request after it left.
struct Transactions : LinkObserver {
    Transactions() { clock.start(); }
    void request_sent(const std::uint8_t*, int) override { sent_ms.push_back(now()); }
    void reply_checked(const std::uint8_t*, int, ReplyVerdict v) override {
        verdicts.push_back(v.kind);
        checked_ms.push_back(now());
    }
    double now() const { return static_cast<double>(clock.nsecsElapsed()) / 1e6; }
    void link_lost() override { ++lost; }
    long bad() const {
        return std::count_if(verdicts.begin(), verdicts.end(), [](Verdict v) { return v != Verdict::Ok; });
    }

    QElapsedTimer clock;
    std::vector<double> sent_ms, checked_ms; // sent_ms[i]: the request after check i
    std::vector<Verdict> verdicts;
    long lost = 0;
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
    link.keys.push_key(28);
    ASSERT_TRUE(run_until([&] { return link.keys.key_pending() == 0; }, 3000));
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

// On a line paced at 19200 bit/s model 9's page reply (247 bytes) takes 141 ms, longer than the 100 ms
// time-out: having begun within it, it is waited for to its end, so every page comes whole and in order. At
// 115200 bit/s its last pieces are waited for on the port itself, and the pages come as whole and in order.
TEST(LinkOnAPacedLine, ModelNineWithTheDefaultTimeOutKeepsItsPagesInOrder) {
    for (const auto& [baud, rate] : {std::pair{BaudRate::br19200, "19200"}, {BaudRate::br115200, "115200"}}) {
        sim::SimProcess sim({"--model", "9", "--static", "--baud", rate});
        LinkWith<PagedHooks> link(sim.port(), 100, baud);
        Transactions seen;
        link.cycle.set_observer(&seen);
        ASSERT_TRUE(run_until([&] { return link.hooks.page_numbers.size() >= 21; }, 15000))
            << rate << ": " << link.hooks.page_numbers.size() << " pages, " << seen.bad() << " bad replies";
        const auto& pages = link.hooks.page_numbers;
        for (std::size_t i = 1; i < pages.size(); ++i)
            EXPECT_EQ(pages[i], pages[i - 1] % 10 + 1) << rate << ", page " << i;
        // Judged at the time-out, nearly every reply at 19200 would be bad. A busy machine may hold the
        // simulator's paced writing back once or twice, which a real line never does: that much is tolerated.
        EXPECT_LE(seen.bad(), 2) << rate;
        EXPECT_EQ(seen.lost, 0) << rate;
        EXPECT_EQ(link.hooks.lost_events, 0) << rate;
    }
}

// A reply that comes late but begins within the time-out (every eighth reply 80 ms late: its first byte comes
// at 85 ms, its last at 106 ms) costs at most its own transaction: its tail is not taken for the next reply.
TEST(LinkOnAPacedLine, ALateReplyCostsAtMostOneMiss) {
    sim::SimProcess sim(
        {"--model", "1", "--static", "--baud", "19200", "--late-every", "8", "--late-ms", "80"});
    Link link(sim.port(), 100);
    Transactions seen;
    link.cycle.set_observer(&seen);
    ASSERT_TRUE(run_until([&] { return seen.verdicts.size() >= 64; }, 15000)) << seen.verdicts.size();
    const long late = static_cast<long>(seen.verdicts.size()) / 8 + 1;
    EXPECT_LE(seen.bad(), late);
    EXPECT_EQ(seen.lost, 0);
    EXPECT_EQ(link.hooks.lost_events, 0);
    EXPECT_EQ(link.hooks.draws, std::count(seen.verdicts.begin(), seen.verdicts.end(), Verdict::Ok) - 1);
}

// An exception reply is judged the moment its five bytes are in, not at the time-out (1 s here).
TEST(LinkOnAPacedLine, AnExceptionReplyIsFollowedByTheNextRequestAtOnce) {
    sim::SimProcess sim({"--model", "1", "--static", "--baud", "19200", "--exception-every", "3"});
    Link link(sim.port(), 1000);
    Transactions seen;
    link.cycle.set_observer(&seen);
    ASSERT_TRUE(run_until([&] { return seen.verdicts.size() >= 12; }, 8000)) << seen.verdicts.size();
    int exceptions = 0;
    for (std::size_t i = 1; i < seen.verdicts.size(); ++i) {
        if (seen.verdicts[i] != Verdict::Exception) continue;
        ++exceptions;
        // From the request to the check: the request (8 bytes) and the exception reply (5 bytes) take 7 ms
        // on the line. Judged at the time-out it would be 1000 ms; half of that leaves room for a busy
        // machine.
        EXPECT_LT(seen.checked_ms[i] - seen.sent_ms[i - 1], 500.0) << "transaction " << i;
    }
    EXPECT_GE(exceptions, 3);
    EXPECT_EQ(seen.lost, 0);
}
