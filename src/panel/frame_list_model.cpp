#include "frame_list_model.h"

#include "traffic_log.h"

#include <algorithm>
#include <iterator>

namespace zenir {

FrameListModel::FrameListModel(int limit, QObject* parent) : QAbstractListModel(parent), limit_(limit) {}

void FrameListModel::append(std::vector<FrameRecord> records) {
    if (records.empty()) return;
    // Of a burst longer than the list only its newest frames can stay.
    auto first = records.begin();
    if (records.size() > static_cast<std::size_t>(limit_)) first = records.end() - limit_;
    const int adding = static_cast<int>(records.end() - first);
    const int dropping = std::max(0, static_cast<int>(frames_.size()) + adding - limit_);
    if (dropping > 0) {
        beginRemoveRows({}, 0, dropping - 1);
        frames_.erase(frames_.begin(), frames_.begin() + dropping);
        endRemoveRows();
    }
    const int at = static_cast<int>(frames_.size());
    beginInsertRows({}, at, at + adding - 1);
    frames_.insert(frames_.end(), std::make_move_iterator(first), std::make_move_iterator(records.end()));
    endInsertRows();
}

void FrameListModel::clear() {
    beginResetModel();
    frames_.clear();
    endResetModel();
}

QString FrameListModel::line(int row) const {
    if (row < 0 || row >= static_cast<int>(frames_.size())) return {};
    const FrameRecord& f = frames_[static_cast<std::size_t>(row)];
    // The log's own line without the date: time, direction, bytes, verdict.
    const QByteArray text = traffic_line(f.wall_ms, f.bytes.data(), static_cast<int>(f.bytes.size()),
                                         f.request ? nullptr : &f.verdict);
    return QString::fromLatin1(text.mid(11));
}

int FrameListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(frames_.size());
}

QVariant FrameListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    return line(index.row());
}

} // namespace zenir
