// The main window's creation sequence and its recovery, with the real serial adapter on pseudo-terminals and
// against zenir-sim.
#include "bcomport.h"
#include "event_wait.h"
#include "main_controller.h"
#include "main_window.h"
#include "program_fixture.h"
#include "pty_pair.h"
#include "sim_process.h"

#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace zenir;
using namespace zenir::test;
using namespace std::chrono_literals;

namespace {

// The simulator's request log: one request a line, its bytes in hexadecimal.
std::vector<std::vector<int>> logged_requests(const QString& path) {
    // The log is read from its start on each call, so a caller that polls it also sees requests
    // added since the last look. A file that does not open gives an empty list, which such a
    // caller takes as "not yet".
    std::vector<std::vector<int>> all;
    std::ifstream in(path.toStdString());
    for (std::string line; std::getline(in, line);) {
        std::istringstream bytes(line);
        std::vector<int> r;
        // Reading stops at the end of the line or at the first token that is not hexadecimal, so
        // "01 10" becomes {1, 16}.
        for (int v = 0; bytes >> std::hex >> v;)
            r.push_back(v);
        all.push_back(r);
    }
    return all;
}

} // namespace

TEST(Startup, NoSerialPortsShowsTheRegistryMessageAndSendsNothing) {
    QTemporaryDir dir;
    Program p(dir.path(), {});
    p.form.show();
    p.controller->FormCreate();
    EXPECT_EQ(p.boxes.errors, QStringList{msg::kRegistry});
    EXPECT_FALSE(p.controller->port().connected());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("config")))); // Load_settings never ran
    EXPECT_TRUE(p.lost_frame_visible());
    EXPECT_FALSE(p.controller->timer1().isActive());
}

// FormCreate must put the first request on the line itself; a request left to a timer or a queued
// event would fail here, because nothing runs the event loop before the read.
TEST(Startup, FirstRequestLeavesBeforeTheEventLoopRuns) {
    PtyPair pty;
    ProgramDir dir(pty.slave);
    Program p(dir.dir.path(), {pty.slave.toUpper()});
    p.controller->FormCreate();
    std::uint8_t got[16] = {};
    // No event has been processed since FormCreate: the request must already be on the line.
    ASSERT_EQ(::read(pty.master, got, sizeof got), 8);
    // A Modbus RTU frame: address 1, function 4, register 0x0026, a count of 1, then the CRC
    // 0x01D0 with its low byte first.
    const std::uint8_t ident[] = {0x01, 0x04, 0x00, 0x26, 0x00, 0x01, 0xD0, 0x01};
    EXPECT_EQ(std::memcmp(got, ident, 8), 0);
    EXPECT_EQ(p.form.windowTitle(), QStringLiteral("Дистанционный экран. ID=1"));
    EXPECT_TRUE(p.controller->timer1().isActive());
    EXPECT_EQ(p.s().filter_on, 1);
    EXPECT_TRUE(p.boxes.errors.isEmpty());
}

TEST(Startup, BusyPortIsReportedAndNothingIsSent) {
    PtyPair pty;
    // This adapter takes the line before the program starts and holds it until the test ends, so
    // the program's own open meets a port in use.
    BComPort other;
    other.open_with({.port = pty.slave});
    ProgramDir dir(pty.slave);
    Program p(dir.dir.path(), {pty.slave.toUpper()});
    p.controller->FormCreate();
    EXPECT_EQ(p.boxes.errors, QStringList{msg::kPortBusy});
    std::uint8_t got[16];
    EXPECT_LE(::read(pty.master, got, sizeof got), 0);
    EXPECT_FALSE(p.form.windowTitle().contains(QStringLiteral("ID=")));
}

TEST(Startup, FailedStartThenApplyPollsTheSimulator) {
    // Declared first so that it is destroyed last: the folder with the link outlives the program
    // and the simulator that use it.
    QTemporaryDir links;
    const QString link = links.filePath(QStringLiteral("line"));
    ProgramDir dir(link);
    Program p(dir.dir.path(), {link.toUpper()});
    p.controller->FormCreate(); // the line is not there yet
    ASSERT_EQ(p.boxes.errors, QStringList{msg::kNoSuchPort});

    // The simulator's line now appears under the path that failed a moment ago, so Apply can
    // succeed with no setting changed in between.
    sim::SimProcess sim({"--model", "7", "--static", "--persist"}, 5000ms, link.toStdString());
    p.settings.apply_clicked(); // "Применить"
    ASSERT_TRUE(run_until([&] { return p.s().model == 7; }));
    EXPECT_EQ(p.form.windowTitle(), QStringLiteral("Дистанционный экран. ЗЕНИР - Брикс 2. ID=1"));
    EXPECT_TRUE(run_until([&] { return !p.lost_frame_visible(); }));
    EXPECT_EQ(p.boxes.errors.size(), 1);
}

TEST(Startup, LineClosedHaltsOnceAndApplyResumes) {
    QTemporaryDir links;
    const QString link = links.filePath(QStringLiteral("line"));
    ProgramDir dir(link);
    Program p(dir.dir.path(), {link.toUpper()});
    // Held by pointer so that the test can end this simulator midway and give its link path to a
    // second one.
    auto sim = std::make_unique<sim::SimProcess>(
        std::vector<std::string>{"--model", "10", "--static", "--close-after", "12"}, 5000ms,
        link.toStdString());
    p.controller->FormCreate();
    ASSERT_TRUE(run_until([&] { return p.s().link_halted == 1; }));
    run_for(300); // time-outs and stray events change nothing now
    EXPECT_EQ(p.boxes.notices,
              QStringList{QStringLiteral(
                  "Ошибка!: Ошибка чтения/записи. Проверьте настройки соединения - клавиша F2")});
    sim.reset();
    sim::SimProcess again({"--model", "10", "--static", "--persist"}, 5000ms, link.toStdString());
    p.settings.ok_clicked(); // "OK"
    EXPECT_EQ(p.s().link_halted, 0);
    // The model may still be 10 from the first simulator, so the poll step is awaited as well.
    ASSERT_TRUE(run_until([&] { return p.s().model == 10 && p.s().poll_step == 8; }));
    EXPECT_TRUE(p.boxes.errors.isEmpty());
}

TEST(Startup, ClockWriteRightAfterStartCarriesThePcTime) {
    QTemporaryDir links;
    const QString link = links.filePath(QStringLiteral("line"));
    const QString log = links.filePath(QStringLiteral("requests.log"));
    sim::SimProcess sim({"--model", "10", "--static", "--log", log.toStdString()}, 5000ms,
                        link.toStdString());
    ProgramDir dir(link);
    Program p(dir.dir.path(), {link.toUpper()});
    p.controller->FormCreate();
    p.form.keys().FormKeyDown(vk::F9, false); // before the PC clock's first tick
    std::vector<int> write;
    // The predicate reads the log again at each check and keeps the last match. A Modbus write of
    // three registers has 1 + 1 + 2 + 2 + 1 + 6 + 2 = 15 bytes, so its data are bytes 7 to 12.
    ASSERT_TRUE(run_until([&] {
        for (const auto& r : logged_requests(log))
            if (r.size() == 15 && r[1] == 0x10) write = r;
        return !write.empty();
    }));
    const QDateTime now = QDateTime::currentDateTime();
    // The year travels as its offset from 2000 plus 128, cut to a byte: 2025 gives 25 + 128 = 153.
    EXPECT_EQ(write[7], (now.date().year() - 2000 + 128) % 256);
    EXPECT_EQ(write[8], now.date().month());
    EXPECT_EQ(write[9], now.date().day());
    EXPECT_LE(std::abs(QTime(write[10], write[11], write[12]).secsTo(now.time())), 5);
}

TEST(Startup, ApplyAfterAFailedLoadKeepsWhatTheFileHoldsAndPolls) {
    QTemporaryDir links;
    const QString link = links.filePath(QStringLiteral("line"));
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("config"));
    {
        QFile f(config);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The address 17x does not convert while the other six lines do. After Apply the file
        // therefore holds those six again, with the address field's 1 in the second line and the
        // port in upper case.
        f.write(QStringLiteral("9\r\n17x\r\n%1\r\nbr9600\r\npaOdd\r\nsb2\r\n250").arg(link).toUtf8());
    }
    Program p(dir.path(), {link.toUpper()});
    p.controller->FormCreate();
    ASSERT_EQ(p.boxes.errors, QStringList{QStringLiteral("Invalid numeric input")});

    sim::SimProcess sim({"--model", "7", "--static", "--persist"}, 5000ms, link.toStdString());
    p.settings.apply_clicked(); // "Применить"
    ASSERT_TRUE(run_until([&] { return p.s().model == 7; }));
    QFile f(config);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(),
              QStringLiteral("9\r\n1\r\n%1\r\nbr9600\r\npaOdd\r\nsb2\r\n250").arg(link.toUpper()).toUtf8());
}

TEST(Startup, WithoutAPortNothingIsAppliedAndAPortPluggedInLaterIsTheFilesOne) {
    QTemporaryDir links;
    const QString link = links.filePath(QStringLiteral("line"));
    ProgramDir dir(link);
    const QString config = dir.dir.filePath(QStringLiteral("config"));
    auto file_bytes = [&] {
        QFile f(config);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray before = file_bytes();
    bool plugged = false;
    Program p(dir.dir.path(), {});
    // The answer depends on plugged at the time of the call, so one change of the flag plugs the
    // adapter in. The first entry is another port, which makes index 1 below proof of a match by
    // name.
    p.controller->list_ports = [&] {
        return port_entries_of(plugged ? QStringList{QStringLiteral("/DEV/TTYS99"), link.toUpper()}
                                       : QStringList{});
    };
    p.controller->FormCreate();
    ASSERT_EQ(p.boxes.errors, QStringList{msg::kRegistry});
    p.settings.apply_clicked();
    EXPECT_EQ(p.boxes.notices, QStringList{kNoPortCaption + QStringLiteral(": ") + kNoPortText});
    // The refused Apply must leave the file byte for byte, since it still names the port to be
    // found later.
    EXPECT_EQ(file_bytes(), before);

    plugged = true;
    sim::SimProcess sim({"--model", "7", "--static", "--persist"}, 5000ms, link.toStdString());
    p.form.on_show_settings(); // F2: the list is filled now, with the file's port selected
    EXPECT_EQ(p.settings.port_list->currentIndex(), 1);
    p.settings.ok_clicked();
    ASSERT_TRUE(run_until([&] { return p.s().model == 7; }));
    EXPECT_TRUE(file_bytes().contains(link.toUpper().toUtf8()));
}
