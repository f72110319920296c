// Metal plate of model 10 (Image9): framed display, four round keys in a diamond, plain lower part
// for the clock panel.
#include "paint_kit.h"
#include "panel_geometry.h"
#include "pictures.h"

#include <cstdint>

namespace zenir::art {

namespace {

// Fine horizontal brush marks; a fixed seed keeps the picture the same on every run.
void brush_metal(QPainter& p, const QRect& r) {
    std::uint32_t seed = 0x2545F491u;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int y = r.top(); y <= r.bottom(); ++y) {
        int x = r.left() + static_cast<int>(next() % 40);
        while (x < r.right()) {
            const int len = 20 + static_cast<int>(next() % 140);
            const bool light = (next() & 1u) != 0;
            p.setPen(light ? QColor(255, 255, 255, 14) : QColor(0, 0, 0, 10));
            p.drawLine(x, y, qMin(x + len, r.right()), y);
            x += len + static_cast<int>(next() % 60);
        }
    }
    p.restore();
}

} // namespace

QImage image9() {
    const QSize size = panel_geometry::kImage9Size;
    QImage img = blank(size.width(), size.height(), kMetalPlate);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    fill_surface(p, QRectF(0, 0, 750, 804), kMetalPlate);
    brush_metal(p, QRect(0, 0, 750, 804));
    // Plate edge: light top-left, dark bottom-right.
    p.setPen(QPen(kMetalPlate.lighter(112), 2));
    p.drawLine(QPointF(1, 1), QPointF(748, 1));
    p.drawLine(QPointF(1, 1), QPointF(1, 802));
    p.setPen(QPen(kMetalPlate.darker(140), 2));
    p.drawLine(QPointF(1, 803), QPointF(749, 803));
    p.drawLine(QPointF(749, 1), QPointF(749, 803));

    for (const QPointF c : {QPointF(30, 30), QPointF(720, 30), QPointF(30, 774), QPointF(720, 774)})
        draw_screw(p, c, 10);

    draw_logo(p, QRectF(166, 46, 30, 30), QColor(60, 64, 70), QColor(206, 30, 38));
    draw_engraved_text(p, QRectF(204, 44, 300, 34), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("ЗЕНИР"),
                       sans(24, true), QColor(60, 64, 70), QColor(255, 255, 255, 190));

    // Black frame of the display with a soft shadow on the plate.
    const QRectF frame(166, 94, 444, 163);
    draw_shadow(p, frame, 6, 4, 80);
    QLinearGradient fg(frame.topLeft(), frame.bottomLeft());
    fg.setColorAt(0, QColor(46, 48, 52));
    fg.setColorAt(1, QColor(12, 12, 14));
    p.setPen(QPen(QColor(0, 0, 0), 1));
    p.setBrush(fg);
    p.drawRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    draw_display_window(p, panel_geometry::kImage9Window, 4, QColor(20, 20, 22));

    // Four round keys in a diamond.
    for (const QPointF c : {QPointF(623, 338), QPointF(562, 399), QPointF(684, 399), QPointF(623, 461)})
        draw_round_key(p, c, 25);
    return img;
}

} // namespace zenir::art
