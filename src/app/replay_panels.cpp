#include "replay_panels.h"

#include "main_window.h"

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
        placement_.add(p.form.get());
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

void ReplayPanels::arrange() {
    if (placement_.main() == nullptr) return;
    // Until the operator moves a panel: the main panel with the bar below it and the others side by side.
    if (!by_operator_) {
        const QRect main = placement_.main()->frameGeometry(), bar = bar_->frameGeometry();
        std::vector<QWidget*> windows{placement_.main()};
        std::vector<QSize> sizes{{std::max(main.width(), bar.width()), main.height() + bar.height()}};
        for (const Panel& p : panels_) {
            windows.push_back(p.form.get());
            sizes.push_back(p.form->frameGeometry().size());
        }
        if (placement_.tile(windows, sizes)) return; // the bar follows the main panel
    }
    // A panel that comes to cover another or the bar moves beside the others.
    placement_.keep_apart(placement_.panels());
}

void ReplayPanels::show(TForm1& main_form, const QWidget& bar) {
    placement_.set_main(&main_form);
    bar_ = &bar;
    main_moved_ = QObject::connect(&main_form, &TForm1::placed_by_operator, &main_form,
                                   [this] { by_operator_ = true; });
    for (Panel& p : panels_) {
        p.form->adjustSize();
        p.form->show_at(placement_.place_for(p.form->frameGeometry().size(), p.form.get()));
    }
    arrange();
}

} // namespace zenir
