#pragma once
// What a device's line events show on its panel, alike for a live device and a replayed one: the
// identification reply, and the link judged lost or back.

#include "identification.h"
#include "link_state.h"
#include "panel_state.h"

namespace zenir {

// After an identification reply taken into `s`: the slave line (shown while the device has slave units,
// naming its master unit), and for a served model its layout (a count more: the display starts afresh), its
// caption and the lost-link frame gone.
void show_identification(PanelState& p, const LinkState& s, const Identification& id);

// The link supervision's verdict on a checked reply: a good one takes the lost-link frame away; the link
// judged lost (also again, after each bad reply while it stays lost) puts it over the display and the
// caption without the model. A miss the filter lets pass changes nothing.
void show_supervision(PanelState& p, const LinkState& s, Supervision verdict);

} // namespace zenir
