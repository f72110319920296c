#pragma once
// The keypad table: every key of the controllers' panels (its button, key number, face picture, box and the
// PC keys that press it). The key buttons and the keyboard map are made from it; the program's own hot keys
// are the panel's commands (src/panel/panel_commands.h).
//
// Adding a controller key is one row of kPanelKeys (keypad_table.cpp) with its face picture under
// resources/keys.

#include "controller_model.h"

#include <QRect>
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace zenir {

// Windows virtual-key codes: keyboard functions are bound to physical keys, whatever the layout and Shift.
namespace vk {
inline constexpr int Back = 8, Tab = 9, Clear = 12, Return = 13, Escape = 27, Space = 32, Prior = 33,
                     Next = 34, End = 35, Home = 36, Left = 37, Up = 38, Right = 39, Down = 40, Insert = 45,
                     Delete = 46, P = 80, S = 83, Numpad0 = 96, Numpad1 = 97, Numpad2 = 98, Numpad3 = 99,
                     Numpad4 = 100, Numpad5 = 101, Numpad6 = 102, Numpad7 = 103, Numpad8 = 104, Numpad9 = 105,
                     Multiply = 106, Add = 107, Subtract = 109, Decimal = 110, Divide = 111, F1 = 112,
                     F2 = 113, F3 = 114, F4 = 115, F5 = 116, F6 = 117, F7 = 118, F8 = 119, F9 = 120,
                     F11 = 122, F12 = 123;
// Letters and the digits of the main keyboard have the codes of their upper-case ASCII characters.
} // namespace vk

// Controller keys are coils of the device: key number n is coil kFirstKeyCoil + n, and on the graphic display
// bit n of the key mask, which has kKeyMaskBits bits.
inline constexpr std::uint8_t kFirstKeyCoil = 24;
inline constexpr std::uint8_t kKeyMaskBits = 24;
// Start coil of a slave unit selection (eight coils carrying the unit number).
inline constexpr std::uint8_t kUnitSelectCoil = 32;

// The keypad shown before the first identification, whose keys the arrows press then.
inline constexpr Keypad kStartKeypad = Keypad::SixKeys;

// One key of a panel.
struct PanelKey {
    const char* id;             // the key button's object name: "SpeedButton1", ..., "sbtEV_4"
    Keypad keypad;              // the keypad that shows it
    std::uint8_t number;        // key number: its coil and its bit of the key mask
    QRect box;                  // the button's box on the unscaled panel at start
    const char* face;           // the key face among the compiled-in resources
    std::array<int, 3> pc_keys; // virtual-key codes that press it on a panel with its keypad; 0 = none
    bool held;                  // a PC key presses it only when held for the long press (S, 1.5 s)
    const char* help;           // what the key is (UTF-8)

    std::uint8_t coil() const { return static_cast<std::uint8_t>(kFirstKeyCoil + number); }
    bool pressed_by(int code) const {
        return code != 0 && (pc_keys[0] == code || pc_keys[1] == code || pc_keys[2] == code);
    }
};

// How much larger a key's face picture is than its button's box, by keypad: the grey keys a pixel wider, the
// wide panels' keys a pixel wider and taller, the round keys two pixels smaller (their button draws a frame
// around them under the pointer).
inline constexpr QSize face_margin(Keypad keypad) {
    switch (keypad) {
    case Keypad::SixGreyKeys:
        return {1, 0};
    case Keypad::TwentyKeys:
        return {1, 1};
    case Keypad::FourArrowKeys:
        return {-2, -2};
    default:
        return {0, 0};
    }
}
inline constexpr QSize key_face_size(const PanelKey& key) {
    return key.box.size() + face_margin(key.keypad);
}

// Every key, in the window's stacking order (bottom to top).
std::span<const PanelKey> panel_keys();
// The key of a button; nullptr for an id that is no key button.
const PanelKey* panel_key(std::string_view id);
// The key of `keypad` that the PC key `code` presses; nullptr when it presses none there.
const PanelKey* key_of_pc_key(Keypad keypad, int code);
// Whether some keypad's key is pressed by holding `code` (the long press).
bool is_long_press_key(int code);
// Whether `set` is the number of a keypad (1 to 4).
bool is_keypad(std::uint8_t set);
// The keypad of a model; the start keypad before identification (nullptr).
inline Keypad keypad_of(const ControllerModel* model) {
    return model != nullptr ? model->keypad : kStartKeypad;
}
// The keypad's keys travel as bits of the key mask on the graphic display (the twenty-key pad).
inline constexpr bool keys_as_mask(Keypad keypad) {
    return keypad == Keypad::TwentyKeys;
}
// The round keys of model 10 lie above the display and the status line; all others beneath the display.
inline constexpr bool lies_over_display(Keypad keypad) {
    return keypad == Keypad::FourArrowKeys;
}

// The round keys of model 10 are flat: no frame until the pointer is over them.
inline constexpr bool flat_keys(Keypad keypad) {
    return keypad == Keypad::FourArrowKeys;
}

} // namespace zenir
