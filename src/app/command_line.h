#pragma once
// The program's command line: a plain record of the options and one parse function, so that what the program
// accepts, prints and exits with is decided without a window or an application object.
//
// To add an option: a field in CommandLine and one row in the option table of command_line.cpp (its name, the
// name of its value if it takes one, a line of help, and the setter that checks and stores the value).

#include "scan_plan.h"
#include "serve_options.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace zenir {

inline const QString kProgramName = QStringLiteral("zenir-screen");

// --scan and the options that go with it: a bus scan without a window. What is not given comes from the
// settings file.
struct ScanOptions {
    bool requested = false;       // --scan
    QString port;                 // --port NAME (empty: the port in use)
    std::vector<BaudRate> speeds; // --speeds all|19200,115200 (empty: the speed in use)
    std::vector<Parity> parities; // --parity all|E|N|O (empty: the parity in use)
    int first_address = 1;        // --addresses A-B
    int last_address = 247;
    int margin_ms = kScanMarginMs; // --wait MS: extra wait per address beyond the reply time
};

// --replay and the options that go with it: a recorded session played back instead of a line, in the window
// or, with an export, without one.
struct ReplayOptions {
    QStringList files;      // --replay FILE [FILE...]: the traffic log, a rolled-over FILE.1 first
    QString at;             // --at TIME: hh:mm:ss.mmm, YYYY-MM-DD hh:mm:ss.mmm or +S.sss (empty: the end)
    QString export_display; // --export-display OUT.png: the display canvas at 100 %
    QString export_panel;   // --export-panel OUT.png: the whole panel at 100 %
    int address = 0;        // --address A: the device played (0: the first with a request in the log)
    bool exports() const { return !export_display.isEmpty() || !export_panel.isEmpty(); }
};

// The options of one run. Empty texts mean "not given".
struct CommandLine {
    QString config_file;                // --config FILE: the settings file used instead of the usual "config"
    QString traffic_log;                // --traffic-log FILE: every frame of the link appended to FILE
    bool traffic_log_unbounded = false; // --traffic-log-unbounded: FILE is never rolled over
    std::int64_t traffic_log_size = 0;  // --traffic-log-size BYTES: the roll-over size (0: the default)
    // The size at which the traffic log rolls over; 0: never.
    std::int64_t traffic_log_limit() const;
    // --devices A,B,...: the panels of this run, the main panel's address first (empty: not given).
    std::vector<std::uint8_t> devices;
    ScanOptions scan;
    ReplayOptions replay;
    ServeOptions serve;
    bool headless = false; // --headless: no window and no display server
};

// "A,B,...": 1 to 16 addresses 1..247, each once; nothing when the list is not such.
std::optional<std::vector<std::uint8_t>> parse_device_list(const QString& text);

// What main does with the command line: run the program with `options`, or print `text` and exit with
// `exit_code` (0 after --help and --version, 2 after a wrong command line). Help and version go to standard
// output, errors to standard error.
struct ParsedCommandLine {
    CommandLine options;
    bool exit = false;
    int exit_code = 0;
    QString text;
    bool to_stderr = false;
};

// `arguments` as the process got them, the program's path first. The window toolkit's own options (such as
// -platform NAME or -style NAME) are let through untouched for the application object to take.
ParsedCommandLine parse_command_line(const QStringList& arguments);

// The help text that --help prints.
QString help_text();
// The line that --version prints.
QString version_text();

} // namespace zenir
