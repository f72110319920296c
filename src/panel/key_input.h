#pragma once
// The controller's keys from the PC: key-button clicks and the keyboard map, both taken from the keypad
// table. A key press enters the key queue only through queue_key (character displays) or latch_key (the
// graphic display's key mask). The hot keys are the panel's commands (panel_commands.h): they run with the
// window functions, the device address, the slave unit and the clock set that this class offers them.

#include "key_queue.h"
#include "keypad_table.h"
#include "link_state.h"
#include "panel_commands.h"

#include <QString>
#include <cstdint>
#include <functional>

class QTimer;

namespace zenir {

// Window functions the keyboard calls out to. Unset ones do nothing.
struct KeyActions {
    std::function<void()> show_help;
    std::function<void()> show_settings;
    std::function<void()> show_scan; // "Поиск устройств"
    std::function<void()> cycle_border;
    std::function<void()> minimise;
    // The strip's minimise: a moment later, once the click is over.
    std::function<void()> minimise_soon;
    std::function<void()> close_window;
    std::function<void()> copy_display;
    // F6: show or hide the link monitor.
    std::function<void()> toggle_monitor;
    // F8: the graphic display's view.
    std::function<void()> toggle_view;
    // New text of the slave line; its visibility stays as it is.
    std::function<void(const QString&)> slave_text;
    // Ctrl+Plus (+1), Ctrl+Minus (-1), Ctrl+0 (0): the panel's scale.
    std::function<void(int)> scale_step;
    // Ctrl+N: a panel for a further controller on the line.
    std::function<void()> add_device;
    // Whether another panel shows an address: PageUp and PageDown step over it.
    std::function<bool(std::uint8_t)> address_taken;
};

class KeyInput {
public:
    // timer3 is the long-press timer of the S key (1500 ms, single shot); its timeout must call Timer3Timer.
    KeyInput(KeyQueue& keys, QTimer& timer3, KeyActions actions = {});

    // The link state whose identified model, graphic mode and slave units the keys follow; until it is set
    // no device counts as identified.
    void follow(const LinkState& link) { link_ = &link; }

    void set_actions(KeyActions actions) { actions_ = std::move(actions); }
    const KeyActions& actions() const { return actions_; }
    KeyQueue& queue() { return q_; }

    // Runs a panel command given by a key, the strip or a menu of this panel.
    void run(CommandId id, CommandSource source);

    // Queues one coil write unless a write is pending already (then the press is dropped).
    void queue_key(std::uint8_t coil);
    // Sets bit `number` of the key mask unless a key is in the mask already (then the press is dropped).
    void latch_key(std::uint8_t number);

    // A click on a key button, or its PC key: the key's coil is queued, or on the graphic display its bit of
    // the key mask latched when its keypad travels as the mask.
    void press(const PanelKey& key);

    // Key down with its Windows virtual-key code; only Alt of the shift state matters. `repeat`: the key's
    // auto-repeat while it is held. A hot key acts once per press, its repeats are ignored (held, F5 would
    // close one panel after the other as the focus passes on); the controller's keys take every repeat.
    void FormKeyDown(int key, bool alt, bool repeat = false);
    // A key pressed with Ctrl held: true when it is one of the scale keys, which never reach the controller.
    // Their repeats are taken and ignored as the other hot keys' are.
    bool FormCtrlKeyDown(int qt_key, bool repeat = false);
    // Key up: only the long-press key (S) matters, it ends the long press.
    void FormKeyUp(int key);
    // The long-press key has been held for 1500 ms: its key is pressed.
    void Timer3Timer();

    // Home (next) or End (previous): the next slave unit round 0..the last one, when the device has them and
    // no key write is pending.
    void select_unit(bool next);
    // PageUp (+1) or PageDown (-1): the next address round 1..247 that no other panel shows.
    void step_address(int step);

private:
    void run(const PanelCommand& command, CommandSource source, bool alt);
    // The identified model writes its twenty-key pad as single coils.
    bool twenty_key_coils() const;

    KeyQueue& q_;
    const LinkState* link_;
    QTimer& timer3_;
    const PanelKey* held_ = nullptr; // the key of the running long press
    KeyActions actions_;
};

} // namespace zenir
