/*
 * Moves the window by the pointer's whole travel since the press, not step by step, so rounding
 * does not add up during a drag.
 */
#include "window_drag.h"

#include <QWidget>

namespace zenir {

void WindowDrag::press(const QPointF& screen_pos) {
    dragging = 1;
    drag_cursor_x = qRound(screen_pos.x());
    drag_cursor_y = qRound(screen_pos.y());
    drag_left = window_.x();
    drag_top = window_.y();
}

void WindowDrag::move(const QPointF& screen_pos) {
    if (dragging != 1) return;
    const int x = qRound(screen_pos.x()), y = qRound(screen_pos.y());
    window_.move(x + drag_left - drag_cursor_x, y + drag_top - drag_cursor_y);
}

} // namespace zenir
