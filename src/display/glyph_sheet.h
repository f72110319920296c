#pragma once
// A glyph sheet: the bitmap of a font's dot patterns, cut into cells of w x 8 dots. A sheet pixel that is
// exactly black is a lit dot; any other colour, and any position outside the bitmap or outside the grid, is
// unlit. The lit dots are extracted once when the sheet is loaded.

#include <QImage>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace zenir {

class GlyphSheet {
public:
    GlyphSheet(int cell_w, int columns);

    // Loads the bitmap file; a file that is missing or cannot be read gives a blank white sheet of the grid's
    // size. Returns whether the file was read.
    bool load(const QString& path);
    void release();

    const QImage& image() const { return image_; }

    // The eight dot rows of the cell at sheet column c, sheet row r; bit j of a row is dot column j (0 =
    // left).
    const std::uint8_t* cell_rows(int c, int r) const {
        if (c < 0 || c >= columns_ || r < 0 || r >= kRows) return kBlank.data();
        return &rows_[static_cast<std::size_t>((r * columns_ + c) * 8)];
    }

private:
    static constexpr int kRows = 16;
    static constexpr std::array<std::uint8_t, 8> kBlank{};
    void extract();

    int cell_w_;
    int columns_;
    QImage image_;
    std::vector<std::uint8_t> rows_; // 8 bytes per cell, cells row by row
};

} // namespace zenir
