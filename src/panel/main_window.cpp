#include "main_window.h"

#include "panel_layout.h"
#include "panel_widgets.h"
#include "windows_vk.h"

#include <QApplication>
#include <QBitmap>
#include <QClipboard>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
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

// The strip's picture, its bottom-left pixel's colour (magenta) left out.
QPixmap load_strip() {
    QImage img(QStringLiteral(":/strip/Image6.bmp"));
    if (img.isNull()) {
        img = QImage(kStripSize, QImage::Format_RGB32);
        img.fill(QColor(255, 0, 255));
        QPainter p(&img);
        for (int i = 0; i < 4; ++i)
            p.fillRect(1 + 23 * i, 0, 22, 22, QColor(128, 128, 128));
    }
    QPixmap pix = QPixmap::fromImage(img);
    const QColor key = img.pixelColor(0, img.height() - 1);
    pix.setMask(QBitmap::fromImage(img.createMaskFromColor(key.rgb(), Qt::MaskInColor)));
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

} // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent, kFrameless), keys_(state_, Timer3) {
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
        .cycle_border = [this] { WinCycleBorder(); },
        .minimise = [this] { minimise_application(); },
        .close_window = [this] { close(); },
        .copy_display = [this] { copy_display(); },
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
        label->setPixmap(pix);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setGeometry(QRect(QPoint(0, 0), pix.size()));
        label->setMouseTracking(true);
        label->installEventFilter(this);
        pictures_[i++] = label;
    }

    auto make_button = [this](const KeyButtonInfo& info) {
        const QString name = QLatin1String(info.name);
        auto* button = new KeyButton(name, load_key_face(name, info.box.size()), info.set == 4, this);
        button->setGeometry(info.box);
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
    Image1->setGeometry(QRect(panel_layout(nullptr).display_pos, QSize(365, 75)));

    Image4 = new QLabel(this);
    Image4->setObjectName(QStringLiteral("Image4"));
    Image4->setPixmap(load_picture(QStringLiteral(":/lostlink/Image4.bmp"), {510, 147}, QColor(90, 131, 71)));
    Image4->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image4->setGeometry(panel_layout(nullptr).lost_frame);

    for (QLabel* l : {Image1, Image4}) {
        l->setMouseTracking(true);
        l->installEventFilter(this);
    }

    Image6 = new QLabel(this);
    Image6->setObjectName(QStringLiteral("Image6"));
    Image6->setPixmap(load_strip());
    Image6->setGeometry(QRect(QPoint(strip_left(504), kStripMargin), kStripSize));
    Image6->setAttribute(Qt::WA_NoMousePropagation);
    Image6->installEventFilter(this);
    Image6->hide();

    lblInfo = make_label(QStringLiteral("lblInfo"), QString(), 13, QColor(255, 0, 0), this);
    lblInfo->move(13, 1);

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
                w->setGeometry(c.box);
            } else {
                auto* label = make_label(QLatin1String(c.name), QString::fromUtf8(c.text), 11,
                                         clock_colour(c.colour), this);
                const int width = std::max(c.box.width(), label->sizeHint().width());
                label->setGeometry(c.box.left(), c.box.top(), width, c.box.height());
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

    lblSlaveInfo =
        make_label(QStringLiteral("lblSlaveInfo"), QStringLiteral("Slave"), 13, QColor(0, 0, 255), this);
    lblSlaveInfo->move(171, 5);
    lblSlaveInfo->adjustSize();
}

void TForm1::set_client_size(QSize size) {
    setFixedSize(size);
}

void TForm1::set_clock_panel_visible(bool visible) {
    for (QWidget* w : clock_panel_)
        w->setVisible(visible);
}

void TForm1::model_branch(const ControllerModel& model) {
    const PanelLayout& layout = panel_layout(&model);
    Image4->setGeometry(layout.lost_frame);
    set_client_size(layout.client);
    for (QWidget* pic : pictures_)
        pic->setVisible(pic->objectName() == QLatin1String(layout.picture));
    if (model.has_clock()) set_clock_panel_visible(true);
    Image1->move(layout.display_pos);
    buttons_hide(static_cast<std::uint8_t>(model.keypad));
    if (layout.six_keys != nullptr) move_six_keys(*layout.six_keys);
}

void TForm1::move_six_keys(const std::array<QPoint, 6>& places) {
    for (int n = 1; n <= 6; ++n)
        if (auto* b = findChild<QWidget*>(QStringLiteral("SpeedButton%1").arg(n))) b->move(places[n - 1]);
}

void TForm1::apply_layout() {
    const ControllerModel* model = controller_model(state_.model);
    if (model == nullptr || !model->has_clock()) set_clock_panel_visible(false);
    if (model != nullptr) model_branch(*model);
    if (on_load_symbols) on_load_symbols();
    Image6->move(strip_left(width()), kStripMargin);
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

void TForm1::show_status_line() {
    Timer4.start();
    lblInfo->setText(state_.status_text);
    lblInfo->adjustSize();
    lblInfo->show();
}

void TForm1::Timer4Timer() {
    Timer4.stop();
    lblInfo->hide();
}

void TForm1::set_display_picture(const QImage& picture) {
    display_ = picture; // shares the published drawing; the renderer draws its next one elsewhere
    Image1->setPixmap(QPixmap::fromImage(display_));
    Image1->resize(display_.size());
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
    const QPoint at = pos();
    const bool shown = isVisible();
    setWindowFlags(framed() ? kFrameless : kFramed);
    if (const ControllerModel* model = controller_model(state_.model))
        set_client_size(panel_layout(model).client);
    move(at);
    if (shown) show();
}

void TForm1::copy_display() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    if (!display_.isNull()) clipboard->setImage(display_);
}

void TForm1::minimise_application() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) w->showMinimized();
}

void TForm1::show_help() {
    help_->show_help();
}

void TForm1::show_settings() {
    if (on_show_settings) on_show_settings();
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
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const auto* me = static_cast<QMouseEvent*>(event);
        if (w == Image6)
            Image6MouseDown(qFloor(me->position().x()), qFloor(me->position().y()));
        else
            FormMouseDown(w, me->globalPosition());
        return true;
    }
    case QEvent::MouseMove: {
        if (w == Image6) return true;
        const auto* me = static_cast<QMouseEvent*>(event);
        FormMouseMove(w, me->globalPosition(), me->position().toPoint());
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (w != Image6) FormMouseUp();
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
