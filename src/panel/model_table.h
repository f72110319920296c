#pragma once
// Everything visual that differs between the controller models: client area, panel picture, keypad set,
// clock panel, the lost-link frame's box and the display's place; the key buttons' boxes; the clock panel's
// controls; the control strip's place and hot zones.

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <cstdint>
#include <span>

namespace zenir {

struct ModelLayout {
    QSize client;            // client area, width x height
    const char* picture;     // object name of the panel picture shown: "Image2" .. "Image9"
    std::uint8_t keypad_set; // 1 .. 4
    bool clock_panel;        // model 10's two clocks
    QRect lost_frame;        // Image4
    QPoint display_pos;      // Image1's top-left corner
};

// Layout of a model 1..10; any other code gives the start layout (that of models 1 to 4 and 6).
const ModelLayout& model_layout(std::uint8_t model);

// Window caption of a model, as the identification sets it.
QString model_layout_caption(std::uint8_t model);

// The six panel pictures, bottom to top, and the size of each.
struct PanelPicture {
    const char* name;
    const char* resource;
    QSize size;
};
std::span<const PanelPicture> panel_pictures();

// Every key button with its box at start and its keypad set.
struct KeyButtonInfo {
    const char* name; // "SpeedButton1" .. "SpeedButton32", "sbtEV_1" .. "sbtEV_4"
    QRect box;
    std::uint8_t set;
};
std::span<const KeyButtonInfo> key_buttons();
// Keypad set of a button name; 0 for a name that is no key button.
std::uint8_t keypad_set_of(const QString& name);

// Place of SpeedButton1..6 (number 1..6): model 5 moves them to its bigger panel.
QPoint six_key_position(int number, bool model5);

// Controls of the clock panel of model 10.
enum class ClockColour { WindowText, Navy, Blue };
struct ClockControl {
    const char* name;
    QRect box;
    const char* text; // nullptr for the two shapes
    ClockColour colour;
};
std::span<const ClockControl> clock_controls();

// Control strip Image6: 92 x 32, 5 pixels from the top and right edges of the client area.
inline constexpr QSize kStripSize{92, 32};
inline constexpr int kStripMargin = 5;
inline int strip_left(int client_width) {
    return client_width - kStripSize.width() - kStripMargin;
}

// What a click on the strip does, X and Y in the strip's pixels.
enum class StripAction { None, Settings, Border, Minimise, Close };
StripAction strip_action(int x, int y);

// A point strictly inside a box: its edges count as outside.
inline bool strictly_inside(const QRect& box, const QPoint& p) {
    return box.left() < p.x() && p.x() < box.left() + box.width() && box.top() < p.y() &&
           p.y() < box.top() + box.height();
}

} // namespace zenir
