#pragma once
// Where a window goes so that it lies wholly on its screen, and where the panels go beside each other and
// beside the program's other windows.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>
#include <vector>

namespace zenir {

// The top band of a panel that a panel laid over it leaves uncovered: a framed window's title bar, a
// frameless panel's control strip (5 pixels from the top, 32 high) and the top of its picture.
inline constexpr int kCaptionBand = 40;
// How far down and right a panel goes from the one before when panels must cover each other.
inline constexpr QPoint kCascadeStep{kCaptionBand, kCaptionBand};

// Top-left corner for a window whose frame is `frame` so that it lies wholly inside `area`, moved the least
// distance: a frame inside the area stays where it is; one bigger than the area keeps to its top-left corner.
QPoint on_screen_position(const QRect& frame, const QRect& area);

// Top-left corner for a new panel whose frame has `size`, beside the panels `taken` (the main panel first)
// and the windows `kept_clear` (the program's other windows: the search window, the replay bar), never off
// `area`:
// - a place that covers none of them, in the main panel's row first (right of it, then left), then in the
//   rows nearest to it;
// - where the area has no such room, cascaded: a step down and right from the area's top-left corner, at
//   the first place whose panel covers no panel's top band and none of `kept_clear`, so that every caption
//   stays in sight;
// - with nothing taken, the middle of the area. A panel bigger than the area keeps to its top-left corner.
QPoint beside_position(QSize size, const std::vector<QRect>& taken, const QRect& area,
                       const std::vector<QRect>& kept_clear = {});

// A panel takes its size with its model, so panels placed side by side may come to cover each other: where a
// panel whose frame is `frame` covers one of `others`, the place beside them it moves to; nullopt when it
// covers none.
std::optional<QPoint> apart_position(const QRect& frame, const std::vector<QRect>& others, const QRect& area,
                                     const std::vector<QRect>& kept_clear = {});

// Top-left corners for panels of `sizes` laid out side by side with none covering another, the first (the
// main panel) top left: in rows, left to right, a new row below the row above once the area's width is used;
// where rows do not fit the area, in columns, top to bottom. The whole block is centred in the area. Nullopt
// when neither fits.
std::optional<std::vector<QPoint>> tiled_positions(const std::vector<QSize>& sizes, const QRect& area);

// A panel and a bar below it, both on `area`: the bar lies right under the panel's left edge; where the area
// has no room below the panel, the panel moves up for it. Where the area is lower than both, the bar keeps to
// the area's bottom edge and the panel to its top.
struct PanelAndBar {
    QPoint panel;
    QPoint bar;
};
PanelAndBar bar_below(const QRect& panel, QSize bar, const QRect& area);

// Where a remembered frame goes on the screens there are now: wholly on the available area of the screen
// that holds its centre, or of the screen it overlaps most, or else of `fallback`.
QPoint restored_position(const QRect& remembered, const std::vector<QRect>& areas, const QRect& fallback);

} // namespace zenir
