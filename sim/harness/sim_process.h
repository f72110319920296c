#pragma once
// Runs the built zenir-sim as a child process for tests and benchmarks: starts it with the given
// arguments, waits (bounded) for the path of its line, and ends it when the object goes away.

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace zenir::sim {

class SimProcess {
public:
    // Starts zenir-sim with `args`; throws std::runtime_error when it does not print its line's path within
    // `startup` (the child is then ended). With `link` non-empty, "--link <link>" is added to the arguments.
    explicit SimProcess(std::vector<std::string> args = {},
                        std::chrono::milliseconds startup = std::chrono::milliseconds(5000),
                        std::string link = {});
    ~SimProcess();
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    // Path of the line's terminal side, as the simulator printed it (or the link when one was asked for).
    const std::string& port() const { return port_; }
    // Path the simulator printed (the pseudo-terminal itself).
    const std::string& pty() const { return pty_; }
    pid_t pid() const { return pid_; }

    // True while the child has not exited.
    bool running();
    // Sends a signal to the child (SIGUSR1 switches its faults off and on, SIGUSR2 silences the devices of
    // --silence-on-signal and brings them back).
    void signal(int sig);
    // Waits up to `timeout` for the child to exit by itself; its exit status (as from waitpid) or nullopt.
    std::optional<int> wait_exit(std::chrono::milliseconds timeout);
    // SIGTERM, then SIGKILL after `grace`; returns the exit status. Safe to call more than once.
    int stop(std::chrono::milliseconds grace = std::chrono::milliseconds(2000));

    // Path of the zenir-sim executable this harness was built with.
    static std::string executable();

private:
    pid_t pid_ = -1;
    std::string port_;
    std::string pty_;
    std::optional<int> status_;
};

} // namespace zenir::sim
