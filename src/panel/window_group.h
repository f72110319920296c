#pragma once
// The program's windows as one group: minimising minimises every visible window of the program, and
// restoring any of them restores them all.

#include <QObject>
#include <QPointer>
#include <QRect>
#include <vector>

class QWidget;

namespace zenir {

class WindowGroup : public QObject {
    Q_OBJECT
public:
    // `main` is the main window; the other windows are those visible when minimise() is called.
    explicit WindowGroup(QWidget& main);

    void minimise();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void restore();

    QWidget& main_;
    std::vector<QPointer<QWidget>> minimised_; // the other windows minimised with the main window
};

// The frames of the program's windows on the screen but those of `except`: what a panel placed beside them
// should not cover. Menus, tool tips and minimised windows do not count.
std::vector<QRect> shown_window_frames(const std::vector<const QWidget*>& except);

} // namespace zenir
