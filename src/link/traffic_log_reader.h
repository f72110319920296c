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

// The records of a log as a player reads them: held in memory (TrafficLogContents) or read from the files
// on demand (TrafficLogIndex).
class TrafficRecords {
public:
    virtual ~TrafficRecords() = default;
    virtual std::size_t size() const = 0;
    virtual std::int64_t wall_ms(std::size_t i) const = 0;
    virtual std::int64_t play_ms(std::size_t i) const = 0;
    virtual TrafficKind kind(std::size_t i) const = 0;
    // The first byte of the record's frame (the device's address); 0 for a record without bytes.
    virtual std::uint8_t address(std::size_t i) const = 0;
    // The whole record (its line number may be left 0).
    virtual TrafficRecord record(std::size_t i) const = 0;
};

// What could not be read of a log: files, and lines that are no traffic-log lines.
struct TrafficLogSkips {
    std::int64_t skipped = 0; // lines that are no traffic-log line (lines of blanks are not counted)
    int first_skipped_file = -1;
    std::int64_t first_skipped_line = 0;
    QString first_skipped_text; // its first characters, for the operator's message (shown_text)
    QStringList unreadable;     // files that could not be opened
    QStringList unreadable_why; // why not, for each of them
};

struct TrafficLogContents : TrafficRecords, TrafficLogSkips {
    std::vector<TrafficRecord> records;

    std::size_t size() const override { return records.size(); }
    std::int64_t wall_ms(std::size_t i) const override { return records[i].wall_ms; }
    std::int64_t play_ms(std::size_t i) const override { return records[i].play_ms; }
    TrafficKind kind(std::size_t i) const override { return records[i].kind; }
    std::uint8_t address(std::size_t i) const override {
        return records[i].bytes.isEmpty() ? 0 : static_cast<std::uint8_t>(records[i].bytes[0]);
    }
    TrafficRecord record(std::size_t i) const override { return records[i]; }
};

// Bytes of a file as text that is safe to print on a terminal: control characters and bytes that are no UTF-8
// shown as "\xHH".
QString shown_text(QByteArrayView bytes);

// One line without its line end; nullopt when it is no traffic-log line. `wall_ms` and `kind`, `bytes`,
// `verdict` or `text` are set; the rest is left to the caller.
std::optional<TrafficRecord> parse_traffic_line(const char* line, qsizetype length);
// The same into `r`, whose bytes keep their memory from line to line; false when it is no traffic-log line.
// Without `keep_bytes` the line is checked whole but only the frame's first byte is kept.
bool parse_traffic_line_into(const char* line, qsizetype length, TrafficRecord& r, bool keep_bytes = true);

// Counts a line of file `file_index` that parse_traffic_line took for none (a line of blanks is not counted),
// keeping the first one's place and text.
void count_skipped(TrafficLogSkips& skips, int file_index, std::int64_t line_number, const char* line,
                   qsizetype length);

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
