// The bus scan with the real serial adapter against zenir-sim over a pseudo-terminal.
#include "bcomport.h"
#include "event_wait.h"
#include "scanner.h"
#include "sim_process.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace zenir;
using namespace zenir::test;

namespace {

// A wide margin: the simulator shares the processor with the test, and a reply that misses its wait would be
// taken for no device.
constexpr int kMarginMs = 400;

struct ScanRun {
    BComPort serial;
    Scanner scanner{serial};
    ScanEnd end = ScanEnd::Cancelled;
    bool done = false;

    void start(const std::string& port, std::vector<LineSetting> lines, int first, int last) {
        serial.OnRxChar = [this](int n) { scanner.received(n); };
        scanner.on_finished = [this](ScanEnd e, const QString&) {
            end = e;
            done = true;
        };
        ScanPlan plan;
        plan.port = QString::fromStdString(port);
        plan.lines = std::move(lines);
        plan.first_address = first;
        plan.last_address = last;
        plan.margin_ms = kMarginMs;
        scanner.start(plan);
    }

    // Runs the event loop (and with it any other scan started) until this scan is over.
    std::vector<FoundDevice> finish() {
        EXPECT_TRUE(run_until([&] { return done; }, 60000));
        serial.close();
        return scanner.found();
    }

    std::vector<FoundDevice> run(const std::string& port, std::vector<LineSetting> lines, int first,
                                 int last) {
        start(port, std::move(lines), first, last);
        return finish();
    }
};

} // namespace

TEST(ScanWithSimulator, FindsBothDevicesOnTheLineWithTheirModelsAndNothingElse) {
    sim::SimProcess sim({"--model", "5", "--address", "17", "--slaves", "2", "--second-address", "3",
                         "--second-model", "10", "--static"});
    ScanRun scan;
    const auto found = scan.run(sim.port(), {{BaudRate::br19200, Parity::paEven}}, 1, 20);
    EXPECT_EQ(scan.end, ScanEnd::Completed);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].address, 3);
    EXPECT_EQ(found[0].model, 10);
    EXPECT_EQ(found[0].slaves, 0);
    EXPECT_EQ(found[1].address, 17);
    EXPECT_EQ(found[1].model, 5);
    EXPECT_EQ(found[1].slaves, 2);
    EXPECT_EQ(scan.scanner.progress().garbled, 0);
}

TEST(ScanWithSimulator, ADeviceOnARealLineIsFoundAtItsOwnSpeedAndParityOnly) {
    struct Case {
        const char* line; // the simulator's
        std::vector<LineSetting> tried;
        LineSetting expected;
    };
    const Case cases[] = {
        {"38400,E",
         {{BaudRate::br9600, Parity::paEven},
          {BaudRate::br19200, Parity::paEven},
          {BaudRate::br38400, Parity::paEven},
          {BaudRate::br57600, Parity::paEven}},
         {BaudRate::br38400, Parity::paEven}},
        {"19200,O",
         {{BaudRate::br19200, Parity::paEven},
          {BaudRate::br19200, Parity::paNone},
          {BaudRate::br19200, Parity::paOdd}},
         {BaudRate::br19200, Parity::paOdd}},
        {"115200,N",
         {{BaudRate::br19200, Parity::paOdd},
          {BaudRate::br115200, Parity::paOdd},
          {BaudRate::br115200, Parity::paNone}},
         {BaudRate::br115200, Parity::paNone}},
    };
    // Each case has a line and a simulator of its own, so the scans run at once: most of a scan is waiting
    // for replies that do not come at the wrong speed or parity. The scan reopens the port for every line
    // setting: the simulator keeps serving.
    std::vector<std::unique_ptr<sim::SimProcess>> sims;
    for (const auto& c : cases)
        sims.push_back(std::make_unique<sim::SimProcess>(std::vector<std::string>{
            "--model", "2", "--address", "5", "--line-setting", c.line, "--persist"}));
    // All simulators are up before the first scan starts: no scan waits for a simulator's start-up with its
    // event loop stopped.
    std::vector<std::unique_ptr<ScanRun>> scans;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        scans.push_back(std::make_unique<ScanRun>());
        scans.back()->start(sims[i]->port(), cases[i].tried, 4, 6);
    }
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        ScanRun& scan = *scans[i];
        const auto found = scan.finish();
        EXPECT_EQ(scan.end, ScanEnd::Completed) << c.line;
        ASSERT_EQ(found.size(), 1u) << c.line;
        EXPECT_EQ(found[0].address, 5) << c.line;
        EXPECT_EQ(found[0].model, 2) << c.line;
        EXPECT_EQ(found[0].line, c.expected) << c.line;
    }
}

TEST(ScanWithSimulator, APortThatCannotBeOpenedEndsTheScanWithItsMessage) {
    ScanRun scan;
    QString message;
    scan.scanner.on_finished = [&](ScanEnd e, const QString& m) {
        scan.end = e;
        message = m;
    };
    ScanPlan plan;
    plan.port = QStringLiteral("/dev/zenir-no-such-port");
    plan.lines = {{BaudRate::br19200, Parity::paEven}};
    scan.scanner.start(plan);
    EXPECT_EQ(scan.end, ScanEnd::PortFailed);
    EXPECT_EQ(message, msg::kNoSuchPort);
}
