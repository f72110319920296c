// The program's link monitor and traffic log against zenir-sim with injected faults: the counters and the
// log's verdicts match what the simulator says it injected, and the log's requests match the simulator's
// own request log one for one.
#include "event_wait.h"
#include "program_fixture.h"
#include "sim_process.h"

#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <map>

using namespace zenir;
using namespace zenir::test;
using namespace std::chrono_literals;

namespace {

QStringList read_lines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromLatin1(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The verdict the master must give a reply that the simulator's fault log lists with these faults.
QString expected_verdict(const QString& faults) {
    const QStringList f = faults.split(QLatin1Char(' '));
    if (f.contains(QStringLiteral("drop"))) return QStringLiteral("timeout");
    // A corrupted exception reply is too short and unusable: the cycle waits for its reply and times out.
    if (f.contains(QStringLiteral("bad-crc")))
        return f.contains(QStringLiteral("exception")) ? QStringLiteral("timeout") : QStringLiteral("crc");
    if (f.contains(QStringLiteral("wrong-address"))) return QStringLiteral("address");
    if (f.contains(QStringLiteral("exception"))) return QStringLiteral("exception 4");
    return QStringLiteral("ok");
}

} // namespace

TEST(LinkMonitorWithSimulator, CountersAndTrafficLogMatchWhatTheSimulatorInjected) {
    QTemporaryDir work;
    const QString link = work.filePath(QStringLiteral("line"));
    const QString requests = work.filePath(QStringLiteral("requests.log"));
    const QString faults = work.filePath(QStringLiteral("faults.log"));
    const QString traffic = work.filePath(QStringLiteral("traffic.log"));
    sim::SimProcess sim({"--model", "1", "--static", "--drop-every", "7", "--bad-crc-every", "11",
                         "--wrong-address-every", "13", "--exception-every", "17", "--log",
                         requests.toStdString(), "--fault-log", faults.toStdString()},
                        5000ms, link.toStdString());
    // A time-out well above any reply time of a busy machine (tests run beside builds, the simulator may wait
    // for the processor for hundreds of milliseconds): a late reply would be a fault of its own.
    ProgramDir dir(link, 1000);
    Program p(dir.dir.path(), {link.toUpper()});
    p.controller->start_traffic_log(traffic);
    p.controller->FormCreate();
    const LinkMonitor& monitor = p.controller->link_monitor();
    const LinkCounters& c = monitor.stats().counters();
    ASSERT_TRUE(run_until([&] { return c.replies() >= 150; }, 120000));
    // No step runs any more: the reply checked last is the last one counted. The request sent after it may
    // still reach the simulator; it is left out of the comparison.
    p.s().link_halted = 1;
    const long checked = c.replies();
    run_for(200);
    ASSERT_TRUE(p.boxes.notices.isEmpty()) << p.boxes.notices.join(QLatin1Char('\n')).toStdString();

    // Reply n of the simulator answers the master's request n: all go to the one device.
    std::map<long, QString> verdicts;
    for (long n = 1; n <= checked; ++n)
        verdicts[n] = QStringLiteral("ok");
    for (const QString& line : read_lines(faults)) {
        const long n = line.section(QLatin1Char(' '), 0, 0).toLong();
        if (n <= checked) verdicts[n] = expected_verdict(line.section(QLatin1Char(' '), 1));
    }
    std::map<QString, long> expected;
    for (const auto& [n, v] : verdicts)
        ++expected[v];
    ASSERT_GT(expected[QStringLiteral("timeout")], 0);
    ASSERT_GT(expected[QStringLiteral("crc")], 0);
    ASSERT_GT(expected[QStringLiteral("address")], 0);
    ASSERT_GT(expected[QStringLiteral("exception 4")], 0);
    EXPECT_EQ(c.timeouts, expected[QStringLiteral("timeout")]);
    EXPECT_EQ(c.crc, expected[QStringLiteral("crc")]);
    EXPECT_EQ(c.address, expected[QStringLiteral("address")]);
    EXPECT_EQ(c.exceptions, expected[QStringLiteral("exception 4")]);
    EXPECT_EQ(c.exception_codes[4], c.exceptions);
    EXPECT_EQ(c.function_or_length, 0);
    EXPECT_EQ(c.good, expected[QStringLiteral("ok")]);
    EXPECT_GT(monitor.stats().reply_times(monitor.now_us()).count, 0);

    // The log: request, reply, request, reply, ... each request as the simulator logged it, each reply with
    // the verdict of its transaction.
    const QRegularExpression form(QStringLiteral(
        R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} (->|<-)((?: [0-9A-F]{2})*)(?: ([a-z]+(?: \d+)?))?$)"));
    const QStringList log = read_lines(traffic), sim_log = read_lines(requests);
    ASSERT_GE(log.size(), 2 * checked);
    ASSERT_GE(sim_log.size(), checked);
    for (long n = 1; n <= checked; ++n) {
        SCOPED_TRACE(n);
        const auto request = form.match(log[2 * (n - 1)]), reply = form.match(log[2 * n - 1]);
        ASSERT_TRUE(request.hasMatch()) << log[2 * (n - 1)].toStdString();
        ASSERT_TRUE(reply.hasMatch()) << log[2 * n - 1].toStdString();
        EXPECT_EQ(request.captured(1), QStringLiteral("->"));
        EXPECT_EQ(request.captured(2).mid(1), sim_log[n - 1]);
        EXPECT_TRUE(request.captured(3).isEmpty());
        EXPECT_EQ(reply.captured(1), QStringLiteral("<-"));
        EXPECT_EQ(reply.captured(3), verdicts[n]);
    }
}

TEST(LinkMonitorWithSimulator, UnopenableLogIsReportedOnceF6ShowsTheMonitorAndApplyRestartsTheCounters) {
    QTemporaryDir work;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, work.path()); // the window's place
    const QString link = work.filePath(QStringLiteral("line"));
    sim::SimProcess sim({"--model", "1", "--static", "--persist"}, 5000ms, link.toStdString());
    ProgramDir dir(link);
    Program p(dir.dir.path(), {link.toUpper()});
    p.controller->start_traffic_log(work.filePath(QStringLiteral("missing/traffic.log")), false);
    p.controller->FormCreate();
    const LinkCounters& c = p.controller->link_monitor().stats().counters();
    ASSERT_TRUE(run_until([&] { return c.good >= 20; }));
    ASSERT_EQ(p.boxes.notices.size(), 1);
    EXPECT_TRUE(p.boxes.notices[0].startsWith(QStringLiteral("Журнал обмена: ")));
    EXPECT_TRUE(p.boxes.notices[0].contains(QStringLiteral("traffic.log")));
    EXPECT_TRUE(p.boxes.errors.isEmpty());

    p.form.show();
    QTest::keyClick(&p.form, Qt::Key_F6);
    LinkMonitorWindow& window = p.controller->monitor_window();
    EXPECT_TRUE(window.isVisible());
    window.refresh();
    EXPECT_EQ(window.value_text(QStringLiteral("requests")).toLong(), c.requests);
    EXPECT_GT(c.requests, 20);

    p.settings.apply_clicked(); // "Применить": the link starts again at the next cycle start
    ASSERT_TRUE(run_until([&] { return p.s().apply_settings == 0; }));
    EXPECT_LE(c.requests, 2);
    QTest::keyClick(&p.form, Qt::Key_F6);
    EXPECT_FALSE(window.isVisible());
}
