/*
 * Holds a bounded queue of frames and serves it to Qt's views as table rows. append makes room at
 * the front and adds at the back, each change standing between its begin and end calls so that
 * attached views stay in step. Texts are not stored: line and data call traffic_line on demand and
 * cut pieces out at fixed offsets, so those offsets depend on its layout.
 */
#include "frame_list_model.h"

#include "traffic_log.h"

#include <algorithm>
#include <iterator>

namespace zenir {

FrameListModel::FrameListModel(int limit, QObject* parent) : QAbstractTableModel(parent), limit_(limit) {}

void FrameListModel::append(std::vector<FrameRecord> records) {
    if (records.empty()) return;
    // Of a burst longer than the list only its newest frames can stay.
    auto first = records.begin();
    if (records.size() > static_cast<std::size_t>(limit_)) first = records.end() - limit_;
    const int adding = static_cast<int>(records.end() - first);
    // With a limit of 100, 95 rows held and 10 arriving, the 5 oldest rows go.
    const int dropping = std::max(0, static_cast<int>(frames_.size()) + adding - limit_);
    if (dropping > 0) {
        // Qt's row ranges include their last row, so dropping 5 rows names 0 to 4.
        beginRemoveRows({}, 0, dropping - 1);
        frames_.erase(frames_.begin(), frames_.begin() + dropping);
        endRemoveRows();
    }
    // Must run before the records are moved out below. Rows dropped above do not lower the
    // maximum.
    for (auto it = first; it != records.end(); ++it)
        widest_ = std::max(widest_, static_cast<int>(it->bytes.size()));
    // Taken after the removal, so it is the row number the first new frame really gets.
    const int at = static_cast<int>(frames_.size());
    beginInsertRows({}, at, at + adding - 1);
    frames_.insert(frames_.end(), std::make_move_iterator(first), std::make_move_iterator(records.end()));
    endInsertRows();
}

void FrameListModel::clear() {
    beginResetModel();
    frames_.clear();
    widest_ = 0;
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

int FrameListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QVariant FrameListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (role == kLineRole) return line(index.row());
    if (role != Qt::DisplayRole) return {};
    // Unlike line, this does not check the row's range: the index has to belong to the current
    // rows.
    const FrameRecord& f = frames_[static_cast<std::size_t>(index.row())];
    // The columns are pieces of the log's line: "08:40:01.142", "<-", the verdict, the bytes.
    const ReplyVerdict* verdict = f.request ? nullptr : &f.verdict;
    switch (index.column()) {
    case kTime:
        return QString::fromLatin1(traffic_line(f.wall_ms, nullptr, 0, nullptr).mid(11, 12));
    case kDirection:
        return f.request ? QStringLiteral("->") : QStringLiteral("<-");
    case kVerdict:
        // Offset 27 is the date and its space (11), the time (12), a space, the arrow (2) and a
        // space. Without bytes the verdict's text is found from there on.
        return verdict ? QString::fromLatin1(traffic_line(f.wall_ms, nullptr, 0, verdict).mid(27))
                       : QString();
    case kBytes: {
        const QByteArray text =
            traffic_line(f.wall_ms, f.bytes.data(), static_cast<int>(f.bytes.size()), nullptr);
        return QString::fromLatin1(text.mid(27));
    }
    default:
        return {};
    }
}

QVariant FrameListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static const QString kTitles[] = {QStringLiteral("Время"), QString(), QStringLiteral("Итог"),
                                      QStringLiteral("Кадр")};
    return section >= 0 && section < kColumns ? kTitles[section] : QVariant();
}

} // namespace zenir
