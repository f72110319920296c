#pragma once
// The replay bar: a small window beside the panel while a traffic log is played back. Play and pause, the
// speed, a slider over the log's positions with the date and time of the position, steps to the previous or
// next display change and jumps to the previous or next fault. It is a view of a ReplayDriver: it hands it
// the operator's wishes and shows what the driver's control holds.
//
// Keys: Space plays or pauses, Left and Right step to the previous or next display change, Ctrl+Left and
// Ctrl+Right jump to the previous or next fault, Home and End go to the start and the end, 1 to 5 choose the
// speed. key_actions() carries them, so that the panel's window can take them too. The buttons and the keys
// other than the speeds' are rows of the panel's commands (panel_commands.h).

#include "panel_commands.h"
#include "replay_driver.h"

#include <QList>
#include <QWidget>
#include <cstdint>
#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QSlider;
class QToolButton;

namespace zenir {

class ReplayBar : public QWidget {
    Q_OBJECT
public:
    // `wall_ms` gives the log's time at a position, for the slider's label.
    ReplayBar(ReplayDriver& driver, std::function<std::int64_t(std::size_t)> wall_ms,
              QWidget* parent = nullptr);

    // The bar's keys, for the panel's window as well.
    const QList<QAction*>& key_actions() const { return actions_; }

    // Shows the control's position, play state and speed.
    void refresh();
    // A message about the log (the lines skipped), shown in full under the slider until the operator moves
    // on with a button, a key, the speed or the slider; empty: none.
    void show_message(const QString& text);
    QString message() const; // the message shown, empty when none

private:
    void make_controls();
    void make_keys();
    void run(const PanelCommand& command, CommandSource source);
    void add_key(int key, std::function<void()> run);
    void dismiss_message();

    ReplayDriver& driver_;
    std::function<std::int64_t(std::size_t)> wall_ms_;
    QList<QAction*> actions_;
    QToolButton* play_ = nullptr;
    QComboBox* speed_ = nullptr;
    QSlider* slider_ = nullptr;
    QLabel* time_ = nullptr;
    QLabel* message_ = nullptr;
};

// The bar's label of a position: the log's local date and time, then the position among all.
QString replay_position_text(std::int64_t wall_ms, std::size_t position, std::size_t size);

} // namespace zenir
