/*
 * Reduces a glyph bitmap to one byte per dot row, which cell_rows() serves without reading the
 * image.
 */
#include "glyph_sheet.h"

#include <QFile>

namespace zenir {

GlyphSheet::GlyphSheet(int cell_w, int columns)
    : cell_w_(cell_w), columns_(columns), rows_(static_cast<std::size_t>(columns * kRows * 8), 0) {}

bool GlyphSheet::load(const QString& path) {
    QImage img;
    const bool ok = QFile::exists(path) && img.load(path) && !img.isNull();
    if (ok) {
        image_ = img;
    } else {
        image_ = QImage(cell_w_ * columns_, 8 * kRows, QImage::Format_RGB32);
        image_.fill(Qt::white);
    }
    extract();
    return ok;
}

void GlyphSheet::release() {
    image_ = QImage();
    // The vector keeps its size, so cell_rows() still points at eight valid bytes, all unlit.
    std::fill(rows_.begin(), rows_.end(), 0);
}

void GlyphSheet::extract() {
    // The loop only sets bits, so an earlier sheet's must be cleared first.
    std::fill(rows_.begin(), rows_.end(), 0);
    const int w = std::min(image_.width(), cell_w_ * columns_);
    const int h = std::min(image_.height(), 8 * kRows);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const QRgb p = image_.pixel(x, y);
            if (qRed(p) != 0 || qGreen(p) != 0 || qBlue(p) != 0) continue;
            // With 5-dot cells in 13 columns, pixel (12, 19) is cell (2, 2), row 3: byte 227, bit
            // 2.
            const int c = x / cell_w_, r = y / 8;
            rows_[static_cast<std::size_t>((r * columns_ + c) * 8 + y % 8)] |=
                static_cast<std::uint8_t>(1u << (x % cell_w_));
        }
    }
}

} // namespace zenir
