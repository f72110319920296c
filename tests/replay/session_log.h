#pragma once
// Builds the records of a recorded session frame by frame, as the traffic log reader hands them over: the
// master's requests with their CRC, the controller's replies (identification, display, clock) and time-outs,
// each a few milliseconds after the last.

#include "crc.h"
#include "display_renderer.h"
#include "frames.h"
#include "identification_note.h"
#include "traffic_log.h"
#include "traffic_log_reader.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace zenir::test {

// The glyph sheets the build places beside the program.
inline const QString kSheetDir = QStringLiteral(ZENIR_SHEET_DIR);

inline QByteArray with_crc(std::vector<std::uint8_t> body) {
    const std::uint16_t crc = crc16_modbus(body.data(), body.size());
    body.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    body.push_back(static_cast<std::uint8_t>(crc >> 8));
    return QByteArray(reinterpret_cast<const char*>(body.data()), static_cast<qsizetype>(body.size()));
}

struct SessionLog {
    TrafficLogContents log;
    std::int64_t wall_ms = 1'765'000'000'000; // a December 2025 morning
    int step_ms = 10;

    void add(TrafficKind kind, const QByteArray& bytes, ReplyVerdict verdict = {}, const QString& text = {}) {
        TrafficRecord r;
        r.wall_ms = wall_ms;
        r.play_ms = log.records.empty() ? 0 : log.records.back().play_ms + step_ms;
        r.kind = kind;
        r.bytes = bytes;
        r.verdict = verdict;
        r.text = text;
        r.line = static_cast<std::int64_t>(log.records.size()) + 1;
        log.records.push_back(r);
        wall_ms += step_ms;
    }
    // The records as the traffic log writes them, one line each.
    QByteArray lines() const {
        QByteArray text;
        for (const TrafficRecord& r : log.records) {
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(r.bytes.constData());
            const int count = static_cast<int>(r.bytes.size());
            text +=
                traffic_line(r.wall_ms, bytes, count, r.kind == TrafficKind::Reply ? &r.verdict : nullptr);
            // An event: the time, then "-- " and its text in place of the direction.
            if (r.kind == TrafficKind::Event) {
                text.chop(2);
                text += "-- " + r.text.toUtf8();
            }
            text += '\n';
        }
        return text;
    }

    void request(const QByteArray& bytes) { add(TrafficKind::Request, bytes); }
    void reply(const QByteArray& bytes) { add(TrafficKind::Reply, bytes, {Verdict::Ok}); }
    void timeout() { add(TrafficKind::Reply, {}, {Verdict::Timeout}); }
    // The note at the start of a log file: `address` stands identified as `model`.
    void note(std::uint8_t address, std::uint8_t model, std::uint8_t slaves = 0) {
        add(TrafficKind::Event, {}, {}, identification_note({address, model, slaves}));
    }
    // The records from `first` on, as a file begun there holds them.
    TrafficLogContents from(std::size_t first) const {
        TrafficLogContents tail;
        tail.records.assign(log.records.begin() + static_cast<std::ptrdiff_t>(first), log.records.end());
        return tail;
    }

    // Identification of `address` as `model` with `slaves` slave units.
    void identify(std::uint8_t address, std::uint8_t model, std::uint8_t slaves = 0) {
        request(with_crc({address, 0x04, 0x00, 38, 0x00, 0x01}));
        reply(with_crc({address, 0x04, 0x02, slaves, model}));
    }
    // A display read of a character model (32 or 80 data bytes) answered with `codes`, repeated over the
    // display.
    void display(std::uint8_t address, std::uint8_t bytes, std::initializer_list<std::uint8_t> codes) {
        request(with_crc({address, 0x04, 0x00, 39, 0x00, static_cast<std::uint8_t>(bytes / 2)}));
        reply(display_reply(address, bytes, codes));
    }
    static QByteArray display_reply(std::uint8_t address, std::uint8_t bytes,
                                    std::initializer_list<std::uint8_t> codes) {
        std::vector<std::uint8_t> body{address, 0x04, bytes};
        for (int i = 0; i < bytes; ++i)
            body.push_back(*(codes.begin() + i % static_cast<int>(codes.size())));
        return with_crc(body);
    }
    // A display read that got no answer.
    void display_timeout(std::uint8_t address, std::uint8_t bytes) {
        request(with_crc({address, 0x04, 0x00, 39, 0x00, static_cast<std::uint8_t>(bytes / 2)}));
        timeout();
    }
    // Model 10's clock read: year - 2000, month, day, hour, minute, second.
    void clock(std::uint8_t address, std::initializer_list<std::uint8_t> time) {
        request(with_crc({address, 0x03, 0x00, 0x00, 0x00, 0x03}));
        std::vector<std::uint8_t> body{address, 0x03, 0x06};
        body.insert(body.end(), time.begin(), time.end());
        reply(with_crc(body));
    }
};

// The display of `model` after the given display replies, drawn by a renderer of its own.
inline QImage drawn_display(std::uint8_t model, std::initializer_list<QByteArray> replies) {
    DisplayRenderer r;
    r.set_sheet_dir(kSheetDir);
    QImage last;
    r.on_publish = [&](const QImage& picture) { last = picture.copy(); };
    r.identified(model);
    r.load_symbols();
    for (const QByteArray& reply : replies) {
        Frame f{};
        std::copy(reply.begin(), reply.end(), f.begin());
        r.draw_remote_disp(model, f);
    }
    return last;
}

// Model 5's display after a reply of these codes, repeated over the display.
inline QImage drawn_model5(std::initializer_list<std::uint8_t> codes) {
    return drawn_display(5, {SessionLog::display_reply(1, 80, codes)});
}

inline bool write_log_file(const QString& path, const QByteArray& text) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

} // namespace zenir::test
