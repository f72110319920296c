/*
 * Runs a private Xvfb server and works on its windows through command-line tools. The constructor
 * tries display numbers until a server reports the one it was given, and the name kept in display_
 * is then passed as DISPLAY to each tool. Window lookup, focus and input go through xdotool, one
 * process per command, while screenshots come from `import`. Input methods return whether the
 * command succeeded, and wait_window repeats the lookup because windows appear some time after
 * their program starts.
 */
#include "x_session.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <unistd.h>

namespace zenir::e2e {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Reads the display number Xvfb writes to its -displayfd once it accepts clients.
std::string read_display_number(int fd, std::chrono::milliseconds timeout) {
    std::string got;
    const auto deadline = Clock::now() + timeout;
    char c;
    while (Clock::now() < deadline) {
        // Waits in slices of 100 ms so that the deadline is checked even when nothing arrives.
        pollfd pfd{fd, POLLIN, 0};
        if (poll(&pfd, 1, 100) <= 0) continue;
        const ssize_t n = read(fd, &c, 1);
        // End of file means that the server exited without reporting; "125\n" would have returned
        // "125" at its line break.
        if (n <= 0) break;
        if (c == '\n') return got;
        got += c;
    }
    return {};
}

// Xvfb on display `number`; the display's name once it accepts clients, empty when it did not come up (the
// number was taken, most likely).
std::string start_server(int number, QSize screen, std::unique_ptr<ChildProcess>& server) {
    int fds[2];
    // Close-on-exec keeps the read end out of the server and both ends out of other programs
    // started meanwhile.
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("no pipe for Xvfb");
    ChildLaunch launch;
    // -noreset: the server would otherwise reset when its last client goes, refusing the next test's program
    // for that moment.
    launch.argv = {"Xvfb",
                   ":" + std::to_string(number),
                   "-displayfd",
                   "3",
                   "-screen",
                   "0",
                   std::to_string(screen.width()) + "x" + std::to_string(screen.height()) + "x24"};
    for (const char* a : {"-nolisten", "tcp", "-nocursor", "-noreset"})
        launch.argv.push_back(a);
    launch.pass_fd = fds[1];
    try {
        server = std::make_unique<ChildProcess>(launch);
    } catch (...) {
        close(fds[0]);
        close(fds[1]);
        throw;
    }
    // The parent must drop its write end: otherwise read() would never see end of file after a
    // failed start, and the full 15 seconds would pass.
    close(fds[1]);
    const std::string reported = read_display_number(fds[0], 15000ms);
    close(fds[0]);
    // An empty or different number counts as failure; the server is stopped here and the
    // constructor goes on to the next number.
    if (reported != std::to_string(number)) {
        server->stop();
        server.reset();
        return {};
    }
    return ":" + reported;
}

} // namespace

XSession::XSession(QSize screen) {
    // Display numbers well above those of desktops and of other tools, spread by process id so that test
    // programs running side by side rarely try the same one.
    const int base = 120 + static_cast<int>(getpid() % 300);
    for (int attempt = 0; attempt < 20 && display_.empty(); ++attempt) {
        const int number = base + attempt;
        // A lock file marks a number as in use; skipping it saves a server start but still uses up
        // one of the attempts.
        if (access(("/tmp/.X" + std::to_string(number) + "-lock").c_str(), F_OK) == 0) continue;
        display_ = start_server(number, screen, server_);
    }
    if (display_.empty()) throw std::runtime_error("no X server could be started");
}

XSession::~XSession() {
    server_->stop();
}

bool XSession::xdotool(const std::vector<std::string>& args, std::string* out) const {
    std::vector<std::string> argv{"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    const RunResult r = run_command(argv, {{"DISPLAY", display_}}, 5000ms);
    // Output is handed over even when the command failed, so callers must look at the result as
    // well.
    if (out) *out = r.out;
    return r.status == 0;
}

std::vector<XWindow> XSession::windows_of(pid_t pid) const {
    std::vector<XWindow> found;
    std::string ids;
    xdotool({"search", "--onlyvisible", "--pid", std::to_string(pid)}, &ids);
    std::istringstream in(ids);
    std::string id;
    while (in >> id) {
        XWindow w;
        w.id = id;
        std::string name, geometry;
        // A window can vanish between the search and these queries; it is then left out instead of
        // failing the whole lookup.
        if (!xdotool({"getwindowname", id}, &name)) continue;
        if (!name.empty() && name.back() == '\n') name.pop_back();
        w.title = QString::fromStdString(name);
        if (!xdotool({"getwindowgeometry", "--shell", id}, &geometry)) continue;
        int x = 0, y = 0, width = 0, height = 0;
        std::istringstream g(geometry);
        std::string line;
        while (std::getline(g, line)) {
            // The geometry comes as lines such as "WIDTH=800"; keys other than the four below are
            // passed over.
            const auto eq = line.find('=');
            if (eq == std::string::npos) continue;
            const std::string k = line.substr(0, eq);
            const int v = std::atoi(line.c_str() + eq + 1);
            if (k == "X") x = v;
            if (k == "Y") y = v;
            if (k == "WIDTH") width = v;
            if (k == "HEIGHT") height = v;
        }
        w.rect = QRect(x, y, width, height);
        found.push_back(w);
    }
    return found;
}

std::optional<XWindow> XSession::wait_window(pid_t pid, const std::function<bool(const XWindow&)>& match,
                                             std::chrono::milliseconds timeout) const {
    const auto deadline = Clock::now() + timeout;
    // The time is checked only between rounds, so there is at least one lookup, and a slow one can
    // run past the timeout.
    do {
        for (const XWindow& w : windows_of(pid))
            if (match(w)) return w;
        std::this_thread::sleep_for(50ms);
    } while (Clock::now() < deadline);
    return std::nullopt;
}

bool XSession::focus(const XWindow& w) const {
    // A point near the lower left corner: for a window at (100, 50) and 400 high it is (102, 447),
    // two rows above the last.
    const QPoint inside = w.rect.topLeft() + QPoint(2, w.rect.height() - 3);
    // No --sync on the move: xdotool would wait for a motion that never comes when the pointer is there
    // already.
    return xdotool({"mousemove", std::to_string(inside.x()), std::to_string(inside.y())}) &&
           xdotool({"windowfocus", "--sync", w.id});
}

bool XSession::click(QPoint screen) const {
    return xdotool({"mousemove", std::to_string(screen.x()), std::to_string(screen.y()), "click", "1"});
}

bool XSession::key(const XWindow& w, const std::vector<std::string>& keysyms) const {
    // When the focus cannot be set nothing is typed, so the keys do not land in another window.
    return focus(w) && type(keysyms);
}

bool XSession::type(const std::vector<std::string>& keysyms) const {
    // The delay leaves 60 ms between keystrokes.
    std::vector<std::string> args{"key", "--delay", "60"};
    args.insert(args.end(), keysyms.begin(), keysyms.end());
    return xdotool(args);
}

bool XSession::move_pointer(QPoint screen) const {
    return xdotool({"mousemove", std::to_string(screen.x()), std::to_string(screen.y())});
}

QImage XSession::screenshot() const {
    const RunResult r = run_command({"import", "-window", "root", "png:-"}, {{"DISPLAY", display_}}, 10000ms);
    if (r.status != 0) return {};
    QImage img;
    img.loadFromData(reinterpret_cast<const uchar*>(r.out.data()), static_cast<int>(r.out.size()), "PNG");
    // One fixed pixel format whatever the PNG held; data that did not decode stays a null image.
    return img.convertToFormat(QImage::Format_RGB32);
}

} // namespace zenir::e2e
