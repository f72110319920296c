#include "bcomport.h"

#include "port_errors.h"
#include "port_list.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <utility>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <unistd.h>
#endif

namespace zenir {
namespace {

QSerialPort::Parity qt_parity(Parity p) {
    switch (p) {
    case Parity::paNone:
        return QSerialPort::NoParity;
    case Parity::paOdd:
        return QSerialPort::OddParity;
    case Parity::paEven:
        break;
    }
    return QSerialPort::EvenParity;
}

QSerialPort::DataBits qt_data_bits(ByteSize b) {
    switch (b) {
    case ByteSize::bs5:
        return QSerialPort::Data5;
    case ByteSize::bs6:
        return QSerialPort::Data6;
    case ByteSize::bs7:
        return QSerialPort::Data7;
    case ByteSize::bs8:
        break;
    }
    return QSerialPort::Data8;
}

bool is_pseudo_terminal(const QString& path) {
#ifdef Q_OS_LINUX
    const QString real = QFileInfo(path).canonicalFilePath();
    return real.startsWith(QLatin1String("/dev/pts/")) || real == QLatin1String("/dev/ptmx");
#else
    Q_UNUSED(path);
    return false;
#endif
}

// Whether a pseudo-terminal stands for a real line (a simulator paced as one).
bool pty_line_time() {
    return qEnvironmentVariableIntValue("ZENIR_PTY_LINE_TIME") == 1;
}

std::int64_t steady_us() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// The rest of a reply is waited for on the port when its bytes are due within this much line time; the wait
// allows them this much longer (a USB adapter at low latency hands over once a millisecond) before the port
// is left to the event loop again. The window's thread is thus held for a few milliseconds at most.
constexpr int kRestWaitLineUs = 2000;
constexpr std::chrono::milliseconds kRestWaitMargin{2};

// Hands a frame straight to the driver when nothing is queued before it. QSerialPort's own write path arms
// and disarms a write notifier for every frame, which wakes the event loop twice more per request and delays
// the next reply's turn. Returns the bytes the driver took; the rest (all of it where the driver would
// block, fails or there is no direct path) goes through QSerialPort, which reports any failure as before.
qint64 write_direct(QSerialPort& port, const char* data, qint64 count) {
#ifdef Q_OS_UNIX
    if (port.bytesToWrite() > 0) return 0;
    for (;;) {
        const ssize_t n = ::write(port.handle(), data, static_cast<size_t>(count));
        if (n >= 0) return n;
        if (errno != EINTR) return 0;
    }
#else
    Q_UNUSED(port);
    Q_UNUSED(data);
    Q_UNUSED(count);
    return 0;
#endif
}

} // namespace

BComPort::BComPort(QObject* parent) : QObject(parent) {
    connect(&serial_, &QSerialPort::readyRead, this, &BComPort::on_ready_read);
    connect(&serial_, &QSerialPort::errorOccurred, this, &BComPort::on_error);
}

BComPort::~BComPort() {
    close();
}

bool BComPort::connected() const {
    return serial_.isOpen();
}

void BComPort::apply_line_settings(bool pty) {
    // A pty takes speed and byte size but refuses parity, stop bits and modem lines; on a real port every
    // refusal is a set-up failure.
    auto require = [&](bool ok, const QString& message) {
        if (!ok && !pty) throw EComPort(message);
    };
    const LineSettings& settings = line();
    require(serial_.setBaudRate(baud_value(settings.baud)), msg::kSetCommState);
    require(serial_.setDataBits(qt_data_bits(settings.byte_size)), msg::kSetCommState);
    require(serial_.setParity(qt_parity(settings.parity)), msg::kSetCommState);
    require(serial_.setStopBits(settings.stop_bits == StopBits::sb2 ? QSerialPort::TwoStop
                                                                    : QSerialPort::OneStop),
            msg::kSetCommState);
    require(serial_.setFlowControl(QSerialPort::NoFlowControl), msg::kSetCommState);
    serial_.clearError();
    serial_.setDataTerminalReady(true); // modem lines: a pty has none, a real port raises both
    serial_.setRequestToSend(true);
    serial_.clearError();
}

void BComPort::open() {
    if (serial_.isOpen() && !broken_) return;
    serial_.close(); // a handle whose device has gone is given up before the port opens afresh
    const QString path = resolve_port_name(line().port.trimmed());
    if (path.isEmpty()) throw EComPort(msg::kNoSuchPort);
    const bool pty = is_pseudo_terminal(path);
    serial_.setPortName(path);
    // Open with the line settings a pty accepts whatever state its other side left it in; the configured ones
    // follow once the device is open.
    serial_.setBaudRate(QSerialPort::Baud9600);
    serial_.setDataBits(QSerialPort::Data8);
    serial_.setParity(QSerialPort::NoParity);
    serial_.setStopBits(QSerialPort::OneStop);
    serial_.setFlowControl(QSerialPort::NoFlowControl);
    // Errors raised while the port is being set up are answered here, not taken for a vanished device.
    opening_ = true;
    struct Opened {
        bool& flag;
        ~Opened() { flag = false; }
    } opened{opening_};
    if (!serial_.open(QIODevice::ReadWrite)) {
        OpenRefusal refusal;
        refusal.error = serial_.error();
        serial_.clearError();
        if (refusal.error == QSerialPort::PermissionError) probe_access(refusal, path);
        throw EComPort(open_error_message(refusal, line().port.trimmed()));
    }
    // The input queue holds InBufSize bytes, as the line's driver queue does; the 80 %-full event drains it
    // before it is full. A bounded queue also lets the port take each arriving piece into the same buffer:
    // unbounded, it sets aside a fresh 32 KB block for every piece, and a long reply at a low speed (one
    // byte a piece) ends as hundreds of blocks to be gathered and freed between the reply and the request.
    serial_.setReadBufferSize(InBufSize);
    try {
        apply_line_settings(pty);
    } catch (...) {
        serial_.close();
        throw;
    }
#ifdef Q_OS_UNIX
    if (!pty) latency_.lower(serial_.handle());
    held_.attach(serial_.handle());
#endif
    line_time_ = !pty || pty_line_time();
    answer_ = {};
    broken_ = false;
}

void BComPort::close() {
    if (!serial_.isOpen()) return;
    serial_.setDataTerminalReady(false);
    serial_.setRequestToSend(false);
#ifdef Q_OS_UNIX
    latency_.restore(serial_.handle());
#endif
    held_.detach();
    serial_.close();
    serial_.clearError();
}

void BComPort::fail_if_broken(const QString& message) const {
    if (!serial_.isOpen() || broken_) throw EComPort(message);
}

void BComPort::write(const std::uint8_t* data, int count) {
    fail_if_broken(msg::kWriteFailed);
    // Counted from the moment the write begins: no byte of the request is on the line before it, whenever
    // the write returns.
    if (line_time_) answer_.written(steady_us(), count, line());
    const auto* bytes = reinterpret_cast<const char*>(data);
    const qint64 direct = write_direct(serial_, bytes, count);
    if (direct == count) return;
    const auto written = serial_.write(bytes + direct, count - direct);
    if (written != count - direct) throw EComPort(msg::kWriteFailed);
    // Push the bytes out now; block only as long as the write time-outs allow (100 ms a byte plus 1 s).
    serial_.flush();
    if (serial_.bytesToWrite() > 0) {
        // A blocking wait may take in arriving bytes and raise the receive event inside this write; that
        // event is held back and delivered from the event loop once the write is over.
        writing_ = true;
        const bool done = serial_.waitForBytesWritten(100 * count + 1000);
        writing_ = false;
        if (serial_.bytesAvailable() > 0)
            QMetaObject::invokeMethod(this, &BComPort::on_ready_read, Qt::QueuedConnection);
        if (!done) throw EComPort(msg::kWriteFailed);
    }
}

int BComPort::read(std::uint8_t* buffer, int count) {
    fail_if_broken(msg::kReadFailed);
    if (count <= 0) return 0;
    const auto got = serial_.read(reinterpret_cast<char*>(buffer), count);
    if (got < 0) throw EComPort(msg::kReadFailed);
    return static_cast<int>(got);
}

int BComPort::input_count() {
    // Nothing more can arrive from a line whose device went away: its queue reads as empty, and the request
    // that follows in the same poll step is what fails. The operator is thus told once that the port is gone.
    if (broken_) return 0;
    fail_if_broken(msg::kReadFailed);
    take_in_held();
    drop_early();
    return static_cast<int>(serial_.bytesAvailable());
}

void BComPort::discard_input() {
    if (broken_) return; // as input_count: the request that follows is what fails
    fail_if_broken(msg::kReadFailed);
    held_.release();
    serial_.clear(QSerialPort::Input);
}

void BComPort::discard_queued_input() {
    // Reading out what Qt holds costs nothing when it holds nothing, as after a whole reply; clear() would
    // flush the driver's queue as well, one more system call just before the request.
    ComPort::discard_input();
}

void BComPort::on_ready_read() {
    if (broken_ || writing_ || awaiting_) return;
    raise_receive();
    await_rest();
}

void BComPort::expect_rest(int line_us, int bytes) {
    rest_us_ = line_us;
    if (!broken_ && serial_.isOpen() && held_.hold(bytes)) held_from_ = serial_.bytesAvailable();
}

void BComPort::take_in_held() {
    if (!held_.held()) return;
    held_.release();
    pull();
}

void BComPort::pull() {
    awaiting_ = true; // what comes in now is counted by the caller, not announced
    if (!serial_.waitForReadyRead(0) && serial_.error() == QSerialPort::TimeoutError) serial_.clearError();
    awaiting_ = false;
}

void BComPort::raise_receive() {
    if (held_.held()) {
        // The count held is in the driver; what Qt's read did not take of it (a read stops at 64 bytes while
        // a count is held) is taken now, before the cycle looks, and the next piece wakes it again.
        const bool short_read = serial_.bytesAvailable() < held_from_ + held_.count();
        held_.release();
        if (short_read) pull();
    }
    rest_us_ = 0;
    if (drop_early()) return;
    const int waiting = static_cast<int>(serial_.bytesAvailable());
    if (waiting > 0 && OnRxChar) OnRxChar(waiting);
    if (serial_.isOpen() && serial_.bytesAvailable() >= InBufSize * 8 / 10 && OnRx80Full) OnRx80Full();
}

// The rest of a reply due within a few milliseconds is taken in here, waiting on the port itself. Left to the
// event loop, its last piece would wait for a round of all the loop's sources before the next request could
// be written: at high speeds a measurable part of every short transaction. The waits end as soon as the rest
// is in, or when it is overdue (the line time first announced and a margin, however it trickles in); the
// reply time-out keeps running meanwhile and is judged as before.
void BComPort::await_rest() {
    const int first_us = std::exchange(rest_us_, 0);
    if (first_us <= 0 || first_us > kRestWaitLineUs) return;
    const QDeadlineTimer overdue(std::chrono::microseconds(first_us) + kRestWaitMargin, Qt::PreciseTimer);
    for (int rest_us = first_us; rest_us > 0 && serial_.isOpen() && !broken_ && !overdue.hasExpired();
         rest_us = std::exchange(rest_us_, 0)) {
        awaiting_ = true;
        const bool came =
            serial_.waitForReadyRead(std::max<int>(1, static_cast<int>(overdue.remainingTime())));
        awaiting_ = false;
        if (!came) {
            // Nothing in time: the event loop listens again. A wait that ran out is no fault of the port.
            if (serial_.error() == QSerialPort::TimeoutError) serial_.clearError();
            break;
        }
        raise_receive();
    }
}

bool BComPort::drop_early() {
    if (!line_time_ || serial_.bytesAvailable() <= 0 || !answer_.too_early(steady_us())) return false;
    // Everything in arrived before the answer could begin, also what the driver holds: a late reply of an
    // earlier request. The answer is waited for as before, within the same time-out.
    held_.release();
    serial_.clear(QSerialPort::Input);
    return true;
}

void BComPort::on_error(QSerialPort::SerialPortError error) {
    if (opening_ || broken_ || !device_gone(error)) return;
    // The device went away: Qt would report the error again and again. Stop listening now and release the
    // handle as soon as Qt's own handler has returned; the next guarded call fails and polling halts.
    broken_ = true;
    QTimer::singleShot(0, this, [this] {
        if (broken_ && serial_.isOpen()) serial_.close();
    });
}

} // namespace zenir
