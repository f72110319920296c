#pragma once
// Plays a recorded session: a ReplayControl on the program's clock, with the timer that moves the position
// on while playing. The replay bar and the replay window hand it the operator's wishes; it says where the
// position went.

#include "replay_control.h"

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>

namespace zenir {

class ReplayDriver : public QObject {
    Q_OBJECT
public:
    // Playing wakes at most this often (about once per screen frame); as fast as it goes, the control paces
    // the pictures.
    static constexpr int kTickMs = 15;

    explicit ReplayDriver(const ReplayTimeline& timeline, QObject* parent = nullptr);

    const ReplayControl& control() const { return control_; }
    // A monotonic clock in milliseconds; tests replace it.
    std::function<std::int64_t()> now_ms;

    void play() { after(control_.play(now_ms())); }
    void pause();
    void toggle_play() { after(control_.toggle(now_ms())); }
    void choose_speed(ReplaySpeed speed);
    void seek(std::size_t position) { after(control_.seek(position, now_ms())); }
    void step(ReplayStep step) { after(control_.step(step)); }
    // Playing: the clock is read and the position moves on.
    void tick() { after(control_.advance(now_ms())); }

signals:
    // The position moved.
    void moved(std::size_t position);
    // Position, play state or speed may have changed.
    void changed();

private:
    // After every wish: said what changed, and the timer set for the next record.
    void after(bool moved);

    ReplayControl control_;
    QTimer timer_;
};

} // namespace zenir
