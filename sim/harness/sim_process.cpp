/*
 * Starts the simulator in a child process and learns its line's path from the first line it
 * prints. The constructor forks, reads that line through a pipe until a deadline, and either
 * stores the path or ends the child and throws. Afterwards the stored exit status governs
 * everything: once it is set the child has been reaped and its process number is not used again.
 */
#include "sim_process.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace zenir::sim {

std::string SimProcess::executable() {
    return ZENIR_SIM_PATH;
}

SimProcess::SimProcess(std::vector<std::string> args, std::chrono::milliseconds startup, std::string link) {
    if (!link.empty()) {
        args.push_back("--link");
        args.push_back(link);
    }
    const std::string exe = executable();
    // The pointers lead into exe and args, so neither may change before execv.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(exe.c_str()));
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int out[2];
    // Both ends close themselves at exec; the copy that dup2 puts on standard output does not
    // inherit the flag and stays open.
    if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("zenir-sim: pipe failed");
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ < 0) {
        close(out[0]);
        close(out[1]);
        throw std::runtime_error("zenir-sim: fork failed");
    }
    if (pid_ == 0) {
        // Child: die with the parent, so a crashed test leaves no simulator behind.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died before prctl took effect, no death signal would come; a changed
        // parent number reveals that.
        if (getppid() != parent) _exit(127);
        // A blocked signal mask survives exec, and with SIGTERM blocked stop() would have to wait
        // out its grace period.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        dup2(out[1], STDOUT_FILENO);
        execv(exe.c_str(), argv.data());
        _exit(127);
    }
    // With the parent's copy closed, read() reports end of file as soon as the child exits,
    // instead of waiting for the deadline.
    close(out[1]);

    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + startup;
    bool done = false;
    while (!done) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd pfd{out[0], POLLIN, 0};
        const int rc = poll(&pfd, 1, static_cast<int>(left.count()));
        if (rc < 0 && errno == EINTR) continue;
        if (rc <= 0) break;
        char c[256];
        const ssize_t n = read(out[0], c, sizeof c);
        if (n <= 0) break;
        for (ssize_t i = 0; i < n && !done; ++i) {
            if (c[i] == '\n')
                done = true;
            else
                line.push_back(c[i]);
        }
    }
    close(out[0]);
    if (!done || line.empty()) {
        // The destructor does not run when a constructor throws, so the child must be ended here.
        stop(std::chrono::milliseconds(500));
        throw std::runtime_error("zenir-sim did not report its line in time");
    }
    pty_ = line;
    port_ = link.empty() ? line : link;
}

SimProcess::~SimProcess() {
    stop();
}

bool SimProcess::running() {
    return !wait_exit(std::chrono::milliseconds(0));
}

void SimProcess::signal(int sig) {
    if (pid_ > 0 && !status_) ::kill(pid_, sig);
}

std::optional<int> SimProcess::wait_exit(std::chrono::milliseconds timeout) {
    if (status_ || pid_ <= 0) return status_;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int st = 0;
        const pid_t r = waitpid(pid_, &st, WNOHANG);
        // ECHILD means there is no such child left to wait for; its status is unknown and is
        // recorded as -1, so that later calls return at once.
        if (r == pid_ || (r < 0 && errno == ECHILD)) {
            status_ = r == pid_ ? st : -1;
            return status_;
        }
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

int SimProcess::stop(std::chrono::milliseconds grace) {
    if (pid_ <= 0) return -1;
    if (!status_) {
        ::kill(pid_, SIGTERM);
        if (!wait_exit(grace)) {
            ::kill(pid_, SIGKILL);
            wait_exit(std::chrono::milliseconds(5000));
        }
    }
    return status_.value_or(-1);
}

} // namespace zenir::sim
