#include "key_input.h"

#include "address_policy.h"
#include "poll_cycle.h"

#include <QTimer>
#include <array>

namespace zenir {

namespace {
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
    if (const HotKey* hot = hot_key_of(key)) {
        if (!repeat) run(*hot, alt);
        return;
    }
    const PanelKey* pressed = key_of_pc_key(keypad_of(controller_model(link_->model)), key);
    if (pressed == nullptr) return;
    if (!pressed->held) {
        press(*pressed);
    } else if (!timer3_.isActive()) { // auto-repeat leaves the running count alone
        held_ = pressed;
        timer3_.start();
    }
}

bool KeyInput::FormCtrlKeyDown(int qt_key, bool repeat) {
    const HotKey* hot = ctrl_hot_key_of(qt_key);
    if (hot != nullptr && !repeat) run(*hot, false);
    return hot != nullptr;
}

void KeyInput::run(const HotKey& key, bool alt) {
    switch (key.action) {
    case HotAction::Help:
        return call(actions_.show_help);
    case HotAction::Settings:
        return call(actions_.show_settings);
    case HotAction::Border:
        return call(actions_.cycle_border);
    case HotAction::Minimise:
        if (!(alt && key.not_with_alt)) call(actions_.minimise);
        return;
    case HotAction::Close:
        return call(actions_.close_window);
    case HotAction::Copy:
        return call(actions_.copy_display);
    case HotAction::NextAddress:
        return step_address(+1);
    case HotAction::PreviousAddress:
        return step_address(-1);
    case HotAction::NextUnit:
        return select_unit(true);
    case HotAction::PreviousUnit:
        return select_unit(false);
    case HotAction::Monitor:
        return call(actions_.toggle_monitor);
    case HotAction::Scan:
        return call(actions_.show_scan);
    case HotAction::View:
        return call(actions_.toggle_view);
    case HotAction::ClockSync:
        q_.push_clock_sync();
        return;
    case HotAction::ScaleUp:
    case HotAction::ScaleDown:
    case HotAction::ScaleReset:
        if (actions_.scale_step)
            actions_.scale_step(key.action == HotAction::ScaleUp     ? +1
                                : key.action == HotAction::ScaleDown ? -1
                                                                     : 0);
        return;
    case HotAction::AddDevice:
        return call(actions_.add_device);
    }
}

void KeyInput::step_address(int step) {
    q_.push_address(next_free_address(q_.next_dev_id(), step, actions_.address_taken));
}

void KeyInput::FormKeyUp(int key) {
    if (is_long_press_key(key)) timer3_.stop();
}

void KeyInput::Timer3Timer() {
    timer3_.stop();
    if (held_ != nullptr) press(*held_);
}

} // namespace zenir
