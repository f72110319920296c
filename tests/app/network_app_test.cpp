// The program with a controller behind the network: a network entry from "config" polled with or without any
// serial port, kept in the list while the settings window reads the ports afresh, and a typed entry applied
// from the settings window.
#include "event_wait.h"
#include "network_ports.h"
#include "program_fixture.h"
#include "sim_process.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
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
    EXPECT_EQ(p.controller->port().Port, second);
    p.settings.hide();
    p.controller->FormCloseQuery();
}
