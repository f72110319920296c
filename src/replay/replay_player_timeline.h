#pragma once
// A ReplayPlayer as the replay bar and the link monitor see it: its positions and where the display changed
// and the link failed, and its frames with their times.

#include "replay_control.h"
#include "replay_monitor_feed.h"
#include "replay_player.h"

namespace zenir {

class ReplayPlayerTimeline : public ReplayTimeline {
public:
    explicit ReplayPlayerTimeline(const ReplayPlayer& player) : player_(player) {}

    std::size_t size() const override { return player_.size(); }
    std::int64_t play_ms(std::size_t position) const override { return player_.play_ms(position); }
    std::optional<std::size_t> next_change(std::size_t from) const override {
        return player_.next_change(from);
    }
    std::optional<std::size_t> previous_change(std::size_t from) const override {
        return player_.previous_change(from);
    }
    std::optional<std::size_t> next_fault(std::size_t from) const override {
        return player_.next_fault(from);
    }
    std::optional<std::size_t> previous_fault(std::size_t from) const override {
        return player_.previous_fault(from);
    }

private:
    const ReplayPlayer& player_;
};

inline ReplayFrames replay_frames_of(const ReplayPlayer& player) {
    ReplayFrames frames;
    frames.feed = [&player](LinkObserver& observer, std::size_t position) {
        player.replay_frames_to(observer, position);
    };
    frames.wall_ms = [&player](std::size_t position) { return player.wall_ms(position); };
    frames.play_ms = [&player](std::size_t position) { return player.play_ms(position); };
    frames.next_change = [&player](std::size_t from) { return player.next_change(from); };
    return frames;
}

} // namespace zenir
