// The renderer against the dot-by-dot reference: random sheets, random replies on every model, the same bytes
// again (which the renderer does not draw twice), stray calls on canvases of other models, and publications
// held by the picture (which exercises the two canvas buffers).
#include "display_test_support.h"
#include "reference_display.h"

#include <deque>
#include <gtest/gtest.h>
#include <random>

using namespace zenir;
using namespace zenir::test;

namespace {

// Of twenty equally likely values, nine give black, nine white and two a red of 1, which looks
// black but must count as unlit: only exact black is a lit dot.
QImage random_sheet(std::mt19937& rng, QSize size) {
    QImage img(size, QImage::Format_RGB32);
    std::uniform_int_distribution<int> pick(0, 19);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const int v = pick(rng);
            img.setPixel(x, y, v < 9 ? qRgb(0, 0, 0) : v < 18 ? qRgb(255, 255, 255) : qRgb(1, 0, 0));
        }
    return img;
}

// Runs the renderer and the reference side by side on equal state and bytes. The publish handler
// keeps this, and ref keeps a reference to ref_state, so an object must stay where it was built;
// ref_state is declared before ref because ref binds to it.
struct Pair {
    RendererRig rig;
    ReferenceState ref_state;
    ReferenceDisplay ref{ref_state};
    std::deque<QImage> held; // what the picture still holds
    std::size_t keep;
    // Must be set before the first identify, since the reference takes its sheets only at the
    // first load; a sheet left null reads as unlit.
    QImage sheet, zbx;

    explicit Pair(std::size_t keep) : keep(keep) {
        rig.r.on_publish = [this](const QImage& img) {
            rig.published.assign(1, img.copy()); // a deep copy: holds no buffer
            held.push_back(img);
            while (held.size() > this->keep)
                held.pop_front();
        };
    }
    void identify(std::uint8_t model) {
        rig.identify(model);
        // The reference's load_symbols resets no transfer state, so that is done here, and the
        // model must be set before it runs because the canvas size depends on it.
        ref_state.model = model;
        ref_state.page_no = 0;
        if (model == 9) {
            ref_state.screen_buf.fill(0);
            ref_state.text_drawn = 0;
            ref_state.xor_view = 1;
        }
        ref.load_symbols(sheet, zbx);
    }
    // Fresh random bytes, the same for both sides; positions 0 to 2 are left alone.
    void same_reply(std::mt19937& rng) {
        for (std::size_t i = 3; i < 256; ++i)
            rig.rx_frame[i] = static_cast<std::uint8_t>(rng());
        ref_state.rx_frame = rig.rx_frame;
    }
    // Compares the last picture, not the number of publications, because the reference publishes
    // even when the renderer skips an unchanged reply. At least one publication must have come
    // before.
    void expect_same(const char* where) {
        ASSERT_EQ(rig.r.canvas(), ref.canvas) << where;
        ASSERT_EQ(rig.published.back(), ref.published) << where;
        ASSERT_TRUE(rig.s.screen_buf == ref_state.screen_buf) << where;
        ASSERT_TRUE(rig.s.char_buf == ref_state.char_buf) << where;
        ASSERT_EQ(rig.s.page_no, ref_state.page_no) << where;
        ASSERT_EQ(rig.s.text_drawn, ref_state.text_drawn) << where;
        ASSERT_TRUE(rig.s.bit_cells == ref_state.bit_cells) << where;
    }
};

// One size per round: the full sheet, then a narrower, a larger and a shorter one. Dots beyond a
// small sheet read as unlit, and those past 65 by 128 are not used.
const QSize kSheetSizes[] = {{65, 128}, {60, 128}, {70, 130}, {65, 100}};
const QSize kZbxSizes[] = {{96, 128}, {90, 120}, {100, 130}};

class PixelIdentity : public ::testing::TestWithParam<std::size_t> {};

TEST_P(PixelIdentity, CharacterModels) {
    std::mt19937 rng(1234 + static_cast<unsigned>(GetParam()));
    for (int round = 0; round < 4; ++round) {
        Pair p(GetParam());
        p.sheet = random_sheet(rng, kSheetSizes[round]);
        p.rig.write("symbols.bmp", p.sheet);
        for (std::uint8_t model : {1, 2, 3, 4, 5, 6, 7, 8, 10}) {
            p.identify(model);
            p.expect_same("identification");
            // At n = 0 the canvas is new while the bytes are old, so a renderer judging by the
            // bytes alone would leave it blank.
            for (int n = 0; n < 6; ++n) {
                // The first reply after an identification brings the bytes the previous model showed last.
                if (n > 0) p.same_reply(rng);
                p.rig.r.draw_remote_disp(model, p.rig.rx_frame);
                p.ref.draw_remote_disp(model);
                p.expect_same("reply");
                p.rig.r.draw_remote_disp(model, p.rig.rx_frame);
                p.ref.draw_remote_disp(model);
                p.expect_same("same bytes again");
            }
        }
    }
}

TEST_P(PixelIdentity, GraphicTransfer) {
    std::mt19937 rng(99 + static_cast<unsigned>(GetParam()));
    for (int round = 0; round < 3; ++round) {
        Pair p(GetParam());
        p.zbx = random_sheet(rng, kZbxSizes[round]);
        p.rig.write("Sym_zbx4.bmp", p.zbx);
        p.identify(9);
        int again = 0; // replies still to come with the same bytes
        for (int n = 0; n < 400; ++n) {
            if (again > 0) {
                --again;
            } else {
                p.same_reply(rng);
                // About one fresh reply in eight is kept for 4 to 9 more steps, enough for pages 9
                // and 10 to come round again with the same text.
                if (rng() % 8 == 0) again = 4 + static_cast<int>(rng() % 6);
            }
            const int roll = static_cast<int>(rng() % 100);
            const int wanted = p.rig.s.page_no + 1;
            // Rolls 0 to 79 send the wanted page without a marker, 80 to 87 give it a random
            // marker, and the rest keep this random byte.
            std::uint8_t field = static_cast<std::uint8_t>(rng());
            if (roll < 80)
                field = static_cast<std::uint8_t>(wanted);
            else if (roll < 88)
                field = static_cast<std::uint8_t>(((rng() % 16) << 4) | wanted);
            p.rig.rx_frame[3] = p.ref_state.rx_frame[3] = field;
            if (rng() % 20 == 0) p.rig.s.xor_view = p.ref_state.xor_view = !p.rig.s.xor_view;
            p.rig.r.accept_page(p.rig.rx_frame);
            p.ref.accept_page();
            p.expect_same("page");
        }
    }
}

TEST_P(PixelIdentity, StrayCallsOnAnyCanvas) {
    std::mt19937 rng(7 + static_cast<unsigned>(GetParam()));
    Pair p(GetParam());
    p.sheet = random_sheet(rng, {65, 128});
    p.zbx = random_sheet(rng, {96, 128});
    p.rig.write("symbols.bmp", p.sheet);
    p.rig.write("Sym_zbx4.bmp", p.zbx);
    // The canvases come in four sizes; 0 and 11 are no display models and get the 480 by 128
    // default. One Pair serves them all, so state carries over from model to model.
    for (std::uint8_t model : {1, 5, 9, 10, 0, 11}) {
        p.identify(model);
        for (int n = 0; n < 60; ++n) {
            p.same_reply(rng);
            const auto b = [&] { return static_cast<std::uint8_t>(rng() % 3 == 0 ? rng() : rng() % 20); };
            switch (rng() % 7) {
            case 0: {
                const std::uint8_t m = static_cast<std::uint8_t>(rng() % 12);
                p.rig.r.draw_remote_disp(m, p.rig.rx_frame);
                p.ref.draw_remote_disp(m);
                break;
            }
            case 1: {
                // Drawn once into variables so that both sides get the same values in a fixed
                // order; the order in which call arguments are evaluated is unspecified.
                const std::uint8_t m = static_cast<std::uint8_t>(rng() % 12), c = b(), r = b(), dc = b(),
                                   dr = b();
                p.rig.r.disp_symbol(m, c, r, dc, dr);
                p.ref.disp_symbol(m, c, r, dc, dr);
                break;
            }
            case 2: {
                const std::uint8_t L = static_cast<std::uint8_t>(rng() % 10);
                p.rig.r.draw_zbx4_line(L, p.rig.rx_frame);
                p.ref.draw_zbx4_line(L);
                break;
            }
            case 3: {
                const std::uint8_t c = b(), r = b(), tc = b(), tr = b();
                p.rig.r.disp_symbol_zbx4(c, r, tc, tr);
                p.ref.disp_symbol_zbx4(c, r, tc, tr);
                break;
            }
            case 4:
                p.rig.r.Draw_zbx4_screen();
                p.ref.Draw_zbx4_screen();
                break;
            default: {
                const std::uint8_t field = static_cast<std::uint8_t>(rng());
                p.rig.rx_frame[3] = p.ref_state.rx_frame[3] = field;
                // Forces page_no to as much as 10, a value a transfer does not leave behind, since
                // page 10 ends at 8.
                p.rig.s.page_no = p.ref_state.page_no = static_cast<std::uint8_t>(rng() % 11);
                p.rig.r.accept_page(p.rig.rx_frame);
                p.ref.accept_page();
                break;
            }
            }
            // The reference publishes only through draw_remote_disp; compare the live canvases.
            ASSERT_EQ(p.rig.r.canvas(), p.ref.canvas) << "model " << int(model) << " step " << n;
            ASSERT_TRUE(p.rig.s.screen_buf == p.ref_state.screen_buf);
        }
        p.expect_same("end");
    }
}

// The picture keeps no copy, the last one, or the last two (both buffers held).
INSTANTIATE_TEST_SUITE_P(PictureHolds, PixelIdentity, ::testing::Values(0, 1, 2));

} // namespace
