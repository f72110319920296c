#pragma once
// The traffic log of a replay read from its files, with what the operator is told about it: files that could
// not be read, lines that are no traffic-log lines (how many and the first one), and no line at all.

#include "command_line.h"
#include "replay_player.h"
#include "traffic_log_index.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace zenir {

// The status line during a replay.
inline const QString kReplayStatusText = QStringLiteral("Воспроизведение журнала обмена: %1");
// The status line after lines were skipped: their count, the first one's line and file.
inline const QString kSkippedLinesText = QStringLiteral("Пропущено строк: %1, первая - строка %2 файла %3");

struct ReplayLog {
    std::unique_ptr<TrafficLogIndex> index; // the records, read from the files on demand
    QStringList warnings;                   // for standard error, one line each
    QString status;                         // for the status line: the replay
    QString skipped;                        // for the replay bar: the lines skipped (empty: none)
    bool usable() const { return index->held() && index->size() > 0; }
};

ReplayLog read_replay_log(const QStringList& files);

// The addresses of a log that get no panel in a replay: those after the first kMaxPanels of `addresses`, the
// played one counted first.
std::vector<std::uint8_t> addresses_left_out(const std::vector<std::uint8_t>& addresses, std::uint8_t played);

// "1, 5, 17".
QString address_list(const std::vector<std::uint8_t>& addresses);

// What the operator is told of them, for standard error and for the status line; empty when there are none.
QString left_out_warning(const std::vector<std::uint8_t>& left_out);
QString left_out_status(const std::vector<std::uint8_t>& left_out);

// The player of the log's device at `address` (nullopt: the first); nullptr when its records cannot be held
// in memory, told on `err` (exit code 2).
std::unique_ptr<ReplayPlayer> make_replay_player(const ReplayLog& log, std::optional<std::uint8_t> address,
                                                 const QString& sheet_dir, const QStringList& files,
                                                 std::FILE* err);

// "zenir-screen: <text>" on its own line.
void print_replay_message(std::FILE* err, const QString& text);

// Prints the log's warnings, and when it has no traffic-log line at all or cannot be held says so: false then
// (exit code 2).
bool report_replay_log(const ReplayLog& log, const QStringList& files, std::FILE* err);

} // namespace zenir
