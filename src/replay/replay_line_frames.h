#pragma once
// The whole line of a replayed log for the link monitor: the frames of every device played, in the log's
// order, so that the monitor's line column counts them all and its list holds them all, as it did when the
// log was written. Its positions count the records of all those devices; the position that goes with a
// position of the main device's player holds every record up to that device's record.

#include "replay_monitor_feed.h"
#include "replay_player.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zenir {

class ReplayLineFrames {
public:
    // `players` are the devices of one log, the main one (the replay bar's) first; they must outlive this.
    explicit ReplayLineFrames(std::vector<const ReplayPlayer*> players);

    std::size_t size() const { return entries_.size(); }
    // The line's position at `main_position` of the main device's player.
    std::size_t line_position(std::size_t main_position) const;
    // The frames for ReplayMonitorFeed, by the line's positions.
    ReplayFrames frames() const;

private:
    struct Entry {
        std::size_t log_index = 0; // the record's place in the whole log
        std::size_t player = 0;    // whose record it is
        std::size_t position = 0;  // the position just after it in that player
    };
    const Entry& at(std::size_t line_position) const;

    std::vector<const ReplayPlayer*> players_;
    std::vector<Entry> entries_; // in the log's order
};

} // namespace zenir
