// The controller sends its display in every cycle. A reply that would draw the dots already on the canvas is
// neither drawn nor published; anything else that shapes the picture (the model, a fresh canvas, a stray
// drawing, the view, the page transfer) brings the drawing back. What the picture then shows is checked
// against the dot-by-dot reference in the pixel-identity tests.
#include "display_test_support.h"

#include <functional>
#include <gtest/gtest.h>

using namespace zenir;
using namespace zenir::test;

namespace {

QImage black_sheet(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::black);
    return img;
}

struct CharCase {
    const char* what;
    std::uint8_t model;
    std::function<void(RendererRig&)> between; // what happens between two replies with the same bytes
    bool redrawn;
};

const CharCase kCharCases[] = {
    {"nothing", 1, [](RendererRig&) {}, false},
    {"nothing, 20 x 4", 5, [](RendererRig&) {}, false},
    {"a byte after the model's display block", 1, [](RendererRig& rig) { rig.rx_frame[3 + 32] ^= 0xFF; },
     false},
    {"the last character of a 20 x 4 display", 5, [](RendererRig& rig) { rig.rx_frame[wire_pos(79)] ^= 1; },
     true},
    {"a new identification of the same model", 1, [](RendererRig& rig) { rig.identify(1); }, true},
    {"the identification of another model", 1, [](RendererRig& rig) { rig.identify(10); }, true},
    {"a stray cell drawn", 10, [](RendererRig& rig) { rig.r.disp_symbol(10, 0, 0, 3, 1); }, true},
    {"a graphic page drawn on the canvas", 1, [](RendererRig& rig) { rig.r.draw_zbx4_line(0, rig.rx_frame); },
     true},
};

void PrintTo(const CharCase& c, std::ostream* os) {
    *os << c.what;
}

class UnchangedCharReply : public ::testing::TestWithParam<CharCase> {};

TEST_P(UnchangedCharReply, IsDrawnAgainOnlyWhenThePictureWouldChange) {
    const CharCase& c = GetParam();
    RendererRig rig;
    rig.write("symbols.bmp", black_sheet(65, 128));
    rig.identify(c.model);
    for (int k = 0; k < 80; ++k)
        rig.rx_frame[static_cast<std::size_t>(wire_pos(k))] = static_cast<std::uint8_t>(k);
    rig.r.draw_remote_disp(c.model, rig.rx_frame);
    c.between(rig);
    const std::uint8_t model = rig.s.model;
    const QImage before = rig.r.canvas().copy();
    const std::size_t published = rig.published.size();

    rig.r.draw_remote_disp(model, rig.rx_frame);

    EXPECT_EQ(rig.published.size(), published + (c.redrawn ? 1 : 0)) << c.what;
    if (!c.redrawn) {
        EXPECT_EQ(rig.r.canvas(), before) << c.what;
    }
    EXPECT_EQ(rig.published.back(), rig.r.canvas()) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Between, UnchangedCharReply, ::testing::ValuesIn(kCharCases));

// Model 9 after a complete transfer: pages 9 and 10 come again with the same text.
struct GraphicCase {
    const char* what;
    std::function<void(RendererRig&)> between;
    bool redrawn;
};

void accept(RendererRig& rig, std::uint8_t field) {
    rig.rx_frame[3] = field;
    rig.r.accept_page(rig.rx_frame);
}

const GraphicCase kGraphicCases[] = {
    {"nothing", [](RendererRig&) {}, false},
    {"the view switched", [](RendererRig& rig) { rig.s.xor_view = 0; }, true},
    {"a page that is not the one wanted", [](RendererRig& rig) { accept(rig, 0x03); }, false},
    {"a restart and a new transfer of the same pages",
     [](RendererRig& rig) {
         accept(rig, 0x19);
         for (std::uint8_t p = 1; p <= 8; ++p)
             accept(rig, p);
     },
     true},
    {"a new identification",
     [](RendererRig& rig) {
         rig.identify(9);
         for (std::uint8_t p = 1; p <= 8; ++p)
             accept(rig, p);
     },
     true},
};

void PrintTo(const GraphicCase& c, std::ostream* os) {
    *os << c.what;
}

class UnchangedGraphicReply : public ::testing::TestWithParam<GraphicCase> {};

TEST_P(UnchangedGraphicReply, TextPagesRepaintOnlyWhenThePictureWouldChange) {
    const GraphicCase& c = GetParam();
    RendererRig rig;
    QImage zbx = white_sheet(96, 128);
    fill_cell(zbx, 6, 1, 4); // code 0x41
    rig.write("Sym_zbx4.bmp", zbx);
    rig.identify(9);
    for (int b = 0; b < 240; ++b)
        put_payload(rig.rx_frame, b, static_cast<std::uint8_t>(b % 3 == 0 ? 0x41 : 0x5A));
    for (std::uint8_t p = 1; p <= 10; ++p)
        accept(rig, p);
    ASSERT_EQ(rig.s.page_no, 8);
    c.between(rig);
    const QImage before = rig.r.canvas().copy();

    accept(rig, 9);
    const std::size_t published = rig.published.size();
    accept(rig, 10);

    EXPECT_EQ(rig.s.page_no, 8) << c.what;
    EXPECT_EQ(rig.published.size(), published + (c.redrawn ? 1 : 0)) << c.what;
    if (!c.redrawn) {
        EXPECT_EQ(rig.r.canvas(), before) << c.what;
    }
    EXPECT_EQ(rig.published.back(), rig.r.canvas()) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Between, UnchangedGraphicReply, ::testing::ValuesIn(kGraphicCases));

} // namespace
