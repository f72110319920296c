#include "replug_watch.h"

#include "port_list.h"

namespace zenir {

ReplugWatch::ReplugWatch(ComPort& port, QObject* parent)
    : QObject(parent), present(&port_present), port_(port) {
    timer_.setObjectName(QStringLiteral("ReplugWatch"));
    timer_.setInterval(kIntervalMs);
    timer_.setTimerType(Qt::CoarseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] { look(); });
}

void ReplugWatch::start() {
    if (waiting()) return;
    timer_.start();
    if (on_waiting) on_waiting(port_.line().port);
}

void ReplugWatch::stop() {
    timer_.stop();
}

bool ReplugWatch::look() {
    const QString name = port_.line().port;
    bool back = present(name);
    if (back) {
        // Present is not yet usable: right after a plug the device may still be getting its permissions, or
        // another program may hold it. Such a port is looked at again a second later.
        try {
            port_.open();
        } catch (const EComPort&) {
            back = false;
        }
    }
    if (!back) {
        if (on_waiting) on_waiting(name);
        return false;
    }
    stop();
    if (on_back) on_back();
    return true;
}

} // namespace zenir
