/*
 * Paints two small controls by hand: a button with a centred picture and a two-colour bevel, and a
 * grey rectangle with a black outline. The button draws from its press and hover state at that
 * moment, so a new face or a crossing pointer only has to request an update.
 */
#include "panel_widgets.h"

#include <QPainter>

namespace zenir {

KeyButton::KeyButton(const QString& name, const QPixmap& face, bool flat, QWidget* parent)
    : QAbstractButton(parent), face_(face), flat_(flat) {
    setObjectName(name);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
}

void KeyButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = rect();
    const bool down = isDown();
    // The face moves one pixel right and down while the bevel's colours swap, which makes the
    // button look pressed.
    const int shift = down ? 1 : 0;
    if (!face_.isNull()) {
        const QPoint at((r.width() - face_.width()) / 2 + shift, (r.height() - face_.height()) / 2 + shift);
        p.drawPixmap(at, face_);
    }
    if (flat_ && !underMouse() && !down) return;
    const QColor light(255, 255, 255), dark(64, 64, 64);
    p.setPen(down ? dark : light);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(down ? light : dark);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}

ShapeRect::ShapeRect(const QString& name, QWidget* parent) : QWidget(parent) {
    setObjectName(name);
}

void ShapeRect::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(Qt::black);
    p.setBrush(QColor(192, 192, 192));
    // A one-pixel outline reaches one pixel past the rectangle given, so without the reduction its
    // right and bottom lines would fall outside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace zenir
