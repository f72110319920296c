/*
 * Turns clicks, keys, slider moves and speed choices into calls on the replay driver and shows the
 * state its control reports. The buttons and most shortcuts come from the panel's command table
 * and go through `run`; the speed list, the digit keys and the slider call the driver directly.
 * The driver's `changed` signal leads back to `refresh`, which reads position, play state and
 * speed anew. The bar holds only a reference to the driver, which must outlive it.
 */
#include "replay_bar.h"

#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QProxyStyle>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace zenir {

namespace {

// A click in the slider's groove puts the position where it was clicked (and the handle may be dragged on
// from there), instead of moving a page towards it.
class ClickToPlaceStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override {
        if (hint == QStyle::SH_Slider_AbsoluteSetButtons) return Qt::LeftButton;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

QString speed_text(ReplaySpeed speed) {
    return speed == ReplaySpeed::Fastest ? QStringLiteral("макс.")
                                         : QStringLiteral("%1x").arg(speed_factor(speed));
}

} // namespace

QString replay_position_text(std::int64_t wall_ms, std::size_t position, std::size_t size) {
    // Each arg() fills the lowest marker left, so the calls must stay in the order time, position,
    // size.
    return QStringLiteral("%1   %2 / %3")
        .arg(QDateTime::fromMSecsSinceEpoch(wall_ms).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")))
        .arg(position)
        .arg(size);
}

// Qt::Window makes the bar a window of its own even when it has a parent.
ReplayBar::ReplayBar(ReplayDriver& driver, std::function<std::int64_t(std::size_t)> wall_ms, QWidget* parent)
    : QWidget(parent, Qt::Window), driver_(driver), wall_ms_(std::move(wall_ms)) {
    setObjectName(QStringLiteral("ReplayBar"));
    setWindowTitle(QStringLiteral("Воспроизведение журнала"));
    // An open bar does not keep the program running once its other windows are closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    make_controls();
    make_keys();
    connect(&driver_, &ReplayDriver::changed, this, &ReplayBar::refresh);
    // Fills the controls for the first time, so it has to come after `make_controls` has created
    // them.
    refresh();
}

void ReplayBar::run(const PanelCommand& command, CommandSource source) {
    // Whatever the operator does on the bar, the message has been read.
    dismiss_message();
    // Runs after the dismissal, so a message shown by the command itself would stay.
    command.run({.replay = &driver_, .source = source});
}

void ReplayBar::make_controls() {
    auto* buttons = new QHBoxLayout;
    for (const PanelCommand& command : panel_commands()) {
        // Commands without a button name get no button here; they may still have a key.
        if (command.button == nullptr) continue;
        auto* button = new QToolButton(this);
        button->setObjectName(QLatin1String(command.button));
        button->setIcon(style()->standardIcon(static_cast<QStyle::StandardPixmap>(command.icon)));
        button->setToolTip(QString::fromUtf8(command.tip));
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoRaise(true);
        // The lambda keeps a reference to the table's row, so the rows must stay in place as long
        // as the button exists.
        connect(button, &QToolButton::clicked, this,
                [this, &command] { run(command, CommandSource::Button); });
        buttons->addWidget(button);
    }
    // Found by the object name set in the loop above, so the table must hold a button for this
    // command; the pointer is used unchecked.
    play_ = findChild<QToolButton*>(QLatin1String(panel_command(CommandId::ReplayPlay).button));
    play_->setCheckable(true);

    speed_ = new QComboBox(this);
    speed_->setObjectName(QStringLiteral("speed"));
    speed_->setToolTip(QStringLiteral("Скорость (1 - 5)"));
    speed_->setFocusPolicy(Qt::NoFocus);
    for (const ReplaySpeed s : kReplaySpeeds)
        speed_->addItem(speed_text(s));
    // activated() comes only from the user's choice, not from setCurrentIndex(), so `refresh` does
    // not send the speed back to the driver. The index fits because the entries were added in the
    // order of `kReplaySpeeds`.
    connect(speed_, &QComboBox::activated, this, [this](int index) {
        dismiss_message();
        driver_.choose_speed(kReplaySpeeds.at(static_cast<std::size_t>(index)));
    });

    time_ = new QLabel(this);
    time_->setObjectName(QStringLiteral("time"));
    time_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setObjectName(QStringLiteral("position"));
    slider_->setFocusPolicy(Qt::NoFocus);
    slider_->setMinimumWidth(360);
    auto* click_to_place = new ClickToPlaceStyle(slider_->style()->name());
    // setStyle() does not take ownership; as the slider's child the style is deleted with it.
    click_to_place->setParent(slider_);
    slider_->setStyle(click_to_place);
    // valueChanged() also fires when the program sets the value, which is why `refresh` blocks the
    // slider's signals.
    connect(slider_, &QSlider::valueChanged, this, [this](int value) {
        dismiss_message();
        driver_.seek(static_cast<std::size_t>(value));
    });

    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("message"));
    message_->setWordWrap(true);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    message_->hide();

    buttons->addWidget(speed_);
    buttons->addSpacing(8);
    buttons->addWidget(time_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->addLayout(buttons);
    layout->addWidget(slider_);
    layout->addWidget(message_);
}

void ReplayBar::show_message(const QString& text) {
    message_->setText(text);
    message_->setVisible(!text.isEmpty());
}

void ReplayBar::dismiss_message() {
    // isHidden() tells whether the label itself was hidden, so a message set before the bar is
    // first shown still counts as present.
    if (message_->isHidden()) return;
    message_->hide();
    // The bar gives the message's lines back; its width stays the panel's.
    resize(width(), sizeHint().height());
}

QString ReplayBar::message() const {
    return message_->isHidden() ? QString() : message_->text();
}

void ReplayBar::add_key(int key, std::function<void()> act) {
    auto* action = new QAction(this);
    action->setShortcut(QKeySequence(key));
    // Works while the window of a widget holding the action is active, so adding the action to the
    // panel's window makes the key work there too.
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, std::move(act));
    addAction(action);
    actions_ << action;
}

void ReplayBar::make_keys() {
    // A `bar_key` of 0 means no shortcut. In the second loop the index gives both key and speed: 2
    // is Key_3 and the third speed.
    for (const PanelCommand& command : panel_commands())
        if (command.bar_key != 0)
            add_key(command.bar_key, [this, &command] { run(command, CommandSource::Key); });
    // 1 to 5: the speeds of the speed list, in its order.
    for (std::size_t i = 0; i < kReplaySpeeds.size(); ++i)
        add_key(Qt::Key_1 + static_cast<int>(i), [this, i] {
            dismiss_message();
            driver_.choose_speed(kReplaySpeeds[i]);
        });
}

void ReplayBar::refresh() {
    const ReplayControl& control = driver_.control();
    const std::size_t size = control.size();
    const std::size_t position = control.position();
    {
        // Without this, setting the range or value would emit valueChanged(), which seeks the
        // driver again and dismisses a message nobody has acted on.
        const QSignalBlocker quiet(slider_);
        // The range comes first because setValue() clamps to it. Both ends count: a size of 10
        // gives the places 0 to 10, so `wall_ms_` may be asked for the position equal to the size.
        slider_->setRange(0, static_cast<int>(size));
        slider_->setValue(static_cast<int>(position));
    }
    // An empty log shows no text, and `wall_ms_` is not called for it.
    time_->setText(size ? replay_position_text(wall_ms_(position), position, size) : QString());
    const bool playing = control.playing();
    play_->setIcon(style()->standardIcon(playing ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
    // A click has already toggled the button; this sets it to the real play state. setChecked()
    // does not emit clicked(), so no command runs.
    play_->setChecked(playing);
    // The speed's enum value serves as the list index, so the enum and `kReplaySpeeds` must keep
    // the same order.
    speed_->setCurrentIndex(static_cast<int>(control.speed()));
}

} // namespace zenir
