#pragma once
// The traffic log: every frame of the link appended to a file, one line per frame, written line by line so
// that nothing is lost when the program is killed:
//   2026-12-15 08:40:01.123 -> 01 04 00 26 00 01 D0 01
//   2026-12-15 08:40:01.142 <- 01 04 02 00 0A 39 37 ok
// local time with milliseconds, the direction, the bytes in upper-case hex, and on a reply the verdict of the
// reply check (a time-out shows the bytes that did come, possibly none). What happens to a network link's
// connection stands between them as its own line, instead of requests that could not be sent:
//   2026-12-15 08:40:02.500 -- Связь с PLC-7:4001 потеряна, повтор соединения
// Every file begins with a note of the devices identified so far (identification_note.h), so that each one
// plays back from its own first line.
// By default the file rolls over at kDefaultLimit bytes to FILE.1, keeping one old file; when FILE is a
// symbolic link, the file it points to rolls over and the link stays.
//
// A file deleted or replaced under the log (a log rotation tool, its folder removed) is noticed within a
// second of the lines' time: it is reported once and the log goes on in a new file at FILE.
//
// The lines of one pass of the poll cycle (a reply and the request that follows it) go to the system in one
// write at flush(), which the link monitor calls before the cycle waits again: no line is held while the
// program waits, and a busy link pays one system call per transaction instead of two. The write comes after
// the request has gone out, while the controller works on its reply.

#include "frames.h"
#include "identification_note.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace zenir {

// One line of the log without its line end; `wall_ms` is milliseconds since the epoch, shown in local time.
// `verdict` is null for a request.
QByteArray traffic_line(std::int64_t wall_ms, const std::uint8_t* bytes, int count,
                        const ReplyVerdict* verdict);

class TrafficLog {
public:
    static constexpr std::int64_t kDefaultLimit = 10 * 1024 * 1024;
    static constexpr qsizetype kPendingLimit = 64 * 1024;

    TrafficLog() = default;
    ~TrafficLog() { close(); }
    TrafficLog(const TrafficLog&) = delete;
    TrafficLog& operator=(const TrafficLog&) = delete;

    // Called with a message for the operator: once when the log cannot be opened or written (the log is
    // closed then and the link goes on without it), and when its file was deleted or replaced.
    std::function<void(const QString& message)> on_report;
    // The devices identified at this moment, for the note at the start of every file (unset: none).
    std::function<std::vector<IdentifiedDevice>()> identified;

    // Appends to `path`; `limit` 0 lets the file grow without bound. False (after on_report) when it cannot,
    // also when `path` is a symbolic link that another user planted in a shared folder.
    bool open(const QString& path, std::int64_t limit = kDefaultLimit);
    void close();
    bool is_open() const { return file_.isOpen(); }
    const QString& path() const { return path_; }

    // Add a line; it reaches the file at the next flush() (or close()).
    void request(std::int64_t wall_ms, const std::uint8_t* bytes, int count);
    void reply(std::int64_t wall_ms, const std::uint8_t* bytes, int count, ReplyVerdict verdict);
    // An event of the link in words: "<time> -- <text>".
    void event(std::int64_t wall_ms, const QString& text);
    // Writes the lines added since the last flush, unbuffered. False (after on_report) when it cannot.
    bool flush();

private:
    void add(std::int64_t wall_ms, const std::uint8_t* bytes, int count, const ReplyVerdict* verdict);
    // Adds the line in line_.
    void add_line();
    // The note lines of a file begun at `wall_ms`.
    QByteArray note_lines(std::int64_t wall_ms);
    QString open_file(QIODevice::OpenMode mode); // the reason when it cannot
    bool follow_path();
    bool roll_over();
    void fail(const QString& reason);

    QFile file_;
    QString path_;
    std::int64_t limit_ = kDefaultLimit;
    std::int64_t size_ = 0;       // bytes in the file
    std::int64_t newest_ms_ = 0;  // time of the newest line added
    std::int64_t checked_ms_ = 0; // time of the newest line when the file's identity was last checked
    QByteArray line_;             // the line being added
    QByteArray pending_;          // lines added since the last flush
};

} // namespace zenir
