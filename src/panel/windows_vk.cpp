#include "windows_vk.h"

#include <QKeyEvent>
#include <array>

namespace zenir {

namespace {

// Latin letters on the keys of the standard Russian layout, indexed by Cyrillic letter: А Б В ... Я.
constexpr std::array<char, 32> kRussianKeys = {'F', ',', 'D', 'U', 'L', 'T', ';', 'P',  'B', 'Q', 'R',
                                               'K', 'V', 'Y', 'J', 'G', 'H', 'C', 'N',  'E', 'A', '[',
                                               'W', 'X', 'I', 'O', ']', 'S', 'M', '\'', '.', 'Z'};

int letter_vk(char c) {
    return c >= 'A' && c <= 'Z' ? c : 0;
}

} // namespace

int vk_from_evdev(int evdev, bool numpad_digits) {
    // Letter rows of the physical keyboard (evdev codes 16..25, 30..38, 44..50).
    static constexpr char row1[] = "QWERTYUIOP";
    static constexpr char row2[] = "ASDFGHJKL";
    static constexpr char row3[] = "ZXCVBNM";
    if (evdev >= 16 && evdev <= 25) return row1[evdev - 16];
    if (evdev >= 30 && evdev <= 38) return row2[evdev - 30];
    if (evdev >= 44 && evdev <= 50) return row3[evdev - 44];
    if (evdev >= 2 && evdev <= 10) return '1' + (evdev - 2);
    if (evdev >= 59 && evdev <= 68) return 112 + (evdev - 59); // F1..F10
    // Numeric pad: digits and decimal point with Num Lock on, the navigation keys with it off.
    struct PadKey {
        int evdev, digit, nav;
    };
    static constexpr std::array<PadKey, 11> pad = {{{71, 103, 36},
                                                    {72, 104, 38},
                                                    {73, 105, 33},
                                                    {75, 100, 37},
                                                    {76, 101, 12},
                                                    {77, 102, 39},
                                                    {79, 97, 35},
                                                    {80, 98, 40},
                                                    {81, 99, 34},
                                                    {82, 96, 45},
                                                    {83, 110, 46}}};
    for (const auto& k : pad)
        if (k.evdev == evdev) return numpad_digits ? k.digit : k.nav;
    switch (evdev) {
    case 1:
        return 27; // Esc
    case 11:
        return '0';
    case 14:
        return 8; // Backspace
    case 15:
        return 9; // Tab
    case 28:
        return 13; // Enter
    case 57:
        return 32; // Space
    case 55:
        return 106; // numeric pad *
    case 74:
        return 109; // numeric pad -
    case 78:
        return 107; // numeric pad +
    case 87:
        return 122; // F11
    case 88:
        return 123; // F12
    case 96:
        return 13; // numeric pad Enter
    case 98:
        return 111; // numeric pad /
    case 102:
        return 36; // Home
    case 103:
        return 38; // Up
    case 104:
        return 33; // PageUp
    case 105:
        return 37; // Left
    case 106:
        return 39; // Right
    case 107:
        return 35; // End
    case 108:
        return 40; // Down
    case 109:
        return 34; // PageDown
    case 110:
        return 45; // Insert
    case 111:
        return 46; // Delete
    default:
        return 0;
    }
}

int vk_from_qt_key(int key, bool keypad) {
    if (keypad) {
        if (key >= Qt::Key_0 && key <= Qt::Key_9) return 96 + (key - Qt::Key_0);
        switch (key) {
        case Qt::Key_Plus:
            return 107;
        case Qt::Key_Minus:
            return 109;
        case Qt::Key_Asterisk:
            return 106;
        case Qt::Key_Slash:
            return 111;
        case Qt::Key_Period:
        case Qt::Key_Comma:
            return 110;
        default:
            break;
        }
    }
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return key;
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return key;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return 112 + (key - Qt::Key_F1);
    if (key >= 0x0410 && key <= 0x042F) return letter_vk(kRussianKeys[key - 0x0410]); // А..Я
    if (key >= 0x0430 && key <= 0x044F) return letter_vk(kRussianKeys[key - 0x0430]); // а..я
    switch (key) {
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
        return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return 46;
    case Qt::Key_Clear:
        return 12;
    default:
        return 0;
    }
}

int windows_vk(const QKeyEvent& event) {
#if defined(Q_OS_WIN)
    if (event.nativeVirtualKey() != 0) return static_cast<int>(event.nativeVirtualKey());
#elif !defined(Q_OS_MACOS)
    // X11 and Wayland report the evdev code plus 8 as the native scan code.
    const auto scan = static_cast<int>(event.nativeScanCode());
    if (scan > 8) {
        const bool keypad = event.modifiers().testFlag(Qt::KeypadModifier);
        const bool digits = !keypad || (event.key() >= Qt::Key_0 && event.key() <= Qt::Key_9) ||
                            event.key() == Qt::Key_Period || event.key() == Qt::Key_Comma;
        if (const int code = vk_from_evdev(scan - 8, digits)) return code;
    }
#endif
    return vk_from_qt_key(event.key(), event.modifiers().testFlag(Qt::KeypadModifier));
}

} // namespace zenir
