/*
 * Lets the user choose what a bus scan tries, and shows its progress and the devices found. The
 * window scans nothing itself: it hands out a plan, a cancel request or chosen devices through its
 * on_... callbacks. Its owner fills the choices with offer(), then reports a scan with
 * scan_started(), show_progress() and add_device() as it goes, and scan_finished(). Each row of
 * the list holds an index into devices_, so the two are filled and cleared together.
 */
#include "scan_window.h"

#include "controller_model.h"
#include "line_tokens.h"
#include "link_state.h"
#include "screen_fit.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace zenir {

namespace {

// Stands last in the speed and parity boxes, after the real entries, so that offer() can use an
// enumerator's number as the index.
const QString kAll = QStringLiteral("все");

// Hands the widget back in its own type, so that it can be created, named and stored in one
// expression. The object name is what findChild() looks for.
template <class W> W* named(W* w, const char* name) {
    w->setObjectName(QLatin1String(name));
    return w;
}

// Rounds up to whole seconds, so that 0 shows only when no time is left: 1 ms gives 1, 2001 ms
// gives 3.
QString seconds_text(int ms) {
    return QStringLiteral("%1 с").arg((ms + 999) / 1000);
}

QString line_text(const LineSetting& line, StopBits stop_bits) {
    return QString::number(baud_value(line.baud)) + QLatin1Char(' ') + framing_text(line.parity, stop_bits);
}

} // namespace

// The default caption is cut off only where a model's caption begins with it; any other caption
// stays whole. A code without a model still gets a text, so its device can be listed.
QString scan_model_name(std::uint8_t code) {
    const ControllerModel* model = controller_model(code);
    if (model == nullptr) return QStringLiteral("unknown");
    const QString prefix = kDefaultCaption + QStringLiteral(". ");
    QString caption = QString::fromUtf8(model->caption);
    if (caption.startsWith(prefix)) caption.remove(0, prefix.size());
    return caption;
}

// Qt::Window keeps this a window of its own even when it has a parent, which then still owns it.
ScanWindow::ScanWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("ScanWindow"));
    setWindowTitle(kScanWindowTitle);

    port_box = named(new QComboBox(this), "port_box");
    speed_box = named(new QComboBox(this), "speed_box");
    speed_box->addItems(speed_entries() << kAll);
    parity_box = named(new QComboBox(this), "parity_box");
    parity_box->addItems(parity_entries() << kAll);
    first_address = named(new QSpinBox(this), "first_address");
    last_address = named(new QSpinBox(this), "last_address");
    for (QSpinBox* box : {first_address, last_address})
        box->setRange(1, 247);
    first_address->setValue(1);
    last_address->setValue(247);
    // A network link is asked over the addresses only: its speed and parity are the gateway's.
    connect(port_box, &QComboBox::currentTextChanged, this, [this](const QString& port) {
        // This also runs when offer() changes the current port, so the boxes follow the port
        // without a call of their own.
        speed_box->setEnabled(line_settings_apply_to(port));
        parity_box->setEnabled(line_settings_apply_to(port));
    });

    auto* addresses = new QHBoxLayout;
    addresses->addWidget(first_address);
    addresses->addWidget(new QLabel(QStringLiteral("—"), this));
    addresses->addWidget(last_address);
    addresses->addStretch();
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Порт:"), port_box);
    form->addRow(QStringLiteral("Скорость:"), speed_box);
    form->addRow(QStringLiteral("Паритет:"), parity_box);
    form->addRow(QStringLiteral("Адреса:"), addresses);

    start_button = named(new QPushButton(QStringLiteral("Начать поиск"), this), "start_button");
    cancel_button = named(new QPushButton(QStringLiteral("Отмена"), this), "cancel_button");
    cancel_button->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(start_button);
    buttons->addWidget(cancel_button);
    buttons->addStretch();

    progress_bar = named(new QProgressBar(this), "progress_bar");
    // A range of 0 to 0 would make Qt show a moving busy bar; 0 to 1 at value 0 shows an empty
    // one.
    progress_bar->setRange(0, 1);
    progress_bar->setValue(0);
    progress_label = named(new QLabel(this), "progress_label");

    device_list = named(new QTreeWidget(this), "device_list");
    device_list->setRootIsDecorated(false);
    // Several rows can be selected for opening beside; connecting takes the current row only.
    device_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    device_list->setHeaderLabels({QStringLiteral("Адрес"), QStringLiteral("Модель"),
                                  QStringLiteral("Ведомых"), QStringLiteral("Скорость"),
                                  QStringLiteral("Формат"), QStringLiteral("Ответ, мс")});
    device_list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    connect_button = named(new QPushButton(kConnectText, this), "connect_button");
    connect_button->setEnabled(false);
    open_beside_button = named(new QPushButton(kOpenBesideText, this), "open_beside_button");
    open_beside_button->setEnabled(false);
    auto* device_buttons = new QHBoxLayout;
    device_buttons->addStretch();
    device_buttons->addWidget(open_beside_button);
    device_buttons->addWidget(connect_button);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->addWidget(progress_bar);
    layout->addWidget(progress_label);
    layout->addWidget(device_list, 1);
    layout->addLayout(device_buttons);
    resize(560, 420);

    // The callbacks are looked up at the click, so they may be set after the window is made; one
    // that is not set makes its button do nothing.
    connect(start_button, &QPushButton::clicked, this, [this] {
        if (on_start) on_start(plan());
    });
    connect(cancel_button, &QPushButton::clicked, this, [this] {
        if (on_cancel) on_cancel();
    });
    connect(connect_button, &QPushButton::clicked, this,
            [this] { connect_item(device_list->currentItem()); });
    connect(device_list, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { connect_item(item); });
    connect(open_beside_button, &QPushButton::clicked, this, &ScanWindow::open_selected);
    connect(device_list, &QTreeWidget::itemSelectionChanged, this, [this] {
        // Current and selected are different things in Qt: a row can stay current after it is
        // deselected. Each button follows the one that its own action uses.
        connect_button->setEnabled(device_list->currentItem() != nullptr);
        open_beside_button->setEnabled(!device_list->selectedItems().isEmpty());
    });
}

// A port that is not in the list gives index -1, raised to 0, so the first port is chosen. The
// speed and parity boxes must list their entries in the order of the enumerators. Stop bits have
// no box: they are kept for the plan and the progress text.
void ScanWindow::offer(const QStringList& ports, const QString& port, BaudRate baud, Parity parity,
                       StopBits stop_bits) {
    port_box->clear();
    port_box->addItems(ports);
    port_box->setCurrentIndex(std::max<int>(0, static_cast<int>(ports.indexOf(port))));
    speed_box->setCurrentIndex(static_cast<int>(baud));
    parity_box->setCurrentIndex(static_cast<int>(parity));
    stop_bits_ = stop_bits;
}

ScanPlan ScanWindow::plan() const {
    ScanPlan p;
    p.port = port_box->currentText();
    const auto speed = speed_at(speed_box->currentIndex());
    const auto parity = parity_at(parity_box->currentIndex());
    const auto all = all_line_settings();
    // An empty speed or parity lets every value through, so one speed with all parities gives
    // three settings, even first. Filtering the full list keeps its order whatever is chosen. The
    // boxes count even while disabled for a network link, where line_settings_apply tells the scan
    // to ask the addresses once.
    for (const LineSetting& line : all)
        if ((!speed || line.baud == *speed) && (!parity || line.parity == *parity)) p.lines.push_back(line);
    p.stop_bits = stop_bits_;
    p.first_address = first_address->value();
    // A last address below the first is raised to it: 20 to 5 asks address 20 alone.
    p.last_address = std::max(first_address->value(), last_address->value());
    p.margin_ms = margin_ms;
    p.line_settings_apply = line_settings_apply_to(p.port);
    return p;
}

// The rows go together with devices_, since an index left in an old row would point at a device of
// the new scan. The disabled start button also marks the scan as running, which closeEvent()
// relies on.
void ScanWindow::scan_started() {
    devices_.clear();
    device_list->clear();
    connect_button->setEnabled(false);
    open_beside_button->setEnabled(false);
    start_button->setEnabled(false);
    cancel_button->setEnabled(true);
    total_ms_ = 0;
    progress_bar->setRange(0, 1);
    progress_bar->setValue(0);
}

void ScanWindow::show_progress(const ScanProgress& p) {
    // A total of 0 is raised to 1, again to keep Qt from showing the busy bar.
    progress_bar->setRange(0, std::max(1, p.total));
    progress_bar->setValue(p.asked);
    QString text = QStringLiteral("%1, адрес %2 · найдено: %3 · осталось %4")
                       .arg(line_text(p.line, stop_bits_))
                       .arg(p.address)
                       .arg(p.found)
                       .arg(seconds_text(p.ms_left));
    // Damaged replies are mentioned only once there are some.
    if (p.garbled > 0) text += QStringLiteral(" · ответов с ошибками: %1").arg(p.garbled);
    progress_label->setText(text);
}

void ScanWindow::add_device(const FoundDevice& d) {
    devices_.push_back(d);
    // Making the item with the list as its parent appends it as the last row and gives the list
    // its ownership.
    auto* item = new QTreeWidgetItem(device_list);
    item->setText(0, QString::number(d.address));
    item->setText(1, QStringLiteral("%1 (%2)").arg(scan_model_name(d.model)).arg(d.model));
    item->setText(2, QString::number(d.slaves));
    item->setText(3, d.network_entry.isEmpty() ? QString::number(baud_value(d.line.baud)) : d.network_entry);
    item->setText(4,
                  d.network_entry.isEmpty() ? framing_text(d.line.parity, d.stop_bits) : QStringLiteral("—"));
    item->setText(5, QString::number(d.reply_ms));
    // The device was appended above, so its index is size - 1. An index stays good when the vector
    // grows and moves its elements; a pointer would not.
    item->setData(0, Qt::UserRole, static_cast<int>(devices_.size() - 1));
    fit_columns();
}

// Widens the window until the columns fit without scrolling sideways, as far as the screen allows.
// It never narrows the window, so a width set by the user is kept when it is enough.
void ScanWindow::fit_columns() {
    QHeaderView* header = device_list->header();
    header->resizeSections(QHeaderView::ResizeToContents);
    int columns = 0;
    for (int i = 0; i < header->count(); ++i)
        columns += header->sectionSize(i);
    // The viewport is the list without its frame and scroll bar. With columns of 620 and a
    // viewport of 540, 80 are missing, and a window 560 wide is to become 640.
    const int missing = columns - device_list->viewport()->width();
    if (missing <= 0) return;
    // On the screen: no wider than its available area, moved left where the right edge would run off it.
    const int wanted = width() + missing;
    const QScreen* s = screen();
    if (s == nullptr) {
        resize(wanted, height());
        return;
    }
    const QRect area = s->availableGeometry();
    // resize() sets the width without the window's borders, while the screen has to hold them too.
    // With an area of 1366 and borders of 16, the window gets at most 1350.
    const int frame = frameGeometry().width() - width();
    const int w = std::min(wanted, area.width() - frame);
    resize(w, height());
    // QRect::right() is one less than left + width, so the edge is added up here. The move keeps
    // the left edge inside the area.
    if (x() + w + frame > area.left() + area.width())
        move(std::max(area.left(), area.left() + area.width() - w - frame), y());
}

// The devices found stay listed however the scan ended, and can still be opened. The bar is filled
// in each case, so the label alone tells a completed scan from a cancelled one; `message` is shown
// only when the port failed.
void ScanWindow::scan_finished(ScanEnd end, const QString& message) {
    start_button->setEnabled(true);
    cancel_button->setEnabled(false);
    progress_bar->setValue(progress_bar->maximum());
    const QString found = QStringLiteral("найдено: %1").arg(devices_.size());
    switch (end) {
    case ScanEnd::Completed:
        progress_label->setText(QStringLiteral("Поиск завершён, ") + found);
        break;
    case ScanEnd::Cancelled:
        progress_label->setText(QStringLiteral("Поиск прерван, ") + found);
        break;
    case ScanEnd::PortFailed:
        progress_label->setText(message);
        break;
    }
}

// The pointer goes into devices_, so it holds only until the next add_device() or scan_started().
// No row, or an index out of range, gives nullptr.
const FoundDevice* ScanWindow::device_of(const QTreeWidgetItem* item) const {
    if (item == nullptr) return nullptr;
    const int index = item->data(0, Qt::UserRole).toInt();
    if (index < 0 || index >= static_cast<int>(devices_.size())) return nullptr;
    return &devices_[static_cast<std::size_t>(index)];
}

// Shared by the button and the double click. The button passes the current row, which may be none;
// then nothing is called.
void ScanWindow::connect_item(const QTreeWidgetItem* item) {
    if (const FoundDevice* device = device_of(item); device != nullptr && on_connect) on_connect(*device);
}

void ScanWindow::open_selected() {
    if (!on_open_beside) return;
    std::vector<FoundDevice> chosen;
    // Going through the rows from the top gives the devices in the order of the list, not in the
    // order they were selected. They are copied, so the list handed over does not depend on
    // devices_.
    for (int i = 0; i < device_list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = device_list->topLevelItem(i);
        if (const FoundDevice* device = device_of(item); device != nullptr && item->isSelected())
            chosen.push_back(*device);
    }
    if (!chosen.empty()) on_open_beside(chosen);
}

void ScanWindow::showEvent(QShowEvent* event) {
    keep_within_screen(*this);
    QWidget::showEvent(event);
}

void ScanWindow::closeEvent(QCloseEvent* event) {
    // Closing the window ends a scan that is still running: polling must not wait for a window out of sight.
    if (on_cancel && !start_button->isEnabled()) on_cancel();
    QWidget::closeEvent(event);
}

} // namespace zenir
