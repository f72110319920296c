#pragma once
// The serial line as the poll cycle sees it: port name and line settings, open, close, write, read, input
// count, and two events delivered on the UI thread. Failures are EComPort exceptions carrying Russian
// messages.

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

enum class BaudRate {
    br1200,
    br2400,
    br4800,
    br9600,
    br14400,
    br19200,
    br38400,
    br57600,
    br115200,
    br128000,
    br256000
};
inline constexpr int kBaudRateCount = 11;
enum class ByteSize { bs5, bs6, bs7, bs8 };
enum class Parity { paNone, paEven, paOdd };
enum class StopBits { sb1, sb2 };

// Bits per second of a rate; its "config" token is "br" followed by them.
int baud_value(BaudRate rate);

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

struct LineSettings;

// Abstract serial port. The poll cycle works against this; the program uses BComPort (QSerialPort), tests a
// scripted fake.
class ComPort {
public:
    virtual ~ComPort() = default;

    QString Port = QStringLiteral("COM1");
    BaudRate baud = BaudRate::br19200;
    ByteSize byte_size = ByteSize::bs8;
    Parity parity = Parity::paEven;
    StopBits stop_bits = StopBits::sb1;
    int InBufSize = 2048;
    int OutBufSize = 2048;

    // Does nothing when already open. Throws EComPort.
    virtual void open() = 0;
    // Takes the line's settings, then opens as open() does. Throws EComPort.
    void open_with(const LineSettings& line);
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

    // Raised after bytes arrive, with the number waiting (at least 1).
    std::function<void(int)> OnRxChar;
    // Raised when the input queue is 80 % full.
    std::function<void()> OnRx80Full;
};

} // namespace zenir
