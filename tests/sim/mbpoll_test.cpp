// zenir-sim against an independent Modbus master: Debian's mbpoll (libmodbus) over the pseudo-terminal.
#include "device.h"
#include "sim_process.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <regex>

namespace zenir::sim {
namespace {

// Runs mbpoll once on the input registers and returns register number -> value from its output.
std::map<int, unsigned> mbpoll_input_registers(const std::string& port, int address, int first_reg,
                                               int count) {
    // mbpoll numbers registers from 1 by default: register r is reference r + 1.
    const std::string cmd = "timeout 10 mbpoll -m rtu -a " + std::to_string(address) +
                            " -b 19200 -P even -t 3:hex -r " + std::to_string(first_reg + 1) + " -c " +
                            std::to_string(count) + " -o 2 -1 " + port + " 2>&1";
    std::map<int, unsigned> values;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return values;
    char line[512];
    const std::regex row(R"(^\[(\d+)\]:\s+0x([0-9A-Fa-f]{4}))");
    std::string all;
    while (fgets(line, sizeof line, p)) {
        all += line;
        std::cmatch m;
        if (std::regex_search(line, m, row)) values[std::stoi(m[1]) - 1] = std::stoul(m[2], nullptr, 16);
    }
    const int rc = pclose(p);
    EXPECT_EQ(rc, 0) << all;
    return values;
}

TEST(Mbpoll, ReadsIdentificationAndDisplayBlocks) {
    ASSERT_EQ(std::system("command -v mbpoll > /dev/null"), 0) << "mbpoll is not installed";
    {
        SimProcess sim({"--model", "9", "--slaves", "3", "--address", "17", "--static"});
        const auto id = mbpoll_input_registers(sim.port(), 17, 38, 1);
        EXPECT_EQ(id, (std::map<int, unsigned>{{38, 0x0309}}));
    }
    {
        // The graphic model's whole block: page 1 served while no page was asked for.
        SimProcess sim({"--model", "9", "--static"});
        Device expected({.address = 1, .model = 9, .frozen = true});
        const Frame block = expected.display_block();
        const auto regs = mbpoll_input_registers(sim.port(), 1, 38, 121);
        ASSERT_EQ(regs.size(), 121u);
        for (int r = 0; r < 121; ++r)
            EXPECT_EQ(regs.at(38 + r), (block[2u * r] << 8u) | block[2u * r + 1]) << "register " << 38 + r;
        EXPECT_EQ(regs.at(38) >> 8, 0x01u) << "page field: page 1, no marker";
    }
    {
        SimProcess sim({"--model", "5", "--static"});
        Device expected({.address = 1, .model = 5, .frozen = true});
        const auto regs = mbpoll_input_registers(sim.port(), 1, 39, 40);
        ASSERT_EQ(regs.size(), 40u);
        for (int m = 0; m < 40; ++m) {
            const unsigned lo = static_cast<std::uint8_t>(expected.chars()[2 * m]);
            const unsigned hi = static_cast<std::uint8_t>(expected.chars()[2 * m + 1]);
            EXPECT_EQ(regs.at(39 + m), (hi << 8) | lo) << "register " << 39 + m;
        }
    }
}

} // namespace
} // namespace zenir::sim
