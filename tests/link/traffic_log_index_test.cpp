// The index of a traffic log read on demand: it holds the same records as the log read into memory, across
// the pieces it reads the files in, from a pipe too, and it says when a log cannot be held.

#include "traffic_log_index.h"
#include "traffic_log_reader.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

using namespace zenir;

namespace {

void write_index_file(const QString& path, const QByteArray& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

void expect_same(const TrafficLogIndex& index, const TrafficLogContents& memory) {
    EXPECT_TRUE(index.held());
    EXPECT_EQ(index.skipped, memory.skipped);
    EXPECT_EQ(index.first_skipped_file, memory.first_skipped_file);
    EXPECT_EQ(index.first_skipped_line, memory.first_skipped_line);
    EXPECT_EQ(index.first_skipped_text, memory.first_skipped_text);
    EXPECT_EQ(index.unreadable, memory.unreadable);
    ASSERT_EQ(index.size(), memory.records.size());
    // From the end back, then forwards: records are read again in any order.
    for (std::size_t n = 0; n < 2 * index.size(); ++n) {
        const std::size_t i = n < index.size() ? index.size() - 1 - n : n - index.size();
        const TrafficRecord got = index.record(i);
        const TrafficRecord& want = memory.records[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(index.kind(i), want.kind);
        EXPECT_EQ(index.address(i), memory.address(i));
        EXPECT_EQ(index.wall_ms(i), want.wall_ms);
        EXPECT_EQ(index.play_ms(i), want.play_ms);
        EXPECT_EQ(got.kind, want.kind);
        EXPECT_EQ(got.bytes, want.bytes);
        EXPECT_EQ(got.text, want.text);
        EXPECT_EQ(got.file, want.file);
        if (want.kind == TrafficKind::Reply) {
            EXPECT_EQ(got.verdict, want.verdict);
        }
        if (::testing::Test::HasFailure()) return;
    }
}

} // namespace

TEST(TrafficLogIndex, HoldsTheRecordsTheLogReadIntoMemoryHolds) {
    const QByteArray request = "2026-12-15 08:40:01.000 -> 01 04 00 26 00 01 D0 01\n";
    const QByteArray reply = "2026-12-15 08:40:01.019 <- 01 04 02 00 0A 39 37 ok\n";
    // A line longer than a piece read ahead, and a log longer than a piece read while indexing.
    QByteArray long_reply = "2026-12-15 08:40:02.000 <-";
    for (int i = 0; i < 40'000; ++i)
        long_reply += " 5A";
    long_reply += " crc\n";
    QByteArray big;
    for (int i = 0; big.size() < (9 << 20); ++i)
        big += i % 1000 == 999 ? QByteArray("not a log line\r\n") : request + reply;
    const struct {
        const char* what;
        QList<QByteArray> files;
    } cases[] = {
        {"two files, a clock set back, an event, a skipped line, no last line end",
         {"\xEF\xBB\xBF" + request + reply,
          "edited\n\n2026-12-15 07:00:00.000 -- Связь потеряна\n" + request + reply.chopped(1)}},
        {"a line longer than a read", {request + long_reply + reply}},
        {"a log longer than a read", {big}},
        {"two months between two lines",
         {request + reply + "2027-02-15 08:40:01.000 -> 01 04 00 26 00 01 D0 01\n" + reply}},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList paths;
        for (const QByteArray& text : c.files) {
            paths << dir.filePath(QStringLiteral("traffic.log.%1").arg(paths.size()));
            write_index_file(paths.last(), text);
        }
        expect_same(TrafficLogIndex(paths), read_traffic_logs(paths));
    }
}

// A log big enough to be indexed in two halves at once holds the same records in the same order as one read
// in one go: play times run on across the halves, and a skipped line is counted from the file's first line.
TEST(TrafficLogIndex, ABigLogIsIndexedInTwoHalvesAsInOne) {
    const QByteArray request = "2026-12-15 08:40:01.000 -> 01 04 00 26 00 01 D0 01\n";
    const QByteArray reply = "2026-12-15 08:40:01.019 <- 01 04 02 00 0A 39 37 ok\n";
    const QByteArray later = "2026-12-15 09:10:00.500 <- 02 04 02 00 0A 39 37 crc\n";
    const struct {
        const char* what;
        double skipped_at[2]; // where a line that is no log line stands, as a share of the file (< 0: none)
    } cases[] = {
        {"a line skipped in the second half only", {-1, 0.75}},
        {"lines skipped in both halves", {0.25, 0.75}},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("traffic.log"));
    constexpr qsizetype kSize = 17 << 20;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray big;
        big.reserve(kSize + 200);
        bool skipped[2] = {false, false};
        while (big.size() < kSize) {
            for (int i = 0; i < 2; ++i)
                if (c.skipped_at[i] >= 0 && !skipped[i] && big.size() >= c.skipped_at[i] * kSize) {
                    big += "not a log line\n";
                    skipped[i] = true;
                }
            // The clock set back and forth by turns: the play time never runs back.
            big += request + (big.size() % 3 == 0 ? later : reply);
        }
        write_index_file(path, big);
        const TrafficLogContents memory = read_traffic_logs({path});
        ASSERT_GT(memory.first_skipped_line, 0);
        expect_same(TrafficLogIndex({path}), memory);
        // The records it may hold are counted across the halves.
        EXPECT_TRUE(TrafficLogIndex({path}, 0, memory.records.size()).held());
        EXPECT_FALSE(TrafficLogIndex({path}, 0, memory.records.size() - 1).held());
    }
}

TEST(TrafficLogIndex, ReadsAPipeOnceAndKeepsItsCopy) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("traffic.log"));
    QByteArray text;
    for (int i = 0; i < 50'000; ++i)
        text +=
            "2026-12-15 08:40:01.000 -> 01 04 00 26 00 01 D0 01\n2026-12-15 08:40:01.019 <- 01 04 02 00 0A "
            "39 37 ok\n";
    write_index_file(path, text);
    const TrafficLogContents memory = read_traffic_logs({path});
#ifndef Q_OS_WIN
    // The test's standard input comes from a pipe that a thread of its own feeds: the index reads "-".
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const int saved = ::dup(0);
    ::dup2(fds[0], 0);
    ::close(fds[0]);
    std::thread writer([&] {
        qsizetype done = 0;
        while (done < text.size()) {
            const auto n =
                ::write(fds[1], text.constData() + done, static_cast<std::size_t>(text.size() - done));
            if (n <= 0) break;
            done += n;
        }
        ::close(fds[1]);
    });
    const TrafficLogIndex index({QStringLiteral("-")});
    writer.join();
    ::dup2(saved, 0);
    ::close(saved);
    expect_same(index, memory);
#endif
}

TEST(TrafficLogIndex, ALogThatCannotBeHeldSaysSo) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("traffic.log"));
    write_index_file(path, "2026-12-15 08:40:01.000 -> 01 04 00 26 00 01 D0 01\n"
                           "2026-12-15 08:40:01.019 <- 01 04 02 00 0A 39 37 ok\n"
                           "2026-12-15 08:40:01.100 -> 01 04 00 26 00 01 D0 01\n");
    EXPECT_TRUE(TrafficLogIndex({path}, 0, 3).held());
    const TrafficLogIndex two({path}, 0, 2);
    EXPECT_FALSE(two.held());
    EXPECT_EQ(two.size(), 0u);
}
