#include "traffic_log_reader.h"

#include "file_guard.h"

#include <QDateTime>
#include <QFile>
#include <algorithm>
#include <array>
#include <cstring>

namespace zenir {
namespace {

// "yyyy-MM-dd HH:mm:ss.zzz" and the blank after it.
constexpr qsizetype kStampLength = 23;
constexpr qsizetype kShownLength = 60; // characters of a skipped line kept for the message

bool digits(const char* p, int count, int& value) {
    value = 0;
    for (int i = 0; i < count; ++i) {
        if (p[i] < '0' || p[i] > '9') return false;
        value = value * 10 + (p[i] - '0');
    }
    return true;
}

// Milliseconds since the epoch of a local minute. The last minute asked for is kept: a log holds hundreds of
// lines a minute and the zone conversion is the costly part.
std::optional<std::int64_t> local_minute_ms(int year, int month, int day, int hour, int minute) {
    static thread_local std::int64_t cached_key = -1;
    static thread_local std::int64_t cached_ms = 0;
    const std::int64_t key =
        (((static_cast<std::int64_t>(year) * 100 + month) * 100 + day) * 100 + hour) * 100 + minute;
    if (key == cached_key) return cached_ms;
    const QDate date(year, month, day);
    if (!date.isValid() || hour > 23 || minute > 59) return std::nullopt;
    const QDateTime at(date, QTime(hour, minute), Qt::LocalTime);
    if (at.isValid() && at.time() == QTime(hour, minute)) {
        cached_ms = at.toMSecsSinceEpoch();
    } else {
        // A minute the local clock skips when it is put forward (a writer whose clock was not yet put
        // forward): still a time stamp, read with the zone's offset of the day before.
        const int offset_s = QDateTime(date.addDays(-1), QTime(hour, minute), Qt::LocalTime).offsetFromUtc();
        cached_ms =
            QDateTime(date, QTime(hour, minute), Qt::UTC).toMSecsSinceEpoch() - std::int64_t{offset_s} * 1000;
    }
    cached_key = key;
    return cached_ms;
}

std::optional<std::int64_t> parse_stamp(const char* p) {
    int year, month, day, hour, minute, second, ms;
    if (!digits(p, 4, year) || p[4] != '-' || !digits(p + 5, 2, month) || p[7] != '-' ||
        !digits(p + 8, 2, day) || p[10] != ' ' || !digits(p + 11, 2, hour) || p[13] != ':' ||
        !digits(p + 14, 2, minute) || p[16] != ':' || !digits(p + 17, 2, second) || p[19] != '.' ||
        !digits(p + 20, 3, ms) || second > 59)
        return std::nullopt;
    const auto minute_ms = local_minute_ms(year, month, day, hour, minute);
    if (!minute_ms) return std::nullopt;
    return *minute_ms + second * 1000 + ms;
}

// The value of each character as a hex digit, -1 for none: a log of a gigabyte holds a billion of them.
constexpr std::array<std::int8_t, 256> kHexDigits = [] {
    std::array<std::int8_t, 256> digits{};
    for (int c = 0; c < 256; ++c)
        digits[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(c >= '0' && c <= '9'   ? c - '0'
                                                                       : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                                       : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                                                              : -1);
    return digits;
}();

int hex_digit(char c) {
    return kHexDigits[static_cast<unsigned char>(c)];
}

std::optional<ReplyVerdict> parse_verdict(QByteArrayView words) {
    static constexpr std::pair<const char*, Verdict> kWords[] = {
        {"ok", Verdict::Ok},           {"timeout", Verdict::Timeout},   {"crc", Verdict::Crc},
        {"address", Verdict::Address}, {"function", Verdict::Function}, {"length", Verdict::Length}};
    if (words.size() == 2 && words[0] == 'o' && words[1] == 'k') return ReplyVerdict{Verdict::Ok}; // the most
    for (const auto& [word, kind] : kWords)
        if (words == QByteArrayView(word)) return ReplyVerdict{kind};
    if (!words.startsWith("exception ")) return std::nullopt;
    const QByteArrayView code = words.sliced(10);
    int value = 0;
    if (code.isEmpty() || code.size() > 3 || !digits(code.data(), static_cast<int>(code.size()), value) ||
        value > 255)
        return std::nullopt;
    return ReplyVerdict{Verdict::Exception, static_cast<std::uint8_t>(value)};
}

// The frame's bytes ("01 04 ...") at the start of `rest`, each behind a blank; `rest` is left at what follows
// them. False when a byte is not two hex digits. Without `keep` only the first byte goes into `bytes`.
bool parse_bytes(QByteArrayView& rest, QByteArray& bytes, bool words_follow, bool keep) {
    const char* const first = rest.data();
    const char* const end = first + rest.size();
    // A log of a gigabyte holds a hundred million bytes: the run of them is found in one tight pass.
    const char* p = first;
    while (end - p >= 3 && p[0] == ' ' && (hex_digit(p[1]) | hex_digit(p[2])) >= 0)
        p += 3;
    bool parsed = true;
    if (p != end && p[0] != ' ') {
        // A byte is followed by a blank or the end: the last one taken is the start of a word ("address").
        if (p != first) {
            p -= 3;
            parsed = words_follow;
        }
    } else if (end - p >= 3) {
        parsed = words_follow; // a blank and something that is no byte
    }
    const auto byte_at = [](const char* at) {
        return static_cast<char>(hex_digit(at[1]) << 4 | hex_digit(at[2]));
    };
    if (keep) {
        bytes.reserve(bytes.size() + (p - first) / 3);
        for (const char* at = first; at != p; at += 3)
            bytes.append(byte_at(at));
    } else if (p != first && bytes.isEmpty()) {
        bytes.append(byte_at(first));
    }
    rest = QByteArrayView(p, end - p);
    return parsed;
}

bool blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// Drops trailing blanks and a carriage return an editor may have left.
qsizetype trimmed_length(const char* line, qsizetype length) {
    while (length > 0 && blank(line[length - 1]))
        --length;
    return length;
}

// Whether a line holds nothing but blanks (a CRLF file's empty line holds a carriage return).
bool blank_line(const char* line, qsizetype length) {
    return std::all_of(line, line + length, blank);
}

// The UTF-8 byte-order mark that Windows editors put at a file's start.
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

} // namespace

QString shown_text(QByteArrayView bytes) {
    QString shown;
    const auto escape = [&](unsigned char c) {
        shown += QStringLiteral("\\x%1").arg(c, 2, 16, QLatin1Char('0'));
    };
    qsizetype i = 0;
    while (i < bytes.size()) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            if (c < 0x20 || c == 0x7F)
                escape(c);
            else
                shown += QLatin1Char(static_cast<char>(c));
            ++i;
            continue;
        }
        // One whole UTF-8 character, shown as it is unless it is a control character (C1 ones start
        // terminal sequences as ESC does).
        const qsizetype n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        const QString one =
            n > 1 && i + n <= bytes.size() ? QString::fromUtf8(bytes.sliced(i, n)) : QString();
        if (one.isEmpty() || one.contains(QChar::ReplacementCharacter) || one.size() > 2 ||
            one.at(0).category() == QChar::Other_Control || one.at(0).category() == QChar::Other_Format) {
            escape(c);
            ++i;
            continue;
        }
        shown += one;
        i += n;
    }
    return shown;
}

std::optional<TrafficRecord> parse_traffic_line(const char* line, qsizetype length) {
    TrafficRecord r;
    if (!parse_traffic_line_into(line, length, r)) return std::nullopt;
    return r;
}

bool parse_traffic_line_into(const char* line, qsizetype length, TrafficRecord& r, bool keep_bytes) {
    length = trimmed_length(line, length);
    if (length < kStampLength + 3 || line[kStampLength] != ' ') return false;
    const auto wall = parse_stamp(line);
    if (!wall) return false;
    r.wall_ms = *wall;
    r.bytes.resize(0);
    r.verdict = {};
    r.text.clear();
    const char a0 = line[kStampLength + 1], a1 = line[kStampLength + 2];
    QByteArrayView rest(line + kStampLength + 3, length - kStampLength - 3);
    if (a0 == '-' && a1 == '-') {
        if (rest.size() < 2 || rest[0] != ' ') return false;
        r.kind = TrafficKind::Event;
        r.text = QString::fromUtf8(rest.sliced(1));
        return true;
    }
    if (a0 == '-' && a1 == '>') {
        r.kind = TrafficKind::Request;
        if (!parse_bytes(rest, r.bytes, false, keep_bytes) || !rest.isEmpty() || r.bytes.isEmpty())
            return false;
        return true;
    }
    if (a0 != '<' || a1 != '-') return false;
    r.kind = TrafficKind::Reply;
    if (!parse_bytes(rest, r.bytes, true, keep_bytes) || rest.size() < 2 || rest[0] != ' ') return false;
    const auto verdict = parse_verdict(rest.sliced(1));
    if (!verdict) return false;
    r.verdict = *verdict;
    return true;
}

void count_skipped(TrafficLogSkips& skips, int file_index, std::int64_t line_number, const char* line,
                   qsizetype length) {
    if (blank_line(line, length)) return;
    if (skips.skipped++ > 0) return;
    skips.first_skipped_file = file_index;
    skips.first_skipped_line = line_number;
    skips.first_skipped_text =
        shown_text(QByteArrayView(line, std::min(trimmed_length(line, length), kShownLength)));
}

void read_traffic_text(QByteArrayView data, int file_index, TrafficLogContents& out) {
    if (data.startsWith(kByteOrderMark)) data = data.sliced(3);
    const char* p = data.data();
    const char* end = p + data.size();
    std::int64_t line_number = 0;
    while (p < end) {
        const char* eol = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        if (!eol) eol = end;
        ++line_number;
        const qsizetype length = eol - p;
        if (auto record = parse_traffic_line(p, length)) {
            record->file = file_index;
            record->line = line_number;
            if (!out.records.empty()) {
                const TrafficRecord& last = out.records.back();
                record->play_ms = last.play_ms + std::max<std::int64_t>(0, record->wall_ms - last.wall_ms);
            }
            out.records.push_back(std::move(*record));
        } else {
            count_skipped(out, file_index, line_number, p, length);
        }
        p = eol + 1;
    }
}

TrafficLogContents read_traffic_logs(const QStringList& paths, int writer_wait_ms) {
    TrafficLogContents out;
    for (int file_index = 0; file_index < paths.size(); ++file_index) {
        QFile file;
        QString why;
        if (!open_for_reading(file, paths[file_index], writer_wait_ms, why)) {
            out.unreadable.append(paths[file_index]);
            out.unreadable_why.append(why);
            continue;
        }
        // As far as the file reached when it was opened: a log still being written does not hold the reader.
        // A pipe has no size: it is read to its end.
        read_traffic_text(file.isSequential() ? file.readAll() : file.read(file.size()), file_index, out);
    }
    return out;
}

} // namespace zenir
