#pragma once
// The display emulation: turns display replies into the pixels of the display canvas and publishes each
// finished drawing to the picture over the panel (Image1). It keeps the display's own state: the character
// codes of the last reply and the graphic display's page transfer, screen buffer and view.
//
// Character displays (models 1-8, 10): every reply repaints every cell; a dot is a 4 x 4 square, lit black or
// unlit 49078, on a canvas whose gaps keep the background 53960.
// Graphic display (model 9): a ten-page transfer (pages 1-8 graphic rows, 9-10 text rows) collected in
// screen_buf, drawn as 2 x 2 squares in the exclusive-or or text-only view.

#include "display_canvas.h"
#include "display_geometry.h"
#include "glyph_sheet.h"
#include "reply_view.h"

#include <QImage>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace zenir {

inline constexpr int kScreenBufSize = 61440; // 480 columns x 128 cells
inline constexpr int kCharBufSize = 160;

struct DisplayState {
    std::uint8_t model = 0;      // the model identified last
    std::uint8_t first_load = 1; // the glyph sheets are not yet loaded
    std::uint8_t page_no = 0;    // graphic display: the page accepted last (0 = none)
    std::uint8_t text_drawn = 0; // a text page has arrived since the transfer began
    std::uint8_t xor_view = 0;   // exclusive-or view (1) or text only (0)
    std::array<std::uint8_t, kScreenBufSize> screen_buf{};
    std::array<std::uint8_t, kCharBufSize> char_buf{};
    std::array<std::uint8_t, 8> bit_cells{};
};

class DisplayRenderer {
public:
    DisplayRenderer();

    DisplayState& state() { return s_; }
    const DisplayState& state() const { return s_; }

    // A device of `model` is identified: the page transfer starts from page 1; on the graphic display the
    // screen buffer is emptied and the exclusive-or view chosen.
    void identified(std::uint8_t model);
    // F8: exclusive-or view or text only, seen with the next complete screen.
    void toggle_view() { s_.xor_view ^= 1; }

    // Directory of the two sheet files; empty (the default) means the process's working directory.
    void set_sheet_dir(const QString& dir) { sheet_dir_ = dir; }
    const QString& sheet_dir() const { return sheet_dir_; }

    // After an identification: loads the sheets on the first call (first_load), then gives the identified
    // model a fresh canvas filled with the background colour and publishes it.
    void load_symbols();

    // Draws a display reply: the character path for a character display, the graphic path otherwise.
    void draw_remote_disp(std::uint8_t model, ReplyView reply);

    // Graphic display: takes a good reply through the page transfer (restart, wanted page, or dropped).
    void accept_page(ReplyView reply);

    // Paints one character cell (40 dots) of sheet column/row at display column/row.
    void disp_symbol(std::uint8_t model, std::uint8_t sheet_col, std::uint8_t sheet_row,
                     std::uint8_t disp_col, std::uint8_t disp_row);

    // Graphic display: graphic page L + 1 of the reply in hand into screen_buf and onto the canvas.
    void draw_zbx4_line(std::uint8_t L, ReplyView reply);
    // One text cell into the text layer of screen_buf (nothing is painted).
    void disp_symbol_zbx4(std::uint8_t sheet_col, std::uint8_t sheet_row, std::uint8_t text_col,
                          std::uint8_t text_row);
    // Repaints all 240 x 64 dots from screen_buf in the view chosen by xor_view.
    void Draw_zbx4_screen();
    // bit_cells[k] := bit k of value.
    void ByteToBin(std::uint8_t value);

    bool has_canvas() const { return canvas_.exists(); }
    const QImage& canvas() const { return canvas_.image(); }
    const QImage& glyph_sheet() const { return sheet_.image(); }
    const QImage& glyph_sheet_zbx4() const { return zbx_.image(); }

    // At close: frees the character sheet and the canvas.
    void release();
    // A copy kept aside: its canvas packed (DisplayCanvas::pack), and made a drawing again.
    void pack() { canvas_.pack(); }
    void unpack() { canvas_.unpack(); }

    // Receives every finished drawing that differs from the last one it received (the picture keeps its own
    // copy; later drawing does not change it).
    std::function<void(const QImage&)> on_publish;

private:
    void publish();
    void draw_characters(std::uint8_t model);
    void draw_graphic_page();
    void restart_transfer();
    void reset_graphic_transfer();
    void paint_char_cell(QImage& img, const CharGrid& g, const std::uint8_t* rows, int dc, int dr);
    void paint_graphic_row(QImage& img, int y, const QRgb* line);
    std::uint8_t payload(int b) const { return reply_[static_cast<std::size_t>(5 + (b ^ 1))]; }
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

    DisplayState s_;
    ReplyView reply_; // the reply being drawn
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
