#pragma once
// Port entries that name a controller behind the network instead of a serial port:
//   TCP:HOST:PORT    Modbus RTU frames carried unchanged over a TCP connection (a serial device server)
//   MBTCP:HOST:PORT  Modbus TCP to a gateway (MBAP header, no CRC)
// The prefixes are rows of the table of link kinds (link_kinds.h). HOST is a host name, an IPv4 address or an
// IPv6 address in brackets; PORT is 1..65535. Entries are kept in upper case like every port entry; host
// names are not case-sensitive.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace zenir {

enum class LinkKind { Serial, RtuOverTcp, ModbusTcp };

struct NetworkEntry {
    LinkKind kind = LinkKind::RtuOverTcp;
    QString host; // as typed, without brackets; compare without regard to case
    std::uint16_t port = 0;

    // The entry as it stands in "config" and in the port list: "TCP:PLC-7:4001", "MBTCP:[FE80::1]:502".
    QString entry() const;
    // Host and port as the operator reads them in the status line: "PLC-7:4001", "[FE80::1]:502".
    QString endpoint() const;
    // The kind of link as the status line names it: "RTU/TCP", "Modbus TCP".
    QString protocol() const;
    // The host name to connect to (lower case; a name is not case-sensitive).
    QString connect_host() const { return host.toLower(); }
};

// The kind of link an entry names; an entry that starts like a network entry but is not a valid one is
// reported as Serial (it names no network link).
LinkKind link_kind(const QString& entry);

// The entry names a port with line settings of its own (speed, parity, stop bits): a serial port. A network
// entry does not: the line behind a gateway is set up at the gateway.
bool has_line_settings(const QString& entry);

// Parses an entry, ignoring letter case and codes 0 to 32 at both ends. nullopt when the text is not a valid
// network entry.
std::optional<NetworkEntry> parse_network_entry(const QString& text);

// A port entry as the program reads it wherever it comes from ("config", the command line, the port box): a
// valid network entry in the form of NetworkEntry::entry(), whatever its letter case and the codes 0 to 32
// around it; any other text as it is.
QString normalized_port_entry(const QString& text);

// True when the text starts with a network prefix (TCP: or MBTCP:), valid or not: such a text is meant as a
// network entry, so an invalid one deserves its own message rather than "no such port".
bool looks_like_network_entry(const QString& text);

// The list of recently used network entries after `entry` has been used: it goes to the front, a duplicate
// (letter case ignored) is removed and the list keeps at most `limit` entries. Invalid entries are dropped.
QStringList remember_network_entry(const QStringList& recent, const QString& entry, int limit = 5);

} // namespace zenir
