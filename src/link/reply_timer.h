#pragma once
// The reply time-out (Timer1): a one-shot timer started again with every request. On a fast line it is
// started a few hundred times a second and almost never runs out, so a start does not go to the event loop:
// it moves the deadline and leaves an alarm already set no later than it running. When the alarm rings before
// the deadline (the timer was started again meanwhile) it is set once more for what is left. Stopping only
// disarms; an alarm that rings for a stopped timer does nothing. Registering and withdrawing a Qt timer for
// each request would otherwise run between the request's write and the wait for its reply.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace zenir {

class ReplyTimer : public QObject {
    Q_OBJECT
public:
    explicit ReplyTimer(QObject* parent = nullptr);

    // The time-out a start without a time runs for, in ms.
    void setInterval(int ms) { interval_ms_ = ms; }
    int interval() const { return interval_ms_; }

    // Runs once, the interval from now (or ms from now; the interval stays), whether it ran or not.
    void start() { start(interval_ms_); }
    void start(int ms);
    void stop() { active_ = false; }
    bool isActive() const { return active_; }
    // Milliseconds to the time-out, rounded up; -1 when stopped.
    int remainingTime() const;

signals:
    void timeout();

private:
    void ring();
    void set_alarm(qint64 in_ns);

    QTimer alarm_;
    QElapsedTimer clock_;
    qint64 due_ns_ = 0;   // the time-out, on clock_
    qint64 alarm_ns_ = 0; // when the alarm rings, on clock_ (while alarm_ is active)
    int interval_ms_ = 0;
    bool active_ = false;
};

} // namespace zenir
