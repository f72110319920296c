// Logs as they come back from the field, played: cut by a kill, touched by hand, joined from two files, a
// clock set back, a reply without its request and a request without its reply, and a file that grows while
// it is read. The player draws what the good records drew and never takes a bad one for a good one.

#include "replay_moment.h"
#include "replay_player.h"
#include "session_log.h"

#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace zenir;
using namespace zenir::test;

namespace {

constexpr std::int64_t kHour = 3'600'000;

// The lines of `build`'s session.
template <class F> QByteArray lines_of(F&& build) {
    SessionLog s;
    build(s);
    return s.lines();
}

struct BadInputCase {
    const char* name;
    std::vector<QByteArray> files; // read in this order
    std::int64_t skipped;
    std::size_t records;               // of device 1
    std::vector<std::uint8_t> display; // the codes drawn last; empty: nothing identified
    int faults;
};

} // namespace

TEST(ReplayBadInput, PlaysWhatTheGoodRecordsDrew) {
    const QByteArray ident = lines_of([](SessionLog& s) { s.identify(1, 5); });
    const QByteArray first = lines_of([](SessionLog& s) {
        s.wall_ms += 1000;
        s.display(1, 80, {0x41});
    });
    const QByteArray second = lines_of([](SessionLog& s) {
        s.wall_ms += 2000;
        s.display(1, 80, {0x42});
    });
    const QByteArray cut = second.left(second.size() - 20); // the kill came in the middle of the reply
    const QByteArray set_back = lines_of([](SessionLog& s) {
        s.wall_ms -= kHour;
        s.display(1, 80, {0x42});
    });
    const QByteArray stray_reply = lines_of([](SessionLog& s) { s.timeout(); });
    const QByteArray lone_request =
        lines_of([](SessionLog& s) { s.display_timeout(1, 80); }).split('\n')[0] + '\n';
    // A reply whose verdict says "ok" but whose CRC an editor broke.
    QByteArray edited = second;
    edited.replace(edited.lastIndexOf(" ok") - 2, 2, "00");

    const BadInputCase cases[] = {
        {"clean", {ident + first + second}, 0, 6, {0x42}, 0},
        {"cut_by_a_kill", {ident + first + cut}, 1, 5, {0x41}, 0},
        {"joined_files", {ident, first + second}, 0, 6, {0x42}, 0},
        {"clock_set_back", {ident + first + set_back}, 0, 6, {0x42}, 0},
        {"reply_without_request", {stray_reply + ident + first}, 0, 4, {0x41}, 0},
        {"request_without_reply", {ident + lone_request + first}, 0, 5, {0x41}, 0},
        {"reply_edited_to_ok", {ident + first + edited}, 0, 6, {0x41}, 1},
        {"notes_typed_in", {ident + "checked by Ivanov\n" + first}, 1, 4, {0x41}, 0},
        {"no_identification", {first + second}, 0, 4, {}, 0},
    };
    for (const BadInputCase& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        QStringList paths;
        for (const QByteArray& text : c.files) {
            paths << dir.filePath(QStringLiteral("part%1.log").arg(paths.size()));
            ASSERT_TRUE(write_log_file(paths.back(), text));
        }
        const TrafficLogContents log = read_traffic_logs(paths);
        EXPECT_EQ(log.skipped, c.skipped);
        ReplayPlayer player(log, 1, kSheetDir);
        EXPECT_EQ(player.size(), c.records);
        for (std::size_t p = 1; p <= player.size(); ++p)
            EXPECT_GE(player.play_ms(p), player.play_ms(p - 1));
        player.seek(player.size());
        EXPECT_EQ(player.panel_state().identified, !c.display.empty());
        if (!c.display.empty()) {
            const QImage want = c.display[0] == 0x41 ? drawn_model5({0x41}) : drawn_model5({0x42});
            EXPECT_EQ(player.panel_state().display, want);
        }
        int faults = 0;
        for (auto p = player.next_fault(0); p; p = player.next_fault(*p))
            ++faults;
        EXPECT_EQ(faults, c.faults);
    }
}

TEST(ReplayBadInput, AFileThatGrowsWhileItIsReadIsReadAsFarAsItReached) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("traffic.log"));
    SessionLog s;
    s.identify(1, 5);
    for (int i = 0; i < 2000; ++i)
        s.display(1, 80, {static_cast<std::uint8_t>(0x41 + i % 20)});
    ASSERT_TRUE(write_log_file(path, s.lines()));
    const QByteArray more = lines_of([](SessionLog& m) { m.display(1, 80, {0x42}); });

    // The log goes on being written meanwhile, in pieces that may cut a line.
    std::atomic<bool> done{false};
    std::thread writer([&] {
        QFile f(path);
        if (!f.open(QIODevice::Append)) return;
        for (int i = 0; i < 20000 && !done; ++i) {
            f.write(more.left(more.size() / 2));
            f.flush();
            f.write(more.mid(more.size() / 2));
            f.flush();
        }
    });
    const TrafficLogContents log = read_traffic_logs({path});
    done = true;
    writer.join();
    EXPECT_LE(log.skipped, 1); // at most the line the writer was in the middle of
    ASSERT_GE(log.records.size(), s.log.records.size());
    ReplayPlayer player(log, std::nullopt, kSheetDir);
    player.seek(s.log.records.size());
    EXPECT_TRUE(player.panel_state().identified);
}
