#include "panel_layout.h"

#include <array>

namespace zenir {

namespace {

// SpeedButton1..6 at their start places, and on the bigger panel of the 4 x 20 display.
constexpr std::array<QPoint, 6> kSixKeys = {
    {{74, 215}, {74, 338}, {313, 214}, {250, 276}, {376, 276}, {313, 339}}};
constexpr std::array<QPoint, 6> kSixKeysLarge = {
    {{114, 255}, {114, 377}, {399, 253}, {336, 316}, {461, 316}, {399, 379}}};

const std::array<PanelLayout, 6> kLayouts = {{
    {"Image9", ":/panels/Image9.jpg", {750, 804}, {186, 127, 402, 97}, {207, 140}, nullptr},
    {"Image8", ":/panels/Image8.bmp", {900, 523}, {201, 83, 499, 141}, {210, 89}, nullptr},
    {"Image7", ":/panels/Image7.jpg", {900, 523}, {217, 79, 465, 147}, {221, 81}, nullptr},
    {"Image5", ":/panels/Image5.jpg", {530, 498}, {35, 60, 465, 147}, {37, 63}, nullptr},
    {"Image3", ":/panels/Image3.jpg", {635, 491}, {85, 60, 465, 147}, {89, 64}, &kSixKeysLarge},
    {"Image2", ":/panels/Image2.jpg", {504, 464}, {65, 67, 374, 84}, {69, 75}, &kSixKeys},
}};
const PanelLayout& kStartLayout = kLayouts.back();

const std::array<KeyButtonInfo, 36> kButtons = {{
    {"SpeedButton1", {74, 215, 62, 62}, 1},   {"SpeedButton2", {74, 338, 62, 62}, 1},
    {"SpeedButton3", {313, 214, 62, 62}, 1},  {"SpeedButton4", {250, 276, 62, 62}, 1},
    {"SpeedButton5", {376, 276, 62, 62}, 1},  {"SpeedButton6", {313, 339, 62, 62}, 1},
    {"SpeedButton7", {83, 266, 60, 57}, 2},   {"SpeedButton8", {83, 388, 60, 56}, 2},
    {"SpeedButton9", {303, 327, 60, 56}, 2},  {"SpeedButton10", {368, 266, 60, 57}, 2},
    {"SpeedButton11", {367, 388, 60, 56}, 2}, {"SpeedButton12", {432, 327, 59, 56}, 2},
    {"SpeedButton13", {152, 274, 58, 58}, 3}, {"SpeedButton14", {152, 418, 58, 58}, 3},
    {"SpeedButton15", {315, 267, 58, 58}, 3}, {"SpeedButton16", {315, 339, 58, 58}, 3},
    {"SpeedButton17", {315, 411, 58, 58}, 3}, {"SpeedButton18", {390, 267, 58, 58}, 3},
    {"SpeedButton19", {390, 339, 58, 58}, 3}, {"SpeedButton20", {390, 411, 58, 58}, 3},
    {"SpeedButton21", {466, 267, 58, 58}, 3}, {"SpeedButton22", {466, 339, 58, 58}, 3},
    {"SpeedButton23", {466, 411, 58, 58}, 3}, {"SpeedButton24", {546, 267, 58, 58}, 3},
    {"SpeedButton25", {546, 339, 58, 58}, 3}, {"SpeedButton26", {546, 411, 58, 58}, 3},
    {"SpeedButton27", {625, 267, 58, 58}, 3}, {"SpeedButton28", {625, 339, 58, 58}, 3},
    {"SpeedButton29", {625, 411, 58, 58}, 3}, {"SpeedButton30", {705, 267, 58, 58}, 3},
    {"SpeedButton31", {705, 339, 58, 58}, 3}, {"SpeedButton32", {705, 411, 58, 58}, 3},
    {"sbtEV_1", {596, 434, 55, 54}, 4},       {"sbtEV_2", {535, 372, 55, 54}, 4},
    {"sbtEV_3", {657, 372, 55, 54}, 4},       {"sbtEV_4", {596, 311, 55, 54}, 4},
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
