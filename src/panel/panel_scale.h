#pragma once
// The panel's scale: 100, 150, 200 or 300 %. Every place and size of the panel is multiplied by it; the
// display's dots are enlarged by repeating pixels (each dot becomes the same whole number of screen pixels,
// since a dot is 4 or 2 pixels of the drawing), the panel pictures and key faces are resampled smoothly, and
// points on the panel are mapped back to the unscaled panel for the strip's zones.

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <array>

namespace zenir {

inline constexpr std::array<int, 4> kScaleSteps{100, 150, 200, 300};

// The step nearest to a screen's scale factor (1.0 = 96 dpi); halfway goes up.
int nearest_scale_step(double screen_factor);
// The next larger (direction > 0) or smaller step; the end steps stay.
int next_scale_step(int percent, int direction);
// A stored or typed value that is one of the steps; otherwise `fallback`.
int valid_scale_step(int percent, int fallback);

// Coordinates and sizes on the scaled panel. Edges are scaled, so boxes that touch stay touching.
int scaled(int v, int percent);
QPoint scaled(QPoint p, int percent);
QSize scaled(QSize s, int percent);
QRect scaled(const QRect& r, int percent);
// A point on the scaled panel as a point of the unscaled panel (the pixel it lies in).
QPoint unscaled(QPoint p, int percent);

// A size scaled and rounded up: the size of the scaled display.
QSize scaled_up(QSize s, int percent);
// The display's drawing at the scale: screen pixel (x, y) shows drawing pixel (x * 100 / percent, y * 100 /
// percent), rounded down. No pixel is blended.
QImage scale_dots(const QImage& drawing, int percent);
// The same for a screen of `device_ratio` device pixels to a screen pixel (a system scale factor): the image
// in device pixels, device pixel x showing drawing pixel x / (percent / 100 * device_ratio), rounded down, so
// that every dot is a block of whole device pixels. Its size is the scaled size times the ratio, rounded up.
QImage scale_dots(const QImage& drawing, int percent, double device_ratio);
// A picture resampled smoothly to its scaled size.
QImage scale_smooth(const QImage& picture, int percent);

} // namespace zenir
