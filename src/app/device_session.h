#pragma once
// One controller on the line, served by the line's one poll cycle in its turn: its poll state, its display
// renderer and the key queue of its panel. What happens to it the line session tells through this object's
// signals; its panel only listens.

#include "display_renderer.h"
#include "key_queue.h"
#include "link_state.h"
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
    // The line session tells what supervision found: the device is judged lost, or has answered.
    void tell_lost();
    void tell_back();

signals:
    // A device of a served model is identified: the panel switches its layout (the display has started
    // afresh).
    void identified(std::uint8_t model);
    // A finished drawing of the display.
    void display_changed(const QImage& picture);
    // A good reply (the lost-link frame goes), and the device judged lost (the frame comes, after every bad
    // reply while it stays lost).
    void link_back();
    void link_lost();
    void caption_changed(const QString& caption);
    void slave_line_changed(const QString& text, bool visible);
    void device_clock(const QString& date, const QString& time);
    // The settings summary naming this device's address.
    void status_text(const QString& text);
    // A further device judged lost that has not answered since its address was taken: "Нет ответа от ID=N";
    // empty once it answers.
    void no_answer(const QString& text);

private:
    PollCycle& cycle_;
    DeviceId id_;
    DisplayRenderer renderer_;
    bool no_answer_told_ = false;
};

// The text a further panel stands on its status line while its device has not answered.
inline const QString kNoAnswerText = QStringLiteral("Нет ответа от ID=%1");

} // namespace zenir
