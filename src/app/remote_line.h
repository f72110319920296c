#pragma once
// The live line's panels served: the main panel and each further one as it opens and closes, each device's
// panel state fed to the page as it changes, an operator's keys pressed on that panel's keys, each browser's
// budget of bytes the line's own, and the audit lines in the traffic log as notes.

#include "line_settings.h"

#include <QObject>
#include <vector>

namespace zenir {

class MainController;
class PanelController;
class ReplayPlayer;
class RemotePanels;
class TForm1;

// The replayed panels served: each player's state as the page's panel (the first the main one); they take
// no keys.
void serve_replay(RemotePanels& remote, const std::vector<ReplayPlayer*>& players);

// The bytes a second a line carries at most (start, data, parity and stop bits): a browser watching it is
// sent no more than that.
qint64 line_bytes_per_second(const LineSettings& line);

class RemoteLine : public QObject {
    Q_OBJECT
public:
    RemoteLine(RemotePanels& remote, MainController& controller, TForm1& main_form);

private:
    // A panel to serve: its state followed from now on.
    void follow(PanelController& panel);
    // The panels' list told afresh (a panel opened or closed).
    void list_panels();

    RemotePanels& remote_;
    MainController& controller_;
    TForm1& main_form_;
};

} // namespace zenir
