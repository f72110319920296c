// A recorded session played back shows what the live program showed: the program runs against the simulator
// with faults on the line and its traffic log on, its panel is photographed again and again, and the export
// of the log at the photograph's moment is compared with it pixel for pixel: the display for a character
// model, for model 9 (pages put together over several cycles, the exclusive-or view) and for model 10, whose
// clock is compared as well.
//
// A photograph takes its time on a busy machine, and the display it shows may be a little behind the log's
// newest line: it shows the picture of some moment from a quarter of a second before it was begun until it
// was done. The log says which pictures it had in that stretch (at its start and after every record that
// changed what is compared); the photograph must show one of them, as the export at that moment has it.
// Photographs are taken until enough of them have been compared.
#include "e2e_fixture.h"
#include "identification_note.h"
#include "panel_layout.h"
#include "replay_player.h"
#include "traffic_log_reader.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <optional>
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

// The controller clock's labels on a panel.
std::vector<QRect> clock_boxes() {
    std::vector<QRect> boxes;
    for (const ClockControl& c : clock_controls())
        if (qstrcmp(c.name, "lblZEV_Date") == 0 || qstrcmp(c.name, "lblZEV_Time") == 0)
            boxes.push_back(c.box);
    return boxes;
}

// The moments of the log at which a photograph's stretch may show another picture: its start, and every
// record in it that changed the display (or with `clock`, the controller clock).
std::vector<std::int64_t> moments_in(ReplayPlayer& player, const Photograph& p, bool clock) {
    std::vector<std::int64_t> moments{p.from_ms};
    std::optional<QString> time; // the controller clock before the record
    for (std::size_t q = 1; q <= player.size() && player.wall_ms(q) <= p.to_ms; ++q) {
        if (player.wall_ms(q) <= p.from_ms) continue;
        bool changed = player.changed(q);
        if (clock) {
            if (!time) {
                player.seek(q - 1);
                time = player.panel_state().device_time;
            }
            player.seek(q);
            changed = changed || player.panel_state().device_time != *time;
            time = player.panel_state().device_time;
        }
        if (changed) moments.push_back(player.wall_ms(q));
    }
    return moments;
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

    // Whether the photograph shows the export at one of `moments`, in `boxes` of the exported `kind` placed
    // at `at` on the panel (no boxes: the whole export, the display at Image1's place).
    bool shows_one_of(const Photograph& p, const std::vector<std::int64_t>& moments, const char* kind,
                      const std::vector<QRect>& boxes, QPoint at) {
        for (const std::int64_t moment : moments) {
            const QImage image = exported(kind, moment);
            if (image.isNull()) return false;
            bool same = true;
            for (const QRect& box : boxes.empty() ? std::vector<QRect>{image.rect()} : boxes)
                same = same && differing_pixels(p.panel, at + box.topLeft(), image.copy(box)) == 0;
            if (same) return true;
        }
        return false;
    }

    // Runs `model` against the simulator with `sim_args` and photographs its panel, a few times in a row
    // while nothing else runs, then compares those photographs with the log; again until `kCompared` displays
    // (and for model 10 clocks) have been compared, for at most a minute. Each photograph must show a picture
    // of the log in its stretch.
    void record_and_compare(int model, std::vector<std::string> sim_args) {
        // At a pace that keeps the log small over a minute, in one file.
        sim_args.insert(sim_args.begin(), {"--model", std::to_string(model), "--baud", "57600"});
        start(sim_args, 100, {"--traffic-log", log().toStdString(), "--traffic-log-unbounded"});
        const XWindow w = wait_identified(model);
        ASSERT_FALSE(w.id.empty());
        const std::int64_t identified_ms = now_ms(); // the log holds the identification before this
        const bool clock = model == 10;
        int compared = 0;
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (compared < kCompared && std::chrono::steady_clock::now() < deadline) {
            std::vector<Photograph> row;
            for (int i = 0; i < kInARow; ++i) {
                Photograph p;
                p.from_ms = std::max(now_ms() - 250, identified_ms);
                p.panel = shot(w);
                p.to_ms = now_ms();
                row.push_back(p);
            }
            ASSERT_TRUE(wait_logged_after(row.back().to_ms));
            ReplayPlayer player(read_traffic_logs({log()}), std::nullopt, QStringLiteral(ZENIR_BINARY_DIR));
            for (const Photograph& p : row) {
                const QString at = moment_text(p.to_ms);
                const bool display_shown =
                    shows_one_of(p, moments_in(player, p, false), "display", {}, display_position(model));
                EXPECT_TRUE(display_shown)
                    << "model " << model << ": no display of the log at " << at.toStdString();
                if (clock) {
                    EXPECT_TRUE(shows_one_of(p, moments_in(player, p, true), "panel", clock_boxes(), {}))
                        << "no controller clock of the log at " << at.toStdString();
                }
                if (!display_shown)
                    save_artifact(QStringLiteral("replay-model%1-differs").arg(model), p.panel);
                if (compared++ == 0) save_artifact(QStringLiteral("replay-model%1-live").arg(model), p.panel);
            }
        }
        program.reset();
        EXPECT_GE(compared, kCompared);
    }

    // Waits until the log holds every line up to the moment `ms`: the lines are written a pass at a time, so
    // once the file has grown after that moment, the lines of the passes before it are all in.
    bool wait_logged_after(std::int64_t ms) {
        const qint64 size = QFileInfo(log()).size();
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (QFileInfo(log()).size() == size && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(20ms);
        const bool grown = QFileInfo(log()).size() > size;
        EXPECT_TRUE(grown) << "the log stopped growing after " << moment_text(ms).toStdString();
        return grown;
    }

    static constexpr int kCompared = 6;
    static constexpr int kInARow = 6;
    int exports_ = 0;
};

TEST_F(Replay, ACharacterModelsDisplayAsTheLiveProgramShowedIt) {
    record_and_compare(5, {"--bad-crc-every", "7", "--drop-every", "11"});
}

TEST_F(Replay, TheGraphicDisplayPutTogetherFromItsPages) {
    record_and_compare(9, {"--chart-period", "1", "--bad-crc-every", "7", "--exception-every", "13"});
}

TEST_F(Replay, Model10WithItsClock) {
    record_and_compare(10, {"--drop-every", "9"});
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
