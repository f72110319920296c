#pragma once
// The frames listed in the link monitor: the last `limit` frames taken from the LinkMonitor, oldest first, in
// columns: time, direction, the reply's verdict and the bytes last, so that a long frame never hides its
// verdict. A row's texts are made only when a view asks for them, so a busy link costs the window the rows
// it shows, not every frame that passes. kLineRole gives the whole row as the traffic log's line.

#include "link_monitor.h"

#include <QAbstractTableModel>
#include <deque>

namespace zenir {

class FrameListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { kTime, kDirection, kVerdict, kBytes, kColumns };
    static constexpr int kLineRole = Qt::UserRole;

    explicit FrameListModel(int limit, QObject* parent = nullptr);

    // Appends the frames (oldest first); the oldest rows go when there are more than `limit`.
    void append(std::vector<FrameRecord> records);
    void clear();

    // "08:40:01.142 <- 01 04 02 00 0A 39 37 ok"
    QString line(int row) const;
    // The most bytes in one frame listed since the list was last cleared.
    int widest_frame() const { return widest_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    int limit_;
    int widest_ = 0;
    std::deque<FrameRecord> frames_;
};

} // namespace zenir
