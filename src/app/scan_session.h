#pragma once
// A bus scan from the running program: F7 opens "Поиск устройств"; Start pauses polling and lends the port to
// the scanner; when the scan ends the port is opened again with the line settings in use and polling starts
// again with the identification. "Подключить" hands the settings shown in the settings window, with the
// found device's port, line settings and address, to be applied exactly as "Применить" applies them, which
// also rewrites "config".

#include "message_box.h"
#include "poll_cycle.h"
#include "scan_window.h"
#include "scanner.h"
#include "settings.h"

#include <QObject>
#include <functional>

namespace zenir {

// `base` with the found device's port, line settings (a serial line only) and address.
Settings with_found_device(Settings base, const FoundDevice& device, const QString& port);

class ScanSession : public QObject {
    Q_OBJECT
public:
    ScanSession(ComPort& port, PollCycle& cycle, MessageBoxes& boxes, QObject* parent = nullptr);
    ~ScanSession() override;

    // F7: the window with the settings in use offered.
    void show_window();
    void start(const ScanPlan& plan);
    void cancel();
    // "Подключить": the device's settings are handed on to be applied.
    void connect_device(const FoundDevice& device);

    bool scanning() const { return scanner_.running(); }
    // The program closes: a running scan stops, and nothing is resumed.
    void close();

    ScanWindow& window() { return window_; }
    Scanner& scanner() { return scanner_; }

    // The port list offered: the settings window's entries, or where it has none the system's ports.
    std::function<QStringList()> port_entries;
    std::function<QStringList()> list_ports;
    // The settings shown in the settings window, and where "Подключить" hands its settings.
    std::function<Settings()> shown_settings;
    std::function<void(const Settings&)> apply_settings;
    // The scan has taken the port.
    std::function<void()> on_started;
    // How long the line may still carry the reply of the poll's request in flight (0: none in flight); the
    // scan's first request waits that long.
    std::function<int()> line_busy_ms;
    // The port in use did not open again after the scan: true when the owner waits for it to come back (an
    // adapter not plugged in), so that no error box is shown.
    std::function<bool()> wait_for_port;

private:
    void finished(ScanEnd end, const QString& message);

    ComPort& port_;
    PollCycle& cycle_;
    MessageBoxes& boxes_;
    Scanner scanner_;
    ScanWindow window_;
    LineSettings saved_line_; // the line settings in use when the scan started
    QString scanned_port_;
};

} // namespace zenir
