#pragma once
// Where the program's panel windows go on the screen, live and replayed alike: the main panel and the
// further panels in the order opened. It tells where a new panel goes beside the others, lays panels out
// side by side, and moves a panel that has come to cover another (it took its model's size) beside the
// others. When the panels are laid out, and which of them may move, is its owner's rule.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <vector>

class QWidget;

namespace zenir {

class PanelPlacement {
public:
    void set_main(QWidget* main) { main_ = main; }
    QWidget* main() const { return main_; }
    // The further panels, in the order opened.
    void add(QWidget* panel) { panels_.push_back(panel); }
    void remove(const QWidget* panel);
    void clear() { panels_.clear(); }
    const std::vector<QWidget*>& panels() const { return panels_; }

    // The available area of the main panel's screen (of the primary screen while there is none).
    QRect screen_area() const;
    // The frames of the panels shown but `form`'s, the main panel's first.
    std::vector<QRect> frames_except(const QWidget* form) const;
    // The frames of the program's other windows shown (the search window, the link monitor, dialogs, the
    // replay bar).
    std::vector<QRect> other_windows() const;
    // Where a panel of `size` goes: beside the panels shown but `form` and the program's other windows, on
    // the main panel's screen.
    QPoint place_for(QSize size, const QWidget* form = nullptr) const;
    // Moves `windows` side by side with none covering another, each taking the room of its size in `sizes`
    // (the first, the main panel's, may take more: the replay bar below it follows it); false, moving none,
    // where the screen has no room for them.
    bool tile(const std::vector<QWidget*>& windows, const std::vector<QSize>& sizes) const;
    // Each of `movable` that is shown and covers another panel or another window moves beside the others.
    void keep_apart(const std::vector<QWidget*>& movable) const;

private:
    QWidget* main_ = nullptr;
    std::vector<QWidget*> panels_;
};

} // namespace zenir
