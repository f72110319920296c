#pragma once
// What the serial port's errors mean for the line: whether an error reported on an open port means the
// device has gone, and which message a failed open gives the operator.

#include <QSerialPort>
#include <QString>

namespace zenir {

namespace msg {
// Shown with the name of the port and the group whose members may open it.
inline const QString kAccessDenied =
    QStringLiteral("Нет доступа к порту %1. Добавьте пользователя в группу %2 (sudo usermod -a -G %2 "
                   "имя_пользователя) и войдите в систему заново");
} // namespace msg

// An error reported after the port has opened: every error but "no error" and "time-out" means the device is
// gone (a pulled USB adapter, a closed pseudo-terminal). Drivers differ in how they report a removed device:
// Linux gives a read or resource error, Windows a permission or unknown error.
bool device_gone(QSerialPort::SerialPortError error);

// Why an open was refused, as far as the platform can tell beyond Qt's error code.
struct OpenRefusal {
    QSerialPort::SerialPortError error = QSerialPort::NoError;
    bool access_denied = false; // the file's permissions keep this user out (Linux: EACCES)
    QString group;              // the group that owns the device file, when access is denied
};

// The operator's message for a refused open of `port`: a missing port, a port this user may not open, a
// port held by another program (a lock or an exclusive open), or the set-up failure.
QString open_error_message(const OpenRefusal& refusal, const QString& port);

// Asks the platform whether this user's permissions are what keeps `path` closed, and fills access_denied
// and group. Only Linux and the other POSIX systems can tell; elsewhere nothing is filled.
void probe_access(OpenRefusal& refusal, const QString& path);

} // namespace zenir
