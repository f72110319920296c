// Where things sit on the panel pictures: picture sizes, display windows and key boxes. Shared by the
// program's panel layout and by the artwork tool that draws the pictures, so both agree to the pixel.
// Plain data on QtCore types only: the artwork tool links Qt Gui, not Widgets.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <array>

namespace zenir::panel_geometry {

// Picture sizes (also the window's client size for that panel).
inline constexpr QSize kImage2Size{504, 464};
inline constexpr QSize kImage3Size{635, 491};
inline constexpr QSize kImage5Size{530, 498};
inline constexpr QSize kWideSize{900, 523}; // Image7 and Image8
inline constexpr QSize kImage9Size{750, 804};

// Display windows: the glass the lost-link frame covers.
inline constexpr QRect kImage2Window{65, 67, 374, 84};
inline constexpr QRect kImage3Window{85, 60, 465, 147};
inline constexpr QRect kImage5Window{35, 60, 465, 147};
inline constexpr QRect kImage7Window{217, 79, 465, 147};
inline constexpr QRect kImage9Window{186, 127, 402, 97};

// SpeedButton1 (ПУСК), 2 (СТОП), 3 up, 4 left, 5 right, 6 down: square keys of kSixKeySide pixels, on the
// panel of the 2 x 16 display and on the bigger one of the 4 x 20 display.
inline constexpr int kSixKeySide = 62;
inline constexpr std::array<QPoint, 6> kSixKeys = {
    {{74, 215}, {74, 338}, {313, 214}, {250, 276}, {376, 276}, {313, 339}}};
inline constexpr std::array<QPoint, 6> kSixKeysLarge = {
    {{114, 255}, {114, 377}, {399, 253}, {336, 316}, {461, 316}, {399, 379}}};

constexpr QRect six_key_box(QPoint at) {
    return {at, QSize(kSixKeySide, kSixKeySide)};
}

// Image5's keys SpeedButton7 (ПУСК), 8 (СТОП), 9 left, 10 up, 11 down, 12 right.
inline constexpr std::array<QRect, 6> kImage5Keys = {{{83, 266, 60, 57},
                                                      {83, 388, 60, 56},
                                                      {303, 327, 60, 56},
                                                      {368, 266, 60, 57},
                                                      {367, 388, 60, 56},
                                                      {432, 327, 59, 56}}};

// The wide panels' keys: SpeedButton13 (ПУСК) and 14 (СТОП) in a bar, SpeedButton15..32 in a block of
// six columns by three rows, column by column.
inline constexpr int kWideKeySide = 58;
inline constexpr QRect kWideStart{152, 274, kWideKeySide, kWideKeySide};
inline constexpr QRect kWideStop{152, 418, kWideKeySide, kWideKeySide};
inline constexpr std::array<int, 6> kWideKeyColumns = {315, 390, 466, 546, 625, 705};
inline constexpr std::array<int, 3> kWideKeyRows = {267, 339, 411};

constexpr QRect wide_key_box(int column, int row) {
    return {kWideKeyColumns[column], kWideKeyRows[row], kWideKeySide, kWideKeySide};
}

} // namespace zenir::panel_geometry
