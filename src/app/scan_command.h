#pragma once
// zenir-screen --scan: the bus scan without a window. It prints one line per device as soon as it is found,
// then "N found", and exits 0; 1 when the port cannot be opened, a network link cannot connect (or either
// fails during the scan), with the port and its message on standard error. While standard error is a
// terminal it shows the scan's progress there. The options themselves are read with the rest of the command
// line.

#include "command_line.h"
#include "scan_plan.h"

#include <QString>
#include <QStringList>
#include <cstdio>

namespace zenir {

// The line settings in use, for what the request leaves out: "config" at `config_path` as the program reads
// it at start, or the defaults with the first port of `ports` (none when it is empty) when there is no such
// file. Throws EInOutError when the file cannot be read.
LineSettings line_in_use(const QString& config_path, const QStringList& ports);

// The settings file a scan reads: the one the program would use at start (see choose_config_location),
// except that a first use of the user's folder makes no copy there: the program's own file is read instead.
QString scan_config_file(const QString& program_dir, const QString& user_dir,
                         const QString& command_line_file);

// The plan of the options; what they leave out comes from `in_use`.
ScanPlan scan_plan_for(const ScanOptions& options, const LineSettings& in_use);

// The whole command: the line in use from the settings file at `config_path`, the plan, the scan. Returns
// the exit code: 0 after the scan, 1 when the port cannot be opened or connect or the settings file cannot
// be read.
int scan_command(const ScanOptions& options, const QString& config_path, std::FILE* out, std::FILE* err);

// Runs the plan on the serial port (an application object must exist) and prints to `out` and `err`.
// Returns the exit code.
int run_scan(const ScanPlan& plan, std::FILE* out, std::FILE* err);

} // namespace zenir
