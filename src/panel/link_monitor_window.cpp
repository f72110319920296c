/*
 * Builds the monitor's widgets once and refills them from the LinkMonitor on a timer that
 * showEvent starts and hideEvent stops. A refresh pulls everything: it turns the statistics into
 * column texts, remakes the device columns when their set changed, and appends the frames newer
 * than the last one listed. Values reach their labels by object name, so the names from cell_name
 * tie the code that builds the labels to set_value and value_text. The order of link_figures()
 * gives the grid's rows, for the line's column and the device columns alike.
 */
#include "link_monitor_window.h"

#include "frame_list_model.h"
#include "health_plot.h"
#include "link_figures.h"
#include "pinned_names.h"

#include "screen_fit.h"
#include "user_options.h"
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <set>

namespace zenir {

namespace {

// A negative address names the shared column: "requests" gives "requests_other" for -1 and
// "requests_5" for 5. The line's column does not come through here, its labels bear the bare name.
QString cell_name(const QString& name, int address) {
    return address < 0 ? name + QStringLiteral("_other") : QStringLiteral("%1_%2").arg(name).arg(address);
}

} // namespace

LinkMonitorWindow::LinkMonitorWindow(LinkMonitor& monitor, QWidget* parent)
    : QWidget(parent, Qt::Window), monitor_(monitor) {
    setObjectName(QStringLiteral("LinkMonitor"));
    setWindowTitle(QStringLiteral("Монитор связи (F6)"));
    // Qt ends the program when the last window with this attribute closes; without it, an open
    // monitor does not keep the program running.
    setAttribute(Qt::WA_QuitOnClose, false);

    // The order matters: make_counters fills name_labels_ for PinnedNames below, and make_buttons
    // connects to rows_, which make_frame_list creates.
    QGroupBox* counters_box = make_counters();
    plot_ = new HealthPlot(this);
    make_frame_list();
    QHBoxLayout* buttons = make_buttons();

    // With many devices the columns scroll sideways rather than push the plot out of the window.
    counters_view_ = new QScrollArea(this);
    counters_view_->setObjectName(QStringLiteral("counters_view"));
    counters_view_->setFrameShape(QFrame::NoFrame);
    counters_view_->setWidgetResizable(true);
    counters_view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    counters_view_->setWidget(counters_box);
    // With the vertical bar off there is no bar to reach a cut row by, so the minimum height holds
    // the whole box and the horizontal bar under it.
    counters_view_->setMinimumHeight(counters_box->sizeHint().height() +
                                     counters_view_->horizontalScrollBar()->sizeHint().height());
    new PinnedNames(counters_view_, name_labels_); // the rows' names stay in sight as the columns scroll

    // The operator widens the counters' pane over the plot to see more device columns at once.
    auto* top = new QSplitter(Qt::Horizontal, this);
    top->setObjectName(QStringLiteral("counters_splitter"));
    // Dragging the handle stops at a pane's minimum width instead of folding the pane away.
    top->setChildrenCollapsible(false);
    top->addWidget(counters_view_);
    top->addWidget(plot_);
    // Index 1 is the plot: it takes the extra width when the window grows.
    top->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(top);
    layout->addWidget(frames_, 1);
    layout->addLayout(buttons);
    resize(1000, 620);

    choose_log_file = [this] {
        return QFileDialog::getSaveFileName(this, QStringLiteral("Журнал обмена"),
                                            QDir::home().filePath(QStringLiteral("zenir-traffic.log")),
                                            QStringLiteral("Журнал (*.log);;Все файлы (*)"));
    };

    // Only set up here; showEvent starts it. 250 ms makes four refreshes a second.
    timer_.setInterval(kRefreshMs);
    connect(&timer_, &QTimer::timeout, this, &LinkMonitorWindow::refresh);
}

QGroupBox* LinkMonitorWindow::make_counters() {
    auto* counters_box = new QGroupBox(QStringLiteral("Счётчики с начала связи"), this);
    counters_ = new QGridLayout(counters_box);
    counters_->setHorizontalSpacing(16);
    auto* line = new QLabel(QStringLiteral("Линия"));
    line->setObjectName(QStringLiteral("column_line"));
    line->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Row 0 is for captions, column 0 for names, column 1 for the line. With this label in place
    // rowCount() is 1, so the first add_counter lands on row 1, where set_device_columns starts
    // its values too.
    counters_->addWidget(line, 0, 1);
    for (const LinkFigure& figure : link_figures())
        add_counter(QLatin1String(figure.name), QString::fromUtf8(figure.caption));
    auto* reset = new QPushButton(QStringLiteral("Сбросить"), counters_box);
    reset->setObjectName(QStringLiteral("reset"));
    // One row below the last figure, so the device columns, which fill only the figures' rows,
    // never reach the button.
    counters_->addWidget(reset, counters_->rowCount(), 1, Qt::AlignRight);
    connect(reset, &QPushButton::clicked, this, &LinkMonitorWindow::reset_counters);
    return counters_box;
}

void LinkMonitorWindow::make_frame_list() {
    rows_ = new FrameListModel(kListLimit, this);
    frames_ = new QTreeView(this);
    frames_->setObjectName(QStringLiteral("frames"));
    frames_->setModel(rows_);
    frames_->setRootIsDecorated(false);
    frames_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    frames_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    frames_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    frames_->setUniformRowHeights(true);
    // The bytes come last and are never cut: the list scrolls sideways to the end of the longest frame,
    // while time, direction and verdict keep their columns.
    frames_->setTextElideMode(Qt::ElideNone);
    // Scrolling by whole items would pass the one wide bytes column in a single step.
    frames_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // A stretched last section takes its width from the view, which would override the width
    // append_frames sets.
    frames_->header()->setStretchLastSection(false);
    frames_->header()->setSectionResizeMode(QHeaderView::Fixed);
    {
        const QFontMetrics metrics(frames_->font());
        // The font is fixed-pitch, so the length of the sample is what counts: 12 characters of 8
        // pixels give 96 + 16 = 112.
        const auto width = [&](const char* text) {
            return metrics.horizontalAdvance(QLatin1String(text)) + 16;
        };
        frames_->setColumnWidth(FrameListModel::kTime, width("00:00:00.000"));
        frames_->setColumnWidth(FrameListModel::kDirection, width("<-"));
        frames_->setColumnWidth(FrameListModel::kVerdict, width("exception 255"));
    }
}

QHBoxLayout* LinkMonitorWindow::make_buttons() {
    pause_ = new QPushButton(QStringLiteral("Пауза"), this);
    pause_->setObjectName(QStringLiteral("pause"));
    // Has no handler: refresh reads the checked state. While it is down last_listed_ stands still,
    // so on release the list goes on from the last frame shown.
    pause_->setCheckable(true);
    auto* clear = new QPushButton(QStringLiteral("Очистить"), this);
    clear->setObjectName(QStringLiteral("clear"));
    auto* copy = new QPushButton(QStringLiteral("Копировать"), this);
    copy->setObjectName(QStringLiteral("copy"));
    record_ = new QPushButton(QStringLiteral("Записывать в файл"), this);
    record_->setObjectName(QStringLiteral("record"));
    record_->setCheckable(true);
    log_path_ = new QLabel(this);
    log_path_->setObjectName(QStringLiteral("log_path"));
    // Empties the rows but leaves last_listed_ alone, so the cleared frames do not come back with
    // the next refresh.
    connect(clear, &QPushButton::clicked, rows_, &FrameListModel::clear);
    connect(copy, &QPushButton::clicked, this, &LinkMonitorWindow::copy_selection);
    // Must be clicked and not toggled: refresh calls setChecked, which emits toggled and would
    // then start or stop a recording by itself.
    connect(record_, &QPushButton::clicked, this, &LinkMonitorWindow::record_to_file);

    auto* buttons = new QHBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(pause_), static_cast<QWidget*>(clear),
                       static_cast<QWidget*>(copy), static_cast<QWidget*>(record_)})
        buttons->addWidget(w);
    buttons->addWidget(log_path_, 1);
    return buttons;
}

LinkMonitorWindow::~LinkMonitorWindow() = default;

QLabel* LinkMonitorWindow::add_value_label(const QString& name, int row, int column) {
    auto* value = new QLabel(QStringLiteral("0"));
    value->setObjectName(name);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Adding the label to the grid also gives it the counters box as parent; from then on
    // findChild on the window can reach it.
    counters_->addWidget(value, row, column);
    return value;
}

void LinkMonitorWindow::add_counter(const QString& name, const QString& caption) {
    // Takes the first row below those in use, so the order of calls is the order of rows. A
    // counter added after the reset button would land beneath it.
    const int row = counters_->rowCount();
    name_labels_ << new QLabel(caption);
    counters_->addWidget(name_labels_.back(), row, 0);
    add_value_label(name, row, 1);
}

void LinkMonitorWindow::set_column(int address, const LinkFigures& figures) {
    for (const LinkFigure& figure : link_figures()) {
        const QString name = QLatin1String(figure.name);
        // The line's -2 is tested first, as cell_name would take it, like any negative address,
        // for the "_other" column.
        set_value(address == kLineColumn ? name : cell_name(name, address), figure.text(figures));
    }
}

void LinkMonitorWindow::set_device_columns(const std::vector<std::uint8_t>& addresses, bool other) {
    // Runs at every refresh, so the labels are remade only when an address joins or leaves or the
    // shared column comes or goes.
    if (addresses == columns_ && other == other_column_) return;
    // A plain delete takes the label out of the grid and out of findChild's reach at once; one
    // deleted later could still be found under the name its successor gets.
    for (QLabel* cell : device_cells_)
        delete cell;
    device_cells_.clear();
    columns_ = addresses;
    other_column_ = other;
    std::vector<int> shown(addresses.begin(), addresses.end());
    if (other) shown.push_back(-1);
    // Columns 0 and 1 are taken by the names and the line. Addresses 3 and 7 with `other` set go
    // to columns 2 and 3, and the shared column to 4.
    int column = 2;
    for (const int address : shown) {
        auto* caption =
            new QLabel(address < 0 ? QStringLiteral("Прочие") : QStringLiteral("ID=%1").arg(address));
        caption->setObjectName(cell_name(QStringLiteral("column"), address));
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        counters_->addWidget(caption, 0, column);
        device_cells_.push_back(caption);
        int row = 1;
        for (const LinkFigure& figure : link_figures())
            device_cells_.push_back(
                add_value_label(cell_name(QLatin1String(figure.name), address), row++, column));
        ++column;
    }
    fit_counters();
}

// The counters as wide as their columns need (the window grows for them) while the window still fits the
// screen beside the plot; beyond that the device columns scroll sideways.
void LinkMonitorWindow::fit_counters() {
    // Works the layout out now rather than at the next event, so that the size hint below counts
    // the labels just added or removed.
    counters_->activate();
    const QScreen* place = screen();
    const int screen_width = place ? place->availableGeometry().width() : 1280;
    // On a screen 1920 wide with a plot that needs 300, room is 1540: columns 900 wide are shown
    // whole, columns 2000 wide get 1540 and scroll. On a narrow screen the room does not fall
    // below 400.
    const int room = std::max(screen_width - plot_->minimumSizeHint().width() - 80, 400);
    counters_view_->setMinimumWidth(std::min(counters_view_->widget()->sizeHint().width(), room));
}

void LinkMonitorWindow::set_value(const QString& name, const QString& text) {
    if (auto* label = findChild<QLabel*>(name)) label->setText(text);
}

QString LinkMonitorWindow::value_text(const QString& name) const {
    // Reads the label itself, so the text is as old as the last refresh.
    const auto* label = findChild<QLabel*>(name);
    return label ? label->text() : QString();
}

QString LinkMonitorWindow::value_text(const QString& name, std::uint8_t address) const {
    return value_text(cell_name(name, address));
}

QStringList LinkMonitorWindow::column_captions() const {
    QStringList captions{value_text(QStringLiteral("column_line"))};
    for (const auto address : columns_)
        captions << value_text(cell_name(QStringLiteral("column"), address));
    if (other_column_) captions << value_text(cell_name(QStringLiteral("column"), -1));
    return captions;
}

void LinkMonitorWindow::toggle() {
    // A window that is covered or minimised still counts as visible, so the first call hides it
    // and the second brings it to the front.
    if (isVisible()) {
        hide();
        return;
    }
    show();
    raise();
    activateWindow();
}

void LinkMonitorWindow::refresh() {
    const LinkStats& stats = monitor_.stats();
    // One reading of the clock serves the line, the devices and the plot, so their figures belong
    // to the same moment.
    const std::int64_t now = monitor_.now_us();
    set_column(kLineColumn, line_figures(stats, now));
    // Goes before the loop, which walks columns_ and fills the labels made here; the other way
    // round a new column would show zeros until the next refresh.
    set_device_columns(stats.addresses(), stats.other_counters().requests > 0);
    for (const auto address : columns_)
        set_column(address, device_figures(stats, now, address));
    if (other_column_) set_column(-1, other_figures(stats));
    plot_->set_points(stats.plot(now));

    const TrafficLog& log = monitor_.log();
    // Taken from the log and not from the last click, so the button and the path also follow a log
    // opened or closed elsewhere.
    record_->setChecked(log.is_open());
    log_path_->setText(log.is_open() ? QDir::toNativeSeparators(log.path()) : QString());
    if (!pause_->isChecked()) append_frames();
}

void LinkMonitorWindow::append_frames() {
    if (monitor_.restarts() != restarts_seen_) {
        // The monitor started again from its first frame: so does the list.
        restarts_seen_ = monitor_.restarts();
        rows_->clear();
        // The numbers begin again too: with an old 900 kept here, the new frames up to 900 would
        // be passed over.
        last_listed_ = 0;
    }
    auto records = monitor_.frames_after(last_listed_);
    if (records.empty()) return;
    // Read before the move below gives the records away.
    last_listed_ = records.back().number;
    rows_->append(std::move(records));
    // The bytes' column as wide as the longest frame listed, so that all of it can be scrolled to.
    const int bytes_width = QFontMetrics(frames_->font())
                                .horizontalAdvance(QStringLiteral("00 ").repeated(rows_->widest_frame())) +
                            16;
    // Three characters a byte: 8 bytes at 8 pixels a character need 192 + 16 = 208. The column
    // only grows, so it does not jump when a long frame is no longer listed.
    if (bytes_width > frames_->columnWidth(FrameListModel::kBytes))
        frames_->setColumnWidth(FrameListModel::kBytes, bytes_width);
    // Each batch of new frames pulls the view to the end; the pause button is the way to read
    // older rows at rest.
    frames_->scrollToBottom();
}

void LinkMonitorWindow::reset_counters() {
    monitor_.reset_stats();
    refresh();
}

void LinkMonitorWindow::copy_selection() {
    // Every row with a selected cell, in the list's order, as the traffic log's lines.
    std::set<int> selected;
    // The selection has an index for each cell. The set folds the cells of a row into one and
    // sorts: rows picked as 7, then 2, are copied as 2, 7.
    for (const QModelIndex& index : frames_->selectionModel()->selectedIndexes())
        selected.insert(index.row());
    QStringList lines;
    for (const int row : selected)
        lines << rows_->line(row);
    // With nothing selected the clipboard keeps what it had.
    if (!lines.isEmpty())
        QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

void LinkMonitorWindow::record_to_file(bool on) {
    TrafficLog& log = monitor_.log();
    if (!on) {
        log.close();
    } else if (const QString path = choose_log_file ? choose_log_file() : QString(); !path.isEmpty()) {
        log.open(path, log_limit);
    }
    // The click has already checked the button. After a cancelled dialog, or a file that did not
    // open, the log is closed and this lets the button up again.
    record_->setChecked(log.is_open());
    log_path_->setText(log.is_open() ? QDir::toNativeSeparators(log.path()) : QString());
}

void LinkMonitorWindow::showEvent(QShowEvent* event) {
    // Only the first show reads the saved place; later ones keep the place the window had when it
    // was hidden.
    if (!placed_) {
        placed_ = true;
        const QByteArray geometry = UserFile().value(user_option::kMonitorGeometry).toByteArray();
        if (!geometry.isEmpty()) restoreGeometry(geometry);
    }
    // Its remembered place may lie on a screen that is gone, and its size may be more than this screen has.
    keep_within_screen(*this);
    // Fills the window before it appears, instead of leaving old figures up until the first tick.
    refresh();
    // Needed though refresh may have done it: set_device_columns fits the pane only when the
    // columns change, and the screen may be another one by now.
    fit_counters();
    timer_.start();
    QWidget::showEvent(event);
}

void LinkMonitorWindow::hideEvent(QHideEvent* event) {
    timer_.stop();
    // The window's place is kept in the user's file, apart from "config".
    UserFile().set(user_option::kMonitorGeometry, saveGeometry());
    QWidget::hideEvent(event);
}

} // namespace zenir
