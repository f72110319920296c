#pragma once
// The serial ports offered to the operator: the system's serial ports, plus on Linux every path listed in the
// environment variable ZENIR_EXTRA_PORTS (colon-separated), so that a pseudo-terminal or a symlink can be
// polled.

#include <QStringList>

namespace zenir {

// Upper-case names sorted without regard to letter case (COM10 before COM2). Throws EComPort
// "Ошибка обращения к системному реестру" when there is no port at all.
QStringList list_serial_ports();

// The name to open for a port name that may have been upper-cased: on a case-sensitive file system it is
// resolved against the system's ports, ZENIR_EXTRA_PORTS and the file system, ignoring case. Unknown names
// come back as given.
QString resolve_port_name(const QString& name);

} // namespace zenir
