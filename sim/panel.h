#pragma once
// Living content of a controller's display: a Russian menu with a cursor, a running counter, a set point
// changed by the arrow keys, the ПУСК/СТОП state, the last key pressed and the selected slave unit; on the
// graphic model also a bar chart in the graphic layer.

#include "models.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zenir::sim {

inline constexpr int kGraphicWidth = 240;
inline constexpr int kGraphicHeight = 64;
inline constexpr int kGraphicRowBytes = kGraphicWidth / 8;
using GraphicLayer = std::array<std::uint8_t, kGraphicRowBytes * kGraphicHeight>;

class Panel {
public:
    explicit Panel(const ModelInfo& model);

    // A key of the keypad, by key number (coil 24 + number).
    void press(int key);
    void set_unit(int unit) { unit_ = unit; }

    // Character memory in display order (cols x rows codes) at t seconds of running time.
    std::string text(long t) const;
    // Graphic layer for chart phase `phase`: 30 bytes per dot row, bit 7 the leftmost dot.
    GraphicLayer graphic(long phase) const;

    bool running() const { return running_; }
    int selected() const { return selected_; }
    int last_key() const { return last_key_; }
    int unit() const { return unit_; }
    int setpoint() const { return setpoint_; } // tenths of a degree

    static constexpr int kItems = 6;

private:
    struct Item {
        std::string name;  // controller codes
        std::string value; // controller codes
    };
    std::vector<Item> items(long t) const;
    std::string title_line(int width) const;
    std::string item_line(const Item& item, bool cursor, int width) const;

    const ModelInfo& model_;
    std::string name_;
    bool running_ = false;
    int selected_ = 0;
    int last_key_ = -1;
    int unit_ = 0;
    int setpoint_ = 215;
};

} // namespace zenir::sim
