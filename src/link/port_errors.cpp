/*
 * Turns serial port errors into verdicts and operator messages; probe_access must fill the
 * OpenRefusal before open_error_message reads it, or a permission error is reported as a busy
 * port.
 */
#include "port_errors.h"

#include "com_port.h"

#ifdef Q_OS_UNIX
#include <cerrno>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace zenir {

bool device_gone(QSerialPort::SerialPortError error) {
    return error != QSerialPort::NoError && error != QSerialPort::TimeoutError;
}

QString open_error_message(const OpenRefusal& refusal, const QString& port) {
    switch (refusal.error) {
    case QSerialPort::DeviceNotFoundError:
        return msg::kNoSuchPort;
    case QSerialPort::PermissionError:
        if (refusal.access_denied)
            return msg::kAccessDenied.arg(port, refusal.group.isEmpty() ? QStringLiteral("dialout")
                                                                        : refusal.group);
        return msg::kPortBusy;
    default:
        return msg::kSetupComm;
    }
}

void probe_access(OpenRefusal& refusal, const QString& path) {
#ifdef Q_OS_UNIX
    const QByteArray file = path.toLocal8Bit();
    // Only EACCES counts as denied: a missing file (ENOENT), for one, leaves the refusal
    // untouched.
    if (::access(file.constData(), R_OK | W_OK) == 0 || errno != EACCES) return;
    refusal.access_denied = true;
    struct stat st {};
    // The owning group is worth naming only when its members may read and write the device.
    const mode_t group_rw = S_IRGRP | S_IWGRP;
    // Mode 0660 passes, 0640 does not; with group left empty, the message falls back to dialout.
    if (::stat(file.constData(), &st) != 0 || st.st_gid == 0 || (st.st_mode & group_rw) != group_rw) return;
    // getgrgid() gives null for an id without an entry and may reuse its buffer, so the name is
    // copied at once.
    if (const struct group* g = ::getgrgid(st.st_gid)) refusal.group = QString::fromLocal8Bit(g->gr_name);
#else
    Q_UNUSED(refusal);
    Q_UNUSED(path);
#endif
}

} // namespace zenir
