#pragma once
// What the replay bar does to the position in a recorded session: play and pause, the speed, a jump to a
// position, a step to the previous or next display change or fault. Playing runs a clock over the
// session's play time (which never goes backwards) at the chosen speed; every call is given the time now,
// in milliseconds of a monotonic clock, so the control runs and is tested without a timer or a window.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace zenir {

// What the control needs of a recorded session: its positions 0..size() (records applied), their play time,
// and where the display changed and where the link failed.
class ReplayTimeline {
public:
    virtual ~ReplayTimeline() = default;
    virtual std::size_t size() const = 0;
    virtual std::int64_t play_ms(std::size_t position) const = 0; // never decreasing
    virtual std::optional<std::size_t> next_change(std::size_t from) const = 0;
    virtual std::optional<std::size_t> previous_change(std::size_t from) const = 0;
    virtual std::optional<std::size_t> next_fault(std::size_t from) const = 0;
    virtual std::optional<std::size_t> previous_fault(std::size_t from) const = 0;
};

// Play speeds: real time times 1, 4, 16, 64, and as fast as the picture can follow (one display change after
// another, each shown for kFastestStepMs whatever the log's time between them).
enum class ReplaySpeed : std::uint8_t { X1, X4, X16, X64, Fastest };
inline constexpr std::int64_t kFastestStepMs = 20;
inline constexpr std::array<ReplaySpeed, 5> kReplaySpeeds = {
    ReplaySpeed::X1, ReplaySpeed::X4, ReplaySpeed::X16, ReplaySpeed::X64, ReplaySpeed::Fastest};

// Where a step of the bar goes.
enum class ReplayStep : std::uint8_t { Start, End, PreviousChange, NextChange, PreviousFault, NextFault };

class ReplayControl {
public:
    explicit ReplayControl(const ReplayTimeline& timeline) : timeline_(timeline) {}

    std::size_t position() const { return position_; }
    std::size_t size() const { return timeline_.size(); }
    bool playing() const { return playing_; }
    ReplaySpeed speed() const { return speed_; }

    // Starts the clock at the position; at the end of the session play starts again from the beginning.
    // Returns whether the position changed.
    bool play(std::int64_t now_ms);
    void pause() { playing_ = false; }
    bool toggle(std::int64_t now_ms);
    // A new speed from the position reached now.
    void set_speed(ReplaySpeed speed, std::int64_t now_ms);
    // A jump to a position (the slider); playing goes on from there. Returns whether the position changed.
    bool seek(std::size_t position, std::int64_t now_ms);
    // A step stops playing, so that what it found stays on the display. No change or fault in that
    // direction: the position stays. Returns whether the position changed.
    bool step(ReplayStep step);
    // Playing: moves to the last position whose time the clock has reached; at the end, playing stops.
    // Returns whether the position changed.
    bool advance(std::int64_t now_ms);
    // Playing: milliseconds from now until the next record falls due (0: due already); nullopt when paused.
    std::optional<std::int64_t> due_in(std::int64_t now_ms) const;

private:
    // The session's play time that the clock has reached at `now`.
    std::int64_t clock_at(std::int64_t now_ms) const;
    void start_clock(std::int64_t now_ms);

    const ReplayTimeline& timeline_;
    std::size_t position_ = 0;
    bool playing_ = false;
    ReplaySpeed speed_ = ReplaySpeed::X1;
    std::int64_t anchor_now_ = 0;  // when the clock was last started
    std::int64_t anchor_play_ = 0; // the play time of the position then
    std::int64_t shown_at_ = 0;    // as fast as it goes: when the picture on the display came
};

// The factor of a speed over real time; 0 for Fastest.
int speed_factor(ReplaySpeed speed);

} // namespace zenir
