// Character displays: geometry, glyph selection, colours and publication, on small synthetic sheets.
#include "display_test_support.h"

#include <gtest/gtest.h>

using namespace zenir;
using namespace zenir::test;

namespace {

// Draws replies on small synthetic sheets and probes single canvas pixels. A table case names a
// model, a sheet, the bytes to put in the reply and the colours expected; the test writes the
// sheet, identifies the model, draws once and compares. The sheet has to be written before
// identification, since it is loaded then. The remaining tests cover what happens across several
// replies, the order in which characters are unpacked, and cells beyond the sheet's grid.
struct Probe {
    int x, y;
    QRgb colour;
};

enum class Sheet { Marked, Narrow60 };

struct GeometryCase {
    // Printed with a failed probe; the suite is instantiated without a name generator, so its
    // tests are only numbered.
    const char* what;
    std::uint8_t model;
    Sheet sheet;
    // Raw offsets, not display positions: in each register the right-hand character comes first,
    // so offset 4 is display character 0 and offset 3 is character 1.
    std::vector<std::pair<int, std::uint8_t>> wire; // rx_frame offset, byte
    std::vector<Probe> probes;
};

// Marked sheet: the cells of 0x42 (column 3, row 2), 0x05 (column 0, row 5) and 0x65 (column 5, row 5) fully
// lit; 0x43 (column 3, row 3) dark grey; code 0 (column 0, row 0) has only its top-left dot lit.
QImage marked_sheet() {
    QImage img = white_sheet(65, 128);
    fill_cell(img, 5, 3, 2);
    fill_cell(img, 5, 0, 5);
    fill_cell(img, 5, 5, 5);
    fill_cell(img, 5, 3, 3, qRgb(1, 1, 1));
    img.setPixel(0, 0, kBlack);
    return img;
}

// A 60-pixel-wide sheet, black all over: sheet column 12 (codes 240-255) lies outside it.
QImage narrow_sheet() {
    // At 5 pixels a cell, 60 pixels hold columns 0 to 11.
    QImage img(60, 128, QImage::Format_RGB32);
    img.fill(Qt::black);
    return img;
}

// One character at display position k, counted row by row. For example, k = 21 goes to offset 23,
// and k = 16 to offset 20.
std::vector<std::pair<int, std::uint8_t>> code_at(int k, std::uint8_t code) {
    return {{wire_pos(k), code}};
}

// Probe positions come from the cell step. Columns are 23 pixels apart and a dot is 4 x 4, so on a
// 20-character row k = 79 is column 19, row 3: x = 19 * 23 = 437, y = 3 * 36 = 108. Models 1 to 4
// and 6 start row 2 at y = 38 and draw the eighth dot row 2 pixels lower: 38 + 7 * 4 + 2 = 68.
const GeometryCase kGeometry[] = {
    {"0x41,0x42 on the wire: 0x42 left, 0x41 right",
     1,
     Sheet::Marked,
     {{3, 0x41}, {4, 0x42}},
     {{0, 0, kBlack}, {19, 33, kBlack}, {20, 0, kBg}, {22, 0, kBg}, {23, 0, kUnlit}, {42, 33, kUnlit}}},
    {"0x15 draws the glyph of 0x05", 5, Sheet::Marked, code_at(0, 0x15), {{0, 0, kBlack}, {19, 31, kBlack}}},
    {"0x85 draws the glyph of 0x65",
     7,
     Sheet::Marked,
     code_at(21, 0x85),
     {{23, 36, kBlack}, {42, 67, kBlack}}},
    {"code 0 draws sheet cell (0, 0)",
     3,
     Sheet::Marked,
     code_at(0, 0x00),
     {{0, 0, kBlack}, {3, 3, kBlack}, {4, 0, kUnlit}, {0, 4, kUnlit}}},
    {"4x20: fourth row from y = 108 to 140",
     8,
     Sheet::Marked,
     code_at(60, 0x42),
     {{0, 107, kBg}, {0, 108, kBlack}, {19, 139, kBlack}, {0, 140, kBg}, {0, 142, kBg}, {456, 139, kUnlit}}},
    {"4x20 model 5 has the same geometry",
     5,
     Sheet::Marked,
     code_at(79, 0x42),
     {{437, 108, kBlack}, {456, 139, kBlack}, {436, 108, kBg}, {456, 140, kBg}}},
    {"model 1: eighth dot row of row 2 at y = 68..71",
     1,
     Sheet::Marked,
     code_at(16, 0x42),
     {{0, 37, kBg},
      {0, 38, kBlack},
      {0, 65, kBlack},
      {0, 66, kBg},
      {0, 67, kBg},
      {0, 68, kBlack},
      {0, 71, kBlack},
      {0, 72, kBg},
      {0, 28, kBg},
      {0, 30, kUnlit}}},
    {"model 2 lowers the eighth row", 2, Sheet::Marked, code_at(16, 0x42), {{0, 66, kBg}, {0, 68, kBlack}}},
    {"model 3 lowers the eighth row", 3, Sheet::Marked, code_at(16, 0x42), {{0, 66, kBg}, {0, 71, kBlack}}},
    {"model 4 lowers the eighth row", 4, Sheet::Marked, code_at(16, 0x42), {{0, 67, kBg}, {0, 68, kBlack}}},
    {"model 6 lowers the eighth row",
     6,
     Sheet::Marked,
     code_at(31, 0x42),
     {{345, 67, kBg}, {345, 68, kBlack}, {364, 71, kBlack}}},
    {"model 10: row 2 from y = 36, eighth row in line",
     10,
     Sheet::Marked,
     code_at(16, 0x42),
     {{0, 35, kBg}, {0, 36, kBlack}, {0, 64, kBlack}, {0, 67, kBlack}, {0, 68, kBg}, {0, 72, kBg}}},
    {"dark grey sheet pixel is unlit",
     2,
     Sheet::Marked,
     code_at(0, 0x43),
     {{0, 0, kUnlit}, {19, 33, kUnlit}}},
    {"60-pixel sheet: column 12 unlit, column 11 lit",
     1,
     Sheet::Narrow60,
     {{4, 0xF0}, {3, 0xE0}},
     {{0, 0, kUnlit}, {19, 33, kUnlit}, {23, 0, kBlack}, {42, 33, kBlack}}},
};

class CharGeometry : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(CharGeometry, DotsLandWhereTheGeometrySays) {
    const GeometryCase& c = GetParam();
    RendererRig rig;
    rig.write("symbols.bmp", c.sheet == Sheet::Marked ? marked_sheet() : narrow_sheet());
    rig.identify(c.model);
    // A zero byte would draw code 0, which has a lit dot on the marked sheet. The fill must come
    // before the case's own bytes, or it would overwrite them.
    for (int k = 0; k < 80; ++k)
        rig.rx_frame[static_cast<std::size_t>(wire_pos(k))] = 0x20; // blank cells
    for (auto [pos, b] : c.wire)
        rig.rx_frame[static_cast<std::size_t>(pos)] = b;
    rig.r.draw_remote_disp(c.model, rig.rx_frame);
    const QImage& img = rig.r.canvas();
    for (const Probe& p : c.probes)
        EXPECT_EQ(img.pixel(p.x, p.y), p.colour) << c.what << " at (" << p.x << ", " << p.y << ")";
}

INSTANTIATE_TEST_SUITE_P(Models, CharGeometry, ::testing::ValuesIn(kGeometry));

TEST(CharDisplay, CellIsRepaintedCompletelyAndPublishedOncePerReply) {
    RendererRig rig;
    rig.write("symbols.bmp", marked_sheet());
    rig.identify(1);
    ASSERT_EQ(rig.published.size(), 1u); // the empty canvas at identification
    put_codes(rig.rx_frame, {{0, 0x42}});
    rig.r.draw_remote_disp(1, rig.rx_frame);
    put_codes(rig.rx_frame, {{0, 0x20}});
    rig.r.draw_remote_disp(1, rig.rx_frame);
    // One publication at identification and one for each of the two replies; the size is asserted
    // because the elements are indexed next.
    ASSERT_EQ(rig.published.size(), 3u);
    EXPECT_EQ(rig.published[1].pixel(0, 0), kBlack);
    EXPECT_EQ(rig.published[2].pixel(0, 0), kUnlit);  // nothing of the previous glyph is kept
    // On model 1 the lowered eighth dot row covers y = 30 to 33 in the first text row.
    EXPECT_EQ(rig.published[2].pixel(0, 32), kUnlit); // nor of its lowered eighth row
    // Each publication is a copy of that moment; later drawing does not reach it.
    EXPECT_EQ(rig.published[0].pixel(0, 0), kBg);
    EXPECT_EQ(rig.s.char_buf[0], 0x20);
}

TEST(CharDisplay, ReplyUnpacksIntoCharBufInDisplayOrder) {
    RendererRig rig;
    rig.identify(5);
    for (int m = 0; m < 40; ++m) {
        // Offsets are spelled out here instead of using wire_pos, so the helper is not checked
        // against itself. For m = 0, offset 3 holds 1 and offset 4 holds 0; after unpacking, every
        // position k must hold the value k.
        rig.rx_frame[static_cast<std::size_t>(3 + 2 * m)] = static_cast<std::uint8_t>(2 * m + 1);
        rig.rx_frame[static_cast<std::size_t>(4 + 2 * m)] = static_cast<std::uint8_t>(2 * m);
    }
    rig.r.draw_remote_disp(5, rig.rx_frame);
    for (int k = 0; k < 80; ++k)
        EXPECT_EQ(rig.s.char_buf[static_cast<std::size_t>(k)], k);
}

TEST(CharDisplay, SheetCellsOutsideTheGridAreUnlit) {
    RendererRig rig;
    QImage big(70, 130, QImage::Format_RGB32); // larger than 65 x 128: only its top-left part counts
    big.fill(Qt::black);
    rig.write("symbols.bmp", big);
    rig.identify(1);
    // The last cell of the grid, sheet pixels x 60 to 64 and y 120 to 127.
    rig.r.disp_symbol(1, 12, 15, 0, 0);
    EXPECT_EQ(rig.r.canvas().pixel(19, 33), kBlack);
    // Column 13 starts at x = 65 and row 16 at y = 128. Both are black in this larger image, so
    // only a limit at the grid itself leaves them unlit.
    rig.r.disp_symbol(1, 13, 0, 1, 0);
    rig.r.disp_symbol(1, 0, 16, 2, 0);
    EXPECT_EQ(rig.r.canvas().pixel(23, 0), kUnlit);
    EXPECT_EQ(rig.r.canvas().pixel(46, 0), kUnlit);
}

} // namespace
