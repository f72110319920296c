#pragma once
// The further devices of a recorded session: a panel for every address after the one the replay bar plays
// (at most kMaxPanels in all, the bar's one included), all moving with it. At each of its positions a further
// panel shows what its own device showed at that moment of the log (after its last record at or before the
// bar's record).

#include "line_panels.h"
#include "panel_binder.h"
#include "panel_placement.h"
#include "replay_player.h"
#include "replay_session.h"

#include <QAction>
#include <QList>
#include <QTimer>
#include <memory>
#include <vector>

namespace zenir {

class TForm1;

class ReplayPanels {
public:
    // Panels for the addresses of `log` other than the main session's, at `scale_percent`; the bar's keys
    // (`keys`) work on them too.
    ReplayPanels(const TrafficRecords& log, ReplaySession& main, const QString& sheet_dir, int scale_percent,
                 const QList<QAction*>& keys);
    ~ReplayPanels();

    std::size_t count() const { return panels_.size(); }
    TForm1& form(std::size_t i) { return *panels_[i].form; }
    const ReplayPlayer& player(std::size_t i) const { return *panels_[i].player; }
    // The producers of every replayed panel's state: the main session's player first, then the further
    // panels' players in the order of their panels.
    std::vector<ReplayPlayer*> players() const;

    // Shows them beside the main panel and its replay bar `bar`, never off the screen and never over the
    // bar: until the operator moves a panel, the main panel with the bar and the others side by side.
    void show(TForm1& main_form, const QWidget& bar);

private:
    void follow(std::size_t position);
    // Lays the panels out again once a panel has taken its model's size.
    void arrange();

    struct Panel {
        std::unique_ptr<TForm1> form;
        std::unique_ptr<ReplayPlayer> player;
        std::unique_ptr<PanelBinder> view;
    };
    ReplaySession& main_;
    PanelPlacement placement_; // the main panel once shown
    const QWidget* bar_ = nullptr;
    QMetaObject::Connection main_moved_;
    bool by_operator_ = false; // the operator moved a panel: the others keep clear of it
    std::vector<Panel> panels_;
    QTimer learning_; // plays their logs through, one player after the other
};

} // namespace zenir
