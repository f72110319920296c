#pragma once
// The control strip Image6 in the panel's top-right corner, with the scale choice imgScale to its left: shown
// while the pointer is strictly inside its box, its icons' hot zones ask for the settings, the frame,
// minimising, closing, the link monitor and the bus scan; the magnifier's menu offers the scale steps that
// fit and a panel for a further controller. Its icons and its menu's commands are rows of the panel's
// commands (panel_commands.h).

#include "panel_commands.h"

#include <QImage>
#include <QObject>
#include <QPoint>

class QLabel;
class QWidget;

namespace zenir {

class PanelScaler;

class ControlStrip : public QObject {
    Q_OBJECT
public:
    ControlStrip(QWidget& window, PanelScaler& scaler);

    // Places the strip for a client area of that width (unscaled), 5 pixels from its top and right edges.
    void place(int client_width);
    // The pointer rule at a client point reported by the panel: shown strictly inside its box, hidden
    // outside.
    void follow_pointer(QPoint p);
    // A click at X, Y in the strip's unscaled pixels.
    void click(int x, int y);

signals:
    // An icon was clicked (source Strip) or a command of the menu chosen (source Menu).
    void command(zenir::CommandId id, zenir::CommandSource source);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void redraw(int percent);
    void show_scale_menu();

    PanelScaler& scaler_;
    QImage picture_; // the strip's picture, enlarged dot by dot
    QLabel* Image6 = nullptr;
    QLabel* imgScale = nullptr;
};

} // namespace zenir
