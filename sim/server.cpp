#include "server.h"

#include "line.h"
#include "mbap_slave.h"
#include "terminal_setting.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sched.h>
#include <string>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace zenir::sim {
namespace {

volatile std::sig_atomic_t g_stop = 0;
volatile std::sig_atomic_t g_fault_toggles = 0;
volatile std::sig_atomic_t g_silence_toggles = 0;

void on_stop(int) {
    g_stop = 1;
}
void on_toggle(int) {
    g_fault_toggles = g_fault_toggles + 1;
}

void on_silence_toggle(int) {
    g_silence_toggles = g_silence_toggles + 1;
}

void install_signals() {
    struct sigaction sa {};
    sa.sa_handler = on_stop;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    sa.sa_handler = on_toggle;
    sigaction(SIGUSR1, &sa, nullptr);
    sa.sa_handler = on_silence_toggle;
    sigaction(SIGUSR2, &sa, nullptr);
    sa.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &sa, nullptr);
}

using Ns = long long;

constexpr Ns kSpinNs = 100000;   // awake wait before the last byte of a paced reply
constexpr Ns kChunkNs = 1000000; // a paced reply is written in pieces of this much line time

Ns now_ns() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<Ns>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

// Sleeps until an absolute monotonic deadline; false when a stop was asked for meanwhile.
bool sleep_until(Ns deadline) {
    timespec ts{static_cast<time_t>(deadline / 1000000000LL), static_cast<long>(deadline % 1000000000LL)};
    while (!g_stop) {
        const int rc = clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr);
        if (rc == 0) return true;
        if (rc != EINTR) return true;
    }
    return false;
}

void set_raw(int fd, unsigned baud) {
    termios tio{};
    if (tcgetattr(fd, &tio) != 0) return;
    cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    if (baud) {
        // Best effort: a pseudo-terminal has no speed; a real port takes standard rates only.
        const struct {
            unsigned bps;
            speed_t code;
        } rates[] = {{1200, B1200},   {2400, B2400},   {4800, B4800},     {9600, B9600},    {19200, B19200},
                     {38400, B38400}, {57600, B57600}, {115200, B115200}, {230400, B230400}};
        for (const auto& r : rates)
            if (r.bps == baud) cfsetspeed(&tio, r.code);
    }
    tcsetattr(fd, TCSANOW, &tio);
}

std::string hex(const std::uint8_t* p, std::size_t n) {
    std::string s;
    char b[4];
    for (std::size_t i = 0; i < n; ++i) {
        std::snprintf(b, sizeof b, "%02X ", p[i]);
        s += b;
    }
    return s;
}

class Server {
public:
    explicit Server(const Options& o)
        : opt_(o), line_(o.devices), faults_(o.faults), silence_(o.silences, o.silence_on_signal) {}
    ~Server() {
        shutdown();
        if (log_) std::fclose(log_);
        if (fault_log_) std::fclose(fault_log_);
        if (gap_log_) std::fclose(gap_log_);
    }

    int run();

private:
    bool tcp() const { return opt_.tcp_port >= 0; }
    int run_tcp();
    bool open_listener();
    void accept_client();
    void drop_client();
    void serve_mbap(Ns arrival);
    bool open_line();
    bool open_log();
    void log_request(const Frame& request);
    void shutdown();
    bool write_all(const std::uint8_t* p, std::size_t n);
    void send(const Emission& e, Ns arrival, std::size_t request_len);
    // Handles every complete request waiting; false when the line is to be closed.
    bool serve(Ns arrival);
    bool serve_one(const Frame& request, Ns arrival, std::optional<std::uint16_t> transaction = {});
    void update_fault_switch();
    // Whether the device a request is addressed to is silent now (taking in any silence signal).
    bool silent_now(const Frame& request);
    Ns char_ns() const { return opt_.baud ? 11LL * 1000000000LL / opt_.baud : 0; }
    // Whether bytes just read were sent with the devices' own speed and parity; those that were not are
    // garbage to the devices and dropped.
    bool understood_now() const;

    const Options& opt_;
    Line line_;
    FaultInjector faults_;
    SilenceSchedule silence_;
    int silence_toggles_seen_ = 0;
    RequestFramer framer_;
    MbapFramer mbap_;
    int fd_ = -1;        // the line, or the connection of the master over TCP
    int listen_fd_ = -1; // over TCP: the listening socket on 127.0.0.1
    bool pty_ = false;
    std::string path_;
    bool link_made_ = false;
    Ns start_ = now_ns();
    int toggles_seen_ = 0;
    bool user_faults_on_ = true;
    std::FILE* log_ = nullptr;
    std::FILE* fault_log_ = nullptr;
    std::FILE* gap_log_ = nullptr;
    Ns reply_end_ = 0; // when the last reply's last byte went out (0: no reply since the last request)
};

bool Server::understood_now() const {
    if (!opt_.line_setting.baud) return true;
    const auto seen = terminal_setting(fd_);
    const bool ok = seen && understood(*seen, opt_.line_setting);
    if (!ok && opt_.verbose)
        std::fprintf(stderr, "zenir-sim: bytes sent at %u bit/s%s dropped\n", seen ? seen->baud : 0,
                     seen && seen->odd ? " odd parity" : "");
    return ok;
}

bool Server::open_log() {
    auto open = [](const std::string& path, std::FILE*& file) {
        if (path.empty()) return true;
        file = std::fopen(path.c_str(), "a");
        if (!file)
            std::fprintf(stderr, "zenir-sim: cannot open %s: %s\n", path.c_str(), std::strerror(errno));
        return file != nullptr;
    };
    return open(opt_.log, log_) && open(opt_.fault_log, fault_log_) && open(opt_.gap_log, gap_log_);
}

// One line per request, flushed at once, so that a reader sees every request the moment it was answered.
void Server::log_request(const Frame& request) {
    if (!log_) return;
    std::string line = hex(request.data(), request.size());
    if (!line.empty()) line.pop_back();
    std::fprintf(log_, "%s\n", line.c_str());
    std::fflush(log_);
}

// Over TCP the first line out is the entry the program takes as its port: TCP:127.0.0.1:PORT.
bool Server::open_listener() {
    listen_fd_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listen_fd_ < 0) return false;
    const int on = 1;
    setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<std::uint16_t>(opt_.tcp_port));
    socklen_t len = sizeof addr;
    if (bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(listen_fd_, 4) != 0 ||
        getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        std::fprintf(stderr, "zenir-sim: cannot listen on 127.0.0.1:%d: %s\n", opt_.tcp_port,
                     std::strerror(errno));
        return false;
    }
    path_ = std::string(opt_.mbtcp ? "MBTCP:" : "TCP:") + "127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
    std::printf("%s\n", path_.c_str());
    std::fflush(stdout);
    return true;
}

// One master at a time, as a serial device server takes one: a new connection replaces the old one.
void Server::accept_client() {
    const int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    drop_client();
    fd_ = fd;
    const int on = 1;
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    faults_.restart_close_count();
    if (opt_.verbose) std::fprintf(stderr, "zenir-sim: master connected\n");
}

void Server::drop_client() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    framer_ = RequestFramer{};
    mbap_.clear();
}

void Server::serve_mbap(Ns arrival) {
    while (auto request = mbap_.next())
        if (!serve_one(request->rtu, arrival, request->transaction)) return;
    // A header no gateway could send: the stream cannot be followed any more.
    if (mbap_.broken()) drop_client();
}

int Server::run_tcp() {
    Ns last_rx = 0;
    const Ns silence = 10000000;
    std::uint8_t buf[4096];
    while (!g_stop) {
        pollfd pfd[2] = {{listen_fd_, POLLIN, 0}, {fd_, POLLIN, 0}};
        const int timeout_ms = framer_.empty() ? 200 : static_cast<int>(silence / 1000000) + 1;
        const int rc = poll(pfd, fd_ >= 0 ? 2 : 1, timeout_ms);
        if (rc < 0) {
            if (errno == EINTR) continue;
            break;
        }
        const Ns now = now_ns();
        if (pfd[0].revents & POLLIN) {
            accept_client();
            continue;
        }
        if (fd_ >= 0 && (pfd[1].revents & (POLLIN | POLLHUP | POLLERR))) {
            const ssize_t n = read(fd_, buf, sizeof buf);
            if (n > 0) {
                last_rx = now;
                if (opt_.mbtcp) {
                    mbap_.feed(buf, static_cast<std::size_t>(n));
                    serve_mbap(now);
                } else {
                    framer_.feed(buf, static_cast<std::size_t>(n));
                    serve(now);
                }
            } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                drop_client();
            }
            continue;
        }
        if (!framer_.empty() && now - last_rx >= silence)
            if (auto request = framer_.silence()) serve_one(*request, last_rx);
    }
    shutdown();
    return 0;
}

bool Server::open_line() {
    if (tcp()) return open_listener();
    if (!opt_.tty.empty()) {
        fd_ = open(opt_.tty.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd_ < 0) {
            std::fprintf(stderr, "zenir-sim: cannot open %s: %s\n", opt_.tty.c_str(), std::strerror(errno));
            return false;
        }
        set_raw(fd_, opt_.baud);
        path_ = opt_.tty;
    } else {
        fd_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd_ < 0 || grantpt(fd_) != 0 || unlockpt(fd_) != 0) {
            std::fprintf(stderr, "zenir-sim: no pseudo-terminal: %s\n", std::strerror(errno));
            return false;
        }
        pty_ = true;
        path_ = ptsname(fd_);
        // Raw mode is kept by the terminal side while this master side stays open; our own descriptor of
        // the terminal side is closed again so that the master program's close shows as a hang-up.
        const int slave = open(path_.c_str(), O_RDWR | O_NOCTTY);
        if (slave >= 0) {
            set_raw(slave, opt_.baud);
            close(slave);
        }
    }
    tcflush(fd_, TCIOFLUSH);
    if (!opt_.link.empty()) {
        struct stat st {};
        if (lstat(opt_.link.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) unlink(opt_.link.c_str());
        if (symlink(path_.c_str(), opt_.link.c_str()) != 0) {
            std::fprintf(stderr, "zenir-sim: cannot link %s: %s\n", opt_.link.c_str(), std::strerror(errno));
            return false;
        }
        link_made_ = true;
    }
    std::printf("%s\n", path_.c_str());
    std::fflush(stdout);
    return true;
}

void Server::shutdown() {
    if (link_made_) {
        char target[4096];
        const ssize_t n = readlink(opt_.link.c_str(), target, sizeof target - 1);
        if (n >= 0 && path_ == std::string(target, static_cast<std::size_t>(n))) unlink(opt_.link.c_str());
        link_made_ = false;
    }
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (listen_fd_ >= 0) close(listen_fd_);
    listen_fd_ = -1;
}

bool Server::write_all(const std::uint8_t* p, std::size_t n) {
    while (n > 0 && !g_stop) {
        const ssize_t w = write(fd_, p, n);
        if (w > 0) {
            p += w;
            n -= static_cast<std::size_t>(w);
        } else if (w < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd pfd{fd_, POLLOUT, 0};
            poll(&pfd, 1, 100);
        } else {
            return false;
        }
    }
    return n == 0;
}

// Line timing: the request occupied the line for its own bytes from the moment it arrived (a master's
// write on a pseudo-terminal is instant), then the device's turnaround, then each reply byte takes its
// character time. Each chunk is written at the absolute moment its last byte would have left the wire.
void Server::send(const Emission& e, Ns arrival, std::size_t request_len) {
    const Ns c = char_ns();
    const Ns start = arrival + static_cast<Ns>(request_len) * c + static_cast<Ns>(opt_.turnaround_us) * 1000 +
                     static_cast<Ns>(e.delay.count()) * 1000000;
    if (e.bytes.empty()) return;
    if (c == 0) {
        if (start > now_ns() && !sleep_until(start)) return;
        if (write_all(e.bytes.data(), e.bytes.size())) reply_end_ = now_ns();
        return;
    }
    // The bytes reach the master in chunks of about a millisecond, as a USB serial adapter hands over what it
    // received once per USB frame (at 19200 baud and below that is every byte): the master's receive events
    // come as often as on a real line, and the last byte still arrives at its exact moment.
    const std::size_t chunk = std::max<std::size_t>(1, static_cast<std::size_t>(kChunkNs / c));
    for (std::size_t at = 0; at < e.bytes.size(); at += chunk) {
        const std::size_t n = std::min(chunk, e.bytes.size() - at);
        const Ns deadline = start + static_cast<Ns>(at + n) * c;
        // The last chunk decides when the master has the whole reply: sleep to just before its moment and
        // wait out the rest awake, so that the wake-up latency of the timer does not lengthen the line.
        const bool last = at + n == e.bytes.size();
        if (!sleep_until(last ? deadline - kSpinNs : deadline)) return;
        if (last)
            while (now_ns() < deadline) {
            }
        if (!write_all(e.bytes.data() + at, n)) return;
    }
    reply_end_ = now_ns();
}

void Server::update_fault_switch() {
    const int toggles = g_fault_toggles;
    if (toggles != toggles_seen_) {
        if ((toggles - toggles_seen_) % 2) user_faults_on_ = !user_faults_on_;
        toggles_seen_ = toggles;
        if (opt_.verbose) std::fprintf(stderr, "zenir-sim: faults %s\n", user_faults_on_ ? "on" : "off");
    }
    const bool expired = opt_.faults_off_after_s > 0 && (now_ns() - start_) >= opt_.faults_off_after_s * 1e9;
    faults_.set_enabled(user_faults_on_ && !expired);
}

bool Server::silent_now(const Frame& request) {
    const int toggles = g_silence_toggles;
    if (toggles != silence_toggles_seen_) {
        if ((toggles - silence_toggles_seen_) % 2) silence_.toggle();
        silence_toggles_seen_ = toggles;
        if (opt_.verbose)
            std::fprintf(stderr, "zenir-sim: signalled devices %s\n",
                         silence_.switched_on() ? "silent" : "back");
    }
    return !request.empty() && silence_.silent(request[0], static_cast<double>(now_ns() - start_) / 1e9);
}

bool Server::serve_one(const Frame& request, Ns arrival, std::optional<std::uint16_t> transaction) {
    if (gap_log_ && reply_end_ > 0 && arrival >= reply_end_)
        std::fprintf(gap_log_, "%lld\n", static_cast<long long>((arrival - reply_end_) / 1000));
    reply_end_ = 0;
    // A silent device hears nothing and sends nothing, as if it were not on the line.
    const auto answer = silent_now(request) ? std::nullopt : line_.answer(request);
    log_request(request);
    if (opt_.verbose) std::fprintf(stderr, "<- %s\n", hex(request.data(), request.size()).c_str());
    if (!answer) return true; // another address or a silent device: nobody here answers or counts it
    update_fault_switch();
    Emission e = faults_.apply(*answer);
    if (fault_log_ && !e.faults.empty()) {
        std::fprintf(fault_log_, "%lu %s\n", faults_.replies(), e.faults.c_str());
        std::fflush(fault_log_);
    }
    if (transaction) e.bytes = mbap_reply(*transaction, *answer, e.bytes);
    if (opt_.verbose)
        std::fprintf(stderr, "-> %s%s\n", hex(e.bytes.data(), e.bytes.size()).c_str(),
                     e.close ? "(close)" : "");
    send(e, arrival, request.size());
    if (e.close && tcp()) {
        // The connection is closed; the listener stays and takes the master's next connection.
        drop_client();
        return false;
    }
    if (e.close) {
        // Closing a pseudo-terminal discards what its other side has not read yet: let the last reply go.
        sleep_until(now_ns() + 100000000);
        return false;
    }
    return true;
}

bool Server::serve(Ns arrival) {
    while (auto request = framer_.next())
        if (!serve_one(*request, arrival)) return false;
    return true;
}

int Server::run() {
    if (!open_log() || !open_line()) return 1;
    if (tcp()) return run_tcp();
    bool attached = false; // a master has the terminal side open
    Ns last_rx = 0;
    const Ns silence = std::max<Ns>(10000000, char_ns() * 7 / 2);
    std::uint8_t buf[4096];
    while (!g_stop) {
        pollfd pfd{fd_, POLLIN, 0};
        const int timeout_ms = framer_.empty() ? 200 : static_cast<int>(silence / 1000000) + 1;
        const int rc = poll(&pfd, 1, timeout_ms);
        if (rc < 0) {
            if (errno == EINTR) continue;
            break;
        }
        const Ns now = now_ns();
        if (pfd.revents & POLLIN) {
            const ssize_t n = read(fd_, buf, sizeof buf);
            if (n > 0) {
                attached = true;
                if (!understood_now()) continue;
                last_rx = now;
                framer_.feed(buf, static_cast<std::size_t>(n));
                if (!serve(now)) break;
                continue;
            }
        }
        if (pfd.revents & (POLLHUP | POLLERR)) {
            // Nobody has the terminal side open: before the first master, wait for one; after it, done.
            if (attached && pty_ && !opt_.persist) break;
            if (attached) {
                // The next master starts on a clean line.
                attached = false;
                framer_.silence();
                tcflush(fd_, TCIOFLUSH);
            }
            const Ns nap = now_ns() + 5000000;
            sleep_until(nap);
            continue;
        }
        if (!framer_.empty() && now - last_rx >= silence) {
            if (auto request = framer_.silence())
                if (!serve_one(*request, last_rx)) break;
        }
    }
    shutdown();
    return 0;
}

} // namespace

int run_server(const Options& options) {
    install_signals();
    // Wake at the paced deadlines themselves, not up to 50 us after them.
    prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
    if (options.baud) {
        // A paced line keeps its timing best when the simulator runs before ordinary work (builds, the
        // master's own rendering): take the lowest real-time priority where that is allowed, else run as
        // is. The longest it keeps a core is the short awake wait before a reply's last chunk.
        sched_param sp{};
        sp.sched_priority = sched_get_priority_min(SCHED_FIFO);
        (void)sched_setscheduler(0, SCHED_FIFO | SCHED_RESET_ON_FORK, &sp);
    }
    Server server(options);
    return server.run();
}

} // namespace zenir::sim
