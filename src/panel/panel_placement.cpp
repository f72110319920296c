/*
 * Gathers the frames of the program's windows and the free screen area, hands them to the
 * placement functions, and moves the panels to the positions that come back. The panel pointers
 * are not owned.
 */
#include "panel_placement.h"

#include "window_group.h"
#include "window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace zenir {

// Needed before a panel is destroyed, since the other methods dereference every pointer in the
// list. An unknown panel changes nothing.
void PanelPlacement::remove(const QWidget* panel) {
    std::erase(panels_, panel);
}

QRect PanelPlacement::screen_area() const {
    const QScreen* screen = main_ != nullptr ? main_->screen() : nullptr;
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    return screen->availableGeometry();
}

std::vector<QRect> PanelPlacement::frames_except(const QWidget* form) const {
    std::vector<QRect> frames;
    if (main_ != nullptr && main_ != form) frames.push_back(main_->frameGeometry());
    for (const QWidget* other : panels_)
        if (other != form && other->isVisible()) frames.push_back(other->frameGeometry());
    return frames;
}

std::vector<QRect> PanelPlacement::other_windows() const {
    std::vector<const QWidget*> panels{main_};
    panels.insert(panels.end(), panels_.begin(), panels_.end());
    return shown_window_frames(panels);
}

QPoint PanelPlacement::place_for(QSize size, const QWidget* form) const {
    return beside_position(size, frames_except(form), screen_area(), other_windows());
}

// Entry i of both lists belongs together, so sizes needs an entry for each window. All positions
// are found before the first move.
bool PanelPlacement::tile(const std::vector<QWidget*>& windows, const std::vector<QSize>& sizes) const {
    const auto at = tiled_positions(sizes, screen_area());
    if (!at) return false;
    for (std::size_t i = 0; i < windows.size(); ++i)
        if (windows[i]->pos() != (*at)[i]) windows[i]->move((*at)[i]);
    return true;
}

// The panels' frames are read anew for each form, so one moved earlier in the loop counts at its
// new place.
void PanelPlacement::keep_apart(const std::vector<QWidget*>& movable) const {
    const QRect area = screen_area();
    const std::vector<QRect> others = other_windows();
    for (QWidget* form : movable) {
        if (!form->isVisible()) continue;
        if (const auto at = apart_position(form->frameGeometry(), frames_except(form), area, others))
            form->move(*at);
    }
}

} // namespace zenir
