// Several controllers on one line, each in a panel of its own: three panels drawn from one simulator line, a
// key in each panel reaching its own controller, a silenced controller's panel framed while the others keep
// polling, Ctrl+N and the scan's "Открыть рядом" opening a panel, and a restart opening the remembered panels
// again.
#include "e2e_fixture.h"

#include <QFile>
#include <csignal>
#include <map>
#include <thread>

namespace zenir::e2e {
namespace {

constexpr QRgb kLostFrameGreen = qRgb(90, 131, 71);

// Room for three panels side by side: the main one in the middle, the others right and left of it.
constexpr QSize kScreen(2400, 1200);

struct Panel {
    int address;
    int model;
    const char* key; // an X key symbol of the panel's keypad
    int coil;        // the coil it writes
};

// Models 1 and 2 have the small six-key panel, model 8 the wide twenty-key panel: side by side they do not
// overlap.
constexpr Panel kPanels[] = {{1, 1, "Up", 28}, {2, 8, "KP_5", 30}, {3, 2, "Down", 29}};

class Devices : public E2eTest {
protected:
    static void SetUpTestSuite() { set_screen_size(kScreen); }

    static sim::DeviceConfig device(const Panel& p) {
        sim::DeviceConfig d;
        d.model = p.model;
        d.address = static_cast<std::uint8_t>(p.address);
        d.frozen = true;
        return d;
    }
    static std::vector<std::string> sim_devices() {
        std::vector<std::string> args{"--static"};
        for (const Panel& p : kPanels)
            args.insert(args.end(), {"--device", std::to_string(p.address) + ":" + std::to_string(p.model)});
        return args;
    }
    // The panel windows of the program's run, one for each of kPanels, each showing its controller's display.
    // The panels once all are identified and drawn. The start's layout is redone as each model's size
    // becomes known, so the windows' places are read again after every panel has been identified, and once
    // more after its display has been drawn there.
    std::vector<XWindow> wait_panels(std::chrono::milliseconds timeout = 12000ms) {
        for (const Panel& p : kPanels)
            if (wait_identified(p.model, p.address, timeout).id.empty()) return {};
        std::vector<XWindow> windows;
        for (const Panel& p : kPanels) {
            const XWindow w = wait_identified(p.model, p.address, timeout);
            if (w.id.empty()) return {};
            wait_display(w, p.model, expected_display(device(p)));
            windows.push_back(wait_identified(p.model, p.address, timeout));
        }
        return windows;
    }
};

TEST_F(Devices, ThreePanelsEachWithItsKeysAndASilentOneFramedWhileTheOthersPoll) {
    std::vector<std::string> sim_args = sim_devices();
    sim_args.insert(sim_args.end(), {"--silence-on-signal", "2"});
    ASSERT_NO_FATAL_FAILURE(start(sim_args, 100, {"--devices", "1,2,3"}));
    const std::vector<XWindow> panels = wait_panels();
    ASSERT_EQ(panels.size(), 3u);
    for (std::size_t i = 0; i < panels.size(); ++i)
        for (std::size_t j = i + 1; j < panels.size(); ++j)
            EXPECT_FALSE(panels[i].rect.intersects(panels[j].rect))
                << "panels " << kPanels[i].address << " and " << kPanels[j].address << " overlap";
    QRect all;
    for (const XWindow& panel : panels)
        all = all.united(panel.rect);
    save_artifact(QStringLiteral("three-panels"), x.screenshot().copy(all));

    // A key in each panel reaches its own controller, and only it.
    for (std::size_t i = 0; i < panels.size(); ++i) {
        const Panel& p = kPanels[i];
        const std::size_t from = mark();
        ASSERT_TRUE(x.key(panels[i], {p.key}));
        const int at = sim->wait_request(
            from, [](const Request& r) { return r.size() > 1 && r[1] == 0x0F; }, 3000ms);
        ASSERT_GE(at, 0) << "no coil write after " << p.key << " in panel " << p.address;
        const auto write = coil_write(sim->requests()[static_cast<std::size_t>(at)], p.address);
        ASSERT_TRUE(write) << "the key of panel " << p.address << " went to another address";
        EXPECT_EQ(write->start, p.coil);
        EXPECT_EQ(write->data, std::vector<std::uint8_t>{1});
    }

    // Device 2 falls silent: its panel shows the lost-link frame, the other two are polled on.
    const Panel& silent = kPanels[1];
    sim->process().signal(SIGUSR2);
    EXPECT_TRUE(wait_filled(panels[1], lost_frame_box(silent.model), kLostFrameGreen, 6000ms))
        << "no lost-link frame on the silent controller's panel";
    std::this_thread::sleep_for(1000ms); // settled in its lost state
    const std::size_t from = mark();
    std::this_thread::sleep_for(2000ms);
    // One reading of the log: an unpaced line logs thousands of requests a second, and reading them takes
    // time.
    const std::vector<Request> logged = sim->requests();
    std::map<int, std::size_t> asked;
    for (std::size_t i = from; i < logged.size(); ++i)
        ++asked[logged[i].empty() ? -1 : logged[i][0]];
    EXPECT_GT(asked[1], 10u);
    EXPECT_GT(asked[3], 10u);
    // Asked after a second, then less and less often while it is lost.
    EXPECT_LE(asked[2], 3u);
    const QImage lost = x.screenshot();
    save_artifact(QStringLiteral("three-panels-one-lost"), lost);
    const QRect frame_1 = lost_frame_box(kPanels[0].model).translated(panels[0].rect.topLeft());
    EXPECT_NE(lost.pixel(frame_1.center()), kLostFrameGreen) << "the frame shows on a panel that answers";

    // It answers again: its panel comes back by itself at its next retry (by now at most 4 s away).
    sim->process().signal(SIGUSR2);
    wait_display(panels[1], silent.model, expected_display(device(silent)), 10000ms);
}

TEST_F(Devices, CtrlNOpensAPanelThatARestartOpensAgain) {
    std::vector<std::string> sim_args = sim_devices();
    sim_args.push_back("--persist"); // one program after the other
    sim = std::make_unique<SimRun>(sim_args, link(), log_path());
    const QString settings = work.filePath(QStringLiteral("line.cfg"));
    write_config(settings, link());
    const std::vector<std::string> args{"--config", settings.toStdString()};
    program = std::make_unique<ProgramRun>(x, link(), QStringLiteral(ZENIR_PROGRAM_PATH), work.path(), args);
    const XWindow main = wait_identified(1, 1, 15000ms);
    ASSERT_FALSE(main.id.empty());

    ASSERT_TRUE(x.key(main, {"ctrl+n"}));
    const auto dialog = program->wait_titled(QStringLiteral("Добавить устройство"), 5000ms);
    ASSERT_TRUE(dialog) << "no dialog on Ctrl+N; program output: " << program->output();
    // The address field has the keyboard with its number selected: typed over, then Enter.
    ASSERT_TRUE(x.key(*dialog, {"3", "Return"}));
    const XWindow third = wait_identified(kPanels[2].model, 3);
    ASSERT_FALSE(third.id.empty());
    wait_display(third, kPanels[2].model, expected_display(device(kPanels[2])));
    EXPECT_FALSE(third.rect.intersects(main.rect));
    EXPECT_TRUE(program->wait_gone(QStringLiteral("Добавить устройство"), 2000ms));

    QFile remembered(work.filePath(QStringLiteral("devices")));
    ASSERT_TRUE(remembered.open(QIODevice::ReadOnly));
    EXPECT_EQ(remembered.readAll(), QByteArray("3\r\n"));
    remembered.close();

    // F5 on the main panel ends the program; the next start opens panel 3 again beside the main one.
    ASSERT_TRUE(x.key(main, {"F5"}));
    EXPECT_TRUE(program->wait_gone([](const XWindow&) { return true; }, 5000ms));
    program = std::make_unique<ProgramRun>(x, link(), QStringLiteral(ZENIR_PROGRAM_PATH), work.path(), args);
    const XWindow again = wait_identified(kPanels[2].model, 3, 15000ms);
    ASSERT_FALSE(again.id.empty());
    EXPECT_FALSE(wait_identified(1, 1).id.empty());

    // F5 on a further panel closes it and forgets it; the main panel polls on.
    ASSERT_TRUE(x.key(again, {"F5"}));
    EXPECT_TRUE(program->wait_gone(main_title(kPanels[2].model, 3), 5000ms));
    ASSERT_TRUE(remembered.open(QIODevice::ReadOnly));
    EXPECT_EQ(remembered.readAll(), QByteArray());
    EXPECT_TRUE(program->running());
}

TEST_F(Devices, OpenBesideInTheScanOpensAFoundDeviceInAPanelOfItsOwn) {
    std::vector<std::string> sim_args = sim_devices();
    sim_args.push_back("--persist"); // the scan opens the line afresh
    ASSERT_NO_FATAL_FAILURE(start(sim_args));
    const XWindow main = wait_identified(1, 1, 15000ms);
    ASSERT_FALSE(main.id.empty());
    ASSERT_TRUE(x.key(main, {"F7"}));
    const auto scan = program->wait_titled(QStringLiteral("Поиск устройств"), 5000ms);
    ASSERT_TRUE(scan) << "no scan window on F7";
    // The keyboard goes from the port through speed and parity to the address range: address 2 only, then
    // "Начать поиск".
    const std::size_t from = mark();
    ASSERT_TRUE(x.key(*scan, {"Tab", "Tab", "Tab", "2", "Tab", "2", "Tab", "space"}));
    // The scan is over once the main panel is polled again after the scan's request to address 2.
    const auto to = [](int address) {
        return [address](const Request& r) { return !r.empty() && r[0] == address; };
    };
    const int asked = sim->wait_request(from, to(2), 5000ms);
    ASSERT_GE(asked, 0) << "the scan asked nothing";
    ASSERT_GE(sim->wait_request(static_cast<std::size_t>(asked) + 1, to(1), 5000ms), 0)
        << "polling did not resume";
    std::this_thread::sleep_for(300ms);
    save_artifact(QStringLiteral("scan-window"), shot(*scan));
    // The keyboard is in the list of devices found: the first one selected, then past "Подключить" to
    // "Открыть рядом".
    ASSERT_TRUE(x.key(*scan, {"Down", "Tab", "Tab", "space"}));
    const XWindow second = wait_identified(kPanels[1].model, 2);
    ASSERT_FALSE(second.id.empty()) << "no panel for the device found";
    wait_display(second, kPanels[1].model, expected_display(device(kPanels[1])));
    EXPECT_FALSE(second.rect.intersects(main.rect));
    EXPECT_FALSE(wait_identified(1, 1).id.empty()) << "the main panel left its controller";
}

} // namespace
} // namespace zenir::e2e
