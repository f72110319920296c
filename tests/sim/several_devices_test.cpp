// Several devices on one simulated line: the command line that puts them there, each answering at its own
// address with its own content, and the schedule that silences one of them for a while.
#include "charset.h"
#include "line.h"
#include "options.h"
#include "requests.h"
#include "silence.h"

#include <gtest/gtest.h>

namespace zenir::sim {
namespace {

using namespace test;

// Follows several devices from the command line to the line itself. parse_options turns arguments
// into device configurations, silences and fault settings, and the first tests compare these with
// expected values or demand a refusal. Line is then checked for keeping devices apart by address,
// and SilenceSchedule for deciding from an address and a time in seconds whether a device keeps
// quiet. The tests share no state; the helpers below reduce parsed devices to the three numbers
// worth comparing.
struct Expected {
    int address, model, slaves;
};

// Keeps the order in which the parser lists the devices, so the comparisons below check that order
// too.
std::vector<Expected> devices_of(const Options& o) {
    std::vector<Expected> out;
    for (const auto& d : o.devices)
        out.push_back({d.address, d.model, d.slaves});
    return out;
}

// EXPECT_EQ on two vectors compares their elements with this operator, which is found because it
// lies in the namespace of Expected.
bool operator==(const Expected& a, const Expected& b) {
    return a.address == b.address && a.model == b.model && a.slaves == b.slaves;
}

TEST(SeveralDevices, CommandLinePutsThemOnTheLine) {
    struct Case {
        std::vector<std::string> args;
        std::vector<Expected> devices;
    };
    // Without arguments there is one device, address 1 and model 1. A --device list replaces it,
    // unless --address or --model is given: then that device stays and comes first. The --second
    // options append one more device, whose model is 1 if not named, as in the last case.
    const Case cases[] = {
        {{}, {{1, 1, 0}}},
        {{"--device", "1:5", "--device=2:9", "--device", "3:10:2"}, {{1, 5, 0}, {2, 9, 0}, {3, 10, 2}}},
        {{"--address", "7", "--model", "4", "--device", "1:5"}, {{7, 4, 0}, {1, 5, 0}}},
        {{"--device", "9:1", "--second-address", "4", "--second-model", "8", "--second-slaves", "3"},
         {{9, 1, 0}, {4, 8, 3}}},
        {{"--model", "2", "--second-address", "5"}, {{1, 2, 0}, {5, 1, 0}}},
    };
    for (const auto& c : cases) {
        const auto r = parse_options(c.args);
        ASSERT_TRUE(r.options) << r.message;
        EXPECT_EQ(devices_of(*r.options), c.devices) << ::testing::PrintToString(c.args);
    }
    // The general options stand before the devices here, and the loop below checks that they reach
    // all sixteen.
    std::vector<std::string> sixteen{"--static", "--chart-period", "7"};
    for (int a = 1; a <= 16; ++a) {
        sixteen.push_back("--device");
        sixteen.push_back(std::to_string(a) + ":1");
    }
    const auto full = parse_options(sixteen);
    ASSERT_TRUE(full.options) << full.message;
    ASSERT_EQ(full.options->devices.size(), 16u);
    for (const auto& d : full.options->devices) {
        EXPECT_TRUE(d.frozen);
        EXPECT_EQ(d.chart_period_s, 7);
    }
    // Address 17 is valid and unused, so the refusal can come only from the number of devices.
    sixteen.insert(sixteen.end(), {"--device", "17:1"});
    EXPECT_FALSE(parse_options(sixteen).options) << "seventeen devices";
}

TEST(SeveralDevices, CommandLineSilence) {
    // A silence reads address:start or address:start:duration, in seconds. 2:5:10 silences address
    // 2 from second 5 for 10 seconds, and 3:1.5 leaves the duration at 0, which means without end.
    const auto r = parse_options({"--device", "1:5", "--device", "2:9", "--device", "3:10", "--silence",
                                  "2:5:10", "--silence", "3:1.5", "--silence-on-signal", "1,3"});
    ASSERT_TRUE(r.options) << r.message;
    ASSERT_EQ(r.options->silences.size(), 2u);
    EXPECT_EQ(r.options->silences[0].address, 2);
    EXPECT_DOUBLE_EQ(r.options->silences[0].after_s, 5.0);
    EXPECT_DOUBLE_EQ(r.options->silences[0].for_s, 10.0);
    EXPECT_DOUBLE_EQ(r.options->silences[1].after_s, 1.5);
    EXPECT_DOUBLE_EQ(r.options->silences[1].for_s, 0.0) << "for good";
    EXPECT_EQ(r.options->silence_on_signal, (std::vector<std::uint8_t>{1, 3}));
    const auto late = parse_options({"--device", "1:1", "--device", "2:1", "--late-address", "2"});
    ASSERT_TRUE(late.options) << late.message;
    EXPECT_EQ(late.options->faults.late_address, 2);

    // Addresses run from 1 to 247 and may occur once, also counting the one set by --address. A
    // model must fit in a byte, so 256 is refused. A silence needs a start, and a written duration
    // of 0 is an error although a missing one is stored as 0. Silences, the signal list and
    // --late-address must name a device on the line: with the default device alone, address 2 is
    // refused.
    for (const auto& args : std::vector<std::vector<std::string>>{{"--device", "1"},
                                                                  {"--device", "0:1"},
                                                                  {"--device", "248:1"},
                                                                  {"--device", "1:256"},
                                                                  {"--device", "1:1:2:3"},
                                                                  {"--device", "1:5", "--device", "1:9"},
                                                                  {"--address", "4", "--device", "4:1"},
                                                                  {"--silence", "1"},
                                                                  {"--silence", "1:x"},
                                                                  {"--silence", "1:2:0"},
                                                                  {"--silence", "2:1"},
                                                                  {"--silence-on-signal", "1,"},
                                                                  {"--silence-on-signal", "2"},
                                                                  {"--late-address", "2"},
                                                                  {"--late-address", "0"}}) {
        const auto bad = parse_options(args);
        EXPECT_FALSE(bad.options) << ::testing::PrintToString(args);
        EXPECT_TRUE(bad.error);
    }
}

TEST(SeveralDevices, EachAnswersAtItsOwnAddressWithItsOwnContent) {
    // The first two devices have the same model and are frozen, so a difference between their
    // displays can come only from the key pressed below.
    Line line({{.address = 1, .model = 5, .frozen = true},
               {.address = 2, .model = 5, .frozen = true},
               {.address = 3, .model = 10, .slaves = 2, .frozen = true}});
    EXPECT_EQ(line.answer(read_input(1, 38, 1)), with_crc({1, 0x04, 2, 0, 5}));
    EXPECT_EQ(line.answer(read_input(2, 38, 1)), with_crc({2, 0x04, 2, 0, 5}));
    EXPECT_EQ(line.answer(read_input(3, 38, 1)), with_crc({3, 0x04, 2, 2, 10}));
    EXPECT_FALSE(line.answer(read_input(4, 38, 1))) << "nobody at address 4";

    // A key at address 1 reaches device 1 only: its state line turns to ПУСК, device 2's stays СТОП.
    line.answer(key(1, 0));
    // The state word fills columns 16 to 19 of the top row. In the controller's character set each
    // of its letters takes one byte, hence a length of 4.
    EXPECT_EQ(line.device(1)->chars().substr(16, 4), to_controller_charset("ПУСК"));
    EXPECT_EQ(line.device(2)->chars().substr(16, 4), to_controller_charset("СТОП"));
    EXPECT_EQ(line.device(1)->key_presses(), 1u);
    EXPECT_EQ(line.device(2)->key_presses(), 0u);
    EXPECT_NE(line.device(1)->display_block(), line.device(2)->display_block());
}

TEST(SeveralDevices, SilenceScheduleAndSignalSwitch) {
    // Address 2 has a schedule only, address 1 is named only for the switch, and address 3 has
    // both, which lets the checks tell the two causes apart.
    SilenceSchedule s({{.address = 2, .after_s = 5, .for_s = 10}, {.address = 3, .after_s = 1}}, {1, 3});
    struct Case {
        std::uint8_t address;
        double at_s;
        bool silent;
    };
    // The start belongs to the silence and the end does not: 5 plus 10 seconds gives silence at
    // 5.0 and 14.9 but an answer at 15.0. Address 3 has no duration and is still silent at 1e6.
    // Address 1 answers because the switch is off, and address 4 is in neither list.
    const Case cases[] = {{2, 4.9, false}, {2, 5.0, true}, {2, 14.9, true}, {2, 15.0, false}, {3, 0.9, false},
                          {3, 1.0, true},  {3, 1e6, true}, {1, 5.0, false}, {4, 5.0, false}};
    for (const auto& c : cases)
        EXPECT_EQ(s.silent(c.address, c.at_s), c.silent) << int(c.address) << " at " << c.at_s;

    s.toggle();
    EXPECT_TRUE(s.silent(1, 0.0)) << "named for the switch";
    // At 0.0 the schedule of address 3 has not begun, so this silence comes from the switch.
    EXPECT_TRUE(s.silent(3, 0.0));
    EXPECT_FALSE(s.silent(2, 0.0)) << "not named for the switch";
    s.toggle();
    EXPECT_FALSE(s.silent(1, 0.0)) << "back";
    // The time 0.5 lies before the scheduled start at 1 second. Later the schedule would keep
    // address 3 silent even with the switch off again.
    EXPECT_FALSE(s.silent(3, 0.5));
}

} // namespace
} // namespace zenir::sim
