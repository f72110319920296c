#pragma once
// The main panel driven by a recorded session instead of a line: the player's picture at its position is put
// on the panel (layout, display, lost-link frame, caption, slave line, clocks), and the position moves on in
// the log's own time at a chosen speed. No port is opened; the keys, F2, F7, F8 and F9 reach nothing.

#include "command_line.h"
#include "replay_player.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace zenir {

class TForm1;

// Puts a picture of a recorded session on the panel; the layout switches when the model changes.
class ReplayPanel {
public:
    explicit ReplayPanel(TForm1& form);
    void show(const ReplayPicture& picture);

private:
    TForm1& form_;
    std::uint8_t model_ = 0;    // the model whose layout is shown
    QString no_date_, no_time_; // the device clock's texts before any clock read
};

class ReplaySession : public QObject {
    Q_OBJECT
public:
    ReplaySession(TForm1& form, std::unique_ptr<ReplayPlayer> player, QObject* parent = nullptr);
    ~ReplaySession() override;

    ReplayPlayer& player() { return *player_; }

    // Plays on from the position in the log's own time, multiplied by the speed; stops at the log's end.
    void play();
    void pause();
    bool playing() const { return timer_.isActive(); }
    // 1, 4, 16, 64 ...; 0: as fast as it goes (one display change after the other).
    void set_speed(double speed);
    double speed() const { return speed_; }
    // Shows the picture at `position`; playing goes on from there.
    void seek(std::size_t position);

signals:
    // The picture at `position` is on the panel.
    void position_changed(std::size_t position);
    // Playing reached the log's end.
    void finished();

private:
    void tick();
    void restart_clock();
    void show();

    TForm1& form_;
    std::unique_ptr<ReplayPlayer> player_;
    ReplayPanel panel_;
    QTimer timer_;
    QElapsedTimer clock_; // since playing started from start_play_ms_
    std::int64_t start_play_ms_ = 0;
    double speed_ = 1.0;
};

// --replay without an export: the panel at `scale_percent` plays the log from its start at its own pace
// until the window is closed. Exit code 2 for a log without any traffic-log line (told on `err`, like the
// lines skipped). Needs a QApplication.
int run_replay_window(const ReplayOptions& options, const QString& sheet_dir, int scale_percent,
                      std::FILE* err);

} // namespace zenir
