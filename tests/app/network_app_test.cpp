// The program with a controller behind the network: a network entry from "config" polled with or without any
// serial port, kept in the list while the settings window reads the ports afresh, and a typed entry applied
// from the settings window; a silent connection made again, and the traffic log while there is none.
#include "event_wait.h"
#include "net_port.h"
#include "network_ports.h"
#include "program_fixture.h"
#include "sim_process.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTcpServer>
#include <gtest/gtest.h>

using namespace zenir;
using namespace zenir::test;

namespace {

QByteArray config_line(const ProgramDir& dir, int index) {
    QFile f(dir.dir.filePath(QStringLiteral("config")));
    return f.open(QIODevice::ReadOnly) ? f.readAll().split('\n').value(index).trimmed() : QByteArray();
}

void type_port(Program& p, const QString& text) {
    p.settings.port_list->setCurrentIndex(-1);
    p.settings.port_list->lineEdit()->setText(text);
}

} // namespace

TEST(NetworkApp, EntryOfConfigIsPolledWithOrWithoutSerialPortsAndStaysListed) {
    for (const QStringList& serial : {QStringList{QStringLiteral("COM1")}, QStringList{}}) {
        sim::SimProcess sim({"--tcp", "0", "--model", "1", "--static"});
        const QString entry = QString::fromStdString(sim.port());
        ProgramDir dir(entry);
        Program p(dir.dir.path(), serial);
        p.controller->FormCreate();
        ASSERT_TRUE(p.boxes.errors.isEmpty()) << p.boxes.errors.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(p.boxes.notices.isEmpty()) << p.boxes.notices.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(p.settings.selected_port(), entry);
        ASSERT_TRUE(run_until([&] { return p.s().model == 1 && !p.lost_frame_visible(); }));
        EXPECT_EQ(p.s().status_text, QStringLiteral("ID=1, RTU/TCP ") + entry.mid(4));
        // The caption is the model's and the address only: the port is named by the status line.
        EXPECT_EQ(p.form.windowTitle(), QStringLiteral("Дистанционный экран. ЗЕНИР - Тарлон. ID=1"));

        // The settings window reads the ports afresh when it opens: the entry in use stays listed and chosen,
        // and "Применить" applies it again.
        p.form.on_show_settings();
        EXPECT_EQ(p.settings.selected_port(), entry);
        EXPECT_EQ(p.settings.port_list->count(), serial.size() + 1);
        p.settings.apply_clicked();
        EXPECT_TRUE(p.boxes.notices.isEmpty()) << p.boxes.notices.join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(run_until([&] { return p.s().need_ident == 0 && !p.lost_frame_visible(); }));
        EXPECT_EQ(config_line(dir, 2), entry.toUtf8());
        p.settings.hide();
        p.controller->FormCloseQuery();
    }
}

TEST(NetworkApp, TypedEntryIsAppliedAndRememberedAndAMalformedOneIsRefused) {
    sim::SimProcess rtu({"--tcp", "0", "--model", "1", "--static"});
    sim::SimProcess mb({"--mbtcp", "0", "--model", "10", "--static"});
    const QString first = QString::fromStdString(rtu.port());
    const QString second = QString::fromStdString(mb.port());
    ProgramDir dir(first);
    Program p(dir.dir.path(), {QStringLiteral("COM1")});
    p.controller->FormCreate();
    ASSERT_TRUE(run_until([&] { return p.s().model == 1 && !p.lost_frame_visible(); }));

    p.form.on_show_settings();
    type_port(p, second.toLower());
    p.settings.apply_clicked();
    EXPECT_TRUE(p.boxes.notices.isEmpty()) << p.boxes.notices.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(p.settings.selected_port(), second);
    // The new settings take effect at the end of the running cycle.
    ASSERT_TRUE(run_until([&] { return p.s().model == 10 && !p.lost_frame_visible(); }));
    EXPECT_EQ(config_line(dir, 2), second.toUtf8());
    EXPECT_EQ(p.s().status_text, QStringLiteral("ID=1, Modbus TCP ") + second.mid(6));
    // Both entries used are offered from now on, the last one used first.
    EXPECT_EQ(read_recent_network_entries(dir.dir.path() + QLatin1Char('/')), (QStringList{second, first}));

    // A malformed network entry: its own notice, nothing applied or written.
    type_port(p, QStringLiteral("TCP:127.0.0.1:0"));
    p.settings.apply_clicked();
    EXPECT_EQ(p.boxes.notices, QStringList{kTypedPortCaption + QStringLiteral(": ") +
                                           kBadNetworkEntryText.arg(QStringLiteral("TCP:127.0.0.1:0"))});
    EXPECT_EQ(config_line(dir, 2), second.toUtf8());
    EXPECT_EQ(p.controller->port().line().port, second);
    p.settings.hide();
    p.controller->FormCloseQuery();
}

// Line 3 of "config" with blanks or a NUL byte after a network entry names that entry, in the list and on the
// link, as it does without them.
TEST(NetworkApp, EntryOfConfigFollowedByBlanksOrNulIsTheSameEntry) {
    sim::SimProcess sim({"--tcp", "0", "--model", "1", "--static"});
    const QString entry = QString::fromStdString(sim.port());
    for (const QString& after : {QStringLiteral("  "), QStringLiteral(" \t"), QString(QChar(0))}) {
        ProgramDir dir(entry.toLower() + after);
        Program p(dir.dir.path(), {QStringLiteral("COM1")});
        p.controller->FormCreate();
        EXPECT_TRUE(p.boxes.notices.isEmpty()) << p.boxes.notices.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(p.settings.selected_port(), entry);
        EXPECT_EQ(p.controller->port().line().port, entry);
        EXPECT_TRUE(run_until([&] { return p.s().model == 1 && !p.lost_frame_visible(); }));
        p.controller->FormCloseQuery();
    }
}

// A connection that stays up while nothing answers (half-open behind a NAT or firewall): once the link is
// declared lost it is dropped and made again, at most once a second.
TEST(NetworkApp, SilentConnectionIsMadeAgainOnceTheLinkIsLost) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    int connections = 0;
    QElapsedTimer since_first;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (server.hasPendingConnections())
            server.nextPendingConnection()->setParent(&server); // kept open, never answered
        if (connections++ == 0) since_first.start();
    });
    ProgramDir dir(QStringLiteral("TCP:127.0.0.1:%1").arg(server.serverPort()));
    Program p(dir.dir.path(), {});
    p.controller->FormCreate();
    ASSERT_TRUE(run_until([&] { return connections >= 3; }, 15000)) << connections;
    EXPECT_GE(since_first.elapsed(), 2 * NetPort::kRetryMs - 100);
    EXPECT_EQ(p.s().need_ident, 1);
    EXPECT_EQ(p.s().link_halted, 0);
    EXPECT_TRUE(p.boxes.errors.isEmpty());
    p.controller->FormCloseQuery();
}

// While the connection cannot be made the traffic log has its events and no request that went nowhere; once
// it is made, the frames follow.
TEST(NetworkApp, TrafficLogHasTheConnectionEventsInsteadOfRequestsNotSent) {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const int port = probe.serverPort();
    probe.close();
    ProgramDir dir(QStringLiteral("TCP:127.0.0.1:%1").arg(port));
    const QString log_path = dir.dir.filePath(QStringLiteral("traffic.log"));
    Program p(dir.dir.path(), {});
    p.controller->start_traffic_log(log_path, false);
    p.controller->FormCreate();
    auto log_lines = [&] {
        QFile f(log_path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))
                                           : QStringList();
    };
    const QRegularExpression event(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} -- (.*)$"));
    auto events = [&] { return log_lines().filter(event).size(); };
    ASSERT_TRUE(run_until([&] { return events() >= 2; }, 10000));
    const QStringList refused = log_lines();
    EXPECT_TRUE(refused.filter(QStringLiteral(" -> ")).isEmpty()) << refused.join('\n').toStdString();
    EXPECT_TRUE(refused.filter(QStringLiteral(" <- ")).isEmpty()) << refused.join('\n').toStdString();
    EXPECT_TRUE(refused.filter(event).first().endsWith(
        QStringLiteral("Нет соединения с 127.0.0.1:%1, повтор соединения").arg(port)));
    EXPECT_EQ(p.controller->link_monitor().last_frame_number(), 0u);

    sim::SimProcess sim({"--tcp", std::to_string(port), "--model", "1", "--static"});
    ASSERT_TRUE(run_until([&] { return p.s().model == 1 && !p.lost_frame_visible(); }, 10000));
    p.controller->FormCloseQuery();
    const QStringList lines = log_lines();
    EXPECT_FALSE(lines.filter(QStringLiteral(" -> ")).isEmpty());
    EXPECT_FALSE(lines.filter(QStringLiteral(" <- ")).isEmpty());
    EXPECT_TRUE(lines.filter(event).last().endsWith(QStringLiteral("установлена")))
        << lines.join('\n').toStdString();
}
