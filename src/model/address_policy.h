#pragma once
// Which controllers of the line may have a panel: an address of 1..247 that no other panel shows, and at most
// kMaxPanels panels in all. One rule for every way a panel comes to show an address: PageUp and PageDown,
// "Добавить устройство" (Ctrl+N), "Открыть рядом" of the scan window and the settings applied from a panel.

#include "line_panels.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace zenir {

// The addresses a controller may have: 0 is the broadcast address every device acts on, 248..255 are
// reserved.
inline constexpr int kFirstDeviceAddress = 1;
inline constexpr int kLastDeviceAddress = 247;

// Why a panel may not show `address` while the other panels show `others` (the panel itself not among them),
// or empty when it may: an address outside 1..247, one another panel shows, or the panels at their most.
QString address_refusal(std::uint8_t address, const std::vector<std::uint8_t>& others);

// The next address after `from`, going up (step +1) or down (step -1) round 1..247, that `taken` does not
// hold. With at most kMaxPanels panels a free one is never more than kMaxPanels steps away; should every
// address be taken, the search ends where it began.
std::uint8_t next_free_address(std::uint8_t from, int step, const std::function<bool(std::uint8_t)>& taken);

} // namespace zenir
