/*
 * Turns PC keys, button clicks and panel commands into entries of the key queue or calls of the
 * window's actions. FormKeyDown looks for a panel command first and only then for a controller
 * key, which goes through press at once or, for a held key, when the timer fires.
 */
#include "key_input.h"

#include "address_policy.h"
#include "poll_cycle.h"

#include <QTimer>
#include <array>

namespace zenir {

namespace {
// link_ points here until follow is called, so it can be read without a null check.
const LinkState kNotIdentified;
} // namespace

KeyInput::KeyInput(KeyQueue& keys, QTimer& timer3, KeyActions actions)
    : q_(keys), link_(&kNotIdentified), timer3_(timer3), actions_(std::move(actions)) {}

void KeyInput::queue_key(std::uint8_t coil) {
    q_.push_key(coil);
}

void KeyInput::latch_key(std::uint8_t number) {
    q_.push_mask_key(number);
}

void KeyInput::press(const PanelKey& key) {
    if (link_->graphic_mode && keys_as_mask(key.keypad))
        latch_key(key.number);
    else
        queue_key(key.coil());
}

bool KeyInput::twenty_key_coils() const {
    const ControllerModel* model = controller_model(link_->model);
    return model != nullptr && model->twenty_key_coils();
}

// With slave_total 3, going forward gives 0, 1, 2, 3, 0 and going back from 0 gives 3. The >= also
// brings a unit beyond the current total back to 0.
void KeyInput::select_unit(bool next) {
    if (!link_->has_slaves || q_.key_pending()) return;
    const std::uint8_t cur = q_.slave_cur();
    std::uint8_t unit = 0;
    if (next)
        unit = cur >= link_->slave_total ? 0 : static_cast<std::uint8_t>(cur + 1);
    else
        unit = cur == 0 ? link_->slave_total : static_cast<std::uint8_t>(cur - 1);
    // The twenty-key pad's coil write keeps the start coil of the last key write.
    q_.push_unit(unit, twenty_key_coils() ? q_.key_coil() : kUnitSelectCoil);
    if (actions_.slave_text) actions_.slave_text(slave_line_text(link_->slave_total, unit));
}

void KeyInput::FormKeyDown(int key, bool alt, bool repeat) {
    if (const PanelCommand* command = command_of_key(key)) {
        if (!repeat) run(*command, CommandSource::Key, alt);
        return;
    }
    const PanelKey* pressed = key_of_pc_key(keypad_of(controller_model(link_->model)), key);
    if (pressed == nullptr) return;
    if (!pressed->held) {
        press(*pressed);
    } else if (!timer3_.isActive()) { // auto-repeat leaves the running count alone
        // Once the timer has fired it is inactive again, so a further repeat of a key still held
        // starts a new count.
        held_ = pressed;
        timer3_.start();
    }
}

bool KeyInput::FormCtrlKeyDown(int qt_key, bool repeat) {
    const PanelCommand* command = command_of_ctrl_key(qt_key);
    if (command != nullptr && !repeat) run(*command, CommandSource::Key, false);
    // True for an ignored repeat too, so the caller still treats the key as taken.
    return command != nullptr;
}

void KeyInput::run(CommandId id, CommandSource source) {
    run(panel_command(id), source, false);
}

void KeyInput::run(const PanelCommand& command, CommandSource source, bool alt) {
    if (alt && command.not_with_alt) return;
    command.run({.keys = this, .source = source, .alt = alt});
}

void KeyInput::step_address(int step) {
    q_.push_address(next_free_address(q_.next_dev_id(), step, actions_.address_taken));
}

void KeyInput::FormKeyUp(int key) {
    // Released before the timeout, the held key is never pressed.
    if (is_long_press_key(key)) timer3_.stop();
}

void KeyInput::Timer3Timer() {
    timer3_.stop();
    if (held_ != nullptr) press(*held_);
}

} // namespace zenir
