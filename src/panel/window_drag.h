#pragma once
// Dragging the frameless main window: a mouse button down on the panel starts it, every move puts the
// window where the pointer has taken it, the button's release ends it.

#include <QPointF>
#include <cstdint>

class QWidget;

namespace zenir {

class WindowDrag {
public:
    explicit WindowDrag(QWidget& window) : window_(window) {}

    // Positions are the pointer's in screen coordinates, whichever control reports them.
    void press(const QPointF& screen_pos);
    void move(const QPointF& screen_pos);
    void release() { dragging = 0; }

    // A button went down on the panel and is not yet released; the pointer's and the window's screen
    // positions at that moment.
    std::uint8_t dragging = 0;
    std::int32_t drag_cursor_x = 0, drag_cursor_y = 0;
    std::int32_t drag_left = 0, drag_top = 0;

private:
    QWidget& window_;
};

} // namespace zenir
