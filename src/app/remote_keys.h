#pragma once
// A key message from the remote panels' page, pressed on a panel as the desktop presses it: a drawn key of
// the panel's keypad through KeyInput as its button's click, and a PC key through the desktop's own keyboard
// map (S held for the long press, released when the page says so). Of the hot keys only the clock sync (F9)
// is taken: the others change the line or the windows for everyone and stay on the desktop.

#include "key_input.h"
#include "remote_server.h"

#include <QJsonObject>

namespace zenir {

// `message`: {"type":"key","key":ID,"down":b} or {"type":"pckey","vk":CODE,"down":b}; `model`: the
// panel's identified model (0 before the identification: the start keypad).
RemoteKeyVerdict press_remote_key(const QJsonObject& message, KeyInput& input, std::uint8_t model);

} // namespace zenir
