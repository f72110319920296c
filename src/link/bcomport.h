#pragma once
// BComPort1: the serial line over QSerialPort. Events arrive on the UI thread through Qt's event loop; the
// rest of a reply due within a few milliseconds is waited for on the port itself. A pseudo-terminal has no
// parity and no modem lines: set-up calls that a pty refuses are skipped for it, so a simulated controller
// can be polled like a real one.
//
// Bytes that are in before the request just written can have been answered (AnswerWindow) are dropped: they
// are the tail of an earlier, late reply. A pty carries bytes at once and a simulator behind it may answer at
// once, so there the line time counts only when the environment says the pty stands for a real line
// (ZENIR_PTY_LINE_TIME=1: a simulator paced as one, in tests and benchmarks).

#include "com_port.h"
#include "read_threshold.h"
#include "reply_wait.h"
#include "serial_latency.h"

#include <QObject>
#include <QSerialPort>

namespace zenir {

class BComPort : public QObject, public ComPort {
    Q_OBJECT
public:
    explicit BComPort(QObject* parent = nullptr);
    ~BComPort() override;

    void open() override;
    void close() override;
    bool connected() const override;
    void write(const std::uint8_t* data, int count) override;
    int read(std::uint8_t* buffer, int count) override;
    int input_count() override;
    // Also drops what the system holds and Qt has not taken in yet.
    void discard_input() override;
    // Only what Qt has taken in: no call into the system.
    void discard_queued_input() override;

    // The device went away while the port was open (every call fails until the port is reopened).
    bool gone() const override { return broken_; }

    // The device path actually opened (after case-insensitive resolution).
    QString opened_path() const override { return serial_.portName(); }
    void delete_later() override { deleteLater(); }
    // The port wakes the cycle again only once `bytes` more are in, and waits for them on the spot when they
    // are due within a few milliseconds.
    void expect_rest(int line_us, int bytes) override;

private:
    void on_ready_read();
    // The receive event for what waits in the port, and the 80 %-full event when the queue is that full.
    void raise_receive();
    // Takes in what the driver holds back for a reply's rest, without a receive event.
    void take_in_held();
    // Takes in what waits in the driver now, without a receive event.
    void pull();
    void await_rest();
    void on_error(QSerialPort::SerialPortError error);
    void fail_if_broken(const QString& message) const;
    void apply_line_settings(bool pseudo_terminal);
    // Drops what is in when the answer to the request written last cannot have begun yet; true if it did.
    bool drop_early();

    QSerialPort serial_;
    SerialLatency latency_;  // the driver's hand-over latency, lowered while the port is open
    ReadThreshold held_;     // bytes the driver gathers before it wakes the cycle
    qint64 held_from_ = 0;   // bytes Qt held when the count was set
    bool broken_ = false;    // the line went away: every further call fails until the port is reopened
    bool writing_ = false;   // inside a blocking write: receive events wait for its end
    bool opening_ = false;   // inside open(): refusals of the set-up calls are no lost device
    bool awaiting_ = false;  // waiting on the port for a reply's rest, which raises the receive event itself
    int rest_us_ = 0;        // line time of the reply's missing bytes, as the receive event left it
    bool line_time_ = false; // bytes take their time on a line here (see AnswerWindow)
    AnswerWindow answer_;    // of the request written last
};

} // namespace zenir
