// The controllers' character set and the command line of zenir-sim.
#include "charset.h"
#include "options.h"
#include "terminal_setting.h"

#include <gtest/gtest.h>

namespace zenir::sim {
namespace {

// The input is UTF-8 and the result has one byte per character, so the expected strings are
// written as raw byte values.
TEST(Charset, Cp1251CyrillicAsciiAndSymbols) {
    EXPECT_EQ(to_controller_charset(u8"Az 09~"), "Az 09~");
    EXPECT_EQ(to_controller_charset(u8"АЯаяЁё°"), "\xC0\xDF\xE0\xFF\xA8\xB8\xB0");
    EXPECT_EQ(to_controller_charset(u8"ПУСК"), "\xCF\xD3\xD1\xCA");
    // The arrows and blocks take codes from the control range, below the printable characters;
    // code 6 is not among those checked here.
    EXPECT_EQ(to_controller_charset(u8"→←↑↓█▶"), "\x01\x02\x03\x04\x05\x07");
    EXPECT_EQ(to_controller_charset(u8"№"), "\xB9");
    // CP1251 itself has a euro sign, but the controllers' set does not. The replacement is made
    // per character: the euro sign's three UTF-8 bytes give a single question mark, and the tab
    // gives the other.
    EXPECT_EQ(to_controller_charset(u8"€\t"), "??") << "no such characters on the controllers";
    // 0xD0 opens a two-byte sequence. The explicit length of 1 ends the text right after it, so
    // the converter has to stop at the end of the view and not look for the second byte.
    EXPECT_EQ(to_controller_charset(std::string_view("\xD0", 1)), "?") << "cut UTF-8";
}

// Values may follow an option as the next argument or after an equals sign; both forms are mixed
// here on purpose of covering them in one command line.
TEST(Options, DevicesLineAndFaults) {
    const auto r = parse_options({"--model",
                                  "9",
                                  "--address=12",
                                  "--slaves",
                                  "3",
                                  "--second-address",
                                  "13",
                                  "--second-model",
                                  "5",
                                  "--static",
                                  "--baud",
                                  "19200",
                                  "--link",
                                  "/tmp/x",
                                  "--drop-share",
                                  "0.25",
                                  "--late-every",
                                  "4",
                                  "--late-ms",
                                  "300",
                                  "--log",
                                  "/tmp/y",
                                  "--line-setting",
                                  "38400,O",
                                  "--persist"});
    // The options are empty when parsing fails, so this has to hold before they are dereferenced
    // below.
    ASSERT_TRUE(r.options) << r.message;
    const Options& o = *r.options;
    ASSERT_EQ(o.devices.size(), 2u);
    EXPECT_EQ(o.devices[0].model, 9);
    EXPECT_EQ(o.devices[0].address, 12);
    EXPECT_EQ(o.devices[0].slaves, 3);
    // --static is given once, after the second device's options, and freezes both devices.
    EXPECT_TRUE(o.devices[0].frozen);
    EXPECT_EQ(o.devices[1].address, 13);
    EXPECT_EQ(o.devices[1].model, 5);
    EXPECT_TRUE(o.devices[1].frozen);
    EXPECT_EQ(o.baud, 19200u);
    EXPECT_EQ(o.link, "/tmp/x");
    EXPECT_EQ(o.log, "/tmp/y");
    EXPECT_DOUBLE_EQ(o.faults.drop_share, 0.25);
    EXPECT_EQ(o.faults.late_every, 4u);
    EXPECT_EQ(o.faults.late_ms, 300u);
    EXPECT_TRUE(o.persist);
    // The line setting keeps a speed of its own: 38400 here leaves the 19200 from --baud as it
    // was.
    EXPECT_EQ(o.line_setting.baud, 38400u);
    EXPECT_EQ(o.line_setting.parity, 'O');
}

TEST(Options, NetworkServing) {
    struct Case {
        std::vector<std::string> args;
        int port;
        bool mbtcp;
    };
    // Port -1 means that no network option was given, which keeps it apart from 0, a port number
    // that is accepted. Both options write the same port and the later one wins: --mbtcp 502
    // followed by --tcp 503 leaves 503 and clears the mbtcp flag.
    const Case cases[] = {{{}, -1, false},
                          {{"--tcp", "4001"}, 4001, false},
                          {{"--mbtcp=0"}, 0, true},
                          {{"--mbtcp", "502", "--tcp", "503"}, 503, false}};
    for (const auto& c : cases) {
        const auto r = parse_options(c.args);
        ASSERT_TRUE(r.options) << r.message;
        EXPECT_EQ(r.options->tcp_port, c.port);
        EXPECT_EQ(r.options->mbtcp, c.mbtcp);
    }
}

TEST(Options, RejectsBadValues) {
    // Besides values out of range, such as a drop share above 1 or port 65536, the list holds an
    // option without its value and pairs that exclude each other: a line setting goes with neither
    // --tty nor --tcp, and --tcp does not go with --tty.
    for (const auto& args :
         std::vector<std::vector<std::string>>{{"--address", "0"},
                                               {"--address", "248"},
                                               {"--model", "x"},
                                               {"--drop-share", "1.5"},
                                               {"--baud"},
                                               {"--second-address", "1"},
                                               {"--line-setting", "19200"},
                                               {"--line-setting", "19200,X"},
                                               {"--line-setting", "0,E"},
                                               {"--line-setting", "19200,E", "--tty", "/dev/null"},
                                               {"--line-setting", "19200,E", "--tcp", "0"},
                                               {"--tcp", "65536"},
                                               {"--mbtcp", "-1"},
                                               {"--tcp", "502", "--tty", "/dev/ttyS0"},
                                               {"--frobnicate"}}) {
        const auto r = parse_options(args);
        EXPECT_FALSE(r.options) << args[0];
        EXPECT_TRUE(r.error);
    }
    // Help also returns no options, but without the error flag. A caller has to look at that flag
    // to tell a request for help from a bad command line.
    const auto help = parse_options({"--help"});
    EXPECT_FALSE(help.options);
    EXPECT_FALSE(help.error);
    EXPECT_NE(help.message.find("--garbage-every"), std::string::npos);
}

TEST(Options, ALineSettingUnderstandsItsOwnSpeedAndParityOnly) {
    struct Case {
        TerminalSetting seen;
        const char* own;
        bool understood;
    };
    // The setting seen holds only a speed and whether parity is odd, so at 19200 a request that is
    // not odd suits both "19200,E" and "19200,N". Understanding it takes an equal speed and the
    // same answer on odd parity: 19200 odd fails against "19200,E" but passes against "19200,O".
    const Case cases[] = {
        {{19200, false}, "19200,E", true},  {{19200, false}, "19200,N", true},
        {{9600, false}, "19200,E", false},  {{115200, false}, "19200,E", false},
        {{19200, true}, "19200,E", false},  {{19200, true}, "19200,O", true},
        {{19200, false}, "19200,O", false}, {{14400, true}, "14400,O", true},
    };
    for (const auto& c : cases) {
        LineSetting own;
        ASSERT_TRUE(parse_line_setting(c.own, own)) << c.own;
        EXPECT_EQ(understood(c.seen, own), c.understood)
            << c.seen.baud << (c.seen.odd ? " odd " : " ") << c.own;
    }
    // A default line setting switches the comparison off, so even 9600 with odd parity gets
    // through.
    EXPECT_TRUE(understood({9600, true}, LineSetting{}))
        << "without a line setting every request is understood";
}

} // namespace
} // namespace zenir::sim
