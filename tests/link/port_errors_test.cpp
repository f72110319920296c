// What the serial port's errors mean: a vanished device after open, and the operator's message for a
// refused open.
#include "com_port.h"
#include "port_errors.h"

#include <gtest/gtest.h>

using namespace zenir;

TEST(PortErrors, EveryErrorAfterOpenButNoneAndTimeoutMeansTheDeviceIsGone) {
    const struct {
        QSerialPort::SerialPortError error;
        bool gone;
    } cases[] = {
        {QSerialPort::NoError, false},
        {QSerialPort::TimeoutError, false},
        {QSerialPort::DeviceNotFoundError, true},
        {QSerialPort::PermissionError, true}, // Windows: a removed USB device
        {QSerialPort::OpenError, true},
        {QSerialPort::WriteError, true},
        {QSerialPort::ReadError, true},     // Linux: the other side of a pty closed
        {QSerialPort::ResourceError, true}, // Linux: a pulled USB adapter
        {QSerialPort::UnsupportedOperationError, true},
        {QSerialPort::UnknownError, true}, // Windows: a removed device, with some drivers
        {QSerialPort::NotOpenError, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(device_gone(c.error), c.gone) << c.error;
}

TEST(PortErrors, RefusedOpenTellsMissingDeniedAndBusyApart) {
    const QString port = QStringLiteral("/DEV/TTYUSB0");
    const QString denied_dialout = msg::kAccessDenied.arg(port, QStringLiteral("dialout"));
    const struct {
        QSerialPort::SerialPortError error;
        bool access_denied;
        const char* group;
        QString message;
    } cases[] = {
        {QSerialPort::DeviceNotFoundError, false, "", msg::kNoSuchPort},
        {QSerialPort::PermissionError, false, "", msg::kPortBusy}, // a lock file or an exclusive open
        {QSerialPort::PermissionError, true, "", denied_dialout},
        {QSerialPort::PermissionError, true, "uucp", msg::kAccessDenied.arg(port, QStringLiteral("uucp"))},
        {QSerialPort::OpenError, false, "", msg::kSetupComm},
        {QSerialPort::UnknownError, false, "", msg::kSetupComm},
    };
    for (const auto& c : cases) {
        OpenRefusal refusal{c.error, c.access_denied, QString::fromLatin1(c.group)};
        EXPECT_EQ(open_error_message(refusal, port), c.message) << c.error << " " << c.group;
    }
    EXPECT_TRUE(denied_dialout.contains(QStringLiteral("dialout")));
    EXPECT_TRUE(denied_dialout.startsWith(QStringLiteral("Нет доступа к порту /DEV/TTYUSB0")));
}
