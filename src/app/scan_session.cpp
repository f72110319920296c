/*
 * Lends the port shared with the poll cycle to the scanner and takes it back. start() saves the
 * line settings and pauses the cycle before the scanner runs; the scanner's callbacks feed the
 * window, and finished() reopens the port from the saved settings and resumes the cycle. The
 * window's own callbacks lead back into start(), cancel() and connect_device().
 */
#include "scan_session.h"

namespace zenir {

Settings with_found_device(Settings base, const FoundDevice& d, const QString& port) {
    base.config.line.port = port;
    // For a network link the speed, parity and stop bits of the base settings stay; only port and
    // address change.
    if (d.network_entry.isEmpty()) {
        base.config.line.baud = d.line.baud;
        base.config.line.parity = d.line.parity;
        base.config.line.stop_bits = d.stop_bits;
    }
    base.config.address = d.address;
    return base;
}

ScanSession::ScanSession(ComPort& port, PollCycle& cycle, MessageBoxes& boxes, QObject* parent)
    : QObject(parent), port_(port), cycle_(cycle), boxes_(boxes), scanner_(port) {
    scanner_.on_found = [this](const FoundDevice& d) { window_.add_device(d); };
    scanner_.on_progress = [this](const ScanProgress& p) { window_.show_progress(p); };
    scanner_.on_finished = [this](ScanEnd end, const QString& message) { finished(end, message); };
    window_.on_start = [this](const ScanPlan& plan) { start(plan); };
    window_.on_cancel = [this] { cancel(); };
    window_.on_connect = [this](const FoundDevice& d) { connect_device(d); };
    window_.setAttribute(Qt::WA_QuitOnClose, false);
}

ScanSession::~ScanSession() {
    close();
}

void ScanSession::close() {
    // Dropped before cancel(), so that the end of the scan can no longer reach finished(), which
    // would reopen the port and resume polling.
    scanner_.on_finished = nullptr;
    scanner_.cancel();
    window_.hide();
}

void ScanSession::show_window() {
    QStringList ports = port_entries ? port_entries() : QStringList();
    if (ports.isEmpty() && list_ports) {
        try {
            ports = list_ports();
        } catch (const EComPort&) {
        }
    }
    // During a scan the choices in the window are left alone and it is only brought to the front.
    if (!scanning()) {
        const LineSettings& line = port_.line();
        window_.offer(ports, line.port, line.baud, line.parity, line.stop_bits);
    }
    window_.show();
    window_.raise();
    window_.activateWindow();
}

void ScanSession::start(const ScanPlan& plan) {
    if (scanning()) return;
    // Must be taken before the scanner gets the port: finished() reopens with this copy.
    saved_line_ = port_.line();
    scanned_port_ = plan.port;
    const int settle_ms = line_busy_ms ? line_busy_ms() : 0;
    cycle_.pause();
    if (on_started) on_started();
    window_.scan_started();
    scanner_.start(plan, settle_ms);
}

void ScanSession::cancel() {
    scanner_.cancel();
}

void ScanSession::finished(ScanEnd end, const QString& message) {
    window_.scan_finished(end, message);
    if (end == ScanEnd::PortFailed) boxes_.error(message);
    port_.close();
    bool open = false;
    try {
        port_.open_with(saved_line_);
        open = true;
    } catch (const MessageError& e) {
        if (!wait_for_port || !wait_for_port()) boxes_.error(e.text());
    }
    // Called whether or not the port opened; the flag tells the cycle which.
    cycle_.resume(open);
}

void ScanSession::connect_device(const FoundDevice& d) {
    // Without both callbacks nothing is applied, but the scan still ends.
    if (shown_settings && apply_settings)
        apply_settings(with_found_device(shown_settings(), d, scanned_port_));
    // A scan still running ends now; the cycle start that follows applies the settings.
    cancel();
}

} // namespace zenir
