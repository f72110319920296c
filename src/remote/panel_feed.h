#pragma once
// The panels of the line as the page is sent them: the list of panels, and for each panel its whole state
// (the display's picture as a PNG) whenever it changes. The picture is encoded once per distinct picture,
// however many browsers watch and however often the other fields change.

#include "panel_state.h"

#include <QByteArray>
#include <QHash>
#include <vector>

namespace zenir {

class RemoteServer;

struct FeedPanel {
    int panel = 0;     // the number the page and its key messages name the panel by
    bool main = false; // the main panel of the line
};

// {"type":"panels","list":[{"panel":N,"main":b}...]}
QByteArray panels_message(const std::vector<FeedPanel>& panels);
// {"type":"panel","panel":N,...,"display":"<base64 PNG>"}; `png` is the display's picture as a PNG.
QByteArray panel_message(int panel, const PanelState& state, const QByteArray& png);
// The display's picture as a PNG, exactly its pixels (with a palette of its colours when it has at most 256);
// empty for a null picture.
QByteArray display_png(const QImage& display);

class PanelFeed {
public:
    explicit PanelFeed(RemoteServer& server) : server_(server) {}

    // The panels of the line, in order; a panel no longer in it is forgotten.
    void set_panels(const std::vector<FeedPanel>& panels);
    // A panel's state changed: sent unless it is the one sent last (then false).
    bool update(int panel, const PanelState& state);

private:
    struct Sent {
        PanelState state;
        qint64 picture = 0; // the cache key of the picture encoded
        QByteArray png;
    };
    RemoteServer& server_;
    std::vector<FeedPanel> panels_;
    QHash<int, Sent> sent_;
};

} // namespace zenir
