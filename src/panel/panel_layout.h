#pragma once
// The panels' geometry: each panel picture with the layout that goes with it (client area, the lost-link
// frame's box, the display's place, the places of the six keys); the clock panel's controls; the control
// strip's place and hot zones. The key buttons' boxes are in the keypad table (keypad_table.h). Which panel a
// model has is its row's picture (controller_model.h).

#include "controller_model.h"

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <array>
#include <cstdint>
#include <span>

namespace zenir {

struct PanelLayout {
    const char* picture;  // object name of the panel picture: "Image2" .. "Image9"
    const char* resource; // the picture among the compiled-in resources
    QSize client;         // client area, the picture's size
    QRect lost_frame;     // Image4
    QPoint display_pos;   // Image1's top-left corner
    // Places of the keys of the panel's keypad, in the keypad table's order, on a panel that moves them
    // (SpeedButton1..6 of the blue panels); empty on the others, where the keys stay put.
    std::span<const QPoint> key_places;
};

// The six panel pictures with their layouts, bottom to top.
std::span<const PanelLayout> panel_layouts();

// Layout of a model's panel; a code that is not served (nullptr) gets the start layout.
const PanelLayout& panel_layout(const ControllerModel* model);
inline const PanelLayout& panel_layout(std::uint8_t code) {
    return panel_layout(controller_model(code));
}

// Controls of the clock panel of model 10, in the window's stacking order.
enum class ClockColour { WindowText, Navy, Blue };
struct ClockControl {
    const char* name;
    QRect box;
    const char* text; // nullptr for the two shapes
    ClockColour colour;
};
std::span<const ClockControl> clock_controls();

// Control strip Image6: 138 x 32, 5 pixels from the top and right edges of the client area. Its first four
// icons (F2 to F5) are the panel's own; F6 (link monitor) and F7 (bus scan) follow them.
inline constexpr QSize kStripSize{138, 32};
inline constexpr int kStripMargin = 5;
inline int strip_left(int client_width) {
    return client_width - kStripSize.width() - kStripMargin;
}

// The strip's icon under X, Y in the strip's pixels: 0 the leftmost, -1 none. Each icon's hot zone is 19 x 19
// pixels from 2, 2, the next 23 pixels further right.
inline constexpr int kStripIcons = 6;
int strip_icon(int x, int y);

// A point strictly inside a box: its edges count as outside.
inline bool strictly_inside(const QRect& box, const QPoint& p) {
    return box.left() < p.x() && p.x() < box.left() + box.width() && box.top() < p.y() &&
           p.y() < box.top() + box.height();
}

} // namespace zenir
