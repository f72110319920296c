// Playing back a traffic log (of the roll-over size, 10 MB, or far bigger): the time to the first picture
// (indexing the files and making the player), the time the player then takes to play the whole log through
// (as the window does between its events), the worst of many jumps to random positions after that, and the
// memory the index and the player take. The log is written first: a session of model 5 (a 4 x 20 display
// changing every cycle) or model 9 (graphic pages), with single misses now and then and every few minutes a
// lost link and its identification again.
//
//   zenir-bench-replay [--model 5|9] [--megabytes 10] [--jumps 200] [--name m5] [--results FILE] [--log FILE]
//
// --log FILE plays that log instead, writing it first when it does not exist (it is kept: a profile of the
// first picture need not write a gigabyte each time).
#include "crc.h"
#include "replay_player.h"
#include "traffic_log.h"
#include "traffic_log_index.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

using namespace zenir;

namespace {

// Resident memory of the process in MB (Linux; 0 elsewhere).
double resident_mb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ')[0].toDouble() / 1024.0;
    return 0;
}

class LogWriter {
public:
    explicit LogWriter(QFile& file) : file_(file) {}
    std::int64_t wall_ms = 1'765'000'000'000;

    void request(std::vector<std::uint8_t> body) { line(with_crc(std::move(body)), nullptr); }
    void reply(std::vector<std::uint8_t> body) {
        const ReplyVerdict ok{Verdict::Ok};
        line(with_crc(std::move(body)), &ok);
    }
    void timeout() {
        const ReplyVerdict v{Verdict::Timeout};
        line({}, &v);
    }
    qint64 written() const { return written_; }

private:
    static std::vector<std::uint8_t> with_crc(std::vector<std::uint8_t> body) {
        const std::uint16_t crc = crc16_modbus(body.data(), body.size());
        body.push_back(static_cast<std::uint8_t>(crc & 0xFF));
        body.push_back(static_cast<std::uint8_t>(crc >> 8));
        return body;
    }
    void line(const std::vector<std::uint8_t>& bytes, const ReplyVerdict* verdict) {
        QByteArray text = traffic_line(wall_ms, bytes.data(), static_cast<int>(bytes.size()), verdict);
        text += '\n';
        written_ += file_.write(text);
        wall_ms += 4;
    }
    QFile& file_;
    qint64 written_ = 0;
};

// A session of `model` (5 or 9) at address 1 until the file holds `bytes`.
void write_session(const QString& path, int model, qint64 bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return;
    LogWriter log(file);
    std::mt19937 random(7);
    const auto ident = [&] {
        log.request({1, 0x04, 0x00, 38, 0x00, 0x01});
        log.reply({1, 0x04, 0x02, 0x00, static_cast<std::uint8_t>(model)});
    };
    ident();
    int page = 0;
    for (int cycle = 1; log.written() < bytes; ++cycle) {
        if (cycle % 5000 == 0) { // the link lost for a while, and the device identified again
            for (int miss = 0; miss < 5; ++miss) {
                log.request({1, 0x04, 0x00, 38, 0x00, 0x01});
                log.timeout();
            }
            ident();
            page = 0;
            continue;
        }
        const bool miss = cycle % 97 == 0;
        if (model == 9) {
            log.request(
                {1, 0x0F, 0x00, 24, 0x00, 24, 0x03, 0, 0, static_cast<std::uint8_t>((page + 1) * 16)});
            log.reply({1, 0x0F, 0x00, 24, 0x00, 24});
            page = page >= 10 ? 9 : page + 1;
            log.request({1, 0x04, 0x00, 38, 0x00, 121});
            if (miss) {
                log.timeout();
                continue;
            }
            std::vector<std::uint8_t> body{1, 0x04, 242, static_cast<std::uint8_t>(page)};
            for (int i = 1; i < 242; ++i)
                body.push_back(static_cast<std::uint8_t>(random()));
            log.reply(body);
            if (page == 10) page = 8;
        } else {
            log.request({1, 0x04, 0x00, 39, 0x00, 40});
            if (miss) {
                log.timeout();
                continue;
            }
            std::vector<std::uint8_t> body{1, 0x04, 80};
            for (int i = 0; i < 80; ++i)
                body.push_back(static_cast<std::uint8_t>(0x30 + (i + cycle / 3) % 40));
            log.reply(body);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int model = 5, jumps = 200;
    double megabytes = 10;
    QString results, name, kept;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--model")) model = args[i + 1].toInt();
        if (args[i] == QLatin1String("--megabytes")) megabytes = args[i + 1].toDouble();
        if (args[i] == QLatin1String("--jumps")) jumps = args[i + 1].toInt();
        if (args[i] == QLatin1String("--results")) results = args[i + 1];
        if (args[i] == QLatin1String("--name")) name = args[i + 1];
        if (args[i] == QLatin1String("--log")) kept = args[i + 1];
    }
    if (name.isEmpty()) name = QStringLiteral("m%1").arg(model);
    QTemporaryDir dir;
    const QString path = kept.isEmpty() ? dir.filePath(QStringLiteral("traffic.log")) : kept;
    if (kept.isEmpty() || !QFileInfo::exists(kept))
        write_session(path, model, static_cast<qint64>(megabytes * 1024 * 1024));

    const double before_mb = resident_mb();
    QElapsedTimer t;
    t.start();
    const TrafficLogIndex log({path});
    const double read_ms = t.nsecsElapsed() / 1e6;
    ReplayPlayer player(log, std::nullopt, QStringLiteral(ZENIR_ASSETS_DIR));
    const double first_ms = t.nsecsElapsed() / 1e6;
    const bool shown = !player.panel_state().display.isNull() || player.size() > 0;
    // Played through as the window does it, in slices between its events.
    while (!player.learn(15)) {
    }
    const double learned_ms = t.nsecsElapsed() / 1e6 - first_ms;

    std::mt19937 random(11);
    double worst_ms = 0, total_ms = 0;
    for (int j = 0; j < jumps; ++j) {
        const std::size_t to = std::uniform_int_distribution<std::size_t>(0, player.size())(random);
        QElapsedTimer jump;
        jump.start();
        player.seek(to);
        const double ms = jump.nsecsElapsed() / 1e6;
        worst_ms = std::max(worst_ms, ms);
        total_ms += ms;
    }
    const double memory_mb = resident_mb() - before_mb;

    std::printf(
        "model %d, %.1f MB log, %zu records: indexed %.0f ms, first picture %.0f ms, played through in %.0f "
        "ms; %d jumps: worst %.1f ms, mean %.1f ms; memory %.1f MB%s\n",
        model, QFileInfo(path).size() / 1048576.0, log.size(), read_ms, first_ms, learned_ms, jumps, worst_ms,
        total_ms / jumps, memory_mb, shown ? "" : " (nothing shown)");
    if (!results.isEmpty()) {
        QFile out(results);
        if (out.open(QIODevice::Append)) {
            const QByteArray key = "replay." + name.toUtf8();
            out.write(key + ".first_picture_ms " + QByteArray::number(first_ms) + "\n");
            out.write(key + ".worst_jump_ms " + QByteArray::number(worst_ms) + "\n");
            out.write(key + ".memory_mb " + QByteArray::number(memory_mb) + "\n");
            out.write(key + ".played_through_ms " + QByteArray::number(learned_ms) + "\n");
        }
    }
    return shown ? 0 : 1;
}
