#include "link_monitor_window.h"

#include "frame_list_model.h"
#include "health_plot.h"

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
#include <QSettings>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <set>

namespace zenir {

namespace {

const QString kGeometryKey = QStringLiteral("link_monitor/geometry");

// The window's place is kept with the user's settings of the program, apart from "config".
std::unique_ptr<QSettings> window_settings() {
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                       QStringLiteral("zenir-screen"), QStringLiteral("zenir-screen"));
}

QString ms_text(double ms) {
    return QString::number(ms, 'f', ms < 10 ? 2 : 1);
}

} // namespace

LinkMonitorWindow::LinkMonitorWindow(LinkMonitor& monitor, QWidget* parent)
    : QWidget(parent, Qt::Window), monitor_(monitor) {
    setObjectName(QStringLiteral("LinkMonitor"));
    setWindowTitle(QStringLiteral("Монитор связи (F6)"));
    setAttribute(Qt::WA_QuitOnClose, false);

    QGroupBox* counters_box = make_counters();
    plot_ = new HealthPlot(this);
    make_frame_list();
    QHBoxLayout* buttons = make_buttons();

    auto* top = new QHBoxLayout;
    top->addWidget(counters_box);
    top->addWidget(plot_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(frames_, 1);
    layout->addLayout(buttons);
    resize(1000, 620);

    choose_log_file = [this] {
        return QFileDialog::getSaveFileName(this, QStringLiteral("Журнал обмена"),
                                            QDir::home().filePath(QStringLiteral("zenir-traffic.log")),
                                            QStringLiteral("Журнал (*.log);;Все файлы (*)"));
    };

    timer_.setInterval(kRefreshMs);
    connect(&timer_, &QTimer::timeout, this, &LinkMonitorWindow::refresh);
}

QGroupBox* LinkMonitorWindow::make_counters() {
    auto* counters_box = new QGroupBox(QStringLiteral("Счётчики с начала связи"), this);
    counters_ = new QGridLayout(counters_box);
    add_counter(QStringLiteral("requests"), QStringLiteral("Запросы"));
    add_counter(QStringLiteral("good"), QStringLiteral("Хорошие ответы"));
    add_counter(QStringLiteral("good_share"), QStringLiteral("Доля хороших ответов"));
    add_counter(QStringLiteral("timeouts"), QStringLiteral("Нет ответа или неполный ответ"));
    add_counter(QStringLiteral("crc"), QStringLiteral("Ошибка CRC"));
    add_counter(QStringLiteral("address"), QStringLiteral("Ответ с чужого адреса"));
    add_counter(QStringLiteral("function_or_length"), QStringLiteral("Неверная функция или длина"));
    add_counter(QStringLiteral("exceptions"), QStringLiteral("Ответы-исключения (по кодам)"));
    add_counter(QStringLiteral("lost"), QStringLiteral("Потери связи"));
    add_counter(QStringLiteral("cycle_rate"), QStringLiteral("Циклов опроса в секунду"));
    add_counter(QStringLiteral("refresh_rate"), QStringLiteral("Обновлений экрана в секунду"));
    add_counter(QStringLiteral("reply_times"),
                QStringLiteral("Время ответа за минуту, мс\n(последнее / мин. / медиана / 95 % / макс.)"));
    auto* reset = new QPushButton(QStringLiteral("Сбросить"), counters_box);
    reset->setObjectName(QStringLiteral("reset"));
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
    frames_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    frames_->header()->setStretchLastSection(false);
    frames_->header()->setSectionResizeMode(QHeaderView::Fixed);
    {
        const QFontMetrics metrics(frames_->font());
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
    connect(clear, &QPushButton::clicked, rows_, &FrameListModel::clear);
    connect(copy, &QPushButton::clicked, this, &LinkMonitorWindow::copy_selection);
    connect(record_, &QPushButton::clicked, this, &LinkMonitorWindow::record_to_file);

    auto* buttons = new QHBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(pause_), static_cast<QWidget*>(clear),
                       static_cast<QWidget*>(copy), static_cast<QWidget*>(record_)})
        buttons->addWidget(w);
    buttons->addWidget(log_path_, 1);
    return buttons;
}

LinkMonitorWindow::~LinkMonitorWindow() = default;

void LinkMonitorWindow::add_counter(const QString& name, const QString& caption) {
    const int row = counters_->rowCount();
    counters_->addWidget(new QLabel(caption), row, 0);
    auto* value = new QLabel(QStringLiteral("0"));
    value->setObjectName(name);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    counters_->addWidget(value, row, 1);
}

void LinkMonitorWindow::set_value(const QString& name, const QString& text) {
    if (auto* label = findChild<QLabel*>(name)) label->setText(text);
}

QString LinkMonitorWindow::value_text(const QString& name) const {
    const auto* label = findChild<QLabel*>(name);
    return label ? label->text() : QString();
}

void LinkMonitorWindow::toggle() {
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
    const std::int64_t now = monitor_.now_us();
    const LinkCounters& c = stats.counters();
    set_value(QStringLiteral("requests"), QString::number(c.requests));
    set_value(QStringLiteral("good"), QString::number(c.good));
    set_value(QStringLiteral("good_share"),
              c.replies() ? QStringLiteral("%1 %").arg(100.0 * stats.good_share(), 0, 'f', 1)
                          : QStringLiteral("—"));
    set_value(QStringLiteral("timeouts"), QString::number(c.timeouts));
    set_value(QStringLiteral("crc"), QString::number(c.crc));
    set_value(QStringLiteral("address"), QString::number(c.address));
    set_value(QStringLiteral("function_or_length"), QString::number(c.function_or_length));
    QString exceptions = QString::number(c.exceptions);
    QStringList codes;
    for (std::size_t code = 0; code < c.exception_codes.size(); ++code)
        if (c.exception_codes[code])
            codes << QStringLiteral("код %1: %2").arg(code).arg(c.exception_codes[code]);
    if (!codes.isEmpty())
        exceptions += QStringLiteral(" (") + codes.join(QStringLiteral(", ")) + QLatin1Char(')');
    set_value(QStringLiteral("exceptions"), exceptions);
    set_value(QStringLiteral("lost"), QString::number(c.lost_events));
    set_value(QStringLiteral("cycle_rate"), QString::number(stats.cycle_rate(now), 'f', 1));
    set_value(QStringLiteral("refresh_rate"), QString::number(stats.refresh_rate(now), 'f', 1));
    const ReplyTimeSummary r = stats.reply_times(now);
    set_value(QStringLiteral("reply_times"),
              r.count ? QStringList{ms_text(r.last_ms), ms_text(r.min_ms), ms_text(r.median_ms),
                                    ms_text(r.p95_ms), ms_text(r.max_ms)}
                            .join(QStringLiteral(" / "))
                      : QStringLiteral("—"));
    plot_->set_points(stats.plot(now));

    const TrafficLog& log = monitor_.log();
    record_->setChecked(log.is_open());
    log_path_->setText(log.is_open() ? QDir::toNativeSeparators(log.path()) : QString());
    if (!pause_->isChecked()) append_frames();
}

void LinkMonitorWindow::append_frames() {
    if (monitor_.restarts() != restarts_seen_) {
        // The monitor started again from its first frame: so does the list.
        restarts_seen_ = monitor_.restarts();
        rows_->clear();
        last_listed_ = 0;
    }
    auto records = monitor_.frames_after(last_listed_);
    if (records.empty()) return;
    last_listed_ = records.back().number;
    rows_->append(std::move(records));
    // The bytes' column as wide as the longest frame listed, so that all of it can be scrolled to.
    const int bytes_width = QFontMetrics(frames_->font())
                                .horizontalAdvance(QStringLiteral("00 ").repeated(rows_->widest_frame())) +
                            16;
    if (bytes_width > frames_->columnWidth(FrameListModel::kBytes))
        frames_->setColumnWidth(FrameListModel::kBytes, bytes_width);
    frames_->scrollToBottom();
}

void LinkMonitorWindow::reset_counters() {
    monitor_.reset_stats();
    refresh();
}

void LinkMonitorWindow::copy_selection() {
    // Every row with a selected cell, in the list's order, as the traffic log's lines.
    std::set<int> selected;
    for (const QModelIndex& index : frames_->selectionModel()->selectedIndexes())
        selected.insert(index.row());
    QStringList lines;
    for (const int row : selected)
        lines << rows_->line(row);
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
    record_->setChecked(log.is_open());
    log_path_->setText(log.is_open() ? QDir::toNativeSeparators(log.path()) : QString());
}

void LinkMonitorWindow::showEvent(QShowEvent* event) {
    if (!placed_) {
        placed_ = true;
        const QByteArray geometry = window_settings()->value(kGeometryKey).toByteArray();
        if (!geometry.isEmpty()) restoreGeometry(geometry);
    }
    refresh();
    timer_.start();
    QWidget::showEvent(event);
}

void LinkMonitorWindow::hideEvent(QHideEvent* event) {
    timer_.stop();
    window_settings()->setValue(kGeometryKey, saveGeometry());
    QWidget::hideEvent(event);
}

} // namespace zenir
