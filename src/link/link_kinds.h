#pragma once
// The kinds of link a port entry can name, one row each, as libmodbus keeps one backend per transport: how
// its entries start, its name in the status line, and the port that carries it. The entry parser
// (network_entry.h) reads the entries by this table; the port is chosen here once per entry, and everything
// that differs between the kinds is a member of that port (see ComPort).
//
// Adding a kind of link: a class that implements ComPort, a name in LinkKind and a row in link_kinds.cpp. The
// command line's help and the settings window's message name the prefixes from the table; the user's guide
// names them by hand, which a test of the table checks.

#include "com_port.h"
#include "network_entry.h"

#include <QString>
#include <memory>
#include <span>

namespace zenir {

struct LinkKindRow {
    LinkKind kind;
    // How its entries start, in upper case ("TCP:"); nullptr for the serial line, whose entries are port
    // names. The rest of the entry is HOST:PORT.
    const char* prefix;
    // Its name in the status line, which shows it in place of the line settings ("Modbus TCP").
    const char* protocol;
    // What it is, for the command line's help.
    const char* help;
    // A fresh, closed port of this kind.
    std::unique_ptr<ComPort> (*make)();
};

// Every kind of link, serial first.
std::span<const LinkKindRow> link_kinds();

// The row of a kind.
const LinkKindRow& link_kind_row(LinkKind kind);

// The row of the kind an entry names (the serial row for anything that is no network entry).
const LinkKindRow& link_kind_row(const QString& entry);

// A fresh, closed port for an entry.
std::unique_ptr<ComPort> make_port(const QString& entry);

// The forms of a network entry, in the table's order, each prefix followed by `rest` ("HOST:PORT"), joined by
// `separator`: "TCP:HOST:PORT or MBTCP:HOST:PORT".
QString network_entry_forms(const QString& rest, const QString& separator);

} // namespace zenir
