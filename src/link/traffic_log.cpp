#include "traffic_log.h"

#include <QDateTime>
#include <QDir>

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

} // namespace

QByteArray traffic_line(std::int64_t wall_ms, const std::uint8_t* bytes, int count,
                        const ReplyVerdict* verdict) {
    const std::int64_t second = wall_ms >= 0 ? wall_ms / 1000 : (wall_ms - 999) / 1000;
    const int ms = static_cast<int>(wall_ms - second * 1000);
    QByteArray line;
    line.reserve(32 + 3 * count + 16);
    line += second_stamp(second);
    line += '.';
    line += static_cast<char>('0' + ms / 100);
    line += static_cast<char>('0' + ms / 10 % 10);
    line += static_cast<char>('0' + ms % 10);
    line += verdict ? " <-" : " ->";
    for (int i = 0; i < count; ++i) {
        line += ' ';
        line += kHex[bytes[i] >> 4];
        line += kHex[bytes[i] & 0x0F];
    }
    if (verdict) {
        line += ' ';
        line += verdict_text(*verdict).toLatin1();
    }
    return line;
}

bool TrafficLog::open(const QString& path, std::int64_t limit) {
    close();
    path_ = path;
    limit_ = limit;
    file_.setFileName(path);
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        fail(file_.errorString());
        return false;
    }
    size_ = file_.size();
    return true;
}

void TrafficLog::close() {
    if (file_.isOpen()) file_.close();
}

void TrafficLog::request(std::int64_t wall_ms, const std::uint8_t* bytes, int count) {
    write(wall_ms, bytes, count, nullptr);
}

void TrafficLog::reply(std::int64_t wall_ms, const std::uint8_t* bytes, int count, ReplyVerdict verdict) {
    write(wall_ms, bytes, count, &verdict);
}

void TrafficLog::write(std::int64_t wall_ms, const std::uint8_t* bytes, int count,
                       const ReplyVerdict* verdict) {
    if (!file_.isOpen()) return;
    QByteArray line = traffic_line(wall_ms, bytes, count, verdict);
    line += '\n';
    if (limit_ > 0 && size_ > 0 && size_ + line.size() > limit_ && !roll_over()) return;
    // Unbuffered: every line goes to the system at once.
    if (file_.write(line) != line.size()) {
        fail(file_.errorString());
        return;
    }
    size_ += line.size();
}

// FILE becomes FILE.1 (an older FILE.1 goes) and a fresh FILE is started.
bool TrafficLog::roll_over() {
    file_.close();
    const QString old = path_ + QStringLiteral(".1");
    QFile::remove(old);
    if (!QFile::rename(path_, old)) {
        fail(QStringLiteral("не удалось переименовать в %1").arg(old));
        return false;
    }
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        fail(file_.errorString());
        return false;
    }
    size_ = 0;
    return true;
}

void TrafficLog::fail(const QString& reason) {
    close();
    if (on_error)
        on_error(QStringLiteral("Журнал обмена не записывается в файл %1: %2. Программа работает дальше без "
                                "журнала.")
                     .arg(QDir::toNativeSeparators(path_), reason));
}

} // namespace zenir
