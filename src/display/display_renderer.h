#pragma once
// The display emulation: turns display replies in rx_frame into the pixels of the display canvas and
// publishes each finished drawing to the picture over the panel (Image1).
//
// Character displays (models 1-8, 10): every reply repaints every cell; a dot is a 4 x 4 square, lit black or
// unlit 49078, on a canvas whose gaps keep the background 53960.
// Graphic display (model 9): a ten-page transfer (pages 1-8 graphic rows, 9-10 text rows) collected in
// screen_buf, drawn as 2 x 2 squares in the exclusive-or or text-only view.

#include "display_canvas.h"
#include "display_geometry.h"
#include "glyph_sheet.h"
#include "poll_state.h"

#include <QImage>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace zenir {

class DisplayRenderer {
public:
    explicit DisplayRenderer(PollState& s);

    // Directory of the two sheet files; empty (the default) means the process's working directory.
    void set_sheet_dir(const QString& dir) { sheet_dir_ = dir; }

    // After an identification: loads the sheets on the first call (s.first_load), then gives the model a
    // fresh canvas filled with the background colour and publishes it.
    void load_symbols();

    // Draws the reply in s.rx_frame: the character path for models 1-8 and 10, the graphic path otherwise.
    void draw_remote_disp(std::uint8_t model);

    // Model 9: takes the good reply in s.rx_frame through the page transfer (restart, wanted page, or
    // dropped).
    void accept_page();

    // Paints one character cell (40 dots) of sheet column/row at display column/row.
    void disp_symbol(std::uint8_t model, std::uint8_t sheet_col, std::uint8_t sheet_row,
                     std::uint8_t disp_col, std::uint8_t disp_row);

    // Graphic display: graphic page L + 1 into screen_buf and onto the canvas.
    void draw_zbx4_line(std::uint8_t L);
    // One text cell into the text layer of screen_buf (nothing is painted).
    void disp_symbol_zbx4(std::uint8_t sheet_col, std::uint8_t sheet_row, std::uint8_t text_col,
                          std::uint8_t text_row);
    // Repaints all 240 x 64 dots from screen_buf in the view chosen by s.xor_view.
    void Draw_zbx4_screen();
    // s.bit_cells[k] := bit k of value.
    void ByteToBin(std::uint8_t value);

    bool has_canvas() const { return canvas_.exists(); }
    const QImage& canvas() const { return canvas_.image(); }
    const QImage& glyph_sheet() const { return sheet_.image(); }
    const QImage& glyph_sheet_zbx4() const { return zbx_.image(); }

    // At close: frees the character sheet and the canvas.
    void release();

    // Receives every finished drawing that differs from the last one it received (the picture keeps its own
    // copy; later drawing does not change it).
    std::function<void(const QImage&)> on_publish;

private:
    void publish();
    void draw_characters(std::uint8_t model);
    void draw_graphic_page();
    void restart_transfer();
    void paint_char_cell(QImage& img, const CharGrid& g, const std::uint8_t* rows, int dc, int dr);
    void paint_graphic_row(QImage& img, int y, const QRgb* line);
    std::uint8_t payload(int b) const { return s_.rx_frame[static_cast<std::size_t>(5 + (b ^ 1))]; }
    QString sheet_path(const char* name) const;

    // What the canvas shows, so that a reply that would draw the same dots again is not drawn. A record holds
    // while the canvas version it was taken at is current: the canvas has been neither recreated (a new
    // identification, the sheets) nor drawn on since.
    struct CharDrawing {
        std::uint8_t model = 0;
        std::array<std::uint8_t, kCharBufSize> codes{};
        std::uint64_t version = 0;
    };
    struct ScreenDrawing {
        std::vector<std::uint8_t> cells; // screen_buf as last painted whole
        std::uint8_t xor_view = 0;
        std::uint64_t version = 0;
    };

    PollState& s_;
    QString sheet_dir_;
    GlyphSheet sheet_{kCharCellW, kCharSheetCols};
    GlyphSheet zbx_{kZbxCellW, kZbxSheetCols};
    DisplayCanvas canvas_;
    std::array<std::array<QRgb, kCellW>, 32> spans_{}; // the 20 pixels of a dot row for each 5-dot pattern
    CharDrawing char_drawn_;
    ScreenDrawing screen_drawn_;
    std::uint64_t published_ = 0; // canvas version last handed to on_publish
};

} // namespace zenir
