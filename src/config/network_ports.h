#pragma once
// Network entries in the settings window's port list: the last few used are offered beside the serial ports
// (kept in the file "links" beside "config"), an entry typed into the port box is taken when it is a valid
// one, and "config" may name one that the list does not hold yet.

#include "link_kinds.h"
#include "message_box.h"

#include <QString>
#include <QStringList>

class QComboBox;

namespace zenir {

// The forms named are those of the table of link kinds.
inline const QString kBadNetworkEntryText =
    QStringLiteral("Неверный сетевой адрес \"%1\". Укажите ") +
    network_entry_forms(QStringLiteral("УЗЕЛ:ПОРТ"), QStringLiteral(" или ")) +
    QStringLiteral(", порт от 1 до 65535");
inline const QString kTypedPortCaption = QStringLiteral("Внимание");
inline constexpr int kRecentNetworkEntries = 5;

// The port list offered: the serial ports, then the recent network entries not among them.
QStringList with_network_entries(const QStringList& serial_ports, const QStringList& recent);

// Puts a valid network entry into the list (at its end) unless it is there already (letter case ignored);
// returns its index, or -1 when the text is no valid network entry.
int add_network_entry(QComboBox* ports, const QString& text);

// The network entry that line 3 of the "config" file at `path` names, as a list of one; an empty list when
// it names none or the file cannot be read.
QStringList network_entry_of_config(const QString& path);

// The recent network entries kept in the file "links" in the directory `dir` (ends with a separator); a
// missing or unreadable file gives none, and a file that cannot be written is left as it was. A symbolic link
// that another user planted in a shared folder is not written through: the result is then the message that
// says so, otherwise empty.
QStringList read_recent_network_entries(const QString& dir);
QString remember_network_port(const QString& dir, const QString& entry);

} // namespace zenir
