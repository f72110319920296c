/*
 * Remembers the unscaled box, corner, font height or picture of each control and derives what is
 * on screen from it. The placing and showing methods record the value and apply it at once;
 * `repaint` applies all records again from the unscaled values, so rounding does not build up over
 * scale changes. A user's choice passes the fit check, then `set_scale` and `repaint`, and last
 * the window is moved onto its screen. The records hold plain pointers, so a registered control
 * must still exist at every later `repaint`.
 */
#include "panel_scaler.h"

#include "panel_scale.h"
#include "panel_widgets.h"
#include "window_placement.h"

#include <QLabel>
#include <QScreen>
#include <QWidget>

namespace zenir {

QFont panel_font(int pixel_height, bool bold) {
    QFont f;
    // Narrow faces first: the stand-ins must fit the boxes laid out for the original face.
    f.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                   QStringLiteral("Liberation Sans Narrow"), QStringLiteral("Arial"),
                   QStringLiteral("DejaVu Sans Condensed")});
    f.setStyleHint(QFont::SansSerif);
    // A size in pixels, not points, keeps the text in proportion to the panel's boxes whatever the
    // screen's dpi.
    f.setPixelSize(pixel_height);
    f.setBold(bold);
    return f;
}

namespace {

// A picture at a scale as a pixmap. The pictures shown are the panels' own, shared by every panel of the
// program (see load_picture), so their scaled pixmaps are made once per scale and shared too.
QPixmap shared_pixmap(const QImage& picture, int percent) {
    // Copies of a QImage share their cacheKey(), so panels holding copies of one picture meet in
    // one entry, while a changed image gets a new key. Entries stay until the program ends.
    static QHash<QPair<qint64, int>, QPixmap> made;
    const QPair<qint64, int> key(picture.cacheKey(), percent);
    if (const auto it = made.constFind(key); it != made.cend()) return *it;
    const QPixmap pixmap = QPixmap::fromImage(scale_smooth(picture, percent));
    made.insert(key, pixmap);
    return pixmap;
}

} // namespace

PanelScaler::PanelScaler(QWidget& window) : QObject(&window), window_(window) {}

void PanelScaler::set_client_size(QSize size) {
    client_ = size;
    // The fixed size keeps the user from resizing the window; its size changes only with the
    // client area or the scale.
    window_.setFixedSize(scaled(size, scale_));
}

void PanelScaler::place(QWidget* w, const QRect& box) {
    boxes_[w] = box;
    w->setGeometry(scaled(box, scale_));
}

void PanelScaler::place_at(QWidget* w, QPoint corner) {
    corners_[w] = corner;
    w->move(scaled(corner, scale_));
}

QLabel* PanelScaler::add_label(const QString& name, int pixel_height, const QColor& colour, bool fitted) {
    auto* label = new QLabel(&window_);
    label->setObjectName(name);
    label->setFont(panel_font(scaled(pixel_height, scale_)));
    // An invalid colour leaves the label with the palette's own text colour.
    if (colour.isValid()) {
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, colour);
        label->setPalette(pal);
    }
    label->setAttribute(Qt::WA_NoMousePropagation);
    label->hide();
    // The unscaled height is kept, so that each repaint starts from it: 13 at 150 % gives a
    // 19-pixel font.
    font_px_[label] = pixel_height;
    if (fitted) fitted_.push_back(label);
    return label;
}

void PanelScaler::show_picture(QLabel* label, const QImage& picture) {
    pictures_[label] = picture;
    label->setPixmap(shared_pixmap(picture, scale_));
}

void PanelScaler::show_face(KeyButton* button, const QImage& face) {
    faces_[button] = face;
    // Key faces are resampled on each call and do not enter the shared pixmaps.
    button->set_face(QPixmap::fromImage(scale_smooth(face, scale_)));
}

void PanelScaler::set_scale(int percent) {
    if (valid_scale_step(percent, 0) != percent || percent == scale_) return;
    scale_ = percent;
    repaint();
}

void PanelScaler::choose_scale(int percent) {
    if (!fits_screen(percent)) return;
    set_scale(percent);
    // Emitted even when the step was already in use, since the early return in `set_scale` does
    // not end this method.
    emit chosen(scale_);
    keep_on_screen();
}

bool PanelScaler::fits_screen(int percent) const {
    const QScreen* s = window_.screen();
    if (percent == 100 || s == nullptr) return true;
    // What the title bar and borders add around the client area; it does not grow with the scale,
    // so it is added after scaling.
    const QSize frame = window_.frameGeometry().size() - window_.size();
    const QSize panel = scaled(client_, percent) + frame;
    const QSize area = s->availableGeometry().size();
    return panel.width() <= area.width() && panel.height() <= area.height();
}

void PanelScaler::fit_screen() {
    // Steps down from 300 through 200 and 150; the loop ends at 100 at the latest, because that
    // always counts as fitting.
    while (!fits_screen(scale_))
        set_scale(next_scale_step(scale_, -1));
    keep_on_screen();
}

void PanelScaler::keep_on_screen() {
    if (const QScreen* s = window_.screen()) {
        const QRect frame = window_.frameGeometry();
        const QPoint to = on_screen_position(frame, s->availableGeometry());
        if (to != frame.topLeft()) window_.move(to);
    }
}

void PanelScaler::repaint() {
    for (auto it = boxes_.cbegin(); it != boxes_.cend(); ++it)
        it.key()->setGeometry(scaled(it.value(), scale_));
    for (auto it = corners_.cbegin(); it != corners_.cend(); ++it)
        it.key()->move(scaled(it.value(), scale_));
    for (auto it = pictures_.cbegin(); it != pictures_.cend(); ++it)
        it.key()->setPixmap(shared_pixmap(it.value(), scale_));
    for (auto it = faces_.cbegin(); it != faces_.cend(); ++it)
        it.key()->set_face(QPixmap::fromImage(scale_smooth(it.value(), scale_)));
    for (auto it = font_px_.cbegin(); it != font_px_.cend(); ++it)
        it.key()->setFont(panel_font(scaled(it.value(), scale_)));
    // Must follow the new fonts, from which these labels take their size.
    for (QLabel* l : fitted_)
        l->adjustSize();
    // Listeners redraw at the new scale before the window takes its new size.
    emit rescaled(scale_);
    window_.setFixedSize(scaled(client_, scale_));
}

} // namespace zenir
