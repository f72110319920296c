#pragma once
// Child processes of the end-to-end tests: each runs in a process group of its own, so that ending the
// object ends everything it started, also when a test fails half-way.

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace zenir::e2e {

struct ChildLaunch {
    std::vector<std::string> argv;
    std::map<std::string, std::string> env; // added to (or replacing in) the test's own environment
    std::string cwd;                        // empty: the test's working directory
    std::string output;                     // file for standard output and error; empty: /dev/null
    int pass_fd = -1;                       // a descriptor the child keeps as descriptor 3
};

class ChildProcess {
public:
    // Throws std::runtime_error when the program cannot be started.
    explicit ChildProcess(const ChildLaunch& launch);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    bool running();
    // SIGTERM to the group, SIGKILL after `grace`; waits for the child. Safe to call more than once.
    void stop(std::chrono::milliseconds grace = std::chrono::milliseconds(1500));

private:
    pid_t pid_ = -1;
    bool reaped_ = false;
};

struct RunResult {
    int status = -1; // exit code; -1 when it timed out or could not run
    std::string out; // standard output
};

// Runs a short command to its end (killed after `timeout`), with extra environment.
RunResult run_command(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                      std::chrono::milliseconds timeout = std::chrono::milliseconds(10000));

} // namespace zenir::e2e
