#pragma once
// The frames listed in the link monitor: the last `limit` frames taken from the LinkMonitor, oldest first.
// A row's text (the traffic log's line without the date) is made only when a view asks for it, so a busy
// link costs the window the rows it shows, not every frame that passes.

#include "link_monitor.h"

#include <QAbstractListModel>
#include <deque>

namespace zenir {

class FrameListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit FrameListModel(int limit, QObject* parent = nullptr);

    // Appends the frames (oldest first); the oldest rows go when there are more than `limit`.
    void append(std::vector<FrameRecord> records);
    void clear();

    // "08:40:01.142 <- 01 04 02 00 0A 39 37 ok"
    QString line(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    int limit_;
    std::deque<FrameRecord> frames_;
};

} // namespace zenir
