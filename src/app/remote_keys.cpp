/*
 * Checks a decoded key message against the keypad of the given model and passes it to KeyInput, or
 * returns a verdict holding the refusal text; an empty verdict means accepted. Messages of any
 * type other than "key" are read as PC key codes.
 */
#include "remote_keys.h"

#include "keypad_table.h"
#include "panel_commands.h"

namespace zenir {

RemoteKeyVerdict press_remote_key(const QJsonObject& message, KeyInput& input, std::uint8_t model) {
    const Keypad keypad = keypad_of(controller_model(model));
    const bool down = message.value(QLatin1String("down")).toBool();
    if (message.value(QLatin1String("type")).toString() == QLatin1String("key")) {
        const PanelKey* key = panel_key(message.value(QLatin1String("key")).toString().toStdString());
        if (key == nullptr || key->keypad != keypad) return {QStringLiteral("not a key of that panel"), {}};
        // The key goes as the button is pressed; its release has nothing to do.
        if (down) input.press(*key);
        return {};
    }
    const QJsonValue vk = message.value(QLatin1String("vk"));
    // A missing, non-numeric or fractional code becomes -1.
    const int code = vk.isDouble() ? vk.toInt(-1) : -1;
    // Looked up before the keypad, so a refused hot key gets its own text.
    if (const PanelCommand* command = command_of_key(code)) {
        if (command->id != CommandId::ClockSync)
            return {QStringLiteral("that key works on the desktop only"), {}};
        if (down) input.FormKeyDown(code, false);
        return {};
    }
    if (key_of_pc_key(keypad, code) == nullptr) return {QStringLiteral("not a key of that panel"), {}};
    if (down)
        input.FormKeyDown(code, false);
    else
        input.FormKeyUp(code);
    return {};
}

} // namespace zenir
