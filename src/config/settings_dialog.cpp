#include "settings_dialog.h"

#include "line_tokens.h"
#include "message_box.h"
#include "runtime_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <algorithm>
#include <exception>

namespace zenir {

namespace {

// The designed faces first, then faces of about the same width where they are missing.
QFont face(const QString& family, int pixels) {
    QFont f(family);
    f.setFamilies({family, QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans Condensed")});
    f.setPixelSize(pixels);
    return f;
}

QFont arial_bold(int pixels) {
    QFont f = face(QStringLiteral("Arial"), pixels);
    f.setBold(true);
    return f;
}

template <class W> W* place(W* w, const char* name, int x, int y, int width, int height) {
    w->setObjectName(QLatin1String(name));
    w->setGeometry(x, y, width, height);
    return w;
}

QLabel* label(QWidget* parent, const char* name, const char* text, int x, int y, int w, int h,
              int font_px = 13) {
    auto* l = place(new QLabel(QString::fromUtf8(text), parent), name, x, y, w, h);
    l->setFont(arial_bold(font_px));
    // Labels size themselves to their text: a substitute face must not cut it off.
    l->resize(std::max(w, l->sizeHint().width()), h);
    return l;
}

QComboBox* combo(QWidget* parent, const char* name, int x, int y, int w, int h, const QStringList& items,
                 int selected) {
    auto* c = place(new QComboBox(parent), name, x, y, w, h);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setCompleter(nullptr);
    c->addItems(items);
    c->setCurrentIndex(selected);
    return c;
}

std::uint8_t snap_index(const QComboBox* box) {
    const int i = box->currentIndex();
    return i < 0 || i > 254 ? 255 : static_cast<std::uint8_t>(i);
}

void put_index(QComboBox* box, std::uint8_t snap) {
    box->setCurrentIndex(snap == 255 ? -1 : snap);
}

} // namespace

void ShapeFrame::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(Qt::black);
    p.setBrush(palette().button());
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

TForm4::TForm4(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Form4"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint);
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(QStringLiteral("Настройки"));
    setFixedSize(384, 305);
    setFont(face(QStringLiteral("MS Sans Serif"), 11));

    // Frames first, so that the controls of their group lie over them.
    Shape1 = place(new ShapeFrame(this), "Shape1", 16, 33, 353, 104);
    Shape2 = place(new ShapeFrame(this), "Shape2", 16, 169, 353, 80);

    Label5 = label(this, "Label5", "Связь", 168, 12, 49, 19, 16);
    Label12 = label(this, "Label12", "Адрес БАУ:", 126, 44, 74, 16);
    SpinEdit3 = place(new SpinEdit(1, 247, 1, 3, this), "SpinEdit3", 208, 40, 41, 22);
    Label1 = label(this, "Label1", "Порт:", 30, 76, 35, 16);
    ComboBox1 = combo(this, "ComboBox1", 104, 73, 65, 21, {}, -1);
    ComboBox1->setEditText(QStringLiteral("COM1"));
    Label4 = label(this, "Label4", "Паритет:", 200, 76, 57, 16);
    ComboBox3 = combo(this, "ComboBox3", 280, 73, 73, 21, parity_entries(), 1);
    Label2 = label(this, "Label2", "Скорость:", 30, 108, 65, 16);
    ComboBox2 = combo(this, "ComboBox2", 104, 105, 65, 21, speed_entries(), 5);
    Label3 = label(this, "Label3", "Стоп биты:", 200, 108, 72, 16);
    ComboBox4 = combo(this, "ComboBox4", 280, 105, 33, 21, stop_bits_entries(), 0);

    Label8 = label(this, "Label8", "Программа:", 144, 148, 95, 19, 16);
    Label11 = label(this, "Label11", "Таймаут:", 37, 186, 58, 16);
    SpinEdit1 = place(new SpinEdit(50, 1500, 100, 4, this), "SpinEdit1", 35, 214, 49, 22);
    Label9 = label(this, "Label9", "мс", 87, 217, 16, 16);
    CheckBox1 = place(new QCheckBox(QStringLiteral("Фильтр"), this), "CheckBox1", 149, 217, 73, 17);
    CheckBox1->setFont(arial_bold(13));
    CheckBox1->setChecked(true);
    Label13 = label(this, "Label13", "Время показа", 253, 178, 92, 16);
    Label7 = label(this, "Label7", "заставки:", 269, 196, 63, 16);
    SpinEdit2 = place(new SpinEdit(1, 15, 5, 2, this), "SpinEdit2", 269, 214, 41, 22);
    Label10 = label(this, "Label10", "сек", 312, 218, 22, 16);
    Label14 = place(new QLabel(QStringLiteral("Версия: 1.61"), this), "Label14", 312, 8, 64, 13);
    Label14->resize(std::max(64, Label14->sizeHint().width()), 13);

    Button3 = place(new QPushButton(QStringLiteral("По умолчанию"), this), "Button3", 16, 264, 89, 25);
    Button4 = place(new QPushButton(QStringLiteral("OK"), this), "Button4", 160, 264, 65, 25);
    Button2 = place(new QPushButton(QStringLiteral("Применить"), this), "Button2", 232, 264, 65, 25);
    Button1 = place(new QPushButton(QStringLiteral("Назад"), this), "Button1", 304, 264, 65, 25);
    for (QPushButton* b : {Button1, Button2, Button3, Button4})
        b->setAutoDefault(false);

    QWidget* order[] = {SpinEdit3, ComboBox1, ComboBox2, ComboBox3, ComboBox4, SpinEdit1,
                        SpinEdit2, Button3,   Button2,   Button1,   Button4,   CheckBox1};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);

    for (QComboBox* box : {ComboBox1, ComboBox2, ComboBox3, ComboBox4})
        connect(box->lineEdit(), &QLineEdit::textEdited, this,
                [this, box](const QString& t) { typed(box, t); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect desk = screen->availableGeometry();
        move(desk.center() - QPoint(width() / 2, height() / 2));
    }
}

void TForm4::fill_ports(const QStringList& ports) {
    ComboBox1->clear();
    for (const QString& p : ports)
        ComboBox1->addItem(p.toUpper());
    ComboBox1->setCurrentIndex(-1);
}

QString TForm4::selected_port() const {
    const int i = ComboBox1->currentIndex();
    return i < 0 ? QString() : trim_controls(ComboBox1->itemText(i).toUpper());
}

// Typing into a list selects the entry the text names (letter case ignored) and otherwise leaves no entry
// selected; the typed text stays in the edit field. The port list shows its text in upper case.
void TForm4::typed(QComboBox* box, const QString& text) {
    QLineEdit* edit = box->lineEdit();
    const QString shown = box == ComboBox1 ? text.toUpper() : text;
    const int cursor = edit->cursorPosition();
    const int found = box->findText(shown, Qt::MatchFixedString);
    if (found != box->currentIndex()) box->setCurrentIndex(found);
    if (edit->text() != shown) edit->setText(shown);
    edit->setCursorPosition(cursor);
}

void TForm4::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void TForm4::FormShow() {
    snap_port = snap_index(ComboBox1);
    snap_speed = snap_index(ComboBox2);
    snap_parity = snap_index(ComboBox3);
    snap_stop = snap_index(ComboBox4);
    snap_splash = static_cast<std::uint8_t>(SpinEdit2->value());
    snap_address = static_cast<std::uint8_t>(SpinEdit3->value());
    snap_timeout = static_cast<std::uint16_t>(SpinEdit1->value());
}

void TForm4::Button1Click() {
    put_index(ComboBox1, snap_port);
    put_index(ComboBox2, snap_speed);
    put_index(ComboBox3, snap_parity);
    put_index(ComboBox4, snap_stop);
    SpinEdit2->setValue(snap_splash);
    SpinEdit3->setValue(snap_address);
    SpinEdit1->setValue(snap_timeout);
    hide();
}

void TForm4::Button2Click() {
    call_settings();
}

void TForm4::Button3Click() {
    ComboBox1->setCurrentIndex(ComboBox1->count() > 0 ? 0 : -1);
    ComboBox2->setCurrentIndex(static_cast<int>(BaudRate::br19200));
    ComboBox3->setCurrentIndex(static_cast<int>(Parity::paEven));
    ComboBox4->setCurrentIndex(static_cast<int>(StopBits::sb1));
    SpinEdit1->setValue(100);
    SpinEdit2->setValue(5);
    SpinEdit3->setValue(1);
}

void TForm4::Button4Click() {
    call_settings();
    hide();
}

void TForm4::call_settings() {
    if (!Settings) return;
    try {
        Settings();
    } catch (const std::exception& e) {
        QtMessageBoxes(this).error(QString::fromStdString(e.what()));
    }
}

} // namespace zenir
