#pragma once
// A ReplayPlayer as the replay bar sees it: its positions and where the display changed and the link failed.

#include "replay_control.h"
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

} // namespace zenir
