// The link as the operator lives it: PageUp to another controller on the line, the lost-link frame under
// dropped replies, the halt when the line goes away with the way back through "Применить", the line that
// comes back by itself, and the link monitor with the traffic log on a faulty line.
#include "e2e_fixture.h"

#include <QFile>
#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace zenir::e2e {
namespace {

constexpr QRgb kLostFrameGreen = qRgb(90, 131, 71);

// Processor time a process has used so far (user and system), in milliseconds, from its accounting in /proc.
long cpu_ms(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2)); // after the command name
    std::string skip;
    for (int i = 3; i < 14; ++i)
        fields >> skip;
    long utime = 0, stime = 0;
    fields >> utime >> stime;
    return (utime + stime) * 1000L / sysconf(_SC_CLK_TCK);
}

class Link : public E2eTest {
protected:
    static sim::DeviceConfig device(int model, std::uint8_t address = 1) {
        sim::DeviceConfig d;
        d.model = model;
        d.address = address;
        d.frozen = true;
        return d;
    }
};

TEST_F(Link, PageUpGoesToTheNextAddressAndItsModel) {
    start({"--model", "1", "--static", "--second-address", "2", "--second-model", "8"});
    const XWindow first = wait_identified(1);
    ASSERT_FALSE(first.id.empty());
    wait_display(first, 1, expected_display(device(1)));

    ASSERT_TRUE(x.key(first, {"Prior"}));
    const XWindow second = wait_identified(8, 2);
    ASSERT_FALSE(second.id.empty());
    const QImage shot = wait_display(second, 8, expected_display(device(8, 2)));
    save_artifact(QStringLiteral("pageup-address2-model08"), shot);
}

TEST_F(Link, LostLinkFrameAfterTheFifthBadReplyAndGoneWithTheNextGoodOne) {
    // A long time-out (400 ms a bad reply) lets screenshots see between one request and the next.
    start({"--model", "1", "--static", "--drop-every", "1"}, 400);
    sim->process().signal(SIGUSR1); // faults off until the link is up
    const XWindow w = wait_identified(1);
    ASSERT_FALSE(w.id.empty());
    const QImage expected = expected_display(device(1));
    wait_display(w, 1, expected);
    const QRect frame = lost_frame_box(1);
    QImage green(frame.size(), QImage::Format_RGB32);
    green.fill(kLostFrameGreen);

    // Every reply dropped from now on. The first dropped request goes out at once and is counted in `from`;
    // the fifth bad reply is judged when the fifth request after it goes out.
    sim->process().signal(SIGUSR1);
    std::this_thread::sleep_for(50ms);
    const std::size_t from = mark();
    const auto deadline = std::chrono::steady_clock::now() + 6000ms;
    bool shown = false;
    while (!shown && std::chrono::steady_clock::now() < deadline) {
        // Requests may go out while the picture is taken (a busy machine takes longer than the time-out): a
        // frame seen was up by the end of the shot, a frame not seen was still missing at its start.
        const std::size_t before = mark() - from;
        const QImage s = shot(w);
        const std::size_t after = mark() - from;
        shown = differing_pixels(s, frame.topLeft(), green) == 0;
        if (shown) {
            EXPECT_GE(after, 5u) << "the frame came before the fifth bad reply";
            save_artifact(QStringLiteral("model01-lost-link"), s);
        } else {
            ASSERT_LE(before, 6u) << "no frame after the fifth bad reply";
        }
    }
    ASSERT_TRUE(shown) << "no lost-link frame while every reply is dropped";

    sim->process().signal(SIGUSR1); // good replies again
    wait_display(w, 1, expected, 2000ms);
}

TEST_F(Link, HaltWhenTheLineClosesAndRecoveryWithApply) {
    start({"--model", "1", "--static", "--close-after", "20"});
    const XWindow w = wait_identified(1);
    ASSERT_FALSE(w.id.empty());

    const auto box = program->wait_titled(QStringLiteral("Ошибка!"), 8000ms);
    ASSERT_TRUE(box) << "no halt message after the line closed; program output: " << program->output();
    save_artifact(QStringLiteral("halt-message"), x.screenshot().copy(box->rect.united(w.rect)));
    ASSERT_TRUE(sim->process().wait_exit(3000ms)) << "the simulator should have closed its line";

    // The operator closes the message and opens the settings with F2; the controller is back on the same line
    // (now a model 5) and the operator applies the settings. The program may have resumed by itself just
    // before: the apply then runs at the end of a cycle, which a simulator that stays up through a reopen
    // takes as well.
    ASSERT_TRUE(x.key(*box, {"Return"}));
    ASSERT_TRUE(program->wait_gone(QStringLiteral("Ошибка!"), 3000ms));
    ASSERT_TRUE(x.key(w, {"F2"}));
    const auto settings = program->wait_titled(QStringLiteral("Настройки"), 3000ms);
    ASSERT_TRUE(settings) << "F2 did not open the settings";
    sim = std::make_unique<SimRun>(std::vector<std::string>{"--model", "5", "--static", "--persist"}, link(),
                                   log_path(1));
    ASSERT_TRUE(x.click(settings->rect.topLeft() + QPoint(232 + 32, 264 + 12))); // "Применить"

    const XWindow back = wait_identified(5);
    ASSERT_FALSE(back.id.empty()) << "polling did not resume after Применить";
    ASSERT_TRUE(x.click(settings->rect.topLeft() + QPoint(304 + 32, 264 + 12))); // "Назад" closes the dialog
    ASSERT_TRUE(program->wait_gone(QStringLiteral("Настройки"), 3000ms));
    const QImage shot = wait_display(back, 5, expected_display(device(5)));
    save_artifact(QStringLiteral("model05-after-recovery"), shot);
}

TEST_F(Link, MonitorOnF6AndTrafficLogOnAFaultyLine) {
    const QString traffic = work.filePath(QStringLiteral("traffic.log"));
    start({"--model", "10", "--static", "--drop-every", "9", "--bad-crc-every", "13", "--wrong-address-every",
           "17", "--exception-every", "23"},
          100, {"--traffic-log", traffic.toStdString()});
    const XWindow w = wait_identified(10, 1, 15000ms);
    ASSERT_FALSE(w.id.empty());
    ASSERT_TRUE(x.key(w, {"F6"}));
    const auto monitor = program->wait_titled(QStringLiteral("Монитор связи (F6)"), 4000ms);
    ASSERT_TRUE(monitor) << program->output();
    std::this_thread::sleep_for(6000ms); // a few points of the plot, the counters going
    save_artifact(QStringLiteral("link-monitor"), shot(*monitor));
    ASSERT_TRUE(x.key(w, {"F6"}));
    EXPECT_TRUE(program->wait_gone(QStringLiteral("Монитор связи (F6)"), 4000ms));

    // Every request the simulator received is in the log, in order, as the same bytes.
    const std::vector<Request> received = sim->requests();
    QFile log(traffic);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    std::vector<Request> logged;
    QStringList verdicts;
    for (const QByteArray& line : log.readAll().split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        if (words.size() < 3) continue;
        Request bytes;
        for (qsizetype i = 3; i < words.size(); ++i)
            if (words[i].size() == 2)
                bytes.push_back(static_cast<std::uint8_t>(words[i].toUInt(nullptr, 16)));
        if (words[2] == "->")
            logged.push_back(bytes);
        else
            verdicts << QString::fromLatin1(words.last());
    }
    ASSERT_GT(received.size(), 40u);
    ASSERT_GE(logged.size() + 1, received.size()); // the request in flight may be logged and not yet read
    for (std::size_t i = 0; i + 1 < received.size(); ++i)
        ASSERT_EQ(logged[i], received[i]) << "request " << i;
    for (const char* verdict : {"ok", "timeout", "crc", "address", "4"})
        EXPECT_TRUE(verdicts.contains(QLatin1String(verdict))) << verdict;
}

TEST_F(Link, LineThatComesBackIsPolledAgainWithoutAKey) {
    start({"--model", "1", "--static", "--close-after", "20"});
    const XWindow w = wait_identified(1);
    ASSERT_FALSE(w.id.empty());
    const auto box = program->wait_titled(QStringLiteral("Ошибка!"), 8000ms);
    ASSERT_TRUE(box) << "no halt message after the line closed; program output: " << program->output();
    ASSERT_TRUE(sim->process().wait_exit(3000ms)) << "the simulator should have closed its line";

    // The program waits for its line without spinning: a busy loop would use most of a processor.
    const long before = cpu_ms(program->pid());
    std::this_thread::sleep_for(3000ms);
    const long used = cpu_ms(program->pid()) - before;
    EXPECT_LT(used, 600) << "ms of processor time while waiting for the line";
    EXPECT_TRUE(program->wait_titled(QStringLiteral("Ошибка!"), 100ms))
        << "the message is shown once and stays";

    // The controller is back on the same line (now a model 5). No key is pressed.
    sim = std::make_unique<SimRun>(std::vector<std::string>{"--model", "5", "--static", "--persist"}, link(),
                                   log_path(1));
    const XWindow back = wait_identified(5);
    ASSERT_FALSE(back.id.empty()) << "polling did not resume by itself; program output: "
                                  << program->output();
    const QImage shot = wait_display(back, 5, expected_display(device(5)));
    save_artifact(QStringLiteral("model05-after-replug"), shot);
    EXPECT_TRUE(program->wait_gone(QStringLiteral("Ошибка!"), 3000ms));
}

} // namespace
} // namespace zenir::e2e
