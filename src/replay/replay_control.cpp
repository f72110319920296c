/*
 * Turns the time now into a position in the session. While playing at a fixed speed, an anchor
 * pair ties a moment of the caller's clock to a play time, and advance looks up the position the
 * clock has reached; Fastest goes by the time since the last picture instead. The caller
 * alternates advance with due_in, which tells how long to wait. All calls must use the same
 * monotonic clock.
 */
#include "replay_control.h"

#include <algorithm>

namespace zenir {

int speed_factor(ReplaySpeed speed) {
    switch (speed) {
    case ReplaySpeed::X1:
        return 1;
    case ReplaySpeed::X4:
        return 4;
    case ReplaySpeed::X16:
        return 16;
    case ReplaySpeed::X64:
        return 64;
    case ReplaySpeed::Fastest:
        break;
    }
    return 0;
}

// At X4, 250 ms after an anchor at play time 1000, the clock stands at 2000. A `now_ms` before the
// anchor counts as no time passed.
std::int64_t ReplayControl::clock_at(std::int64_t now_ms) const {
    return anchor_play_ + std::max<std::int64_t>(0, now_ms - anchor_now_) * speed_factor(speed_);
}

// Reads position_, so the position must be set before this is called.
void ReplayControl::start_clock(std::int64_t now_ms) {
    anchor_now_ = now_ms;
    anchor_play_ = timeline_.play_ms(position_);
    // As fast as it goes, the next change is due at once.
    shown_at_ = now_ms - kFastestStepMs;
}

bool ReplayControl::play(std::int64_t now_ms) {
    const std::size_t size = timeline_.size();
    // An empty session never starts playing.
    if (size == 0) return false;
    const bool restart = position_ >= size;
    if (restart) position_ = 0;
    playing_ = true;
    start_clock(now_ms);
    return restart;
}

bool ReplayControl::toggle(std::int64_t now_ms) {
    if (!playing_) return play(now_ms);
    pause();
    return false;
}

void ReplayControl::set_speed(ReplaySpeed speed, std::int64_t now_ms) {
    if (playing_) {
        // The clock goes on from where it stands now; after "as fast as it goes" it has no time of its own
        // and starts from the position.
        anchor_play_ = speed_ == ReplaySpeed::Fastest ? timeline_.play_ms(position_) : clock_at(now_ms);
        anchor_now_ = now_ms;
        // Choosing the same speed again does not cut short the picture now shown.
        if (speed != speed_) shown_at_ = now_ms - kFastestStepMs;
    }
    speed_ = speed;
}

bool ReplayControl::seek(std::size_t position, std::int64_t now_ms) {
    position = std::min(position, timeline_.size());
    const bool changed = position != position_;
    position_ = position;
    if (playing_) start_clock(now_ms);
    return changed;
}

bool ReplayControl::step(ReplayStep step) {
    // Playing stops even when no target is found.
    pause();
    std::optional<std::size_t> target;
    switch (step) {
    case ReplayStep::Start:
        target = 0;
        break;
    case ReplayStep::End:
        target = timeline_.size();
        break;
    case ReplayStep::PreviousChange:
        target = timeline_.previous_change(position_);
        break;
    case ReplayStep::NextChange:
        target = timeline_.next_change(position_);
        break;
    case ReplayStep::PreviousFault:
        target = timeline_.previous_fault(position_);
        break;
    case ReplayStep::NextFault:
        target = timeline_.next_fault(position_);
        break;
    }
    if (!target || *target == position_) return false;
    position_ = std::min(*target, timeline_.size());
    return true;
}

bool ReplayControl::advance(std::int64_t now_ms) {
    if (!playing_) return false;
    const std::size_t size = timeline_.size();
    std::size_t target = position_;
    if (speed_ == ReplaySpeed::Fastest) {
        // The picture on the display stays its while, so that every one of them is seen.
        if (now_ms - shown_at_ < kFastestStepMs) return false;
        shown_at_ = now_ms;
        // With no change left, it goes to the end, which stops playing.
        target = std::min(timeline_.next_change(position_).value_or(size), size);
    } else {
        // The last position whose time the clock has reached; play time never decreases.
        const std::int64_t clock = clock_at(now_ms);
        std::size_t low = position_, high = size;
        while (low < high) {
            // Rounds up so that the range always shrinks: with low 3 and high 4 the middle is 4,
            // where rounding down would give 3 and loop forever. Of several records with the same
            // time, the last is taken.
            const std::size_t middle = low + (high - low + 1) / 2;
            if (timeline_.play_ms(middle) <= clock)
                low = middle;
            else
                high = middle - 1;
        }
        target = low;
    }
    if (target >= size) playing_ = false;
    const bool changed = target != position_;
    position_ = target;
    return changed;
}

std::optional<std::int64_t> ReplayControl::due_in(std::int64_t now_ms) const {
    if (!playing_) return std::nullopt;
    if (speed_ == ReplaySpeed::Fastest) return std::max<std::int64_t>(0, shown_at_ + kFastestStepMs - now_ms);
    // Due at once, so that the next advance stops playing; it also keeps play_ms below from being
    // asked for a position past the end.
    if (position_ >= timeline_.size()) return 0;
    const std::int64_t ahead = timeline_.play_ms(position_ + 1) - clock_at(now_ms);
    if (ahead <= 0) return 0;
    const int factor = speed_factor(speed_);
    // Rounds up, so that the caller does not wake too early: 100 ms ahead at X16 gives 7 ms, as 6
    // would reach only 96. The factor cannot be 0 here, since Fastest returned above.
    return (ahead + factor - 1) / factor;
}

} // namespace zenir
