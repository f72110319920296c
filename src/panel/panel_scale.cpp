/*
 * Converts between the unscaled panel and the screen with a percentage: coordinates, sizes and
 * boxes are multiplied, points are mapped back, and images are enlarged by repeating pixels or by
 * smooth resampling. Points, sizes and boxes go through the one `scaled(int)`, so they share its
 * rounding. Both `scale_dots` functions choose an output size and a rule from output pixel to
 * drawing pixel, and `repeat_pixels` copies by that rule. No state is kept between calls; where
 * the percentage is a divisor it must be above zero.
 */
#include "panel_scale.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace zenir {

int nearest_scale_step(double screen_factor) {
    const double percent = screen_factor * 100.0;
    int best = kScaleSteps.front();
    // The steps ascend and `<=` lets a later one win a tie: a factor of 1.25 is 125 %, 25 away
    // from both 100 and 150, and gives 150.
    for (int step : kScaleSteps)
        if (std::abs(step - percent) <= std::abs(best - percent)) best = step;
    return best;
}

int next_scale_step(int percent, int direction) {
    const auto* it = std::find(kScaleSteps.begin(), kScaleSteps.end(), percent);
    // A percentage that is not a step restarts at 100, whatever the direction.
    if (it == kScaleSteps.end()) return kScaleSteps.front();
    if (direction > 0 && it + 1 != kScaleSteps.end()) return *(it + 1);
    if (direction < 0 && it != kScaleSteps.begin()) return *(it - 1);
    return percent;
}

int valid_scale_step(int percent, int fallback) {
    return std::find(kScaleSteps.begin(), kScaleSteps.end(), percent) != kScaleSteps.end() ? percent
                                                                                           : fallback;
}

int scaled(int v, int percent) {
    // Rounded down for both signs, so that an edge and the next pixel's edge keep their order.
    const long long p = static_cast<long long>(v) * percent;
    // Division truncates towards zero, so negatives are rounded by hand: -5 at 150 % is -750, and
    // -((750 + 99) / 100) gives -8, not -7.
    return static_cast<int>(p >= 0 ? p / 100 : -((-p + 99) / 100));
}

QPoint scaled(QPoint p, int percent) {
    return {scaled(p.x(), percent), scaled(p.y(), percent)};
}

QSize scaled(QSize s, int percent) {
    return {scaled(s.width(), percent), scaled(s.height(), percent)};
}

QRect scaled(const QRect& r, int percent) {
    const QPoint top_left = scaled(r.topLeft(), percent);
    // The far edge is scaled, not the width. At 150 % the one-pixel boxes at x = 0 and x = 1
    // become 0 to 1 and 1 to 3: unequal widths, but no gap. QRect's own bottomRight() lies one
    // pixel short of that edge, hence the sum.
    const QPoint bottom_right = scaled(r.topLeft() + QPoint(r.width(), r.height()), percent);
    return {top_left, QSize(bottom_right.x() - top_left.x(), bottom_right.y() - top_left.y())};
}

QPoint unscaled(QPoint p, int percent) {
    // Rounds down like `scaled`: at 150 % a 4 becomes 400 / 150 = 2, and -1 becomes -(249 / 150) =
    // -1 instead of 0.
    const auto down = [percent](int v) {
        const long long n = static_cast<long long>(v) * 100;
        return static_cast<int>(n >= 0 ? n / percent : -((-n + percent - 1) / percent));
    };
    return {down(p.x()), down(p.y())};
}

namespace {

// The drawing pixel that an output column or row shows.
using Source = std::function<int(int)>;

QImage repeat_pixels(const QImage& drawing, int w, int h, const Source& source_x, const Source& source_y) {
    // RGB32 stores a pixel as one QRgb, which the casts of the scan lines below depend on.
    const QImage src = drawing.convertToFormat(QImage::Format_RGB32);
    QImage out(w, h, QImage::Format_RGB32);
    // The source column is the same for every row, so it is worked out once. The clamp matters
    // when a size was rounded up twice: 3 pixels at 150 % and ratio 1.5 give 5, then 8, and output
    // 7 would ask for drawing pixel 3.
    std::vector<int> column(static_cast<std::size_t>(w));
    for (int x = 0; x < w; ++x)
        column[static_cast<std::size_t>(x)] = std::min(source_x(x), src.width() - 1);
    for (int y = 0; y < h; ++y) {
        const auto* in =
            reinterpret_cast<const QRgb*>(src.constScanLine(std::min(source_y(y), src.height() - 1)));
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = in[column[static_cast<std::size_t>(x)]];
    }
    return out;
}

} // namespace

QSize scaled_up(QSize s, int percent) {
    // Rounded up, so that the last column and row of the drawing still show.
    return {(s.width() * percent + 99) / 100, (s.height() * percent + 99) / 100};
}

QImage scale_dots(const QImage& drawing, int percent) {
    if (drawing.isNull() || percent == 100) return drawing;
    const QSize size = scaled_up(drawing.size(), percent);
    // At 150 % outputs 0 to 5 show drawing pixels 0, 0, 1, 2, 2, 3, so each pair of drawing pixels
    // fills exactly three.
    const Source source = [percent](int v) { return v * 100 / percent; };
    return repeat_pixels(drawing, size.width(), size.height(), source, source);
}

QImage scale_dots(const QImage& drawing, int percent, double device_ratio) {
    if (device_ratio == 1.0 || drawing.isNull()) return scale_dots(drawing, percent);
    const double factor = percent / 100.0 * device_ratio;
    const auto device = [device_ratio](int logical) {
        // The allowance stops a product that floating point leaves just above a whole number from
        // adding an extra pixel.
        return static_cast<int>(std::ceil(logical * device_ratio - 1e-9));
    };
    const QSize size = scaled_up(drawing.size(), percent);
    const int w = device(size.width()), h = device(size.height());
    // The small allowance keeps a pixel that starts exactly at a drawing pixel's edge on that pixel.
    const Source source = [factor](int v) { return static_cast<int>(std::floor(v / factor + 1e-9)); };
    return repeat_pixels(drawing, w, h, source, source);
}

QImage scale_smooth(const QImage& picture, int percent) {
    if (picture.isNull() || percent == 100) return picture;
    return picture.scaled(scaled(picture.size(), percent), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace zenir
