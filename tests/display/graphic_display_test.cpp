// Graphic display of model 9: page transfer, the two layers of screen_buf and the two views.
#include "display_test_support.h"

#include <gtest/gtest.h>

using namespace zenir;
using namespace zenir::test;

namespace {

// screen_buf stores dot columns one after another, 128 cells apart although only rows 0 to 63 are
// displayed. In a cell the ones digit is the graphic dot and the tens digit the text dot, so 11
// means both are set.
int cell(const DisplayState& s, int x, int y) {
    return s.screen_buf[static_cast<std::size_t>(128 * x + y)];
}

// Sym_zbx4.bmp with the cell of 0x41 (column 1, row 4) fully lit, nothing else.
QImage zbx_sheet_with_A() {
    QImage img = white_sheet(96, 128);
    fill_cell(img, 6, 1, 4);
    return img;
}

// What accept_page is expected to do with the reply. TextPage changes only the text layer,
// TextAndRepaint also redraws the canvas from both layers, and Restart blackens the canvas and
// zeroes the transfer state.
enum class Action { GraphicPage, TextPage, TextAndRepaint, Restart, None };

// page_no is the last page accepted, so the page wanted next is page_no + 1. The first two numbers
// are set before the call and the last two are checked after it.
struct TransferCase {
    const char* what;
    std::uint8_t page_no;
    std::uint8_t text_drawn;
    std::uint8_t field; // marker << 4 | page
    Action action;
    std::uint8_t next_page_no;
    std::uint8_t next_text_drawn;
};

// The marker is judged before the page number: at page_no 3 with text off, 0x14 restarts although
// page 4 is the wanted one, while marker 2 in 0x24 is ignored and page 4 is drawn. Once text is
// on, a marker from 1 to 15 restarts.
const TransferCase kTransfer[] = {
    {"first page after identification", 0, 0, 0x01, Action::GraphicPage, 1, 0},
    {"marker 1 with page_no 0 never restarts", 0, 0, 0x11, Action::GraphicPage, 1, 0},
    {"page other than 1 at the start is dropped", 0, 0, 0x02, Action::None, 0, 0},
    {"page 0 is dropped", 0, 0, 0x00, Action::None, 0, 0},
    {"marker 1 during the first transfer restarts", 3, 0, 0x14, Action::Restart, 0, 0},
    {"marker 1 at (8, off) restarts", 8, 0, 0x19, Action::Restart, 0, 0},
    {"marker 2..15 during the first transfer does not", 3, 0, 0x24, Action::GraphicPage, 4, 0},
    {"next graphic page", 7, 0, 0x08, Action::GraphicPage, 8, 0},
    {"wrong page is dropped", 2, 0, 0x04, Action::None, 2, 0},
    {"first text page", 8, 0, 0x09, Action::TextPage, 9, 1},
    {"first text page with marker 5", 8, 0, 0x59, Action::TextPage, 9, 1},
    {"text page 9 again", 8, 1, 0x09, Action::TextPage, 9, 1},
    {"page 10: full repaint, next page is 9", 9, 1, 0x0A, Action::TextAndRepaint, 8, 1},
    {"marker after a text page restarts (wanted page not drawn)", 8, 1, 0x19, Action::Restart, 0, 0},
    {"marker 15 at (9, on) restarts", 9, 1, 0xFA, Action::Restart, 0, 0},
    {"page 1 at (9, on) is dropped", 9, 1, 0x01, Action::None, 9, 1},
    {"page 11 at (9, on) is dropped", 9, 1, 0x0B, Action::None, 9, 1},
};

class Transfer : public ::testing::TestWithParam<TransferCase> {};

TEST_P(Transfer, StateTable) {
    const TransferCase& c = GetParam();
    RendererRig rig;
    rig.write("Sym_zbx4.bmp", zbx_sheet_with_A());
    rig.identify(9);
    rig.s.page_no = c.page_no;
    rig.s.text_drawn = c.text_drawn;
    rig.s.screen_buf[static_cast<std::size_t>(128 * 5 + 40)] = 11; // something for a restart to clear
    rig.rx_frame[3] = c.field;
    for (int b = 0; b < 240; ++b)
        put_payload(rig.rx_frame, b, 0x41); // graphic 0b01000001, text code 0x41
    const auto before_buf = rig.s.screen_buf;
    const QImage before = rig.r.canvas().copy();
    const std::size_t published = rig.published.size();

    rig.r.accept_page(rig.rx_frame);

    EXPECT_EQ(rig.s.page_no, c.next_page_no) << c.what;
    EXPECT_EQ(rig.s.text_drawn, c.next_text_drawn) << c.what;
    const QImage& img = rig.r.canvas();
    const int p = c.field & 0x0F;
    switch (c.action) {
    case Action::GraphicPage: {
        ASSERT_EQ(rig.published.size(), published + 1) << c.what;
        // The fourth of the page's eight dot lines; page 4 gives y = 27, which is canvas rows 54
        // and 55. Bit 7 of a payload byte is the leftmost dot, so 0x41 lights x = 1 and x = 7.
        const int y = 8 * (p - 1) + 3;
        EXPECT_EQ(cell(rig.s, 0, y), 0) << c.what;
        EXPECT_EQ(cell(rig.s, 1, y), 1) << c.what;
        EXPECT_EQ(cell(rig.s, 7, y), 1) << c.what;
        EXPECT_EQ(img.pixel(0, 2 * y), kUnlit) << c.what;
        EXPECT_EQ(img.pixel(3, 2 * y + 1), kBlack) << c.what;
        EXPECT_EQ(img.pixel(14, 2 * y), kBlack) << c.what;
        EXPECT_EQ(img, rig.published.back()) << c.what;
        break;
    }
    case Action::TextPage:
        EXPECT_EQ(rig.published.size(), published) << c.what; // nothing visible changes: not published again
        EXPECT_EQ(cell(rig.s, 0, 0), 10) << c.what;           // rows 0-3 in the text layer
        // 40 characters of 6 dots by 4 rows of 8 end at x = 239, y = 31, so this is the last dot
        // page 9 may touch.
        EXPECT_EQ(cell(rig.s, 239, 31), 10) << c.what;
        EXPECT_EQ(cell(rig.s, 0, 32), 0) << c.what;
        EXPECT_EQ(cell(rig.s, 5, 40), 11) << c.what; // graphic digit kept
        EXPECT_EQ(img, before) << c.what;            // nothing visible changes
        break;
    case Action::TextAndRepaint:
        ASSERT_EQ(rig.published.size(), published + 1) << c.what;
        EXPECT_EQ(cell(rig.s, 0, 32), 10) << c.what; // rows 4-7
        EXPECT_EQ(cell(rig.s, 0, 31), 0) << c.what;
        EXPECT_EQ(img.pixel(0, 64), kBlack) << c.what;  // text only: lit
        EXPECT_EQ(img.pixel(10, 80), kUnlit) << c.what; // text and graphic: unlit in exclusive or
        EXPECT_EQ(img.pixel(0, 0), kUnlit) << c.what;   // neither
        EXPECT_EQ(img, rig.published.back()) << c.what;
        break;
    case Action::Restart:
        EXPECT_EQ(rig.published.size(), published) << c.what; // the restart reply is never drawn
        // A restart leaves the canvas black while the cells are 0, which a repaint would show as
        // unlit; the next pages overwrite the black band by band.
        EXPECT_EQ(img.pixel(0, 0), kBlack) << c.what;
        EXPECT_EQ(img.pixel(479, 127), kBlack) << c.what;
        EXPECT_EQ(cell(rig.s, 5, 40), 0) << c.what;
        EXPECT_EQ(cell(rig.s, 1, 8 * (p - 1)), 0) << c.what;
        break;
    case Action::None:
        EXPECT_EQ(rig.published.size(), published) << c.what;
        EXPECT_EQ(img, before) << c.what;
        EXPECT_TRUE(rig.s.screen_buf == before_buf) << c.what;
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(PageTransfer, Transfer, ::testing::ValuesIn(kTransfer));

struct ViewCase {
    int cell_value;
    std::uint8_t xor_view;
    bool lit;
};

TEST(GraphicDisplay, ExclusiveOrAndTextOnlyViews) {
    // The first row is the exclusive-or view, lit when just one layer has the dot. The second
    // shows the text digit alone, so 1 goes dark and 11 is lit.
    const ViewCase cases[] = {{0, 1, false}, {1, 1, true},  {10, 1, true}, {11, 1, false},
                              {0, 0, false}, {1, 0, false}, {10, 0, true}, {11, 0, true}};
    for (const ViewCase& c : cases) {
        RendererRig rig;
        rig.identify(9);
        rig.s.xor_view = c.xor_view;
        // Dot (100, 20) covers canvas pixels 200 to 201 by 40 to 41; the two neighbours checked at
        // the end show that the block does not spill over.
        rig.s.screen_buf[static_cast<std::size_t>(128 * 100 + 20)] = static_cast<std::uint8_t>(c.cell_value);
        rig.r.Draw_zbx4_screen();
        const QRgb want = c.lit ? kBlack : kUnlit;
        for (auto [x, y] : {std::pair{200, 40}, {201, 40}, {200, 41}, {201, 41}})
            EXPECT_EQ(rig.r.canvas().pixel(x, y), want)
                << "cell " << c.cell_value << " xor " << int(c.xor_view);
        EXPECT_EQ(rig.r.canvas().pixel(202, 40), kUnlit);
        EXPECT_EQ(rig.r.canvas().pixel(199, 39), kUnlit);
    }
}

TEST(GraphicDisplay, PayloadPairsAreSwappedBack) {
    RendererRig rig;
    QImage sheet = white_sheet(96, 128);
    sheet.setPixel(6 * 1 + 0, 8 * 4 + 0, kBlack); // code 0x41: column 1, row 4, dots (0, 0) and (5, 7)
    sheet.setPixel(6 * 1 + 5, 8 * 4 + 7, kBlack);
    sheet.setPixel(6 * 4 + 0, 8 * 1 + 0, kBlack); // code 0x14 (the transposed cell) must not be used
    rig.write("Sym_zbx4.bmp", sheet);
    rig.identify(9);

    rig.rx_frame[3] = 0x01;
    put_payload(rig.rx_frame, 0, 0x80); // payload byte 0 travels as block byte 3
    EXPECT_EQ(rig.rx_frame[6], 0x80);
    rig.r.accept_page(rig.rx_frame);
    EXPECT_EQ(cell(rig.s, 0, 0), 1);
    EXPECT_EQ(cell(rig.s, 1, 0), 0);
    // Dot 8 is the first dot of payload byte 1, where 0x80 would land if the pair stayed swapped.
    EXPECT_EQ(cell(rig.s, 8, 0), 0);
    EXPECT_EQ(rig.r.canvas().pixel(1, 1), kBlack);
    EXPECT_EQ(rig.r.canvas().pixel(2, 0), kUnlit);

    rig.s.page_no = 8;
    rig.rx_frame[3] = 0x09;
    for (int b = 0; b < 240; ++b)
        put_payload(rig.rx_frame, b, 0x20);
    put_payload(rig.rx_frame, 0, 0x41);
    put_payload(rig.rx_frame, 41, 0x41); // text row 1, column 1
    rig.r.accept_page(rig.rx_frame);
    EXPECT_EQ(rig.s.char_buf[0], 0x41);
    EXPECT_EQ(rig.s.char_buf[1], 0x20);
    EXPECT_EQ(cell(rig.s, 0, 0), 11); // text dot over the graphic dot
    EXPECT_EQ(cell(rig.s, 5, 7), 10);
    EXPECT_EQ(cell(rig.s, 1, 0), 0);
    EXPECT_EQ(cell(rig.s, 6, 8), 10);
    EXPECT_EQ(cell(rig.s, 11, 15), 10);
    // Payload 41 without the swap would be read as character 40, at the start of text row 1, and
    // would light this dot.
    EXPECT_EQ(cell(rig.s, 0, 8), 0);
}

TEST(GraphicDisplay, GraphicPageClearsTextDigitsOfItsRows) {
    RendererRig rig;
    rig.identify(9);
    // Page 2 covers rows 8 to 15 and stores the bare bits of its payload, so the text digit at row
    // 8 goes too. Row 16 is the first of page 3.
    rig.s.screen_buf[static_cast<std::size_t>(128 * 3 + 8)] = 11;
    rig.s.screen_buf[static_cast<std::size_t>(128 * 3 + 16)] = 10;
    rig.s.page_no = 1;
    rig.rx_frame[3] = 0x02;
    rig.r.accept_page(rig.rx_frame);
    EXPECT_EQ(cell(rig.s, 3, 8), 0);
    EXPECT_EQ(cell(rig.s, 3, 16), 10); // page 3's rows are untouched
}

TEST(GraphicDisplay, ByteToBinFillsBitCells) {
    RendererRig rig;
    rig.r.ByteToBin(0xA5);
    const std::array<std::uint8_t, 8> want{1, 0, 1, 0, 0, 1, 0, 1};
    EXPECT_EQ(rig.s.bit_cells, want);
    // 0xA5 reads the same in both directions and cannot show the bit order; 0x80 does, with bit 7
    // in cell 7.
    rig.r.ByteToBin(0x80);
    EXPECT_EQ(rig.s.bit_cells[7], 1);
    EXPECT_EQ(rig.s.bit_cells[0], 0);
}

TEST(GraphicDisplay, IdentificationResetsTheTransferOnAFreshCanvas) {
    RendererRig rig;
    rig.identify(9);
    rig.s.page_no = 9;
    rig.s.text_drawn = 1;
    rig.s.xor_view = 0;
    // Index 1000 is x = 7, y = 104, below the 64 displayed rows, so the reset has to reach past
    // the visible part of the buffer.
    rig.s.screen_buf[1000] = 11;
    rig.identify(9);
    EXPECT_EQ(rig.s.page_no, 0);
    EXPECT_EQ(rig.s.text_drawn, 0);
    EXPECT_EQ(rig.s.xor_view, 1);
    EXPECT_EQ(rig.s.screen_buf[1000], 0);
    EXPECT_EQ(rig.r.canvas().size(), QSize(480, 128));
    EXPECT_EQ(rig.r.canvas().pixel(479, 127), kBg);
}

TEST(GraphicDisplay, OutOfRangeCallsStayInsideTheDisplay) {
    RendererRig rig;
    rig.identify(9);
    rig.s.page_no = 0; // nothing accepted: no page to draw
    rig.r.draw_remote_disp(9, rig.rx_frame);
    EXPECT_EQ(rig.r.canvas().pixel(0, 0), kBg);
    rig.r.disp_symbol_zbx4(1, 4, 255, 255); // far outside the 40 x 8 text grid: ignored
    // The last character of the grid, ending at dot (239, 63), which is cell 128 * 239 + 63 =
    // 30655.
    rig.r.disp_symbol_zbx4(1, 4, 39, 7);
    // Two digits of 0 or 1 make 11 the largest value a cell may hold.
    for (int v : rig.s.screen_buf)
        ASSERT_LE(v, 11);
}

} // namespace
