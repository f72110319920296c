// zenir-sim as a process on a pseudo-terminal: start, answer, pacing, faults switch, ending.
#include "device.h"
#include "pty_client.h"
#include "requests.h"
#include "sim_process.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace zenir::sim {
namespace {

using namespace test;
using namespace std::chrono_literals;

// Runs the simulator as a child process and checks it from outside, through its port, exit status,
// signals, link and log. A SimProcess is built with command-line options, then a PtyClient opens
// its port and exchanges raw frames with it. Inner blocks set the order of events: a client or
// process must be gone before the checks below the block mean anything. Silence is tested by
// asking for a single byte with a short timeout, so that one stray byte fails the test.
TEST(SimProcess, AnswersAndExitsWhenTheMasterCloses) {
    SimProcess sim({"--model", "10", "--address", "3"});
    ASSERT_EQ(sim.port().rfind("/dev/pts/", 0), 0u) << sim.port();
    {
        PtyClient c(sim.port());
        ASSERT_TRUE(c.ok());
        EXPECT_EQ(c.transact(read_input(3, 38, 1), 7), with_crc({3, 0x04, 2, 0, 10}));
        EXPECT_TRUE(c.transact(read_input(4, 38, 1), 1, 150ms).empty()) << "another address gets no answer";
        EXPECT_EQ(c.transact(read_holding(3, 0, 3), 11).size(), 11u);
        EXPECT_TRUE(sim.running());
    }
    const auto status = sim.wait_exit(3000ms);
    ASSERT_TRUE(status) << "the simulator must end when the master goes away";
    EXPECT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0);
}

TEST(SimProcess, PersistServesOneMasterAfterAnotherAndLinkGoesWithIt) {
    const std::string link =
        (std::filesystem::temp_directory_path() / ("zenir-sim-test-" + std::to_string(getpid()))).string();
    // Copied out of the inner block because the last check needs the pid after the SimProcess is
    // destroyed.
    pid_t pid = 0;
    {
        SimProcess sim({"--model", "1", "--persist"}, 5000ms, link);
        pid = sim.pid();
        EXPECT_EQ(std::filesystem::read_symlink(link).string(), sim.pty());
        for (int round = 0; round < 2; ++round) {
            PtyClient c(sim.port());
            EXPECT_EQ(c.transact(read_input(1, 38, 1), 7), with_crc({1, 0x04, 2, 0, 1})) << "round " << round;
            c.close_line();
            // A process that wrongly ends on hang-up needs a moment to do so; without the pause
            // running() could still be true by luck.
            std::this_thread::sleep_for(50ms);
            EXPECT_TRUE(sim.running());
        }
        const int status = sim.stop();
        EXPECT_TRUE(WIFEXITED(status)) << "SIGTERM ends it cleanly";
    }
    EXPECT_FALSE(std::filesystem::is_symlink(link));
    // Signal 0 delivers nothing and just asks whether the pid exists. An unreaped child would
    // still exist, so this also proves that it was waited for.
    EXPECT_NE(::kill(pid, 0), 0) << "no process left behind";
}

TEST(SimProcess, CloseAfterAndFaultSwitch) {
    // The dropped request counts towards the three: one dropped and two answered make the line
    // close.
    SimProcess sim({"--model", "1", "--drop-every", "1", "--close-after", "3"});
    PtyClient c(sim.port());
    EXPECT_TRUE(c.transact(read_input(1, 38, 1), 1, 150ms).empty()) << "every reply dropped";
    sim.signal(SIGUSR1);
    // The signal is handled asynchronously, so the next request must not overtake it.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(c.transact(read_input(1, 38, 1), 7), with_crc({1, 0x04, 2, 0, 1})) << "faults off";
    EXPECT_EQ(c.transact(read_input(1, 38, 1), 7).size(), 7u);
    EXPECT_TRUE(sim.wait_exit(3000ms)) << "the line closes after the third request";
}

TEST(SimProcess, LogsEveryRequestInHex) {
    const auto log = std::filesystem::temp_directory_path() / ("zenir-sim-log-" + std::to_string(getpid()));
    // The test expects exactly two lines, so a leftover file under the same pid must not add to
    // them.
    std::filesystem::remove(log);
    {
        SimProcess sim({"--model", "1", "--log", log.string()});
        PtyClient c(sim.port());
        EXPECT_EQ(c.transact(read_input(1, 38, 1), 7).size(), 7u);
        EXPECT_TRUE(c.transact(read_input(2, 38, 1), 1, 150ms).empty());
    }
    std::ifstream in(log);
    std::string first, second, third;
    std::getline(in, first);
    std::getline(in, second);
    EXPECT_EQ(first, "01 04 00 26 00 01 D0 01");
    // Six bytes at two digits and a space each make 18 characters, which leaves the CRC out of the
    // comparison.
    EXPECT_EQ(second.substr(0, 18), "02 04 00 26 00 01 ") << "a request to another address is logged too";
    EXPECT_FALSE(std::getline(in, third));
    std::filesystem::remove(log);
}

TEST(SimProcess, PacesRepliesAtTheLineSpeed) {
    // 1200 bit/s: an 8-byte request and a 37-byte reply take 45 characters of 11 bits, 412 ms.
    SimProcess sim({"--model", "1", "--baud", "1200"});
    PtyClient c(sim.port());
    const auto t0 = std::chrono::steady_clock::now();
    // Sixteen registers give 32 data bytes, plus three header bytes and two of CRC: 37.
    const Frame r = c.transact(read_input(1, 39, 16), 37, 3000ms);
    const auto took = std::chrono::steady_clock::now() - t0;
    EXPECT_EQ(r.size(), 37u);
    // The exact time is 412.5 ms, rounded down. There is no tight upper bound, as a busy machine
    // may take longer.
    EXPECT_GE(took, 412ms);
}

// Three devices on one line: device 2 is silent for its first second and then comes back by itself, device 3
// falls silent on SIGUSR2 and comes back on the next; the others answer all the while.
TEST(SimProcess, SeveralDevicesOneFallsSilentAndComesBack) {
    // The third field of a device comes back as the high byte of its identification: 3:10:2
    // answers 2, 10, while 1:1 answers 0, 1.
    SimProcess sim({"--device", "1:1", "--device", "2:5", "--device", "3:10:2", "--silence", "2:0:1",
                    "--silence-on-signal", "3"});
    const auto t0 = std::chrono::steady_clock::now();
    PtyClient c(sim.port());
    auto id = [&c](std::uint8_t address) { return c.transact(read_input(address, 38, 1), 7, 150ms); };
    EXPECT_TRUE(id(2).empty()) << "silent from the start";
    EXPECT_EQ(id(1), with_crc({1, 0x04, 2, 0, 1}));
    EXPECT_EQ(id(3), with_crc({3, 0x04, 2, 2, 10}));

    Frame back;
    // A silent try costs up to 150 ms, so the return is noticed a little late; the 3 s limit keeps
    // a device that stays silent from hanging the test.
    while (back.empty() && std::chrono::steady_clock::now() - t0 < 3000ms)
        back = id(2);
    EXPECT_EQ(back, with_crc({2, 0x04, 2, 0, 5})) << "device 2 comes back after its second";
    // The clock here starts after the process did, so slightly less than the full second may be
    // measured; hence 900 ms.
    EXPECT_GE(std::chrono::steady_clock::now() - t0, 900ms);

    sim.signal(SIGUSR2);
    std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(id(3).empty()) << "silenced by the signal";
    EXPECT_EQ(id(2), with_crc({2, 0x04, 2, 0, 5}));
    EXPECT_EQ(c.transact(read_input(1, 39, 16), 37).size(), 37u) << "device 1 keeps its own display block";
    sim.signal(SIGUSR2);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(id(3), with_crc({3, 0x04, 2, 2, 10})) << "back on the next signal";
}

TEST(SimProcess, ReportsAFailedStart) {
    EXPECT_THROW(SimProcess({"--address", "0"}, 2000ms), std::runtime_error);
}

} // namespace
} // namespace zenir::sim
