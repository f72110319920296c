#include "control_strip.h"

#include "panel_layout.h"
#include "panel_scale.h"
#include "panel_scaler.h"

#include <QBitmap>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <QtMath>

namespace zenir {

namespace {

QImage load_strip() {
    QImage img(QStringLiteral(":/strip/Image6.bmp"));
    if (img.isNull()) {
        img = QImage(kStripSize, QImage::Format_RGB32);
        img.fill(QColor(255, 0, 255));
        QPainter p(&img);
        for (int i = 0; i < 4; ++i)
            p.fillRect(1 + 23 * i, 0, 22, 22, QColor(128, 128, 128));
    }
    return img;
}

// A strip picture at a scale, enlarged dot by dot in the screen's device pixels (`ratio` of them to a
// pixel), its bottom-left pixel's colour (magenta) left out.
QPixmap strip_pixmap(const QImage& img, int percent, double ratio) {
    const QImage big = scale_dots(img, percent, ratio);
    QPixmap pix = QPixmap::fromImage(big);
    const QRgb key = img.pixel(0, img.height() - 1);
    pix.setMask(QBitmap::fromImage(big.createMaskFromColor(key, Qt::MaskInColor)));
    pix.setDevicePixelRatio(ratio);
    return pix;
}

// The strip's scale choice: a magnifier with the current scale beneath. It is drawn at the panel's scale in
// the screen's device pixels on a transparent ground, so its smoothed edges blend with the panel beneath: a
// smaller drawing keyed on magenta and enlarged would show the blended edge pixels as a magenta fringe.
constexpr QSize kScaleIconSize{30, 32};
QPixmap scale_icon(int percent, double ratio) {
    const QSize size = scaled_up(kScaleIconSize, percent);
    QImage img(qCeil(size.width() * ratio), qCeil(size.height() * ratio),
               QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.scale(percent / 100.0 * ratio, percent / 100.0 * ratio);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 4));
    p.drawEllipse(QRectF(5, 2, 13, 13));
    p.drawLine(QPointF(16, 14), QPointF(23, 21));
    p.setPen(QPen(Qt::black, 2));
    p.drawEllipse(QRectF(5, 2, 13, 13));
    p.drawLine(QPointF(16, 14), QPointF(23, 21));
    p.drawLine(QPointF(8.5, 8.5), QPointF(14.5, 8.5));
    p.drawLine(QPointF(11.5, 5.5), QPointF(11.5, 11.5));
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setFont(panel_font(9));
    p.setPen(Qt::black);
    p.drawText(QRect(0, 22, kScaleIconSize.width(), 10), Qt::AlignCenter,
               QString::number(percent) + QLatin1Char('%'));
    p.end();
    QPixmap pix = QPixmap::fromImage(img);
    pix.setDevicePixelRatio(ratio);
    return pix;
}

// Shown strictly inside its box, hidden on its edge and outside.
void follow(QWidget* w, QPoint p) {
    const bool inside = strictly_inside(w->geometry(), p);
    if (w->isHidden() && inside)
        w->show();
    else if (!w->isHidden() && !inside)
        w->hide();
}

} // namespace

ControlStrip::ControlStrip(QWidget& window, PanelScaler& scaler) : QObject(&window), scaler_(scaler) {
    Image6 = new QLabel(&window);
    Image6->setObjectName(QStringLiteral("Image6"));
    picture_ = load_strip();
    imgScale = new QLabel(&window);
    imgScale->setObjectName(QStringLiteral("imgScale"));
    imgScale->setToolTip(QStringLiteral("Масштаб (Ctrl+Плюс, Ctrl+Минус, Ctrl+0)"));
    scaler.place(Image6, QRect(QPoint(strip_left(504), kStripMargin), kStripSize));
    scaler.place(imgScale,
                 QRect(QPoint(strip_left(504) - kScaleIconSize.width(), kStripMargin), kScaleIconSize));
    for (QLabel* l : {Image6, imgScale}) {
        l->setAttribute(Qt::WA_NoMousePropagation);
        l->installEventFilter(this);
        l->hide();
    }
    redraw(scaler.scale());
    connect(&scaler, &PanelScaler::rescaled, this, &ControlStrip::redraw);
}

void ControlStrip::redraw(int percent) {
    Image6->setPixmap(strip_pixmap(picture_, percent, Image6->devicePixelRatioF()));
    imgScale->setPixmap(scale_icon(percent, imgScale->devicePixelRatioF()));
}

void ControlStrip::place(int client_width) {
    scaler_.place_at(Image6, {strip_left(client_width), kStripMargin});
    scaler_.place_at(imgScale, {strip_left(client_width) - kScaleIconSize.width(), kStripMargin});
}

void ControlStrip::follow_pointer(QPoint p) {
    follow(Image6, p);
    follow(imgScale, p);
}

void ControlStrip::click(int x, int y) {
    if (const PanelCommand* clicked = command_of_strip_icon(strip_icon(x, y)))
        emit command(clicked->id, CommandSource::Strip);
}

void ControlStrip::show_scale_menu() {
    auto* menu = new QMenu(imgScale->window());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (int step : kScaleSteps) {
        if (!scaler_.fits_screen(step)) continue;
        QAction* a = menu->addAction(QStringLiteral("%1 %").arg(step));
        a->setCheckable(true);
        a->setChecked(step == scaler_.scale());
        connect(a, &QAction::triggered, this, [this, step] { scaler_.choose_scale(step); });
    }
    menu->addSeparator();
    for (const PanelCommand& row : panel_commands()) {
        if (row.menu == nullptr) continue;
        QAction* a = menu->addAction(QString::fromUtf8(row.menu));
        // Its key shown beside it; the panel takes the key itself.
        if (row.ctrl_keys[0] != 0) a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(row.ctrl_keys[0])));
        connect(a, &QAction::triggered, this, [this, id = row.id] { emit command(id, CommandSource::Menu); });
    }
    menu->popup(imgScale->mapToGlobal(QPoint(0, imgScale->height())));
}

bool ControlStrip::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (watched == Image6) {
            // The strip's zones are those of its unscaled picture.
            const QPointF at = static_cast<QMouseEvent*>(event)->position();
            const QPoint p = unscaled(QPoint(qFloor(at.x()), qFloor(at.y())), scaler_.scale());
            click(p.x(), p.y());
        } else {
            show_scale_menu();
        }
        return true;
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        return true;
    default:
        return false;
    }
}

} // namespace zenir
