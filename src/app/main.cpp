// Program entry: the splash first, then the settings dialog, the main window with its device link and the
// help window; the splash goes once they exist.
#include "command_line.h"
#include "config_location.h"
#include "headless_boxes.h"
#include "main_controller.h"
#include "main_window.h"
#include "message_box.h"
#include "remote_line.h"
#include "remote_panels.h"
#include "replay_export.h"
#include "replay_session.h"
#include "scale_setting.h"
#include "scan_command.h"
#include "settings_dialog.h"
#include "settings_store.h"
#include "sheet_folder.h"
#include "splash_window.h"

#include <QApplication>
#include <cstdio>
#include <memory>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// The command line as the process got it, before any application object exists.
QStringList raw_arguments(int argc, char** argv) {
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    return args;
}

// A Windows program with a window has no console of its own: what it prints goes to the console it was
// started from, if any.
void attach_console() {
#ifdef _WIN32
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        std::freopen("CONOUT$", "w", stdout);
        std::freopen("CONOUT$", "w", stderr);
    }
#endif
}

// Prints help, version or a command-line error.
void print(const zenir::ParsedCommandLine& parsed) {
    attach_console();
    std::FILE* to = parsed.to_stderr ? stderr : stdout;
    std::fputs(parsed.text.toLocal8Bit().constData(), to);
    std::fflush(to);
}

} // namespace

int main(int argc, char** argv) {
    // Help, version and a wrong command line are answered before any window (or display) is needed.
    const auto parsed = zenir::parse_command_line(raw_arguments(argc, argv));
    if (parsed.exit) {
        print(parsed);
        return parsed.exit_code;
    }
    // A bus scan from the command line runs without a window, so it needs no display either.
    if (const zenir::ScanOptions& scan = parsed.options.scan; scan.requested) {
        QCoreApplication app(argc, argv);
        attach_console();
        const QString config = zenir::scan_config_file(QCoreApplication::applicationDirPath(),
                                                       zenir::user_config_dir(), parsed.options.config_file);
        return zenir::scan_command(scan, config, stdout, stderr);
    }
    // The panel is scaled by the program itself, in whole screen pixels per dot (see the scale steps), so the
    // toolkit's own scaling is left off unless the user asks for it.
    if (!qEnvironmentVariableIsSet("QT_ENABLE_HIGHDPI_SCALING")) qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    // An export from a recorded session needs no display either: the panel is drawn offscreen.
    const zenir::ReplayOptions& replay = parsed.options.replay;
    if (replay.exports() && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Without windows no display server is needed: the windows are made offscreen and never shown.
    const bool headless = parsed.options.headless;
    if (headless) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (replay.exports()) {
        attach_console();
        return zenir::replay_export(replay, zenir::glyph_sheet_folder(QCoreApplication::applicationDirPath()),
                                    stderr);
    }
    const zenir::CommandLine options = zenir::parse_command_line(QCoreApplication::arguments()).options;
    // Headless, nothing waits for a click: what a box would say goes to standard error.
    zenir::QtMessageBoxes screen_boxes;
    zenir::HeadlessBoxes headless_boxes(stderr);
    zenir::MessageBoxes& boxes = headless ? static_cast<zenir::MessageBoxes&>(headless_boxes) : screen_boxes;
    if (headless) attach_console();
    // One settings file for the splash and the main window: beside the program, the user's own copy when the
    // program's folder is not writable, or the one named with --config.
    const QString program_dir = QCoreApplication::applicationDirPath();
    const zenir::ConfigLocation config =
        zenir::choose_config_location(program_dir, zenir::user_config_dir(), options.config_file);

    // The panels served to browsers: the access file and the address are settled before anything is shown.
    std::unique_ptr<zenir::RemotePanels> remote;
    if (options.serve.requested) {
        attach_console();
        remote = std::make_unique<zenir::RemotePanels>(options.serve, config.file, stderr);
        if (const QString error = remote->start(); !error.isEmpty()) {
            std::fputs((zenir::kProgramName + QStringLiteral(": ") + error + QLatin1Char('\n'))
                           .toLocal8Bit()
                           .constData(),
                       stderr);
            return 2;
        }
        std::fputs(remote->started_text().toLocal8Bit().constData(), stdout);
        std::fflush(stdout);
        headless_boxes.on_told = [r = remote.get()](const QString& text) { r->tell(text); };
    }

    // A recorded session instead of a line: the panel at the scale the user chose last, and no settings.
    if (!replay.files.isEmpty()) {
        attach_console();
        const int scale = zenir::initial_scale(zenir::SettingsStore(config.file).scale());
        return zenir::run_replay_window(replay, zenir::glyph_sheet_folder(program_dir), scale, stderr);
    }

    std::unique_ptr<zenir::TForm4> settings;
    std::unique_ptr<zenir::TForm1> form;
    {
        auto splash = std::make_unique<zenir::TForm2>(boxes, config.file);
        QApplication::setApplicationName(zenir::kAppTitle);
        if (!headless) {
            splash->show();
            splash->repaint();
            zenir::run_splash(*splash);
        }
        QApplication::setApplicationName(zenir::kAppTitle);

        settings = std::make_unique<zenir::TForm4>();
        form = std::make_unique<zenir::TForm1>();
        auto* controller = new zenir::MainController(*form, *settings, boxes); // owned by the main window
        zenir::SettingsStore& store = controller->store();
        store.set_config_file(config.file);
        form->set_scale(zenir::initial_scale(store.scale()));
        form->on_scale_chosen = [&store](int percent) { store.remember_scale(percent); };
        controller->program_dir = program_dir;
        controller->config_file = config.file;
        controller->config_notice = config.notice;
        controller->run_devices = options.devices;
        if (!options.traffic_log.isEmpty())
            controller->start_traffic_log(options.traffic_log, options.traffic_log_limit());
        controller->FormCreate();
        // The panels served follow the line from its first poll on; they go with the main window.
        if (remote) new zenir::RemoteLine(*remote, *controller, *form);
        splash->hide();
    }
    if (!headless) form->show();
    const int rc = app.exec();
    form.reset();
    return rc;
}
