#pragma once
// The link monitor: a non-modal window with the link's counters and reply times (a column for the line and
// one for each device address on it), a plot of its health over the last five minutes and the last frames,
// refreshed a few times a second while it is shown. It reads the
// LinkMonitor that the poll cycle feeds and never touches the cycle itself. It remembers its place.

#include "link_monitor.h"

#include <QTimer>
#include <QWidget>
#include <functional>

class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QTreeView;
class QPushButton;
class QScrollArea;

namespace zenir {

class FrameListModel;
class HealthPlot;
struct LinkFigures;

class LinkMonitorWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRefreshMs = 250;
    static constexpr int kListLimit = 500;

    explicit LinkMonitorWindow(LinkMonitor& monitor, QWidget* parent = nullptr);
    ~LinkMonitorWindow() override;

    // F6 and the control strip: show and bring to the front, or hide.
    void toggle();
    // Reads the monitor again: counters, reply times, plot, new frames (unless paused).
    void refresh();

    // Asks for the file of "Записывать в файл"; an empty name cancels. Tests replace it.
    std::function<QString()> choose_log_file;
    // Size limit of a log started from the window (0: unbounded).
    std::int64_t log_limit = TrafficLog::kDefaultLimit;

    HealthPlot& plot() { return *plot_; }
    QTreeView& frame_list() { return *frames_; }
    // The value shown beside a counter's caption, by the counter's object name ("requests", "good", ...),
    // in the line's column.
    QString value_text(const QString& name) const;
    // The same in the column of the device at `address` (empty when there is no such column).
    QString value_text(const QString& name, std::uint8_t address) const;
    // The captions over the value columns: "Линия", then "ID=<address>" for each device, then "Прочие"
    // when requests went to addresses beyond the table.
    QStringList column_captions() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The parts of the window: the counters with their reset button, the frame list, the row of buttons.
    QGroupBox* make_counters();
    void make_frame_list();
    QHBoxLayout* make_buttons();
    void add_counter(const QString& name, const QString& caption);
    void set_value(const QString& name, const QString& text);
    // The texts of a column: the line's (kLineColumn), a device's, or the other addresses' (-1).
    static constexpr int kLineColumn = -2;
    void set_column(int address, const LinkFigures& figures);
    // The device columns for these addresses (and "other"), made anew when the set changed.
    void set_device_columns(const std::vector<std::uint8_t>& addresses, bool other);
    QLabel* add_value_label(const QString& name, int row, int column);
    void fit_counters();
    void reset_counters();
    void append_frames();
    void copy_selection();
    void record_to_file(bool on);

    LinkMonitor& monitor_;
    QTimer timer_;
    HealthPlot* plot_ = nullptr;
    QTreeView* frames_ = nullptr;
    FrameListModel* rows_ = nullptr;
    QPushButton* pause_ = nullptr;
    QPushButton* record_ = nullptr;
    QLabel* log_path_ = nullptr;
    QScrollArea* counters_view_ = nullptr;
    QGridLayout* counters_ = nullptr;
    QList<QLabel*> name_labels_;        // their names, in the first column
    std::vector<QLabel*> device_cells_; // the device columns' captions and values
    std::vector<std::uint8_t> columns_; // the addresses of the device columns
    bool other_column_ = false;
    std::uint64_t last_listed_ = 0;
    std::uint64_t restarts_seen_ = 0; // the monitor's restarts when the list was last read
    bool placed_ = false;
};

} // namespace zenir
