// Display repaint times, each including the publication of the drawing to the picture, which keeps its copy
// until the next one arrives.
#include "display_renderer.h"
#include "link_state.h"

#include <benchmark/benchmark.h>
#include <random>

using namespace zenir;

namespace {

struct Bench {
    DisplayRenderer r;
    Frame reply{};
    QImage picture;

    explicit Bench(std::uint8_t model) {
        r.set_sheet_dir(QStringLiteral(ZENIR_ASSETS_DIR));
        r.on_publish = [this](const QImage& img) { picture = img; };
        r.identified(model);
        r.load_symbols();
        std::mt19937 rng(5);
        for (std::size_t i = 3; i < 256; ++i)
            reply[i] = static_cast<std::uint8_t>(rng());
    }
};

// Each iteration changes the first character (page 10: the first code of text row 4), since a reply with the
// same bytes as the drawing on the canvas is not drawn again.
void character_repaint(benchmark::State& state, std::uint8_t model) {
    Bench b(model);
    for (auto _ : state) {
        b.reply[4] ^= 1;
        b.r.draw_remote_disp(model, b.reply);
        benchmark::DoNotOptimize(b.picture.constBits());
    }
}

void BM_Repaint2x16(benchmark::State& state) {
    character_repaint(state, 1);
}
void BM_Repaint4x20(benchmark::State& state) {
    character_repaint(state, 5);
}

void BM_GraphicPage(benchmark::State& state) {
    Bench b(9);
    for (auto _ : state) {
        b.r.state().page_no = 4;
        b.r.draw_remote_disp(9, b.reply);
        benchmark::DoNotOptimize(b.picture.constBits());
    }
}

// Text page 10: text rows 4-7 into the screen buffer and the whole 240 x 64 repaint.
void BM_FullRepaintPage10(benchmark::State& state) {
    Bench b(9);
    for (auto _ : state) {
        b.r.state().page_no = 10;
        b.reply[6] ^= 1;
        b.r.draw_remote_disp(9, b.reply);
        benchmark::DoNotOptimize(b.picture.constBits());
    }
}

} // namespace

BENCHMARK(BM_Repaint2x16)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Repaint4x20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GraphicPage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullRepaintPage10)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
