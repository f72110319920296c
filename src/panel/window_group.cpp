/*
 * Minimises the program's visible windows together and brings them back together. minimise() lists
 * the other windows and makes this object their event filter; when the filter sees a window leave
 * the minimised state, it calls restore(), which shows the listed windows and the main one.
 */
#include "window_group.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindowStateChangeEvent>
#include <algorithm>

namespace zenir {

WindowGroup::WindowGroup(QWidget& main) : QObject(&main), main_(main) {
    main.installEventFilter(this);
}

void WindowGroup::minimise() {
    minimised_.clear();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // A window that is already minimised stays off the list, so restore() leaves it minimised.
        if (!w->isVisible() || w->isMinimized()) continue;
        if (w != &main_) {
            minimised_.push_back(w);
            w->installEventFilter(this);
        }
        w->showMinimized();
    }
}

void WindowGroup::restore() {
    // Taken out first: restoring a window reports its state change here again.
    auto windows = std::move(minimised_);
    // A moved-from vector has no guaranteed content; clearing it makes the nested restore() calls
    // find no other windows.
    minimised_.clear();
    windows.push_back(&main_);
    for (const QPointer<QWidget>& w : windows)
        if (w && w->isMinimized()) w->showNormal();
}

bool WindowGroup::eventFilter(QObject* watched, QEvent* event) {
    // A window of the group that leaves its minimised state brings the others back with it.
    if (event->type() != QEvent::WindowStateChange) return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (w == nullptr || !w->isWindow()) return false;
    const auto* change = static_cast<QWindowStateChangeEvent*>(event);
    if (change->oldState().testFlag(Qt::WindowMinimized) && !w->isMinimized()) restore();
    // False lets the window handle the event itself as well.
    return false;
}

std::vector<QRect> shown_window_frames(const std::vector<const QWidget*>& except) {
    std::vector<QRect> frames;
    for (const QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || w->isMinimized() || std::find(except.begin(), except.end(), w) != except.end())
            continue;
        const Qt::WindowType type = w->windowType();
        if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen) continue;
        frames.push_back(w->frameGeometry());
    }
    return frames;
}

} // namespace zenir
