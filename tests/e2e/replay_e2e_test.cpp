// A recorded session played back shows what the live program showed: the program runs against the simulator
// with faults on the line and its traffic log on, its panel is photographed now and then, and afterwards the
// export of the log at each of those moments is compared with the photograph pixel for pixel: the display for
// a character model, for model 9 (pages put together over several cycles, the exclusive-or view) and for
// model 10, whose clock is compared as well.
//
// The photograph shows the display as it stood when it was taken, which may be a few milliseconds behind the
// log's newest line. A moment counts when the log shows the same picture over the whole stretch around it
// (from a quarter of a second before the photograph until it was done); the others are left out.
#include "e2e_fixture.h"
#include "identification_note.h"
#include "panel_layout.h"
#include "traffic_log_reader.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <thread>

namespace zenir::e2e {
namespace {

struct Photograph {
    std::int64_t from_ms = 0; // the stretch the photograph may show
    std::int64_t to_ms = 0;
    QImage panel;
};

QString moment_text(std::int64_t ms) {
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

std::int64_t now_ms() {
    return QDateTime::currentMSecsSinceEpoch();
}

class Replay : public E2eTest {
protected:
    // `kind` "display" or "panel"; a null image when the export failed.
    QImage exported(const char* kind, std::int64_t at_ms) {
        const QString out = work.filePath(QStringLiteral("export-%1.png").arg(++exports_));
        QProcess p;
        p.start(QStringLiteral(ZENIR_PROGRAM_PATH),
                {QStringLiteral("--replay"), log(), QStringLiteral("--at"), moment_text(at_ms),
                 QStringLiteral("--export-%1").arg(QLatin1String(kind)), out});
        if (!p.waitForFinished(20000) || p.exitCode() != 0) {
            ADD_FAILURE() << "export at " << moment_text(at_ms).toStdString() << ": "
                          << p.readAllStandardError().toStdString();
            return {};
        }
        return QImage(out).convertToFormat(QImage::Format_RGB32);
    }

    QString log() const { return work.filePath(QStringLiteral("traffic.log")); }

    // Runs `model` against the simulator with `sim_args` and photographs its panel `count` times.
    std::vector<Photograph> record(int model, std::vector<std::string> sim_args, int count) {
        sim_args.insert(sim_args.begin(), {"--model", std::to_string(model)});
        start(sim_args, 100, {"--traffic-log", log().toStdString()});
        const XWindow w = wait_identified(model);
        std::vector<Photograph> photographs;
        if (w.id.empty()) return photographs;
        std::this_thread::sleep_for(1500ms); // model 9: the first screen is complete
        for (int i = 0; i < count; ++i) {
            Photograph p;
            p.from_ms = now_ms() - 250;
            p.panel = shot(w);
            p.to_ms = now_ms();
            photographs.push_back(p);
            std::this_thread::sleep_for(std::chrono::milliseconds(150 + 70 * (i % 5)));
        }
        program.reset(); // the log is complete
        return photographs;
    }

    // Compares the display of every photograph whose stretch the log shows unchanged; returns how many.
    int compare_displays(int model, const std::vector<Photograph>& photographs) {
        int compared = 0;
        for (const Photograph& p : photographs) {
            const QImage before = exported("display", p.from_ms);
            const QImage after = exported("display", p.to_ms);
            if (before.isNull() || before != after) continue;
            EXPECT_EQ(differing_pixels(p.panel, display_position(model), after), 0)
                << "model " << model << " at " << moment_text(p.to_ms).toStdString();
            if (compared++ == 0) {
                save_artifact(QStringLiteral("replay-model%1-live").arg(model), p.panel);
                save_artifact(QStringLiteral("replay-model%1-export").arg(model), after);
            }
        }
        return compared;
    }

    int exports_ = 0;
};

TEST_F(Replay, ACharacterModelsDisplayAsTheLiveProgramShowedIt) {
    const auto photographs = record(5, {"--bad-crc-every", "7", "--drop-every", "11"}, 14);
    EXPECT_GE(compare_displays(5, photographs), 3);
}

TEST_F(Replay, TheGraphicDisplayPutTogetherFromItsPages) {
    const auto photographs =
        record(9, {"--chart-period", "1", "--bad-crc-every", "7", "--exception-every", "13"}, 14);
    EXPECT_GE(compare_displays(9, photographs), 3);
}

TEST_F(Replay, Model10WithItsClock) {
    // More photographs than for the others: the clock's seconds change under some of them, and on a busy
    // machine a photograph takes longer, so fewer of them fall within one second.
    const auto photographs = record(10, {"--drop-every", "9"}, 24);
    EXPECT_GE(compare_displays(10, photographs), 3);
    // The controller's clock on the exported panel, as the live panel showed it.
    int compared = 0;
    for (const Photograph& p : photographs) {
        const QImage before = exported("panel", p.from_ms);
        const QImage after = exported("panel", p.to_ms);
        bool same = !before.isNull();
        for (const ClockControl& c : clock_controls()) {
            if (qstrcmp(c.name, "lblZEV_Date") != 0 && qstrcmp(c.name, "lblZEV_Time") != 0) continue;
            same = same && before.copy(c.box) == after.copy(c.box);
        }
        if (!same) continue;
        ++compared;
        for (const ClockControl& c : clock_controls()) {
            if (qstrcmp(c.name, "lblZEV_Date") != 0 && qstrcmp(c.name, "lblZEV_Time") != 0) continue;
            EXPECT_EQ(differing_pixels(p.panel, c.box.topLeft(), after.copy(c.box)), 0)
                << c.name << " at " << moment_text(p.to_ms).toStdString();
        }
    }
    EXPECT_GE(compared, 3);
}

// A log recorded from the program's start on a healthy line of two controllers: no fault ever makes the
// program identify them again, so the identification is in the log only because the log was open before the
// first request, and a file begun by a roll-over knows them only from its note.
TEST_F(Replay, EveryFileOfALogPlaysFromItsFirstLine) {
    struct Controller {
        int address, model;
    };
    constexpr Controller kControllers[] = {{1, 5}, {2, 1}};
    // Paced as on a line of 19200 bit/s: the log fills a file of 32 KB in a few seconds.
    start({"--static", "--device", "1:5", "--device", "2:1", "--baud", "19200"}, 100,
          {"--devices", "1,2", "--traffic-log", log().toStdString(), "--traffic-log-size", "32768"});
    for (const Controller& c : kControllers)
        ASSERT_FALSE(wait_identified(c.model, c.address).id.empty());
    // Until the log has rolled over once and the newer file holds a hundred lines of its own.
    const QString older = log() + QStringLiteral(".1");
    const auto deadline = std::chrono::steady_clock::now() + 90s;
    while (!(QFile::exists(older) && QFileInfo(log()).size() > 8192) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(50ms);
    program.reset();
    ASSERT_TRUE(QFile::exists(older)) << "the log did not roll over";

    // The older file begins with the first request, the identification of the main controller.
    const TrafficLogContents first = read_traffic_logs({older});
    ASSERT_FALSE(first.records.empty());
    EXPECT_EQ(first.records[0].kind, TrafficKind::Request);
    EXPECT_TRUE(first.records[0].bytes.startsWith(QByteArray::fromHex("010400260001")))
        << first.records[0].bytes.toHex(' ').toStdString();
    // The newer one with the note of both controllers.
    const TrafficLogContents newer = read_traffic_logs({log()});
    std::vector<IdentifiedDevice> noted;
    for (std::size_t i = 0; i < newer.records.size() && newer.records[i].kind == TrafficKind::Event; ++i)
        if (const auto d = parse_identification_note(newer.records[i].text)) noted.push_back(*d);
    EXPECT_EQ(noted, (std::vector<IdentifiedDevice>{{1, 5, 0}, {2, 1, 0}}));

    // The whole recording and the newer file alone each show both displays at their end.
    for (const QStringList& files : {QStringList{older, log()}, QStringList{log()}}) {
        for (const Controller& c : kControllers) {
            SCOPED_TRACE(QStringLiteral("%1, address %2").arg(files.size()).arg(c.address).toStdString());
            const QString out = work.filePath(QStringLiteral("end-%1.png").arg(++exports_));
            QStringList args;
            for (const QString& f : files)
                args << QStringLiteral("--replay") << f;
            args << QStringLiteral("--address") << QString::number(c.address)
                 << QStringLiteral("--export-display") << out;
            QProcess p;
            p.start(QStringLiteral(ZENIR_PROGRAM_PATH), args);
            ASSERT_TRUE(p.waitForFinished(20000));
            ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
            sim::DeviceConfig device;
            device.model = c.model;
            device.address = static_cast<std::uint8_t>(c.address);
            device.frozen = true;
            EXPECT_EQ(QImage(out).convertToFormat(QImage::Format_RGB32),
                      expected_display(device).convertToFormat(QImage::Format_RGB32));
        }
    }
}

} // namespace
} // namespace zenir::e2e
