// The program's panels in one process against zenir-sim with three controllers on one line: the remembered
// panels open at start, each panel's hot keys act on its own controller (PageUp/PageDown, F2 with its
// address, F5 closing and forgetting it), Ctrl+N asks for another one, and --devices stands in for the
// files for one run.
#include "event_wait.h"
#include "key_input.h"
#include "program_fixture.h"
#include "sim_process.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <gtest/gtest.h>

using namespace zenir;
using namespace zenir::test;
using namespace std::chrono_literals;

namespace {

QByteArray file_bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

// Controllers of models 1, 8 and 2 at addresses 1, 2 and 3 on one line; "config" polls address 1, and
// "devices" holds what the test gives.
struct PanelsProgram {
    ProgramDir dir{QString()};
    QString link = dir.dir.filePath(QStringLiteral("line"));
    sim::SimProcess sim{{"--device", "1:1", "--device", "2:8", "--device", "3:2", "--static", "--persist"},
                        5000ms,
                        link.toStdString()};
    Program p{dir.dir.path(), {link.toUpper()}};

    explicit PanelsProgram(const QByteArray& devices, std::vector<std::uint8_t> run_devices = {}) {
        QFile config(path("config"));
        config.open(QIODevice::WriteOnly);
        config.write(QStringLiteral("1\r\n1\r\n%1\r\nbr19200\r\npaEven\r\nsb1\r\n100").arg(link).toUtf8());
        config.close();
        if (!devices.isNull()) {
            QFile f(path("devices"));
            f.open(QIODevice::WriteOnly);
            f.write(devices);
        }
        p.controller->run_devices = std::move(run_devices);
        p.controller->FormCreate();
        p.form.show();
    }
    QString path(const char* name) const { return dir.dir.filePath(QLatin1String(name)); }
    std::vector<PanelController*> panels() { return p.controller->further_panels().panels(); }
    // The further panel polling `address` with an identified `model`.
    PanelController* panel(std::uint8_t address, std::uint8_t model) {
        PanelController* found = nullptr;
        run_until(
            [&] {
                for (PanelController* c : panels()) {
                    const LinkState& s = c->device().state();
                    if (s.dev_id == address && s.model == model && !s.need_ident) found = c;
                }
                return found != nullptr;
            },
            10000);
        return found;
    }
    bool main_polls(std::uint8_t address, std::uint8_t model) {
        return run_until([&] { return p.s().dev_id == address && p.s().model == model && !p.s().need_ident; },
                         10000);
    }
};

TEST(Panels, RememberedPanelsOpenAndEachPanelsHotKeysActOnItsOwnController) {
    PanelsProgram run("junk\r\n2\r\n3\r\n2\r\n");
    ASSERT_TRUE(run.main_polls(1, 1));
    PanelController* second = run.panel(2, 8);
    PanelController* third = run.panel(3, 2);
    ASSERT_TRUE(second && third) << "remembered panels not polled";
    EXPECT_EQ(run.panels().size(), 2u);
    EXPECT_EQ(third->form().windowTitle(), QStringLiteral("Дистанционный экран. ЗЕНИР - Ворса. ID=3"));
    EXPECT_TRUE(third->form().isVisible());

    // PageDown from 2 steps over the main panel's 1; PageUp from 247 over it again, back to 2.
    second->form().keys().FormKeyDown(vk::Next, false);
    EXPECT_EQ(second->device().address(), 247);
    second->form().keys().FormKeyDown(vk::Prior, false);
    EXPECT_EQ(second->device().address(), 2);
    ASSERT_TRUE(run.panel(2, 8));
    EXPECT_EQ(run.p.s().dev_id, 1);

    // F2 on panel 3: the line's settings with its address. An address another panel shows is refused; an
    // other one is put into use for that panel and remembered, "config" keeps the main panel's.
    third->form().keys().FormKeyDown(vk::F2, false);
    ASSERT_TRUE(run.p.settings.isVisible());
    EXPECT_EQ(run.p.settings.shown().config.address, 3);
    Settings wanted = run.p.settings.shown();
    wanted.config.address = 2;
    emit run.p.settings.applied(wanted);
    EXPECT_EQ(run.p.boxes.notices,
              QStringList{QStringLiteral("Внимание: Устройство с адресом 2 уже показано")});
    EXPECT_EQ(third->device().address(), 3);
    wanted.config.address = 1;
    run.p.settings.edit(wanted);
    emit run.p.settings.applied(wanted);
    EXPECT_EQ(run.p.boxes.notices.size(), 2);
    wanted.config.address = 3;
    run.p.settings.edit(wanted);
    run.p.form.keys().FormKeyDown(vk::F2, false); // F2 on the main panel shows its own address
    EXPECT_EQ(run.p.settings.shown().config.address, 1);
    third->form().keys().FormKeyDown(vk::F2, false);
    wanted = run.p.settings.shown();
    wanted.config.address = 9;
    emit run.p.settings.applied(wanted);
    ASSERT_TRUE(run_until([&] { return third->device().state().dev_id == 9; }, 5000));
    EXPECT_EQ(file_bytes(run.path("devices")), QByteArray("2\r\n9\r\n"));
    EXPECT_EQ(file_bytes(run.path("config")).split('\n').value(1), QByteArray("1\r"));
    ASSERT_TRUE(run.main_polls(1, 1));

    // F5 on a further panel closes it and forgets it; the others poll on.
    second->form().keys().FormKeyDown(vk::F5, false);
    EXPECT_EQ(run.panels().size(), 1u);
    EXPECT_EQ(file_bytes(run.path("devices")), QByteArray("9\r\n"));
    EXPECT_TRUE(run.p.controller->session().address_in_use(9));
    EXPECT_FALSE(run.p.controller->session().address_in_use(2));
    ASSERT_TRUE(run.main_polls(1, 1));
    EXPECT_TRUE(run.p.boxes.errors.isEmpty()) << run.p.boxes.errors.join(QLatin1Char('\n')).toStdString();

    // The program ends: the panels close and stay remembered.
    run.p.form.close();
    EXPECT_TRUE(run.panels().empty());
    EXPECT_EQ(file_bytes(run.path("devices")), QByteArray("9\r\n"));
}

TEST(Panels, CtrlNOpensAPanelForAnAddressNoPanelShows) {
    PanelsProgram run(QByteArray{});
    ASSERT_TRUE(run.main_polls(1, 1));
    EXPECT_TRUE(run.panels().empty());

    QKeyEvent ctrl_n(QEvent::KeyPress, Qt::Key_N, Qt::ControlModifier);
    QApplication::sendEvent(&run.p.form, &ctrl_n);
    AddDeviceDialog& dialog = run.p.controller->add_device_dialog();
    ASSERT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.address->value(), 2); // the next address no panel shows
    dialog.address->setValue(1);
    dialog.open_button->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.message->text(), QStringLiteral("Устройство с адресом 1 уже показано"));
    dialog.address->setValue(3);
    dialog.open_button->click();
    EXPECT_FALSE(dialog.isVisible());
    PanelController* third = run.panel(3, 2);
    ASSERT_TRUE(third);
    EXPECT_EQ(file_bytes(run.path("devices")), QByteArray("3\r\n"));
    // Beside the main panel, not over it.
    EXPECT_FALSE(third->form().frameGeometry().intersects(run.p.form.frameGeometry()));

    // Ctrl+N on panel 3 suggests the address after its own.
    QApplication::sendEvent(&third->form(), &ctrl_n);
    EXPECT_EQ(dialog.address->value(), 4);
    dialog.reject();
}

TEST(Panels, DevicesFromTheCommandLineStandInForTheFilesForOneRun) {
    PanelsProgram run("3\r\n", {2, 1});
    ASSERT_TRUE(run.main_polls(2, 8));
    PanelController* first = run.panel(1, 1);
    ASSERT_TRUE(first);
    EXPECT_EQ(run.panels().size(), 1u);
    first->form().keys().FormKeyDown(vk::F5, false);
    EXPECT_TRUE(run.panels().empty());
    EXPECT_EQ(file_bytes(run.path("devices")), QByteArray("3\r\n"));
    EXPECT_EQ(file_bytes(run.path("config")).split('\n').value(1), QByteArray("1\r"));
}

} // namespace
