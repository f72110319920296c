#pragma once
// A bus scan from the running program: F7 opens "Поиск устройств"; Start pauses polling and lends the port to
// the scanner; when the scan ends the port gets back the settings in use and polling starts again with the
// identification. "Подключить" puts a found device's port, line settings and address into the settings
// dialog and applies them exactly as its "Применить" does, which also rewrites "config".

#include "message_box.h"
#include "poll_cycle.h"
#include "scan_window.h"
#include "scanner.h"

#include <QObject>
#include <functional>

namespace zenir {

class TForm4;

class ScanSession : public QObject {
    Q_OBJECT
public:
    ScanSession(ComPort& port, PollCycle& cycle, TForm4& settings, MessageBoxes& boxes,
                QObject* parent = nullptr);
    ~ScanSession() override;

    // F7: the window with the settings in use offered.
    void show_window();
    void start(const ScanPlan& plan);
    void cancel();
    // The device's settings into the settings dialog, then "Применить".
    void connect_device(const FoundDevice& device);

    bool scanning() const { return scanner_.running(); }
    // The program closes: a running scan stops, and nothing is resumed.
    void close();

    // The port's receive event while a scan runs.
    void received(int count) { scanner_.received(count); }

    ScanWindow& window() { return window_; }
    Scanner& scanner() { return scanner_; }

    // The port list offered (the settings dialog's, refreshed where it is empty).
    std::function<QStringList()> list_ports;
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
    TForm4& settings_;
    MessageBoxes& boxes_;
    Scanner scanner_;
    ScanWindow window_;
    // The port's settings in use when the scan started.
    LineSettings saved_line_;
    QString scanned_port_;
};

} // namespace zenir
