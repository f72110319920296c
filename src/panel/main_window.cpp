#include "main_window.h"

#include "panel_layout.h"
#include "panel_scale.h"
#include "panel_widgets.h"
#include "window_placement.h"
#include "windows_vk.h"

#include <QApplication>
#include <QBitmap>
#include <QClipboard>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <QtMath>
#include <algorithm>

namespace zenir {

namespace {

constexpr Qt::WindowFlags kFrameless =
    Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint;
constexpr Qt::WindowFlags kFramed = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                    Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                    Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;

// A compiled-in picture; a plain field of the expected size stands in while the artwork is missing.
QPixmap load_picture(const QString& path, QSize size, const QColor& fill) {
    QPixmap pix(path);
    if (!pix.isNull()) return pix;
    QPixmap plain(size);
    plain.fill(fill);
    return plain;
}

QPixmap load_key_face(const QString& name, QSize box) {
    QPixmap pix(QStringLiteral(":/keys/%1.png").arg(name));
    if (!pix.isNull()) return pix;
    QPixmap plain(box - QSize(1, 1));
    plain.fill(QColor(200, 200, 200));
    QPainter p(&plain);
    p.setPen(QColor(96, 96, 96));
    p.drawRect(plain.rect().adjusted(2, 2, -3, -3));
    return plain;
}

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

QLabel* make_label(const QString& name, const QString& text, int pixel_height, const QColor& colour,
                   QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setFont(panel_font(pixel_height));
    if (colour.isValid()) {
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, colour);
        label->setPalette(pal);
    }
    label->setAttribute(Qt::WA_NoMousePropagation);
    label->hide();
    return label;
}

QColor clock_colour(ClockColour c) {
    switch (c) {
    case ClockColour::Navy:
        return QColor(0, 0, 128);
    case ClockColour::Blue:
        return QColor(0, 0, 255);
    default:
        return {};
    }
}

// A window state change that ends a minimised state.
bool restored(QEvent* event, bool minimised_now) {
    const auto* change = static_cast<QWindowStateChangeEvent*>(event);
    return change->oldState().testFlag(Qt::WindowMinimized) && !minimised_now;
}

} // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent, kFrameless), keys_(key_queue_, Timer3) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(kDefaultCaption);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);

    Timer2.setObjectName(QStringLiteral("Timer2"));
    Timer2.setInterval(200);
    Timer2.setSingleShot(true);
    Timer3.setObjectName(QStringLiteral("Timer3"));
    Timer3.setInterval(1500);
    Timer3.setSingleShot(true);
    Timer4.setObjectName(QStringLiteral("Timer4"));
    Timer4.setInterval(2000);
    Timer4.setSingleShot(true);
    connect(&Timer2, &QTimer::timeout, this, &TForm1::Timer2Timer);
    connect(&Timer3, &QTimer::timeout, this, [this] { keys_.Timer3Timer(); });
    connect(&Timer4, &QTimer::timeout, this, &TForm1::Timer4Timer);

    help_ = std::make_unique<TForm3>();
    help_->setAttribute(Qt::WA_QuitOnClose, false);

    keys_.set_actions({
        .show_help = [this] { show_help(); },
        .show_settings = [this] { show_settings(); },
        .show_scan = [this] { show_scan(); },
        .cycle_border = [this] { WinCycleBorder(); },
        .minimise = [this] { minimise_application(); },
        .close_window = [this] { close(); },
        .copy_display = [this] { copy_display(); },
        .toggle_monitor =
            [this] {
                if (on_toggle_monitor) on_toggle_monitor();
            },
        .toggle_view =
            [this] {
                if (on_toggle_view) on_toggle_view();
            },
        .slave_text = [this](const QString& text) { set_slave_text(text); },
    });

    create_controls();
    set_client_size(panel_layout(nullptr).client);
}

TForm1::~TForm1() = default;

void TForm1::create_controls() {
    // Children are created bottom to top: later ones lie above earlier ones.
    std::size_t i = 0;
    for (const auto& pic : panel_layouts()) {
        auto* label = new QLabel(this);
        label->setObjectName(QLatin1String(pic.picture));
        const QPixmap pix = load_picture(QLatin1String(pic.resource), pic.client, QColor(230, 230, 230));
        base_pictures_[label] = pix.toImage();
        label->setPixmap(pix);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        place(label, QRect(QPoint(0, 0), pix.size()));
        label->setMouseTracking(true);
        label->installEventFilter(this);
        pictures_[i++] = label;
    }

    auto make_button = [this](const KeyButtonInfo& info) {
        const QString name = QLatin1String(info.name);
        const QPixmap face = load_key_face(name, info.box.size());
        auto* button = new KeyButton(name, face, info.set == 4, this);
        base_faces_[button] = face.toImage();
        place(button, info.box);
        button->setVisible(info.set == 1);
        return button;
    };
    for (int n = 1; n <= 32; ++n) {
        auto* button = make_button(key_buttons()[n - 1]);
        connect(button, &QAbstractButton::clicked, this, [this, n] { keys_.SpeedButtonClick(n); });
    }

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    place_at(Image1, panel_layout(nullptr).display_pos);
    Image1->resize(365, 75);

    Image4 = new QLabel(this);
    Image4->setObjectName(QStringLiteral("Image4"));
    const QPixmap frame =
        load_picture(QStringLiteral(":/lostlink/Image4.bmp"), {510, 147}, QColor(90, 131, 71));
    base_pictures_[Image4] = frame.toImage();
    Image4->setPixmap(frame);
    Image4->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    place(Image4, panel_layout(nullptr).lost_frame);

    for (QLabel* l : {Image1, Image4}) {
        l->setMouseTracking(true);
        l->installEventFilter(this);
    }

    Image6 = new QLabel(this);
    Image6->setObjectName(QStringLiteral("Image6"));
    strip_ = load_strip();
    Image6->setPixmap(strip_pixmap(strip_, 100, Image6->devicePixelRatioF()));
    place(Image6, QRect(QPoint(strip_left(504), kStripMargin), kStripSize));
    Image6->setAttribute(Qt::WA_NoMousePropagation);
    Image6->installEventFilter(this);
    Image6->hide();

    imgScale = new QLabel(this);
    imgScale->setObjectName(QStringLiteral("imgScale"));
    imgScale->setToolTip(QStringLiteral("Масштаб (Ctrl+Плюс, Ctrl+Минус, Ctrl+0)"));
    imgScale->setPixmap(scale_icon(100, imgScale->devicePixelRatioF()));
    place(imgScale, QRect(QPoint(strip_left(504) - kScaleIconSize.width(), kStripMargin), kScaleIconSize));
    imgScale->setAttribute(Qt::WA_NoMousePropagation);
    imgScale->installEventFilter(this);
    imgScale->hide();

    lblInfo = scale_label(QStringLiteral("lblInfo"), 13, QColor(255, 0, 0));
    place_at(lblInfo, {13, 1});

    // The circular keys of model 10, in their stacking order: top, left, bottom, right.
    for (int n : {4, 2, 1, 3}) {
        auto* button = make_button(key_buttons()[32 + n - 1]);
        connect(button, &QAbstractButton::clicked, this, [this, n] { keys_.sbtEV_Click(n); });
    }

    static constexpr const char* clock_order[] = {"shpZenir_time", "lblZEV_Date",    "lblZEV_Time",
                                                  "shpPC_time",    "lblDate",        "lblTime",
                                                  "lblTitle_PC",   "lblTitle_Zenir", "lblSync"};
    i = 0;
    for (const char* name : clock_order) {
        for (const auto& c : clock_controls()) {
            if (qstrcmp(c.name, name) != 0) continue;
            QWidget* w = nullptr;
            if (c.text == nullptr) {
                w = new ShapeRect(QLatin1String(c.name), this);
                w->setAttribute(Qt::WA_NoMousePropagation);
                place(w, c.box);
            } else {
                auto* label = scale_label(QLatin1String(c.name), 11, clock_colour(c.colour));
                label->setText(QString::fromUtf8(c.text));
                const int width = std::max(c.box.width(), label->sizeHint().width());
                place(label, QRect(c.box.left(), c.box.top(), width, c.box.height()));
                w = label;
            }
            w->hide();
            clock_panel_[i++] = w;
        }
    }
    lblDate = findChild<QLabel*>(QStringLiteral("lblDate"));
    lblTime = findChild<QLabel*>(QStringLiteral("lblTime"));
    lblZEV_Date = findChild<QLabel*>(QStringLiteral("lblZEV_Date"));
    lblZEV_Time = findChild<QLabel*>(QStringLiteral("lblZEV_Time"));

    lblSlaveInfo = scale_label(QStringLiteral("lblSlaveInfo"), 13, QColor(0, 0, 255));
    lblSlaveInfo->setText(QStringLiteral("Slave"));
    place_at(lblSlaveInfo, {171, 5});
    lblSlaveInfo->adjustSize();
}

QLabel* TForm1::scale_label(const QString& name, int pixel_height, const QColor& colour) {
    QLabel* label = make_label(name, QString(), scaled(pixel_height, scale_), colour, this);
    base_font_px_[label] = pixel_height;
    return label;
}

void TForm1::set_client_size(QSize size) {
    client_base_ = size;
    setFixedSize(scaled(size, scale_));
}

void TForm1::place(QWidget* w, const QRect& box) {
    base_boxes_[w] = box;
    w->setGeometry(scaled(box, scale_));
}

void TForm1::place_at(QWidget* w, QPoint corner) {
    base_corners_[w] = corner;
    w->move(scaled(corner, scale_));
}

void TForm1::set_scale(int percent) {
    if (valid_scale_step(percent, 0) != percent || percent == scale_) return;
    scale_ = percent;
    repaint_scaled();
}

void TForm1::choose_scale(int percent) {
    if (!fits_screen(percent)) return;
    set_scale(percent);
    if (on_scale_chosen) on_scale_chosen(scale_);
    keep_on_screen();
}

bool TForm1::fits_screen(int percent) const {
    const QScreen* s = screen();
    if (percent == 100 || s == nullptr) return true;
    const QSize frame = frameGeometry().size() - size();
    const QSize panel = scaled(client_base_, percent) + frame;
    const QSize area = s->availableGeometry().size();
    return panel.width() <= area.width() && panel.height() <= area.height();
}

void TForm1::repaint_scaled() {
    for (auto it = base_boxes_.cbegin(); it != base_boxes_.cend(); ++it)
        it.key()->setGeometry(scaled(it.value(), scale_));
    for (auto it = base_corners_.cbegin(); it != base_corners_.cend(); ++it)
        it.key()->move(scaled(it.value(), scale_));
    for (auto it = base_pictures_.cbegin(); it != base_pictures_.cend(); ++it)
        static_cast<QLabel*>(it.key())->setPixmap(QPixmap::fromImage(scale_smooth(it.value(), scale_)));
    for (auto it = base_faces_.cbegin(); it != base_faces_.cend(); ++it)
        static_cast<KeyButton*>(it.key())->set_face(QPixmap::fromImage(scale_smooth(it.value(), scale_)));
    for (auto it = base_font_px_.cbegin(); it != base_font_px_.cend(); ++it)
        it.key()->setFont(panel_font(scaled(it.value(), scale_)));
    for (QLabel* l : {lblInfo, lblSlaveInfo})
        l->adjustSize();
    Image6->setPixmap(strip_pixmap(strip_, scale_, Image6->devicePixelRatioF()));
    imgScale->setPixmap(scale_icon(scale_, imgScale->devicePixelRatioF()));
    if (!display_.isNull()) show_display();
    setFixedSize(scaled(client_base_, scale_));
}

void TForm1::show_scale_menu() {
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (int step : kScaleSteps) {
        if (!fits_screen(step)) continue;
        QAction* a = menu->addAction(QStringLiteral("%1 %").arg(step));
        a->setCheckable(true);
        a->setChecked(step == scale_);
        connect(a, &QAction::triggered, this, [this, step] { choose_scale(step); });
    }
    menu->popup(imgScale->mapToGlobal(QPoint(0, imgScale->height())));
}

void TForm1::keep_on_screen() {
    if (const QScreen* s = screen()) {
        const QRect frame = frameGeometry();
        const QPoint to = on_screen_position(frame, s->availableGeometry());
        if (to != frame.topLeft()) move(to);
    }
}

void TForm1::set_clock_panel_visible(bool visible) {
    for (QWidget* w : clock_panel_)
        w->setVisible(visible);
}

void TForm1::model_branch(const ControllerModel& model) {
    const PanelLayout& layout = panel_layout(&model);
    place(Image4, layout.lost_frame);
    set_client_size(layout.client);
    // A larger panel may not fit at the scale in use: the largest step that fits is taken, not remembered.
    while (!fits_screen(scale_))
        set_scale(next_scale_step(scale_, -1));
    keep_on_screen();
    for (QWidget* pic : pictures_)
        pic->setVisible(pic->objectName() == QLatin1String(layout.picture));
    if (model.has_clock()) set_clock_panel_visible(true);
    place_at(Image1, layout.display_pos);
    buttons_hide(static_cast<std::uint8_t>(model.keypad));
    if (layout.six_keys != nullptr) move_six_keys(*layout.six_keys);
}

void TForm1::move_six_keys(const std::array<QPoint, 6>& places) {
    for (int n = 1; n <= 6; ++n)
        if (auto* b = findChild<QWidget*>(QStringLiteral("SpeedButton%1").arg(n)))
            place(b, QRect(places[n - 1], base_boxes_.value(b).size()));
}

void TForm1::apply_layout(std::uint8_t code) {
    model_ = code;
    const ControllerModel* model = controller_model(code);
    if (model == nullptr || !model->has_clock()) set_clock_panel_visible(false);
    if (model != nullptr) model_branch(*model);
    if (on_load_symbols) on_load_symbols();
    place_at(Image6, {strip_left(client_base_.width()), kStripMargin});
    place_at(imgScale, {strip_left(client_base_.width()) - kScaleIconSize.width(), kStripMargin});
}

void TForm1::buttons_hide(std::uint8_t set) {
    if (set < 1 || set > 4) return;
    for (int n = 1; n <= 32; ++n) {
        const QString name = QStringLiteral("SpeedButton%1").arg(n);
        if (auto* b = findChild<QWidget*>(name)) b->setVisible(keypad_set_of(name) == set);
    }
    for (int n = 1; n <= 4; ++n)
        if (auto* b = findChild<QWidget*>(QStringLiteral("sbtEV_%1").arg(n))) b->setVisible(set == 4);
}

void TForm1::set_lost_frame_visible(bool visible) {
    Image4->setVisible(visible);
}

void TForm1::set_slave_line(const QString& text, bool visible) {
    set_slave_text(text);
    lblSlaveInfo->setVisible(visible);
}

void TForm1::set_slave_text(const QString& text) {
    lblSlaveInfo->setText(text);
    lblSlaveInfo->adjustSize();
}

void TForm1::show_status_line(const QString& status_text) {
    Timer4.start();
    lblInfo->setText(status_text);
    lblInfo->adjustSize();
    lblInfo->show();
}

void TForm1::Timer4Timer() {
    Timer4.stop();
    lblInfo->hide();
}

void TForm1::set_display_picture(const QImage& picture) {
    display_ = picture; // shares the published drawing; the renderer draws its next one elsewhere
    show_display();
}

void TForm1::show_display() {
    // Drawn in the screen's device pixels: under a system scale factor the toolkit would otherwise resample
    // the picture and blend the dots' edges.
    const double ratio = Image1->devicePixelRatioF();
    QPixmap shown = QPixmap::fromImage(scale_dots(display_, scale_, ratio));
    shown.setDevicePixelRatio(ratio);
    Image1->setPixmap(shown);
    Image1->resize(scaled_up(display_.size(), scale_));
}

void TForm1::set_pc_clock(const QString& date, const QString& time) {
    lblDate->setText(date);
    lblTime->setText(time);
}

void TForm1::set_device_clock(const QString& date, const QString& time) {
    lblZEV_Date->setText(date);
    lblZEV_Time->setText(time);
}

void TForm1::WinCycleBorder() {
    // Changing the frame re-creates the native window: keep its place and visibility by hand.
    // The frame is switched from this window (a key or the strip), so the keyboard stays with it.
    const QPoint at = pos();
    const bool shown = isVisible();
    setWindowFlags(framed() ? kFrameless : kFramed);
    if (const ControllerModel* model = controller_model(model_)) set_client_size(panel_layout(model).client);
    move(at);
    if (shown) {
        show();
        activateWindow();
        setFocus(Qt::ActiveWindowFocusReason);
    }
}

void TForm1::copy_display() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    if (!display_.isNull()) clipboard->setImage(display_);
}

void TForm1::minimise_application() {
    minimised_together_.clear();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || w->isMinimized()) continue;
        if (w != this) {
            minimised_together_.push_back(w);
            w->installEventFilter(this);
        }
        w->showMinimized();
    }
}

void TForm1::restore_together() {
    // Taken out first: restoring a window reports its state change here again.
    auto windows = std::move(minimised_together_);
    minimised_together_.clear();
    windows.push_back(this);
    for (const QPointer<QWidget>& w : windows)
        if (w && w->isMinimized()) w->showNormal();
}

void TForm1::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && restored(event, isMinimized())) restore_together();
}

void TForm1::show_help() {
    help_->show_help();
}

void TForm1::show_settings() {
    if (on_show_settings) on_show_settings();
}

void TForm1::show_scan() {
    if (on_show_scan) on_show_scan();
}

void TForm1::FormMouseDown(QWidget*, const QPointF& screen_pos) {
    dragging = 1;
    drag_cursor_x = qRound(screen_pos.x());
    drag_cursor_y = qRound(screen_pos.y());
    drag_left = x();
    drag_top = y();
}

void TForm1::FormMouseMove(QWidget* sender, const QPointF& screen_pos, const QPoint& p) {
    if (dragging == 1) {
        const int sx = qRound(screen_pos.x()), sy = qRound(screen_pos.y());
        move(sx + drag_left - drag_cursor_x, sy + drag_top - drag_cursor_y);
    }
    if (sender == Image1 || sender == Image4) return;
    auto pointer_rule = [&p](QWidget* w) {
        const bool inside = strictly_inside(w->geometry(), p);
        if (w->isHidden() && inside)
            w->show();
        else if (!w->isHidden() && !inside)
            w->hide();
    };
    pointer_rule(Image6);
    pointer_rule(imgScale);
    if (!Timer4.isActive()) pointer_rule(lblInfo);
}

void TForm1::FormMouseUp() {
    dragging = 0;
}

void TForm1::Image6MouseDown(int x, int y) {
    switch (strip_action(x, y)) {
    case StripAction::Settings:
        show_settings();
        break;
    case StripAction::Border:
        WinCycleBorder();
        break;
    case StripAction::Minimise:
        Timer2.start();
        break;
    case StripAction::Close:
        close();
        break;
    case StripAction::Monitor:
        if (on_toggle_monitor) on_toggle_monitor();
        break;
    case StripAction::Scan:
        show_scan();
        break;
    case StripAction::None:
        break;
    }
}

void TForm1::Timer2Timer() {
    Timer2.stop();
    minimise_application();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    auto* w = qobject_cast<QWidget*>(watched);
    if (w == nullptr) return false;
    if (w->isWindow()) {
        // One of the windows minimised with the main window is restored: the others come back with it.
        if (event->type() == QEvent::WindowStateChange && restored(event, w->isMinimized()))
            restore_together();
        return false;
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const auto* me = static_cast<QMouseEvent*>(event);
        if (w == Image6) {
            // The strip's zones are those of its unscaled picture.
            const QPoint at =
                unscaled(QPoint(qFloor(me->position().x()), qFloor(me->position().y())), scale_);
            Image6MouseDown(at.x(), at.y());
        } else if (w == imgScale) {
            show_scale_menu();
        } else
            FormMouseDown(w, me->globalPosition());
        return true;
    }
    case QEvent::MouseMove: {
        if (w == Image6 || w == imgScale) return true;
        const auto* me = static_cast<QMouseEvent*>(event);
        FormMouseMove(w, me->globalPosition(), me->position().toPoint());
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (w != Image6 && w != imgScale) FormMouseUp();
        return true;
    default:
        return false;
    }
}

void TForm1::mousePressEvent(QMouseEvent* event) {
    FormMouseDown(this, event->globalPosition());
}

void TForm1::mouseMoveEvent(QMouseEvent* event) {
    FormMouseMove(this, event->globalPosition(), event->position().toPoint());
}

void TForm1::mouseReleaseEvent(QMouseEvent*) {
    FormMouseUp();
}

void TForm1::keyPressEvent(QKeyEvent* event) {
    // Ctrl+Plus, Ctrl+Minus and Ctrl+0 scale the panel; they never reach the controller's keys.
    if (event->modifiers().testFlag(Qt::ControlModifier)) {
        const int key = event->key();
        const int chosen = key == Qt::Key_Plus || key == Qt::Key_Equal         ? next_scale_step(scale_, +1)
                           : key == Qt::Key_Minus || key == Qt::Key_Underscore ? next_scale_step(scale_, -1)
                           : key == Qt::Key_0 || key == Qt::Key_ParenRight     ? 100
                                                                               : 0;
        if (chosen != 0) {
            choose_scale(chosen);
            event->accept();
            return;
        }
    }
    keys_.FormKeyDown(windows_vk(*event), event->modifiers().testFlag(Qt::AltModifier));
    event->accept();
}

void TForm1::keyReleaseEvent(QKeyEvent* event) {
    // X11 reports auto-repeat as release and press pairs; only the real release ends a long press.
    if (event->isAutoRepeat()) return;
    keys_.FormKeyUp(windows_vk(*event));
    event->accept();
}

void TForm1::showEvent(QShowEvent* event) {
    if (!centred_) {
        centred_ = true;
        // A screen of another scale factor: the dot pictures are drawn again in its device pixels.
        if (QWindow* window = windowHandle())
            connect(window, &QWindow::screenChanged, this, [this] { repaint_scaled(); });
        if (const QScreen* s = screen())
            move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    }
    QWidget::showEvent(event);
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (on_close_query) on_close_query();
    help_->hide();
    event->accept();
}

} // namespace zenir
