#pragma once
// A moment of a recorded session as the engineer names it: a time of day ("03:12:45.500", the first such
// moment in the log), a date and time ("2026-12-14 03:12:45.500"), or seconds after the log's first line
// ("+12.5"); and the record of the log that was the newest at that moment.

#include "traffic_log_reader.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace zenir {

struct ReplayMoment {
    enum class Kind { TimeOfDay, DateTime, AfterStart };
    Kind kind = Kind::AfterStart;
    std::int64_t ms = 0; // since local midnight, since the epoch, or since the first line
};

// Nullopt when the text is none of the three forms (milliseconds may be left out; hours run 0..23).
std::optional<ReplayMoment> parse_replay_moment(const QString& text);

// Index of the last record at or before the moment, taking the records in their order (a clock set back
// does not make the log pass a moment twice: the first pass counts). Nullopt when the moment lies before the
// first record.
std::optional<std::size_t> record_at(const TrafficRecords& log, const ReplayMoment& moment);

// Where a moment lies against the log's records: before its first, among them, or after its last.
enum class MomentPlace { Before, Within, After };
MomentPlace moment_place(const TrafficRecords& log, const ReplayMoment& moment);

} // namespace zenir
