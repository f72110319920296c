// The panel's scale steps and the arithmetic of the scaled panel: dots repeated whole, boxes scaled at their
// edges, points mapped back to the unscaled panel.
#include "panel_scale.h"

#include <gtest/gtest.h>

using namespace zenir;

namespace {

TEST(PanelScale, StepsFromTheScreenAndByKey) {
    const std::pair<double, int> nearest[] = {{0.75, 100}, {1.0, 100}, {1.24, 100}, {1.25, 150}, {1.5, 150},
                                              {1.75, 200}, {2.0, 200}, {2.49, 200}, {2.5, 300},  {4.0, 300}};
    for (auto [factor, step] : nearest)
        EXPECT_EQ(nearest_scale_step(factor), step) << factor;
    const std::tuple<int, int, int> next[] = {{100, +1, 150}, {150, +1, 200}, {200, +1, 300}, {300, +1, 300},
                                              {300, -1, 200}, {150, -1, 100}, {100, -1, 100}, {120, +1, 100}};
    for (auto [from, direction, to] : next)
        EXPECT_EQ(next_scale_step(from, direction), to) << from << " " << direction;
    EXPECT_EQ(valid_scale_step(200, 100), 200);
    EXPECT_EQ(valid_scale_step(175, 150), 150);
}

TEST(PanelScale, BoxesScaleAtTheirEdgesAndPointsMapBack) {
    EXPECT_EQ(scaled(QRect(74, 215, 62, 62), 150), QRect(111, 322, 93, 93));
    EXPECT_EQ(scaled(QRect(75, 215, 62, 62), 150), QRect(112, 322, 93, 93));
    EXPECT_EQ(scaled(QRect(313, 214, 62, 62), 200), QRect(626, 428, 124, 124));
    EXPECT_EQ(scaled(QSize(504, 464), 300), QSize(1512, 1392));
    // Two boxes side by side stay side by side at every step.
    for (int p : kScaleSteps)
        EXPECT_EQ(scaled(QRect(0, 0, 23, 5), p).right() + 1, scaled(QRect(23, 0, 20, 5), p).left()) << p;
    const std::tuple<QPoint, int, QPoint> back[] = {{{0, 0}, 150, {0, 0}},      {{2, 2}, 150, {1, 1}},
                                                    {{3, 4}, 150, {2, 2}},      {{41, 39}, 200, {20, 19}},
                                                    {{269, 62}, 300, {89, 20}}, {{-1, -3}, 200, {-1, -2}}};
    for (auto [p, percent, q] : back)
        EXPECT_EQ(unscaled(p, percent), q) << p.x() << "," << p.y() << " at " << percent;
}

// Every pixel of the drawing becomes a block at the scaled place; at 150 % a dot of 4 or 2 pixels becomes
// 6 or 3 screen pixels wherever it starts, and no colour is blended.
TEST(PanelScale, DotsAreRepeatedWholeWithoutBlending) {
    QImage drawing(23, 9, QImage::Format_RGB32);
    for (int y = 0; y < drawing.height(); ++y)
        for (int x = 0; x < drawing.width(); ++x)
            drawing.setPixel(x, y, qRgb(x * 10, y * 20, (x + y) % 2 ? 255 : 0));
    EXPECT_EQ(scale_dots(drawing, 100), drawing);
    for (int percent : {150, 200, 300}) {
        const QImage big = scale_dots(drawing, percent);
        ASSERT_EQ(big.size(), QSize((23 * percent + 99) / 100, (9 * percent + 99) / 100)) << percent;
        for (int y = 0; y < big.height(); ++y)
            for (int x = 0; x < big.width(); ++x)
                ASSERT_EQ(big.pixel(x, y), drawing.pixel(x * 100 / percent, y * 100 / percent))
                    << x << "," << y << " at " << percent;
    }
    // Dots of 4 pixels starting at any column: always 6 screen pixels at 150 %.
    QImage dots(23, 1, QImage::Format_RGB32);
    dots.fill(Qt::white);
    for (int start : {0, 5, 10, 15}) // odd and even starts
        for (int x = start; x < start + 4; ++x)
            dots.setPixel(x, 0, qRgb(0, 0, 0));
    const QImage wide = scale_dots(dots, 150);
    for (int start : {0, 5, 10, 15}) {
        int black = 0;
        for (int x = start * 3 / 2 - 1; x <= (start + 4) * 3 / 2; ++x)
            black += x >= 0 && wide.pixel(x, 0) == qRgb(0, 0, 0);
        EXPECT_EQ(black, 6) << start;
    }
    const QImage doubled = scale_dots(dots, 200);
    for (int x = 0; x < doubled.width(); ++x)
        EXPECT_EQ(doubled.pixel(x, 0), dots.pixel(x / 2, 0));
}

TEST(PanelScale, PicturesResampledToTheirScaledSize) {
    QImage picture(504, 464, QImage::Format_RGB32);
    picture.fill(qRgb(200, 210, 205));
    for (int percent : kScaleSteps) {
        const QImage out = scale_smooth(picture, percent);
        EXPECT_EQ(out.size(), scaled(picture.size(), percent));
        EXPECT_EQ(out.pixel(out.width() / 2, out.height() / 2) & 0xFFFFFF, 0xC8D2CDu);
    }
}

} // namespace
