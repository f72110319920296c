#pragma once
// Where a window goes so that it lies wholly on its screen, and where a further panel goes beside the others.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>
#include <vector>

namespace zenir {

// Top-left corner for a window whose frame is `frame` so that it lies wholly inside `area`, moved the least
// distance: a frame inside the area stays where it is; one bigger than the area keeps to its top-left corner.
QPoint on_screen_position(const QRect& frame, const QRect& area);

// Top-left corner for a new panel whose frame has `size`, beside the panels whose frames are `panels` (the
// main panel first): the first place right of, below, left of or above a panel, in the panels' order, that
// lies wholly inside `area` and covers no panel. Where there is none it goes a step down and right of the
// last panel, and with no panel at all into the middle of the area; never off the area (a panel bigger than
// the area keeps to its top-left corner).
QPoint beside_position(QSize size, const std::vector<QRect>& panels, const QRect& area);

// A panel takes its size with its model, so panels placed side by side may come to cover each other: where a
// panel whose frame is `frame` covers one of `others`, the place beside them it moves to; nullopt when it
// covers none.
std::optional<QPoint> apart_position(const QRect& frame, const std::vector<QRect>& others, const QRect& area);

} // namespace zenir
