#include "replay_moment.h"

#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>
#include <array>

namespace zenir {
namespace {

// "ss", "ss.m", "ss.mm" or "ss.mmm" as milliseconds.
std::int64_t seconds_ms(const QString& seconds, const QString& fraction) {
    return seconds.toLongLong() * 1000 + (fraction + QStringLiteral("00")).left(3).toInt();
}

// Local midnight of the day a wall-clock moment falls on. The last day is kept: records come in order and a
// day holds very many of them.
class LocalDays {
public:
    std::int64_t midnight_of(std::int64_t wall_ms) {
        if (wall_ms < start_ || wall_ms >= end_) {
            const QDate day = QDateTime::fromMSecsSinceEpoch(wall_ms).date();
            start_ = QDateTime(day, QTime(0, 0)).toMSecsSinceEpoch();
            end_ = QDateTime(day.addDays(1), QTime(0, 0)).toMSecsSinceEpoch();
        }
        return start_;
    }

private:
    std::int64_t start_ = 0, end_ = 0;
};

// The first place in the records' order where the log steps over `target(i)`: record i is at or before it
// and the next record, if any, after it.
template <class Target>
std::optional<std::size_t> first_crossing(const TrafficRecords& records, Target&& targets_of) {
    const std::size_t size = records.size();
    for (std::size_t i = 0; i < size; ++i) {
        const std::int64_t wall = records.wall_ms(i);
        for (const std::int64_t target : targets_of(i)) {
            if (wall > target) continue;
            if (i + 1 == size || records.wall_ms(i + 1) > target) return i;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<ReplayMoment> parse_replay_moment(const QString& text) {
    static const QRegularExpression after_start(QStringLiteral("^\\+(\\d{1,9})(?:\\.(\\d{1,3}))?$"));
    static const QRegularExpression date_time(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2}) (\\d{1,2}):(\\d{2}):(\\d{2})(?:\\.(\\d{1,3}))?$"));
    static const QRegularExpression time_of_day(
        QStringLiteral("^(\\d{1,2}):(\\d{2}):(\\d{2})(?:\\.(\\d{1,3}))?$"));
    const QString t = text.trimmed();
    if (const auto m = after_start.match(t); m.hasMatch())
        return ReplayMoment{ReplayMoment::Kind::AfterStart, seconds_ms(m.captured(1), m.captured(2))};
    auto clock_ms = [](const QRegularExpressionMatch& m, int first) -> std::optional<std::int64_t> {
        const int hour = m.captured(first).toInt(), minute = m.captured(first + 1).toInt(),
                  second = m.captured(first + 2).toInt();
        if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
        return (hour * 60 + minute) * 60000LL + seconds_ms(m.captured(first + 2), m.captured(first + 3));
    };
    if (const auto m = time_of_day.match(t); m.hasMatch()) {
        const auto ms = clock_ms(m, 1);
        if (!ms) return std::nullopt;
        return ReplayMoment{ReplayMoment::Kind::TimeOfDay, *ms};
    }
    if (const auto m = date_time.match(t); m.hasMatch()) {
        const QDate day(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        const auto ms = clock_ms(m, 4);
        if (!day.isValid() || !ms) return std::nullopt;
        return ReplayMoment{ReplayMoment::Kind::DateTime,
                            QDateTime(day, QTime(0, 0)).toMSecsSinceEpoch() + *ms};
    }
    return std::nullopt;
}

std::optional<std::size_t> record_at(const TrafficRecords& records, const ReplayMoment& moment) {
    if (records.size() == 0) return std::nullopt;
    switch (moment.kind) {
    case ReplayMoment::Kind::AfterStart: {
        // Play time never decreases: the last record not after the moment.
        std::size_t low = 0, high = records.size(); // the first record after the moment lies in [low, high]
        while (low < high) {
            const std::size_t middle = low + (high - low) / 2;
            if (records.play_ms(middle) > moment.ms)
                high = middle;
            else
                low = middle + 1;
        }
        if (low == 0) return std::nullopt;
        return low - 1;
    }
    case ReplayMoment::Kind::DateTime:
        return first_crossing(records, [&](std::size_t) { return std::array<std::int64_t, 1>{moment.ms}; });
    case ReplayMoment::Kind::TimeOfDay: {
        // The moment on the day of the record, and on the day of the next one where the date changes between
        // them (the moment may fall in the gap around midnight).
        LocalDays days;
        return first_crossing(records, [&](std::size_t i) {
            const std::int64_t own = days.midnight_of(records.wall_ms(i)) + moment.ms;
            const std::int64_t next =
                i + 1 < records.size() ? days.midnight_of(records.wall_ms(i + 1)) + moment.ms : own;
            return std::array<std::int64_t, 2>{own, next};
        });
    }
    }
    return std::nullopt;
}

MomentPlace moment_place(const TrafficRecords& log, const ReplayMoment& moment) {
    const auto index = record_at(log, moment);
    if (!index) return MomentPlace::Before;
    if (*index + 1 < log.size()) return MomentPlace::Within;
    // Found at the last record: after it when the moment is later than the last record.
    const std::int64_t last_wall = log.wall_ms(*index);
    switch (moment.kind) {
    case ReplayMoment::Kind::AfterStart:
        return moment.ms > log.play_ms(*index) ? MomentPlace::After : MomentPlace::Within;
    case ReplayMoment::Kind::DateTime:
        return moment.ms > last_wall ? MomentPlace::After : MomentPlace::Within;
    case ReplayMoment::Kind::TimeOfDay:
        return LocalDays().midnight_of(last_wall) + moment.ms > last_wall ? MomentPlace::After
                                                                          : MomentPlace::Within;
    }
    return MomentPlace::Within;
}

} // namespace zenir
