#pragma once
// The main panel driven by a recorded session instead of a line: the player's panel state at its position is
// put on the panel (layout, display, lost-link frame, caption, slave line, clocks), and the position moves on
// in the log's own time at a chosen speed, played by a ReplayDriver (which the replay bar drives). No port is
// opened; the keys, F2, F7, F8 and F9 reach nothing.

#include "command_line.h"
#include "panel_binder.h"
#include "replay_driver.h"
#include "replay_player.h"
#include "replay_player_timeline.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace zenir {

class TForm1;

// How long a replayed log is played through at a time while the window waits for events.
inline constexpr int kLearningSliceMs = 15;

// Nothing to poll in a replay: the settings, the bus scan and the graphic view's switch stay shut; keys and
// F9 go into a key queue that no cycle takes.
void shut_live_actions(TForm1& form);

class ReplaySession : public QObject {
    Q_OBJECT
public:
    ReplaySession(TForm1& form, std::unique_ptr<ReplayPlayer> player, QObject* parent = nullptr);
    ~ReplaySession() override;

    ReplayPlayer& player() { return *player_; }

    // The play of the session, which the replay bar drives.
    ReplayDriver& driver() { return driver_; }

    // Plays on from the position in the log's own time at the speed; stops at the log's end (play there
    // starts again from the beginning).
    void play() { driver_.play(); }
    void pause() { driver_.pause(); }
    bool playing() const { return driver_.control().playing(); }
    void set_speed(ReplaySpeed speed) { driver_.choose_speed(speed); }
    // Shows the picture at `position`; playing goes on from there.
    void seek(std::size_t position) { driver_.seek(position); }

signals:
    // The panel state at `position` is on the panel.
    void position_changed(std::size_t position);
    // Playing reached the log's end.
    void finished();

private:
    void show();

    TForm1& form_;
    std::unique_ptr<ReplayPlayer> player_;
    PanelBinder binder_;
    ReplayPlayerTimeline timeline_;
    ReplayDriver driver_;
    bool was_playing_ = false;
};

// --replay without an export: the panel at `scale_percent` plays the log from its start at its own pace
// until the window is closed. Exit code 2 for a log without any traffic-log line (told on `err`, like the
// lines skipped). Needs a QApplication.
int run_replay_window(const ReplayOptions& options, const QString& sheet_dir, int scale_percent,
                      std::FILE* err);

} // namespace zenir
