#include "help_window.h"

#include "panel_commands.h"
#include "panel_scaler.h"
#include "screen_fit.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <array>

namespace zenir {

namespace {

constexpr int kRowHeight = 16;
constexpr int kGroupGap = 16;
// Left edge of the help texts of each group of hot keys, right of the widest key name of the group.
constexpr std::array<int, 6> kTextColumn = {0, 40, 96, 96, 40, 112};
// F5 on a further panel closes only that panel: a line of its own after the hot keys says so.
constexpr int kFurtherF5Labels[] = {36, 37};

QLabel* add_label(QWidget* parent, int number, const QString& text, int height, const QColor& ink) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("Label%1").arg(number));
    label->setFont(panel_font(height));
    if (ink.isValid()) {
        QPalette lp = label->palette();
        lp.setColor(QPalette::WindowText, ink);
        label->setPalette(lp);
    }
    label->adjustSize();
    return label;
}

} // namespace

TForm3::TForm3(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint |
                          Qt::CustomizeWindowHint) {
    setObjectName(QStringLiteral("Form3"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Button));
    setPalette(pal);
    setAutoFillBackground(true);

    add_label(this, 2, QStringLiteral("Горячие клавиши"), 16, {})->setGeometry(80, 8, 150, 20);
    // One line per hot key, a group's lines together: the key's name in blue, what it does in black. The key
    // that shows this window names it in the caption.
    int top = 40 - kRowHeight;
    int group = 0;
    for (const PanelCommand& key : panel_commands()) {
        if (key.group < 0) continue; // a command of the replay bar
        if (key.group == 0) {
            setWindowTitle(
                QStringLiteral("%1 (%2)").arg(QString::fromUtf8(key.help), QString::fromUtf8(key.name)));
            continue;
        }
        top += kRowHeight + (group != 0 && key.group != group ? kGroupGap : 0);
        group = key.group;
        QLabel* name = add_label(this, key.labels[0], QString::fromUtf8(key.name) + QStringLiteral(" -"), 13,
                                 QColor(0, 0, 255));
        name->setGeometry(8, top, name->width(), kRowHeight);
        QLabel* text = add_label(this, key.labels[1], QString::fromUtf8(key.help), 13, QColor(0, 0, 0));
        text->setGeometry(kTextColumn[static_cast<std::size_t>(group)], top, text->width(), kRowHeight);
    }

    top += kRowHeight + kGroupGap;
    QLabel* f5 = add_label(this, kFurtherF5Labels[0], QStringLiteral("F5 -"), 13, QColor(0, 0, 255));
    f5->setGeometry(8, top, f5->width(), kRowHeight);
    QLabel* panel_only = add_label(this, kFurtherF5Labels[1],
                                   QStringLiteral("на доп. панели: закрыть эту панель"), 13, {0, 0, 0});
    panel_only->setGeometry(kTextColumn[1], top, panel_only->width(), kRowHeight);

    auto* button = new QPushButton(QStringLiteral("Закрыть"), this);
    button->setObjectName(QStringLiteral("Button1"));
    button->setGeometry(240, top + kRowHeight + kGroupGap, 75, 25);
    button->setDefault(true);
    connect(button, &QPushButton::clicked, this, &TForm3::Button1Click);
    setFixedSize(327, button->geometry().bottom() + 1 + 15);
}

void TForm3::show_help() {
    show();
    raise();
    activateWindow();
}

void TForm3::Button1Click() {
    hide();
}

void TForm3::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TForm3::showEvent(QShowEvent* event) {
    if (!centred_) {
        centred_ = true;
        if (const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) {
            const QRect avail = s->availableGeometry();
            move(avail.center() - QPoint(width() / 2, height() / 2));
        }
    }
    keep_within_screen(*this);
    QWidget::showEvent(event);
}

} // namespace zenir
