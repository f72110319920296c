#pragma once
// --replay with --export-display or --export-panel: the picture of a recorded session at a moment, written
// as a PNG or JPEG file without a window (the panel is built offscreen from the panel's own widgets).

#include "command_line.h"
#include "replay_player.h"

#include <cstdio>

namespace zenir {

// The position of the moment `at` (empty: the log's end) in the device's records: just after its last record
// at or before the moment.
std::size_t replay_position(const ReplayPlayer& player, const TrafficRecords& log, const QString& at);

// Exit code 0 when written; 1 with a message when no device is identified yet at the moment or the file
// cannot be written (an old file stays as it was); 2 for a log without any traffic-log line, a moment before
// or after the log, or a file name of no known picture format. Needs a QApplication for the panel.
int replay_export(const ReplayOptions& options, const QString& sheet_dir, std::FILE* err);

} // namespace zenir
