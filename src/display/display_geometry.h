#pragma once
// Sizes, colours and addressing of the emulated displays: the canvas per model, the character grid with its
// dot geometry, the glyph-sheet cells, and the colour values as the controller software states them (red in
// the low byte).

#include "controller_model.h"

#include <QRgb>
#include <QSize>
#include <cstdint>

namespace zenir {

// Display colours, 24-bit with red in the low byte.
inline constexpr std::uint32_t kBackgroundColor = 53960; // 200, 210, 0: gaps between dots and cells
inline constexpr std::uint32_t kUnlitColor = 49078;      // 182, 191, 0
inline constexpr std::uint32_t kLitColor = 0;            // black

// The colour value as an opaque Qt pixel.
constexpr QRgb display_rgb(std::uint32_t c) {
    return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

// Glyph sheets: cell width x 8 dots, columns x 16 rows.
inline constexpr int kSheetCellH = 8;
inline constexpr int kSheetRows = 16;
inline constexpr int kCharCellW = 5;
inline constexpr int kCharSheetCols = 13;
inline constexpr int kZbxCellW = 6;
inline constexpr int kZbxSheetCols = 16;

// A served model with a character display; the graphic display and unknown codes take the graphic path.
inline bool has_character_display(std::uint8_t model) {
    const ControllerModel* row = controller_model(model);
    return row != nullptr && !row->graphic();
}

// Canvas size of a model's display; that of the graphic display for a code that is not served.
inline QSize canvas_size(std::uint8_t model) {
    const ControllerModel* row = controller_model(model);
    return row != nullptr ? row->canvas : QSize(480, 128);
}

// Character grid and dot geometry of a character display.
struct CharGrid {
    int columns;     // characters per text row
    int registers;   // registers unpacked per reply (two characters each)
    int row_pitch;   // pixels from one text row to the next
    int eighth_drop; // extra pixels above the eighth dot row
};

// The grid of a model's character display; a display without characters gets the plain 2 x 16 grid.
inline CharGrid char_grid(std::uint8_t model) {
    const ControllerModel* row = controller_model(model);
    if (row == nullptr || row->graphic()) return {16, 16, 36, 0};
    const QSize t = row->text;
    return {t.width(), t.width() * t.height() / 2, row->row_pitch, row->eighth_drop};
}

inline constexpr int kCellPitch = 23;                // pixels from one character cell to the next
inline constexpr int kDotSize = 4;                   // a character dot is a 4 x 4 square
inline constexpr int kCellW = kCharCellW * kDotSize; // 20

// Top edge of dot row i of a character cell in text row dr.
constexpr int char_dot_top(const CharGrid& g, int dr, int i) {
    return g.row_pitch * dr + kDotSize * i + (i == 7 ? g.eighth_drop : 0);
}

// Column of symbols.bmp for a character code: its high half h selects column 0 for h = 0, h - 1 for 1..7 and
// h - 3 for 8..15, so codes 16-31 show the glyphs of 0-15 and codes 128-159 those of 96-127.
constexpr std::uint8_t glyph_column(std::uint8_t code) {
    const int h = code >> 4;
    return static_cast<std::uint8_t>(h == 0 ? 0 : (h <= 7 ? h - 1 : h - 3));
}

// Graphic display: 240 x 64 dots, each a 2 x 2 square; screen_buf cell of dot (x, y) is 128 x + y.
inline constexpr int kGraphicW = 240;
inline constexpr int kGraphicH = 64;
inline constexpr int kGraphicDot = 2;
constexpr int screen_cell(int x, int y) {
    return 128 * x + y;
}

} // namespace zenir
