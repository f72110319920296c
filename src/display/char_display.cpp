// Character displays: 16 x 2 or 20 x 4 cells of 5 x 8 dots from symbols.bmp.
#include "display_renderer.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace zenir {

void DisplayRenderer::draw_characters(std::uint8_t model) {
    const CharGrid g = char_grid(model);
    // Character 2m is the low byte of register m, which travels second.
    for (int m = 0; m < g.registers; ++m) {
        s_.char_buf[static_cast<std::size_t>(2 * m)] = reply_[static_cast<std::size_t>(4 + 2 * m)];
        s_.char_buf[static_cast<std::size_t>(2 * m + 1)] = reply_[static_cast<std::size_t>(3 + 2 * m)];
    }
    if (!canvas_.exists()) return;
    // The controller sends its display in every cycle: the same codes on the same canvas are already there.
    const auto codes = s_.char_buf.begin(), end = codes + 2 * g.registers;
    if (char_drawn_.version == canvas_.version() && char_drawn_.model == model &&
        std::equal(codes, end, char_drawn_.codes.begin()))
        return;
    QImage& img = canvas_.begin({QRect(), model});
    for (int k = 0; k < 2 * g.registers; ++k) {
        const std::uint8_t code = s_.char_buf[static_cast<std::size_t>(k)];
        paint_char_cell(img, g, sheet_.cell_rows(glyph_column(code), code & 0x0F), k % g.columns,
                        k / g.columns);
    }
    canvas_.touched_char_cells(model);
    char_drawn_.model = model;
    std::copy(codes, end, char_drawn_.codes.begin());
    char_drawn_.version = canvas_.version();
}

void DisplayRenderer::disp_symbol(std::uint8_t model, std::uint8_t sheet_col, std::uint8_t sheet_row,
                                  std::uint8_t disp_col, std::uint8_t disp_row) {
    if (!canvas_.exists()) return;
    const CharGrid g = char_grid(model);
    QImage& img = canvas_.begin({});
    paint_char_cell(img, g, sheet_.cell_rows(sheet_col, sheet_row), disp_col, disp_row);
    const int top = char_dot_top(g, disp_row, 0);
    canvas_.touched(QRect(kCellPitch * disp_col, top, kCellW, char_dot_top(g, disp_row, 7) + kDotSize - top));
}

namespace {

// One dot row's 20 pixels as ten 8-byte words: a fixed run of plain word stores. A block copy of this size
// is a library call in the checked (sanitizer) builds that checks both ranges, which costs more than the
// copy; the plain stores are checked one by one at next to no cost. The release build compiles both alike.
template <std::size_t... W> void copy_dot_row(uchar* to, const uchar* from, std::index_sequence<W...>) {
    (std::memcpy(to + 8 * W, from + 8 * W, 8), ...);
}

} // namespace

// Every dot of the cell is painted, lit or unlit; each dot row is four identical 20-pixel scanline pieces.
void DisplayRenderer::paint_char_cell(QImage& img, const CharGrid& g, const std::uint8_t* rows, int dc,
                                      int dr) {
    static_assert(kCellW * 4 % 8 == 0);
    const int x0 = kCellPitch * dc;
    const int n = std::min(kCellW, img.width() - x0);
    if (n <= 0) return;
    uchar* bits = img.bits();
    const qsizetype bpl = img.bytesPerLine();
    if (n == kCellW && char_dot_top(g, dr, 7) + kDotSize <= img.height()) {
        // The whole cell lies on the canvas (always, on the models' canvases); its eighth dot row is its
        // lowest, as a drop only moves it down.
        for (int i = 0; i < 8; ++i) {
            const auto* span = reinterpret_cast<const uchar*>(spans_[rows[i] & 0x1F].data());
            uchar* line = bits + char_dot_top(g, dr, i) * bpl + x0 * 4;
            for (int y = 0; y < kDotSize; ++y, line += bpl)
                copy_dot_row(line, span, std::make_index_sequence<kCellW * 4 / 8>{});
        }
        return;
    }
    for (int i = 0; i < 8; ++i) {
        const QRgb* span = spans_[rows[i] & 0x1F].data();
        const int top = char_dot_top(g, dr, i);
        const int bottom = std::min(top + kDotSize, img.height());
        for (int y = top; y < bottom; ++y)
            std::memcpy(bits + y * bpl + x0 * 4, span, static_cast<std::size_t>(n) * 4);
    }
}

} // namespace zenir
