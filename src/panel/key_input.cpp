#include "key_input.h"

#include "poll_cycle.h"

#include <QTimer>
#include <array>

namespace zenir {

std::uint8_t six_key_coil(int button) {
    // SpeedButton1..6 (set 1) and SpeedButton7..12 (set 2): ПУСК, СТОП and the four arrows.
    static constexpr std::array<std::uint8_t, 12> coils = {24, 25, 28, 27, 26, 29, 24, 25, 27, 28, 29, 26};
    return button >= 1 && button <= 12 ? coils[button - 1] : 0;
}

std::uint8_t ev_key_coil(int button) {
    // sbtEV_1 bottom (down), sbtEV_2 left, sbtEV_3 right, sbtEV_4 top (up).
    static constexpr std::array<std::uint8_t, 4> coils = {29, 27, 26, 28};
    return button >= 1 && button <= 4 ? coils[button - 1] : 0;
}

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

void KeyInput::SpeedButtonClick(int number) {
    if (number >= 1 && number <= 12) {
        queue_key(six_key_coil(number));
    } else if (number >= 13 && number <= 32) {
        pad_key(static_cast<std::uint8_t>(number - 13));
    }
}

void KeyInput::sbtEV_Click(int number) {
    if (const auto coil = ev_key_coil(number)) queue_key(coil);
}

void KeyInput::pad_key(std::uint8_t number) {
    if (link_->graphic_mode)
        latch_key(number);
    else
        queue_key(static_cast<std::uint8_t>(24 + number));
}

bool KeyInput::twenty_key_coils() const {
    const ControllerModel* model = controller_model(link_->model);
    return model != nullptr && model->twenty_key_coils();
}

void KeyInput::arrow(std::uint8_t mask_key, std::uint8_t pad_coil, std::uint8_t six_key) {
    if (link_->graphic_mode)
        latch_key(mask_key);
    else if (twenty_key_coils())
        queue_key(pad_coil);
    else
        queue_key(six_key);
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
    q_.push_unit(unit, twenty_key_coils() ? q_.key_coil() : 32);
    if (actions_.slave_text) actions_.slave_text(slave_line_text(link_->slave_total, unit));
}

void KeyInput::FormKeyDown(int key, bool alt) {
    // Numeric pad 1..9 in code order: the pad's digit keys sit on the controller's keys 2, 5, 8 (column
    // 1, 2, 3 of the bottom row) and so on up.
    static constexpr std::array<std::uint8_t, 9> numpad_keys = {2, 5, 8, 3, 6, 9, 4, 7, 10};
    const ControllerModel* model = controller_model(link_->model);
    const bool pad_model = model != nullptr && model->twenty_keys();

    if (key == vk::P) {
        call(actions_.copy_display);
    } else if (key == vk::F5) {
        call(actions_.close_window);
    } else if (key == vk::F6) {
        call(actions_.toggle_monitor);
    } else if (key == vk::F8) {
        call(actions_.toggle_view);
    } else if (key == vk::F9) {
        q_.push_clock_sync();
    } else if (key == vk::F4) {
        if (!alt) call(actions_.minimise);
    } else if (key == vk::F3) {
        call(actions_.cycle_border);
    } else if (key == vk::Next) {
        const std::uint8_t id = q_.next_dev_id();
        q_.push_address(id <= 1 ? 247 : static_cast<std::uint8_t>(id - 1));
    } else if (key == vk::Prior) {
        const std::uint8_t id = q_.next_dev_id();
        q_.push_address(id >= 247 ? 1 : static_cast<std::uint8_t>(id + 1));
    } else if (key == vk::Home) {
        select_unit(true);
    } else if (key == vk::End) {
        select_unit(false);
    } else if (key == vk::Left) {
        arrow(12, 36, 27);
    } else if (key == vk::Right) {
        arrow(18, 42, 26);
    } else if (key == vk::Up) {
        arrow(14, 38, 28);
    } else if (key == vk::Down) {
        arrow(16, 40, 29);
    } else if (pad_model && key == vk::Return) {
        pad_key(19);
    } else if (pad_model && (key == vk::Back || key == vk::Escape)) {
        pad_key(17);
    } else if (pad_model && (key == vk::Decimal || key == vk::Add || key == vk::Subtract)) {
        pad_key(11);
    } else if (pad_model && key == vk::Numpad0) {
        pad_key(13);
    } else if (pad_model && key > vk::Numpad0 && key <= vk::Numpad9) {
        pad_key(numpad_keys[key - vk::Numpad0 - 1]);
    } else if (pad_model && key == vk::S) {
        if (!timer3_.isActive()) timer3_.start(); // auto-repeat leaves the running count alone
    } else if (key == vk::F2) {
        call(actions_.show_settings);
    } else if (key == vk::F7) {
        call(actions_.show_scan);
    } else if (key == vk::F1) {
        call(actions_.show_help);
    }
}

void KeyInput::FormKeyUp(int key) {
    if (key == vk::S) timer3_.stop();
}

void KeyInput::Timer3Timer() {
    timer3_.stop();
    pad_key(15);
}

} // namespace zenir
