#pragma once
// The Windows virtual-key code of a key event. Keyboard functions are bound to physical keys, independent of
// the keyboard layout and of Shift: on Windows the event carries the code; elsewhere it is derived from the
// key's scan code, and from Qt's key only when the platform gives no scan code.

class QKeyEvent;

namespace zenir {

int windows_vk(const QKeyEvent& event);

// Code of an evdev key code (the X11/Wayland keycode less 8); numpad_digits says whether the numeric pad
// gives digits (Num Lock on). 0 when the key has no code here.
int vk_from_evdev(int evdev, bool numpad_digits);

// Code of a Qt key; keypad says whether the key lies on the numeric pad. Cyrillic letters of the standard
// Russian layout give the code of the Latin letter on the same key. 0 when the key has no code here.
int vk_from_qt_key(int key, bool keypad);

} // namespace zenir
