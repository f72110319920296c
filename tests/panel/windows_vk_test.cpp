// Virtual-key codes from key events: physical keys, whatever the layout and Shift.

#include "windows_vk.h"

#include <QKeyEvent>
#include <gtest/gtest.h>

using namespace zenir;

namespace {

// A key event as the platform delivers it: X11 gives keycode = evdev + 8 and the keysym, Windows the code.
QKeyEvent platform_event(int qt_key, const QString& text, int evdev, int windows_code, int x11_keysym,
                         Qt::KeyboardModifiers mods = Qt::NoModifier) {
#if defined(Q_OS_WIN)
    // On Windows the native key field already holds the virtual-key code; elsewhere these tests
    // put the X11 keysym there, and the code has to be worked out from the scan code.
    const quint32 native_key = windows_code;
#else
    Q_UNUSED(windows_code);
    const quint32 native_key = x11_keysym;
#endif
    // The native arguments are scan code, virtual key and modifiers, in that order. Evdev 25, the
    // P key, becomes scan code 33.
    return QKeyEvent(QEvent::KeyPress, qt_key, mods, quint32(evdev + 8), native_key, 0, text);
}

TEST(WindowsVk, PAndSInARussianLayoutAndWithShift) {
    // З and Ы lie on the P and S keys.
    EXPECT_EQ(windows_vk(platform_event(0x0417, QStringLiteral("з"), 25, 80, 0x6da)), 80);
    // Text, Qt key and keysym are all Cyrillic here; only the scan code still points to the S key.
    EXPECT_EQ(windows_vk(platform_event(0x042B, QStringLiteral("Ы"), 31, 83, 0x6f9, Qt::ShiftModifier)), 83);
    EXPECT_EQ(windows_vk(platform_event(Qt::Key_P, QStringLiteral("P"), 25, 80, 'P', Qt::ShiftModifier)), 80);
}

TEST(WindowsVk, NumericPadFollowsNumLock) {
#if !defined(Q_OS_WIN) && !defined(Q_OS_MACOS)
    // This line and the next have the same scan code, 71, so the position cannot tell them apart:
    // Key_7 gives 103 and Key_Home gives 36.
    EXPECT_EQ(windows_vk(platform_event(Qt::Key_7, "7", 71, 103, 0xffb7, Qt::KeypadModifier)), 103);
    EXPECT_EQ(windows_vk(platform_event(Qt::Key_Home, "", 71, 36, 0xff95, Qt::KeypadModifier)), 36);
    EXPECT_EQ(windows_vk(platform_event(Qt::Key_Period, ".", 83, 110, 0xffae, Qt::KeypadModifier)), 110);
    EXPECT_EQ(windows_vk(platform_event(Qt::Key_Enter, "\r", 96, 13, 0xff8d, Qt::KeypadModifier)), 13);
#else
    GTEST_SKIP() << "the platform gives the code itself";
#endif
}

// Digits need the keypad modifier to be told apart: Key_0 with it is 96, while Key_5 without it is
// plain '5'. Cyrillic letters still map to the Latin key they share.
TEST(WindowsVk, WithoutScanCodeQtKeysAreMapped) {
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        int code;
    };
    const Case cases[] = {
        {Qt::Key_F1, Qt::NoModifier, 112},
        {Qt::Key_F9, Qt::NoModifier, 120},
        {Qt::Key_PageUp, Qt::NoModifier, 33},
        {Qt::Key_End, Qt::NoModifier, 35},
        {Qt::Key_Left, Qt::NoModifier, 37},
        {Qt::Key_Down, Qt::NoModifier, 40},
        {Qt::Key_Return, Qt::NoModifier, 13},
        {Qt::Key_Escape, Qt::NoModifier, 27},
        {Qt::Key_Backspace, Qt::NoModifier, 8},
        {Qt::Key_S, Qt::ShiftModifier, 83},
        {Qt::Key_0, Qt::KeypadModifier, 96},
        {Qt::Key_9, Qt::KeypadModifier, 105},
        {Qt::Key_Plus, Qt::KeypadModifier, 107},
        {Qt::Key_Minus, Qt::KeypadModifier, 109},
        {Qt::Key_Period, Qt::KeypadModifier, 110},
        {0x0417, Qt::NoModifier, 80},
        {0x042B, Qt::NoModifier, 83},
        {Qt::Key_5, Qt::NoModifier, '5'},
    };
    for (const auto& c : cases) {
        // This constructor leaves the native codes at zero, which is what sends windows_vk to the
        // Qt key.
        const QKeyEvent e(QEvent::KeyPress, c.key, c.mods);
        EXPECT_EQ(windows_vk(e), c.code) << std::hex << c.key;
    }
}

} // namespace
