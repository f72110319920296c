#pragma once
// One controller on the line, served by the line's one poll cycle in its turn: its poll state, its display
// renderer, the key queue of its panel, and what its panel shows as a PanelState. What happens to it on the
// line the line session tells this object; it keeps the panel state up to date and signals each change, and
// a panel, a picture file or a remote view only shows that state.

#include "display_renderer.h"
#include "key_queue.h"
#include "link_state.h"
#include "panel_state.h"
#include "poll_cycle.h"

#include <QImage>
#include <QObject>
#include <cstdint>

namespace zenir {

class DeviceSession : public QObject {
    Q_OBJECT
public:
    DeviceSession(PollCycle& cycle, DeviceId id, QObject* parent = nullptr);

    DeviceId id() const { return id_; }
    bool is_main() const { return id_ == kMainDevice; }
    LinkState& state() { return *cycle_.device_state(id_); }
    const LinkState& state() const { return *cycle_.device_state(id_); }
    KeyQueue& keys() { return *cycle_.device_keys(id_); }
    DisplayRenderer& renderer() { return renderer_; }
    const DisplayRenderer& renderer() const { return renderer_; }
    // The address it polls, or the one it polls from its next turn when an address change waits.
    std::uint8_t address() const;

    // What its panel shows now.
    const PanelState& panel_state() const { return panel_; }

    // What the line tells of the device; panel_state_changed follows what changes the panel state.
    // An identification reply: for a served model the display starts afresh with the model's glyph sheets
    // and canvas.
    void tell_identification(const Identification& id);
    // The link supervision's verdict on a checked reply.
    void tell_supervision(Supervision verdict);
    void tell_caption(const QString& caption);
    void tell_slave_line(const QString& text, bool visible);
    void tell_device_clock(const QString& date, const QString& time);
    // A text for its status line (the settings summary naming its address, or the line's own news).
    void tell_status(const QString& text);
    void tell_pc_clock(const QString& date, const QString& time);

signals:
    // What its panel shows has changed; `state` is panel_state().
    void panel_state_changed(const zenir::PanelState& state);
    // A device judged lost: each bad reply while it stays lost (the link monitor counts them).
    void link_lost();

private:
    void changed() { emit panel_state_changed(panel_); }
    // Changes the panel state; panel_state_changed follows when it differs.
    template <class F> void update(F&& change);

    PollCycle& cycle_;
    DeviceId id_;
    DisplayRenderer renderer_;
    PanelState panel_;
    bool no_answer_told_ = false;
};

// The text a further panel stands on its status line while its device has not answered.
inline const QString kNoAnswerText = QStringLiteral("Нет ответа от ID=%1");

} // namespace zenir
