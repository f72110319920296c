#include "replay_panels.h"

#include "main_window.h"
#include "window_group.h"
#include "window_placement.h"

#include <QGuiApplication>
#include <QScreen>

namespace zenir {

ReplayPanels::ReplayPanels(const TrafficLogContents& log, ReplaySession& main, const QString& sheet_dir,
                           int scale_percent, const QList<QAction*>& keys)
    : main_(main) {
    for (const std::uint8_t address : main.player().addresses()) {
        if (address == main.player().address()) continue;
        if (panels_.size() >= static_cast<std::size_t>(kMaxFurtherPanels)) break;
        Panel p;
        p.form = std::make_unique<TForm1>();
        p.form->set_scale(scale_percent);
        shut_live_actions(*p.form);
        p.form->addActions(keys);
        p.player = std::make_unique<ReplayPlayer>(log, address, sheet_dir);
        p.view = std::make_unique<ReplayPanel>(*p.form);
        panels_.push_back(std::move(p));
    }
    QObject::connect(&main_, &ReplaySession::position_changed, &main_,
                     [this](std::size_t position) { follow(position); });
    follow(main_.player().position());
}

ReplayPanels::~ReplayPanels() {
    QObject::disconnect(&main_, &ReplaySession::position_changed, &main_, nullptr);
}

void ReplayPanels::follow(std::size_t position) {
    const std::optional<std::size_t> index = main_.player().log_index(position);
    for (Panel& p : panels_) {
        p.player->seek(index ? p.player->position_after(*index) : 0);
        p.view->show(p.player->picture());
    }
    keep_apart();
}

namespace {

// The available area of the main panel's screen.
QRect panel_area(const TForm1& main_form) {
    const QScreen* screen = main_form.screen();
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    return screen->availableGeometry();
}

} // namespace

std::vector<QRect> ReplayPanels::frames_except(const TForm1* form) const {
    // The main panel first, then the other panels shown and the program's other windows (the replay bar).
    std::vector<QRect> frames{main_form_->frameGeometry()};
    std::vector<const QWidget*> listed{main_form_};
    for (const Panel& q : panels_) {
        if (q.form.get() != form && q.form->isVisible()) frames.push_back(q.form->frameGeometry());
        listed.push_back(q.form.get());
    }
    for (const QRect& f : shown_window_frames(listed))
        frames.push_back(f);
    return frames;
}

// A panel that comes to cover another or the bar once its model's size is known moves beside the others.
void ReplayPanels::keep_apart() {
    if (main_form_ == nullptr) return;
    const QRect area = panel_area(*main_form_);
    for (Panel& p : panels_) {
        if (!p.form->isVisible()) continue;
        if (const auto at = apart_position(p.form->frameGeometry(), frames_except(p.form.get()), area))
            p.form->move(*at);
    }
}

void ReplayPanels::show(const TForm1& main_form) {
    main_form_ = &main_form;
    const QRect area = panel_area(main_form);
    for (Panel& p : panels_) {
        p.form->adjustSize();
        p.form->show_at(beside_position(p.form->frameGeometry().size(), frames_except(p.form.get()), area));
    }
}

} // namespace zenir
