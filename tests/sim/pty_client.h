/*
 * Opens a terminal path in raw, non-blocking mode and exchanges byte frames over it, with poll
 * doing the waiting. A caller checks ok() first, then uses transact for a request with its reply,
 * or collect alone for bytes that come unasked.
 */
#pragma once
// A bare master on the simulator's line for process tests: open, write a request, read a reply.

#include "rtu.h"

#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace zenir::sim::test {

class PtyClient {
public:
    explicit PtyClient(const std::string& path) : fd_(open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK)) {
        termios tio{};
        if (fd_ >= 0 && tcgetattr(fd_, &tio) == 0) {
            // Without raw mode the terminal could echo bytes, translate line ends or hold input
            // back until a newline, which would ruin binary frames.
            cfmakeraw(&tio);
            tcsetattr(fd_, TCSANOW, &tio);
        }
    }
    ~PtyClient() { close_line(); }
    bool ok() const { return fd_ >= 0; }
    void close_line() {
        if (fd_ >= 0) ::close(fd_);
        // The -1 makes a second call do nothing, so the destructor may follow an explicit close.
        fd_ = -1;
    }

    // Writes the request and collects bytes until `expect` have come or `timeout` passes.
    Frame transact(const Frame& request, std::size_t expect,
                   std::chrono::milliseconds timeout = std::chrono::milliseconds(1000)) {
        if (::write(fd_, request.data(), request.size()) != static_cast<ssize_t>(request.size())) return {};
        return collect(expect, timeout);
    }

    Frame collect(std::size_t expect, std::chrono::milliseconds timeout) {
        Frame got;
        // One deadline covers the whole collection, so bytes trickling in do not extend it.
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (got.size() < expect) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            pollfd pfd{fd_, POLLIN, 0};
            if (poll(&pfd, 1, static_cast<int>(left.count())) <= 0) break;
            std::uint8_t buf[512];
            const ssize_t n = ::read(fd_, buf, sizeof buf);
            if (n <= 0) break;
            got.insert(got.end(), buf, buf + n);
        }
        // After a timeout or read error this holds what came so far, possibly nothing.
        return got;
    }

private:
    int fd_;
};

} // namespace zenir::sim::test
