// Reading traffic logs back: what the log writes comes back frame for frame; lines that are no log lines are
// skipped and counted; several files are read in order with a play time that never runs backwards.

#include "traffic_log.h"
#include "traffic_log_reader.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

using namespace zenir;

namespace {

void write_file(const QString& path, const QByteArray& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

QByteArray bytes_of(std::initializer_list<int> values) {
    QByteArray b;
    for (int v : values)
        b.append(static_cast<char>(v));
    return b;
}

} // namespace

TEST(TrafficLogReader, ReadsBackWhatTheLogWrote) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("traffic.log"));
    // A moment with milliseconds, in the local zone whatever it is.
    const std::int64_t t0 = QDateTime(QDate(2026, 12, 15), QTime(8, 40, 1, 123)).toMSecsSinceEpoch();
    const QByteArray request = bytes_of({0x01, 0x04, 0x00, 0x26, 0x00, 0x01, 0xD0, 0x01});
    const QByteArray reply = bytes_of({0x01, 0x04, 0x02, 0x00, 0x0A, 0x39, 0x37});
    const QByteArray partial = bytes_of({0x01, 0x04});
    const QByteArray exception = bytes_of({0x01, 0x84, 0x02, 0xC2, 0xC1});
    {
        TrafficLog log;
        ASSERT_TRUE(log.open(path));
        const auto u = [](const QByteArray& b) {
            return reinterpret_cast<const std::uint8_t*>(b.constData());
        };
        log.request(t0, u(request), static_cast<int>(request.size()));
        log.reply(t0 + 19, u(reply), static_cast<int>(reply.size()), {Verdict::Ok});
        log.reply(t0 + 120, u(partial), static_cast<int>(partial.size()), {Verdict::Timeout});
        log.reply(t0 + 240, nullptr, 0, {Verdict::Timeout});
        log.reply(t0 + 300, u(exception), static_cast<int>(exception.size()), {Verdict::Exception, 2});
        log.event(t0 + 1500, QStringLiteral("Связь с PLC-7:4001 потеряна, повтор соединения"));
        ASSERT_TRUE(log.flush());
    }
    const TrafficLogContents got = read_traffic_logs({path});
    EXPECT_EQ(got.skipped, 0);
    ASSERT_EQ(got.records.size(), 6u);
    struct Expected {
        TrafficKind kind;
        std::int64_t at;
        QByteArray bytes;
        ReplyVerdict verdict;
    };
    const Expected expected[] = {{TrafficKind::Request, 0, request, {}},
                                 {TrafficKind::Reply, 19, reply, {Verdict::Ok}},
                                 {TrafficKind::Reply, 120, partial, {Verdict::Timeout}},
                                 {TrafficKind::Reply, 240, {}, {Verdict::Timeout}},
                                 {TrafficKind::Reply, 300, exception, {Verdict::Exception, 2}},
                                 {TrafficKind::Event, 1500, {}, {}}};
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const TrafficRecord& r = got.records[i];
        EXPECT_EQ(r.kind, expected[i].kind);
        EXPECT_EQ(r.wall_ms, t0 + expected[i].at);
        EXPECT_EQ(r.play_ms, expected[i].at);
        EXPECT_EQ(r.bytes, expected[i].bytes);
        if (r.kind == TrafficKind::Reply) {
            EXPECT_EQ(r.verdict, expected[i].verdict);
        }
        EXPECT_EQ(r.line, static_cast<std::int64_t>(i + 1));
    }
    EXPECT_EQ(got.records.back().text, QStringLiteral("Связь с PLC-7:4001 потеряна, повтор соединения"));
}

TEST(TrafficLogReader, SkipsAndCountsWhatIsNoLogLine) {
    // Each of these lines is skipped; the good lines around them are kept.
    const char* const bad[] = {
        "2026-12-15 08:40:01.123 -> 01 04 00 2",       // cut by a kill in the middle of a byte
        "2026-12-15 08:40:01.123 <- 01 04 02",         // a reply without its verdict
        "2026-12-15 08:40:01.123 <- 01 04 maybe",      // an unknown verdict
        "2026-12-15 08:40:01.123 <- 01 exception 300", // an exception code beyond a byte
        "2026-13-15 08:40:01.123 -> 01 04",            // no such month
        "2026-12-15 24:40:01.123 -> 01 04",            // no such hour
        "2026-12-15 08:40:01 -> 01 04",                // no milliseconds
        "2026-12-15 08:40:01.123 => 01 04",            // no such direction
        "2026-12-15 08:40:01.123 ->",                  // a request without bytes
        "2026-12-15 08:40:01.123 -- ",                 // an event without words
        "Some notes an engineer typed in",             // not a log line at all
    };
    QByteArray text = "2026-12-15 08:40:01.000 -> 01 04 00 26 00 01 D0 01\r\n\n";
    for (const char* line : bad)
        text += QByteArray(line) + "\n";
    text += "2026-12-15 08:40:01.019 <- 01 04 02 00 0a 39 37 ok"; // lower-case hex, no line end at the end
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("edited.log"));
    write_file(path, text);

    const TrafficLogContents got = read_traffic_logs({path});
    EXPECT_EQ(got.skipped, static_cast<std::int64_t>(std::size(bad)));
    EXPECT_EQ(got.first_skipped_line, 3); // the empty second line is not counted
    EXPECT_EQ(got.first_skipped_file, 0);
    EXPECT_EQ(got.first_skipped_text, QString::fromLatin1(bad[0]));
    ASSERT_EQ(got.records.size(), 2u);
    EXPECT_EQ(got.records[0].kind, TrafficKind::Request);
    EXPECT_EQ(got.records[1].bytes, bytes_of({0x01, 0x04, 0x02, 0x00, 0x0A, 0x39, 0x37}));
    EXPECT_EQ(got.records[1].play_ms, 19);
}

// A verdict word may begin with two hex digits ("address"): the bytes end where a pair is not followed by a
// blank or the line's end. A pair run into a word is no byte, and the line is no log line.
TEST(TrafficLogReader, TheBytesEndWhereAWordBegins) {
    struct Case {
        const char* line;
        bool record;
        QByteArray bytes;
        Verdict verdict;
    };
    const Case cases[] = {
        {"<- 01 04 02 00 0A 39 37 address", true, bytes_of({0x01, 0x04, 0x02, 0x00, 0x0A, 0x39, 0x37}),
         Verdict::Address},
        {"<- address", true, {}, Verdict::Address},
        {"<- 02 04 crc", true, bytes_of({0x02, 0x04}), Verdict::Crc},
        {"<- 01 04 0Aok", false, {}, Verdict::Ok},
        {"-> 01 04 0A00", false, {}, Verdict::Ok},
        {"-> 01 04 0", false, {}, Verdict::Ok},
    };
    for (const auto& c : cases) {
        const QByteArray line = QByteArray("2026-12-15 08:40:01.123 ") + c.line;
        const auto r = parse_traffic_line(line.constData(), line.size());
        ASSERT_EQ(r.has_value(), c.record) << c.line;
        if (!r) continue;
        EXPECT_EQ(r->bytes, c.bytes) << c.line;
        EXPECT_EQ(r->verdict.kind, c.verdict) << c.line;
        // Indexed, only the first byte is kept.
        TrafficRecord indexed;
        ASSERT_TRUE(parse_traffic_line_into(line.constData(), line.size(), indexed, false)) << c.line;
        EXPECT_EQ(indexed.bytes, c.bytes.left(1)) << c.line;
    }
}

TEST(TrafficLogReader, ReadsFilesInOrderWithAPlayTimeThatNeverRunsBack) {
    QTemporaryDir dir;
    const QString old_part = dir.filePath(QStringLiteral("traffic.log.1"));
    const QString new_part = dir.filePath(QStringLiteral("traffic.log"));
    write_file(old_part, "2026-12-15 02:59:59.900 -> 01 04 00 26 00 01 D0 01\n"
                         "2026-12-15 03:00:00.000 <- 01 04 02 00 0A 39 37 ok\n");
    // The clock was set back an hour between the files.
    write_file(new_part, "2026-12-15 02:00:00.050 -> 01 04 00 26 00 01 D0 01\n"
                         "2026-12-15 02:00:00.070 <- 01 04 02 00 0A 39 37 ok\n");
    const TrafficLogContents got =
        read_traffic_logs({old_part, dir.filePath(QStringLiteral("missing.log")), new_part});
    EXPECT_EQ(got.unreadable, QStringList{dir.filePath(QStringLiteral("missing.log"))});
    ASSERT_EQ(got.records.size(), 4u);
    const std::int64_t play[] = {0, 100, 100, 120};
    const int file[] = {0, 0, 2, 2};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(got.records[i].play_ms, play[i]) << i;
        EXPECT_EQ(got.records[i].file, file[i]) << i;
    }
    EXPECT_LT(got.records[2].wall_ms, got.records[1].wall_ms);
}

TEST(TrafficLogReader, TakesWhatEditorsAndClocksLeave) {
    const QByteArray request = "2026-12-15 08:40:01.000 -> 01 04 00 26 00 01 D0 01";
    const QByteArray reply = "2026-12-15 08:40:01.019 <- 01 04 02 00 0A 39 37 ok";
    const struct {
        const char* what;
        QByteArray text;
        std::size_t records;
        std::int64_t skipped;
        QString first_skipped;
    } cases[] = {
        // Windows Notepad's byte-order mark before the first line.
        {"byte-order mark", "\xEF\xBB\xBF" + request + "\r\n" + reply + "\r\n", 2, 0, {}},
        // Lines of blanks, a CRLF file's empty line among them, are no skipped lines.
        {"blank lines", request + "\r\n\r\n \t\r\n\f\v\r\n" + reply + "\r\n", 2, 0, {}},
        // A terminal's escape sequence, a C1 control and a byte that is no UTF-8 never reach the terminal
        // raw.
        {"escapes",
         request +
             "\n\x1b[2J\x1b]0;own title\x07 \xC2\x9B"
             "31m \xFF Зенир\n" +
             reply + "\n",
         2, 1, QStringLiteral("\\x1b[2J\\x1b]0;own title\\x07 \\xc2\\x9b31m \\xff Зенир")},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(QStringLiteral("traffic.log"));
        write_file(path, c.text);
        const TrafficLogContents got = read_traffic_logs({path});
        EXPECT_EQ(got.records.size(), c.records);
        EXPECT_EQ(got.skipped, c.skipped);
        EXPECT_EQ(got.first_skipped_text, c.first_skipped);
        if (!got.records.empty()) {
            EXPECT_EQ(got.records[0].line, 1);
        }
    }
}

// A zone that puts its clock forward from 02:00 to 03:00 on the last Sunday of March.
class SpringForwardZone : public ::testing::Test {
protected:
    void SetUp() override {
        old_ = qgetenv("TZ");
        had_ = qEnvironmentVariableIsSet("TZ");
        qputenv("TZ", "Europe/Berlin");
    }
    void TearDown() override {
        if (had_)
            qputenv("TZ", old_);
        else
            qunsetenv("TZ");
    }

private:
    QByteArray old_;
    bool had_ = false;
};

TEST_F(SpringForwardZone, KeepsLinesStampedInTheSkippedHourInTheirOrder) {
    const QDateTime skipped(QDate(2026, 3, 29), QTime(2, 30));
    if (skipped.isValid() && skipped.time() == QTime(2, 30))
        GTEST_SKIP() << "the local zone follows no TZ rule here";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("traffic.log"));
    write_file(path, "2026-03-29 01:59:59.900 -> 01 04 00 26 00 01 D0 01\n"
                     "2026-03-29 02:00:00.000 <- 01 04 02 00 0A 39 37 ok\n"
                     "2026-03-29 02:30:00.000 -> 01 04 00 26 00 01 D0 01\n"
                     "2026-03-29 02:59:59.990 <- 01 04 02 00 0A 39 37 ok\n");
    const TrafficLogContents got = read_traffic_logs({path});
    EXPECT_EQ(got.skipped, 0);
    ASSERT_EQ(got.records.size(), 4u);
    const std::int64_t play[] = {0, 100, 1'800'100, 3'600'090};
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(got.records[i].play_ms, play[i]) << i;
    EXPECT_EQ(got.records[2].line, 3);
}

#ifndef Q_OS_WIN
TEST(TrafficLogReader, ReadsANamedPipeToItsEndAndDoesNotWaitForeverForItsWriter) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Nobody writes: told so after the wait.
    QElapsedTimer waited;
    waited.start();
    const TrafficLogContents none = read_traffic_logs({fifo}, 300);
    EXPECT_LT(waited.elapsed(), 5000);
    EXPECT_EQ(none.unreadable, QStringList{fifo});
    ASSERT_EQ(none.unreadable_why.size(), 1);
    EXPECT_TRUE(none.unreadable_why[0].contains(QStringLiteral("no program wrote")));

    // A writer that comes after a while and writes more than a pipe holds at once.
    QByteArray text;
    for (int i = 0; i < 4000; ++i)
        text += "2026-12-15 08:40:01.000 -> 01 04 00 26 00 01 D0 01\n";
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        QFile out(fifo);
        if (out.open(QIODevice::WriteOnly)) out.write(text);
    });
    const TrafficLogContents got = read_traffic_logs({fifo}, 10'000);
    writer.join();
    EXPECT_TRUE(got.unreadable.isEmpty());
    EXPECT_EQ(got.records.size(), 4000u);
}
#endif
