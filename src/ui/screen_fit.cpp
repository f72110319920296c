/*
 * Shrinks a window to its screen's available area, then moves it there, counting the frame in both
 * steps.
 */
#include "screen_fit.h"

#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace zenir {

namespace {

// Start of a span of `length` from `start`, moved the least into [low, low + room).
int into(int start, int length, int low, int room) {
    // The outer max wins when the span exceeds the room, so its start stays in view: start 900,
    // length 300, low 0, room 1000 gives 700; length 1200 gives 0.
    return std::max(low, std::min(start, low + room - length));
}

} // namespace

void keep_within_screen(QWidget& window) {
    const QScreen* screen = window.screen();
    if (screen == nullptr) return;
    const QRect area = screen->availableGeometry();
    const QSize frame = window.frameGeometry().size() - window.size();
    const QSize size = window.size().boundedTo(area.size() - frame).expandedTo(window.minimumSize());
    if (size != window.size()) window.resize(size);
    const QPoint at = window.frameGeometry().topLeft();
    const QPoint to(into(at.x(), size.width() + frame.width(), area.left(), area.width()),
                    into(at.y(), size.height() + frame.height(), area.top(), area.height()));
    if (to != at) window.move(to);
}

} // namespace zenir
