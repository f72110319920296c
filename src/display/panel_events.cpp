/*
 * Carries link events into the panel's plain state, touching only the fields each event concerns.
 */
#include "panel_events.h"

namespace zenir {

void show_identification(PanelState& p, const LinkState& s, const Identification& id) {
    p.slave_line = slave_line_text(s.slave_total, 0);
    p.slave_line_visible = id.slaves > 0;
    // Without a served model only the slave line changes; address, model, caption and frame keep
    // what the last served identification or verdict left.
    if (id.model == nullptr) return;
    p.address = s.dev_id;
    p.identified = true;
    p.model = s.model;
    ++p.identifications;
    p.caption = window_caption(s);
    p.lost_frame = false;
}

void show_supervision(PanelState& p, const LinkState& s, Supervision verdict) {
    switch (verdict) {
    case Supervision::LinkBack:
        p.lost_frame = false;
        break;
    case Supervision::LinkLost:
        p.lost_frame = true;
        p.caption = window_caption(s);
        break;
    case Supervision::Missed:
        break;
    }
}

} // namespace zenir
