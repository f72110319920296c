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
#include "panel_layout.h"

#include <QDateTime>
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

} // namespace
} // namespace zenir::e2e
