// Graphic display of model 9: the ten-page transfer, the screen buffer with its graphic and text layers, and
// the two views.
#include "display_renderer.h"

#include <algorithm>
#include <cstring>

namespace zenir {

namespace {
constexpr int kLineW = kGraphicW * kGraphicDot; // 480 pixels
constexpr int kTextCols = 40;
constexpr int kTextCodes = 160;
} // namespace

void DisplayRenderer::accept_page(ReplyView reply) {
    const std::uint8_t field = reply[3];
    const int h = field >> 4, p = field & 0x0F;
    // A restart marker counts once a text page has arrived; during the first transfer only marker 1, and only
    // after its first page.
    if ((s_.text_drawn && h != 0) || (!s_.text_drawn && h == 1 && s_.page_no > 0)) {
        restart_transfer();
        return;
    }
    if (p == s_.page_no + 1) {
        s_.page_no = static_cast<std::uint8_t>(p);
        draw_remote_disp(s_.model, reply);
    }
}

// The canvas turns black (seen with the next published page) and the graphic pages are fetched anew.
void DisplayRenderer::restart_transfer() {
    if (canvas_.exists()) {
        const QRect all = QRect(0, 0, kLineW, 2 * kGraphicH) & QRect(0, 0, canvas_.width(), canvas_.height());
        QImage& img = canvas_.begin({all});
        const QRgb black = display_rgb(kLitColor);
        for (int y = all.top(); y <= all.bottom(); ++y)
            std::fill_n(reinterpret_cast<QRgb*>(img.scanLine(y)), all.width(), black);
        canvas_.touched(all);
    }
    s_.screen_buf.fill(0);
    s_.page_no = 0;
    s_.text_drawn = 0;
}

void DisplayRenderer::draw_graphic_page() {
    if (s_.page_no < 9) {
        // page_no 0 means no page was accepted: there is nothing to draw.
        if (s_.page_no > 0) draw_zbx4_line(static_cast<std::uint8_t>(s_.page_no - 1), reply_);
        return;
    }
    s_.text_drawn = 1;
    const int row_base = s_.page_no == 10 ? 4 : 0;
    for (int k = 0; k < kTextCodes; ++k)
        s_.char_buf[static_cast<std::size_t>(k)] = payload(k);
    for (int k = 0; k < kTextCodes; ++k) {
        const std::uint8_t code = s_.char_buf[static_cast<std::size_t>(k)];
        disp_symbol_zbx4(code & 0x0F, code >> 4, static_cast<std::uint8_t>(k % kTextCols),
                         static_cast<std::uint8_t>(k / kTextCols + row_base));
    }
    if (s_.page_no > 9) {
        Draw_zbx4_screen();
        s_.page_no = 8;
    }
}

void DisplayRenderer::ByteToBin(std::uint8_t value) {
    for (int k = 0; k < 8; ++k)
        s_.bit_cells[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>((value >> k) & 1);
}

void DisplayRenderer::draw_zbx4_line(std::uint8_t L, ReplyView reply) {
    reply_ = reply;
    std::array<QRgb, kLineW> line;
    const QRgb lit = display_rgb(kLitColor), unlit = display_rgb(kUnlitColor);
    QImage* img = nullptr;
    if (canvas_.exists()) img = &canvas_.begin({QRect(0, 16 * L, kLineW, 16)});
    for (int i = 0; i < 8; ++i) {
        const int y = 8 * L + i;
        const bool in_buf = y < kGraphicH;
        for (int j = 0; j < 30; ++j) {
            ByteToBin(payload(30 * i + j));
            for (int k = 0; k < 8; ++k) {
                const std::uint8_t bit = s_.bit_cells[static_cast<std::size_t>(k)];
                const int x = 8 * j + 7 - k;
                // Setting the cell to the bit also clears its text digit.
                if (in_buf) s_.screen_buf[static_cast<std::size_t>(screen_cell(x, y))] = bit;
                line[static_cast<std::size_t>(2 * x)] = line[static_cast<std::size_t>(2 * x + 1)] =
                    bit ? lit : unlit;
            }
        }
        if (img) paint_graphic_row(*img, y, line.data());
    }
    if (img) canvas_.touched(QRect(0, 16 * L, kLineW, 16));
}

void DisplayRenderer::disp_symbol_zbx4(std::uint8_t sheet_col, std::uint8_t sheet_row, std::uint8_t text_col,
                                       std::uint8_t text_row) {
    const std::uint8_t* rows = zbx_.cell_rows(sheet_col, sheet_row);
    for (int i = 0; i < 8; ++i) {
        const int y = 8 * text_row + i;
        if (y >= kGraphicH) break;
        for (int j = 0; j < kZbxCellW; ++j) {
            const int x = 6 * text_col + j;
            if (x >= kGraphicW) break;
            std::uint8_t& cell = s_.screen_buf[static_cast<std::size_t>(screen_cell(x, y))];
            const int t = (rows[i] >> j) & 1;
            cell = static_cast<std::uint8_t>(10 * t + cell % 10);
        }
    }
}

void DisplayRenderer::Draw_zbx4_screen() {
    if (!canvas_.exists()) return;
    // The text pages come again every second cycle: the same buffer in the same view is already there.
    ScreenDrawing& d = screen_drawn_;
    if (d.version == canvas_.version() && d.xor_view == s_.xor_view &&
        std::equal(s_.screen_buf.begin(), s_.screen_buf.end(), d.cells.begin(), d.cells.end()))
        return;
    // Colour of a cell in the current view: exclusive-or lights a dot set in exactly one layer, text-only
    // lights the text layer alone.
    std::array<QRgb, 256> colour;
    for (int v = 0; v < 256; ++v) {
        const bool t = v / 10 != 0, g = v % 10 != 0;
        const bool lit = s_.xor_view ? t != g : t;
        colour[static_cast<std::size_t>(v)] = display_rgb(lit ? kLitColor : kUnlitColor);
    }
    QImage& img = canvas_.begin({QRect(0, 0, kLineW, 2 * kGraphicH)});
    std::array<QRgb, kLineW> line;
    for (int y = 0; y < kGraphicH; ++y) {
        for (int x = 0; x < kGraphicW; ++x)
            line[static_cast<std::size_t>(2 * x)] = line[static_cast<std::size_t>(2 * x + 1)] =
                colour[s_.screen_buf[static_cast<std::size_t>(screen_cell(x, y))]];
        paint_graphic_row(img, y, line.data());
    }
    canvas_.touched(QRect(0, 0, kLineW, 2 * kGraphicH));
    d.cells.assign(s_.screen_buf.begin(), s_.screen_buf.end());
    d.xor_view = s_.xor_view;
    d.version = canvas_.version();
}

// Dot row y is the two pixel rows 2y and 2y + 1.
void DisplayRenderer::paint_graphic_row(QImage& img, int y, const QRgb* line) {
    const int n = std::min(kLineW, img.width());
    uchar* bits = img.bits();
    const qsizetype bpl = img.bytesPerLine();
    for (int r = 2 * y; r < std::min(2 * y + 2, img.height()); ++r)
        std::memcpy(bits + r * bpl, line, static_cast<std::size_t>(n) * 4);
}

} // namespace zenir
