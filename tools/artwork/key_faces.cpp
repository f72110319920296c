// Key faces of the four keypad sets, one picture per key button.
#include "paint_kit.h"
#include "pictures.h"

#include <QPainterPath>

namespace zenir::art {

namespace {

const QColor kGreen(36, 158, 64);
const QColor kStopRed(204, 34, 34);
// paint_key compares a key's colour with this one to pick white arrows; an arrow key in a
// different blue would get yellow ones.
const QColor kBlue(0, 108, 190);
const QColor kGrey(104, 110, 118);
const QColor kYellow(250, 204, 24);
const QColor kPale(238, 236, 222);
const QColor kArrowYellow(255, 214, 0);

// Selects the drawing branch in paint_key, and with it which strings of KeyLook are read:
// PlusMinus, Zero and Enter draw fixed signs and read none.
enum class Face { Text, ArrowKey, Pad, PlusMinus, Zero, Letter, Esc, Enter, Round };

// look_of fills this by position, so the field order must match its braces. It leaves size empty
// for key_face to set, and keys without an arrow keep the default Up.
struct KeyLook {
    QSize size;
    Face face;
    QColor colour;
    QString main;  // text, digit
    QString latin; // small lower-left group, or the small sign of an arrow key
    // Letter group along the top edge of a Pad key; the other faces do not read it.
    QString cyrillic;
    Arrow arrow = Arrow::Up;
};

// A new QImage holds uninitialised pixels, so the fill is needed. The alpha channel keeps the
// corners around a round key see-through.
QImage transparent(const QSize& s) {
    QImage img(s, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

// Places its points as fractions of r. For a 50 by 50 r the line drops from (36, 11) to the corner
// (36, 31) and runs left towards the tip at (11, 31).
void draw_enter_arrow(QPainter& p, const QRectF& r, const QColor& colour) {
    const qreal w = r.width();
    const qreal h = r.height();
    const QPointF top(r.left() + w * 0.72, r.top() + h * 0.22);
    const QPointF corner(r.left() + w * 0.72, r.top() + h * 0.62);
    const QPointF tip(r.left() + w * 0.22, r.top() + h * 0.62);
    p.save();
    p.setPen(QPen(colour, qMax(3.0, w * 0.09), Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    // The line ends 12% of the width short of the tip, inside the 18% long head, so its thick
    // square cap does not blunt the point.
    p.drawPolyline(QPolygonF({top, corner, tip + QPointF(w * 0.12, 0)}));
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPolygon(QPolygonF({tip, tip + QPointF(w * 0.18, -h * 0.15), tip + QPointF(w * 0.18, h * 0.15)}));
    p.restore();
}

// Draws an open-topped bracket along three sides of r: down the left, along the bottom, up the
// right.
void draw_space_sign(QPainter& p, const QRectF& r, const QColor& colour) {
    p.save();
    p.setPen(QPen(colour, 1.6, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.drawPolyline(QPolygonF({r.topLeft(), r.bottomLeft(), r.bottomRight(), r.topRight()}));
    p.restore();
}

QImage paint_round(const KeyLook& k) {
    QImage img = transparent(k.size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(k.size.width() / 2.0, k.size.height() / 2.0);
    // The margin of 1.5 takes the outer half of the 2 pixel outline plus half a pixel for
    // smoothing. A 40 by 40 picture gives r = 18.5, so the outline ends 19.5 from the centre.
    const qreal r = qMin(k.size.width(), k.size.height()) / 2.0 - 1.5;
    QRadialGradient g(c - QPointF(r * 0.35, r * 0.4), r * 1.5);
    g.setColorAt(0.0, QColor(222, 222, 222));
    g.setColorAt(0.6, QColor(172, 172, 172));
    g.setColorAt(1.0, QColor(120, 120, 120));
    p.setPen(QPen(Qt::black, 2));
    p.setBrush(g);
    p.drawEllipse(c, r, r);
    // Rim: light arc upper-left, dark arc lower-right.
    const QRectF rim(c.x() - r + 3, c.y() - r + 3, 2 * r - 6, 2 * r - 6);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 170), 2));
    // drawArc counts sixteenths of a degree anticlockwise from three o'clock: this arc covers 60
    // to 180 degrees, the dark one 240 to 360.
    p.drawArc(rim, 60 * 16, 120 * 16);
    p.setPen(QPen(QColor(0, 0, 0, 90), 2));
    p.drawArc(rim, 240 * 16, 120 * 16);
    return img;
}

// Draws the key body first, then places the label inside the face rectangle that draw_bevel_key
// returns. Round keys leave early because they need a transparent picture instead of an opaque
// one.
QImage paint_key(const KeyLook& k) {
    if (k.face == Face::Round) return paint_round(k);
    // The same dark colour as the border in draw_bevel_key, so the corners outside its rounded
    // outline blend in.
    QImage img = blank(k.size.width(), k.size.height(), QColor(38, 38, 40));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // With the 1 pixel border of draw_bevel_key, a 62 by 62 key keeps a 50 by 50 face: 62 - 2 * (1
    // + 5).
    const qreal bevel = k.size.width() >= 62 ? 5 : 4;
    const QRectF in = draw_bevel_key(p, QRectF(QPointF(0, 0), QSizeF(k.size)), k.colour, bevel);
    // Label sizes scale with the shorter face side. At s = 50 a Pad key gets a 23 pixel digit, 10
    // pixel Latin letters and 9 pixel Cyrillic ones, as int() cuts 9.5.
    const qreal s = qMin(in.width(), in.height());
    const QRectF pad = in.adjusted(3, 2, -3, -2);

    switch (k.face) {
    case Face::Text:
        draw_outlined_text(p, in, Qt::AlignCenter, k.main, sans(int(s * 0.30), true), Qt::white,
                           k.colour.darker(160), 1);
        break;
    case Face::ArrowKey: {
        const QColor c = k.colour == kBlue ? QColor(Qt::white) : kArrowYellow;
        const qreal a = s * 0.56;
        draw_arrow(p, QRectF(in.center() - QPointF(a / 2, a / 2), QSizeF(a, a)), k.arrow, c);
        if (!k.latin.isEmpty()) {
            p.setFont(sans(int(s * 0.32), true));
            p.setPen(c);
            // The sign sits in the top right corner of the face, clear of the centred arrow's tip.
            p.drawText(pad, Qt::AlignRight | Qt::AlignTop, k.latin);
        }
        break;
    }
    case Face::Pad: {
        const QColor ink(30, 32, 36);
        p.setPen(ink);
        p.setFont(sans(int(s * 0.46), true));
        p.drawText(pad.adjusted(0, 0, 0, 2), Qt::AlignRight | Qt::AlignBottom, k.main);
        p.setPen(QColor(0, 80, 160));
        p.setFont(sans(int(s * 0.2), true));
        p.drawText(pad.adjusted(0, 0, 0, -1), Qt::AlignLeft | Qt::AlignBottom, k.latin);
        p.setPen(QColor(170, 30, 30));
        // Condensed, because this group has to share one line and runs to five letters on button
        // 21.
        p.setFont(sans(int(s * 0.19), true, true));
        p.drawText(pad, Qt::AlignHCenter | Qt::AlignTop, k.cyrillic);
        break;
    }
    case Face::PlusMinus: {
        const QColor ink(30, 32, 36);
        p.setPen(ink);
        p.setFont(sans(int(s * 0.34), true));
        p.drawText(QRectF(in.left(), in.top(), in.width(), in.height() * 0.48), Qt::AlignCenter,
                   QStringLiteral("+/-"));
        p.fillRect(QRectF(in.left() + s * 0.18, in.center().y() - 1, in.width() - s * 0.36, 2.5), ink);
        p.setFont(sans(int(s * 0.5), true));
        // A full stop sits low in its line of text, so the box starts above the middle of the
        // face. On a square face it spans 38% to 88% of the height, which puts the dot below the
        // bar.
        p.drawText(QRectF(in.left(), in.center().y() - s * 0.12, in.width(), in.height() * 0.5),
                   Qt::AlignCenter, QStringLiteral("."));
        break;
    }
    case Face::Zero: {
        const QColor ink(30, 32, 36);
        p.setPen(ink);
        p.setFont(sans(int(s * 0.46), true));
        p.drawText(pad.adjusted(0, 0, 0, 2), Qt::AlignRight | Qt::AlignBottom, QStringLiteral("0"));
        // Takes the lower left spot where a Pad key has its Latin letters, in the same blue.
        draw_space_sign(p, QRectF(pad.left() + 2, pad.bottom() - s * 0.2, s * 0.3, s * 0.12),
                        QColor(0, 80, 160));
        break;
    }
    case Face::Letter:
        draw_outlined_text(p, in, Qt::AlignCenter, k.main, sans(int(s * 0.6), true), QColor(210, 20, 20),
                           QColor(120, 0, 0, 120), 0);
        break;
    case Face::Esc:
        p.setPen(QColor(20, 20, 20));
        p.setFont(sans(int(s * 0.32), true));
        p.drawText(in, Qt::AlignCenter, k.main);
        break;
    case Face::Enter:
        draw_enter_arrow(p, in, QColor(15, 15, 15));
        break;
    // Handled at the top of the function; listed so that the switch names every Face.
    case Face::Round:
        break;
    }
    return img;
}

// The look of a key button by its number: 1..32 for "SpeedButton<n>", 33..36 for "sbtEV_1".."sbtEV_4"; its
// size comes from the keypad table.
KeyLook look_of(int button) {
    const QString none;
    switch (button) {
    case 1:
        return {{}, Face::Text, kGreen, QStringLiteral("ПУСК"), none, none};
    case 2:
        return {{}, Face::Text, kStopRed, QStringLiteral("СТОП"), none, none};
    case 3:
        return {{}, Face::ArrowKey, kBlue, none, none, none, Arrow::Up};
    case 4:
        return {{}, Face::ArrowKey, kBlue, none, none, none, Arrow::Left};
    case 5:
        return {{}, Face::ArrowKey, kBlue, none, none, none, Arrow::Right};
    case 6:
        return {{}, Face::ArrowKey, kBlue, none, none, none, Arrow::Down};
    case 7:
        // Buttons 7 to 12 repeat the six functions of 1 to 6, but their grey arrow keys get yellow
        // arrows and come in the order left, up, down, right.
        return {{}, Face::Text, kGreen, QStringLiteral("ПУСК"), none, none};
    case 8:
        return {{}, Face::Text, kStopRed, QStringLiteral("СТОП"), none, none};
    case 9:
        return {{}, Face::ArrowKey, kGrey, none, none, none, Arrow::Left};
    case 10:
        return {{}, Face::ArrowKey, kGrey, none, none, none, Arrow::Up};
    case 11:
        return {{}, Face::ArrowKey, kGrey, none, none, none, Arrow::Down};
    case 12:
        return {{}, Face::ArrowKey, kGrey, none, none, none, Arrow::Right};
    case 13:
        return {{}, Face::Text, kGreen, QStringLiteral("ПУСК"), none, none};
    case 14:
        return {{}, Face::Text, kStopRed, QStringLiteral("СТОП"), none, none};
    case 15:
        // Buttons 15 to 23 run down the columns of the digit pad, 1 4 7, then 2 5 8, then 3 6 9,
        // so button 16 is the digit 4 and not 2.
        return {{}, Face::Pad, kPale, QStringLiteral("1"), QStringLiteral("symb"), none};
    case 16:
        return {{}, Face::Pad, kPale, QStringLiteral("4"), QStringLiteral("ghi"), QStringLiteral("ИЙКЛ")};
    case 17:
        return {{}, Face::Pad, kPale, QStringLiteral("7"), QStringLiteral("pqrs"), QStringLiteral("ФХЦЧ")};
    case 18:
        return {{}, Face::Pad, kPale, QStringLiteral("2"), QStringLiteral("abc"), QStringLiteral("АБВГ")};
    case 19:
        return {{}, Face::Pad, kPale, QStringLiteral("5"), QStringLiteral("jkl"), QStringLiteral("МНОП")};
    case 20:
        return {{}, Face::Pad, kPale, QStringLiteral("8"), QStringLiteral("tuv"), QStringLiteral("ШЩЪЫ")};
    case 21:
        return {{}, Face::Pad, kPale, QStringLiteral("3"), QStringLiteral("def"), QStringLiteral("ДЕЁЖЗ")};
    case 22:
        return {{}, Face::Pad, kPale, QStringLiteral("6"), QStringLiteral("mno"), QStringLiteral("РСТУ")};
    case 23:
        return {{}, Face::Pad, kPale, QStringLiteral("9"), QStringLiteral("wxyz"), QStringLiteral("ЬЭЮЯ")};
    case 24:
        return {{}, Face::PlusMinus, kPale, none, none, none};
    case 25:
        return {{}, Face::ArrowKey, kGrey, none, none, none, Arrow::Left};
    case 26:
        return {{}, Face::Zero, kPale, none, none, none};
    case 27:
        // On arrow keys the latin field carries the small extra sign, here and on button 29.
        return {{}, Face::ArrowKey, kGrey, none, QStringLiteral("*"), none, Arrow::Up};
    case 28:
        return {{}, Face::Letter, kYellow, QStringLiteral("S"), none, none};
    case 29:
        return {{}, Face::ArrowKey, kGrey, none, QStringLiteral("#"), none, Arrow::Down};
    case 30:
        return {{}, Face::Esc, kYellow, QStringLiteral("ESC"), none, none};
    case 31:
        return {{}, Face::ArrowKey, kGrey, none, none, none, Arrow::Right};
    case 32:
        return {{}, Face::Enter, kYellow, none, none, none};
    // Takes 33 to 36 and every other number without a case, including the 0 that toInt gives when
    // it finds no number.
    default:
        return {{}, Face::Round, kGrey, none, none, none};
    }
}

} // namespace

QImage key_face(const PanelKey& key) {
    const QString id = QLatin1String(key.id);
    const bool round = id.startsWith(QLatin1String("sbtEV_"));
    // Cuts the prefix off by its length, 6 for "sbtEV_" and 11 for "SpeedButton". "sbtEV_2"
    // becomes 32 + 2 = 34, and "SpeedButton17" becomes 17.
    KeyLook look = look_of(round ? 32 + id.mid(6).toInt() : id.mid(11).toInt());
    // Must come before paint_key, which creates the picture at this size.
    look.size = key_face_size(key);
    return paint_key(look);
}

} // namespace zenir::art
