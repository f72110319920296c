/*
 * Merges the records of several players into one list in log order and answers each question about
 * a line position through the player that owns the entry there. The callbacks handed out capture
 * this object, so it must outlive them and not be moved.
 */
#include "replay_line_frames.h"

#include <algorithm>

namespace zenir {

ReplayLineFrames::ReplayLineFrames(std::vector<const ReplayPlayer*> players) : players_(std::move(players)) {
    for (std::size_t i = 0; i < players_.size(); ++i)
        for (std::size_t p = 1; p <= players_[i]->size(); ++p)
            entries_.push_back(Entry{*players_[i]->log_index(p), i, p});
    // Entries were added player by player; the binary search in line_position needs them in log
    // order.
    std::sort(entries_.begin(), entries_.end(),
              [](const Entry& a, const Entry& b) { return a.log_index < b.log_index; });
}

std::size_t ReplayLineFrames::line_position(std::size_t main_position) const {
    if (players_.empty()) return 0;
    const std::optional<std::size_t> index = players_.front()->log_index(main_position);
    if (!index) return 0;
    // Counts the entries up to and including the main record: with main records at 0 and 4 and
    // others at 1 and 2, main position 2 gives 4.
    const auto after = std::upper_bound(entries_.begin(), entries_.end(), *index,
                                        [](std::size_t i, const Entry& e) { return i < e.log_index; });
    return static_cast<std::size_t>(after - entries_.begin());
}

const ReplayLineFrames::Entry& ReplayLineFrames::at(std::size_t line_position) const {
    // Position 0 reads the first entry; callers rule out an empty list, which clamp could not
    // take.
    return entries_[std::clamp<std::size_t>(line_position, 1, entries_.size()) - 1];
}

ReplayFrames ReplayLineFrames::frames() const {
    ReplayFrames frames;
    frames.feed = [this](LinkObserver& observer, std::size_t position) {
        // One flag for all players, so a cycle begun by one device is ended by the next beginning
        // from any.
        bool cycle_begun = false;
        for (std::size_t i = 0; i < std::min(position, entries_.size()); ++i)
            players_[entries_[i].player]->replay_frame(observer, entries_[i].position, cycle_begun);
    };
    frames.wall_ms = [this](std::size_t position) {
        if (entries_.empty()) return std::int64_t{0};
        const Entry& e = at(position);
        return players_[e.player]->wall_ms(e.position);
    };
    frames.play_ms = [this](std::size_t position) {
        if (entries_.empty()) return std::int64_t{0};
        const Entry& e = at(position);
        return players_[e.player]->play_ms(e.position);
    };
    frames.next_change = [this](std::size_t from) -> std::optional<std::size_t> {
        for (std::size_t i = from; i < entries_.size(); ++i)
            if (players_[entries_[i].player]->changed(entries_[i].position)) return i + 1;
        return std::nullopt;
    };
    return frames;
}

} // namespace zenir
