/*
 * Paints the building blocks of the artwork with QPainter: surfaces, key bodies, text effects and
 * small signs. The draw functions work on a painter that the caller supplies and bracket their
 * changes between save and restore, so pen, brush, font and hints come back unchanged. Later calls
 * cover earlier ones, so backgrounds go first. None of them turns antialiasing on; a caller that
 * wants smooth edges sets it beforehand.
 */
#include "paint_kit.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>
#include <QtMath>

namespace zenir::art {

namespace {

// Linear blend per channel: t = 0 gives a, t = 1 gives b, and t belongs between them. A red of 104
// mixed 0.55 towards white becomes about 187.
QColor mix(const QColor& a, const QColor& b, qreal t) {
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t,
                            a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

} // namespace

// The size is in pixels, so text does not change with the resolution of the picture. It must be
// above zero.
QFont sans(int pixel_size, bool bold, bool condensed) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixel_size);
    f.setBold(bold);
    if (condensed) f.setStretch(QFont::SemiCondensed);
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

// Format_RGB32 keeps no alpha, so the picture is opaque whatever the alpha of the fill.
QImage blank(int width, int height, const QColor& fill) {
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(fill);
    return img;
}

// lighter(104) multiplies the brightness by 1.04 and darker(104) divides by it: a base of 222 runs
// from about 231 at the top to 213 at the bottom.
void fill_surface(QPainter& p, const QRectF& r, const QColor& base, qreal radius) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0.0, base.lighter(104));
    g.setColorAt(1.0, base.darker(104));
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    if (radius > 0)
        p.drawRoundedRect(r, radius, radius);
    else
        p.drawRect(r);
    p.restore();
}

void draw_display_window(QPainter& p, const QRect& window, int bezel, const QColor& bezel_colour) {
    p.save();
    // The bezel grows outwards, so the window keeps its exact size and the caller must leave bezel
    // pixels free on each side.
    const QRectF outer = QRectF(window).adjusted(-bezel, -bezel, bezel, bezel);
    QLinearGradient g(outer.topLeft(), outer.bottomRight());
    g.setColorAt(0.0, bezel_colour.darker(160));
    g.setColorAt(1.0, bezel_colour.lighter(115));
    p.setPen(QPen(bezel_colour.darker(220), 1));
    p.setBrush(g);
    // The half pixel inset puts the 1 pixel outline on pixel centres, where it stays sharp.
    p.drawRoundedRect(outer.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    // Inner shadow: the glass sits below the bezel.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 22, 24));
    // Covers the inner 2 pixels of the bezel, so a bezel of 8 shows 6 pixels of its gradient.
    p.drawRect(QRectF(window).adjusted(-2, -2, 2, 2));
    // Smoothing is off for the last fill, so the field has hard edges and one flat colour up to
    // its border.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(window, kDisplayGreen);
    p.restore();
}

// The well reaches 3 pixels beyond box on each side, and its gradient runs from dark at the upper
// left to light at the lower right, which makes it look sunk in.
void draw_key_square(QPainter& p, const QRect& box, const QColor& backing) {
    p.save();
    const QRectF well = QRectF(box).adjusted(-3, -3, 3, 3);
    QLinearGradient g(well.topLeft(), well.bottomRight());
    g.setColorAt(0.0, backing.darker(150));
    g.setColorAt(1.0, backing.lighter(112));
    p.setPen(QPen(backing.darker(170), 1));
    p.setBrush(g);
    p.drawRoundedRect(well.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(box, Qt::white);
    p.restore();
}

// Takes up radius + 5 around the centre because of the collar. At radius 20 the collar gradient is
// 25 wide, so its stop at 0.80 falls on the edge of the key.
void draw_round_key(QPainter& p, const QPointF& c, qreal radius) {
    p.save();
    // Collar pressed into the plate.
    QRadialGradient collar(c, radius + 5);
    collar.setColorAt(0.80, QColor(120, 124, 122));
    collar.setColorAt(1.0, QColor(185, 190, 187));
    p.setPen(Qt::NoPen);
    p.setBrush(collar);
    p.drawEllipse(c, radius + 5, radius + 5);
    QRadialGradient face(c - QPointF(radius * 0.35, radius * 0.35), radius * 1.5);
    face.setColorAt(0.0, QColor(214, 214, 214));
    face.setColorAt(1.0, QColor(140, 140, 140));
    p.setPen(QPen(Qt::black, 2));
    p.setBrush(face);
    p.drawEllipse(c, radius, radius);
    p.restore();
}

// Builds the key from a dark plate, four edge strips and the face. The bevel must stay well below
// half the shorter side: a 40 by 40 key with bevel 4 returns a 30 by 30 face, 40 - 2 * (1 + 4).
QRectF draw_bevel_key(QPainter& p, const QRectF& r, const QColor& face, qreal bevel) {
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(38, 38, 40));
    p.drawRoundedRect(r, 2, 2);
    const QRectF o = r.adjusted(1, 1, -1, -1);
    const QRectF in = o.adjusted(bevel, bevel, -bevel, -bevel);
    const QColor light = mix(face, Qt::white, 0.55);
    const QColor light2 = mix(face, Qt::white, 0.35);
    const QColor dark = mix(face, Qt::black, 0.55);
    const QColor dark2 = mix(face, Qt::black, 0.38);
    p.setBrush(light);
    // Each strip is a trapezoid between the outer and inner rectangle; neighbours share the corner
    // diagonals, which gives mitred corners. The top is lighter than the left and the bottom
    // darker than the right.
    p.drawPolygon(QPolygonF({o.topLeft(), o.topRight(), in.topRight(), in.topLeft()}));
    p.setBrush(light2);
    p.drawPolygon(QPolygonF({o.topLeft(), in.topLeft(), in.bottomLeft(), o.bottomLeft()}));
    p.setBrush(dark);
    p.drawPolygon(QPolygonF({o.bottomLeft(), in.bottomLeft(), in.bottomRight(), o.bottomRight()}));
    p.setBrush(dark2);
    p.drawPolygon(QPolygonF({o.topRight(), o.bottomRight(), in.bottomRight(), in.topRight()}));
    QLinearGradient g(in.topLeft(), in.bottomLeft());
    g.setColorAt(0.0, mix(face, Qt::white, 0.12));
    g.setColorAt(1.0, mix(face, Qt::black, 0.08));
    p.setBrush(g);
    p.drawRect(in);
    p.restore();
    return in;
}

void draw_arrow(QPainter& p, const QRectF& r, Arrow dir, const QColor& colour) {
    // Built pointing up in a unit box, then turned.
    const qreal s = qMin(r.width(), r.height());
    // Y grows downwards, so the tip is at -0.5. The head ends at the middle and the shaft is 0.32
    // wide.
    QPolygonF a(
        {{0.0, -0.5}, {0.46, 0.0}, {0.16, 0.0}, {0.16, 0.5}, {-0.16, 0.5}, {-0.16, 0.0}, {-0.46, 0.0}});
    qreal angle = 0;
    switch (dir) {
    case Arrow::Up:
        angle = 0;
        break;
    case Arrow::Right:
        angle = 90;
        break;
    case Arrow::Down:
        angle = 180;
        break;
    case Arrow::Left:
        angle = 270;
        break;
    }
    // QTransform applies the last step added first, so points are scaled, turned about the origin,
    // then moved. For Right with s = 20 the tip goes from (0, -0.5) to (0, -10), then to (10, 0)
    // from the centre.
    QTransform t;
    t.translate(r.center().x(), r.center().y());
    t.rotate(angle);
    t.scale(s, s);
    p.save();
    p.setPen(QPen(colour.darker(130), 0.8));
    p.setBrush(colour);
    // Maps the points and not the painter, so the outline stays 0.8 wide at any arrow size.
    p.drawPolygon(t.map(a));
    p.restore();
}

void draw_engraved_text(QPainter& p, const QRectF& r, int flags, const QString& text, const QFont& font,
                        const QColor& colour, const QColor& highlight) {
    p.save();
    p.setFont(font);
    p.setPen(highlight);
    // The highlight goes first so that the text covers it except along the lower right edges.
    p.drawText(r.translated(0.8, 0.8), flags, text);
    p.setPen(colour);
    p.drawText(r, flags, text);
    p.restore();
}

void draw_outlined_text(QPainter& p, const QRectF& r, int flags, const QString& text, const QFont& font,
                        const QColor& colour, const QColor& outline, int outline_width) {
    p.save();
    p.setFont(font);
    p.setPen(outline);
    // Stamps the text at every offset of a square around it: 8 copies for width 1, 24 for width 2,
    // none for width 0. The copies overlap, so a translucent outline colour builds up.
    for (int dx = -outline_width; dx <= outline_width; ++dx)
        for (int dy = -outline_width; dy <= outline_width; ++dy)
            if (dx != 0 || dy != 0) p.drawText(r.translated(dx, dy), flags, text);
    p.setPen(colour);
    p.drawText(r, flags, text);
    p.restore();
}

void draw_snowflake(QPainter& p, const QPointF& c, qreal radius, const QColor& colour, qreal width) {
    p.save();
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 6; ++i) {
        // Starts with the arm pointing up and steps by 60 degrees; the sine is negated because y
        // grows downwards.
        const qreal a = qDegreesToRadians(90.0 + 60.0 * i);
        const QPointF dir(qCos(a), -qSin(a));
        const QPointF tip = c + dir * radius;
        p.drawLine(c, tip);
        // Two short branches on each arm.
        const QPointF mid = c + dir * (radius * 0.6);
        for (int side : {-1, 1}) {
            // Branches leave the arm at 45 degrees. They reach 0.6 + 0.35 * 0.71, about 0.85 of
            // the radius, and so stay short of the tip.
            const qreal b = a + side * qDegreesToRadians(45.0);
            p.drawLine(mid, mid + QPointF(qCos(b), -qSin(b)) * (radius * 0.35));
        }
    }
    p.restore();
}

// The ring is a full disc 3 pixels larger than the glass, so the glass must be drawn second.
void draw_lamp(QPainter& p, const QPointF& c, qreal radius) {
    p.save();
    QLinearGradient ring(c - QPointF(radius, radius), c + QPointF(radius, radius));
    ring.setColorAt(0.0, QColor(245, 245, 245));
    ring.setColorAt(1.0, QColor(110, 110, 110));
    p.setPen(QPen(QColor(70, 70, 70), 1));
    p.setBrush(ring);
    p.drawEllipse(c, radius + 3, radius + 3);
    QRadialGradient glass(c - QPointF(radius * 0.4, radius * 0.4), radius * 1.4);
    glass.setColorAt(0.0, QColor(255, 170, 160));
    glass.setColorAt(0.25, QColor(200, 40, 30));
    glass.setColorAt(1.0, QColor(90, 10, 8));
    p.setPen(QPen(QColor(60, 10, 8), 1));
    p.setBrush(glass);
    p.drawEllipse(c, radius, radius);
    p.restore();
}

void draw_screw(QPainter& p, const QPointF& c, qreal radius) {
    p.save();
    QRadialGradient g(c - QPointF(radius * 0.4, radius * 0.4), radius * 1.6);
    g.setColorAt(0.0, QColor(250, 250, 250));
    g.setColorAt(1.0, QColor(120, 124, 126));
    p.setPen(QPen(QColor(90, 92, 94), 1));
    p.setBrush(g);
    p.drawEllipse(c, radius, radius);
    p.setPen(QPen(QColor(70, 72, 74), 1.6, Qt::SolidLine, Qt::RoundCap));
    const qreal k = radius * 0.55;
    // The two slots are at right angles and turned about 17 degrees, as 0.3 is the slope of the
    // first.
    p.drawLine(c + QPointF(-k, -k * 0.3), c + QPointF(k, k * 0.3));
    p.drawLine(c + QPointF(-k * 0.3, k), c + QPointF(k * 0.3, -k));
    p.restore();
}

void draw_logo(QPainter& p, const QRectF& r, const QColor& colour, const QColor& accent, const QColor& bars) {
    p.save();
    const qreal s = qMin(r.width(), r.height());
    // The mark is a square at the left end of r, centred in height; a wider r leaves the rest
    // free.
    const QRectF box(r.left(), r.center().y() - s / 2, s, s);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRoundedRect(box, s * 0.22, s * 0.22);
    const qreal bar = s * 0.14;
    const qreal gap = s * 0.08;
    const qreal x0 = box.left() + s * 0.2;
    for (int i = 0; i < 3; ++i) {
        // At s = 100 the bars are 28, 46 and 64 high and start 20, 42 and 64 from the left. They
        // stand 18 above the bottom edge, which leaves 18 above the tallest.
        const qreal h = s * (0.28 + 0.18 * i);
        const QRectF b(x0 + i * (bar + gap), box.bottom() - s * 0.18 - h, bar, h);
        p.setBrush(i == 2 ? accent : bars);
        p.drawRoundedRect(b, bar * 0.3, bar * 0.3);
    }
    p.restore();
}

// Stacks translucent layers, so the shade is deepest near r and fades outwards. The layers also
// darken r itself, so the object casting the shadow is painted afterwards.
void draw_shadow(QPainter& p, const QRectF& r, qreal radius, int spread, int alpha) {
    p.save();
    p.setPen(Qt::NoPen);
    for (int i = spread; i > 0; --i) {
        // Integer division: alpha 60 over spread 6 gives 10 per layer, while an alpha below spread
        // gives 0 and no shadow. A spread of 0 skips the loop and the division.
        p.setBrush(QColor(0, 0, 0, alpha / spread));
        // Each layer is shifted down by one pixel, so spread 6 reaches 5 above r and 7 below it.
        p.drawRoundedRect(r.adjusted(-i, -i + 1, i, i + 1), radius + i, radius + i);
    }
    p.restore();
}

} // namespace zenir::art
