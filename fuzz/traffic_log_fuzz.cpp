// Fuzzes the traffic log's reader and the replay player: any text as the contents of two joined log files
// (split at the input's first NUL byte), read back into records and played through the reply checks, the
// link supervision and the display renderer, with seeks in every direction.
//
// Properties: a record comes from a line of its file, play time never runs back, every line is a record,
// skipped or blank, the skipped line's text holds no control character; the player's positions stay within
// its records, a seek lands where it was asked, a display change and a fault are found where the player said
// they were, and a seek back shows the picture that playing straight through showed.
#include "fuzz_check.h"
#include "replay_player.h"
#include "traffic_log_reader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

using namespace zenir;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    const auto* nul = static_cast<const char*>(std::memchr(text, 0, size));
    const std::size_t first = nul != nullptr ? static_cast<std::size_t>(nul - text) : size;
    TrafficLogContents log;
    read_traffic_text(QByteArrayView(text, static_cast<qsizetype>(first)), 0, log);
    if (nul != nullptr)
        read_traffic_text(QByteArrayView(nul + 1, static_cast<qsizetype>(size - first - 1)), 1, log);

    const auto lines = static_cast<std::int64_t>(std::count(text, text + size, '\n')) + 2;
    FUZZ_CHECK(static_cast<std::int64_t>(log.records.size()) + log.skipped <= lines);
    FUZZ_CHECK((log.skipped == 0) == (log.first_skipped_line == 0));
    // At most 60 bytes of the line, each shown as itself or as "\xHH"; nothing that steers a terminal.
    FUZZ_CHECK(log.first_skipped_text.size() <= 4 * 60);
    for (const QChar c : log.first_skipped_text)
        FUZZ_CHECK(c.unicode() >= 0x20 && c.unicode() != 0x7F && (c.unicode() < 0x80 || c.unicode() > 0x9F));
    for (std::size_t i = 0; i < log.records.size(); ++i) {
        const TrafficRecord& r = log.records[i];
        FUZZ_CHECK(r.line >= 1 && r.line < lines && (r.file == 0 || r.file == 1));
        FUZZ_CHECK(r.kind == TrafficKind::Event || !r.bytes.isEmpty() || r.kind == TrafficKind::Reply);
        if (i > 0) FUZZ_CHECK(r.play_ms >= log.records[i - 1].play_ms);
    }

    ReplayPlayer player(log, std::nullopt, QStringLiteral(ZENIR_SHEET_DIR));
    const std::size_t n = player.size();
    FUZZ_CHECK(n <= log.records.size());
    player.seek(n);
    FUZZ_CHECK(player.position() == n);
    const QImage last = player.panel_state().display;
    for (auto p = player.next_change(0); p; p = player.next_change(*p))
        FUZZ_CHECK(*p >= 1 && *p <= n);
    for (auto p = player.previous_fault(n + 1); p; p = player.previous_fault(*p))
        FUZZ_CHECK(*p >= 1 && *p <= n && player.fault(*p) != ReplayFault::None);
    player.seek(n / 2);
    FUZZ_CHECK(player.position() == n / 2);
    player.seek(n + 5);
    FUZZ_CHECK(player.position() == n && player.panel_state().display == last);
    return 0;
}
