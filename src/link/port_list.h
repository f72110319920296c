#pragma once
// The serial ports offered to the operator: the system's serial ports; on Linux also the stable links of USB
// adapters under /dev/serial/by-id (named after the adapter, the same on every plug) and every path listed in
// the environment variable ZENIR_EXTRA_PORTS (colon-separated), so that a pseudo-terminal or a symlink can be
// polled.

#include <QString>
#include <QStringList>
#include <vector>

namespace zenir {

// One entry of the port list.
struct PortEntry {
    QString name;    // the list's text: upper case (TTYUSB0, COM3, /DEV/SERIAL/BY-ID/USB-...)
    QString tooltip; // the full name as the system spells it, where a link leads, the adapter's description
};

// Where the stable links of USB serial adapters are looked for: /dev/serial/by-id, or the folder that the
// environment variable ZENIR_BY_ID_DIR names (tests point it at a folder of their own). Empty on Windows.
QString by_id_dir();

// Every port, names in upper case, sorted without regard to letter case (COM10 before COM2), each name once.
// Empty when there is none.
std::vector<PortEntry> list_port_entries();

// Entries for plain port names, each name its own tooltip.
std::vector<PortEntry> port_entries_of(const QStringList& names);

// The names of list_port_entries(). Throws EComPort "Ошибка обращения к системному реестру" when there is no
// port at all.
QStringList list_serial_ports();

// The name to open for a port name that may have been upper-cased: on a case-sensitive file system it is
// resolved against the system's ports, the by-id links, ZENIR_EXTRA_PORTS and the file system, ignoring
// case. Unknown names come back as given.
QString resolve_port_name(const QString& name);

// The port can be found now: its device (or the device its link leads to) exists.
bool port_present(const QString& name);

// A port that comes and goes with its adapter and keeps its name when it comes back: a by-id link, or on
// Linux a USB tty (TTYUSB0, TTYACM0). Such a port is waited for rather than replaced by another.
bool port_may_return(const QString& name);

} // namespace zenir
