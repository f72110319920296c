// Glyph sheet loading and the display canvas per model.
#include "display_test_support.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace zenir;
using namespace zenir::test;

namespace {

// Checks canvases and glyph sheets through a RendererRig, whose identify step loads the sheets,
// makes a canvas for the model and publishes it. Drawing a reply then turns sheet dots into canvas
// pixels, and the tests tell the cases apart by colour: background where nothing was drawn, unlit
// or black where a cell was. The comparison here is exact, alpha included, and an image without
// pixels passes, so sizes are checked separately.
bool all_pixels(const QImage& img, QRgb c) {
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != c) return false;
    return true;
}

TEST(Canvas, SizePerModelFilledWithBackgroundAndPublished) {
    // Widths follow from cells 20 pixels wide at a step of 23: 16 characters take 15 * 23 + 20 =
    // 365, and 20 characters take 19 * 23 + 20 = 457.
    const std::pair<std::uint8_t, QSize> sizes[] = {
        {1, {365, 75}}, {2, {365, 75}},  {3, {365, 75}},  {4, {365, 75}},  {5, {457, 143}},
        {6, {365, 75}}, {7, {457, 143}}, {8, {457, 143}}, {9, {480, 128}}, {10, {365, 73}}};
    RendererRig rig;
    EXPECT_FALSE(rig.r.has_canvas());
    for (auto [model, size] : sizes) {
        rig.r.identified(model);
        rig.r.load_symbols();
        ASSERT_TRUE(rig.r.has_canvas());
        EXPECT_EQ(rig.r.canvas().size(), size) << int(model);
        EXPECT_TRUE(all_pixels(rig.r.canvas(), kBg)) << int(model);
        EXPECT_EQ(rig.published.back().size(), size);
        EXPECT_EQ(rig.s.first_load, 0);
    }
    EXPECT_EQ(rig.published.size(), std::size(sizes));
}

TEST(Canvas, ReidentificationGivesAFreshCanvas) {
    RendererRig rig;
    QImage sheet = white_sheet(65, 128);
    fill_cell(sheet, 5, 3, 2);
    rig.write("symbols.bmp", sheet);
    rig.identify(1);
    put_codes(rig.rx_frame, {{0, 0x42}});
    rig.r.draw_remote_disp(1, rig.rx_frame);
    rig.identify(1);
    // Even the unlit dots of the earlier reply differ from the background, so a single cell left
    // over would fail this.
    EXPECT_TRUE(all_pixels(rig.r.canvas(), kBg));
}

TEST(GlyphSheets, MissingOrUnreadableFilesGiveBlankSheets) {
    RendererRig rig;
    QFile junk(QDir(rig.dir.path()).filePath("Sym_zbx4.bmp"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a bitmap");
    junk.close();
    rig.identify(1); // symbols.bmp missing, Sym_zbx4.bmp unreadable
    EXPECT_EQ(rig.r.glyph_sheet().size(), QSize(65, 128));
    EXPECT_EQ(rig.r.glyph_sheet_zbx4().size(), QSize(96, 128));
    EXPECT_TRUE(all_pixels(rig.r.glyph_sheet().convertToFormat(QImage::Format_RGB32), 0xFFFFFFFF));
    EXPECT_TRUE(all_pixels(rig.r.glyph_sheet_zbx4().convertToFormat(QImage::Format_RGB32), 0xFFFFFFFF));
    put_codes(rig.rx_frame, {{0, 0x05}});
    rig.r.draw_remote_disp(1, rig.rx_frame);
    EXPECT_EQ(rig.r.canvas().pixel(0, 0), kUnlit); // the empty dot grid
}

TEST(GlyphSheets, LoadedOnceAtTheFirstIdentification) {
    RendererRig rig;
    QImage black(65, 128, QImage::Format_RGB32);
    black.fill(Qt::black);
    rig.write("symbols.bmp", black);
    rig.identify(2);
    // The frame is all zeros, so code 0 is drawn from the sheet's top-left cell: black means the
    // first sheet is still in use, white would give an unlit dot.
    rig.write("symbols.bmp", white_sheet(65, 128)); // changed while running: not read again
    rig.identify(2);
    rig.r.draw_remote_disp(2, rig.rx_frame);
    EXPECT_EQ(rig.r.canvas().pixel(0, 0), kBlack);
}

TEST(GlyphSheets, AnyColourDepthOnlyExactBlackIsLit) {
    RendererRig rig;
    QImage mono(65, 128, QImage::Format_Indexed8);
    mono.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(0, 0, 1)});
    mono.fill(0);
    mono.setPixel(0, 0, 1); // code 0: dot (0, 0) black
    mono.setPixel(1, 0, 2); // dot (1, 0) nearly black
    rig.write("symbols.bmp", mono);
    rig.identify(10);
    rig.r.draw_remote_disp(10, rig.rx_frame);
    EXPECT_EQ(rig.r.canvas().pixel(0, 0), kBlack);
    // Each sheet dot covers 4 x 4 canvas pixels, so sheet dot (1, 0) starts at x = 4.
    EXPECT_EQ(rig.r.canvas().pixel(4, 0), kUnlit);
}

TEST(Canvas, ReleaseAtClose) {
    RendererRig rig;
    rig.identify(5);
    rig.r.release();
    EXPECT_FALSE(rig.r.has_canvas());
    EXPECT_TRUE(rig.r.glyph_sheet().isNull());
    rig.r.draw_remote_disp(5, rig.rx_frame); // nothing to draw on: no effect, no publication
    // The one publication is the empty canvas from identification.
    EXPECT_EQ(rig.published.size(), 1u);
}

} // namespace
