#pragma once
// The kinds of link a port entry can name, one row each, as libmodbus keeps one backend per transport: the
// kind the entry parser tells from the entry, and the port that carries it. The port is chosen here once per
// entry; everything that differs between the kinds is a member of that port (see ComPort).

#include "com_port.h"
#include "network_entry.h"

#include <QString>
#include <memory>
#include <span>

namespace zenir {

struct LinkKindRow {
    LinkKind kind;
    // A fresh, closed port of this kind.
    std::unique_ptr<ComPort> (*make)();
};

// Every kind of link, serial first.
std::span<const LinkKindRow> link_kinds();

// The row of the kind an entry names (the serial row for anything that is no network entry).
const LinkKindRow& link_kind_row(const QString& entry);

// A fresh, closed port for an entry.
std::unique_ptr<ComPort> make_port(const QString& entry);

} // namespace zenir
