#pragma once
// The controller's keys from the PC: key-button clicks and the keyboard map. A key press enters the key
// queue only through queue_key (character displays) or latch_key (the graphic display's key mask); the
// keyboard also carries the window functions, the device address, the slave unit, the graphic view and the
// clock set.

#include "key_queue.h"
#include "link_state.h"

#include <QString>
#include <cstdint>
#include <functional>

class QTimer;

namespace zenir {

// Windows virtual-key codes the keyboard map uses.
namespace vk {
inline constexpr int Back = 8, Return = 13, Escape = 27, Prior = 33, Next = 34, End = 35, Home = 36,
                     Left = 37, Up = 38, Right = 39, Down = 40, P = 80, S = 83, Numpad0 = 96, Numpad9 = 105,
                     Add = 107, Subtract = 109, Decimal = 110, F1 = 112, F2 = 113, F3 = 114, F4 = 115,
                     F5 = 116, F6 = 117, F7 = 118, F8 = 119, F9 = 120;
} // namespace vk

// Window functions the keyboard calls out to. Unset ones do nothing.
struct KeyActions {
    std::function<void()> show_help;
    std::function<void()> show_settings;
    std::function<void()> show_scan; // "Поиск устройств"
    std::function<void()> cycle_border;
    std::function<void()> minimise;
    std::function<void()> close_window;
    std::function<void()> copy_display;
    // F6: show or hide the link monitor.
    std::function<void()> toggle_monitor;
    // F8: the graphic display's view.
    std::function<void()> toggle_view;
    // New text of the slave line; its visibility stays as it is.
    std::function<void(const QString&)> slave_text;
};

// Coil of a six-key pad button: SpeedButton1..12 (kind 0) or sbtEV_1..4 (kind 1); 0 for no such button.
std::uint8_t six_key_coil(int button);
std::uint8_t ev_key_coil(int button);

class KeyInput {
public:
    // timer3 is the long-press timer of the S key (1500 ms, single shot); its timeout must call Timer3Timer.
    KeyInput(KeyQueue& keys, QTimer& timer3, KeyActions actions = {});

    // The link state whose identified model, graphic mode and slave units the keys follow; until it is set
    // no device counts as identified.
    void follow(const LinkState& link) { link_ = &link; }

    void set_actions(KeyActions actions) { actions_ = std::move(actions); }

    // Queues one coil write unless a write is pending already (then the press is dropped).
    void queue_key(std::uint8_t coil);
    // Sets bit `number` of the key mask unless a key is in the mask already (then the press is dropped).
    void latch_key(std::uint8_t number);

    // Click on SpeedButton<number> (1..32).
    void SpeedButtonClick(int number);
    // Click on sbtEV_<number> (1..4).
    void sbtEV_Click(int number);

    // Key down with its Windows virtual-key code; only Alt of the shift state matters.
    void FormKeyDown(int key, bool alt);
    // Key up: only the S key matters, it ends the long press.
    void FormKeyUp(int key);
    // The S key has been held for 1500 ms.
    void Timer3Timer();

private:
    // Key n of the twenty-key pad.
    void pad_key(std::uint8_t number);
    // An arrow key: bit of the key mask, coil of the twenty-key pad, coil of the six-key pads.
    void arrow(std::uint8_t mask_key, std::uint8_t pad_coil, std::uint8_t six_key);
    // The identified model writes its twenty-key pad as single coils.
    bool twenty_key_coils() const;
    void select_unit(bool next);
    static void call(const std::function<void()>& f) {
        if (f) f();
    }

    KeyQueue& q_;
    const LinkState* link_;
    QTimer& timer3_;
    KeyActions actions_;
};

} // namespace zenir
