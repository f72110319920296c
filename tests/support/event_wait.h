#pragma once
// Runs the event loop until a condition holds or the time is up.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <functional>

namespace zenir::test {

inline bool run_until(const std::function<bool()>& done, int ms = 5000) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        if (done()) return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return done();
}

// Lets the event loop run for a while, for checks that nothing happens.
inline void run_for(int ms) {
    run_until([] { return false; }, ms);
}

} // namespace zenir::test
