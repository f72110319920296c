#include "port_list.h"

#include "com_port.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>
#include <algorithm>

namespace zenir {
namespace {

// Every name a port can be opened by: system port names (COM3, ttyUSB0) and the extra paths.
QStringList raw_port_names() {
    QStringList names;
    for (const auto& info : QSerialPortInfo::availablePorts())
        names << info.portName();
#ifndef Q_OS_WIN
    const QString extra = qEnvironmentVariable("ZENIR_EXTRA_PORTS");
    for (const auto& path : extra.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        names << path.trimmed();
#endif
    names.removeAll(QString());
    return names;
}

} // namespace

QStringList list_serial_ports() {
    QStringList list;
    for (const auto& name : raw_port_names()) {
        const QString upper = name.toUpper();
        if (!list.contains(upper)) list << upper;
    }
    if (list.isEmpty()) throw EComPort(msg::kRegistry);
    std::sort(list.begin(), list.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return list;
}

QString resolve_port_name(const QString& name) {
#ifdef Q_OS_WIN
    return name;
#else
    for (const auto& candidate : raw_port_names())
        if (candidate.compare(name, Qt::CaseInsensitive) == 0) return candidate;
    if (QFileInfo::exists(name)) return name;
    // Walk the path component by component, matching each without regard to case. A bare name such as TTYUSB0
    // names a device in /dev.
    QString resolved = name.startsWith(QLatin1Char('/')) ? QStringLiteral("/")
                       : name.contains(QLatin1Char('/')) ? QDir::currentPath()
                                                         : QStringLiteral("/dev");
    for (const auto& part : name.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        const QDir dir(resolved);
        const auto entries = dir.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        const auto match = std::find_if(entries.begin(), entries.end(), [&](const QString& entry) {
            return entry.compare(part, Qt::CaseInsensitive) == 0;
        });
        if (match == entries.end()) return name;
        resolved = dir.filePath(*match);
    }
    return resolved;
#endif
}

} // namespace zenir
