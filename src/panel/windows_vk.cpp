/*
 * Turns a key event into a virtual-key code by trying sources in order. On Windows the event's
 * native code wins if it is not zero; on platforms other than Windows and macOS the scan code goes
 * through the evdev tables. Where these give nothing, Qt's key is mapped instead. The helpers
 * return 0 for "no code", which is what lets one source hand over to the next.
 */
#include "windows_vk.h"

#include "keypad_table.h"

#include <QKeyEvent>
#include <array>

namespace zenir {

namespace {

// Latin letters on the keys of the standard Russian layout, indexed by Cyrillic letter: А Б В ... Я.
constexpr std::array<char, 32> kRussianKeys = {'F', ',', 'D', 'U', 'L', 'T', ';', 'P',  'B', 'Q', 'R',
                                               'K', 'V', 'Y', 'J', 'G', 'H', 'C', 'N',  'E', 'A', '[',
                                               'W', 'X', 'I', 'O', ']', 'S', 'M', '\'', '.', 'Z'};

// Filters out the punctuation in kRussianKeys: Б stands on the ',' key and gives 0, because the
// character value of ',' (0x2C) would be the virtual-key code of Print Screen.
int letter_vk(char c) {
    return c >= 'A' && c <= 'Z' ? c : 0;
}

struct KeyCode {
    int key, code;
};

// Keys outside the letter and digit rows by evdev code.
constexpr std::array<KeyCode, 23> kEvdevKeys = {{
    {1, vk::Escape},  {11, '0'},          {14, vk::Back},     {15, vk::Tab},   {28, vk::Return},
    {57, vk::Space},  {55, vk::Multiply}, {74, vk::Subtract}, {78, vk::Add},   {87, vk::F11},
    {88, vk::F12},    {96, vk::Return},   {98, vk::Divide},   {102, vk::Home}, {103, vk::Up},
    {104, vk::Prior}, {105, vk::Left},    {106, vk::Right},   {107, vk::End},  {108, vk::Down},
    {109, vk::Next},  {110, vk::Insert},  {111, vk::Delete},
}};

// Numeric pad by evdev code: digits and decimal point with Num Lock on, the navigation keys with it off.
struct PadKey {
    int evdev, digit, nav;
};
constexpr std::array<PadKey, 11> kPadKeys = {{
    {71, vk::Numpad7, vk::Home},
    {72, vk::Numpad8, vk::Up},
    {73, vk::Numpad9, vk::Prior},
    {75, vk::Numpad4, vk::Left},
    {76, vk::Numpad5, vk::Clear},
    {77, vk::Numpad6, vk::Right},
    {79, vk::Numpad1, vk::End},
    {80, vk::Numpad2, vk::Down},
    {81, vk::Numpad3, vk::Next},
    {82, vk::Numpad0, vk::Insert},
    {83, vk::Decimal, vk::Delete},
}};

// Qt keys on the numeric pad, and elsewhere (letters, digits and F keys aside).
constexpr std::array<KeyCode, 6> kQtPadKeys = {{
    {Qt::Key_Plus, vk::Add},
    {Qt::Key_Minus, vk::Subtract},
    {Qt::Key_Asterisk, vk::Multiply},
    {Qt::Key_Slash, vk::Divide},
    {Qt::Key_Period, vk::Decimal},
    {Qt::Key_Comma, vk::Decimal},
}};
constexpr std::array<KeyCode, 17> kQtKeys = {{
    {Qt::Key_Escape, vk::Escape},
    {Qt::Key_Backspace, vk::Back},
    {Qt::Key_Tab, vk::Tab},
    {Qt::Key_Return, vk::Return},
    {Qt::Key_Enter, vk::Return},
    {Qt::Key_Space, vk::Space},
    {Qt::Key_PageUp, vk::Prior},
    {Qt::Key_PageDown, vk::Next},
    {Qt::Key_End, vk::End},
    {Qt::Key_Home, vk::Home},
    {Qt::Key_Left, vk::Left},
    {Qt::Key_Up, vk::Up},
    {Qt::Key_Right, vk::Right},
    {Qt::Key_Down, vk::Down},
    {Qt::Key_Insert, vk::Insert},
    {Qt::Key_Delete, vk::Delete},
    {Qt::Key_Clear, vk::Clear},
}};

template <std::size_t N> int code_of(const std::array<KeyCode, N>& keys, int key) {
    for (const KeyCode& k : keys)
        if (k.key == key) return k.code;
    return 0;
}

} // namespace

int vk_from_evdev(int evdev, bool numpad_digits) {
    // Letter rows of the physical keyboard (evdev codes 16..25, 30..38, 44..50).
    static constexpr char row1[] = "QWERTYUIOP";
    static constexpr char row2[] = "ASDFGHJKL";
    static constexpr char row3[] = "ZXCVBNM";
    // Each row string is indexed by the distance from the row's first code: 18 gives row1[2], 'E'.
    // For letters and digits the virtual-key code equals the ASCII value.
    if (evdev >= 16 && evdev <= 25) return row1[evdev - 16];
    if (evdev >= 30 && evdev <= 38) return row2[evdev - 30];
    if (evdev >= 44 && evdev <= 50) return row3[evdev - 44];
    // Codes 2 to 10 are the keys 1 to 9, so 10 gives '9'. The 0 key comes after 9 on the keyboard,
    // not before 1, and has its own entry in kEvdevKeys.
    if (evdev >= 2 && evdev <= 10) return '1' + (evdev - 2);
    if (evdev >= 59 && evdev <= 68) return vk::F1 + (evdev - 59); // F1..F10
    for (const PadKey& k : kPadKeys)
        if (k.evdev == evdev) return numpad_digits ? k.digit : k.nav;
    return code_of(kEvdevKeys, evdev);
}

int vk_from_qt_key(int key, bool keypad) {
    if (keypad) {
        // Qt has the same Key_0 to Key_9 for the pad and the digit row, so this must come before
        // the digit test below, which would return the row's code.
        if (key >= Qt::Key_0 && key <= Qt::Key_9) return vk::Numpad0 + (key - Qt::Key_0);
        // Pad keys that are not in this table, such as Enter or Home, go on to the general
        // mappings.
        if (const int code = code_of(kQtPadKeys, key)) return code;
    }
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return key;
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return key;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return vk::F1 + (key - Qt::Key_F1);
    // Qt's value for a Cyrillic letter is its Unicode code point: Я, 0x042F, has index 31 and
    // gives 'Z'. Ё, 0x0401, lies outside the range and ends as 0.
    if (key >= 0x0410 && key <= 0x042F) return letter_vk(kRussianKeys[key - 0x0410]); // А..Я
    if (key >= 0x0430 && key <= 0x044F) return letter_vk(kRussianKeys[key - 0x0430]); // а..я
    return code_of(kQtKeys, key);
}

int windows_vk(const QKeyEvent& event) {
#if defined(Q_OS_WIN)
    if (event.nativeVirtualKey() != 0) return static_cast<int>(event.nativeVirtualKey());
#elif !defined(Q_OS_MACOS)
    // X11 and Wayland report the evdev code plus 8 as the native scan code.
    const auto scan = static_cast<int>(event.nativeScanCode());
    if (scan > 8) {
        const bool keypad = event.modifiers().testFlag(Qt::KeypadModifier);
        // Num Lock is inferred from what Qt made of the key: evdev 71 gives Numpad7 with Key_7,
        // but Home with Key_Home. Without the keypad flag the value is true, which matters only
        // for codes in kPadKeys.
        const bool digits = !keypad || (event.key() >= Qt::Key_0 && event.key() <= Qt::Key_9) ||
                            event.key() == Qt::Key_Period || event.key() == Qt::Key_Comma;
        if (const int code = vk_from_evdev(scan - 8, digits)) return code;
    }
#endif
    return vk_from_qt_key(event.key(), event.modifiers().testFlag(Qt::KeypadModifier));
}

} // namespace zenir
