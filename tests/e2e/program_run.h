#pragma once
// The program under test as a user would install it: a fresh directory holding a copy of zenir-screen, its
// "config" and the two glyph sheets, started there on the private X server with the simulator's line listed
// as a port. The directory and the process go when the object goes.

#include "child_process.h"
#include "x_session.h"

#include <QTemporaryDir>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zenir::e2e {

// Writes a settings file for the simulator's line `port`: one-second splash, address 1, 19200 bit/s, even
// parity, one stop bit, poll time-out `timeout_ms`.
void write_config(const QString& path, const std::string& port, int timeout_ms = 100);

class ProgramRun {
public:
    // `port`: the serial port written to "config" and listed through ZENIR_EXTRA_PORTS, or a network entry
    // (TCP:... or MBTCP:...); `timeout_ms`: the poll time-out written there; `args`: the program's command
    // line.
    ProgramRun(const XSession& x, const std::string& port, int timeout_ms = 100,
               const std::vector<std::string>& args = {});
    // The program file `program` started in the folder `cwd` with `args`; `port` is listed through
    // ZENIR_EXTRA_PORTS, and the settings are whatever the test has put in place. `env` is added.
    ProgramRun(const XSession& x, const std::string& port, const QString& program, const QString& cwd,
               const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {});
    ~ProgramRun();

    pid_t pid() const { return process_->pid(); }
    bool running() { return process_->running(); }
    QString dir() const { return dir_.path(); }
    // What the program wrote to standard output and error so far.
    std::string output() const;

    // The main window once its title is exactly `title` (and, when given, its size is `size`).
    std::optional<XWindow> wait_main(const QString& title, std::optional<QSize> size,
                                     std::chrono::milliseconds timeout) const;
    // A window with exactly this title.
    std::optional<XWindow> wait_titled(const QString& title, std::chrono::milliseconds timeout) const;
    // Waits until no window of the program has this title (or is accepted by `match`).
    bool wait_gone(const QString& title, std::chrono::milliseconds timeout) const;
    bool wait_gone(const std::function<bool(const XWindow&)>& match, std::chrono::milliseconds timeout) const;

private:
    void launch(const QString& program, const QString& cwd, const std::vector<std::string>& args,
                const std::map<std::string, std::string>& env);

    const XSession& x_;
    std::string port_;
    QTemporaryDir dir_;
    std::unique_ptr<ChildProcess> process_;
};

} // namespace zenir::e2e
