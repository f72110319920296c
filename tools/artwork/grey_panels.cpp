// Light grey panels: Image5 (model 7), Image7 (model 8) and Image8 (model 9, graphic display).
#include "paint_kit.h"
#include "panel_geometry.h"
#include "pictures.h"

#include <QPainterPath>

namespace zenir::art {

namespace {

namespace g = panel_geometry;

const QColor kBacking(150, 155, 161);
const QColor kInk(44, 48, 54);

void draw_backing(QPainter& p, const QPainterPath& shape) {
    p.save();
    const QRectF r = shape.boundingRect();
    // Drop shadow one pixel down-right, then the raised backing itself.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawPath(shape.translated(1.5, 2));
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, kBacking.lighter(108));
    g.setColorAt(1, kBacking.darker(106));
    p.setPen(QPen(kBacking.darker(135), 1));
    p.setBrush(g);
    p.drawPath(shape);
    p.restore();
}

QPainterPath rounded(const QRectF& r, qreal radius) {
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

void draw_band(QPainter& p, const QRectF& band) {
    QLinearGradient g(band.topLeft(), band.bottomLeft());
    g.setColorAt(0.0, kBandGrey.lighter(125));
    g.setColorAt(0.05, kBandGrey);
    g.setColorAt(0.95, kBandGrey.darker(105));
    g.setColorAt(1.0, kBandGrey.darker(140));
    p.fillRect(band, g);
}

void draw_family_name(QPainter& p, const QRectF& r, int px) {
    draw_engraved_text(p, r, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("ЗЕНИР"), sans(px, true), kInk,
                       QColor(255, 255, 255, 200));
}

// Image7 and Image8: the same panel with a narrower or wider display window.
QImage wide_panel(const QRect& window) {
    QImage img = blank(g::kWideSize.width(), g::kWideSize.height(), kSurround);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // Surround: faint gradient and four mounting screws.
    fill_surface(p, QRectF(0, 0, 900, 523), kSurround);
    for (const QPointF c : {QPointF(30, 62), QPointF(870, 62), QPointF(30, 461), QPointF(870, 461)})
        draw_screw(p, c, 8);

    const QRectF panel(60, 15, 781, 494);
    draw_shadow(p, panel, 8, 4, 90);
    fill_surface(p, panel, kLightPanel, 8);
    p.setPen(QPen(kLightPanel.lighter(110), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(panel.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);

    draw_logo(p, QRectF(80, 23, 34, 34), kInk, QColor(206, 30, 38));
    p.setFont(sans(13, true));
    p.setPen(kInk);
    p.drawText(QRectF(122, 23, 200, 34), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("автоматика"));
    // The control strip appears in the top right corner; the name stays clear of it.
    draw_family_name(p, QRectF(490, 20, 300, 40), 28);

    draw_band(p, QRectF(60, 62, 781, 181));
    draw_display_window(p, window, 7, QColor(40, 44, 50));

    // Left: upright bar with ПУСК and СТОП.
    const QRect start = g::kWideStart;
    const QRect stop = g::kWideStop;
    draw_backing(p, rounded(QRectF(start.united(stop)).adjusted(-16, -16, 16, 16), 8));
    // Right: 3 rows of 6 keys.
    const QRect block = g::wide_key_box(0, 0).united(g::wide_key_box(5, 2));
    draw_backing(p, rounded(QRectF(block).adjusted(-14, -12, 14, 12), 8));

    draw_key_square(p, start, kBacking);
    draw_key_square(p, stop, kBacking);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 6; ++column)
            draw_key_square(p, g::wide_key_box(column, row), kBacking);
    return img;
}

} // namespace

QImage image5() {
    QImage img = blank(g::kImage5Size.width(), g::kImage5Size.height(), kPanelGrey);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    fill_surface(p, QRectF(0, 0, 530, 498), kPanelGrey);
    p.setPen(QPen(kPanelGrey.darker(140), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(1, 1, 528, 496));

    // Logo and name below the plain lines band.
    draw_logo(p, QRectF(16, kLinesBandHeight, 20, 20), kInk, QColor(206, 30, 38));
    draw_family_name(p, QRectF(110, kLinesBandHeight - 1, 310, 22), 20);

    draw_band(p, QRectF(0, 46, 530, 180));
    draw_display_window(p, g::kImage5Window, 7, QColor(40, 44, 50));

    const auto& [start, stop, left, up, down, right] = g::kImage5Keys;

    const QRectF bar = QRectF(start.united(stop)).adjusted(-16, -16, 16, 16);
    draw_backing(p, rounded(bar, 8));

    // Cross-shaped backing: a vertical and a horizontal arm merged into one outline.
    QPainterPath cross = rounded(QRectF(up.united(down)).adjusted(-10, -26, 10, 26), 10);
    cross = cross.united(rounded(QRectF(left.united(right)).adjusted(-10, -8, 10, 26), 10));
    draw_backing(p, cross.simplified());

    // Middle plate: indicator lamp and a white snowflake.
    const qreal mid_x = (bar.right() + left.left() - 10) / 2;
    const QRectF plate(mid_x - 24, 312, 48, 88);
    draw_backing(p, rounded(plate, 8));
    draw_lamp(p, QPointF(mid_x, plate.top() + 22), 8);
    draw_snowflake(p, QPointF(mid_x, plate.bottom() - 26), 14, Qt::white, 2.2);

    for (const QRect& key : {start, stop, left, up, down, right})
        draw_key_square(p, key, kBacking);

    const QFont legend = sans(11, true);
    const QColor ink(255, 255, 255);
    const QColor shade(0, 0, 0, 90);
    const auto centred_on = [](const QRect& key, int top) {
        return QRectF(key.center().x() - 50, top, 101, 16);
    };
    const auto legend_at = [&](const QRectF& r, const QString& text) {
        p.save();
        p.setFont(legend);
        p.setPen(shade);
        p.drawText(r.translated(0, 1), Qt::AlignCenter, text);
        p.setPen(ink);
        p.drawText(r, Qt::AlignCenter, text);
        p.restore();
    };
    legend_at(centred_on(up, up.top() - 20), QStringLiteral("БОЛЬШЕ"));
    legend_at(centred_on(down, down.bottom() + 5), QStringLiteral("МЕНЬШЕ"));
    legend_at(centred_on(left, left.bottom() + 5), QStringLiteral("ВЫХОД"));
    legend_at(centred_on(right, right.bottom() + 5), QStringLiteral("ВХОД"));
    return img;
}

QImage image7() {
    return wide_panel(g::kImage7Window);
}

QImage image8() {
    // The drawn glass is one pixel smaller than the lost-link frame's box on the left, right and bottom,
    // so the frame overlaps its edge; the box is not the glass.
    return wide_panel(QRect(202, 83, 497, 140));
}

} // namespace zenir::art
