// Control strip, lost-link frame and splash picture.
#include "paint_kit.h"
#include "panel_geometry.h"
#include "pictures.h"

#include <QPainterPath>

namespace zenir::art {

namespace {

// The strip is keyed on magenta, so it is drawn without antialiasing: a blended edge pixel would show
// as a pink fringe around the icons.
QFont strip_font() {
    QFont f = sans(10, true);
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

void icon_frame(QPainter& p, const QRect& r) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, QColor(250, 250, 250));
    g.setColorAt(1, QColor(196, 198, 202));
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(g);
    p.drawRoundedRect(r.adjusted(0, 0, -1, -1), 4, 4);
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r.adjusted(1, 1, -2, -2), 3, 3);
}

void wrench(QPainter& p, const QRect& r) {
    // Handle from lower left to the jaw at the upper right.
    const QPointF c = QRectF(r).center();
    p.save();
    p.translate(c);
    p.rotate(-45);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawRect(QRectF(-1.5, -2, 4, 11));         // handle
    p.drawEllipse(QPointF(0.5, -4.5), 4.5, 4.5); // head
    p.setBrush(QColor(230, 230, 230));
    p.drawRect(QRectF(-1, -10, 3, 5)); // jaw opening
    p.restore();
}

void label(QPainter& p, int centre_x, const QString& text) {
    draw_outlined_text(p, QRectF(centre_x - 15, 23, 30, 10), Qt::AlignHCenter | Qt::AlignVCenter, text,
                       strip_font(), Qt::black, Qt::white, 1);
}

// Dot-matrix text on the little display of the splash panel: each pixel of a small bitmap becomes a dot.
void draw_dot_matrix(QPainter& p, const QRect& window, const QString& row1, const QString& row2) {
    const int cols = 16;
    QImage bits(cols * 6, 18, QImage::Format_RGB32);
    bits.fill(Qt::white);
    {
        QPainter b(&bits);
        QFont f(QStringLiteral("DejaVu Sans Mono"));
        f.setPixelSize(9);
        f.setBold(true);
        f.setStyleStrategy(QFont::NoAntialias);
        b.setFont(f);
        b.setPen(Qt::black);
        for (int i = 0; i < row1.size() && i < cols; ++i)
            b.drawText(QRect(i * 6, 0, 6, 9), Qt::AlignCenter, row1.mid(i, 1));
        for (int i = 0; i < row2.size() && i < cols; ++i)
            b.drawText(QRect(i * 6, 9, 6, 9), Qt::AlignCenter, row2.mid(i, 1));
    }
    const qreal px = window.width() / qreal(bits.width() + 2);
    const qreal py = window.height() / qreal(bits.height() + 2);
    p.save();
    p.setPen(Qt::NoPen);
    for (int y = 0; y < bits.height(); ++y)
        for (int x = 0; x < bits.width(); ++x) {
            const bool on = qRed(bits.pixel(x, y)) < 128;
            p.setBrush(on ? QColor(36, 46, 6) : QColor(188, 198, 0));
            p.drawRect(
                QRectF(window.left() + (x + 1) * px, window.top() + (y + 1) * py, px * 0.82, py * 0.82));
        }
    p.restore();
}

} // namespace

QImage control_strip() {
    QImage img = blank(138, 32, kStripMagenta);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);

    // F2: settings.
    const QRect settings(1, 0, 22, 22);
    icon_frame(p, settings);
    wrench(p, settings);

    // F3: window frame, a little panel with its display.
    const QRect frame(24, 0, 22, 22);
    icon_frame(p, frame);
    p.setPen(QPen(QColor(0, 70, 140), 1));
    p.setBrush(QColor(0, 117, 197));
    p.drawRect(QRect(28, 4, 13, 13));
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(kDisplayGreen);
    p.drawRect(QRect(30, 6, 9, 4));
    p.fillRect(QRect(30, 13, 3, 2), Qt::white);
    p.fillRect(QRect(36, 13, 3, 2), Qt::white);

    // F4: minimise, a short blue bar at the bottom.
    const QRect minimise(47, 0, 22, 22);
    icon_frame(p, minimise);
    p.fillRect(QRect(52, 14, 12, 3), QColor(0, 90, 200));

    // F5: close, a red square with a white cross.
    const QRect close(70, 0, 21, 22);
    p.setPen(QPen(QColor(120, 0, 0), 1));
    QLinearGradient red(close.topLeft(), close.bottomLeft());
    red.setColorAt(0, QColor(240, 90, 80));
    red.setColorAt(1, QColor(180, 20, 16));
    p.setBrush(red);
    p.drawRoundedRect(close.adjusted(0, 0, -1, -1), 4, 4);
    p.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(75.5, 5.5), QPointF(85.5, 15.5));
    p.drawLine(QPointF(85.5, 5.5), QPointF(75.5, 15.5));

    // F6: link monitor, a reply-time trace over a grid.
    const QRect monitor(93, 0, 22, 22);
    icon_frame(p, monitor);
    p.fillRect(QRect(97, 4, 14, 13), Qt::white);
    p.setPen(QPen(QColor(0, 150, 60), 1));
    p.drawLine(97, 7, 110, 7);
    p.setPen(QPen(QColor(0, 90, 200), 2));
    const QPoint trace[] = {{98, 14}, {101, 12}, {103, 13}, {105, 9}, {107, 15}, {110, 11}};
    p.drawPolyline(trace, 6);

    // F7: bus scan, three devices on a line.
    const QRect scan(116, 0, 22, 22);
    icon_frame(p, scan);
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(119, 16, 134, 16);
    for (int i = 0; i < 3; ++i) {
        p.fillRect(QRect(119 + 5 * i, 5, 4, 8), i == 1 ? QColor(0, 150, 60) : QColor(0, 90, 200));
        p.drawLine(121 + 5 * i, 13, 121 + 5 * i, 16);
    }

    label(p, 12, QStringLiteral("F2"));
    label(p, 35, QStringLiteral("F3"));
    label(p, 58, QStringLiteral("F4"));
    label(p, 80, QStringLiteral("F5"));
    label(p, 104, QStringLiteral("F6"));
    label(p, 127, QStringLiteral("F7"));
    p.end();
    // The transparent colour is read from the bottom-left pixel.
    img.setPixelColor(0, 31, kStripMagenta);
    return img;
}

QImage lost_link() {
    return blank(510, 147, kLostLinkGreen);
}

QImage splash() {
    QImage img = blank(800, 250, QColor(8, 30, 58));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);

    QLinearGradient bg(0, 0, 800, 250);
    bg.setColorAt(0.0, QColor(6, 24, 48));
    bg.setColorAt(0.6, QColor(0, 78, 146));
    bg.setColorAt(1.0, QColor(0, 117, 197));
    p.fillRect(img.rect(), bg);
    // A light sweep behind the panel and a yellow-green rule along the bottom.
    QRadialGradient glow(QPointF(650, 125), 260);
    glow.setColorAt(0, QColor(255, 255, 255, 60));
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(img.rect(), glow);
    p.fillRect(QRect(0, 244, 800, 6), kDisplayGreen);

    draw_logo(p, QRectF(40, 44, 54, 54), Qt::white, QColor(150, 160, 0), QColor(0, 96, 170));
    p.setPen(Qt::white);
    p.setFont(sans(44, true));
    p.drawText(QRectF(110, 36, 440, 70), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Зенир экран"));
    p.setPen(QColor(196, 222, 244));
    p.setFont(sans(17, false));
    p.drawText(QRectF(42, 118, 480, 30), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Дистанционный экран контроллеров Зенир"));
    p.fillRect(QRectF(42, 156, 120, 3), kDisplayGreen);
    p.setPen(QColor(230, 240, 250));
    p.setFont(sans(15, true));
    p.drawText(QRectF(42, 196, 300, 28), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Версия 1.61"));

    // Stylised panel: the model 1 panel with a message on its display, shrunk and lifted off the page.
    QImage panel = image2();
    {
        QPainter d(&panel);
        draw_dot_matrix(d, panel_geometry::kImage2Window, QStringLiteral(" ЗЕНИР   ЭКРАН"),
                        QStringLiteral("  ВЕРСИЯ 1.61"));
        for (const PanelKey& key : panel_keys())
            if (key.keypad == Keypad::SixKeys) d.drawImage(key.box.topLeft(), key_face(key));
    }
    const QRectF target(548, 14, 238, 219);
    draw_shadow(p, target.translated(4, 5), 8, 8, 160);
    p.drawImage(target, panel);
    return img;
}

} // namespace zenir::art
