/*
 * Renders a controller's display from a small menu state plus a time or chart phase given by the
 * caller. Key presses change the state, and drawing only reads it, so the same state and time give
 * the same screen. Labels are converted to controller codes before they are measured, because
 * widths count bytes, one per display cell. Rows are joined without separators, so a row of the
 * wrong length would shift the ones after it.
 */
#include "panel.h"

#include "charset.h"

#include <algorithm>
#include <cstdlib>

namespace zenir::sim {
namespace {

std::string cs(std::string_view utf8) {
    return to_controller_charset(utf8);
}

std::string tenths(int v, std::string_view unit) {
    // The sign is written separately because integer division loses it: -5 gives 0 whole degrees,
    // yet must show as -0.5.
    const int a = std::abs(v);
    // Appended piece by piece: a string put in front of a temporary (const char* + std::string) makes GCC 12
    // warn of overlapping copies in optimised builds.
    std::string s = v < 0 ? "-" : "";
    s += std::to_string(a / 10);
    s += '.';
    s += std::to_string(a % 10);
    s += cs(unit);
    return s;
}

// Pads or cuts s to exactly width codes.
std::string fit(std::string s, int width) {
    // The width must not be negative: the cast would turn it into a huge size.
    s.resize(static_cast<std::size_t>(width), ' ');
    return s;
}

} // namespace

// Keeps a reference to the model, which must outlive the panel; the name is converted once here.
Panel::Panel(const ModelInfo& model) : model_(model), name_(cs(model.name)) {}

void Panel::press(int key) {
    // Recorded before the key is matched, so a key without a function still shows in the menu.
    last_key_ = key;
    int start = key6::kStart, stop = key6::kStop, up = key6::kUp, down = key6::kDown, left = key6::kLeft,
        right = key6::kRight;
    // The same functions have other key numbers on the twenty-key keypad.
    if (model_.twenty_keys) {
        start = key20::kStart, stop = key20::kStop, up = key20::kUp, down = key20::kDown;
        left = key20::kLeft, right = key20::kRight;
    }
    if (key == start)
        running_ = true;
    else if (key == stop)
        running_ = false;
    else if (key == up)
        selected_ = (selected_ + kItems - 1) % kItems;
    else if (key == down)
        selected_ = (selected_ + 1) % kItems;
    else if (key == left)
        setpoint_ = std::max(setpoint_ - 5, -400);
    else if (key == right)
        setpoint_ = std::min(setpoint_ + 5, 1200);
}

std::vector<Panel::Item> Panel::items(long t) const {
    // Falls from 220 at t = 0 to 180 at t = 20 and is back at 220 at t = 40.
    const int temp = 180 + static_cast<int>(std::labs(20 - t % 40)) * 2; // slow triangle 18.0 .. 22.0
    return {
        {cs("Счётчик"), std::to_string(t % 100000)},
        {cs("Уставка"), tenths(setpoint_, "°")},
        {cs("Темп."), tenths(temp, "°")},
        {cs("Давл."), tenths(32 + static_cast<int>(t % 5), "")},
        {cs("Клавиша"), last_key_ < 0 ? std::string("-") : std::to_string(last_key_)},
        {cs("Блок"), unit_ == 0 ? cs("Ведущий") : std::to_string(unit_)},
    };
}

std::string Panel::title_line(int width) const {
    const std::string state = cs(running_ ? "ПУСК" : "СТОП");
    // One cell stays blank before the state: at width 20 with a four-code state, the name gets at
    // most 15.
    std::string name = name_.substr(0, static_cast<std::size_t>(width) - state.size() - 1);
    return fit(name, width - static_cast<int>(state.size())) + state;
}

std::string Panel::item_line(const Item& item, bool cursor, int width) const {
    std::string head = std::string(1, cursor ? static_cast<char>(kMarker) : ' ') + item.name;
    // A five-code value at width 20 leaves 14 cells for marker and name; a value too long leaves
    // none and is cut itself.
    const int room = width - static_cast<int>(item.value.size()) - 1;
    return fit(head, std::max(room, 0)) + ' ' + item.value.substr(0, static_cast<std::size_t>(width - 1));
}

std::string Panel::text(long t) const {
    const auto list = items(t);
    std::string out;
    if (model_.graphic) {
        // Left half: title, the whole menu and a hint; right half: the chart's caption over the graphic
        // layer.
        constexpr int half = 20;
        std::vector<std::string> left;
        left.push_back(title_line(half));
        for (int i = 0; i < kItems; ++i)
            left.push_back(item_line(list[i], i == selected_, half));
        left.push_back(fit(
            std::string{static_cast<char>(kArrowUp), static_cast<char>(kArrowDown)} + cs("выбор ") +
                std::string{static_cast<char>(kArrowLeft), static_cast<char>(kArrowRight)} + cs("уставка"),
            half));
        // The left column holds eight rows (title, six items, hint), so a graphic model may have
        // no more.
        for (int r = 0; r < model_.rows; ++r)
            out += fit(left[static_cast<std::size_t>(r)], half) + fit(r == 0 ? cs("  Тренд") : "", half);
        return out;
    }
    out += title_line(model_.cols);
    const int visible = model_.rows - 1;
    // Keeps the cursor near the middle but stops at the list's ends: with three visible rows and
    // item 5 selected, 4 is clamped to 3, showing items 3 to 5. At most kItems rows may be
    // visible, or the clamp bounds cross.
    const int top = std::clamp(selected_ - visible / 2, 0, kItems - visible);
    for (int r = 0; r < visible; ++r) {
        const int i = top + r;
        out += item_line(list[static_cast<std::size_t>(i)], i == selected_, model_.cols);
    }
    return out;
}

GraphicLayer Panel::graphic(long phase) const {
    GraphicLayer g{};
    auto set = [&g](int x, int y) {
        g[static_cast<std::size_t>(y * kGraphicRowBytes + x / 8)] |=
            static_cast<std::uint8_t>(0x80 >> (x % 8));
    };
    // Chart frame on the right half, below the caption row.
    const int x0 = 124, x1 = 239, y0 = 10, y1 = 63;
    for (int x = x0; x <= x1; ++x)
        set(x, y0), set(x, y1);
    for (int y = y0; y <= y1; ++y)
        set(x0, y), set(x1, y);
    // Fourteen bars whose heights follow a pseudo-random sequence of the phase.
    for (int b = 0; b < 14; ++b) {
        // Unsigned arithmetic wraps, so the mixing is well defined and a phase always gives the
        // same bars.
        unsigned h = static_cast<unsigned>(phase) * 2654435761u + static_cast<unsigned>(b) * 40503u;
        h ^= h >> 13;
        h *= 0x5bd1e995u;
        h ^= h >> 15;
        // Heights run from 4 to 47, so the tallest bar starts at row 15, clear of the frame's top
        // at 10.
        const int height = 4 + static_cast<int>(h % 44);
        const int bx = x0 + 3 + b * 8;
        for (int x = bx; x < bx + 6; ++x)
            for (int y = y1 - 1 - height; y < y1 - 1; ++y)
                set(x, y);
    }
    return g;
}

} // namespace zenir::sim
