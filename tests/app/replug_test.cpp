// A USB adapter's stable link against zenir-sim: chosen from "config", pulled while polling and plugged in
// again under the same name, with polling resumed by itself.
#include "by_id_dir.h"
#include "event_wait.h"
#include "program_fixture.h"
#include "pty_pair.h"
#include "sim_process.h"

#include <QComboBox>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

using namespace zenir;
using namespace zenir::test;
using namespace std::chrono_literals;

namespace {

// Processor time this process has used so far (user and system), in milliseconds.
long cpu_ms() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return (r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1000L +
           (r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1000L;
}

// Runs the event loop for `ms`, sleeping while no event is due (run_for polls, which would be measured).
void sleep_in_event_loop(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

TEST(Replug, PulledAdapterHaltsOnceWaitsQuietlyAndResumesWhenPluggedAgain) {
    ByIdDir by_id;
    const QString link = by_id.path(QStringLiteral("usb-Zenir_RS485_A1B2-if00-port0"));
    auto sim = std::make_unique<sim::SimProcess>(std::vector<std::string>{"--model", "1", "--static"}, 5000ms,
                                                 link.toStdString());
    ProgramDir dir(link.toUpper()); // as the list shows it and the settings writer writes it
    Program p(dir.dir.path());
    p.controller->FormCreate();
    ASSERT_TRUE(p.boxes.errors.isEmpty()) << p.boxes.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(p.boxes.notices.isEmpty()); // the link is listed: no "port not found" notice
    EXPECT_EQ(p.settings.selected_port(), link.toUpper());
    EXPECT_EQ(p.controller->port().opened_path(), link);
    ASSERT_TRUE(run_until([&] { return p.s().model == 1 && !p.lost_frame_visible(); }));

    sim.reset(); // pulled: the line closes and its link goes
    ASSERT_TRUE(run_until([&] { return p.s().link_halted == 1; }));
    EXPECT_EQ(p.boxes.notices, QStringList{QStringLiteral("Ошибка!: ") + kPortErrorText});
    EXPECT_TRUE(p.controller->replug_watch().waiting());
    EXPECT_FALSE(p.controller->port().connected()); // the handle is given up at once

    // Waiting costs next to nothing: a spinning loop would use most of a processor for these three seconds.
    run_for(200);
    const long before = cpu_ms();
    sleep_in_event_loop(3000);
    const long used = cpu_ms() - before;
    EXPECT_LT(used, 300) << "ms of processor time while waiting for the port";
    QLabel* status = p.label("lblInfo");
    EXPECT_TRUE(status->isVisibleTo(&p.form));
    EXPECT_EQ(status->text(), kWaitingForPortText.arg(link.toUpper()));
    EXPECT_EQ(p.boxes.notices.size(), 1);

    // Plugged in again under the same link, now a model 5: polling resumes with identification, no key.
    sim::SimProcess again({"--model", "5", "--static", "--persist"}, 5000ms, link.toStdString());
    ASSERT_TRUE(run_until([&] { return p.s().model == 5 && !p.lost_frame_visible(); }, 8000));
    EXPECT_EQ(p.s().link_halted, 0);
    EXPECT_FALSE(p.controller->replug_watch().waiting());
    EXPECT_EQ(p.boxes.notices.size(), 1);
    EXPECT_TRUE(p.boxes.errors.isEmpty());
    EXPECT_EQ(status->text(), p.s().status_text); // the apply showed the connection summary again
}

TEST(Replug, AdapterMissingAtStartIsAwaitedInsteadOfPollingAnotherPort) {
    ByIdDir by_id;
    const QString link = by_id.path(QStringLiteral("usb-Zenir_RS485_C3D4-if00-port0"));
    PtyPair stranger; // the only port listed: it must not be polled
    qputenv("ZENIR_EXTRA_PORTS", stranger.slave.toLocal8Bit());
    ProgramDir dir(link.toUpper());
    Program p(dir.dir.path());
    p.controller->FormCreate();
    qunsetenv("ZENIR_EXTRA_PORTS");
    EXPECT_EQ(p.boxes.notices,
              QStringList{QStringLiteral("Внимание: ") + kAwaitedPortText.arg(link.toUpper())});
    EXPECT_TRUE(p.boxes.errors.isEmpty());
    EXPECT_TRUE(p.controller->replug_watch().waiting());
    EXPECT_EQ(p.label("lblInfo")->text(), kWaitingForPortText.arg(link.toUpper()));
    EXPECT_EQ(p.settings.port_list->currentIndex(), -1);
    EXPECT_EQ(p.settings.port_list->currentText(), link.toUpper());
    // "Применить" while it is missing: the list does not hold it, so nothing is applied or written and the
    // wait goes on.
    auto file_bytes = [&] {
        QFile f(dir.dir.filePath(QStringLiteral("config")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray before = file_bytes();
    p.settings.apply_clicked();
    EXPECT_EQ(p.boxes.notices.last(), kNoPortCaption + QStringLiteral(": ") + kNoPortText);
    EXPECT_TRUE(p.controller->replug_watch().waiting());
    EXPECT_EQ(file_bytes(), before);

    sim::SimProcess sim({"--model", "7", "--static", "--persist"}, 5000ms, link.toStdString());
    ASSERT_TRUE(run_until([&] { return p.s().model == 7 && !p.lost_frame_visible(); }, 8000));
    EXPECT_EQ(p.controller->port().opened_path(), link);
    EXPECT_TRUE(p.boxes.errors.isEmpty());
    std::uint8_t got[16];
    EXPECT_LE(::read(stranger.master, got, sizeof got), 0) << "a request went to another port";
}

TEST(Replug, PortListIsReadAfreshWhenTheSettingsOpenAndWhileTheyAreOpen) {
    ByIdDir by_id;
    PtyPair line;
    const QString first = by_id.link(QStringLiteral("usb-first-if00-port0"), line.slave).toUpper();
    ProgramDir dir(first);
    Program p(dir.dir.path());
    p.controller->FormCreate();
    QComboBox& box = *p.settings.port_list;
    ASSERT_EQ(p.settings.selected_port(), first);

    PtyPair later_line;
    const QString later = by_id.link(QStringLiteral("usb-later-if00-port0"), later_line.slave).toUpper();
    EXPECT_EQ(box.findText(later), -1);
    p.form.on_show_settings(); // F2
    EXPECT_GE(box.findText(later), 0) << "an adapter plugged in after start is not offered";
    EXPECT_EQ(p.settings.selected_port(), first);

    QFile::remove(by_id.path(QStringLiteral("usb-later-if00-port0")));
    EXPECT_TRUE(run_until([&] { return box.findText(later) < 0; }, 3000))
        << "the list is not read while open";
    EXPECT_EQ(p.settings.selected_port(), first);
    p.settings.hide();
}
