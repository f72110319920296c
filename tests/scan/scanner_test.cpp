// The bus scan on a scripted line: what it asks, what it takes for a device, speed by speed, and how it
// stops.
#include "event_wait.h"
#include "fake_port.h"
#include "scanner.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <functional>

using namespace zenir;
using namespace zenir::test;

namespace {

// Answers a request on the line as it stands (the port's speed and parity are those the scanner set).
using Responder = std::function<Bytes(const Bytes& request, const FakePort& line)>;

struct ScanRig {
    FakePort port;
    Scanner scanner{port};
    std::vector<FoundDevice> found;
    std::vector<ScanProgress> progress;
    std::vector<std::pair<ScanEnd, QString>> ends;
    std::vector<int> asked; // addresses in the order asked

    ScanRig() {
        scanner.on_found = [this](const FoundDevice& d) { found.push_back(d); };
        scanner.on_progress = [this](const ScanProgress& p) { progress.push_back(p); };
        scanner.on_finished = [this](ScanEnd e, const QString& m) { ends.emplace_back(e, m); };
    }

    // Runs the scan to its end: each request is answered by the responder, or waits out its time.
    void run(const ScanPlan& plan, const Responder& answer, int max_requests = 2000) {
        scanner.start(plan);
        for (int n = 0; scanner.running() && n < max_requests; ++n) {
            ASSERT_FALSE(port.written.empty());
            const Bytes& request = port.written.back();
            asked.push_back(request[0]);
            const Bytes reply = answer(request, port);
            const auto sent = port.written.size();
            if (!reply.empty()) {
                port.feed(reply);
                scanner.received(static_cast<int>(port.input.size()));
            }
            // Too few bytes (or none) to judge at once: the wait runs out (and a reply that has begun gets
            // the time its missing bytes take, once).
            for (int t = 0; t < 2 && scanner.running() && port.written.size() == sent; ++t)
                scanner.timeout();
        }
    }
};

ScanPlan plan(int first, int last, std::vector<LineSetting> lines = {{BaudRate::br19200, Parity::paEven}}) {
    ScanPlan p;
    p.port = QStringLiteral("COM3");
    p.lines = std::move(lines);
    p.first_address = first;
    p.last_address = last;
    return p;
}

// Devices at 19200 8E1: address 3 (model 5, two slave units) and address 7 (model 10).
Bytes two_devices(const Bytes& request, const FakePort& line) {
    if (line.line().baud != BaudRate::br19200 || line.line().parity != Parity::paEven) return {};
    if (request[0] == 3) return ident_reply(3, 2, 5);
    if (request[0] == 7) return ident_reply(7, 0, 10);
    return {};
}

} // namespace

TEST(Scanner, AsksEveryAddressWithTheIdentificationAndFindsTheDevicesThatAnswer) {
    ScanRig rig;
    rig.run(plan(1, 9), two_devices);

    ASSERT_EQ(rig.ends.size(), 1u);
    EXPECT_EQ(rig.ends[0].first, ScanEnd::Completed);
    EXPECT_EQ(rig.asked, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // The poll cycle's identification request, byte for byte.
    EXPECT_EQ(rig.port.written.front(), (Bytes{0x01, 0x04, 0x00, 0x26, 0x00, 0x01, 0xD0, 0x01}));
    ASSERT_EQ(rig.found.size(), 2u);
    EXPECT_EQ(rig.found[0].address, 3);
    EXPECT_EQ(rig.found[0].model, 5);
    EXPECT_EQ(rig.found[0].slaves, 2);
    EXPECT_EQ(rig.found[0].line, (LineSetting{BaudRate::br19200, Parity::paEven}));
    EXPECT_EQ(rig.found[1].address, 7);
    EXPECT_EQ(rig.found[1].model, 10);
    EXPECT_EQ(rig.port.line().port, QStringLiteral("COM3"));
    EXPECT_EQ(rig.progress.back().found, 2);
    EXPECT_EQ(rig.progress.back().asked, 8);
}

TEST(Scanner, BadRepliesAreSignsOfAWrongLineSettingNotDevices) {
    struct Case {
        const char* what;
        Bytes reply; // to address 4
        int garbled;
    };
    Bytes bad_crc = ident_reply(4, 0, 1);
    bad_crc.back() ^= 0x01;
    const Case cases[] = {
        {"bad CRC", bad_crc, 1},
        {"another address", ident_reply(5, 0, 1), 1},
        {"garbage", {0xFF, 0x00, 0x7E, 0x12, 0x81, 0x33, 0x90}, 1},
        {"part of a reply", {0x04, 0x04, 0x02}, 1},
        // A device of another kind refusing the request talks at the line setting tried.
        {"exception reply", with_crc({0x04, 0x84, 0x01}), 0},
    };
    for (const auto& c : cases) {
        ScanRig rig;
        rig.run(plan(3, 5),
                [&c](const Bytes& request, const FakePort&) { return request[0] == 4 ? c.reply : Bytes{}; });
        EXPECT_TRUE(rig.found.empty()) << c.what;
        EXPECT_EQ(rig.progress.back().garbled, c.garbled) << c.what;
        EXPECT_EQ(rig.asked, (std::vector<int>{3, 4, 5})) << c.what;
    }
}

TEST(Scanner, TriesEachLineSettingAndFindsADeviceOnlyAtItsOwn) {
    ScanRig rig;
    const std::vector<LineSetting> lines = {{BaudRate::br9600, Parity::paEven},
                                            {BaudRate::br19200, Parity::paNone},
                                            {BaudRate::br19200, Parity::paEven},
                                            {BaudRate::br38400, Parity::paEven}};
    rig.run(plan(1, 8, lines), two_devices);

    ASSERT_EQ(rig.found.size(), 2u);
    for (const auto& d : rig.found)
        EXPECT_EQ(d.line, (LineSetting{BaudRate::br19200, Parity::paEven}));
    // Addresses found are not asked again at the line settings after.
    EXPECT_EQ(rig.asked.size(), 8u * 3 + 6u);
    EXPECT_EQ(rig.progress.back().total, 8 * 4 - 2);
    EXPECT_EQ(rig.port.opens, 4);
    EXPECT_EQ(rig.port.line().baud, BaudRate::br38400);
}

TEST(Scanner, ALinkWithoutLineSettingsIsAskedOverTheAddressesOnly) {
    ScanRig rig;
    rig.port.set_line({.baud = BaudRate::br57600});
    ScanPlan network = plan(1, 4,
                            {{BaudRate::br9600, Parity::paEven},
                             {BaudRate::br19200, Parity::paEven},
                             {BaudRate::br19200, Parity::paNone}});
    network.line_settings_apply = false;
    // Whatever the port is set to, the far end answers.
    rig.run(network, [](const Bytes& request, const FakePort&) {
        return request[0] == 3 ? ident_reply(3, 0, 7) : Bytes{};
    });
    EXPECT_EQ(rig.asked, (std::vector<int>{1, 2, 3, 4}));
    ASSERT_EQ(rig.found.size(), 1u);
    EXPECT_EQ(rig.found[0].address, 3);
    EXPECT_EQ(rig.port.line().baud, BaudRate::br57600);
    EXPECT_EQ(rig.port.opens, 1);
    EXPECT_EQ(rig.progress.front().ms_left, 4 * (kUnpacedReplyMs + kScanMarginMs));
}

TEST(Scanner, TimeLeftCountsEveryAddressStillToBeAskedAtItsSpeed) {
    ScanRig rig;
    const std::vector<LineSetting> lines = {{BaudRate::br9600, Parity::paEven},
                                            {BaudRate::br19200, Parity::paEven}};
    rig.run(plan(1, 3, lines), [](const Bytes&, const FakePort&) { return Bytes{}; });
    const int at9600 = scan_wait_ms(BaudRate::br9600, kScanMarginMs);
    const int at19200 = scan_wait_ms(BaudRate::br19200, kScanMarginMs);
    ASSERT_EQ(rig.progress.size(), 6u);
    EXPECT_EQ(rig.progress[0].ms_left, 3 * at9600 + 3 * at19200);
    EXPECT_EQ(rig.progress[1].ms_left, 2 * at9600 + 3 * at19200);
    EXPECT_EQ(rig.progress[3].ms_left, 3 * at19200);
    EXPECT_EQ(rig.progress[5].ms_left, at19200);
    EXPECT_EQ(rig.progress[3].line.baud, BaudRate::br19200);
    EXPECT_EQ(rig.progress[3].address, 1);
}

TEST(Scanner, CancelStopsAtOnceAndLateEventsChangeNothing) {
    ScanRig rig;
    rig.scanner.start(plan(1, 247));
    rig.scanner.timeout();
    ASSERT_EQ(rig.port.written.size(), 2u);
    rig.scanner.cancel();
    ASSERT_EQ(rig.ends.size(), 1u);
    EXPECT_EQ(rig.ends[0].first, ScanEnd::Cancelled);
    EXPECT_FALSE(rig.scanner.running());

    rig.port.feed(ident_reply(2, 0, 1));
    rig.scanner.received(static_cast<int>(rig.port.input.size()));
    rig.scanner.timeout();
    rig.scanner.cancel();
    EXPECT_EQ(rig.port.written.size(), 2u);
    EXPECT_TRUE(rig.found.empty());
    EXPECT_EQ(rig.ends.size(), 1u);
}

TEST(Scanner, APortFailureEndsTheScanWithThePortsMessage) {
    {
        ScanRig rig;
        rig.port.fail_open = true;
        rig.scanner.start(plan(1, 5));
        ASSERT_EQ(rig.ends.size(), 1u);
        EXPECT_EQ(rig.ends[0].first, ScanEnd::PortFailed);
        EXPECT_EQ(rig.ends[0].second, msg::kNoSuchPort);
        EXPECT_TRUE(rig.port.written.empty());
    }
    {
        ScanRig rig;
        rig.scanner.start(plan(1, 5));
        rig.port.fail_write = true;
        rig.scanner.timeout();
        ASSERT_EQ(rig.ends.size(), 1u);
        EXPECT_EQ(rig.ends[0].first, ScanEnd::PortFailed);
        EXPECT_EQ(rig.ends[0].second, msg::kWriteFailed);
        EXPECT_FALSE(rig.scanner.running());
    }
}

// Over a network link the first address also waits for the connection, but only until it is up: from then on
// as long as any other. A connection that cannot be made ends the scan with the link's reason.
TEST(Scanner, ANetworkLinkWaitsForItsConnectionOnlyUntilItIsUp) {
    ScanPlan network = plan(5, 5);
    network.line_settings_apply = false;
    {
        ScanRig rig;
        QElapsedTimer clock;
        clock.start();
        rig.scanner.start(network);
        rig.scanner.connection(true, QString());
        ASSERT_TRUE(run_until([&] { return !rig.scanner.running(); }, 2 * kConnectionWaitMs));
        EXPECT_LT(clock.elapsed(), kConnectionWaitMs);
        ASSERT_EQ(rig.ends.size(), 1u);
        EXPECT_EQ(rig.ends[0].first, ScanEnd::Completed);
    }
    {
        ScanRig rig;
        rig.scanner.start(network);
        const QString reason = QStringLiteral("Нет соединения с 127.0.0.1:9");
        rig.scanner.connection(false, reason);
        ASSERT_TRUE(run_until([&] { return !rig.scanner.running(); }, 1000));
        ASSERT_EQ(rig.ends.size(), 1u);
        EXPECT_EQ(rig.ends[0].first, ScanEnd::PortFailed);
        EXPECT_EQ(rig.ends[0].second, reason);
        EXPECT_EQ(rig.port.written.size(), 1u);
    }
}

// The poll that the scan interrupted may still be answered: the first request waits for the line to settle,
// and what came meanwhile is not taken for the first address's answer.
TEST(Scanner, TheFirstRequestWaitsUntilTheInterruptedReplyIsOver) {
    ScanRig rig;
    rig.scanner.start(plan(1, 2), 180);
    EXPECT_TRUE(rig.port.written.empty());
    rig.port.feed(display_reply(1, 32));
    rig.scanner.received(static_cast<int>(rig.port.input.size()));
    EXPECT_TRUE(rig.port.written.empty());
    rig.port.feed({0x01, 0x04}); // noise just before the line settles
    rig.scanner.timeout();
    ASSERT_EQ(rig.port.written.size(), 1u);
    EXPECT_EQ(rig.port.written[0][0], 1);
    EXPECT_TRUE(rig.port.input.empty());
    rig.port.feed(ident_reply(1, 0, 9));
    rig.scanner.received(static_cast<int>(rig.port.input.size()));
    ASSERT_EQ(rig.found.size(), 1u);
    EXPECT_EQ(rig.found[0].address, 1);
    EXPECT_EQ(rig.found[0].model, 9);
    EXPECT_EQ(rig.progress.back().garbled, 0);
}
