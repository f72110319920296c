/*
 * Turns the program's arguments into a CommandLine, or into a text and exit code that end the run.
 * One table of options drives both the parsing and the help text. The parser walks the arguments
 * from left to right, lets the setter of each option check and store its value, and stops at the
 * first error. Rules that tie options to each other are checked only after the walk, so the
 * options may come in any order.
 */
#include "command_line.h"

#include "line_panels.h"
#include "link_kinds.h"
#include "replay_moment.h"
#include "traffic_log.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <array>

#ifndef ZENIR_VERSION
// Used when the build defines no version. It has to be a string literal, because version_text()
// hands it to QStringLiteral.
#define ZENIR_VERSION "0"
#endif

namespace zenir {

namespace {

// An option of the program: "--name" or "--name VALUE" / "--name=VALUE". The setter checks the value and
// stores it; it returns an error text, or an empty text when the value is good.
struct OptionSpec {
    // Without the leading dashes; the parser strips them before it looks the name up.
    const char* name;
    const char* value_name; // nullptr: the option takes no value
    // UTF-8 text. A line break in it starts a continuation line, which help_text() indents to the
    // help column.
    const char* help;
    // A plain function pointer, so the lambdas in the table can capture nothing. An option without
    // a value is called with an empty text.
    QString (*set)(CommandLine& options, const QString& value);
    // The table fills these three flags by position after the setter: an option for --serve is
    // written "false, false, true". A field inserted before or between them would shift their
    // meaning.
    bool scan_only = false;   // meaningful only together with --scan
    bool replay_only = false; // meaningful only together with --replay
    bool serve_only = false;  // meaningful only together with --serve
};

// Takes the option name without dashes. The three texts go into a single arg() call, so a value
// that itself contains "%3" is shown as typed instead of being filled in.
QString bad_value(const char* option, const QString& value, const char* accepted) {
    return QStringLiteral("bad value for --%1: '%2' (%3)")
        .arg(QLatin1String(option), value, QLatin1String(accepted));
}

// A traffic log file holds at least a few hundred lines, and at most a terabyte.
constexpr qint64 kSmallestTrafficLog = 4096;
// The cast comes before the shift, as 1 << 40 would not fit an int. The result is the
// 1099511627776 quoted in the error text of --traffic-log-size.
constexpr qint64 kLargestTrafficLog = qint64(1) << 40;

// The order of the entries is the order in which the help lists them. Names must be unique,
// because the lookup returns the first match.
const std::array kOptions = {
    OptionSpec{"config", "FILE",
               "use the settings file FILE instead of the usual \"config\"; run one instance\n"
               "per settings file to watch several lines at once (the controllers of one line\n"
               "are shown by one instance, see --devices)",
               [](CommandLine& o, const QString& value) {
                   // An empty value comes from "--config=" or from an empty argument; an absent
                   // one is reported by the parser before the setter runs.
                   if (value.isEmpty()) return QStringLiteral("option '--config' needs a file name");
                   // The path is made absolute here, against the working directory at the time of
                   // parsing, so a later change of directory does not alter which file is meant.
                   o.config_file = QDir::cleanPath(QFileInfo(value).absoluteFilePath());
                   return QString();
               }},
    OptionSpec{"traffic-log", "FILE",
               "append every frame of the link to FILE, one line each (rolled over to FILE.1\n"
               "at 10 MB)",
               [](CommandLine& o, const QString& value) {
                   if (value.isEmpty()) return QStringLiteral("option '--traffic-log' needs a file name");
                   o.traffic_log = value;
                   return QString();
               }},
    OptionSpec{"traffic-log-unbounded", nullptr, "let the traffic log grow without bound",
               [](CommandLine& o, const QString&) {
                   // Kept apart from the size, so that it wins over --traffic-log-size in either
                   // order; see traffic_log_limit().
                   o.traffic_log_unbounded = true;
                   return QString();
               }},
    OptionSpec{"traffic-log-size", "BYTES",
               "roll the traffic log over at BYTES instead of 10 MB (at least 4096)",
               [](CommandLine& o, const QString& value) {
                   bool ok = false;
                   const qint64 size = value.toLongLong(&ok);
                   // The value is a plain count of bytes: "10M" does not convert and gets the same
                   // error as a number out of range. The limits are written out again in the
                   // message below and have to change with the constants.
                   if (!ok || size < kSmallestTrafficLog || size > kLargestTrafficLog)
                       return bad_value("traffic-log-size", value, "4096..1099511627776 bytes");
                   o.traffic_log_size = size;
                   return QString();
               }},
    OptionSpec{"devices", "A,B,...",
               "show a panel for each of these controllers on the line (1..247, at most 16):\n"
               "the first is the main panel in place of the settings file's address, the\n"
               "others are further panels; for this run only, the remembered panels stay\n"
               "as they are",
               [](CommandLine& o, const QString& value) {
                   const auto devices = parse_device_list(value);
                   if (!devices)
                       return bad_value("devices", value,
                                        "at most 16 addresses 1..247 separated by commas, each once");
                   // The list is replaced as a whole: of two --devices options the last one
                   // counts, and their addresses are not merged.
                   o.devices = *devices;
                   return QString();
               }},
    OptionSpec{"scan", nullptr,
               "find the controllers on a line without a window: print one line per\n"
               "controller found, then the count; the port, speed and parity not given\n"
               "below are those of the settings file",
               [](CommandLine& o, const QString&) {
                   o.scan.requested = true;
                   return QString();
               }},
    OptionSpec{"port", "NAME", "with --scan: the port to scan, a serial port or a network entry",
               [](CommandLine& o, const QString& value) {
                   if (value.isEmpty()) return QStringLiteral("option '--port' needs a port name");
                   o.scan.port = value;
                   return QString();
               },
               true},
    OptionSpec{"speeds", "LIST", "with --scan: the speeds to try, all or a list such as 19200,115200",
               [](CommandLine& o, const QString& value) {
                   const auto speeds = parse_speed_list(value);
                   if (!speeds)
                       return bad_value("speeds", value,
                                        "all, or speeds of 1200..256000 separated by commas");
                   o.scan.speeds = *speeds;
                   return QString();
               },
               true},
    OptionSpec{"parity", "LIST", "with --scan: the parities to try, all or E, N, O separated by commas",
               [](CommandLine& o, const QString& value) {
                   const auto parities = parse_parity_list(value);
                   if (!parities) return bad_value("parity", value, "all, or E, N, O separated by commas");
                   o.scan.parities = *parities;
                   return QString();
               },
               true},
    OptionSpec{"addresses", "A-B", "with --scan: the addresses to ask, within 1-247 (all of them)",
               [](CommandLine& o, const QString& value) {
                   const auto range = parse_address_range(value);
                   if (!range) return bad_value("addresses", value, "A-B or A within 1..247");
                   o.scan.first_address = range->first;
                   o.scan.last_address = range->second;
                   return QString();
               },
               true},
    OptionSpec{"wait", "MS", "with --scan: extra wait per address beyond the reply time (20 ms)",
               [](CommandLine& o, const QString& value) {
                   bool ok = false;
                   const int ms = value.toInt(&ok);
                   // 0 is accepted and adds no extra wait; a negative number is refused here,
                   // before it can reach the scan as a margin.
                   if (!ok || ms < 0 || ms > 10000) return bad_value("wait", value, "0..10000 ms");
                   o.scan.margin_ms = ms;
                   return QString();
               },
               true},
    OptionSpec{"replay", "FILE",
               "play a traffic log back instead of polling a line: the panel as it was;\n"
               "more files may follow (a rolled-over FILE.1 before FILE); a pipe is read\n"
               "to its end, '-' is the standard input",
               [](CommandLine& o, const QString& value) {
                   if (value.isEmpty()) return QStringLiteral("option '--replay' needs a file name");
                   // Appends rather than replaces. The parser adds the plain arguments that follow
                   // to the same list, so the files stay in the order typed, also when --replay is
                   // given twice.
                   o.replay.files << value;
                   return QString();
               }},
    OptionSpec{"at", "TIME",
               "with --replay and an export: the moment, hh:mm:ss.mmm (its first time in\n"
               "the log), YYYY-MM-DD hh:mm:ss.mmm, or +S.sss after the log's first line\n"
               "(the log's end when not given)",
               [](CommandLine& o, const QString& value) {
                   // Only the form is checked and the text itself is stored: a time such as
                   // hh:mm:ss.mmm means its first occurrence in the log, which is not open yet.
                   if (!parse_replay_moment(value))
                       return bad_value("at", value, "hh:mm:ss.mmm, YYYY-MM-DD hh:mm:ss.mmm or +S.sss");
                   o.replay.at = value;
                   return QString();
               },
               false, true},
    OptionSpec{"export-display", "OUT.png",
               "with --replay: write the display as it stood at --at to OUT.png and exit",
               [](CommandLine& o, const QString& value) {
                   if (value.isEmpty()) return QStringLiteral("option '--export-display' needs a file name");
                   o.replay.export_display = value;
                   return QString();
               },
               false, true},
    OptionSpec{"export-panel", "OUT.png",
               "with --replay: write the whole panel at 100 % as it stood at --at to\n"
               "OUT.png and exit",
               [](CommandLine& o, const QString& value) {
                   if (value.isEmpty()) return QStringLiteral("option '--export-panel' needs a file name");
                   o.replay.export_panel = value;
                   return QString();
               },
               false, true},
    OptionSpec{"address", "A", "with --replay: the device played, by its address 1-247",
               [](CommandLine& o, const QString& value) {
                   bool ok = false;
                   const int address = value.toInt(&ok);
                   if (!ok || address < 1 || address > 247) return bad_value("address", value, "1..247");
                   o.replay.address = address;
                   return QString();
               },
               false, true},
    OptionSpec{"serve", "[ADDR:]PORT",
               "serve the panels to browsers at ADDR:PORT (127.0.0.1 unless ADDR is given;\n"
               "0.0.0.0:8080 or [::]:8080 opens them to the network); the tokens of the\n"
               "viewers and operators are in \"remote-access\" beside the settings file;\n"
               "PORT 0 takes a free port",
               [](CommandLine& o, const QString& value) {
                   const auto at = parse_serve_address(value);
                   // Port 0 passes, as it asks for a free port. Address and port are stored
                   // together, so a second --serve replaces both.
                   if (!at) return bad_value("serve", value, "PORT, IPV4:PORT or [IPV6]:PORT, PORT 0..65535");
                   o.serve.requested = true;
                   o.serve.address = at->address;
                   o.serve.port = at->port;
                   return QString();
               }},
    OptionSpec{"headless", nullptr,
               "run without any window and without a display server: with --serve the\n"
               "panels are seen in browsers only, with --traffic-log alone it records",
               [](CommandLine& o, const QString&) {
                   o.headless = true;
                   return QString();
               }},
    OptionSpec{"serve-open-view", nullptr,
               "with --serve: anyone who reaches the page may watch without a token (keys\n"
               "always need the operator's token)",
               [](CommandLine& o, const QString&) {
                   o.serve.open_view = true;
                   return QString();
               },
               false, false, true},
    OptionSpec{"serve-name", "NAME", "with --serve: a further host name the page is reached by (repeatable)",
               [](CommandLine& o, const QString& value) {
                   if (!is_host_name(value)) return bad_value("serve-name", value, "a host name");
                   // Names add up over repeated options, unlike the single values around them.
                   o.serve.names << value;
                   return QString();
               },
               false, false, true},
    OptionSpec{"tls-cert", "FILE", "with --serve: serve HTTPS and WSS with this certificate (PEM)",
               [](CommandLine& o, const QString& value) {
                   if (value.isEmpty()) return QStringLiteral("option '--tls-cert' needs a file name");
                   // Only the name is stored, the file is not opened here. Whether a key was given
                   // as well is checked after the walk, since the key may come later.
                   o.serve.tls_cert = value;
                   return QString();
               },
               false, false, true},
    OptionSpec{"tls-key", "FILE", "with --serve: the certificate's private key (PEM, not encrypted)",
               [](CommandLine& o, const QString& value) {
                   if (value.isEmpty()) return QStringLiteral("option '--tls-key' needs a file name");
                   o.serve.tls_key = value;
                   return QString();
               },
               false, false, true},
};

// The window toolkit's own options, left for the application object. Those that take a value take the next
// argument unless it is given after "=".
const std::array kToolkitOptionsWithValue = {
    "platform",    "platformpluginpath", "platformtheme", "plugin",  "qwindowgeometry",
    "qwindowicon", "qwindowtitle",       "session",       "display", "geometry",
    "style",       "stylesheet",         "qmljsdebugger"};
// These take no value, so the parser skips just the one argument; with a value, as in "-sync=1",
// it is refused as an unknown option.
const std::array kToolkitFlags = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

// A template because the two toolkit lists are arrays of different lengths, hence different types.
// The comparison is exact and respects case.
template <class List> bool listed(const List& list, const QString& name) {
    return std::any_of(list.begin(), list.end(), [&](const char* n) { return name == QLatin1String(n); });
}

// Matches whole names only, so "--dev" does not stand for "--devices". The result points into the
// table and is nullptr when there is no such option.
const OptionSpec* find_option(const QString& name) {
    for (const OptionSpec& o : kOptions)
        if (name == QLatin1String(o.name)) return &o;
    return nullptr;
}

// Ends the run with a text: the exit code also picks the stream, 0 for asked-for output such as
// the help, anything else for stderr.
ParsedCommandLine print(const QString& text, int exit_code = 0) {
    ParsedCommandLine r;
    r.exit = true;
    r.exit_code = exit_code;
    r.text = text;
    r.to_stderr = exit_code != 0;
    return r;
}

// A usage error, exit code 2. The result is built afresh, so options stored before the error do
// not reach the caller.
ParsedCommandLine wrong(const QString& what) {
    return print(kProgramName + QStringLiteral(": ") + what + QStringLiteral("\nTry '") + kProgramName +
                     QStringLiteral(" --help' for more information.\n"),
                 2);
}

// The serving options together: what goes only with --serve, a certificate with its key, and no serving
// where the program does not stay (a scan, an export).
ParsedCommandLine check_serve(const ParsedCommandLine& result, const QString& serve_only) {
    const CommandLine& o = result.options;
    const ServeOptions& serve = o.serve;
    if (!serve_only.isEmpty() && !serve.requested)
        return wrong(QStringLiteral("option '--%1' goes with --serve").arg(serve_only));
    // Unequal emptiness means exactly one of the two was given; both or neither pass.
    if (serve.tls_cert.isEmpty() != serve.tls_key.isEmpty())
        return wrong(QStringLiteral("options '--tls-cert' and '--tls-key' go together"));
    if (serve.requested && o.scan.requested)
        return wrong(QStringLiteral("options '--serve' and '--scan' do not go together"));
    if (serve.requested && o.replay.exports())
        return wrong(QStringLiteral("option '--serve' does not go with --export-display or --export-panel"));
    // A replay without a window needs another outlet, either an exported picture or browsers.
    // "--headless --replay F" alone is refused, while adding --serve or an export makes it pass.
    if (o.headless && !o.replay.files.isEmpty() && !o.replay.exports() && !serve.requested)
        return wrong(QStringLiteral("option '--headless' with --replay goes with --serve"));
    return result;
}

} // namespace

// Keeps the addresses in the order typed, because the first one becomes the main panel. One bad
// part refuses the whole list.
std::optional<std::vector<std::uint8_t>> parse_device_list(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(','));
    // The count is checked before the parts are read. An empty text still gives one part, an empty
    // one, which fails the number check below.
    if (parts.size() > kMaxPanels) return std::nullopt;
    std::vector<std::uint8_t> addresses;
    for (const QString& part : parts) {
        bool ok = false;
        // Spaces around a number are allowed, as in "1, 2".
        const QString number = part.trimmed();
        const int address = number.toInt(&ok);
        // toInt() would accept "+5", so the plus sign is refused by itself; a minus sign falls to
        // the range check.
        if (!ok || number.startsWith(QLatin1Char('+')) || address < 1 || address > 247) return std::nullopt;
        const auto byte = static_cast<std::uint8_t>(address);
        // Duplicates are found by number, not by spelling: "1,01" is refused because both parts
        // give 1.
        if (std::find(addresses.begin(), addresses.end(), byte) != addresses.end()) return std::nullopt;
        addresses.push_back(byte);
    }
    return addresses;
}

QString version_text() {
    return kProgramName + QStringLiteral(" ") + QStringLiteral(ZENIR_VERSION) + QLatin1Char('\n');
}

// Builds the help from the option table and the table of link kinds, so a new entry in either
// shows up here without further work.
QString help_text() {
    QString text = QStringLiteral("Usage: ") + kProgramName +
                   QStringLiteral(" [OPTION]...\n"
                                  "Зенир экран: mirrors the front panel of a Zenir controller polled over a\n"
                                  "Modbus RTU serial line.\n\nOptions:\n");
    const auto add = [&text](const QString& left, const QString& help) {
        // The left text is padded to 24 characters after an indent of 2, which puts the help at
        // column 26, the same 26 spaces that continuation lines get. "--config FILE" has 13
        // characters and gets 11 spaces. "--export-display OUT.png" fills all 24 and gets the
        // minimum of 2, so its first help line starts two columns further right.
        const QString pad(std::max<qsizetype>(2, 24 - left.size()), QLatin1Char(' '));
        text +=
            QStringLiteral("  ") + left + pad +
            QString(help).replace(QLatin1Char('\n'), QStringLiteral("\n") + QString(26, QLatin1Char(' '))) +
            QLatin1Char('\n');
    };
    for (const OptionSpec& o : kOptions)
        add(QStringLiteral("--") + QLatin1String(o.name) +
                (o.value_name ? QStringLiteral(" ") + QLatin1String(o.value_name) : QString()),
            QString::fromUtf8(o.help));
    add(QStringLiteral("-h, --help"), QStringLiteral("print this help and exit"));
    add(QStringLiteral("--version"), QStringLiteral("print the version and exit"));
    text += QStringLiteral(
        "\nWithout --config the settings are kept in \"config\" beside the program, or, when that folder is\n"
        "not writable, in \"config\" in the user's configuration folder for zenir-screen. The window\n"
        "toolkit's options (-platform NAME, -style NAME, ...) are accepted too.\n"
        "\nA port is a serial port (COM3, /dev/ttyUSB0) or a controller behind the network:\n");
    // A kind with a null prefix is passed over, as there is nothing to put before HOST:PORT.
    for (const LinkKindRow& kind : link_kinds())
        if (kind.prefix)
            add(QLatin1String(kind.prefix) + QStringLiteral("HOST:PORT"), QString::fromUtf8(kind.help));
    text += QStringLiteral(
        "HOST is a host name, an IPv4 address or an IPv6 address in brackets ([FE80::1]); PORT is\n"
        "1-65535. The program connects out, and again once a second while the connection is down.\n"
        "Over the network --scan asks each address once: the gateway keeps its own line settings.\n");
    return text;
}

// Each argument is tried in a fixed order: a further replay file, the "--" marker, help and
// version, the program's own options, then those of the toolkit. What fits none of them is an
// error.
ParsedCommandLine parse_command_line(const QStringList& arguments) {
    ParsedCommandLine result;
    bool options_ended = false;
    QString scan_only;         // the first option given that needs --scan
    QString replay_only;       // the first option given that needs --replay
    QString serve_only;        // the first option given that needs --serve
    bool replay_files = false; // the arguments that follow are further files of --replay
    // Starts at 1 because argument 0 is the program itself. The body moves i on as well, when an
    // option takes the next argument as its value.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        // A lone "-" counts as a file here, since it names the standard input although it starts
        // with a dash.
        if (replay_files && !options_ended &&
            (!arg.startsWith(QLatin1Char('-')) || arg == QLatin1String("-"))) {
            result.options.replay.files << arg;
            continue;
        }
        // The run of files ends at the first argument that looks like an option: in "--replay A B
        // --at T C" the files are A and B, and C is refused as unexpected.
        replay_files = false;
        if (options_ended || !arg.startsWith(QLatin1Char('-')) || arg == QLatin1String("-"))
            return wrong(QStringLiteral("unexpected argument '%1'").arg(arg));
        if (arg == QLatin1String("--")) {
            // The program has no plain arguments outside the files of --replay, so whatever
            // follows "--" is refused, a file name too.
            options_ended = true;
            continue;
        }
        const bool long_form = arg.startsWith(QLatin1String("--"));
        // One dash or two are stripped alike, so that "-platform" and "--platform" both match the
        // toolkit lists.
        const QString body = arg.mid(long_form ? 2 : 1);
        // The first "=" separates name and value, so "--config=a=b" gives the value "a=b".
        const qsizetype eq = body.indexOf(QLatin1Char('='));
        const QString name = eq < 0 ? body : body.left(eq);
        const bool inline_value = eq >= 0;

        // Answered as soon as it is reached: later arguments are not looked at, but an error in an
        // earlier one is reported instead of the help.
        if (arg == QLatin1String("-h") || arg == QLatin1String("--help")) return print(help_text());
        if (arg == QLatin1String("--version")) return print(version_text());
        // The program's own options need two dashes. "-config" is not looked up in the table and
        // ends as an unknown option.
        if (const OptionSpec* o = long_form ? find_option(name) : nullptr) {
            QString value;
            // The next argument is taken as the value whatever it looks like: in "--config --help"
            // the file name is "--help". With "=" the value may be empty, which is left to the
            // setter to judge.
            if (o->value_name) {
                if (inline_value)
                    value = body.mid(eq + 1);
                else if (i + 1 < arguments.size())
                    value = arguments[++i];
                else
                    return wrong(QStringLiteral("option '--%1' needs a value (%2)")
                                     .arg(name, QLatin1String(o->value_name)));
            } else if (inline_value) {
                return wrong(QStringLiteral("option '--%1' takes no value").arg(name));
            }
            // The setter writes straight into the result, and a repeated option simply runs its
            // setter again.
            const QString error = o->set(result.options, value);
            if (!error.isEmpty()) return wrong(error);
            // Only noted here, as --scan, --replay or --serve may still follow. The first such
            // option is kept so that the message names the one typed first.
            if (o->scan_only && scan_only.isEmpty()) scan_only = name;
            if (o->replay_only && replay_only.isEmpty()) replay_only = name;
            if (o->serve_only && serve_only.isEmpty()) serve_only = name;
            // Both "--replay FILE" and "--replay=FILE" open a run of further files; the other
            // options leave it closed.
            replay_files = name == QLatin1String("replay");
            continue;
        }
        if (listed(kToolkitOptionsWithValue, name)) {
            // Skipped so that the value is not taken for an unexpected argument. If the value is
            // absent, i moves past the end and the loop stops, leaving the complaint to the
            // toolkit.
            if (!inline_value) ++i; // its value belongs to the toolkit too
            continue;
        }
        if (listed(kToolkitFlags, name) && !inline_value) continue;
        return wrong(QStringLiteral("unknown option '%1'").arg(arg));
    }
    // From here on the whole command line is known, and the first rule broken decides the message.
    if (!scan_only.isEmpty() && !result.options.scan.requested)
        return wrong(QStringLiteral("option '--%1' goes with --scan").arg(scan_only));
    const ReplayOptions& replay = result.options.replay;
    if (!replay_only.isEmpty() && replay.files.isEmpty())
        return wrong(QStringLiteral("option '--%1' goes with --replay").arg(replay_only));
    // Comes after the check for --replay, so "--at" on its own is told about --replay first. With
    // a replay but no export it is refused here, as the moment only selects what is exported.
    if (!replay.at.isEmpty() && !replay.exports())
        return wrong(QStringLiteral("option '--at' goes with --export-display or --export-panel"));
    if (!replay.files.isEmpty() && result.options.scan.requested)
        return wrong(QStringLiteral("options '--replay' and '--scan' do not go together"));
    return check_serve(result, serve_only);
}

// 0 means no limit. A size of 0 counts as not given and yields the default; the option itself
// cannot store one, as it accepts nothing below 4096.
std::int64_t CommandLine::traffic_log_limit() const {
    if (traffic_log_unbounded) return 0;
    return traffic_log_size > 0 ? traffic_log_size : TrafficLog::kDefaultLimit;
}

} // namespace zenir
