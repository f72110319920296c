#pragma once
// Poll hooks for tests that record what a panel makes of the line's events: the events are taken into a
// panel state as a device does, and each step is handed to the recorder as the effect a panel window shows
// (the slave line, the caption, the lost-link frame, the layout, the drawings).

#include "panel_events.h"
#include "poll_hooks.h"

namespace zenir::test {

class PanelEffectHooks : public PollHooks {
public:
    void identified(const LinkState& s, const Identification& id) override {
        show_identification(panel, s, id);
        set_slave_line(panel.slave_line, panel.slave_line_visible);
        if (id.model == nullptr) return;
        set_caption(panel.caption);
        set_lost_frame_visible(false);
        apply_layout(s.model);
    }
    void link_judged(const LinkState& s, Supervision verdict) override {
        show_supervision(panel, s, verdict);
        set_lost_frame_visible(panel.lost_frame);
        if (verdict == Supervision::LinkLost) set_caption(panel.caption);
    }
    void address_taken(const LinkState& s) override { set_caption(window_caption(s)); }
    void display_reply(std::uint8_t model, const Frame& reply) override { draw_remote_disp(model, reply); }
    void graphic_page_reply(const Frame& reply) override { accept_graphic_page(reply); }
    void clock_reply(const Frame& reply) override { draw_RTC(reply); }

    virtual void set_caption(const QString&) {}
    virtual void set_lost_frame_visible(bool) {}
    virtual void set_slave_line(const QString&, bool) {}
    virtual void apply_layout(std::uint8_t) {}
    virtual void draw_remote_disp(std::uint8_t, const Frame&) {}
    virtual void accept_graphic_page(const Frame&) {}
    virtual void draw_RTC(const Frame&) {}

    PanelState panel; // of the device whose turn it is (the tests that use it serve one device)
};

} // namespace zenir::test
