// The generated glyph sheets shipped beside the program: sizes, addressing and a few glyphs of the character
// set.
#include "display_test_support.h"

#include <gtest/gtest.h>

using namespace zenir;
using namespace zenir::test;

namespace {

// Lit dots of the cell, as 8 rows of bits (bit j = dot column j).
std::array<int, 8> cell_bits(const QImage& sheet, int cell_w, int col, int row) {
    std::array<int, 8> rows{};
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < cell_w; ++j)
            if ((sheet.pixel(cell_w * col + j, 8 * row + i) & 0xFFFFFF) == 0)
                rows[static_cast<std::size_t>(i)] |= 1 << j;
    return rows;
}

int lit_count(const std::array<int, 8>& rows) {
    int n = 0;
    for (int r : rows)
        n += __builtin_popcount(static_cast<unsigned>(r));
    return n;
}

class GlyphAssets : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sym.load(QStringLiteral(ZENIR_ASSETS_DIR "/symbols.bmp")));
        ASSERT_TRUE(zbx.load(QStringLiteral(ZENIR_ASSETS_DIR "/Sym_zbx4.bmp")));
    }
    std::array<int, 8> sym_cell(int code) { return cell_bits(sym, 5, glyph_column(code), code % 16); }
    std::array<int, 8> zbx_cell(int code) { return cell_bits(zbx, 6, code % 16, code / 16); }
    QImage sym, zbx;
};

TEST_F(GlyphAssets, SizesAndOnlyBlackOrWhite) {
    EXPECT_EQ(sym.size(), QSize(65, 128));
    EXPECT_EQ(zbx.size(), QSize(96, 128));
    for (const QImage* img : {&sym, &zbx})
        for (int y = 0; y < img->height(); ++y)
            for (int x = 0; x < img->width(); ++x) {
                const QRgb p = img->pixel(x, y) & 0xFFFFFF;
                ASSERT_TRUE(p == 0 || p == 0xFFFFFF) << x << "," << y;
            }
}

TEST_F(GlyphAssets, BothSheetsCarryTheSameCharacterSet) {
    for (int code = 0; code < 256; ++code) {
        const auto a = sym_cell(code), b = zbx_cell(code);
        EXPECT_EQ(a, b) << "code " << code; // 6x8 cells hold the 5x8 glyphs, left-aligned
        for (int r : b)
            EXPECT_EQ(r & 0x20, 0) << code; // sixth column is spacing
    }
}

TEST_F(GlyphAssets, CharacterSet) {
    EXPECT_EQ(lit_count(sym_cell(' ')), 0);
    EXPECT_GT(lit_count(sym_cell('A')), 8);
    EXPECT_EQ(sym_cell('A'), sym_cell(0xC0));  // А looks like A
    EXPECT_NE(sym_cell('B'), sym_cell(0xC1));  // Б does not look like B
    EXPECT_NE(sym_cell(0xC1), sym_cell(0xC2)); // Б, В
    EXPECT_GT(lit_count(sym_cell(0xC6)), 8);   // Ж
    EXPECT_GT(lit_count(sym_cell(0xFF)), 5);   // я
    EXPECT_EQ(lit_count(sym_cell(0x05)), 40);  // full block cursor
    const auto yo = sym_cell(0xA8), ye = sym_cell(0xC5);
    EXPECT_NE(yo, ye); // Ё has its dots
    EXPECT_NE(yo[0], 0);
    EXPECT_GT(lit_count(sym_cell(0xB8)), lit_count(sym_cell(0xE5))); // ё is е with dots
    EXPECT_GT(lit_count(sym_cell(0xB0)), 0);                         // degree sign
    EXPECT_NE(sym_cell(0xAF), sym_cell('I'));                        // Ї has its dots
    EXPECT_NE(sym_cell(0xA1), sym_cell(0xD3));                       // Ў is У with a breve
    for (int code : {0x00, 0x08, 0x0F, 0x7F, 0xA0})
        EXPECT_EQ(lit_count(sym_cell(code)), 0) << code;
    for (int code = 1; code <= 7; ++code)
        EXPECT_GT(lit_count(sym_cell(code)), 0) << code;
    EXPECT_EQ(zbx_cell(0x11), zbx_cell(0x01)); // the aliases of the character sheet hold on both sheets
    EXPECT_EQ(zbx_cell(0x85), zbx_cell(0x65));
}

TEST(GlyphSheetsBesideProgram, BuildCopiesThem) {
    for (const char* name : {"/symbols.bmp", "/Sym_zbx4.bmp"}) {
        QImage copied, source;
        ASSERT_TRUE(copied.load(QString::fromLatin1(ZENIR_BINARY_DIR) + name));
        ASSERT_TRUE(source.load(QString::fromLatin1(ZENIR_ASSETS_DIR) + name));
        EXPECT_EQ(copied, source);
    }
}

} // namespace
