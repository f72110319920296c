// From a display change on the simulator to the painted picture, in the desktop window and in a browser, side
// by side in one run: zenir-sim (model 1, living content, paced at 19200 bit/s, telling each reply as it
// sends it) and the program under its own Xvfb with its window and --serve on loopback, watched by headless
// Chromium. A change is the moment the simulator sends the first display reply that differs from the one
// before; the desktop's picture is painted when the window's display pixels change on the X server (read
// every millisecond), the browser's when the page's next frame after drawing the picture comes (the page
// keeps those times). Each figure: median and 99th percentile over the changes of the run.
//
// usage: zenir-bench-browser [--seconds S] [--results FILE]   ("key value" lines appended to FILE)
#include "e2e_fixture.h"
#include "web_driver.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QTcpServer>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

using namespace zenir::e2e;
using namespace std::chrono_literals;

namespace {

double epoch_ms() {
    return std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Watches a file another process appends to, line by line, each line timed when it is first seen.
class TimedLines {
public:
    explicit TimedLines(std::string path) : path_(std::move(path)) {
        thread_ = std::thread([this] { run(); });
    }
    ~TimedLines() {
        stop_ = true;
        thread_.join();
    }
    std::vector<std::pair<double, std::string>> lines() {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }

private:
    void run() {
        std::FILE* f = nullptr;
        std::string partial;
        char buffer[4096];
        while (!stop_) {
            if (f == nullptr) f = std::fopen(path_.c_str(), "rb");
            const std::size_t n = f != nullptr ? std::fread(buffer, 1, sizeof buffer, f) : 0;
            if (n == 0) {
                if (f != nullptr) std::clearerr(f);
                std::this_thread::sleep_for(200us);
                continue;
            }
            const double now = epoch_ms();
            partial.append(buffer, n);
            std::size_t end;
            while ((end = partial.find('\n')) != std::string::npos) {
                std::lock_guard<std::mutex> lock(mutex_);
                lines_.emplace_back(now, partial.substr(0, end));
                partial.erase(0, end + 1);
            }
        }
        if (f != nullptr) std::fclose(f);
    }

    std::string path_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<std::pair<double, std::string>> lines_;
    std::thread thread_;
};

// Reads a box of the X screen every millisecond and keeps the times at which it changed.
class ScreenBox {
public:
    ScreenBox(const std::string& display, QRect box) : box_(box) {
        x_ = XOpenDisplay(display.c_str());
        if (x_ != nullptr) thread_ = std::thread([this] { run(); });
    }
    ~ScreenBox() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (x_ != nullptr) XCloseDisplay(x_);
    }
    bool ok() const { return x_ != nullptr; }
    std::vector<double> changes() {
        std::lock_guard<std::mutex> lock(mutex_);
        return changes_;
    }

private:
    void run() {
        std::vector<char> last;
        while (!stop_) {
            XImage* image = XGetImage(x_, DefaultRootWindow(x_), box_.x(), box_.y(), box_.width(),
                                      box_.height(), AllPlanes, ZPixmap);
            const double now = epoch_ms();
            if (image != nullptr) {
                const std::size_t size = static_cast<std::size_t>(image->bytes_per_line) * image->height;
                if (last.size() != size || std::memcmp(last.data(), image->data, size) != 0) {
                    if (!last.empty()) {
                        std::lock_guard<std::mutex> lock(mutex_);
                        changes_.push_back(now);
                    }
                    last.assign(image->data, image->data + size);
                }
                XDestroyImage(image);
            }
            std::this_thread::sleep_for(1ms);
        }
    }

    QRect box_;
    Display* x_ = nullptr;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<double> changes_;
    std::thread thread_;
};

// The times at which the simulator sent a display reply unlike the one before (model 1: 32 data bytes).
std::vector<double> display_changes(const std::vector<std::pair<double, std::string>>& lines) {
    std::vector<double> changes;
    std::string last;
    for (const auto& [at, line] : lines) {
        if (line.rfind("-> 01 04 20 ", 0) != 0) continue;
        const std::string data = line.substr(3, 3 * 35);
        if (!last.empty() && data != last) changes.push_back(at);
        last = data;
    }
    return changes;
}

// For each change, the time to the first event at or after it and before the next change.
std::vector<double> delays(const std::vector<double>& changes, std::vector<double> events) {
    std::sort(events.begin(), events.end());
    std::vector<double> out;
    for (std::size_t i = 0; i < changes.size(); ++i) {
        const double next = i + 1 < changes.size() ? changes[i + 1] : 1e300;
        const auto it = std::lower_bound(events.begin(), events.end(), changes[i]);
        if (it != events.end() && *it < next) out.push_back(*it - changes[i]);
    }
    return out;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

int free_port() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    int seconds = 30;
    std::string results;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--results") == 0) results = argv[i + 1];
    }
    if (chromium_path().empty() || chromedriver_path().empty()) {
        std::fprintf(stderr, "zenir-bench-browser: chromium or chromedriver is missing\n");
        return 1;
    }
    QTemporaryDir work;
    const std::string link = work.filePath(QStringLiteral("line")).toStdString();
    const std::string told = work.filePath(QStringLiteral("sim.log")).toStdString();
    XSession& x = x_session();
    ChildLaunch sim_launch;
    sim_launch.argv = {ZENIR_SIM_PATH, "--model", "1", "--baud", "19200", "--verbose", "--link", link};
    sim_launch.output = told;
    ChildProcess sim(sim_launch);
    for (int i = 0; i < 100 && !QFile::exists(QString::fromStdString(link)); ++i)
        std::this_thread::sleep_for(50ms);
    TimedLines lines(told);
    const int port = free_port();
    ProgramRun program(x, link, 100, {"--serve", "127.0.0.1:" + std::to_string(port)});
    const auto window = program.wait_main(main_title(1), model_facts(1).client, 15s);
    if (!window) {
        std::fprintf(stderr, "zenir-bench-browser: no window; program output: %s\n",
                     program.output().c_str());
        return 1;
    }
    ScreenBox desktop(x.display(), QRect(window->rect.topLeft() + display_position(1), QSize(365, 75)));

    QFile access(QDir(program.dir()).filePath(QStringLiteral("remote-access")));
    access.open(QIODevice::ReadOnly);
    QByteArray token;
    for (const QByteArray& line : access.readAll().split('\n'))
        if (line.startsWith("viewer ")) token = line.mid(7).trimmed();
    WebBrowser browser;
    browser.open(QStringLiteral("http://127.0.0.1:%1/#token=%2").arg(port).arg(QString::fromLatin1(token)));
    if (!browser.wait(QStringLiteral("return window.zenirPaints && window.zenirPaints.length > 0;"), 15s)) {
        std::fprintf(stderr, "zenir-bench-browser: the page painted nothing\n");
        return 1;
    }
    const double from = epoch_ms();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    std::vector<double> painted;
    for (const QJsonValue& p : browser.run(QStringLiteral("return window.zenirPaints;")).toArray())
        painted.push_back(p.toObject().value("at").toDouble());
    std::vector<double> changes;
    for (double at : display_changes(lines.lines()))
        if (at > from) changes.push_back(at);
    const std::vector<double> in_browser = delays(changes, painted);
    const std::vector<double> on_desktop = delays(changes, desktop.changes());

    std::vector<std::pair<std::string, double>> figures = {
        {"browser.changes", static_cast<double>(changes.size())},
        {"browser.page.median_ms", percentile(in_browser, 0.5)},
        {"browser.page.p99_ms", percentile(in_browser, 0.99)},
        {"browser.page.samples", static_cast<double>(in_browser.size())},
        {"browser.desktop.median_ms", percentile(on_desktop, 0.5)},
        {"browser.desktop.p99_ms", percentile(on_desktop, 0.99)},
        {"browser.desktop.samples", static_cast<double>(on_desktop.size())},
    };
    std::ofstream out;
    if (!results.empty()) out.open(results, std::ios::app);
    for (const auto& [key, value] : figures) {
        std::printf("  %-26s %.1f\n", key.c_str(), value);
        if (out && value >= 0) out << key << ' ' << value << '\n';
    }
    return in_browser.empty() || on_desktop.empty() ? 1 : 0;
}
