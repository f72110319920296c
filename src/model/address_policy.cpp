/*
 * Judges a given address or steps round the ring to a free one; neither function keeps state, so
 * the caller supplies the addresses in use.
 */
#include "address_policy.h"

#include <algorithm>

namespace zenir {

QString address_refusal(std::uint8_t address, const std::vector<std::uint8_t>& others) {
    if (address < kFirstDeviceAddress || address > kLastDeviceAddress)
        return QStringLiteral("Адрес устройства: от %1 до %2")
            .arg(kFirstDeviceAddress)
            .arg(kLastDeviceAddress);
    if (std::find(others.begin(), others.end(), address) != others.end())
        return QStringLiteral("Устройство с адресом %1 уже показано").arg(address);
    // `others` leaves out the panel being judged, so kMaxPanels - 1 of them still leave room for
    // it.
    if (others.size() >= static_cast<std::size_t>(kMaxPanels))
        return QStringLiteral("Показано наибольшее число устройств: %1").arg(kMaxPanels);
    return {};
}

std::uint8_t next_free_address(std::uint8_t from, int step, const std::function<bool(std::uint8_t)>& taken) {
    std::uint8_t address = from;
    // From an address in range, 247 steps make one full round, so `from` itself is tried last.
    for (int tries = 0; tries < kLastDeviceAddress; ++tries) {
        // Up from 247 gives 1, down from 1 gives 247; a step of 0 counts as down.
        if (step > 0)
            address =
                address >= kLastDeviceAddress ? kFirstDeviceAddress : static_cast<std::uint8_t>(address + 1);
        else
            address =
                address <= kFirstDeviceAddress ? kLastDeviceAddress : static_cast<std::uint8_t>(address - 1);
        // With an empty `taken` the first neighbour is accepted.
        if (!taken || !taken(address)) break;
    }
    return address;
}

} // namespace zenir
