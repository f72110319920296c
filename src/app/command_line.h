#pragma once
// The program's command line: a plain record of the options and one parse function, so that what the program
// accepts, prints and exits with is decided without a window or an application object.
//
// To add an option: a field in CommandLine and one row in the option table of command_line.cpp (its name, the
// name of its value if it takes one, a line of help, and the setter that checks and stores the value).

#include <QString>
#include <QStringList>

namespace zenir {

inline const QString kProgramName = QStringLiteral("zenir-screen");

// The options of one run. Empty texts mean "not given".
struct CommandLine {
    QString config_file;                // --config FILE: the settings file used instead of the usual "config"
    QString traffic_log;                // --traffic-log FILE: every frame of the link appended to FILE
    bool traffic_log_unbounded = false; // --traffic-log-unbounded: FILE is never rolled over
};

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
