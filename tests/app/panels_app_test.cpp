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
#include <QScreen>
#include <QSettings>
#include <QSpinBox>
#include <array>
#include <gtest/gtest.h>

using namespace zenir;
using namespace zenir::test;
using namespace std::chrono_literals;

namespace {

QByteArray file_bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

// Controllers of models 1, 8 and 2 at addresses 1, 2 and 3 on one line (or the models given); "config"
// polls address 1, and "devices" holds what the test gives.
struct PanelsProgram {
    ProgramDir dir{QString()};
    QString link = dir.dir.filePath(QStringLiteral("line"));
    sim::SimProcess sim;
    Program p{dir.dir.path(), {link.toUpper()}};

    explicit PanelsProgram(const QByteArray& devices, std::vector<std::uint8_t> run_devices = {},
                           const std::array<const char*, 3>& models = {"1:1", "2:8", "3:2"})
        : sim({"--device", models[0], "--device", models[1], "--device", models[2], "--static", "--persist"},
              5000ms, link.toStdString()) {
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

// The frames of the windows given, and whether none covers another and all lie on the main panel's screen.
bool side_by_side_on_the_screen(const std::vector<const QWidget*>& windows) {
    const QRect area = windows.front()->screen()->availableGeometry();
    for (std::size_t i = 0; i < windows.size(); ++i) {
        if (!area.contains(windows[i]->frameGeometry())) return false;
        for (std::size_t j = i + 1; j < windows.size(); ++j)
            if (windows[i]->frameGeometry().intersects(windows[j]->frameGeometry())) return false;
    }
    return true;
}

// The user's own file in a folder of the test's.
struct UserFile {
    QTemporaryDir dir;
    UserFile() { QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path()); }
};

// Models 1, 5 and 9: with the main panel in the middle of the screen the wide one found no room.
TEST(Panels, PanelsOfTheStartLieSideBySideOnTheScreen) {
    UserFile user;
    PanelsProgram run(QByteArray{}, {1, 2, 3}, {"1:1", "2:5", "3:9"});
    ASSERT_TRUE(run.main_polls(1, 1));
    PanelController* second = run.panel(2, 5);
    PanelController* third = run.panel(3, 9);
    ASSERT_TRUE(second && third);
    const std::vector<const QWidget*> panels{&run.p.form, &second->form(), &third->form()};
    EXPECT_TRUE(run_until([&] { return side_by_side_on_the_screen(panels); }, 5000));
}

TEST(Panels, APanelOpenedLaterCoversNeitherPanelsNorTheSearchWindow) {
    UserFile user;
    PanelsProgram run(QByteArray{}, {1, 2, 3});
    ASSERT_TRUE(run.main_polls(1, 1));
    PanelController* second = run.panel(2, 8);
    PanelController* third = run.panel(3, 2);
    ASSERT_TRUE(second && third);
    const std::vector<const QWidget*> panels{&run.p.form, &second->form(), &third->form()};
    ASSERT_TRUE(run_until([&] { return side_by_side_on_the_screen(panels); }, 5000));

    // The search window where the next panel would go beside the third ("Открыть рядом" opens a panel the
    // way Ctrl+N does): the new panel goes beside it, and the panels shown stay where they are.
    std::vector<QPoint> places;
    for (const QWidget* w : panels)
        places.push_back(w->pos());
    run.p.form.keys().FormKeyDown(vk::F7, false);
    QWidget& scan = run.p.controller->scan().window();
    ASSERT_TRUE(scan.isVisible());
    scan.resize(scan.minimumSizeHint());
    scan.move(third->form().frameGeometry().topRight() + QPoint(1, 0));
    QApplication::processEvents();
    ASSERT_TRUE(side_by_side_on_the_screen({&run.p.form, &second->form(), &third->form(), &scan}));
    ASSERT_TRUE(run.p.controller->further_panels().open(4));
    const QWidget& fourth = run.panels().back()->form();
    EXPECT_TRUE(side_by_side_on_the_screen({&run.p.form, &second->form(), &third->form(), &scan, &fourth}));
    for (std::size_t i = 0; i < panels.size(); ++i)
        EXPECT_EQ(panels[i]->pos(), places[i]);
    scan.hide();
}

TEST(Panels, APanelTheOperatorMovedOrScaledOpensThereAgain) {
    UserFile user;
    QPoint main_at, second_at;
    {
        PanelsProgram run("2\r\n");
        ASSERT_TRUE(run.main_polls(1, 1));
        PanelController* second = run.panel(2, 8);
        ASSERT_TRUE(second);
        // The operator drags the main panel by (-40, 30) and the second one to the top left, and enlarges
        // the second one with Ctrl+Plus.
        const auto drag = [](TForm1& form, QPoint by) {
            const QPointF from = QPointF(form.pos()) + QPointF(20, 20);
            form.FormMouseDown(&form, from);
            form.FormMouseMove(&form, from + QPointF(by), QPoint(20, 20));
            form.FormMouseUp();
        };
        QApplication::processEvents();
        drag(run.p.form, {-40, 30});
        TForm1& form = second->form();
        drag(form, QPoint(10, 10) - form.pos());
        QKeyEvent ctrl_plus(QEvent::KeyPress, Qt::Key_Plus, Qt::ControlModifier);
        QApplication::sendEvent(&form, &ctrl_plus);
        ASSERT_EQ(form.scale(), 150);
        QApplication::processEvents();
        main_at = run.p.form.pos();
        second_at = form.pos();
        EXPECT_EQ(second_at, QPoint(10, 10));
        run.p.form.close();
    }
    PanelsProgram run("2\r\n");
    ASSERT_TRUE(run.main_polls(1, 1));
    PanelController* second = run.panel(2, 8);
    ASSERT_TRUE(second);
    QApplication::processEvents();
    EXPECT_EQ(second->form().scale(), 150);
    EXPECT_EQ(second->form().pos(), second_at);
    EXPECT_EQ(run.p.form.pos(), main_at);
}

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

// "devices" lists the main panel's address 1 among sixteen: it is skipped, and the fifteen others open.
TEST(Panels, TheMainPanelsAddressInDevicesTakesNoPlaceOfAFurtherPanel) {
    QByteArray file;
    for (int address = 1; address <= 16; ++address)
        file += QByteArray::number(address) + "\r\n";
    PanelsProgram run(file);
    ASSERT_TRUE(run.main_polls(1, 1));
    EXPECT_TRUE(run_until([&] { return run.panels().size() == 15; }, 5000)) << run.panels().size();
    ASSERT_FALSE(run.panels().empty());
    EXPECT_EQ(run.panels().front()->device().address(), 2);
    EXPECT_EQ(run.panels().back()->device().address(), 16);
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
