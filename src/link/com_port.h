#pragma once
// The serial line as the poll cycle sees it: port name and line settings, open, close, write, read, input
// count, and two events delivered on the UI thread. Failures are EComPort exceptions carrying Russian
// messages.

#include "line_settings.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <stdexcept>

namespace zenir {

// A failure that carries the message the operator is shown.
class MessageError : public std::runtime_error {
public:
    explicit MessageError(const QString& message)
        : std::runtime_error(message.toStdString()), text_(message) {}
    const QString& text() const { return text_; }

private:
    QString text_;
};

// A failure of the serial port.
class EComPort : public MessageError {
public:
    using MessageError::MessageError;
};

namespace msg {
inline const QString kNoSuchPort = QStringLiteral("Попытка открыть несуществующий COM-порт");
inline const QString kPortBusy = QStringLiteral("Порт занят другой программой");
inline const QString kSetupComm = QStringLiteral("Ошибка функции SetupComm");
inline const QString kSetCommState = QStringLiteral("Ошибка функции SetCommState");
inline const QString kSetCommTimeouts = QStringLiteral("Ошибка функции SetCommTimeouts");
inline const QString kWriteFailed = QStringLiteral("Ошибка записи в порт");
inline const QString kReadFailed = QStringLiteral("Ошибка чтения из порта");
inline const QString kPortClosed = QStringLiteral("Порт не открыт");
inline const QString kRegistry = QStringLiteral("Ошибка обращения к системному реестру");
} // namespace msg

// The line as the poll cycle sees it, whatever carries it: a serial port (BComPort), a TCP connection to a
// serial device server or a Modbus TCP gateway (NetPort), a scripted fake in tests. Each kind of link is one
// implementation; what differs between the kinds are the virtual members below, whose defaults are those of a
// plain serial line. LinkPort (BComPort1) picks the implementation from the port entry.
class ComPort {
public:
    virtual ~ComPort() = default;

    int InBufSize = 2048;
    int OutBufSize = 2048;

    // The port entry and the character frame the port opens with.
    const LineSettings& line() const { return line_; }
    // Takes the line's settings for the next open(); an open port keeps running with the ones it has.
    void set_line(const LineSettings& line) { line_ = line; }
    // Takes the line's settings, then opens as open() does. Throws EComPort.
    void open_with(const LineSettings& line);

    // Does nothing when already open. Throws EComPort.
    virtual void open() = 0;
    // Does nothing when closed.
    virtual void close() = 0;
    virtual bool connected() const = 0;
    // Sends all bytes; throws EComPort on failure.
    virtual void write(const std::uint8_t* data, int count) = 0;
    // Copies up to count waiting bytes and returns at once with how many were copied; throws EComPort.
    virtual int read(std::uint8_t* buffer, int count) = 0;
    // Bytes waiting in the input queue; throws EComPort.
    virtual int input_count() = 0;
    // Drops whatever waits in the input queue (bytes that belong to no request); throws EComPort. A port that
    // has more buffers than its input queue drops theirs too.
    virtual void discard_input();
    // Drops what waits in the input queue only, leaving alone what the system may hold beyond it: enough
    // right after a whole reply has been taken in, when nothing more is on its way, and cheaper where asking
    // the system costs a call of its own. Throws EComPort. By default the same as discard_input().
    virtual void discard_queued_input() { discard_input(); }

    // The device went away while the port was open; it may come back under the same name. A link that
    // connects again by itself never says so.
    virtual bool gone() const { return false; }
    // What the port opened: the device path of a serial port (after case-insensitive resolution), the entry
    // otherwise.
    virtual QString opened_path() const { return line_.port; }
    // The speed at which a reply's bytes come in, for the time its missing bytes still take: the line's
    // speed. Behind a gateway it is the speed of the serial line there, which the line settings name as well.
    virtual BaudRate reply_speed() const { return line_.baud; }
    // The reply in flight has begun and its missing bytes take `line_us` microseconds more on the line; it
    // can next be judged once `bytes` more have come. A port may raise OnRxChar only once that many are in
    // (sooner costs a wake-up that decides nothing), and may wait for them on the device itself, briefly:
    // then no round of the event loop stands between the reply's last byte and the next request. Said from
    // within OnRxChar; by default nothing is done.
    virtual void expect_rest(int line_us, int bytes) {
        (void)line_us;
        (void)bytes;
    }
    // A request written now leaves at once (a network link while its connection is up).
    virtual bool sends_now() const { return connected(); }
    // The link supervision has found the device silent: a link with a connection of its own makes it again;
    // a serial line has nothing to do.
    virtual void reconnect() {}
    // Requests that never left, and received bytes dropped because the input queue was full.
    virtual long dropped_requests() const { return 0; }
    virtual long long dropped_bytes() const { return 0; }
    // Deletes the port once control is back in the event loop: the port's own receive event may be running
    // the code that gives it up. A port without events of its own goes at once.
    virtual void delete_later() { delete this; }

    // Raised after bytes arrive, with the number waiting (at least 1).
    std::function<void(int)> OnRxChar;
    // Raised when the input queue is 80 % full.
    std::function<void()> OnRx80Full;
    // What a link with a connection of its own says about it, in the operator's words: each failed attempt,
    // a lost connection, and the connection made again after either.
    std::function<void(const QString&)> on_link_note;
    // Every change of such a connection: up (`reason` empty), or an attempt failed or the connection ended
    // (`reason` says why, without the retry that follows).
    std::function<void(bool up, const QString& reason)> on_connection;
    // A request held while the connection was being made has gone out now that it is up.
    std::function<void(const std::uint8_t* data, int count)> on_held_request_sent;

private:
    LineSettings line_;
};

} // namespace zenir
