// The program on a user's desktop. As users install it: `cmake --install` into a fresh prefix, started by its
// menu entry's command from another folder against the simulator, its desktop entry and metainfo checked by
// the freedesktop validators; the Debian package that CPack makes from the same install, with its contents
// and dependencies. Several instances at once, each with its own settings file and line.
#include "e2e_fixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <thread>

#ifndef ZENIR_PROGRAM_PATH
#error "ZENIR_PROGRAM_PATH"
#endif

namespace zenir::e2e {
namespace {

// Runs a shell command line (standard error joined to standard output).
RunResult shell(const QString& command, std::chrono::milliseconds timeout = 120s) {
    return run_command({"/bin/sh", "-c", (command + QStringLiteral(" 2>&1")).toStdString()}, {}, timeout);
}

QString quoted(const QString& path) {
    return QLatin1Char('\'') + path + QLatin1Char('\'');
}

// What an install puts where, relative to the prefix.
const char* const kInstalledFiles[] = {
    "bin/zenir-screen",
    "share/zenir-screen/symbols.bmp",
    "share/zenir-screen/Sym_zbx4.bmp",
    "share/applications/ru.zenir.screen.desktop",
    "share/icons/hicolor/scalable/apps/zenir-screen.svg",
    "share/metainfo/ru.zenir.screen.metainfo.xml",
    "share/doc/zenir-screen/copyright",
    "share/man/man1/zenir-screen.1.gz",
};

class Install : public E2eTest {
protected:
    void SetUp() override {
#ifdef ZENIR_NO_INSTALL_TOOLS
        GTEST_SKIP()
            << "desktop-file-validate, appstreamcli or dpkg-deb is missing (scripts/install-deps.sh)";
#endif
    }
};

TEST_F(Install, InstalledProgramRunsFromItsMenuEntryInAnotherFolder) {
    const QString prefix = work.filePath(QStringLiteral("prefix"));
    const RunResult installed = shell(
        QStringLiteral(ZENIR_CMAKE_COMMAND " --install " ZENIR_BINARY_DIR " --prefix ") + quoted(prefix));
    ASSERT_EQ(installed.status, 0) << installed.out;
    for (const char* file : kInstalledFiles)
        EXPECT_TRUE(QFileInfo(QDir(prefix).filePath(QLatin1String(file))).isFile()) << file;

    const QString desktop =
        QDir(prefix).filePath(QStringLiteral("share/applications/ru.zenir.screen.desktop"));
    const RunResult entry = shell(QStringLiteral("desktop-file-validate ") + quoted(desktop));
    EXPECT_EQ(entry.status, 0) << entry.out;
    EXPECT_EQ(entry.out, "") << "warnings from desktop-file-validate";
    const RunResult metainfo =
        shell(QStringLiteral("appstreamcli validate --no-net ") +
              quoted(QDir(prefix).filePath(QStringLiteral("share/metainfo/ru.zenir.screen.metainfo.xml"))));
    EXPECT_EQ(metainfo.status, 0) << metainfo.out;

    // The menu entry's command names the installed program by its bare name, as found on the search path.
    QFile file(desktop);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto exec = QRegularExpression(QStringLiteral("^Exec=(\\S+)"), QRegularExpression::MultilineOption)
                          .match(QString::fromUtf8(file.readAll()));
    ASSERT_TRUE(exec.hasMatch());
    const QString installed_program = QDir(prefix).filePath(QStringLiteral("bin/") + exec.captured(1));
    ASSERT_TRUE(QFileInfo(installed_program).isExecutable()) << installed_program.toStdString();

    // Settings beside the installed program; neither glyph sheets nor settings in the working folder.
    sim = std::make_unique<SimRun>(std::vector<std::string>{"--model", "1", "--static"}, link(), log_path());
    write_config(QDir(prefix).filePath(QStringLiteral("bin/config")), link());
    const QString elsewhere = work.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    program =
        std::make_unique<ProgramRun>(x, link(), installed_program, elsewhere, std::vector<std::string>{});

    const XWindow main = wait_identified(1);
    ASSERT_FALSE(main.id.empty());
    sim::DeviceConfig device;
    device.model = 1;
    device.frozen = true;
    wait_display(main, 1, expected_display(device)); // drawn with the installed glyph sheets
    EXPECT_TRUE(QDir(elsewhere).isEmpty()) << "the program wrote into its working folder";
}

TEST_F(Install, DebianPackageHoldsTheProgramAndNamesItsLibraries) {
    const QString out = work.filePath(QStringLiteral("package"));
    const RunResult made = shell(
        QStringLiteral(ZENIR_CPACK_COMMAND " -G DEB --config " ZENIR_BINARY_DIR "/CPackConfig.cmake -B ") +
            quoted(out),
        240s);
    ASSERT_EQ(made.status, 0) << made.out;
    const QStringList debs = QDir(out).entryList({QStringLiteral("*.deb")}, QDir::Files);
    ASSERT_EQ(debs.size(), 1) << made.out;
    const QString deb = QDir(out).filePath(debs[0]);

    const RunResult contents = shell(QStringLiteral("dpkg-deb -c ") + quoted(deb));
    ASSERT_EQ(contents.status, 0) << contents.out;
    for (const char* file : kInstalledFiles)
        EXPECT_NE(contents.out.find(std::string(" ./usr/") + file + "\n"), std::string::npos) << file;
    EXPECT_EQ(contents.out.find("zenir-sim"), std::string::npos) << "test tools in the package";

    const RunResult depends =
        shell(QStringLiteral("dpkg-deb -f ") + quoted(deb) + QStringLiteral(" Depends"));
    ASSERT_EQ(depends.status, 0) << depends.out;
    for (const char* library : {"libc6", "libqt6core6", "libqt6gui6", "libqt6widgets6", "libqt6serialport6"})
        EXPECT_NE(depends.out.find(library), std::string::npos) << library << " missing in: " << depends.out;
    // Each package named once.
    QStringList named;
    for (const QString& d : QString::fromStdString(depends.out).split(QLatin1Char(','), Qt::SkipEmptyParts))
        named << d.trimmed().section(QLatin1Char(' '), 0, 0);
    EXPECT_EQ(named.size(), QSet<QString>(named.begin(), named.end()).size()) << depends.out;
    const RunResult maintainer =
        shell(QStringLiteral("dpkg-deb -f ") + quoted(deb) + QStringLiteral(" Maintainer"));
    EXPECT_EQ(maintainer.out.find("localhost"), std::string::npos) << maintainer.out;

    // Unpacked as the package manager would, the program runs without the build tree.
    const QString root = work.filePath(QStringLiteral("root"));
    const RunResult unpacked =
        shell(QStringLiteral("dpkg-deb -x ") + quoted(deb) + QLatin1Char(' ') + quoted(root));
    ASSERT_EQ(unpacked.status, 0) << unpacked.out;
    const RunResult version = shell(quoted(QDir(root).filePath(QStringLiteral("usr/bin/zenir-screen"))) +
                                    QStringLiteral(" --version"));
    EXPECT_EQ(version.status, 0) << version.out;
    EXPECT_EQ(version.out, "zenir-screen " ZENIR_VERSION "\n");
    // "man zenir-screen" after installing: the packaged page reads as a manual page of this version that
    // names the program's options.
    const RunResult page =
        shell(QStringLiteral("MANWIDTH=100 man -l ") +
              quoted(QDir(root).filePath(QStringLiteral("usr/share/man/man1/zenir-screen.1.gz"))));
    EXPECT_EQ(page.status, 0) << page.out;
    for (const char* text : {"zenir-screen - the front panel", "--traffic-log FILE", "--replay FILE",
                             "zenir-screen " ZENIR_VERSION})
        EXPECT_NE(page.out.find(text), std::string::npos) << text << " missing in:\n" << page.out;
    // The copyright file is machine-readable: the format line, then paragraphs whose every license is
    // spelt out.
    QFile copyright(QDir(root).filePath(QStringLiteral("usr/share/doc/zenir-screen/copyright")));
    ASSERT_TRUE(copyright.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(copyright.readAll());
    EXPECT_TRUE(text.startsWith(
        QStringLiteral("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nFiles: *\n")));
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (!line.startsWith(QStringLiteral("License: ")) || line.contains(QStringLiteral("public-domain")))
            continue;
        EXPECT_TRUE(text.contains(QStringLiteral("\n\n") + line + QLatin1Char('\n'))) << line.toStdString();
    }
}

// Two instances, each started with its own settings file, poll two simulated controllers on two lines; each
// caption is exactly its model's caption and address, and neither touches the other's file.
TEST_F(E2eTest, TwoInstancesEachWithItsOwnSettingsFile) {
    const std::string line_a = work.filePath(QStringLiteral("line-a")).toStdString();
    const std::string line_b = work.filePath(QStringLiteral("line-b")).toStdString();
    SimRun sim_a({"--model", "1", "--static"}, line_a, log_path(1));
    SimRun sim_b({"--model", "7", "--static"}, line_b, log_path(2));
    const QString file_a = work.filePath(QStringLiteral("boiler.cfg")),
                  file_b = work.filePath(QStringLiteral("pump.cfg"));
    write_config(file_a, line_a);
    write_config(file_b, line_b, 150);
    QFile original(file_b);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray bytes_b = original.readAll();

    ProgramRun a(x, line_a, QStringLiteral(ZENIR_PROGRAM_PATH), work.path(),
                 {"--config", file_a.toStdString()});
    ProgramRun b(x, line_b, QStringLiteral(ZENIR_PROGRAM_PATH), work.path(),
                 {"--config", file_b.toStdString()});
    EXPECT_TRUE(a.wait_main(main_title(1), model_facts(1).client, 15000ms)) << a.output();
    EXPECT_TRUE(b.wait_main(main_title(7), model_facts(7).client, 15000ms)) << b.output();
    EXPECT_FALSE(sim_a.requests().empty());
    EXPECT_FALSE(sim_b.requests().empty());
    QFile after(file_b);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), bytes_b);
}

// At 200 % (the user's remembered choice) the display shows the 100 % drawing with every pixel doubled
// exactly, and a click at a key's doubled place sends that key; Ctrl+Minus steps down and is remembered.
TEST_F(E2eTest, DoubledPanelShowsEveryDotDoubledAndClicksAtScaledPlaces) {
    sim = std::make_unique<SimRun>(std::vector<std::string>{"--model", "1", "--static"}, link(), log_path());
    const QString xdg = work.filePath(QStringLiteral("xdg"));
    const QString ini = QDir(xdg).filePath(QStringLiteral("zenir-screen/zenir-screen.ini"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(ini).path()));
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[panel]\nscale=200\n");
    }
    const QString settings = work.filePath(QStringLiteral("line.cfg"));
    write_config(settings, link());
    program = std::make_unique<ProgramRun>(
        x, link(), QStringLiteral(ZENIR_PROGRAM_PATH), work.path(),
        std::vector<std::string>{"--config", settings.toStdString()},
        std::map<std::string, std::string>{{"XDG_CONFIG_HOME", xdg.toStdString()}});
    const auto main = program->wait_main(main_title(1), QSize(1008, 928), 15000ms);
    if (!main) {
        std::string seen;
        for (const XWindow& v : x.windows_of(program->pid()))
            seen += "[" + v.title.toStdString() + " " + std::to_string(v.rect.width()) + "x" +
                    std::to_string(v.rect.height()) + "] ";
        FAIL() << "no doubled main window; windows: " << seen << "; output: " << program->output();
    }

    sim::DeviceConfig device;
    device.model = 1;
    device.frozen = true;
    const QImage drawing = expected_display(device).convertToFormat(QImage::Format_RGB32);
    QImage doubled(drawing.size() * 2, QImage::Format_RGB32);
    for (int y = 0; y < doubled.height(); ++y)
        for (int x = 0; x < doubled.width(); ++x)
            doubled.setPixel(x, y, drawing.pixel(x / 2, y / 2));
    const QPoint display_at = display_position(1) * 2;
    const auto deadline = std::chrono::steady_clock::now() + 4000ms;
    QImage last;
    int differ = -1;
    do {
        last = shot(*main);
        differ = differing_pixels(last, display_at, doubled);
        if (differ != 0) std::this_thread::sleep_for(100ms);
    } while (differ != 0 && std::chrono::steady_clock::now() < deadline);
    save_artifact(QStringLiteral("model01-200"), last);
    EXPECT_EQ(differ, 0) << "of " << doubled.width() * doubled.height() << " display pixels";

    // The arrow-up key (box 313, 214, 62 x 62 at 100 %) clicked in the middle of its doubled box.
    const std::size_t from = mark();
    ASSERT_TRUE(x.click(main->rect.topLeft() + QRect(626, 428, 124, 124).center()));
    const int at = sim->wait_request(
        from, [](const Request& r) { return coil_write(r).has_value(); }, 3000ms);
    ASSERT_GE(at, 0) << "no coil write on the wire";
    EXPECT_EQ(coil_write(sim->requests()[static_cast<std::size_t>(at)])->start, 28);

    ASSERT_TRUE(x.key(*main, {"ctrl+minus"}));
    EXPECT_TRUE(program->wait_main(main_title(1), QSize(756, 696), 4000ms));
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("scale=150"));
}

} // namespace
} // namespace zenir::e2e
