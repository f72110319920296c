#include "scan_command.h"

#include "config_file.h"
#include "config_location.h"
#include "link_port.h"
#include "message_box.h"
#include "port_list.h"
#include "scan_progress_line.h"
#include "scan_window.h"
#include "scanner.h"
#include "settings_values.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>

namespace zenir {

LineSettings line_in_use(const QString& config_path, const QStringList& ports) {
    ConfigValues start;
    if (!QFileInfo::exists(config_path)) {
        start.line.port = ports.value(0);
        return start.line;
    }
    // As at start: a port that is not listed gives the first listed; a token that matches nothing keeps the
    // start value.
    return settings_from_lines(read_config_file(config_path), ports, start).values.line;
}

QString scan_config_file(const QString& program_dir, const QString& user_dir,
                         const QString& command_line_file) {
    if (!command_line_file.isEmpty()) return command_line_file;
    const QString beside = QDir(program_dir).filePath(kConfigFileName);
    const QString own = QDir(user_dir).filePath(kConfigFileName);
    const bool beside_in_use = can_write(program_dir) || (QFileInfo(beside).isFile() && can_write(beside));
    return beside_in_use || !QFileInfo::exists(own) ? beside : own;
}

ScanPlan scan_plan_for(const ScanOptions& options, const LineSettings& in_use) {
    ScanPlan plan;
    plan.port = options.port.isEmpty() ? in_use.port : options.port;
    plan.stop_bits = in_use.stop_bits;
    plan.first_address = options.first_address;
    plan.last_address = options.last_address;
    plan.margin_ms = options.margin_ms;
    plan.line_settings_apply = line_settings_apply_to(plan.port);
    plan.lines = combine(options.speeds.empty() ? std::vector<BaudRate>{in_use.baud} : options.speeds,
                         options.parities.empty() ? std::vector<Parity>{in_use.parity} : options.parities);
    return plan;
}

namespace {

void print_error(std::FILE* err, const QString& text) {
    std::fputs((kProgramName + QStringLiteral(": ") + text + QLatin1Char('\n')).toLocal8Bit(), err);
}

} // namespace

int scan_command(const ScanOptions& options, const QString& config_path, std::FILE* out, std::FILE* err) {
    QStringList ports;
    try {
        ports = list_serial_ports();
    } catch (const EComPort&) {
        // No port listed: only a port named on the command line or in "config" can be scanned.
    }
    LineSettings in_use;
    try {
        in_use = line_in_use(config_path, ports);
    } catch (const MessageError& e) {
        print_error(err, error_box_text(e.text()));
        return 1;
    }
    return run_scan(scan_plan_for(options, in_use), out, err);
}

int run_scan(const ScanPlan& plan, std::FILE* out, std::FILE* err) {
    LinkPort port; // a serial port, or a network link for a TCP: or MBTCP: entry
    Scanner scanner(port);
    QEventLoop loop;
    ScanEnd end = ScanEnd::Completed;
    QString message;
    ScanProgressLine progress(err, is_terminal(err));
    port.OnRxChar = [&scanner](int count) { scanner.received(count); };
    port.on_connection = [&scanner](bool up, const QString& reason) { scanner.connection(up, reason); };
    // Each device is printed as soon as it is found.
    scanner.on_found = [out, &progress](const FoundDevice& d) {
        progress.clear();
        std::fputs((found_device_text(d, scan_model_name(d.model)) + QLatin1Char('\n')).toLocal8Bit(), out);
        std::fflush(out);
    };
    scanner.on_progress = [&](const ScanProgress& p) { progress.show(scan_progress_text(p, plan)); };
    scanner.on_finished = [&](ScanEnd e, const QString& m) {
        end = e;
        message = m;
        loop.quit();
    };
    scanner.start(plan);
    if (scanner.running()) loop.exec();
    progress.clear();
    port.close();
    if (end == ScanEnd::PortFailed) {
        // The port named, since the message may come from a port the command line did not name.
        print_error(err, plan.port + QStringLiteral(": ") + error_box_text(message));
        return 1;
    }
    std::fprintf(out, "%d found\n", static_cast<int>(scanner.found().size()));
    std::fflush(out);
    return 0;
}

} // namespace zenir
