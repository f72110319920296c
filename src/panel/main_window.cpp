/*
 * Assembles the panel from its parts, routes mouse and keyboard input to them and rearranges them
 * when the model changes. Mouse events on the pictures arrive through eventFilter, those on the
 * bare window through its own handlers, and both end in the same FormMouse methods. Keys go to
 * KeyInput, which calls back through the actions set in connect_parts. The on_ handlers may be set
 * after construction or not at all, so each is tested before it is called.
 */
#include "main_window.h"

#include "panel_layout.h"
#include "panel_scale.h"
#include "windows_vk.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>

namespace zenir {

namespace {

constexpr Qt::WindowFlags kFrameless =
    Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint;
// CustomizeWindowHint drops the default decorations, so only those listed appear: there is no
// maximise button, as the panel's size follows its model and scale.
constexpr Qt::WindowFlags kFramed = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                    Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                    Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;

// A compiled-in picture; a plain field of the expected size stands in while the artwork is missing. Each is
// decoded once: every panel of the program shows the same pictures, and shares them.
QImage load_picture(const QString& path, QSize size, const QColor& fill) {
    // The key is the path alone: a plain field is kept as well, with the size and colour of the
    // first call for that path. The copies handed out share their pixels.
    static QHash<QString, QImage> decoded;
    if (const auto it = decoded.constFind(path); it != decoded.cend()) return *it;
    QImage image(path);
    if (image.isNull()) {
        image = QImage(size, QImage::Format_RGB32);
        image.fill(fill);
    }
    decoded.insert(path, image);
    return image;
}

// A picture of the panel, drawn from its top-left corner, that the window is dragged by.
QLabel* add_picture(QWidget* window, const QString& name) {
    auto* label = new QLabel(window);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Without tracking, moves arrive only while a button is held, and the strip and the status
    // line could not follow a free pointer.
    label->setMouseTracking(true);
    label->installEventFilter(window);
    return label;
}

} // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent, kFrameless), drag_(*this) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(kDefaultCaption);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);

    Timer2.setObjectName(QStringLiteral("Timer2"));
    Timer2.setInterval(200);
    Timer2.setSingleShot(true);
    connect(&Timer2, &QTimer::timeout, this, &TForm1::Timer2Timer);

    // Has no parent widget, so this pointer owns it and closeEvent has to hide it.
    help_ = std::make_unique<TForm3>();
    help_->setAttribute(Qt::WA_QuitOnClose, false);
    // Comes before create_controls, whose parts take the scaler; connect_parts runs after both, as
    // it uses the keypad and the strip.
    scaler_ = new PanelScaler(*this);
    group_ = new WindowGroup(*this);
    create_controls();
    connect_parts();
    // No model is known yet: the layout for a null model gives the starting size.
    scaler_->set_client_size(panel_layout(nullptr).client);
}

TForm1::~TForm1() = default;

void TForm1::create_controls() {
    // Children are created bottom to top: later ones lie above earlier ones.
    for (const PanelLayout& layout : panel_layouts()) {
        QLabel* picture = add_picture(this, QLatin1String(layout.picture));
        const QImage image =
            load_picture(QLatin1String(layout.resource), layout.client, QColor(230, 230, 230));
        scaler_->show_picture(picture, image);
        // Uses the picture's own size, which may differ from layout.client when the artwork was
        // loaded.
        scaler_->place(picture, QRect(QPoint(0, 0), image.size()));
        // Keeps the address of the table's row; model_branch finds the picture to show by
        // comparing addresses, not contents.
        pictures_.emplace_back(&layout, picture);
    }
    keypad_ = new KeypadView(*this, *scaler_);
    // These keys are made before Image1 and lie beneath it. The call with true comes after the
    // display, the lost-link frame and the strip, so its keys lie above them.
    keypad_->add_buttons(false);

    const PanelLayout& start = panel_layout(nullptr);
    Image1 = add_picture(this, QStringLiteral("Image1"));
    display_ = new DisplayImage(*Image1, *scaler_);
    display_->place(start.display_pos);

    Image4 = add_picture(this, QStringLiteral("Image4"));
    scaler_->show_picture(
        Image4, load_picture(QStringLiteral(":/lostlink/Image4.bmp"), {510, 147}, QColor(90, 131, 71)));
    scaler_->place(Image4, start.lost_frame);

    strip_ = new ControlStrip(*this, *scaler_);
    status_ = new StatusLine(*this, *scaler_);
    keypad_->add_buttons(true);
    clock_ = std::make_unique<ClockPanel>(*this, *scaler_);

    lblSlaveInfo = scaler_->add_label(QStringLiteral("lblSlaveInfo"), 13, QColor(0, 0, 255), true);
    lblSlaveInfo->setText(QStringLiteral("Slave"));
    scaler_->place_at(lblSlaveInfo, {171, 5});
    lblSlaveInfo->adjustSize();
}

void TForm1::connect_parts() {
    // A call of a handler that the controller sets later (or never).
    auto forward = [](const std::function<void()>& handler) {
        // Keeps the handler's address and not a copy, so one assigned after construction is still
        // seen. For that reason forward must be given a member, never a temporary.
        return [h = &handler] {
            if (*h) (*h)();
        };
    };
    keys().set_actions({
        .show_help = [this] { show_help(); },
        .show_settings = [this] { show_settings(); },
        .show_scan = [this] { show_scan(); },
        .cycle_border = [this] { WinCycleBorder(); },
        .minimise = [this] { minimise_application(); },
        .minimise_soon = [this] { Timer2.start(); },
        .close_window = [this] { close(); },
        .copy_display = [this] { copy_display(); },
        .toggle_monitor = forward(on_toggle_monitor),
        .toggle_view = forward(on_toggle_view),
        .slave_text =
            [this](const QString& text) {
                if (on_unit_selected)
                    on_unit_selected(text);
                else
                    set_slave_text(text);
            },
        .scale_step =
            [this](int step) {
                // Step 0 asks for 100 % outright; any other step counts from the present scale.
                const int wanted = step == 0 ? 100 : next_scale_step(scale(), step);
                // A step the screen has no room for is not taken; the status line says why.
                if (!fits_screen(wanted))
                    show_status_line(QStringLiteral("Масштаб %1 % не помещается на экране").arg(wanted));
                // Reached after the message too: choose_scale itself leaves the scale alone when
                // the step does not fit.
                choose_scale(wanted);
            },
        .add_device = forward(on_add_device),
        .address_taken =
            [this](std::uint8_t address) { return on_address_taken && on_address_taken(address); },
    });
    connect(strip_, &ControlStrip::command, this,
            [this](CommandId id, CommandSource source) { keys().run(id, source); });
    connect(scaler_, &PanelScaler::chosen, this, [this](int percent) {
        if (on_scale_chosen) on_scale_chosen(percent);
        emit placed_by_operator();
    });
}

void TForm1::model_branch(const ControllerModel& model) {
    const PanelLayout& layout = panel_layout(&model);
    scaler_->place(Image4, layout.lost_frame);
    scaler_->set_client_size(layout.client);
    scaler_->fit_screen();
    // Leaves visible just the picture whose row is this model's layout.
    for (const auto& [shown_with, picture] : pictures_)
        picture->setVisible(shown_with == &layout);
    // Only switches the clock on. Switching it off is up to apply_layout, because an unknown model
    // never gets here.
    if (model.has_clock()) clock_->set_visible(true);
    display_->place(layout.display_pos);
    // The cast relies on the Keypad values being the set numbers 1 to 4 that show_keypad takes.
    buttons_hide(static_cast<std::uint8_t>(model.keypad));
    // A layout without places leaves the keys where they are.
    if (!layout.key_places.empty()) keypad_->move_keys(model.keypad, layout.key_places);
}

void TForm1::apply_layout(std::uint8_t code) {
    // Kept even when the code is unknown. Then the clock is hidden, while picture, display and
    // keypad stay as the last known model left them.
    model_ = code;
    const ControllerModel* model = controller_model(code);
    if (model == nullptr || !model->has_clock()) clock_->set_visible(false);
    if (model != nullptr) model_branch(*model);
    // Comes last, as the strip's place depends on the client width that model_branch may just have
    // changed.
    strip_->place(scaler_->client().width());
}

void TForm1::set_slave_line(const QString& text, bool visible) {
    set_slave_text(text);
    lblSlaveInfo->setVisible(visible);
}

void TForm1::set_slave_text(const QString& text) {
    lblSlaveInfo->setText(text);
    // The label is in no layout, so it has to be resized by hand or a longer text would be cut.
    lblSlaveInfo->adjustSize();
}

void TForm1::WinCycleBorder() {
    // Changing the frame re-creates the native window: keep its place and visibility by hand.
    // The frame is switched from this window (a key or the strip), so the keyboard stays with it.
    const QPoint at = pos();
    const bool shown = isVisible();
    // Setting the flags also hides the window, hence the show() below when it was visible.
    setWindowFlags(framed() ? kFrameless : kFramed);
    if (const ControllerModel* model = controller_model(model_))
        scaler_->set_client_size(panel_layout(model).client);
    move(at);
    if (shown) {
        show();
        activateWindow();
        setFocus(Qt::ActiveWindowFocusReason);
    }
}

void TForm1::show_settings() {
    if (on_show_settings) on_show_settings();
}

void TForm1::show_scan() {
    if (on_show_scan) on_show_scan();
}

void TForm1::FormMouseDown(QWidget*, const QPointF& screen_pos) {
    // Screen coordinates, because the window moves under the pointer and a point relative to it
    // would shift with it.
    drag_.press(screen_pos);
}

void TForm1::FormMouseMove(QWidget* sender, const QPointF& screen_pos, const QPoint& p) {
    drag_.move(screen_pos);
    // The display and the lost-link frame leave the strip and the status line as they are.
    if (sender == Image1 || sender == Image4) return;
    // The point is in the sender's coordinates. The panel pictures start at (0, 0), so theirs are
    // the window's too; on an Image1 at (40, 60), the point (5, 5) would really be (45, 65).
    strip_->follow_pointer(p);
    status_->follow_pointer(p);
}

void TForm1::FormMouseUp() {
    // Worked out before release() ends the drag. A click that moved nothing is not reported, so it
    // does not count as the operator placing the panel.
    const bool moved = drag_.dragging == 1 && pos() != QPoint(drag_.drag_left, drag_.drag_top);
    drag_.release();
    if (moved) emit placed_by_operator();
}

void TForm1::Timer2Timer() {
    // The timer is single shot, but a direct call may come while it is still running; this keeps
    // it from minimising a second time.
    Timer2.stop();
    minimise_application();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    auto* w = qobject_cast<QWidget*>(watched);
    if (w == nullptr) return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    // The second press of a quick pair arrives as a double click, and it has to start a drag just
    // the same.
    case QEvent::MouseButtonDblClick:
        FormMouseDown(w, static_cast<QMouseEvent*>(event)->globalPosition());
        // Ends the event here. Passed on, a press the label ignores would go up to the window, and
        // mousePressEvent would handle it again.
        return true;
    case QEvent::MouseMove: {
        const auto* me = static_cast<QMouseEvent*>(event);
        FormMouseMove(w, me->globalPosition(), me->position().toPoint());
        return true;
    }
    case QEvent::MouseButtonRelease:
        FormMouseUp();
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
    const bool repeat = event->isAutoRepeat();
    // FormCtrlKeyDown is asked only with Ctrl held; a combination it does not take goes on to
    // FormKeyDown like a plain key.
    if (!event->modifiers().testFlag(Qt::ControlModifier) || !keys().FormCtrlKeyDown(event->key(), repeat))
        keys().FormKeyDown(windows_vk(*event), event->modifiers().testFlag(Qt::AltModifier), repeat);
    event->accept();
}

void TForm1::keyReleaseEvent(QKeyEvent* event) {
    // X11 reports auto-repeat as release and press pairs; only the real release ends a long press.
    if (event->isAutoRepeat()) return;
    // Uses the same key mapping as the press, so that a release matches the key that went down.
    keys().FormKeyUp(windows_vk(*event));
    event->accept();
}

void TForm1::show_at(QPoint at) {
    // Set before show(), which runs showEvent; otherwise the first show would centre the window
    // again.
    placed_ = true;
    move(at);
    show();
}

void TForm1::showEvent(QShowEvent* event) {
    if (!shown_) {
        shown_ = true;
        // A screen of another scale factor: the dot pictures are drawn again in its device pixels.
        if (QWindow* window = windowHandle())
            connect(window, &QWindow::screenChanged, scaler_, &PanelScaler::repaint);
        // First show only. With 1920 x 1080 available the centre is (959, 539), so a window of 500
        // x 300 goes to (709, 389).
        if (const QScreen* s = screen(); s != nullptr && !placed_)
            move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    }
    QWidget::showEvent(event);
}

void TForm1::closeEvent(QCloseEvent* event) {
    // Runs while the window is still open and has no say in it: the close is accepted in any case.
    if (on_close_query) on_close_query();
    help_->hide();
    event->accept();
}

} // namespace zenir
