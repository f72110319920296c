#include "link_kinds.h"

#include "bcomport.h"
#include "net_port.h"

#include <QStringList>
#include <array>

namespace zenir {
namespace {

template <class Port, auto... Args> std::unique_ptr<ComPort> make() {
    return std::make_unique<Port>(Args...);
}

// A serial port for a port name, RTU frames over TCP for TCP:HOST:PORT, Modbus TCP for MBTCP:HOST:PORT. A
// prefix that begins another one comes after it.
constexpr std::array kLinkKinds = {
    LinkKindRow{LinkKind::Serial, nullptr, nullptr, nullptr, &make<BComPort>},
    LinkKindRow{LinkKind::RtuOverTcp, "TCP:", "RTU/TCP",
                "Modbus RTU frames carried unchanged over TCP (a serial device server)",
                &make<NetPort, NetFraming::Rtu>},
    LinkKindRow{LinkKind::ModbusTcp, "MBTCP:", "Modbus TCP", "Modbus TCP to a gateway",
                &make<NetPort, NetFraming::Mbap>},
};

} // namespace

std::span<const LinkKindRow> link_kinds() {
    return kLinkKinds;
}

const LinkKindRow& link_kind_row(LinkKind kind) {
    for (const LinkKindRow& row : kLinkKinds)
        if (row.kind == kind) return row;
    return kLinkKinds.front();
}

const LinkKindRow& link_kind_row(const QString& entry) {
    return link_kind_row(link_kind(entry));
}

std::unique_ptr<ComPort> make_port(const QString& entry) {
    return link_kind_row(entry).make();
}

QString network_entry_forms(const QString& rest, const QString& separator) {
    QStringList forms;
    for (const LinkKindRow& row : kLinkKinds)
        if (row.prefix) forms << QLatin1String(row.prefix) + rest;
    return forms.join(separator);
}

} // namespace zenir
