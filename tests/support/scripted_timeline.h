#pragma once
// A recorded session for the replay control's tests, without a log: eight records with their play times,
// and where the display changed and the link failed.

#include "replay_control.h"

#include <iterator>
#include <set>
#include <vector>

namespace zenir {

// A session of eight records: play time per position (position 0 has the first record's time), the
// positions just after a display change and just after a fault.
class ScriptedTimeline : public ReplayTimeline {
public:
    std::vector<std::int64_t> times = {0, 0, 100, 100, 250, 1000, 1000, 5000, 5100};
    std::set<std::size_t> changes = {1, 3, 5, 8};
    std::set<std::size_t> faults = {4, 7};

    std::size_t size() const override { return times.size() - 1; }
    std::int64_t play_ms(std::size_t position) const override { return times.at(position); }
    std::optional<std::size_t> next_change(std::size_t from) const override { return after(changes, from); }
    std::optional<std::size_t> previous_change(std::size_t from) const override {
        return before(changes, from);
    }
    std::optional<std::size_t> next_fault(std::size_t from) const override { return after(faults, from); }
    std::optional<std::size_t> previous_fault(std::size_t from) const override {
        return before(faults, from);
    }

private:
    static std::optional<std::size_t> after(const std::set<std::size_t>& s, std::size_t from) {
        const auto it = s.upper_bound(from);
        return it == s.end() ? std::nullopt : std::optional<std::size_t>(*it);
    }
    static std::optional<std::size_t> before(const std::set<std::size_t>& s, std::size_t from) {
        const auto it = s.lower_bound(from);
        return it == s.begin() ? std::nullopt : std::optional<std::size_t>(*std::prev(it));
    }
};

} // namespace zenir
