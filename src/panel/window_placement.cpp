#include "window_placement.h"

#include <algorithm>
#include <array>

namespace zenir {

namespace {

// Start of a span of `length` that begins at `start`, shifted the least into [low, high).
int into_span(int start, int length, int low, int high) {
    return std::max(low, std::min(start, high - length));
}

// How far down and right a panel goes from the last one when no place beside the panels is free.
constexpr QPoint kCascadeStep{32, 32};

bool free_place(const QRect& place, const std::vector<QRect>& panels, const QRect& area) {
    return area.contains(place) &&
           std::none_of(panels.begin(), panels.end(), [&](const QRect& p) { return p.intersects(place); });
}

} // namespace

QPoint on_screen_position(const QRect& frame, const QRect& area) {
    return {into_span(frame.left(), frame.width(), area.left(), area.left() + area.width()),
            into_span(frame.top(), frame.height(), area.top(), area.top() + area.height())};
}

QPoint beside_position(QSize size, const std::vector<QRect>& panels, const QRect& area) {
    if (panels.empty())
        return on_screen_position(QRect(area.center() - QPoint(size.width() / 2, size.height() / 2), size),
                                  area);
    for (const QRect& p : panels) {
        const std::array<QPoint, 4> beside = {
            QPoint(p.left() + p.width(), p.top()),     // right
            QPoint(p.left(), p.top() + p.height()),    // below
            QPoint(p.left() - size.width(), p.top()),  // left
            QPoint(p.left(), p.top() - size.height()), // above
        };
        for (const QPoint& at : beside)
            if (free_place(QRect(at, size), panels, area)) return at;
    }
    return on_screen_position(QRect(panels.back().topLeft() + kCascadeStep, size), area);
}

std::optional<QPoint> apart_position(const QRect& frame, const std::vector<QRect>& others,
                                     const QRect& area) {
    if (std::none_of(others.begin(), others.end(), [&](const QRect& r) { return r.intersects(frame); }))
        return std::nullopt;
    return beside_position(frame.size(), others, area);
}

} // namespace zenir
