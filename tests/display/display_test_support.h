#pragma once
// Shared helpers of the display tests: synthetic glyph sheets in a temporary directory, a renderer that
// records its publications, and reply builders.

#include "display_renderer.h"
#include "link_state.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <memory>
#include <vector>

namespace zenir::test {

inline constexpr QRgb kBg = 0xFFC8D200;    // 200, 210, 0
inline constexpr QRgb kUnlit = 0xFFB6BF00; // 182, 191, 0
inline constexpr QRgb kBlack = 0xFF000000;

inline QImage white_sheet(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

// Paints a whole w x 8 cell of a sheet.
inline void fill_cell(QImage& sheet, int cell_w, int col, int row, QRgb c = kBlack) {
    for (int y = 8 * row; y < 8 * row + 8 && y < sheet.height(); ++y)
        for (int x = cell_w * col; x < cell_w * col + cell_w && x < sheet.width(); ++x)
            sheet.setPixel(x, y, c);
}

// Position in rx_frame of display character k (character 2m is the low byte of register m, sent second).
inline int wire_pos(int k) {
    return k % 2 == 0 ? 4 + k : 2 + k;
}

inline void put_codes(Frame& rx_frame, const std::vector<std::pair<int, std::uint8_t>>& codes) {
    for (auto [k, c] : codes)
        rx_frame[static_cast<std::size_t>(wire_pos(k))] = c;
}

// Model-9 block: page field in block byte 0, payload byte b at block byte 2 + (b xor 1).
inline void put_payload(Frame& rx_frame, int b, std::uint8_t v) {
    rx_frame[static_cast<std::size_t>(5 + (b ^ 1))] = v;
}

// A renderer with its sheets in a temporary directory; publications are kept.
struct RendererRig {
    QTemporaryDir dir;
    DisplayRenderer r;
    DisplayState& s = r.state();
    Frame rx_frame{}; // the reply in hand
    std::vector<QImage> published;

    RendererRig() {
        r.set_sheet_dir(dir.path());
        r.on_publish = [this](const QImage& img) { published.push_back(img); };
    }
    void write(const char* name, const QImage& img) { img.save(QDir(dir.path()).filePath(name), "BMP"); }
    void identify(std::uint8_t model) {
        r.identified(model);
        r.load_symbols();
    }
};

} // namespace zenir::test
