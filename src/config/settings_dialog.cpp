/*
 * Builds the settings window by hand at fixed coordinates and moves settings between its fields
 * and a Settings value. edit() stores a copy and shows it; shown() lays the field values over that
 * copy, so settings without a field pass through unchanged. Apply and OK run call_settings, which
 * first turns a typed network entry into a selected one and then emits applied. FormShow takes a
 * snapshot on opening, and the Back button returns to it. The port list needs most of the care:
 * its edit field may hold a shortened name, so the full name is always read from the selected
 * item.
 */
#include "settings_dialog.h"

#include "line_tokens.h"
#include "message_box.h"
#include "network_entry.h"
#include "network_ports.h"
#include "port_box.h"
#include "runtime_text.h"
#include "screen_fit.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTimer>
#include <algorithm>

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

// Returns the widget with its own type, so that creating, naming, placing and storing it fit into
// one expression.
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

// The box is editable, yet typed text never becomes an entry by itself, and Qt's completer is off
// because typed() does the matching. Pass -1 as `selected` to start without a selection.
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

// The window's client area; a long port name adds a line under the buttons.
constexpr int kClientWidth = 384;
constexpr int kClientHeight = 305;

} // namespace

void ShapeFrame::paintEvent(QPaintEvent*) {
    // The edges are filled, not stroked: a pen's line on the top and left edges falls half outside the frame
    // and is lost at a system scale of 1.5.
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, palette().button());
    for (const QRect& edge : {QRect(0, 0, r.width(), 1), QRect(0, r.height() - 1, r.width(), 1),
                              QRect(0, 0, 1, r.height()), QRect(r.width() - 1, 0, 1, r.height())})
        p.fillRect(edge, Qt::black);
}

TForm4::TForm4(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Form4"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint);
    // Closing this window must not count as closing the application's last window.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(QStringLiteral("Настройки"));
    setFixedSize(kClientWidth, kClientHeight);
    setFont(face(QStringLiteral("MS Sans Serif"), 11));

    // Frames first, so that the controls of their group lie over them.
    place(new ShapeFrame(this), "Shape1", 16, 33, 353, 104);
    place(new ShapeFrame(this), "Shape2", 16, 169, 353, 80);

    label(this, "Label5", "Связь", 168, 12, 49, 19, 16);
    label(this, "Label12", "Адрес БАУ:", 126, 44, 74, 16);
    address_field = place(new SpinEdit(kDeviceAddress, 3, this), "SpinEdit3", 208, 40, 41, 22);
    label(this, "Label1", "Порт:", 30, 76, 35, 16);
    // Wider than designed, up to the parity label: port names are longer than the other lists' entries.
    port_list = combo(this, "ComboBox1", 104, 73, 89, 21, {}, -1);
    port_list->installEventFilter(this); // its edit field has the box's focus
    // Only text in the edit field: the list is still empty, so no entry is selected.
    port_list->setEditText(QStringLiteral("COM1"));
    QLabel* parity_label = label(this, "Label4", "Паритет:", 200, 76, 57, 16);
    // A default ConfigValues supplies the first selections. Its enumerators are cast directly to
    // list indexes, here and in show_values, so the entry lists must keep the order of the
    // enumerators.
    const ConfigValues start;
    parity_list =
        combo(this, "ComboBox3", 280, 73, 73, 21, parity_entries(), static_cast<int>(start.line.parity));
    QLabel* speed_label = label(this, "Label2", "Скорость:", 30, 108, 65, 16);
    speed_list =
        combo(this, "ComboBox2", 104, 105, 65, 21, speed_entries(), static_cast<int>(start.line.baud));
    QLabel* stop_label = label(this, "Label3", "Стоп биты:", 200, 108, 72, 16);
    stop_bits_list = combo(this, "ComboBox4", 280, 105, 33, 21, stop_bits_entries(),
                           static_cast<int>(start.line.stop_bits));
    // The labels and lists that follow_port enables or greys out together, depending on the
    // selected port.
    line_settings_ = {speed_label, speed_list, parity_label, parity_list, stop_label, stop_bits_list};

    label(this, "Label8", "Программа:", 144, 148, 95, 19, 16);
    label(this, "Label11", "Таймаут:", 37, 186, 58, 16);
    timeout_ms_field = place(new SpinEdit(kPollTimeoutMs, 4, this), "SpinEdit1", 35, 214, 49, 22);
    label(this, "Label9", "мс", 87, 217, 16, 16);
    filter_box = place(new QCheckBox(QStringLiteral("Фильтр"), this), "CheckBox1", 149, 217, 73, 17);
    filter_box->setFont(arial_bold(13));
    filter_box->setChecked(true);
    label(this, "Label13", "Время показа", 253, 178, 92, 16);
    label(this, "Label7", "заставки:", 269, 196, 63, 16);
    splash_s_field = place(new SpinEdit(kSplashSeconds, 2, this), "SpinEdit2", 269, 214, 41, 22);
    label(this, "Label10", "сек", 312, 218, 22, 16);
    auto* version = place(new QLabel(QStringLiteral("Версия: 1.61"), this), "Label14", 312, 8, 64, 13);
    version->resize(std::max(64, version->sizeHint().width()), 13);

    defaults_button =
        place(new QPushButton(QStringLiteral("По умолчанию"), this), "Button3", 16, 264, 89, 25);
    ok_button = place(new QPushButton(QStringLiteral("OK"), this), "Button4", 160, 264, 65, 25);
    apply_button = place(new QPushButton(QStringLiteral("Применить"), this), "Button2", 232, 264, 65, 25);
    back_button = place(new QPushButton(QStringLiteral("Назад"), this), "Button1", 304, 264, 65, 25);
    for (QPushButton* b : {back_button, apply_button, defaults_button, ok_button})
        b->setAutoDefault(false);

    // The order in which Tab visits the controls; it differs from the order of creation, which Qt
    // would use otherwise.
    QWidget* order[] = {address_field,  port_list,        speed_list,     parity_list,
                        stop_bits_list, timeout_ms_field, splash_s_field, defaults_button,
                        apply_button,   back_button,      ok_button,      filter_box};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);

    // textEdited reports only what the user types, not setText, so the corrections typed() makes
    // to the field do not call it again.
    for (QComboBox* box : {port_list, speed_list, parity_list, stop_bits_list})
        connect(box->lineEdit(), &QLineEdit::textEdited, this,
                [this, box](const QString& t) { typed(box, t); });
    connect(port_list, &QComboBox::currentIndexChanged, this, [this] {
        show_port_text();
        follow_port();
    });
    // Starts hidden with no height; follow_port gives it text and height when a name does not fit
    // into the box.
    port_name_ = place(new QLabel(this), "lblPortName", 16, kClientHeight - 8, 353, 0);
    port_name_->setWordWrap(true);
    port_name_->hide();
    connect(back_button, &QPushButton::clicked, this, [this] { back_clicked(); });
    connect(apply_button, &QPushButton::clicked, this, [this] { apply_clicked(); });
    connect(defaults_button, &QPushButton::clicked, this, [this] { defaults_clicked(); });
    connect(ok_button, &QPushButton::clicked, this, [this] { ok_clicked(); });

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect desk = screen->availableGeometry();
        move(desk.center() - QPoint(width() / 2, height() / 2));
    }
}

// Shows the selected port in the edit field, whole while the box has the focus and shortened in
// the middle otherwise. Without a selection only the tooltip is cleared, so text the user has
// typed stays.
void TForm4::show_port_text() {
    const int i = port_list->currentIndex();
    if (i < 0) {
        port_list->setToolTip(QString());
        return;
    }
    const QString name = port_list->itemText(i);
    // Hovering the box names the selected port in full: the entry's own tooltip does, or else its name.
    const QString about = port_list->itemData(i, Qt::ToolTipRole).toString();
    port_list->setToolTip(about.isEmpty() ? name : about);
    QLineEdit* edit = port_list->lineEdit();
    // The edit field keeps a small margin on either side of its text.
    const int room = edit->width() - edit->textMargins().left() - edit->textMargins().right() - 4;
    const QString shown =
        port_list->hasFocus() ? name : edit->fontMetrics().elidedText(name, Qt::ElideMiddle, room);
    // Writing only a differing text spares the cursor and the selection in the field.
    if (edit->text() != shown) edit->setText(shown);
}

bool TForm4::eventFilter(QObject* watched, QEvent* event) {
    // Whole as the edit starts; shortened once it is over, after the box has taken what was typed.
    if (watched == port_list) {
        if (event->type() == QEvent::FocusIn) show_port_text();
        // The zero timer lets the box finish handling the event first; after a resize, the edit
        // field then has its new width when the text is shortened to fit.
        if (event->type() == QEvent::FocusOut || event->type() == QEvent::Resize)
            QTimer::singleShot(0, this, [this] { show_port_text(); });
    }
    // The event is only observed and still reaches the box.
    return QWidget::eventFilter(watched, event);
}

void TForm4::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Hides without going back to the snapshot, unlike the Back button: the edited values stay
        // in the fields.
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Adapts the window to the selected port: the line settings are enabled only for a port that has
// them, and a name too long for the box is written out below the buttons, with the window growing
// to hold it.
void TForm4::follow_port() {
    const int i = port_list->currentIndex();
    const QString name = i < 0 ? QString() : port_list->itemText(i);
    const bool own_line = has_line_settings(name);
    for (QWidget* w : line_settings_)
        w->setEnabled(own_line);
    // The edit field keeps a small margin on either side of its text.
    QStyleOptionComboBox box;
    // initFrom copies only the general widget state, so `editable` is set by hand for the style to
    // return the edit field's rectangle.
    box.initFrom(port_list);
    box.editable = true;
    const QRect field = port_list->style()->subControlRect(QStyle::CC_ComboBox, &box,
                                                           QStyle::SC_ComboBoxEditField, port_list);
    const bool cut = port_list->fontMetrics().horizontalAdvance(name) > field.width() - 4;
    if (!cut) {
        port_name_->hide();
        setFixedSize(kClientWidth, kClientHeight);
        return;
    }
    // Long device names break after their separators; the zero-width spaces only allow the breaks.
    QString shown = name;
    for (const QChar separator : {QLatin1Char('/'), QLatin1Char('_'), QLatin1Char('-'), QLatin1Char(':')})
        shown.replace(separator, QString(separator) + QChar(0x200B));
    port_name_->setText(shown);
    const int height = port_name_->heightForWidth(port_name_->width());
    port_name_->resize(port_name_->width(), height);
    port_name_->show();
    // The label starts at 305 - 8 = 297, so a text 30 high gives a window height of 297 + 30 + 8 =
    // 335. The size is fixed, hence it must be set anew each time, and set back above when the
    // name fits.
    setFixedSize(kClientWidth, port_name_->y() + height + 8);
}

void TForm4::fill_ports(const QStringList& ports) {
    // Passing false drops any earlier selection; set_port_entries leaves that choice to its
    // caller.
    put_port_entries(*port_list, port_entries_of(ports), false);
}

bool TForm4::set_port_entries(const std::vector<PortEntry>& entries, bool keep_selection) {
    return put_port_entries(*port_list, entries, keep_selection);
}

void TForm4::add_port_entry(const QString& entry) {
    add_network_entry(port_list, entry);
}

bool TForm4::port_list_open() const {
    return port_list->view()->isVisible();
}

void TForm4::edit(const Settings& settings) {
    // Kept whole because the scale and the recent links have no field here; shown() returns them
    // from this copy.
    copy_ = settings;
    show_values(settings.config);
    // show_values found no entry for the port, which leaves the edit field empty. The name is put
    // there as plain text, so the user sees which port is configured although none is selected.
    if (port_list->currentIndex() < 0 && !settings.config.line.port.isEmpty())
        port_list->setEditText(settings.config.line.port);
}

Settings TForm4::shown() const {
    Settings s = copy_;
    s.config = values(copy_.config);
    s.filter = filter();
    return s;
}

QStringList TForm4::port_entries() const {
    QStringList out;
    for (int i = 0; i < port_list->count(); ++i)
        out << port_list->itemText(i);
    return out;
}

// Reads the item, not the edit field, and returns an empty string when nothing is selected.
QString TForm4::selected_port() const {
    const int i = port_list->currentIndex();
    return i < 0 ? QString() : port_name_of(port_list->itemText(i));
}

void TForm4::show_values(const ConfigValues& v) {
    // The first entry whose port name equals the configured one wins. Without a match -1 remains,
    // and setting it clears the selection.
    int entry = -1;
    for (int i = 0; i < port_list->count() && entry < 0; ++i)
        if (port_name_of(port_list->itemText(i)) == v.line.port) entry = i;
    port_list->setCurrentIndex(entry);
    speed_list->setCurrentIndex(static_cast<int>(v.line.baud));
    parity_list->setCurrentIndex(static_cast<int>(v.line.parity));
    stop_bits_list->setCurrentIndex(static_cast<int>(v.line.stop_bits));
    timeout_ms_field->setValue(v.timeout);
    splash_s_field->setValue(v.splash);
    address_field->setValue(v.address);
}

// Collects the fields into a ConfigValues. Where a list has no usable selection, for instance
// after typing a text that matches no entry, the value from `in_use` stands in, so the result
// never depends on unmatched text.
ConfigValues TForm4::values(const ConfigValues& in_use) const {
    ConfigValues v;
    v.splash = splash_s_field->value();
    v.address = address_field->value();
    v.timeout = timeout_ms_field->value();
    v.line.port = port_list->currentIndex() >= 0 ? selected_port() : in_use.line.port;
    v.line.baud = speed_at(speed_list->currentIndex()).value_or(in_use.line.baud);
    v.line.parity = parity_at(parity_list->currentIndex()).value_or(in_use.line.parity);
    v.line.stop_bits = stop_bits_at(stop_bits_list->currentIndex()).value_or(in_use.line.stop_bits);
    return v;
}

bool TForm4::filter() const {
    return filter_box->isChecked();
}

// Typing into a list selects the entry the text names (letter case ignored) and otherwise leaves no entry
// selected; the typed text stays in the edit field. The port list shows its text in upper case.
void TForm4::typed(QComboBox* box, const QString& text) {
    QLineEdit* edit = box->lineEdit();
    const QString shown = box == port_list ? text.toUpper() : text;
    // Changing the index below rewrites the edit field, and -1 even empties it. The cursor
    // position is therefore saved first, and the text and cursor are restored afterwards;
    // otherwise typing in the middle of a name would throw the cursor to the end.
    const int cursor = edit->cursorPosition();
    const int found = box->findText(shown, Qt::MatchFixedString);
    if (found != box->currentIndex()) box->setCurrentIndex(found);
    if (edit->text() != shown) edit->setText(shown);
    edit->setCursorPosition(cursor);
}

void TForm4::showEvent(QShowEvent* event) {
    keep_within_screen(*this);
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, such as when a minimized window is
    // restored; they must not replace the snapshot in the middle of an edit.
    if (!event->spontaneous()) FormShow();
}

void TForm4::FormShow() {
    snapshot_ = shown();
    // shown() falls back to the port of the copy when none is selected. The snapshot records the
    // real selection instead, so that Back brings back an unselected list as unselected.
    snapshot_.config.line.port = selected_port();
}

void TForm4::back_clicked() {
    show_values(snapshot_.config);
    hide();
}

void TForm4::apply_clicked() {
    call_settings();
}

// Only fills the fields; nothing takes effect until Apply or OK. The first listed port is chosen,
// and with an empty list show_values leaves the port unselected.
void TForm4::defaults_clicked() {
    ConfigValues defaults;
    if (port_list->count() > 0) defaults.line.port = port_name_of(port_list->itemText(0));
    show_values(defaults);
}

void TForm4::ok_clicked() {
    call_settings();
    hide();
}

void TForm4::call_settings() {
    // The typed port must be taken first, since shown() reads the selection it makes. A refused
    // entry emits nothing.
    if (take_typed_port()) emit applied(shown());
}

// Returns whether applying may go on. A selected entry or an empty field passes at once; a valid
// network entry is added to the list, or found there, and selected.
bool TForm4::take_typed_port() {
    if (port_list->currentIndex() >= 0) return true;
    const QString typed = port_list->currentText().trimmed();
    if (typed.isEmpty()) return true;
    const int index = add_network_entry(port_list, typed);
    if (index >= 0) {
        port_list->setCurrentIndex(index);
        return true;
    }
    // Other text that does not resemble a network entry passes too: with nothing selected,
    // values() keeps the port of the copy. Only a malformed network entry stops the apply, with a
    // notice.
    if (!looks_like_network_entry(typed)) return true;
    // Used only when `boxes` is not set. The cast gives both branches of the conditional the same
    // type, so it yields a reference.
    QtMessageBoxes own(this);
    (boxes ? *boxes : static_cast<MessageBoxes&>(own))
        .notice(kBadNetworkEntryText.arg(typed), kTypedPortCaption);
    return false;
}

} // namespace zenir
