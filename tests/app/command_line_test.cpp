// The command line: what is accepted, what is printed, and the exit codes, both from the parse function and
// from the real program started without any display.
#include "command_line.h"
#include "traffic_log.h"

#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>
#include <optional>

using namespace zenir;

namespace {

// One row for parse_command_line. The output stream is no column, since the test takes a nonzero
// exit_code to mean standard error. The name ends up in the test's own name, so it must be unique
// and hold only letters, digits and underscores.
struct Case {
    const char* name;
    QStringList args; // after the program's path
    bool exit;
    int exit_code;
    const char* text_part; // a piece of the printed text; nullptr when nothing is printed
    const char* config;    // expected --config value (relative to the current folder), nullptr: empty
};

// Rows that exit with 0 print what was asked for; rows that exit with 2 are refusals. A bad option
// wins over a --help behind it, as unknown_before_help shows. After "--" even --help counts as a
// plain argument, and is refused like one. The row help_short_after_config expects an empty config
// although --config x came first: a line that ends in help leaves config_file unset.
const Case kCases[] = {
    {"nothing", {}, false, 0, nullptr, nullptr},
    {"config_separate", {"--config", "a/b.cfg"}, false, 0, nullptr, "a/b.cfg"},
    {"config_inline", {"--config=line2"}, false, 0, nullptr, "line2"},
    {"config_last_wins", {"--config", "x", "--config", "y"}, false, 0, nullptr, "y"},
    {"toolkit_options_pass",
     {"-platform", "offscreen", "--style=fusion", "-reverse"},
     false,
     0,
     nullptr,
     nullptr},
    {"help_long", {"--help"}, true, 0, "Usage: zenir-screen [OPTION]...", nullptr},
    {"help_short_after_config", {"--config", "x", "-h"}, true, 0, "--config FILE", nullptr},
    {"version", {"--version"}, true, 0, "zenir-screen " ZENIR_TEST_VERSION "\n", nullptr},
    {"unknown_long", {"--frobnicate"}, true, 2, "zenir-screen: unknown option '--frobnicate'\nTry", nullptr},
    {"unknown_short", {"-x"}, true, 2, "unknown option '-x'", nullptr},
    {"single_dash_config", {"-config", "x"}, true, 2, "unknown option '-config'", nullptr},
    {"config_without_value", {"--config"}, true, 2, "option '--config' needs a value (FILE)", nullptr},
    {"config_empty_value", {"--config="}, true, 2, "option '--config' needs a file name", nullptr},
    {"stray_argument", {"config2"}, true, 2, "unexpected argument 'config2'", nullptr},
    {"after_double_dash", {"--", "--help"}, true, 2, "unexpected argument '--help'", nullptr},
    {"unknown_before_help", {"--bad", "--help"}, true, 2, "unknown option '--bad'", nullptr},
    {"toolkit_flag_with_value", {"-reverse=1"}, true, 2, "unknown option '-reverse=1'", nullptr},
};

class CommandLineTable : public ::testing::TestWithParam<Case> {};

TEST_P(CommandLineTable, Parses) {
    const Case& c = GetParam();
    const ParsedCommandLine r = parse_command_line(QStringList{QStringLiteral("zenir-screen")} + c.args);
    EXPECT_EQ(r.exit, c.exit);
    EXPECT_EQ(r.exit_code, c.exit_code);
    EXPECT_EQ(r.to_stderr, c.exit_code != 0);
    const QString part = c.text_part ? QString::fromUtf8(c.text_part) : QString();
    // Needed beside the next check: contains() holds for an empty part, so text printed where none
    // is expected would otherwise pass.
    EXPECT_EQ(r.text.isEmpty(), part.isEmpty());
    EXPECT_TRUE(r.text.contains(part)) << r.text.toStdString();
    // A file name comes back absolute and cleaned, resolved against the current folder: with /work
    // as that folder, a/b.cfg is expected as /work/a/b.cfg. A null config column gives an empty
    // string, which equals an option left unset.
    const QString config = c.config ? QDir::cleanPath(QDir::current().absoluteFilePath(c.config)) : QString();
    EXPECT_EQ(r.options.config_file, config);
}

INSTANTIATE_TEST_SUITE_P(Args, CommandLineTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Each piece carries its indent, the value's placeholder and the space after it, so a longer
// option cannot stand in for a shorter one: the entry for --addresses A-B does not satisfy the
// piece for --address A. A failed piece is printed and the loop goes on to the others.
TEST(CommandLine, HelpListsEveryOptionWithItsValueAndTheNetworkEntries) {
    const QString help = help_text();
    for (const char* line : {"  --config FILE ", "  -h, --help ", "  --version ", "  --scan ",
                             "  --port NAME ", "  --speeds LIST ", "  --parity LIST ", "  --addresses A-B ",
                             "  --wait MS ", "  TCP:HOST:PORT ", "  MBTCP:HOST:PORT ", "  --replay FILE ",
                             "  --at TIME ", "  --export-display OUT.png ", "  --export-panel OUT.png ",
                             "  --address A ", "  --devices A,B,... ", "  --traffic-log-size BYTES "})
        EXPECT_TRUE(help.contains(QLatin1String(line))) << line;
}

// The program itself: --help and --version need no display, a wrong command line exits with 2 and says why
// on standard error.
struct ProgramCase {
    QStringList args;
    int exit_code;
    // An empty piece is found in any text, so for the stream that should stay silent the real
    // check is the isEmpty() at the end of the loop.
    const char* out_part;
    const char* err_part;
};

TEST(CommandLine, ProgramPrintsAndExitsWithoutADisplay) {
    const ProgramCase cases[] = {
        {{"--help"}, 0, "Usage: zenir-screen", ""},
        {{"--version"}, 0, "zenir-screen " ZENIR_TEST_VERSION, ""},
        {{"--no-such-option"}, 2, "", "unknown option '--no-such-option'"},
        {{"--devices", "3,3"}, 2, "", "bad value for --devices: '3,3'"},
    };
    for (const ProgramCase& c : cases) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The child gets an edited copy of the environment. Both display variables go, or a
        // desktop session around the test would let a display connection succeed and hide the
        // mistake.
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")); // fails if a window is tried
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(ZENIR_PROGRAM_PATH), c.args);
        // Ends the test on failure, because output and exit code mean nothing if the program did
        // not start or still runs after 20 seconds.
        ASSERT_TRUE(p.waitForFinished(20000)) << c.args.join(' ').toStdString();
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        const QString err = QString::fromUtf8(p.readAllStandardError());
        // QProcess gives a meaningful exitCode() only after a normal exit.
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), c.exit_code) << err.toStdString();
        EXPECT_TRUE(out.contains(QString::fromUtf8(c.out_part))) << out.toStdString();
        EXPECT_TRUE(err.contains(QString::fromUtf8(c.err_part))) << err.toStdString();
        // Nothing on the other stream.
        EXPECT_TRUE((c.exit_code == 0 ? err : out).isEmpty()) << (err + out).toStdString();
    }
}

} // namespace

TEST(CommandLine, TrafficLogOptions) {
    struct TrafficCase {
        QStringList args;
        QString log;
        std::int64_t limit; // the roll-over size; 0: never
        int exit_code;      // 0: the program runs
    };
    constexpr std::int64_t kTen = TrafficLog::kDefaultLimit;
    // The size is a plain number of bytes from 4096 to 1099511627776 (1 << 40), both ends
    // included: 4095 and 1099511627777 are refused, and so is 10MB for its unit.
    // --traffic-log-unbounded takes no value and overrides a size given before it, so 65536
    // followed by it yields 0. The log's name stays as typed, unlike the config file's: t.log is
    // not made absolute.
    const TrafficCase cases[] = {
        {{"--traffic-log", "/tmp/t.log"}, "/tmp/t.log", kTen, 0},
        {{"--traffic-log=/tmp/t.log", "--traffic-log-unbounded"}, "/tmp/t.log", 0, 0},
        {{"--traffic-log", "t.log", "--traffic-log-size", "4096"}, "t.log", 4096, 0},
        {{"--traffic-log", "t.log", "--traffic-log-size=1099511627776"}, "t.log", std::int64_t(1) << 40, 0},
        {{"--traffic-log", "t.log", "--traffic-log-size", "65536", "--traffic-log-unbounded"}, "t.log", 0, 0},
        {{"--traffic-log"}, {}, 0, 2},
        {{"--traffic-log="}, {}, 0, 2},
        {{"--traffic-log-unbounded=1"}, {}, 0, 2},
        {{"--traffic-log-size", "4095"}, {}, 0, 2},
        {{"--traffic-log-size", "10MB"}, {}, 0, 2},
        {{"--traffic-log-size", "1099511627777"}, {}, 0, 2},
        {{"--traffic-log-size"}, {}, 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const ParsedCommandLine r = parse_command_line(QStringList{QStringLiteral("zenir-screen")} + c.args);
        EXPECT_EQ(r.exit, c.exit_code != 0);
        EXPECT_EQ(r.exit_code, c.exit_code);
        // Refused rows fill log and limit with {} and 0, which are not expectations and are
        // skipped here.
        if (r.exit) continue;
        EXPECT_EQ(r.options.traffic_log, c.log);
        EXPECT_EQ(r.options.traffic_log_limit(), c.limit);
    }
}

namespace {

// The options of a command line that runs the program; with `why`, a command line refused with exit code 2
// and a message that says why (nullopt).
std::optional<CommandLine> accepted(const QStringList& args, const char* why) {
    // Uses EXPECT alone, so a mismatch is recorded and the caller's loop can go on with its next
    // row. The caller has to test the result before reading options from it.
    const ParsedCommandLine r = parse_command_line(QStringList{QStringLiteral("zenir-screen")} + args);
    if (why != nullptr) {
        EXPECT_TRUE(r.exit);
        EXPECT_EQ(r.exit_code, 2);
        EXPECT_TRUE(r.text.contains(QLatin1String(why))) << r.text.toStdString();
        return std::nullopt;
    }
    EXPECT_FALSE(r.exit) << r.text.toStdString();
    // The failure is already recorded above; nullopt keeps the caller from adding a string of
    // mismatches over the options of a refused line.
    if (r.exit) return std::nullopt;
    return r.options;
}

} // namespace

TEST(CommandLine, DevicesOption) {
    using Addresses = std::vector<std::uint8_t>;
    // The list keeps the order typed, so "247, 1 ,10" gives 247, 1, 10, with blanks around a
    // number ignored. Sixteen addresses are the most allowed, and without the option the list is
    // empty.
    const std::pair<QStringList, Addresses> good[] = {
        {{}, {}},
        {{"--devices", "5"}, {5}},
        {{"--devices=1,2,3"}, {1, 2, 3}},
        {{"--devices", "247, 1 ,10"}, {247, 1, 10}},
        {{"--devices", "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16"},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
    };
    for (const auto& [args, devices] : good) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const auto options = accepted(args, nullptr);
        if (options) {
            EXPECT_EQ(options->devices, devices);
        }
    }
    // A wrong list names the form it takes.
    for (const char* list :
         {"1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17", "0,1", "248", "1,2,1", "1,,2", "1,", "+3", "x", ""}) {
        // Each list breaks a rule: 17 entries, 0 or 248 outside the range, 1 given twice, an empty
        // entry in the middle or at the end, a sign, a letter, or nothing at all.
        SCOPED_TRACE(list);
        accepted({"--devices", list}, "bad value for --devices");
        accepted({QStringLiteral("--devices=") + QLatin1String(list)}, "at most 16 addresses 1..247");
    }
}

TEST(CommandLine, ScanOptions) {
    using Speeds = std::vector<BaudRate>;
    using Parities = std::vector<Parity>;
    struct ScanCase {
        QStringList args;
        const char* error_part; // nullptr: the program runs
        QString port;
        Speeds speeds;
        Parities parities;
        int first, last, margin;
    };
    // --scan alone leaves port, speeds and parities empty and covers 1 to 247 with the default
    // margin. Lists keep the typed order: E,N gives even, then none, while "all" stands for even,
    // none, odd. A single address is a range of one, so 17 is both first and last. A wait of 0 is
    // valid, -1 is not. The last row is refused for lacking --scan, although its values are good.
    const ScanCase cases[] = {
        {{"--scan"}, nullptr, {}, {}, {}, 1, 247, kScanMarginMs},
        {{"--port", "/dev/ttyS1", "--scan", "--speeds", "19200,115200", "--parity", "E,N", "--addresses",
          "5-9", "--wait", "150"},
         nullptr,
         "/dev/ttyS1",
         {BaudRate::br19200, BaudRate::br115200},
         {Parity::paEven, Parity::paNone},
         5,
         9,
         150},
        {{"--scan", "--speeds=9600", "--parity=all", "--addresses=17", "--wait=0"},
         nullptr,
         {},
         {BaudRate::br9600},
         {Parity::paEven, Parity::paNone, Parity::paOdd},
         17,
         17,
         0},
        {{"--scan", "--speeds", "300"}, "bad value for --speeds: '300'", {}, {}, {}, 0, 0, 0},
        {{"--scan", "--parity", "X"}, "bad value for --parity: 'X'", {}, {}, {}, 0, 0, 0},
        {{"--scan", "--addresses", "0-5"}, "bad value for --addresses: '0-5'", {}, {}, {}, 0, 0, 0},
        {{"--scan", "--wait=-1"}, "bad value for --wait: '-1'", {}, {}, {}, 0, 0, 0},
        {{"--scan", "--port="}, "option '--port' needs a port name", {}, {}, {}, 0, 0, 0},
        {{"--scan", "--speeds"}, "option '--speeds' needs a value (LIST)", {}, {}, {}, 0, 0, 0},
        {{"--scan=1"}, "option '--scan' takes no value", {}, {}, {}, 0, 0, 0},
        {{"--port", "COM3", "--addresses", "1-5"}, "option '--port' goes with --scan", {}, {}, {}, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const auto options = accepted(c.args, c.error_part);
        if (!options) continue;
        const ScanOptions& scan = options->scan;
        EXPECT_TRUE(scan.requested);
        EXPECT_EQ(scan.port, c.port);
        EXPECT_EQ(scan.speeds, c.speeds);
        EXPECT_EQ(scan.parities, c.parities);
        EXPECT_EQ(scan.first_address, c.first);
        EXPECT_EQ(scan.last_address, c.last);
        EXPECT_EQ(scan.margin_ms, c.margin);
    }
    // Without this check a parser that sets requested by default would pass, as every row accepted
    // above includes --scan.
    EXPECT_FALSE(parse_command_line({QStringLiteral("zenir-screen")}).options.scan.requested);
}

TEST(CommandLine, ReplayOptions) {
    struct ReplayCase {
        QStringList args;
        const char* error_part; // nullptr: the program runs
        QStringList files;
        QString at, display, panel;
        int address;
    };
    // --replay takes the plain arguments up to the next option, in both spellings: --replay=a b
    // gives a and b. "--" ends that list, so the b behind it is refused, and --traffic-log, which
    // takes one file, refuses a second. An export may come before the --replay it depends on.
    // Address 0 means none was given.
    const ReplayCase cases[] = {
        {{"--replay", "t.log.1", "t.log"}, nullptr, {"t.log.1", "t.log"}, {}, {}, {}, 0},
        {{"--replay", "t.log", "--at", "03:12:45.500", "--export-display", "d.png", "--address", "7"},
         nullptr,
         {"t.log"},
         "03:12:45.500",
         "d.png",
         {},
         7},
        {{"--replay=a", "b", "--at=+12.5", "--export-panel=p.png", "--export-display", "d.png"},
         nullptr,
         {"a", "b"},
         "+12.5",
         "d.png",
         "p.png",
         0},
        {{"--export-panel", "p.png", "--replay", "a", "--at", "2026-12-14 03:12:45"},
         nullptr,
         {"a"},
         "2026-12-14 03:12:45",
         {},
         "p.png",
         0},
        {{"--replay", "a", "--at", "03:61:00", "--export-display", "d.png"},
         "bad value for --at: '03:61:00'",
         {},
         {},
         {},
         {},
         0},
        {{"--replay", "a", "--address", "248"}, "bad value for --address: '248'", {}, {}, {}, {}, 0},
        {{"--replay", "a", "--at", "+1"},
         "option '--at' goes with --export-display or --export-panel",
         {},
         {},
         {},
         {},
         0},
        {{"--export-display", "d.png", "--at", "+1"},
         "option '--export-display' goes with --replay",
         {},
         {},
         {},
         {},
         0},
        {{"--replay", "a", "--", "b"}, "unexpected argument 'b'", {}, {}, {}, {}, 0},
        {{"--replay", "a", "--scan"},
         "options '--replay' and '--scan' do not go together",
         {},
         {},
         {},
         {},
         0},
        {{"--replay"}, "option '--replay' needs a value (FILE)", {}, {}, {}, {}, 0},
        {{"--traffic-log", "t.log", "b"}, "unexpected argument 'b'", {}, {}, {}, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const auto options = accepted(c.args, c.error_part);
        if (!options) continue;
        const ReplayOptions& replay = options->replay;
        EXPECT_EQ(replay.files, c.files);
        // The parser checks the time but keeps the text: 03:61:00 is refused for its minutes,
        // while +12.5 comes back unchanged.
        EXPECT_EQ(replay.at, c.at);
        EXPECT_EQ(replay.export_display, c.display);
        EXPECT_EQ(replay.export_panel, c.panel);
        EXPECT_EQ(replay.address, c.address);
    }
}

TEST(CommandLine, ServeOptions) {
    struct ServeCase {
        QStringList args;
        const char* error_part; // nullptr: the program runs
        QString address;
        int port;
        bool headless;
    };
    // A bare port comes with the loopback address. An IPv6 address needs brackets, which are
    // dropped from the result, because without them its colons cannot be told from the one before
    // the port; brackets around an IPv4 address are refused, and so is a host name. Ports run from
    // 0 to 65535, so -1 and 65536 fail. --headless needs no --serve on a live run, but does with
    // --replay. A certificate without its key is refused.
    const ServeCase cases[] = {
        {{"--serve", "8080"}, nullptr, "127.0.0.1", 8080, false},
        {{"--serve=0.0.0.0:8080", "--headless"}, nullptr, "0.0.0.0", 8080, true},
        {{"--serve", "[::]:8080"}, nullptr, "::", 8080, false},
        {{"--serve", "[::1]:1"}, nullptr, "::1", 1, false},
        {{"--serve=[::1]:0"}, nullptr, "::1", 0, false},
        {{"--serve", "192.168.1.20:65535", "--serve-name", "panel.plant.local", "--serve-name", "hmi",
          "--serve-open-view", "--tls-cert", "c.pem", "--tls-key", "k.pem"},
         nullptr,
         "192.168.1.20",
         65535,
         false},
        {{"--headless", "--traffic-log", "t.log"}, nullptr, "127.0.0.1", 0, true},
        {{"--headless", "--replay", "t.log", "--serve", "9000"}, nullptr, "127.0.0.1", 9000, true},
        {{"--serve", "-1"}, "bad value for --serve: '-1'", {}, 0, false},
        {{"--serve", "65536"}, "bad value for --serve", {}, 0, false},
        {{"--serve", "::1:8080"}, "bad value for --serve: '::1:8080'", {}, 0, false},
        {{"--serve", "[127.0.0.1]:8080"}, "bad value for --serve", {}, 0, false},
        {{"--serve", "plant-pc:8080"}, "PORT, IPV4:PORT or [IPV6]:PORT", {}, 0, false},
        {{"--serve", "8080", "--serve-name", "a/b"}, "bad value for --serve-name: 'a/b'", {}, 0, false},
        {{"--serve-open-view"}, "option '--serve-open-view' goes with --serve", {}, 0, false},
        {{"--tls-cert", "c.pem", "--tls-key", "k.pem"},
         "option '--tls-cert' goes with --serve",
         {},
         0,
         false},
        {{"--serve", "8080", "--tls-cert", "c.pem"},
         "options '--tls-cert' and '--tls-key' go together",
         {},
         0,
         false},
        {{"--serve", "8080", "--scan"}, "options '--serve' and '--scan' do not go together", {}, 0, false},
        {{"--serve", "8080", "--replay", "t.log", "--export-display", "d.png"},
         "option '--serve' does not go with --export-display",
         {},
         0,
         false},
        {{"--headless", "--replay", "t.log"},
         "option '--headless' with --replay goes with --serve",
         {},
         0,
         false},
        {{"--headless=1"}, "option '--headless' takes no value", {}, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const auto options = accepted(c.args, c.error_part);
        if (!options) continue;
        // The table has no column for requested, so it is read off the arguments. The search also
        // matches --serve-name and its like, which does no harm while every accepted row with one
        // of those has --serve too.
        EXPECT_EQ(options->serve.requested, c.args.join(' ').contains(QLatin1String("--serve")));
        EXPECT_EQ(options->serve.address, c.address);
        // Port 0 appears in two accepted rows: asked for in one, the default without --serve in
        // the other. Only requested tells them apart.
        EXPECT_EQ(options->serve.port, c.port);
        EXPECT_EQ(options->headless, c.headless);
    }
    // Index 5 is the row with two names, the open view and the TLS files, for which the table has
    // no columns. A row added before it shifts the index, and the checks below would then fail.
    const auto full = accepted(cases[5].args, nullptr);
    ASSERT_TRUE(full);
    // A repeated --serve-name adds to the list in the order given, whereas a repeated --config
    // keeps the last.
    EXPECT_EQ(full->serve.names, (QStringList{"panel.plant.local", "hmi"}));
    EXPECT_TRUE(full->serve.open_view);
    EXPECT_EQ(full->serve.tls_cert, "c.pem");
    EXPECT_EQ(full->serve.tls_key, "k.pem");
    for (const char* line : {"  --serve [ADDR:]PORT ", "  --headless ", "  --serve-open-view ",
                             "  --serve-name NAME ", "  --tls-cert FILE ", "  --tls-key FILE "})
        EXPECT_TRUE(help_text().contains(QLatin1String(line))) << line;
}
