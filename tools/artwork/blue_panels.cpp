// White panels with the blue display band: Image2 (models 1 to 4 and 6) and Image3 (model 5).
#include "paint_kit.h"
#include "panel_geometry.h"
#include "pictures.h"

#include <array>

namespace zenir::art {

namespace {

// Paints two panel pictures with one routine, which takes all that differs between them from a
// BluePanel. image2() and image3() fill that struct by position, so its fields and their
// initialisers must stay in the same order. blue_panel() then paints from back to front: body,
// band, outline, name plate, display window, groups, keys and legends. Later layers cover earlier
// ones, so moving a step changes the picture. The group plates are derived from the key boxes and
// follow them when a key moves.
struct BluePanel {
    QSize size;
    QRect window;              // display window, covered by the lost-link frame
    int band_top, band_bottom; // the blue band, full width
    std::array<QRect, 6> keys; // SpeedButton1 (ПУСК), 2 (СТОП), 3 up, 4 left, 5 right, 6 down
    int title_px;
};

const QColor kOutline(0, 96, 170);
const QColor kLogoRed(206, 30, 38);

// Logo, name and subtitle between the plain lines band and the blue band.
void draw_name_plate(QPainter& p, const BluePanel& g) {
    // The plate ends two pixels above the blue band, so band_top must exceed kLinesBandHeight by
    // more than 2 or nothing is left to draw in.
    const int top = kLinesBandHeight;
    const int height = g.band_top - 2 - top;
    const QRectF logo_box(18, top, height, height);
    draw_logo(p, logo_box, kBrandBlue, kLogoRed);
    const QFont title = sans(g.title_px, true);
    const QRectF title_box(logo_box.right() + 8, top, 120, height);
    p.setFont(title);
    p.setPen(kBrandBlue);
    p.drawText(title_box, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("ЗЕНИР"));
    // The subtitle starts 10 pixels after the measured name, so it does not overlap whatever font
    // is found.
    const qreal title_w = QFontMetricsF(title).horizontalAdvance(QStringLiteral("ЗЕНИР"));
    // Half the title size but at least 9 pixels: a title of 20 gives 10, one of 18 gives 9.
    p.setFont(sans(qMax(9, g.title_px / 2), false));
    p.setPen(kLogoRed);
    p.drawText(QRectF(title_box.left() + title_w + 10, top, 200, height), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("промышленный контроллер"));
}

void draw_group(QPainter& p, const QRectF& r) {
    // The pen and brush set here must not leak into the caller's next drawing.
    p.save();
    p.setPen(QPen(kOutline, 2));
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, QColor(250, 252, 255));
    g.setColorAt(1, QColor(234, 240, 247));
    p.setBrush(g);
    p.drawRoundedRect(r, 14, 14);
    p.restore();
}

std::array<QRect, 6> six_key_boxes(const std::array<QPoint, 6>& places) {
    std::array<QRect, 6> boxes;
    // The order of the places is kept, since blue_panel() picks keys by index.
    for (std::size_t i = 0; i < places.size(); ++i)
        boxes[i] = panel_geometry::six_key_box(places[i]);
    return boxes;
}

QImage blue_panel(const BluePanel& g) {
    QImage img = blank(g.size.width(), g.size.height(), QColor(214, 219, 224));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    const QRectF body = QRectF(0, 0, g.size.width(), g.size.height()).adjusted(2, 2, -2, -2);
    fill_surface(p, body, QColor(252, 252, 252), 16);

    // Full-width blue band with a lighter top edge and a darker bottom edge.
    const QRectF band(0, g.band_top, g.size.width(), g.band_bottom - g.band_top);
    // The stops are fractions of the band's height: in a band of 128 pixels the light edge fades
    // over about 10, in one of 178 over about 14.
    QLinearGradient bg(band.topLeft(), band.bottomLeft());
    bg.setColorAt(0.0, kBrandBlue.lighter(118));
    bg.setColorAt(0.08, kBrandBlue);
    bg.setColorAt(0.92, kBrandBlue.darker(108));
    bg.setColorAt(1.0, kBrandBlue.darker(135));
    p.fillRect(band, bg);

    p.setPen(QPen(kOutline, 2));
    // With a filled brush the outline's rectangle would cover the band just painted.
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(body.adjusted(2, 2, -2, -2), 14, 14);

    draw_name_plate(p, g);
    draw_display_window(p, g.window, 7, QColor(28, 44, 66));

    const auto& k = g.keys;
    // Left group: ПУСК above СТОП.
    const QRectF left = QRectF(k[0].united(k[1])).adjusted(-18, -18, 18, 18);
    draw_group(p, left);
    // Right group: the cross of four arrow keys with their legends.
    const QRectF cross = QRectF(k[2].united(k[3]).united(k[4]).united(k[5])).adjusted(-10, -24, 10, 24);
    // The 24 pixels above and below make room for the legends, which start 19 pixels above the up
    // key and end 20 below the bottom row of the down key.
    draw_group(p, cross);

    // Middle plate: indicator lamp above the snowflake sign.
    const qreal mid_x = (left.right() + cross.left()) / 2;
    // Dividing by 2.0 keeps the half pixel that integer division would drop.
    const qreal mid_y = (k[0].top() + k[1].bottom()) / 2.0;
    // The plate is 48 pixels wide, so the gap between the two groups must be wider than that.
    const QRectF plate(mid_x - 24, mid_y - 44, 48, 88);
    draw_group(p, plate);
    draw_lamp(p, QPointF(mid_x, plate.top() + 22), 8);
    draw_snowflake(p, QPointF(mid_x, plate.bottom() - 26), 14, kBrandBlue, 2.2);

    for (const QRect& key : k)
        draw_key_square(p, key, QColor(225, 232, 240));

    const QFont legend = sans(11, true);
    const QColor ink(0, 70, 140);
    const QColor hi(255, 255, 255);
    // A width of 101 puts 50 pixels on both sides of the key's centre pixel; the box may be wider
    // than the key, so long words are not tied to its width.
    const auto centred_on = [](const QRect& key, int top) {
        return QRectF(key.center().x() - 50, top, 101, 16);
    };
    draw_engraved_text(p, centred_on(k[2], k[2].top() - 19), Qt::AlignCenter, QStringLiteral("БОЛЬШЕ"),
                       legend, ink, hi);
    // QRect::bottom() is the last row inside the key, so +4 leaves three free rows, the same gap
    // as -19 with a 16-pixel box leaves above the up key.
    draw_engraved_text(p, centred_on(k[5], k[5].bottom() + 4), Qt::AlignCenter, QStringLiteral("МЕНЬШЕ"),
                       legend, ink, hi);
    draw_engraved_text(p, centred_on(k[3], k[3].bottom() + 4), Qt::AlignCenter, QStringLiteral("ВЫХОД"),
                       legend, ink, hi);
    draw_engraved_text(p, centred_on(k[4], k[4].bottom() + 4), Qt::AlignCenter, QStringLiteral("ВХОД"),
                       legend, ink, hi);
    return img;
}

} // namespace

QImage image2() {
    return blue_panel({panel_geometry::kImage2Size, panel_geometry::kImage2Window, 48, 176,
                       six_key_boxes(panel_geometry::kSixKeys), 20});
}

QImage image3() {
    return blue_panel({panel_geometry::kImage3Size, panel_geometry::kImage3Window, 46, 224,
                       six_key_boxes(panel_geometry::kSixKeysLarge), 18});
}

} // namespace zenir::art
