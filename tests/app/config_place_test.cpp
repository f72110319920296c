// Where the settings live, with the real serial adapter against zenir-sim: an installed program whose folder
// is not writable keeps (and rewrites) the user's own copy, said once; a settings file named on the command
// line drives the line and takes the rewrites, the program's own "config" untouched.
#include "config_location.h"
#include "event_wait.h"
#include "main_controller.h"
#include "main_window.h"
#include "recorded_boxes.h"
#include "settings_dialog.h"
#include "sim_process.h"
#include "spin_edit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zenir;
using namespace zenir::test;
using namespace std::chrono_literals;

namespace {

QByteArray config_for(const QString& port) {
    return QStringLiteral("1\r\n1\r\n%1\r\nbr19200\r\npaEven\r\nsb1\r\n100").arg(port).toUtf8();
}

void write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The program's start with a chosen settings file, polling the simulator's line.
struct Program {
    RecordedBoxes boxes;
    TForm4 settings;
    TForm1 form;
    MainController* controller = new MainController(form, settings, boxes);

    Program(const QString& program_dir, const ConfigLocation& at, const QString& line) {
        controller->program_dir = program_dir;
        controller->config_file = at.file;
        controller->config_notice = at.notice;
        controller->list_ports = [line] { return port_entries_of({line.toUpper()}); };
        controller->FormCreate();
    }
    bool identified(std::uint8_t model) {
        return run_until([&] { return controller->state().model == model; });
    }
    // Applies a new splash time from the dialog; true once `file` holds it.
    bool apply_splash(int seconds, const QString& file) {
        settings.splash_s_field->setValue(seconds);
        settings.apply_clicked(); // "Применить"
        return run_until([&] { return read(file).startsWith(QByteArray::number(seconds) + "\r\n"); });
    }
};

struct Line {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("line"));
    sim::SimProcess sim{{"--model", "7", "--static", "--persist"}, 5000ms, path.toStdString()};
};

TEST(ConfigPlace, ReadOnlyProgramFolderUsesTheUsersCopySaidOnce) {
    Line line;
    QTemporaryDir root;
    const QString program = root.filePath(QStringLiteral("bin")),
                  user = root.filePath(QStringLiteral("user"));
    ASSERT_TRUE(QDir().mkpath(program));
    const QString beside = QDir(program).filePath(QStringLiteral("config"));
    write(beside, config_for(line.path));
    const auto read_only = [](const QString&) { return false; };

    const ConfigLocation first = choose_config_location(program, user, {}, read_only);
    {
        Program p(program, first, line.path);
        ASSERT_TRUE(p.identified(7)) << p.boxes.errors.join('\n').toStdString();
        const QString own = QDir(user).filePath(QStringLiteral("config"));
        EXPECT_EQ(p.boxes.notices, QStringList{kConfigPlaceCaption + QStringLiteral(": ") +
                                               kConfigPlaceText.arg(QDir::toNativeSeparators(own))});
        EXPECT_TRUE(p.apply_splash(9, own));
        EXPECT_TRUE(p.identified(7));
        EXPECT_TRUE(p.boxes.errors.isEmpty()) << p.boxes.errors.join('\n').toStdString();
    }
    EXPECT_EQ(read(beside), config_for(line.path)) << "the program's own file was rewritten";

    // The next start reads the user's copy as it was left, without a word.
    const ConfigLocation second = choose_config_location(program, user, {}, read_only);
    Program again(program, second, line.path);
    EXPECT_TRUE(again.boxes.notices.isEmpty());
    EXPECT_EQ(again.settings.splash_s_field->value(), 9);
    EXPECT_TRUE(again.identified(7));
}

TEST(ConfigPlace, CommandLineFileDrivesTheLine) {
    Line line;
    QTemporaryDir program, elsewhere;
    const QString beside = program.filePath(QStringLiteral("config"));
    const QByteArray own = config_for(QStringLiteral("NO-SUCH-PORT"));
    write(beside, own);
    const QString named = elsewhere.filePath(QStringLiteral("line2.cfg"));
    write(named, config_for(line.path));

    Program p(program.path(), choose_config_location(program.path(), {}, named), line.path);
    ASSERT_TRUE(p.identified(7)) << p.boxes.errors.join('\n').toStdString();
    EXPECT_TRUE(p.boxes.notices.isEmpty()) << p.boxes.notices.join('\n').toStdString();
    // The caption is the model's and the address only, also with a named settings file; the status line
    // names the port.
    EXPECT_EQ(p.form.windowTitle(), QStringLiteral("Дистанционный экран. ЗЕНИР - Брикс 2. ID=1"));
    EXPECT_TRUE(p.controller->state().status_text.contains(line.path.toUpper()))
        << p.controller->state().status_text.toStdString();
    EXPECT_TRUE(p.apply_splash(4, named));
    EXPECT_EQ(read(beside), own);
}

} // namespace
