// "Поиск устройств" in the running program, offscreen, against zenir-sim with two devices on one line:
// polling pauses for the scan and resumes with the settings in use; "Подключить" applies a found device as
// "Применить" does.
#include "by_id_dir.h"
#include "event_wait.h"
#include "key_input.h"
#include "main_controller.h"
#include "main_window.h"
#include "program_fixture.h"
#include "settings_dialog.h"
#include "sim_process.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace zenir;
using namespace zenir::test;
using namespace std::chrono_literals;

namespace {

// The program polling a line with a model-5 device at address 17 and a model-10 device at address 3 (or the
// devices `sim_args` name, polled at `address`); the simulator keeps serving while the port is reopened.
struct ScanProgram {
    QTemporaryDir dir;
    QString link = dir.filePath(QStringLiteral("line"));
    sim::SimProcess sim;
    RecordedBoxes boxes;
    TForm4 settings;
    TForm1 form;
    MainController* controller = new MainController(form, settings, boxes);

    explicit ScanProgram(std::vector<std::string> sim_args = {"--model", "5", "--address", "17",
                                                              "--second-address", "3", "--second-model", "10",
                                                              "--static"},
                         int address = 17)
        : sim(
              [&] {
                  sim_args.push_back("--persist");
                  return sim_args;
              }(),
              5000ms, link.toStdString()) {
        QFile f(dir.filePath(QStringLiteral("config")));
        f.open(QIODevice::WriteOnly);
        f.write(QStringLiteral("1\r\n%2\r\n%1\r\nbr19200\r\npaEven\r\nsb1\r\n100")
                    .arg(link)
                    .arg(address)
                    .toUtf8());
        f.close();
        controller->program_dir = dir.path();
        const QStringList ports{link.toUpper()};
        controller->list_ports = [ports] { return port_entries_of(ports); };
        controller->FormCreate();
    }
    LinkState& s() { return controller->state(); }
    ScanWindow& window() { return controller->scan().window(); }
    bool polls(std::uint8_t address, std::uint8_t model) {
        return run_until([&] { return s().dev_id == address && s().model == model && !s().need_ident; },
                         10000);
    }
    // F7, a range of addresses, Start.
    void start_scan(int first, int last, int margin_ms) {
        form.keys().FormKeyDown(vk::F7, false);
        window().first_address->setValue(first);
        window().last_address->setValue(last);
        window().margin_ms = margin_ms;
        window().start_button->click();
    }
};

} // namespace

TEST(ScanWindow, F7ScansTheLinePausingPollingAndConnectAppliesAFoundDevice) {
    ScanProgram p;
    ASSERT_TRUE(p.polls(17, 5));

    p.form.keys().FormKeyDown(vk::F7, false);
    ASSERT_TRUE(p.window().isVisible());
    EXPECT_EQ(p.window().windowTitle(), QStringLiteral("Поиск устройств"));
    // The settings in use are offered.
    EXPECT_EQ(p.window().port_box->currentText(), p.link.toUpper());
    EXPECT_EQ(p.window().speed_box->currentText(), QStringLiteral("19200"));
    EXPECT_EQ(p.window().parity_box->currentText(), QStringLiteral("Четный"));

    p.start_scan(1, 20, 400);
    EXPECT_TRUE(p.controller->cycle().paused());
    EXPECT_FALSE(p.controller->timer1().isActive());
    EXPECT_FALSE(p.window().start_button->isEnabled());
    ASSERT_TRUE(run_until([&] { return !p.controller->scan().scanning(); }, 30000));

    QTreeWidget* list = p.window().device_list;
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("3"));
    EXPECT_EQ(list->topLevelItem(0)->text(1), QStringLiteral("ЗЕНИР - Эвран (10)"));
    EXPECT_EQ(list->topLevelItem(1)->text(0), QStringLiteral("17"));
    EXPECT_EQ(list->topLevelItem(1)->text(1), QStringLiteral("ЗЕНИР - Тарлон 2 (5)"));
    EXPECT_EQ(list->topLevelItem(1)->text(4), QStringLiteral("8E1"));
    EXPECT_EQ(p.window().progress_bar->value(), p.window().progress_bar->maximum());

    // Polling resumes with the settings in use: the same device is identified anew.
    EXPECT_FALSE(p.controller->cycle().paused());
    EXPECT_EQ(p.controller->port().line().baud, BaudRate::br19200);
    ASSERT_TRUE(p.polls(17, 5));

    // Double-click on the model-10 device: its settings are applied and written to "config".
    emit list->itemDoubleClicked(list->topLevelItem(0), 0);
    ASSERT_TRUE(p.polls(3, 10));
    EXPECT_EQ(p.settings.address_field->value(), 3);
    QFile config(p.dir.filePath(QStringLiteral("config")));
    ASSERT_TRUE(config.open(QIODevice::ReadOnly));
    EXPECT_EQ(config.readAll().split('\n').value(1), QByteArray("3\r"));
    EXPECT_TRUE(p.boxes.errors.isEmpty()) << p.boxes.errors.join(QLatin1Char('\n')).toStdString();
}

// "Открыть рядом": the selected device gets a panel of its own on the line in use; the main panel keeps its
// controller and "config" its address.
TEST(ScanWindow, OpenBesideOpensASelectedDeviceInAPanelOfItsOwn) {
    ScanProgram p;
    ASSERT_TRUE(p.polls(17, 5));
    p.start_scan(1, 20, 100);
    ASSERT_TRUE(run_until([&] { return !p.controller->scan().scanning(); }, 30000));
    QTreeWidget* list = p.window().device_list;
    ASSERT_EQ(list->topLevelItemCount(), 2);
    list->setCurrentItem(list->topLevelItem(0)); // address 3
    list->topLevelItem(1)->setSelected(false);   // 17 is shown by the main panel
    p.window().open_beside_button->click();
    const auto panels = [&] { return p.controller->further_panels().panels(); };
    ASSERT_TRUE(run_until(
        [&] {
            return panels().size() == 1 && panels()[0]->device().state().model == 10 &&
                   !panels()[0]->device().state().need_ident;
        },
        10000));
    EXPECT_EQ(panels()[0]->device().address(), 3);
    ASSERT_TRUE(p.polls(17, 5));
    // The main panel's controller is never opened twice.
    list->topLevelItem(1)->setSelected(true);
    p.window().open_beside_button->click();
    EXPECT_EQ(panels().size(), 1u);
    QFile config(p.dir.filePath(QStringLiteral("config")));
    ASSERT_TRUE(config.open(QIODevice::ReadOnly));
    EXPECT_EQ(config.readAll().split('\n').value(1), QByteArray("17\r"));
}

// A scan started while a page of model 9 is on its way (141 ms on a line paced at 19200 bit/s) waits for the
// line to settle: the page is not taken for the first address's answer, and the device is found.
TEST(ScanWindow, TheScanFindsTheDeviceWhosePollItInterrupted) {
    ScanProgram p({"--model", "9", "--static", "--baud", "19200"}, 1);
    ASSERT_TRUE(p.polls(1, 9));
    ASSERT_TRUE(run_until([&] { return p.s().poll_step == 2 && p.controller->timer1().isActive(); }, 5000));
    p.start_scan(1, 2, 100);
    ASSERT_TRUE(run_until([&] { return !p.controller->scan().scanning(); }, 10000));
    QTreeWidget* list = p.window().device_list;
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("1"));
    EXPECT_EQ(p.controller->scan().scanner().progress().garbled, 0);
    ASSERT_TRUE(p.polls(1, 9));
    EXPECT_TRUE(p.boxes.errors.isEmpty()) << p.boxes.errors.join(QLatin1Char('\n')).toStdString();
}

TEST(ScanWindow, CancelStopsWithinOneAddressAndPollingResumes) {
    ScanProgram p;
    ASSERT_TRUE(p.polls(17, 5));
    p.start_scan(1, 247, 300);
    ASSERT_TRUE(run_until([&] { return p.controller->scan().scanner().progress().asked >= 1; }, 10000));
    p.window().cancel_button->click();
    EXPECT_FALSE(p.controller->scan().scanning());
    const int asked = p.controller->scan().scanner().progress().asked;
    EXPECT_LT(asked, 247);
    EXPECT_TRUE(p.window().start_button->isEnabled());
    ASSERT_TRUE(p.polls(17, 5));
    EXPECT_EQ(p.controller->scan().scanner().progress().asked, asked);
    EXPECT_TRUE(p.boxes.errors.isEmpty());
}

TEST(ScanWindow, AWaitForAMissingAdapterRestsDuringAScanAndGoesOnAfterIt) {
    ByIdDir by_id;
    const QString awaited = by_id.path(QStringLiteral("usb-Zenir_RS485_E5F6-if00-port0")).toUpper();
    QTemporaryDir lines;
    const QString other = lines.filePath(QStringLiteral("line"));
    sim::SimProcess sim({"--model", "2", "--address", "4", "--static", "--persist"}, 5000ms,
                        other.toStdString());
    qputenv("ZENIR_EXTRA_PORTS", other.toLocal8Bit());
    ProgramDir dir(awaited);
    Program p(dir.dir.path());
    p.controller->FormCreate();
    ASSERT_TRUE(p.controller->replug_watch().waiting());

    p.form.keys().FormKeyDown(vk::F7, false);
    ScanWindow& window = p.controller->scan().window();
    const int other_entry = window.port_box->findText(other.toUpper());
    qunsetenv("ZENIR_EXTRA_PORTS");
    ASSERT_GE(other_entry, 0);
    window.port_box->setCurrentIndex(other_entry);
    window.first_address->setValue(3);
    window.last_address->setValue(5);
    window.margin_ms = 400;
    window.start_button->click();
    EXPECT_TRUE(p.controller->scan().scanning());
    EXPECT_FALSE(p.controller->replug_watch().waiting());
    ASSERT_TRUE(run_until([&] { return !p.controller->scan().scanning(); }, 20000));

    ASSERT_EQ(window.device_list->topLevelItemCount(), 1);
    EXPECT_EQ(window.device_list->topLevelItem(0)->text(0), QStringLiteral("4"));
    // The adapter in use is still missing: it is waited for again, without an error box.
    EXPECT_EQ(p.controller->port().line().port, awaited);
    EXPECT_TRUE(p.controller->replug_watch().waiting());
    EXPECT_EQ(p.label("lblInfo")->text(), kWaitingForPortText.arg(awaited));
    EXPECT_TRUE(p.boxes.errors.isEmpty()) << p.boxes.errors.join(QLatin1Char('\n')).toStdString();
}

// A network entry that cannot connect ends the scan at once with the reason, in the window and in the error
// message; polling then goes on with the settings in use.
TEST(ScanWindow, ANetworkEntryThatCannotConnectEndsTheScanWithTheReason) {
    ScanProgram p;
    ASSERT_TRUE(p.polls(17, 5));
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const QString endpoint = QStringLiteral("127.0.0.1:%1").arg(probe.serverPort());
    probe.close();
    ScanPlan plan;
    plan.port = QStringLiteral("TCP:") + endpoint;
    plan.lines = {LineSetting{}};
    plan.line_settings_apply = false;
    p.form.keys().FormKeyDown(vk::F7, false);
    p.controller->scan().start(plan);
    ASSERT_TRUE(run_until([&] { return !p.controller->scan().scanning(); }, 10000));
    const QString reason = QStringLiteral("Нет соединения с ") + endpoint;
    EXPECT_EQ(p.window().progress_label->text(), reason);
    EXPECT_EQ(p.boxes.errors, QStringList{reason});
    EXPECT_TRUE(p.polls(17, 5));
}
