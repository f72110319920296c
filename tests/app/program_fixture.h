#pragma once
// The program's main window, settings dialog and device link in one test process: a "config" in a temporary
// program directory and the message boxes recorded instead of shown.

#include "main_controller.h"
#include "main_window.h"
#include "recorded_boxes.h"
#include "settings_dialog.h"

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

namespace zenir::test {

// The program's directory with a "config" naming a port and a poll time-out.
struct ProgramDir {
    QTemporaryDir dir;
    explicit ProgramDir(const QString& port, int timeout_ms = 100) {
        QFile f(dir.filePath(QStringLiteral("config")));
        f.open(QIODevice::WriteOnly);
        f.write(QStringLiteral("1\r\n1\r\n%1\r\nbr19200\r\npaEven\r\nsb1\r\n%2")
                    .arg(port)
                    .arg(timeout_ms)
                    .toUtf8());
    }
};

struct Program {
    RecordedBoxes boxes;
    TForm4 settings;
    TForm1 form;
    MainController* controller = new MainController(form, settings, boxes);

    // The system's port list.
    explicit Program(const QString& program_dir) { controller->program_dir = program_dir; }
    // A port list of these names only.
    Program(const QString& program_dir, const QStringList& ports) : Program(program_dir) {
        controller->list_ports = [ports] { return port_entries_of(ports); };
    }
    LinkState& s() { return controller->state(); }
    QLabel* label(const char* name) { return form.findChild<QLabel*>(QLatin1String(name)); }
    bool lost_frame_visible() { return label("Image4")->isVisible(); }
};

} // namespace zenir::test
