#include "port_list.h"

#include "com_port.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSerialPortInfo>
#include <algorithm>

namespace zenir {
namespace {

// What the system says about the device at a path: "FT232R USB UART, FTDI", or empty.
QString description_of(const QString& device, const QList<QSerialPortInfo>& system) {
    for (const auto& info : system) {
        if (info.systemLocation() != device) continue;
        QStringList parts;
        for (const QString& part : {info.description(), info.manufacturer(), info.serialNumber()})
            if (!part.isEmpty() && !parts.contains(part)) parts << part;
        return parts.join(QStringLiteral(", "));
    }
    return {};
}

// "<path> → <target> (<description>)": the arrow where the path is a link, the description where known.
QString tooltip_of(const QString& path, const QList<QSerialPortInfo>& system) {
    const QFileInfo file(path);
    const QString device = file.isSymLink() ? file.canonicalFilePath() : path;
    QString text = path;
    if (file.isSymLink()) text += QStringLiteral(" → ") + (device.isEmpty() ? file.symLinkTarget() : device);
    const QString description = description_of(device, system);
    if (!description.isEmpty()) text += QStringLiteral(" (") + description + QLatin1Char(')');
    return text;
}

// Every port by the name it opens with (system port names such as COM3 or ttyUSB0, by-id link paths, the
// extra paths), each with its tooltip.
std::vector<PortEntry> raw_ports() {
    std::vector<PortEntry> ports;
    const auto system = QSerialPortInfo::availablePorts();
    for (const auto& info : system)
        ports.push_back({info.portName(), tooltip_of(info.systemLocation(), system)});
#ifndef Q_OS_WIN
    if (const QString dir = by_id_dir(); !dir.isEmpty()) {
        const QDir links(dir);
        for (const QString& entry : links.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
            const QString path = links.filePath(entry);
            ports.push_back({path, tooltip_of(path, system)});
        }
    }
    const QString extra = qEnvironmentVariable("ZENIR_EXTRA_PORTS");
    for (const auto& path : extra.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (!path.trimmed().isEmpty()) ports.push_back({path.trimmed(), tooltip_of(path.trimmed(), system)});
#endif
    return ports;
}

QStringList raw_port_names() {
    QStringList names;
    for (const auto& port : raw_ports())
        names << port.name;
    return names;
}

#ifndef Q_OS_WIN
// The path the file system holds for `name`, matching each component without regard to case; a bare name
// such as TTYUSB0 names a device in /dev. Empty when there is no such file; a link is not followed, so a
// link whose device has gone is found.
QString find_path_ignoring_case(const QString& name) {
    if (QFileInfo::exists(name)) return name;
    QString resolved = name.startsWith(QLatin1Char('/')) ? QStringLiteral("/")
                       : name.contains(QLatin1Char('/')) ? QDir::currentPath()
                                                         : QStringLiteral("/dev");
    for (const auto& part : name.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        const QDir dir(resolved);
        const auto entries = dir.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        const auto match = std::find_if(entries.begin(), entries.end(), [&](const QString& entry) {
            return entry.compare(part, Qt::CaseInsensitive) == 0;
        });
        if (match == entries.end()) return {};
        resolved = dir.filePath(*match);
    }
    return resolved;
}
#endif

} // namespace

QString by_id_dir() {
#ifdef Q_OS_WIN
    return {};
#else
    const QString dir = qEnvironmentVariable("ZENIR_BY_ID_DIR");
    return dir.isEmpty() ? QStringLiteral("/dev/serial/by-id") : QDir::cleanPath(dir);
#endif
}

std::vector<PortEntry> list_port_entries() {
    std::vector<PortEntry> list;
    for (auto& port : raw_ports()) {
        port.name = port.name.toUpper();
        const bool seen =
            std::any_of(list.begin(), list.end(), [&](const PortEntry& e) { return e.name == port.name; });
        if (!seen) list.push_back(std::move(port));
    }
    std::stable_sort(list.begin(), list.end(), [](const PortEntry& a, const PortEntry& b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    return list;
}

std::vector<PortEntry> port_entries_of(const QStringList& names) {
    std::vector<PortEntry> entries;
    for (const QString& name : names)
        entries.push_back({name, name});
    return entries;
}

QStringList list_serial_ports() {
    QStringList names;
    for (const auto& entry : list_port_entries())
        names << entry.name;
    if (names.isEmpty()) throw EComPort(msg::kRegistry);
    return names;
}

QString resolve_port_name(const QString& name) {
#ifdef Q_OS_WIN
    return name;
#else
    for (const auto& candidate : raw_port_names())
        if (candidate.compare(name, Qt::CaseInsensitive) == 0) return candidate;
    const QString found = find_path_ignoring_case(name);
    return found.isEmpty() ? name : found;
#endif
}

bool port_present(const QString& name) {
    const QString wanted = name.trimmed();
    if (wanted.isEmpty()) return false;
#ifdef Q_OS_WIN
    for (const auto& info : QSerialPortInfo::availablePorts())
        if (info.portName().compare(wanted, Qt::CaseInsensitive) == 0) return true;
    return false;
#else
    // Only the file system is asked (the system's port list costs far more): QFileInfo follows links, so a
    // link whose device has gone counts as missing.
    const QString path = find_path_ignoring_case(wanted);
    return !path.isEmpty() && QFileInfo::exists(path);
#endif
}

bool port_may_return(const QString& name) {
#ifdef Q_OS_WIN
    // A COM name does not tell a USB adapter from a built-in port.
    Q_UNUSED(name);
    return false;
#else
    const QString wanted = QDir::cleanPath(name.trimmed());
    const QString links = by_id_dir();
    if (wanted.startsWith(links + QLatin1Char('/'), Qt::CaseInsensitive) ||
        wanted.contains(QLatin1String("/serial/by-id/"), Qt::CaseInsensitive))
        return true;
    static const QRegularExpression usb_tty(QStringLiteral("(^|/)tty(USB|ACM)[0-9]+$"),
                                            QRegularExpression::CaseInsensitiveOption);
    return usb_tty.match(wanted).hasMatch();
#endif
}

} // namespace zenir
