#pragma once
// Reads traffic logs back: the lines that TrafficLog writes, one record each, in the order of the files and
// of their lines. Real logs are cut by a kill, touched by editors and joined by hand, so a line that is not a
// traffic-log line is skipped and counted, never fatal; the first one is kept for the operator's message.
//
// A log holds local wall-clock time, which may jump (a clock change, files joined out of order). Each record
// therefore also carries a play time that never goes backwards: the time since the first record, where a step
// back counts as no time at all.

#include "frames.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace zenir {

enum class TrafficKind : std::uint8_t { Request, Reply, Event };

struct TrafficRecord {
    std::int64_t wall_ms = 0; // the line's local time, as milliseconds since the epoch
    std::int64_t play_ms = 0; // time since the first record, never decreasing
    TrafficKind kind = TrafficKind::Request;
    QByteArray bytes;      // the frame (requests and replies)
    ReplyVerdict verdict;  // replies: the check's verdict as logged
    QString text;          // events: what happened to the connection
    int file = 0;          // index of the file in the list read
    std::int64_t line = 0; // line number in that file, from 1
};

struct TrafficLogContents {
    std::vector<TrafficRecord> records;
    std::int64_t skipped = 0; // lines that are no traffic-log line (lines of blanks are not counted)
    int first_skipped_file = -1;
    std::int64_t first_skipped_line = 0;
    QString first_skipped_text; // its first characters, for the operator's message (shown_text)
    QStringList unreadable;     // files that could not be opened
    QStringList unreadable_why; // why not, for each of them
};

// Bytes of a file as text that is safe to print on a terminal: control characters and bytes that are no UTF-8
// shown as "\xHH".
QString shown_text(QByteArrayView bytes);

// One line without its line end; nullopt when it is no traffic-log line. `wall_ms` and `kind`, `bytes`,
// `verdict` or `text` are set; the rest is left to the caller.
std::optional<TrafficRecord> parse_traffic_line(const char* line, qsizetype length);

// Adds the lines of `data`, the contents of file number `file_index` of a list, to `out`. A byte-order mark
// at its start is no part of its first line.
void read_traffic_text(QByteArrayView data, int file_index, TrafficLogContents& out);

// How long a named pipe is waited for to have a writer.
constexpr int kPipeWriterWaitMs = 10'000;

// Reads the files in the order given (a rolled-over FILE.1 before FILE). A file that grows while it is read
// is read as far as it reached when it was opened; a pipe ("-" the standard input) is read to its end; a
// last line cut short is judged like any other.
TrafficLogContents read_traffic_logs(const QStringList& paths, int writer_wait_ms = kPipeWriterWaitMs);

} // namespace zenir
