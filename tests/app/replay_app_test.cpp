// Playing a traffic log back from the program: the exports of the real program without any display (files,
// moments, exit codes, messages), and the panel driven by a replay session.

#include "main_window.h"
#include "panel_layout.h"
#include "replay_session.h"
#include "session_log.h"

#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zenir;
using namespace zenir::test;

namespace {

// Model 5 at address 1: identified, a first display, a second one half a minute later.
SessionLog two_displays() {
    SessionLog s;
    s.identify(1, 5);
    s.display(1, 80, {0x41});
    s.wall_ms += 30'000;
    s.display(1, 80, {0x42, 0x43});
    return s;
}

struct ProgramResult {
    int exit_code = -1;
    QString err;
};

// The program without any display: an export must not need one.
ProgramResult run_program(const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(ZENIR_PROGRAM_PATH), args);
    if (!p.waitForFinished(30000)) return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromLocal8Bit(p.readAllStandardError())};
}

QString time_of_day(std::int64_t wall_ms) {
    return QDateTime::fromMSecsSinceEpoch(wall_ms).toString(QStringLiteral("HH:mm:ss.zzz"));
}

} // namespace

TEST(ReplayExport, WritesThePicturesAtTheMomentAndExitsAsDocumented) {
    QTemporaryDir dir;
    const SessionLog s = two_displays();
    const QString log = dir.filePath(QStringLiteral("traffic.log"));
    // A line touched by an editor between the two displays.
    QByteArray text = s.lines();
    text.insert(text.indexOf('\n', text.indexOf('\n', text.indexOf('\n', text.indexOf('\n') + 1) + 1) + 1) +
                    1,
                "edited by hand\n");
    ASSERT_TRUE(write_log_file(log, text));
    ASSERT_TRUE(write_log_file(dir.filePath(QStringLiteral("empty.log")), "no log here\n"));
    const QString display = dir.filePath(QStringLiteral("d.png")),
                  panel = dir.filePath(QStringLiteral("p.png"));
    const QString first_display = time_of_day(s.log.records[3].wall_ms + 5'000);

    const struct {
        QStringList args;
        int exit_code;
        const char* err_part;
        QImage display; // expected in d.png when written
    } cases[] = {
        {{"--replay", log, "--export-display", display, "--export-panel", panel},
         0,
         "skipped 1 lines that are no traffic-log lines; the first is line 5 of",
         drawn_model5({0x42, 0x43})},
        {{"--replay", log, "--at", first_display, "--export-display", display}, 0, "", drawn_model5({0x41})},
        {{"--replay", log, "--at", "+0.005", "--export-display", display},
         1,
         "no device with address 1 is identified yet at +0.005",
         {}},
        {{"--replay", log, "--address", "9", "--export-display", display},
         1,
         "no device with address 9 is identified yet",
         {}},
        {{"--replay", dir.filePath(QStringLiteral("empty.log")), "--export-display", display},
         2,
         "no traffic-log line in",
         {}},
        {{"--replay", dir.filePath(QStringLiteral("missing.log")), "--export-display", display},
         2,
         "cannot read",
         {}},
        {{"--replay", log, "--at", "yesterday", "--export-display", display}, 2, "bad value for --at", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        QFile::remove(display);
        const ProgramResult run = run_program(c.args);
        EXPECT_EQ(run.exit_code, c.exit_code) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QLatin1String(c.err_part))) << run.err.toStdString();
        EXPECT_EQ(QFile::exists(display), c.exit_code == 0);
        if (!c.display.isNull()) {
            EXPECT_EQ(QImage(display).convertToFormat(QImage::Format_RGB32),
                      c.display.convertToFormat(QImage::Format_RGB32));
        }
    }

    // The panel: the model's picture at 100 %, the display in its place.
    const QImage whole(panel);
    const PanelLayout& layout = panel_layout(5);
    ASSERT_EQ(whole.size(), layout.client);
    const QImage shown = drawn_model5({0x42, 0x43}).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(whole.copy(QRect(layout.display_pos, shown.size())).convertToFormat(QImage::Format_RGB32),
              shown);
}

TEST(ReplaySession, PutsThePictureOnThePanelAndPlaysToTheEnd) {
    SessionLog s = two_displays();
    s.step_ms = 1; // the session plays in the log's own time
    TForm1 form;
    ReplaySession session(form, std::make_unique<ReplayPlayer>(s.log, std::nullopt, kSheetDir));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Дистанционный экран. ID=1"));

    session.seek(4); // the first display
    EXPECT_EQ(form.windowTitle(), caption_text(*controller_model(5)) + QStringLiteral(". ID=1"));
    form.copy_display(); // P
    EXPECT_EQ(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
              drawn_model5({0x41}).convertToFormat(QImage::Format_RGB32));

    // As fast as it goes: one display change after the other, to the end.
    bool finished = false;
    QObject::connect(&session, &ReplaySession::finished, [&] { finished = true; });
    session.set_speed(ReplaySpeed::Fastest);
    session.play();
    QElapsedTimer waited;
    waited.start();
    while (!finished && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(finished);
    EXPECT_EQ(session.player().position(), session.player().size());
    form.copy_display();
    EXPECT_EQ(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
              drawn_model5({0x42, 0x43}).convertToFormat(QImage::Format_RGB32));

    // At 1x from the start the first drawing waits for its moment in the log.
    session.seek(0);
    session.set_speed(ReplaySpeed::X1);
    session.play();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_LT(session.player().position(), session.player().size());
    EXPECT_TRUE(session.playing());
    session.pause();
    EXPECT_FALSE(session.playing());
}
