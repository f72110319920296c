#pragma once
// Where a window goes so that it lies wholly on its screen.

#include <QPoint>
#include <QRect>

namespace zenir {

// Top-left corner for a window whose frame is `frame` so that it lies wholly inside `area`, moved the least
// distance: a frame inside the area stays where it is; one bigger than the area keeps to its top-left corner.
QPoint on_screen_position(const QRect& frame, const QRect& area);

} // namespace zenir
