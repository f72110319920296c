/*
 * Offers network links beside the serial ports and keeps the recent ones in a small text file.
 * Lists from the file or a caller go through remember_network_entry() with the limit
 * kRecentNetworkEntries, and single entries are checked by parse_network_entry() before they are
 * used.
 */
#include "network_ports.h"

#include "config_file.h"
#include "file_guard.h"
#include "network_entry.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace zenir {
namespace {

QString links_path(const QString& dir) {
    // The folder must end with a separator: /a/ gives /a/links, but /a gives /alinks.
    return dir + QStringLiteral("links");
}

} // namespace

QStringList with_network_entries(const QStringList& serial_ports, const QStringList& recent) {
    QStringList list = serial_ports;
    for (const QString& entry : remember_network_entry(recent, QString(), kRecentNetworkEntries))
        if (!list.contains(entry, Qt::CaseInsensitive)) list << entry;
    return list;
}

int add_network_entry(QComboBox* ports, const QString& text) {
    const auto entry = parse_network_entry(text);
    if (!entry) return -1;
    // Looks up the parsed form, not the typed text, and ignores case, so that another spelling
    // selects the existing item.
    const int found = ports->findText(entry->entry(), Qt::MatchFixedString);
    if (found >= 0) return found;
    ports->addItem(entry->entry());
    return ports->count() - 1;
}

QStringList network_entry_of_config(const QString& path) {
    try {
        const auto entry = parse_network_entry(read_config_file(path).port);
        if (entry) return {entry->entry()};
    } catch (const std::exception&) {
    }
    return {};
}

QStringList read_recent_network_entries(const QString& dir) {
    QFile file(links_path(dir));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    QStringList lines;
    // Bounds the work on an oversized file; a line over 1024 bytes is split, and each piece counts
    // towards the 64.
    while (!file.atEnd() && lines.size() < 64)
        lines << QString::fromUtf8(file.readLine(1024)).trimmed();
    return remember_network_entry(lines, QString(), kRecentNetworkEntries);
}

QString remember_network_port(const QString& dir, const QString& entry) {
    if (!parse_network_entry(entry)) return {};
    const QString path = links_path(dir);
    if (const QString refused = foreign_link_reason(path); !refused.isEmpty())
        return QStringLiteral("Файл %1 не записан: %2").arg(QDir::toNativeSeparators(path), refused);
    // Reads the file again first, so that entries saved in the meantime are merged in.
    const QStringList recent =
        remember_network_entry(read_recent_network_entries(dir), entry, kRecentNetworkEntries);
    // The old list stays in place until commit() puts the new one there.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) return {};
    file.write(recent.join(QLatin1Char('\n')).toUtf8() + '\n');
    file.commit();
    return {};
}

} // namespace zenir
