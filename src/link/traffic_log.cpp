#include "traffic_log.h"

#include "file_guard.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zenir {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// "yyyy-MM-dd HH:mm:ss" of a second, in local time. The text of the last second asked for is kept: a busy
// link writes hundreds of lines a second and the date conversion is the costly part of a line.
const QByteArray& second_stamp(std::int64_t second) {
    static thread_local std::int64_t cached = INT64_MIN;
    static thread_local QByteArray text;
    if (second != cached) {
        cached = second;
        text = QDateTime::fromMSecsSinceEpoch(second * 1000)
                   .toLocalTime()
                   .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                   .toLatin1();
    }
    return text;
}

// The verdict's word as verdict_text() has it, without building a QString.
void verdict_word(ReplyVerdict v, char* out, std::size_t size) {
    static constexpr const char* kWords[] = {"ok", "timeout", "crc", "address", "function", "length"};
    if (v.kind == Verdict::Exception)
        std::snprintf(out, size, "exception %u", static_cast<unsigned>(v.exception_code));
    else
        qstrncpy(out, kWords[static_cast<int>(v.kind)], size);
}

// Fills `line` (reused, so that a busy link allocates nothing per frame) with one line of the log, followed
// by a line end when `line_end` is set. The bytes are written in place: on a busy link of long replies the
// formatting is most of the cost of a line.
void format_line(QByteArray& line, std::int64_t wall_ms, const std::uint8_t* bytes, int count,
                 const ReplyVerdict* verdict, bool line_end) {
    const std::int64_t second = wall_ms >= 0 ? wall_ms / 1000 : (wall_ms - 999) / 1000;
    const int ms = static_cast<int>(wall_ms - second * 1000);
    const QByteArray& stamp = second_stamp(second);
    char word[16] = {};
    if (verdict) verdict_word(*verdict, word, sizeof word);
    const int word_length = static_cast<int>(qstrlen(word));
    const qsizetype size =
        stamp.size() + 4 + 3 + 3 * count + (verdict ? 1 + word_length : 0) + (line_end ? 1 : 0);
    line.resize(size);
    char* p = line.data();
    std::memcpy(p, stamp.constData(), static_cast<std::size_t>(stamp.size()));
    p += stamp.size();
    *p++ = '.';
    *p++ = static_cast<char>('0' + ms / 100);
    *p++ = static_cast<char>('0' + ms / 10 % 10);
    *p++ = static_cast<char>('0' + ms % 10);
    *p++ = ' ';
    *p++ = verdict ? '<' : '-';
    *p++ = verdict ? '-' : '>';
    for (int i = 0; i < count; ++i) {
        *p++ = ' ';
        *p++ = kHex[bytes[i] >> 4];
        *p++ = kHex[bytes[i] & 0x0F];
    }
    if (verdict) {
        *p++ = ' ';
        std::memcpy(p, word, static_cast<std::size_t>(word_length));
        p += word_length;
    }
    if (line_end) *p++ = '\n';
}

// Fills `line` with an event's line: the time as a line without bytes has it, then the text in place of the
// direction.
void format_event(QByteArray& line, std::int64_t wall_ms, const QString& text) {
    format_line(line, wall_ms, nullptr, 0, nullptr, false);
    line.chop(2);
    line += "-- " + text.toUtf8() + '\n';
}

} // namespace

QByteArray traffic_line(std::int64_t wall_ms, const std::uint8_t* bytes, int count,
                        const ReplyVerdict* verdict) {
    QByteArray line;
    format_line(line, wall_ms, bytes, count, verdict, false);
    return line;
}

bool TrafficLog::open(const QString& path, std::int64_t limit) {
    close();
    path_ = path;
    limit_ = limit;
    file_.setFileName(path);
    if (const QString error = open_file(QIODevice::Append); !error.isEmpty()) {
        fail(error);
        return false;
    }
    size_ = file_.size();
    pending_ = note_lines(QDateTime::currentMSecsSinceEpoch());
    return true;
}

QByteArray TrafficLog::note_lines(std::int64_t wall_ms) {
    QByteArray notes;
    if (!identified) return notes;
    QByteArray line;
    for (const IdentifiedDevice& device : identified()) {
        format_event(line, wall_ms, identification_note(device));
        notes += line;
    }
    return notes;
}

QString TrafficLog::open_file(QIODevice::OpenMode mode) {
    if (QString refused = foreign_link_reason(path_); !refused.isEmpty()) return refused;
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Unbuffered | mode)) return write_failure(file_, path_);
    checked_ms_ = newest_ms_;
    return {};
}

void TrafficLog::close() {
    if (!file_.isOpen()) return;
    flush();
    file_.close();
}

void TrafficLog::request(std::int64_t wall_ms, const std::uint8_t* bytes, int count) {
    add(wall_ms, bytes, count, nullptr);
}

void TrafficLog::reply(std::int64_t wall_ms, const std::uint8_t* bytes, int count, ReplyVerdict verdict) {
    add(wall_ms, bytes, count, &verdict);
}

void TrafficLog::event(std::int64_t wall_ms, const QString& text) {
    if (!file_.isOpen()) return;
    newest_ms_ = wall_ms;
    format_event(line_, wall_ms, text);
    add_line();
}

void TrafficLog::add(std::int64_t wall_ms, const std::uint8_t* bytes, int count,
                     const ReplyVerdict* verdict) {
    if (!file_.isOpen()) return;
    newest_ms_ = wall_ms;
    format_line(line_, wall_ms, bytes, count, verdict, true);
    add_line();
}

void TrafficLog::add_line() {
    // A line that would take the file over its limit starts the next file; the lines before it stay in
    // this one.
    const std::int64_t filled = size_ + pending_.size();
    if (limit_ > 0 && filled > 0 && filled + line_.size() > limit_ && !(flush() && roll_over())) return;
    pending_.append(line_);
    // Should nobody flush (a pass that never ends), the lines still go out in bounded pieces.
    if (pending_.size() >= kPendingLimit) flush();
}

bool TrafficLog::flush() {
    // Lines are only added while the file is open, and a failure drops them with the file.
    if (pending_.isEmpty()) return true;
    if (!follow_path()) return false;
    // Unbuffered: the lines go to the system at once.
    const bool written = file_.write(pending_) == pending_.size();
    size_ += pending_.size();
    pending_.clear();
    if (!written) fail(write_failure(file_, path_));
    return written;
}

// Once a second of the lines' time the open file is compared with the one at the path (a look at the file
// system, not a write): a file that was deleted or replaced is reported and a new one started at the path.
bool TrafficLog::follow_path() {
    if (std::llabs(newest_ms_ - checked_ms_) < 1000) return true;
    checked_ms_ = newest_ms_;
    if (is_same_file(file_, path_)) return true;
    file_.close();
    if (const QString error = open_file(QIODevice::Append); !error.isEmpty()) {
        fail(QStringLiteral("файл удалён или заменён, а новый не создаётся (%1)").arg(error));
        return false;
    }
    size_ = file_.size();
    pending_.prepend(note_lines(newest_ms_));
    if (on_report)
        on_report(
            QStringLiteral("Файл журнала обмена %1 удалён или заменён. Журнал продолжается в новом файле.")
                .arg(QDir::toNativeSeparators(path_)));
    return true;
}

// FILE becomes FILE.1 (an older FILE.1 goes) and a fresh FILE is started. When FILE is a symbolic link the
// file it points to is the one renamed: the link stays and leads to the fresh file.
bool TrafficLog::roll_over() {
    file_.close();
    const QString target = QFileInfo(path_).canonicalFilePath();
    const QString current = target.isEmpty() ? path_ : target;
    const QString old = current + QStringLiteral(".1");
    QFile::remove(old);
    if (!QFile::rename(current, old)) {
        fail(QStringLiteral("не удалось переименовать в %1").arg(QDir::toNativeSeparators(old)));
        return false;
    }
    if (const QString error = open_file(QIODevice::Truncate); !error.isEmpty()) {
        fail(error);
        return false;
    }
    size_ = 0;
    pending_ = note_lines(newest_ms_);
    return true;
}

void TrafficLog::fail(const QString& reason) {
    pending_.clear();
    if (file_.isOpen()) file_.close();
    if (on_report)
        on_report(QStringLiteral("Журнал обмена не записывается в файл %1: %2. Программа работает дальше без "
                                 "журнала.")
                      .arg(QDir::toNativeSeparators(path_), reason));
}

} // namespace zenir
