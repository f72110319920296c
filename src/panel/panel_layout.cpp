#include "panel_layout.h"

#include "panel_geometry.h"

#include <array>

namespace zenir {

namespace {

namespace g = panel_geometry;

const std::array<PanelLayout, 6> kLayouts = {{
    {"Image9", ":/panels/Image9.jpg", g::kImage9Size, g::kImage9Window, {207, 140}, nullptr},
    {"Image8", ":/panels/Image8.bmp", g::kWideSize, {201, 83, 499, 141}, {210, 89}, nullptr},
    {"Image7", ":/panels/Image7.jpg", g::kWideSize, g::kImage7Window, {221, 81}, nullptr},
    {"Image5", ":/panels/Image5.jpg", g::kImage5Size, g::kImage5Window, {37, 63}, nullptr},
    {"Image3", ":/panels/Image3.jpg", g::kImage3Size, g::kImage3Window, {89, 64}, &g::kSixKeysLarge},
    {"Image2", ":/panels/Image2.jpg", g::kImage2Size, g::kImage2Window, {69, 75}, &g::kSixKeys},
}};
const PanelLayout& kStartLayout = kLayouts.back();

const std::array<KeyButtonInfo, 36> kButtons = {{
    {"SpeedButton1", g::six_key_box(g::kSixKeys[0]), 1},
    {"SpeedButton2", g::six_key_box(g::kSixKeys[1]), 1},
    {"SpeedButton3", g::six_key_box(g::kSixKeys[2]), 1},
    {"SpeedButton4", g::six_key_box(g::kSixKeys[3]), 1},
    {"SpeedButton5", g::six_key_box(g::kSixKeys[4]), 1},
    {"SpeedButton6", g::six_key_box(g::kSixKeys[5]), 1},
    {"SpeedButton7", g::kImage5Keys[0], 2},
    {"SpeedButton8", g::kImage5Keys[1], 2},
    {"SpeedButton9", g::kImage5Keys[2], 2},
    {"SpeedButton10", g::kImage5Keys[3], 2},
    {"SpeedButton11", g::kImage5Keys[4], 2},
    {"SpeedButton12", g::kImage5Keys[5], 2},
    {"SpeedButton13", g::kWideStart, 3},
    {"SpeedButton14", g::kWideStop, 3},
    {"SpeedButton15", g::wide_key_box(0, 0), 3},
    {"SpeedButton16", g::wide_key_box(0, 1), 3},
    {"SpeedButton17", g::wide_key_box(0, 2), 3},
    {"SpeedButton18", g::wide_key_box(1, 0), 3},
    {"SpeedButton19", g::wide_key_box(1, 1), 3},
    {"SpeedButton20", g::wide_key_box(1, 2), 3},
    {"SpeedButton21", g::wide_key_box(2, 0), 3},
    {"SpeedButton22", g::wide_key_box(2, 1), 3},
    {"SpeedButton23", g::wide_key_box(2, 2), 3},
    {"SpeedButton24", g::wide_key_box(3, 0), 3},
    {"SpeedButton25", g::wide_key_box(3, 1), 3},
    {"SpeedButton26", g::wide_key_box(3, 2), 3},
    {"SpeedButton27", g::wide_key_box(4, 0), 3},
    {"SpeedButton28", g::wide_key_box(4, 1), 3},
    {"SpeedButton29", g::wide_key_box(4, 2), 3},
    {"SpeedButton30", g::wide_key_box(5, 0), 3},
    {"SpeedButton31", g::wide_key_box(5, 1), 3},
    {"SpeedButton32", g::wide_key_box(5, 2), 3},
    {"sbtEV_1", {596, 434, 55, 54}, 4},
    {"sbtEV_2", {535, 372, 55, 54}, 4},
    {"sbtEV_3", {657, 372, 55, 54}, 4},
    {"sbtEV_4", {596, 311, 55, 54}, 4},
}};

const std::array<ClockControl, 9> kClock = {{
    {"shpPC_time", {208, 622, 81, 33}, nullptr, ClockColour::WindowText},
    {"lblTitle_PC", {218, 608, 60, 13}, "Время ПК", ClockColour::WindowText},
    {"lblDate", {216, 624, 65, 13}, "0000.00.00", ClockColour::WindowText},
    {"lblTime", {222, 640, 51, 13}, "00:00:00", ClockColour::WindowText},
    {"lblSync", {298, 632, 118, 13}, "Синхронизация - F9", ClockColour::WindowText},
    {"shpZenir_time", {424, 622, 81, 33}, nullptr, ClockColour::WindowText},
    {"lblTitle_Zenir", {430, 608, 71, 13}, "Время Зенира", ClockColour::Navy},
    {"lblZEV_Date", {432, 624, 65, 13}, "0000.00.00", ClockColour::Blue},
    {"lblZEV_Time", {438, 640, 51, 13}, "00:00:00", ClockColour::Blue},
}};

bool in(int v, int lo, int hi) {
    return lo <= v && v <= hi;
}

} // namespace

std::span<const PanelLayout> panel_layouts() {
    return kLayouts;
}

const PanelLayout& panel_layout(const ControllerModel* model) {
    if (model == nullptr) return kStartLayout;
    for (const PanelLayout& layout : kLayouts)
        if (qstrcmp(layout.picture, model->picture) == 0) return layout;
    return kStartLayout;
}

std::span<const KeyButtonInfo> key_buttons() {
    return kButtons;
}

std::uint8_t keypad_set_of(const QString& name) {
    for (const auto& b : kButtons)
        if (name == QLatin1String(b.name)) return b.set;
    return 0;
}

std::span<const ClockControl> clock_controls() {
    return kClock;
}

StripAction strip_action(int x, int y) {
    if (!in(y, 2, 20)) return StripAction::None;
    if (in(x, 2, 20)) return StripAction::Settings;
    if (in(x, 25, 43)) return StripAction::Border;
    if (in(x, 48, 66)) return StripAction::Minimise;
    if (in(x, 71, 89)) return StripAction::Close;
    if (in(x, 94, 112)) return StripAction::Monitor;
    if (in(x, 117, 135)) return StripAction::Scan;
    return StripAction::None;
}

} // namespace zenir
