/*
 * Keeps the panel layouts and clock controls as constant tables, and works out which layout a
 * model uses and which strip icon lies under a point. A model is tied to its layout by the picture
 * name alone, so the names here must equal those in the model rows.
 */
#include "panel_layout.h"

#include "panel_geometry.h"

#include <array>

namespace zenir {

namespace {

namespace g = panel_geometry;

// The order is the stacking order, and the last row also serves as the start layout.
const std::array<PanelLayout, 6> kLayouts = {{
    {"Image9", ":/panels/Image9.jpg", g::kImage9Size, g::kImage9Window, {207, 140}, {}},
    {"Image8", ":/panels/Image8.bmp", g::kWideSize, {201, 83, 499, 141}, {210, 89}, {}},
    {"Image7", ":/panels/Image7.jpg", g::kWideSize, g::kImage7Window, {221, 81}, {}},
    {"Image5", ":/panels/Image5.jpg", g::kImage5Size, g::kImage5Window, {37, 63}, {}},
    {"Image3", ":/panels/Image3.jpg", g::kImage3Size, g::kImage3Window, {89, 64}, g::kSixKeysLarge},
    {"Image2", ":/panels/Image2.jpg", g::kImage2Size, g::kImage2Window, {69, 75}, g::kSixKeys},
}};
// Refers into kLayouts, so it must stay defined after it.
const PanelLayout& kStartLayout = kLayouts.back();

// In the window's stacking order, bottom to top.
const std::array<ClockControl, 9> kClock = {{
    {"shpZenir_time", {424, 622, 81, 33}, nullptr, ClockColour::WindowText},
    {"lblZEV_Date", {432, 624, 65, 13}, "0000.00.00", ClockColour::Blue},
    {"lblZEV_Time", {438, 640, 51, 13}, "00:00:00", ClockColour::Blue},
    {"shpPC_time", {208, 622, 81, 33}, nullptr, ClockColour::WindowText},
    {"lblDate", {216, 624, 65, 13}, "0000.00.00", ClockColour::WindowText},
    {"lblTime", {222, 640, 51, 13}, "00:00:00", ClockColour::WindowText},
    {"lblTitle_PC", {218, 608, 60, 13}, "Время ПК", ClockColour::WindowText},
    {"lblTitle_Zenir", {430, 608, 71, 13}, "Время Зенира", ClockColour::Navy},
    {"lblSync", {298, 632, 118, 13}, "Синхронизация - F9", ClockColour::WindowText},
}};

// Both ends count as inside.
bool in(int v, int lo, int hi) {
    return lo <= v && v <= hi;
}

} // namespace

std::span<const PanelLayout> panel_layouts() {
    return kLayouts;
}

// Names are compared as text, not as pointers. A name without a row also gets the start layout.
const PanelLayout& panel_layout(const ControllerModel* model) {
    if (model == nullptr) return kStartLayout;
    for (const PanelLayout& layout : kLayouts)
        if (qstrcmp(layout.picture, model->picture) == 0) return layout;
    return kStartLayout;
}

std::span<const ClockControl> clock_controls() {
    return kClock;
}

// With y = 10, x = 50 falls in 48 to 66 and gives icon 2, while x = 22 lies in the gap between 20
// and 25 and gives -1.
int strip_icon(int x, int y) {
    if (!in(y, 2, 20)) return -1;
    for (int icon = 0; icon < kStripIcons; ++icon)
        if (in(x, 2 + 23 * icon, 20 + 23 * icon)) return icon;
    return -1;
}

} // namespace zenir
