#pragma once
// What a device's replies mean for its link, alike on the line and in a replayed log: the identification
// reply taken into the link state, and the link supervision's verdict on a checked reply.

#include "controller_model.h"
#include "link_state.h"

#include <QString>
#include <cstdint>

namespace zenir {

// "Slaves: 3, Cur: Master" / "Slaves: 3, Cur: SlaveID=2".
QString slave_line_text(std::uint8_t slave_total, std::uint8_t slave_cur);

// An identification reply as the link state has taken it: the device's slave units and its model (nullptr:
// not a model served, the device is identified again next cycle).
struct Identification {
    std::uint8_t slaves = 0;
    const ControllerModel* model = nullptr;
};

// Takes the identification reply's slave count and model code into `s`: the slave units, and for a served
// model the model, the caption, the display's kind and size, and the identification done.
Identification take_identification(LinkState& s, std::uint8_t slaves, std::uint8_t code);

// What the link supervision makes of a checked reply: a good one brings the link back; a bad one is a miss
// that the filter lets pass until more than three come in a row (any, with the filter off), then the link is
// lost: the device is identified again and the caption falls back to the default. Updates the state's counts.
enum class Supervision : std::uint8_t { LinkBack, Missed, LinkLost };
Supervision judge_link(LinkState& s);

} // namespace zenir
