// Playing a traffic log back from the program: the exports of the real program without any display (files,
// moments, exit codes, messages), and the panel driven by a replay session.

#include "main_window.h"
#include "panel_layout.h"
#include "replay_log.h"
#include "replay_session.h"
#include "session_log.h"

#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zenir;
using namespace zenir::test;

namespace {

// Model 5 at address 1: identified, a first display, a second one half a minute later.
SessionLog two_displays() {
    // Each call adds a request and its reply, so the log has six records: 0 and 1 identify, 2 and
    // 3 draw 0x41, 4 and 5 draw 0x42 0x43. The clock is moved on between the displays, so the half
    // minute lies between records 3 and 4.
    SessionLog s;
    s.identify(1, 5);
    s.display(1, 80, {0x41});
    s.wall_ms += 30'000;
    s.display(1, 80, {0x42, 0x43});
    return s;
}

// An exit code of -1 stands for a program that did not start, did not finish in time or crashed.
// No case expects it, so such a run fails the comparison.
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
    // A platform chosen for the tests themselves would be inherited by the program and hide that
    // it needs a display.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(ZENIR_PROGRAM_PATH), args);
    if (!p.waitForFinished(30000)) return {};
    // exitCode() means something only after a normal exit, so a crash is turned into -1.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromLocal8Bit(p.readAllStandardError())};
}

// The program with its files limited to `blocks` of 1024 bytes: a write past that fails as on a full disk.
ProgramResult run_program_on_full_disk(const QStringList& args, int blocks) {
    // Ignoring XFSZ survives the exec, so a write past the limit returns an error to the program
    // instead of killing it. After -c and the script, bash takes the program's path as $0 and the
    // rest as "$@", and exec makes the exit code the program's own.
    QStringList script{QStringLiteral("trap '' XFSZ; ulimit -f %1; exec \"$0\" \"$@\"").arg(blocks),
                       QStringLiteral(ZENIR_PROGRAM_PATH)};
    QProcess p;
    p.start(QStringLiteral("bash"), QStringList{QStringLiteral("-c")} + script + args);
    if (!p.waitForFinished(30000)) return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromLocal8Bit(p.readAllStandardError())};
}

// Local time without a date, to the millisecond, as the tests pass it to --at.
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
    // Record 3 is the reply that draws 0x41. Five seconds later is still about 25 seconds before
    // the second display, so this moment must show the first picture.
    const QString first_display = time_of_day(s.log.records[3].wall_ms + 5'000);

    // In these cases 0 means a picture was written, 1 that the log was read but the device is not
    // yet identified at that moment, and 2 that the log or the value of --at is unusable. A null
    // display means that no file is expected.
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
        // Without this the picture of an earlier case would pass for one written by this run. The
        // panel's file is left alone, as it is checked after the loop.
        QFile::remove(display);
        const ProgramResult run = run_program(c.args);
        EXPECT_EQ(run.exit_code, c.exit_code) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QLatin1String(c.err_part))) << run.err.toStdString();
        EXPECT_EQ(QFile::exists(display), c.exit_code == 0);
        if (!c.display.isNull()) {
            // QImage compares pictures of different formats as unequal even when their pixels
            // match, so both sides are brought to RGB32.
            EXPECT_EQ(QImage(display).convertToFormat(QImage::Format_RGB32),
                      c.display.convertToFormat(QImage::Format_RGB32));
        }
    }

    // The panel: the model's picture at 100 %, the display in its place.
    const QImage whole(panel);
    const PanelLayout& layout = panel_layout(5);
    // The size must hold before the display is cut out below, since copy() fills whatever lies
    // outside the picture with blank pixels.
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

    // A position counts the records already played: at 4, records 0 to 3 have taken effect, and
    // the last of them draws the display.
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
    // Playback goes on through the event loop, so the test has to run events itself. The limit of
    // 5 seconds is shorter than the log's pause of 30, so Fastest passes only if it does not wait
    // the pause out.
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
    // At most 50 ms of events, while the log lasts more than 30 seconds: at 1x the end cannot have
    // been reached, so the session must still be playing.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_LT(session.player().position(), session.player().size());
    EXPECT_TRUE(session.playing());
    session.pause();
    EXPECT_FALSE(session.playing());
}

TEST(ReplayExport, SaysWhatIsWrongWithTheLogTheMomentOrTheFile) {
    QTemporaryDir dir;
    const SessionLog s = two_displays();
    const QString log = dir.filePath(QStringLiteral("traffic.log"));
    ASSERT_TRUE(write_log_file(log, s.lines()));
    // The log's head cut off: it begins after the identification.
    const QString cut = dir.filePath(QStringLiteral("cut.log"));
    const QByteArray lines = s.lines();
    // Cuts after the second line break, which takes away records 0 and 1, the identification. The
    // displays that remain still name address 1, so the device is known but its model is not.
    ASSERT_TRUE(write_log_file(cut, lines.mid(lines.indexOf('\n', lines.indexOf('\n') + 1) + 1)));
    // A picture given for a log: nothing of it may reach the terminal raw.
    const QString binary = dir.filePath(QStringLiteral("photo.log"));
    // The length is given because the bytes include a zero, at which a plain C string would end.
    // The literal is split after \x9b because the compiler would otherwise read the digits 31 as
    // part of the escape.
    ASSERT_TRUE(write_log_file(binary, QByteArray("\x1b[2J\x1b]0;x\x07\x9b"
                                                  "31m\x00\x89PNG\r\n\x1a\n",
                                                  23)));
    const QString jpeg = dir.filePath(QStringLiteral("d.jpg")), png = dir.filePath(QStringLiteral("d.png"));
    // The moment of the last record itself is still inside the log and exports, while +999 lies
    // past the log's roughly 30 seconds and is refused.
    const QString last = time_of_day(s.log.records.back().wall_ms);

    // A null format means that the run must leave no file. Exit code 2 covers a request or log
    // that cannot be used, 1 a readable log without an identified device to draw.
    const struct {
        QStringList args;
        int exit_code;
        const char* err_part;
        const char* format; // the format of the file written
    } cases[] = {
        {{"--replay", log, "--export-display", jpeg}, 0, "", "jpeg"},
        {{"--replay", log, "--export-display", png}, 0, "", "png"},
        {{"--replay", log, "--export-display", dir.filePath(QStringLiteral("d.gif"))},
         2,
         "cannot tell the picture format of",
         nullptr},
        {{"--replay", log, "--at", "+999", "--export-display", png},
         2,
         "--at +999 lies after the log's last line",
         nullptr},
        {{"--replay", log, "--at", last, "--export-display", png}, 0, "", "png"},
        {{"--replay", log, "--at", "2020-01-01 00:00:00", "--export-display", png},
         2,
         "--at 2020-01-01 00:00:00 lies before the log's first line",
         nullptr},
        {{"--replay", log, "--address", "7", "--export-display", png},
         1,
         "no device with address 7 is identified yet at the log's end: the log holds no request to address "
         "7; "
         "it holds requests to 1",
         nullptr},
        {{"--replay", cut, "--export-display", png},
         1,
         "the log plays the device at address 1 but holds none of its identifications (its head is cut)",
         nullptr},
        {{"--replay", binary, "--export-display", png},
         2,
         "\\x1b[2J\\x1b]0;x\\x07\\x9b31m\\x00\\x89PNG",
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        // Both names go, because the cases switch between them and a file left over would answer
        // for the wrong run.
        QFile::remove(png);
        QFile::remove(jpeg);
        const ProgramResult run = run_program(c.args);
        EXPECT_EQ(run.exit_code, c.exit_code) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QLatin1String(c.err_part))) << run.err.toStdString();
        EXPECT_FALSE(run.err.contains(QLatin1Char('\x1b')));
        // 0x9b is the one-character form of ESC [, which some terminals obey as well, so checking
        // for ESC alone would not be enough.
        EXPECT_FALSE(run.err.contains(QChar(0x9b)));
        // Each case has to end with the path of its output, since the checks take it from there.
        const QString written = c.args.last();
        EXPECT_EQ(QFile::exists(written), c.format != nullptr);
        if (c.format != nullptr) {
            // The format and size are read back from the written file, so a file that merely
            // exists, empty or cut short in its header, does not pass.
            QImageReader reader(written);
            EXPECT_EQ(reader.format(), QByteArray(c.format));
            EXPECT_EQ(reader.size(), drawn_model5({0x42, 0x43}).size());
        }
    }
}

TEST(ReplayExport, AFullDiskLeavesNoFileAndTheOldOneAsItWas) {
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("traffic.log"));
    ASSERT_TRUE(write_log_file(log, two_displays().lines()));
    const QString panel = dir.filePath(QStringLiteral("p.png")),
                  display = dir.filePath(QStringLiteral("d.png"));
    // The two runs cover both situations: the panel's file does not exist beforehand, the
    // display's does and must keep these bytes. A program that opened its target for writing
    // directly would have emptied it before the failure.
    ASSERT_TRUE(write_log_file(display, "an older picture"));
    for (const QStringList& args : {QStringList{"--replay", log, "--export-panel", panel},
                                    QStringList{"--replay", log, "--export-display", display}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        // The log, 1 KB, is read; no picture of the panel or display fits in what is left.
        const ProgramResult run = run_program_on_full_disk(args, 1);
        EXPECT_EQ(run.exit_code, 1) << run.err.toStdString();
        // The output path is the last argument in both runs, and the message must name it.
        EXPECT_TRUE(run.err.contains(QStringLiteral("cannot write '%1': ").arg(args.last())))
            << run.err.toStdString();
    }
    EXPECT_FALSE(QFile::exists(panel));
    QFile old(display);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("an older picture"));
    // The two are traffic.log and the older d.png. Hidden files are counted too, so a temporary
    // file with a leading dot would be noticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2); // no temporary file left
}

TEST(ReplayExport, ReadsAPipeAndTheStandardInputToTheirEnd) {
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("traffic.log"));
    ASSERT_TRUE(write_log_file(log, two_displays().lines()));
    const QString display = dir.filePath(QStringLiteral("d.png"));
    // --replay <(cat traffic.log): a pipe whose size reads 0.
    QProcess pipe;
    // The process substitution <(...) belongs to bash, hence no direct start. $0 is the program,
    // $1 the log and $2 the picture, passed as arguments so that their paths need no quoting of
    // their own.
    pipe.start(QStringLiteral("bash"),
               {QStringLiteral("-c"), QStringLiteral("\"$0\" --replay <(cat \"$1\") --export-display \"$2\""),
                QStringLiteral(ZENIR_PROGRAM_PATH), log, display});
    ASSERT_TRUE(pipe.waitForFinished(30000));
    EXPECT_EQ(pipe.exitCode(), 0) << pipe.readAllStandardError().toStdString();
    EXPECT_EQ(QImage(display).convertToFormat(QImage::Format_RGB32),
              drawn_model5({0x42, 0x43}).convertToFormat(QImage::Format_RGB32));
    // The second run must draw its own picture, as the first one's is identical and would pass the
    // comparison.
    QFile::remove(display);
    // --replay -: the standard input.
    QProcess input;
    // The redirection must be set before start(), as it applies to the process being started.
    input.setStandardInputFile(log);
    input.start(QStringLiteral(ZENIR_PROGRAM_PATH), {"--replay", "-", "--export-display", display});
    ASSERT_TRUE(input.waitForFinished(30000));
    EXPECT_EQ(input.exitCode(), 0) << input.readAllStandardError().toStdString();
    EXPECT_EQ(QImage(display).convertToFormat(QImage::Format_RGB32),
              drawn_model5({0x42, 0x43}).convertToFormat(QImage::Format_RGB32));
}

TEST(ReplayLog, SaysWhichDevicesGetNoPanel) {
    std::vector<std::uint8_t> twenty;
    for (std::uint8_t a = 1; a <= 20; ++a)
        twenty.push_back(a);
    // There are 16 panels, and the played device has one of them. With 19 played, 15 are left for
    // the others in the log's order: 1 to 15 get them, and 16, 17, 18 and 20 go without. Exactly
    // 16 devices leave nobody out.
    const struct {
        std::vector<std::uint8_t> addresses;
        std::uint8_t played;
        std::vector<std::uint8_t> left_out;
    } cases[] = {
        {{1, 2, 3}, 1, {}},
        {std::vector<std::uint8_t>(twenty.begin(), twenty.begin() + 16), 1, {}},
        {twenty, 1, {17, 18, 19, 20}},
        {twenty, 19, {16, 17, 18, 20}}, // the played one has its panel wherever it stands
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int{c.played});
        EXPECT_EQ(addresses_left_out(c.addresses, c.played), c.left_out);
    }
    EXPECT_EQ(
        left_out_warning({17, 18}),
        QStringLiteral("the log holds more devices than the 16 panels a replay shows; left out: 17, 18"));
    // Nothing left out gives an empty text, so a caller can tell by it that there is nothing to
    // warn about.
    EXPECT_TRUE(left_out_warning({}).isEmpty());
}

TEST(ReplayLog, ALogThatCannotBeHeldSaysSoAndIsNotPlayed) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("traffic.log"));
    ASSERT_TRUE(write_log_file(path, two_displays().lines()));
    ReplayLog log;
    // The log written above has six records, twice what this index has room for.
    log.index = std::make_unique<TrafficLogIndex>(QStringList{path}, 0, 3); // room for three records
    std::FILE* err = std::tmpfile();
    ASSERT_NE(err, nullptr);
    // The refusal shows in two ways: the result is false and the reason goes to the stream passed
    // in, which is why a temporary file stands in for the standard error here.
    EXPECT_FALSE(report_replay_log(log, {path}, err));
    // C requires repositioning between writing to a stream and reading from it, and the text is to
    // be read from its start.
    std::rewind(err);
    char text[512] = {};
    // One byte less than the buffer keeps a terminating zero, and n bounds the decoding below to
    // what was read.
    const std::size_t n = std::fread(text, 1, sizeof text - 1, err);
    std::fclose(err);
    EXPECT_TRUE(QString::fromLocal8Bit(text, static_cast<qsizetype>(n))
                    .contains(QStringLiteral("the log in %1 is too big to be held in memory").arg(path)));
}
