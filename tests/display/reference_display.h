#pragma once
// The display emulation written dot by dot, straight from its description: one sheet-pixel read and one
// rectangle fill (left and top inclusive, right and bottom exclusive, clipped to the canvas) per dot. The
// renderer must produce exactly the same pixels.

#include "display_renderer.h"
#include "link_state.h"

#include <QImage>
#include <cstdint>

namespace zenir::test {

// The display's state with the reply in hand.
struct ReferenceState : DisplayState {
    Frame rx_frame{};
};

class ReferenceDisplay {
public:
    explicit ReferenceDisplay(ReferenceState& s) : s(s) {}

    // sheet / zbx: the loaded files, or null images for missing ones.
    void load_symbols(const QImage& sheet, const QImage& zbx);
    void draw_remote_disp(std::uint8_t model);
    void accept_page();
    void disp_symbol(int model, int sheet_col, int sheet_row, int disp_col, int disp_row);
    void draw_zbx4_line(int L);
    void disp_symbol_zbx4(int sheet_col, int sheet_row, int text_col, int text_row);
    void Draw_zbx4_screen();

    ReferenceState& s;
    QImage canvas;
    QImage published;
    int publications = 0;

private:
    void fill(int x, int y, int w, int h, std::uint32_t colour);
    static bool lit(const QImage& sheet, int limit_w, int x, int y);
    void publish();

    QImage sheet_, zbx_;
};

} // namespace zenir::test
