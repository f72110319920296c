#include "window_placement.h"

#include <algorithm>

namespace zenir {

namespace {

// Start of a span of `length` that begins at `start`, shifted the least into [low, high).
int into_span(int start, int length, int low, int high) {
    return std::max(low, std::min(start, high - length));
}

} // namespace

QPoint on_screen_position(const QRect& frame, const QRect& area) {
    return {into_span(frame.left(), frame.width(), area.left(), area.left() + area.width()),
            into_span(frame.top(), frame.height(), area.top(), area.top() + area.height())};
}

} // namespace zenir
