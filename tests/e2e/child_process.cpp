/*
 * Starts programs in process groups of their own, either as long-lived objects that are polled and
 * stopped, or as short commands whose output is collected. Both go through one spawn helper that
 * makes the child's pid its group id, so a kill on the negated pid also reaches descendants that
 * stay in the group. Groups of the long-lived kind sit in a shared table that a fatal-signal
 * handler walks, and stopping one takes it out again.
 */
#include "child_process.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace zenir::e2e {
namespace {

using Clock = std::chrono::steady_clock;

// Process groups alive now. A fatal signal to the test ends them too, so nothing is left behind even when the
// test dies outside its destructors (a crash, or the time-out of the test runner).
std::array<std::atomic<pid_t>, 32> g_groups{};

void end_groups_and_die(int sig) {
    // SIGTERM first, so that the X server removes its lock and socket; SIGKILL for whatever is left.
    for (auto& g : g_groups)
        if (const pid_t p = g.load(); p > 0) kill(-p, SIGTERM);
    // 0.3 s, given in nanoseconds.
    timespec grace{0, 300000000};
    nanosleep(&grace, nullptr);
    for (auto& g : g_groups)
        if (const pid_t p = g.load(); p > 0) kill(-p, SIGKILL);
    // With the default action back, the raised signal ends the test as that signal instead of
    // entering this handler again.
    signal(sig, SIG_DFL);
    raise(sig);
}

void remember_group(pid_t pid) {
    static const bool installed = [] {
        for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGSEGV, SIGABRT, SIGBUS, SIGFPE})
            signal(sig, end_groups_and_die);
        return true;
    }();
    (void)installed;
    for (auto& g : g_groups) {
        // Reset for each slot, because a failed exchange overwrites it with the pid found there.
        pid_t empty = 0;
        if (g.compare_exchange_strong(empty, pid)) return;
    }
}

void forget_group(pid_t pid) {
    for (auto& g : g_groups) {
        pid_t p = pid;
        if (g.compare_exchange_strong(p, 0)) return;
    }
}

std::vector<std::string> merged_environment(const std::map<std::string, std::string>& extra) {
    std::map<std::string, std::string> all;
    for (char** e = environ; *e; ++e) {
        const std::string kv = *e;
        const auto eq = kv.find('=');
        // Splits at the first '=', so "A=b=c" gives A the value "b=c"; an entry without '=' is
        // dropped.
        if (eq != std::string::npos) all[kv.substr(0, eq)] = kv.substr(eq + 1);
    }
    for (const auto& [k, v] : extra)
        all[k] = v;
    std::vector<std::string> out;
    for (const auto& [k, v] : all)
        out.push_back(k + "=" + v);
    return out;
}

// The result points into `strings`, which must outlive it unchanged; the closing null marks the
// end of the list for posix_spawnp.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> p;
    for (auto& s : strings)
        p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

// posix_spawn in a new process group with the given descriptors on 1, 2 (and 3).
pid_t spawn(const ChildLaunch& launch, int out_fd) {
    std::vector<std::string> args = launch.argv;
    std::vector<std::string> env = merged_environment(launch.env);
    auto argv = pointers(args);
    auto envp = pointers(env);

    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&fa, out_fd, 1);
    // With no output file only standard output goes to out_fd, which keeps error text out of what
    // run_command collects.
    if (launch.output.empty() && out_fd >= 0)
        posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    else
        posix_spawn_file_actions_adddup2(&fa, out_fd, 2);
    if (launch.pass_fd >= 0) posix_spawn_file_actions_adddup2(&fa, launch.pass_fd, 3);
    // Takes effect in the child before the program starts, so a relative program path containing a
    // slash is resolved from cwd.
    if (!launch.cwd.empty()) posix_spawn_file_actions_addchdir_np(&fa, launch.cwd.c_str());

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Group 0 means a new group numbered like the child's pid.
    posix_spawnattr_setpgroup(&attr, 0);
    sigset_t none;
    sigemptyset(&none);
    // Blocked and ignored signals survive exec; without these resets the child could inherit a
    // blocked SIGTERM or an ignored SIGPIPE.
    posix_spawnattr_setsigmask(&attr, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGUSR1);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = -1;
    // The error comes back as the return value, not in errno.
    const int rc = posix_spawnp(&pid, argv[0], &fa, &attr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) throw std::runtime_error("cannot start " + launch.argv.front() + ": " + std::strerror(rc));
    return pid;
}

} // namespace

ChildProcess::ChildProcess(const ChildLaunch& launch) {
    const std::string out = launch.output.empty() ? "/dev/null" : launch.output;
    const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) throw std::runtime_error("cannot open " + out);
    try {
        pid_ = spawn(launch, fd);
        remember_group(pid_);
    } catch (...) {
        close(fd);
        throw;
    }
    close(fd);
}

ChildProcess::~ChildProcess() {
    stop();
}

bool ChildProcess::running() {
    if (reaped_ || pid_ <= 0) return false;
    int status = 0;
    // Returns 0 while the child still runs; a match also reaps it, so reaped_ must prevent a
    // second wait.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        reaped_ = true;
        kill(-pid_, SIGKILL); // anything the child left in its group
        return false;
    }
    return true;
}

void ChildProcess::stop(std::chrono::milliseconds grace) {
    if (pid_ <= 0) return;
    if (!reaped_) {
        kill(-pid_, SIGTERM);
        const auto deadline = Clock::now() + grace;
        // running() does the reaping here, so a child that ends within the grace skips the forced
        // kill below.
        while (running() && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!reaped_) {
            kill(-pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            reaped_ = true;
        }
    }
    kill(-pid_, SIGKILL);
    forget_group(pid_);
    pid_ = -1;
}

RunResult run_command(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                      std::chrono::milliseconds timeout) {
    RunResult r;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return r;
    ChildLaunch launch{argv, env, {}, {}, -1};
    pid_t pid = -1;
    try {
        pid = spawn(launch, fds[1]);
    } catch (...) {
        close(fds[0]);
        close(fds[1]);
        return r;
    }
    // While the test held this write end, read would never report end of file.
    close(fds[1]);
    const auto deadline = Clock::now() + timeout;
    bool timed_out = false;
    char buf[4096];
    for (;;) {
        // Rounds down to whole milliseconds, so 0.9 ms left counts as timed out.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            timed_out = true;
            break;
        }
        pollfd pfd{fds[0], POLLIN, 0};
        const int rc = poll(&pfd, 1, static_cast<int>(left.count()));
        if (rc < 0 && errno == EINTR) continue;
        if (rc <= 0) continue;
        const ssize_t n = read(fds[0], buf, sizeof buf);
        // End of file needs every holder of the write end to close it, including processes the
        // command started.
        if (n <= 0) break;
        r.out.append(buf, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    if (timed_out) kill(-pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    // Exit code 3 gives 3; death by a signal or a time-out gives -1.
    r.status = !timed_out && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

} // namespace zenir::e2e
