#pragma once
// Waiting for a serial port to come back: after its adapter was pulled (or, at start, before it is plugged
// in) the port is looked for once a second, and the moment it is there and opens, the owner is told once.
// Nothing else runs while waiting: one timer event a second and a look at the file system or the system's
// port list.

#include "com_port.h"

#include <QObject>
#include <QTimer>
#include <functional>

namespace zenir {

class ReplugWatch : public QObject {
    Q_OBJECT
public:
    explicit ReplugWatch(ComPort& port, QObject* parent = nullptr);

    // Starts waiting for the port named by the port's name at each look (a later apply may rename it). Does
    // nothing when already waiting.
    void start();
    void stop();
    bool waiting() const { return timer_.isActive(); }

    // Whether a port of that name can be found now; port_present unless a test replaces it.
    std::function<bool(const QString&)> present;
    // The port is back and open; waiting has stopped. Runs on the event loop of the timer.
    std::function<void()> on_back;
    // Every look that did not find the port, and once at start: the status line says what is awaited.
    std::function<void(const QString& port)> on_waiting;

    static constexpr int kIntervalMs = 1000;

    // One look: true when the port was found, opened and reported.
    bool look();

private:
    ComPort& port_;
    QTimer timer_;
};

} // namespace zenir
