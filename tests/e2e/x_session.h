#pragma once
// A private X server (Xvfb on a free display, found by the server itself) and what the tests do through it:
// find the program's windows, read their titles and places, click, type, and take screenshots. Input goes
// through the X server (XTEST, by xdotool), exactly as a user's would.

#include "child_process.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zenir::e2e {

struct XWindow {
    std::string id;
    QString title;
    QRect rect; // on the screen
};

class XSession {
public:
    // Starts Xvfb on a free display with a `screen` x 24 screen (by default room for the biggest panel
    // wherever the program puts it); throws std::runtime_error when no server comes up.
    explicit XSession(QSize screen = {1440, 1200});
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    const std::string& display() const { return display_; }

    // Mapped windows of a process (by its _NET_WM_PID), with title and screen rectangle.
    std::vector<XWindow> windows_of(pid_t pid) const;
    // Polls windows_of(pid) until `match` accepts one, up to `timeout`.
    std::optional<XWindow> wait_window(pid_t pid, const std::function<bool(const XWindow&)>& match,
                                       std::chrono::milliseconds timeout) const;

    // Gives the keyboard to a window (no window manager runs here).
    bool focus(const XWindow& w) const;
    // Left click at a screen point.
    bool click(QPoint screen) const;
    // Presses and releases keys named as X key symbols ("Up", "KP_5", "F8", "Return").
    bool key(const XWindow& w, const std::vector<std::string>& keysyms) const;
    // The same without giving the keyboard to any window first: the keys go wherever the focus is.
    bool type(const std::vector<std::string>& keysyms) const;
    bool move_pointer(QPoint screen) const;

    // The whole screen; a null image when it cannot be taken.
    QImage screenshot() const;

private:
    bool xdotool(const std::vector<std::string>& args, std::string* out = nullptr) const;

    std::unique_ptr<ChildProcess> server_;
    std::string display_;
};

} // namespace zenir::e2e
