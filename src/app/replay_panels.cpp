#include "replay_panels.h"

#include "main_window.h"
#include "window_group.h"
#include "window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace zenir {

ReplayPanels::ReplayPanels(const TrafficRecords& log, ReplaySession& main, const QString& sheet_dir,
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
        p.view = std::make_unique<PanelBinder>(*p.form);
        QObject::connect(p.form.get(), &TForm1::placed_by_operator, p.form.get(),
                         [this] { by_operator_ = true; });
        panels_.push_back(std::move(p));
    }
    QObject::connect(&main_, &ReplaySession::position_changed, &main_,
                     [this](std::size_t position) { follow(position); });
    // Their logs are played through in pieces between the window's events too, so that a jump of the bar
    // plays no more than a stretch of each.
    QObject::connect(&learning_, &QTimer::timeout, &learning_, [this] {
        for (Panel& p : panels_)
            if (!p.player->learned()) {
                p.player->learn(kLearningSliceMs);
                return;
            }
        learning_.stop();
    });
    learning_.start(0);
    follow(main_.player().position());
}

ReplayPanels::~ReplayPanels() {
    QObject::disconnect(&main_, &ReplaySession::position_changed, &main_, nullptr);
    QObject::disconnect(main_moved_);
}

std::vector<ReplayPlayer*> ReplayPanels::players() const {
    std::vector<ReplayPlayer*> all{&main_.player()};
    for (const Panel& p : panels_)
        all.push_back(p.player.get());
    return all;
}

void ReplayPanels::follow(std::size_t position) {
    const std::optional<std::size_t> index = main_.player().log_index(position);
    for (Panel& p : panels_) {
        p.player->seek(index ? p.player->position_after(*index) : 0);
        p.view->show(p.player->panel_state());
    }
    arrange();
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
    // The main panel first, then the other panels shown.
    std::vector<QRect> frames{main_form_->frameGeometry()};
    for (const Panel& q : panels_)
        if (q.form.get() != form && q.form->isVisible()) frames.push_back(q.form->frameGeometry());
    return frames;
}

void ReplayPanels::arrange() {
    if (main_form_ == nullptr) return;
    const QRect area = panel_area(*main_form_);
    // Until the operator moves a panel: the main panel with the bar below it and the others side by side.
    if (!by_operator_) {
        const QRect main = main_form_->frameGeometry(), bar = bar_->frameGeometry();
        std::vector<QSize> sizes{{std::max(main.width(), bar.width()), main.height() + bar.height()}};
        for (const Panel& p : panels_)
            sizes.push_back(p.form->frameGeometry().size());
        if (const auto at = tiled_positions(sizes, area)) {
            if (main_form_->pos() != at->front()) main_form_->move(at->front()); // the bar follows
            for (std::size_t i = 0; i < panels_.size(); ++i)
                if (panels_[i].form->pos() != (*at)[i + 1]) panels_[i].form->move((*at)[i + 1]);
            return;
        }
    }
    // A panel that comes to cover another or the bar moves beside the others.
    std::vector<const QWidget*> panels{main_form_};
    for (const Panel& p : panels_)
        panels.push_back(p.form.get());
    const std::vector<QRect> others = shown_window_frames(panels);
    for (Panel& p : panels_) {
        if (!p.form->isVisible()) continue;
        if (const auto at =
                apart_position(p.form->frameGeometry(), frames_except(p.form.get()), area, others))
            p.form->move(*at);
    }
}

void ReplayPanels::show(TForm1& main_form, const QWidget& bar) {
    main_form_ = &main_form;
    bar_ = &bar;
    main_moved_ = QObject::connect(&main_form, &TForm1::placed_by_operator, &main_form,
                                   [this] { by_operator_ = true; });
    const QRect area = panel_area(main_form);
    std::vector<const QWidget*> panels{main_form_};
    for (const Panel& p : panels_)
        panels.push_back(p.form.get());
    for (Panel& p : panels_) {
        p.form->adjustSize();
        p.form->show_at(beside_position(p.form->frameGeometry().size(), frames_except(p.form.get()), area,
                                        shown_window_frames(panels)));
    }
    arrange();
}

} // namespace zenir
