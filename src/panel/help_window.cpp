#include "help_window.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <array>

namespace zenir {

QFont panel_font(int pixel_height, bool bold) {
    QFont f;
    // Narrow faces first: the stand-ins must fit the boxes laid out for the original face.
    f.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                   QStringLiteral("Liberation Sans Narrow"), QStringLiteral("Arial"),
                   QStringLiteral("DejaVu Sans Condensed")});
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(pixel_height);
    f.setBold(bold);
    return f;
}

namespace {

enum class Ink { WindowText, Blue, Black };

struct HelpLabel {
    const char* name;
    QRect box;
    const char* text;
    int height;
    Ink ink;
};

const std::array<HelpLabel, 23> kLabels = {{
    {"Label2", {80, 8, 150, 20}, "Горячие клавиши", 16, Ink::WindowText},
    {"Label1", {8, 40, 27, 16}, "F2 -", 13, Ink::Blue},
    {"Label3", {40, 40, 182, 16}, "показать окно настроек", 13, Ink::Black},
    {"Label4", {8, 56, 27, 16}, "F3 -", 13, Ink::Blue},
    {"Label5", {40, 56, 214, 16}, "показать/скрыть рамку окна", 13, Ink::Black},
    {"Label6", {8, 72, 27, 16}, "F4 -", 13, Ink::Blue},
    {"Label7", {40, 72, 225, 16}, "свернуть программу на полку", 13, Ink::Black},
    {"Label8", {8, 88, 27, 16}, "F5 -", 13, Ink::Blue},
    {"Label9", {40, 88, 147, 16}, "закрыть программу", 13, Ink::Black},
    {"Label12", {8, 120, 67, 16}, "PageUp -", 13, Ink::Blue},
    {"Label13", {96, 120, 149, 16}, "след. ID устройства", 13, Ink::Black},
    {"Label14", {8, 136, 85, 16}, "PageDown -", 13, Ink::Blue},
    {"Label15", {96, 136, 150, 16}, "пред. ID устройства", 13, Ink::Black},
    {"Label16", {8, 152, 51, 16}, "Home -", 13, Ink::Blue},
    {"Label17", {96, 152, 207, 16}, "след. Slave (если доступно)", 13, Ink::Black},
    {"Label18", {8, 168, 37, 16}, "End -", 13, Ink::Blue},
    {"Label19", {96, 168, 208, 16}, "пред. Slave (если доступно)", 13, Ink::Black},
    {"Label10", {8, 200, 72, 16}, "P (англ.) -", 13, Ink::Blue},
    {"Label11", {96, 200, 192, 16}, "сделать скриншот экрана", 13, Ink::Black},
    {"Label20", {8, 224, 27, 16}, "F6 -", 13, Ink::Blue},
    {"Label21", {40, 224, 182, 16}, "монитор связи и журнал обмена", 13, Ink::Black},
    {"Label22", {8, 240, 27, 16}, "F7 -", 13, Ink::Blue},
    {"Label23", {40, 240, 182, 16}, "поиск устройств на линии", 13, Ink::Black},
}};

} // namespace

TForm3::TForm3(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint |
                          Qt::CustomizeWindowHint) {
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Помощь (F1)"));
    setFixedSize(327, 304);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Button));
    setPalette(pal);
    setAutoFillBackground(true);

    for (const auto& l : kLabels) {
        auto* label = new QLabel(QString::fromUtf8(l.text), this);
        label->setObjectName(QLatin1String(l.name));
        label->setFont(panel_font(l.height));
        QPalette lp = label->palette();
        if (l.ink == Ink::Blue) lp.setColor(QPalette::WindowText, QColor(0, 0, 255));
        if (l.ink == Ink::Black) lp.setColor(QPalette::WindowText, QColor(0, 0, 0));
        label->setPalette(lp);
        // A label grows to the right when the stand-in font is wider than the original face.
        const int width = std::max(l.box.width(), label->sizeHint().width());
        label->setGeometry(l.box.left(), l.box.top(), width, l.box.height());
    }

    auto* button = new QPushButton(QStringLiteral("Закрыть"), this);
    button->setObjectName(QStringLiteral("Button1"));
    button->setGeometry(240, 264, 75, 25);
    button->setDefault(true);
    connect(button, &QPushButton::clicked, this, &TForm3::Button1Click);
}

void TForm3::show_help() {
    show();
    raise();
    activateWindow();
}

void TForm3::Button1Click() {
    hide();
}

void TForm3::showEvent(QShowEvent* event) {
    if (!centred_) {
        centred_ = true;
        if (const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) {
            const QRect avail = s->availableGeometry();
            move(avail.center() - QPoint(width() / 2, height() / 2));
        }
    }
    QWidget::showEvent(event);
}

} // namespace zenir
