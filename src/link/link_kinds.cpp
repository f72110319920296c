#include "link_kinds.h"

#include "bcomport.h"
#include "net_port.h"

#include <array>

namespace zenir {
namespace {

template <class Port, auto... Args> std::unique_ptr<ComPort> make() {
    return std::make_unique<Port>(Args...);
}

// A serial port for a port name, RTU frames over TCP for TCP:HOST:PORT, Modbus TCP for MBTCP:HOST:PORT.
constexpr std::array kLinkKinds = {
    LinkKindRow{LinkKind::Serial, &make<BComPort>},
    LinkKindRow{LinkKind::RtuOverTcp, &make<NetPort, NetFraming::Rtu>},
    LinkKindRow{LinkKind::ModbusTcp, &make<NetPort, NetFraming::Mbap>},
};

} // namespace

std::span<const LinkKindRow> link_kinds() {
    return kLinkKinds;
}

const LinkKindRow& link_kind_row(const QString& entry) {
    const LinkKind kind = link_kind(entry);
    for (const LinkKindRow& row : kLinkKinds)
        if (row.kind == kind) return row;
    return kLinkKinds.front();
}

std::unique_ptr<ComPort> make_port(const QString& entry) {
    return link_kind_row(entry).make();
}

} // namespace zenir
