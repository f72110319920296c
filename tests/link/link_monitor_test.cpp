// The traffic log (line format, appending at each pass's end, roll-over, a log that cannot be written) and
// the frames the link monitor keeps.
#include "link_monitor.h"
#include "traffic_log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zenir;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Built as local time, as the log prints it, so the expected strings hold in whichever time zone
// the test runs.
std::int64_t local_ms(int h, int m, int s, int ms) {
    return QDateTime(QDate(2026, 12, 15), QTime(h, m, s, ms)).toMSecsSinceEpoch();
}

// Opens the file anew by its path, so it sees only what has reached the file, not what the log
// still holds. A missing file reads as empty, which is why tests that care about the difference
// ask QFile::exists.
QByteArray read_all(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(TrafficLog, LineFormat) {
    struct Case {
        Bytes bytes;
        // Null marks a request, printed with "->"; a reply points to its verdict, which ends the
        // line after "<-".
        const ReplyVerdict* verdict;
        std::int64_t at;
        const char* line;
    };
    // The rows below keep pointers to these, so they must live as long as the table. An exception
    // carries its code, here 2, into the text.
    const ReplyVerdict ok{Verdict::Ok}, timeout{Verdict::Timeout}, exception{Verdict::Exception, 2};
    const Case cases[] = {
        {{0x01, 0x04, 0x00, 0x26, 0x00, 0x01, 0xD0, 0x01},
         nullptr,
         local_ms(8, 40, 1, 123),
         "2026-12-15 08:40:01.123 -> 01 04 00 26 00 01 D0 01"},
        {{0x01, 0x04, 0x02, 0x00, 0x0A, 0x39, 0x37},
         &ok,
         local_ms(8, 40, 1, 142),
         "2026-12-15 08:40:01.142 <- 01 04 02 00 0A 39 37 ok"},
        {{}, &timeout, local_ms(23, 59, 59, 7), "2026-12-15 23:59:59.007 <- timeout"},
        {{0x01, 0x04}, &timeout, local_ms(0, 0, 0, 0), "2026-12-15 00:00:00.000 <- 01 04 timeout"},
        {{0x01, 0x84, 0x02, 0xC2, 0xC1},
         &exception,
         local_ms(12, 0, 0, 999),
         "2026-12-15 12:00:00.999 <- 01 84 02 C2 C1 exception 2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(traffic_line(c.at, c.bytes.data(), static_cast<int>(c.bytes.size()), c.verdict), c.line);
}

// The lines of a pass reach the file together when the pass ends, without a close: nothing waits in the
// program while the link waits for the next reply.
TEST(TrafficLog, AppendsTheLinesOfAPassWhenThePassEnds) {
    // Declared before the monitor, so it is destroyed after it: the log is closed before its
    // folder is removed.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("traffic.log"));
    {
        // The block closes the file, and so writes it out, before the log opens it. The line must
        // survive, as open() appends.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("earlier line\n");
    }
    LinkMonitor monitor;
    std::int64_t wall = local_ms(8, 40, 1, 123);
    // The monitor asks this for the time of each frame; it captures wall by reference, so adding
    // to wall moves the clock without waiting.
    monitor.wall_ms = [&] { return wall; };
    ASSERT_TRUE(monitor.log().open(path));
    const Bytes request{0x01, 0x04, 0x00, 0x26, 0x00, 0x01, 0xD0, 0x01};
    monitor.request_sent(request.data(), 8);
    monitor.pass_ended();
    // Read while the log is still open: it is the end of the pass that wrote the line, not a
    // close.
    EXPECT_EQ(read_all(path), "earlier line\n2026-12-15 08:40:01.123 -> 01 04 00 26 00 01 D0 01\n");
    wall += 100;
    // No bytes and a timeout make a line with the verdict alone. The clock stood at .123 and moved
    // by 100, so this reply and the request after it both carry .223.
    monitor.reply_checked(nullptr, 0, {Verdict::Timeout});
    monitor.request_sent(request.data(), 8);
    monitor.pass_ended();
    EXPECT_TRUE(read_all(path).endsWith("\n2026-12-15 08:40:01.223 <- timeout\n"
                                        "2026-12-15 08:40:01.223 -> 01 04 00 26 00 01 D0 01\n"));
    // Lines left at a close are written too.
    wall += 100;
    monitor.reply_checked(nullptr, 0, {Verdict::Timeout});
    // No pass_ended() comes before this, so the line at .323 can only have been written by the
    // close.
    monitor.log().close();
    EXPECT_TRUE(read_all(path).endsWith("\n2026-12-15 08:40:01.323 <- timeout\n"));
}

TEST(TrafficLog, RollsOverToOneOldFileUnlessUnbounded) {
    QTemporaryDir dir;
    const Bytes frame(10, 0xAA); // a request line of 23 + 3 + 30 + 1 = 57 bytes
    // 3 * 57 = 171 bytes fit in 200, a fourth line would make 228, so the log rolls over before
    // it. A limit of 0 means no bound.
    for (const std::int64_t limit : {200, 0}) {
        const QString path = dir.filePath(QStringLiteral("roll%1.log").arg(limit));
        TrafficLog log;
        ASSERT_TRUE(log.open(path, limit));
        // The milliseconds number the lines, 0 to 9, so a file's first line shows which ones it
        // holds.
        for (int i = 0; i < 10; ++i)
            log.request(local_ms(9, 0, 0, i), frame.data(), 10);
        log.flush();
        const QByteArray now = read_all(path), old = read_all(path + QStringLiteral(".1"));
        if (limit == 0) {
            EXPECT_EQ(now.count('\n'), 10);
            EXPECT_FALSE(QFile::exists(path + QStringLiteral(".1")));
            continue;
        }
        // Three lines fit in 200 bytes: lines 1-3, 4-6 and 7-9 each filled the file in turn and went to
        // FILE.1, replacing the one before; the file holds line 10.
        EXPECT_LE(now.size(), 200);
        EXPECT_LE(old.size(), 200);
        EXPECT_EQ(now.count('\n'), 1);
        EXPECT_EQ(old.count('\n'), 3);
        // The tenth line has .009; the old file starts with the seventh, .006.
        EXPECT_TRUE(now.startsWith("2026-12-15 09:00:00.009"));
        EXPECT_TRUE(old.startsWith("2026-12-15 09:00:00.006"));
        // Only one old file is kept: the second and third roll-overs replaced .1 instead of moving
        // it on to .2.
        EXPECT_FALSE(QFile::exists(path + QStringLiteral(".2")));
    }
}

TEST(TrafficLog, AnUnopenableLogIsReportedOnceAndTheLinkGoesOn) {
    QTemporaryDir dir;
    LinkMonitor monitor;
    QStringList reports;
    // Set before open(), as it is open() itself that reports the failure.
    monitor.log().on_report = [&](const QString& m) { reports << m; };
    const QString path = dir.filePath(QStringLiteral("no/such/dir/traffic.log"));
    EXPECT_FALSE(monitor.log().open(path));
    const Bytes request{0x01, 0x04, 0x00, 0x26, 0x00, 0x01, 0xD0, 0x01};
    // Traffic after the failed open must not bring a second report.
    monitor.request_sent(request.data(), 8);
    monitor.reply_checked(nullptr, 0, {Verdict::Timeout});
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].contains(QStringLiteral("traffic.log")));
    EXPECT_FALSE(monitor.log().is_open());
    EXPECT_EQ(monitor.stats().counters().requests, 1); // the monitor keeps counting
    // Numbers start at 1 and requests and replies share them, so one of each leaves the last at 2.
    EXPECT_EQ(monitor.last_frame_number(), 2u);
}

TEST(TrafficLog, SaysWhyItIsNotWrittenInTheProgramsOwnWords) {
    QTemporaryDir dir;
    const QString locked = dir.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("locked")));
    // Without the write right no file can be created in the folder, though the folder itself
    // exists; this separates the second cause from the first.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // The administrator writes anywhere: the folder without permission shows nothing then.
    QFile probe(locked + QStringLiteral("/probe"));
    const bool locked_works = !probe.open(QIODevice::WriteOnly);
    const struct {
        QString path;
        bool applies;
        const char* cause;
    } cases[] = {
        {dir.filePath(QStringLiteral("no/such/dir/traffic.log")), true, ": нет папки "},
        {locked + QStringLiteral("/traffic.log"), locked_works, ": нет прав на запись (сообщение системы: "},
        {QStringLiteral("/dev/full"), QFileInfo::exists(QStringLiteral("/dev/full")),
         ": диск заполнен (сообщение системы: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        if (!c.applies) continue;
        TrafficLog log;
        QStringList reports;
        log.on_report = [&](const QString& m) { reports << m; };
        const Bytes request{0x01, 0x04, 0x00, 0x26, 0x00, 0x01, 0xD0, 0x01};
        // The causes show up at different moments: the first two when the file is opened,
        // /dev/full only when bytes are written, so there flush() must fail. Either way exactly
        // one report is expected below.
        if (log.open(c.path)) {
            log.request(1000, request.data(), 8);
            EXPECT_FALSE(log.flush());
        }
        ASSERT_EQ(reports.size(), 1);
        // Only the beginning is compared, because the system's own message that follows differs
        // between systems.
        EXPECT_TRUE(reports[0].startsWith(QStringLiteral("Журнал обмена не записывается в файл ") +
                                          QDir::toNativeSeparators(c.path) + QString::fromUtf8(c.cause)))
            << reports[0].toStdString();
        EXPECT_FALSE(log.is_open());
    }
    // Given back so that the temporary folder can remove what is in it.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST(LinkMonitor, KeepsTheLastFramesWithTheirVerdicts) {
    LinkMonitor monitor;
    std::int64_t wall = 1000;
    // Each call moves the clock on by one, so the time of the last frame below also shows that the
    // monitor asks for the time once per frame.
    monitor.wall_ms = [&] { return wall++; };
    const Bytes request{0x01, 0x04, 0x00, 0x26, 0x00, 0x01, 0xD0, 0x01};
    const Bytes exception{0x01, 0x84, 0x02, 0xC2, 0xC1};
    const int transactions = static_cast<int>(LinkMonitor::kFrameCapacity); // twice the capacity in frames
    for (int i = 0; i < transactions; ++i) {
        monitor.request_sent(request.data(), 8);
        monitor.reply_checked(exception.data(), 5, {Verdict::Exception, 2});
    }
    EXPECT_EQ(monitor.last_frame_number(), 2 * LinkMonitor::kFrameCapacity);
    const auto all = monitor.frames_after(0);
    ASSERT_EQ(all.size(), LinkMonitor::kFrameCapacity);
    // Twice the capacity went in, so the first half has been pushed out, and the oldest frame kept
    // is the one right after it. Requests have the odd numbers; with an even capacity the oldest
    // kept is thus a request.
    EXPECT_EQ(all.front().number, LinkMonitor::kFrameCapacity + 1);
    EXPECT_TRUE(all.front().request);
    EXPECT_EQ(all.front().bytes, request);
    EXPECT_EQ(all.back().bytes, exception);
    EXPECT_EQ(all.back().verdict, (ReplyVerdict{Verdict::Exception, 2}));
    EXPECT_EQ(all.back().wall_ms, 1000 + 2 * transactions - 1);

    // The argument is the last number already seen and is itself left out: last - 2 gives the two
    // newest frames, and the last number gives none.
    const auto newest = monitor.frames_after(monitor.last_frame_number() - 2);
    ASSERT_EQ(newest.size(), 2u);
    EXPECT_EQ(newest[0].number, monitor.last_frame_number() - 1);
    EXPECT_TRUE(monitor.frames_after(monitor.last_frame_number()).empty());
}

// A file deleted or replaced under the log is noticed within a second of the lines' time, reported once, and
// the lines go on in a new file at the path; a folder removed with its file leaves the log closed, reported.
TEST(TrafficLog, FollowsItsPathWhenTheFileIsDeletedOrReplaced) {
    enum class Change { Deleted, Rotated, FolderRemoved };
    const Bytes frame{0x01, 0x04, 0x00, 0x26, 0x00, 0x01, 0xD0, 0x01};
    for (const Change change : {Change::Deleted, Change::Rotated, Change::FolderRemoved}) {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("logs"));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/traffic.log");
        TrafficLog log;
        QStringList reports;
        log.on_report = [&](const QString& m) { reports << m; };
        ASSERT_TRUE(log.open(path));
        // The time comes from the argument, not from a clock, so the one-second check is tested
        // without waiting.
        const auto pass = [&](int ms) {
            log.request(local_ms(9, 0, 0, 0) + ms, frame.data(), 8);
            log.flush();
        };
        // Puts a line in the file before it is touched, so the log is in use when the change
        // happens.
        pass(0);
        if (change == Change::Deleted) {
            ASSERT_TRUE(QFile::remove(path));
        }
        if (change == Change::Rotated) {
            ASSERT_TRUE(QFile::rename(path, path + QStringLiteral(".old")));
            // A new empty file now stands at the path, so asking whether a file exists there would
            // notice nothing; the log has to tell that it is not the file it holds open.
            QFile fresh(path);
            ASSERT_TRUE(fresh.open(QIODevice::WriteOnly));
        }
        if (change == Change::FolderRemoved) {
            ASSERT_TRUE(QDir(folder).removeRecursively());
        }
        pass(500); // within the second: may still go to the old file
        EXPECT_TRUE(reports.isEmpty());
        pass(1000);
        // A second pass after the change has been noticed: it must add its line to the new file
        // and no further report.
        pass(1200);
        ASSERT_EQ(reports.size(), 1);
        EXPECT_TRUE(reports[0].contains(QStringLiteral("traffic.log")));
        if (change == Change::FolderRemoved) {
            EXPECT_FALSE(log.is_open());
            // The Russian text says that the work goes on without a log; the one expected further
            // down says that the lines go on in a new file.
            EXPECT_TRUE(reports[0].contains(QStringLiteral("без журнала")));
            continue;
        }
        EXPECT_TRUE(log.is_open());
        EXPECT_TRUE(reports[0].contains(QStringLiteral("в новом файле")));
        const QByteArray now = read_all(path);
        // The lines of 1000 and 1200 ms. Those of 0 and 500 ms went to the old file, which the
        // rotated case finds under .old and the deleted case has lost.
        EXPECT_EQ(now.count('\n'), 2);
        EXPECT_TRUE(now.startsWith("2026-12-15 09:00:01.000 ->"));
        if (change == Change::Rotated) {
            EXPECT_EQ(read_all(path + QStringLiteral(".old")).count('\n'), 2);
        }
    }
}

// When FILE is a symbolic link, the file it points to rolls over; the link stays and leads to the fresh file.
TEST(TrafficLog, RollsOverTheFileALinkPointsTo) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << "symbolic links need a developer's right on Windows";
#endif
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("real.log"));
    const QString path = dir.filePath(QStringLiteral("traffic.log"));
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The target must exist by now, so that the log opens it through the link.
    ASSERT_TRUE(QFile::link(target, path));
    const Bytes frame(10, 0xAA); // 57-byte lines: three fit in 200 bytes
    TrafficLog log;
    QStringList reports;
    log.on_report = [&](const QString& m) { reports << m; };
    ASSERT_TRUE(log.open(path, 200));
    // The fourth line would bring 171 bytes to 228, past the limit of 200, and causes the single
    // roll-over.
    for (int i = 0; i < 4; ++i)
        log.request(local_ms(9, 0, 0, i), frame.data(), 10);
    log.flush();
    EXPECT_TRUE(reports.isEmpty());
    // Renaming the path as given would have moved the link instead of the file behind it.
    EXPECT_TRUE(QFileInfo(path).isSymLink());
    // The old file lies beside the target under the target's name, not beside the link.
    EXPECT_EQ(read_all(target + QStringLiteral(".1")).count('\n'), 3);
    EXPECT_EQ(read_all(target).count('\n'), 1);
    // Read through the link, the fourth line (.003) shows that it leads to the fresh file.
    EXPECT_TRUE(read_all(path).startsWith("2026-12-15 09:00:00.003"));
}
