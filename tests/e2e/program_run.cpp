/*
 * Prepares a temporary directory, starts the program as a child process and watches its windows by
 * process id. Both constructors end in launch, which sets up the environment and creates the
 * process; the first also fills the directory and writes the settings beforehand, since the
 * program reads them from there. The waits poll the X session through the pid, and output reads
 * the log file that launch directed the child's output to.
 */
#include "program_run.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace zenir::e2e {
namespace {

void copy_into(const QString& from, const QString& dir) {
    const QString to = QDir(dir).filePath(QFileInfo(from).fileName());
    // QFile::copy does not overwrite, so an existing target of the same name fails here just as a
    // missing source does.
    if (!QFile::copy(from, to)) throw std::runtime_error("cannot copy " + from.toStdString());
}

} // namespace

void write_config(const QString& path, const std::string& port, int timeout_ms) {
    // Binary mode keeps each \r\n as written. The temporary stream closes at the end of the
    // statement, so the file is complete before the program is launched. The time-out is the last
    // line and has no line ending.
    std::ofstream(path.toStdString(), std::ios::binary) << "1\r\n1\r\n"
                                                        << port << "\r\nbr19200\r\npaEven\r\nsb1\r\n"
                                                        << timeout_ms;
}

ProgramRun::ProgramRun(const XSession& x, const std::string& port, int timeout_ms,
                       const std::vector<std::string>& args)
    : x_(x), port_(port) {
    if (!dir_.isValid()) throw std::runtime_error("no temporary directory");
    // A copy, not a link: the program finds "config" beside the file the process runs.
    copy_into(QStringLiteral(ZENIR_PROGRAM_PATH), dir_.path());
    copy_into(QStringLiteral(ZENIR_BINARY_DIR "/symbols.bmp"), dir_.path());
    copy_into(QStringLiteral(ZENIR_BINARY_DIR "/Sym_zbx4.bmp"), dir_.path());
    write_config(QDir(dir_.path()).filePath("config"), port, timeout_ms);
    launch(QDir(dir_.path()).filePath("zenir-screen"), dir_.path(), args, {});
}

ProgramRun::ProgramRun(const XSession& x, const std::string& port, const QString& program, const QString& cwd,
                       const std::vector<std::string>& args, const std::map<std::string, std::string>& env)
    : x_(x), port_(port) {
    // The directory is needed even when cwd lies elsewhere, because launch puts program.log in it.
    if (!dir_.isValid()) throw std::runtime_error("no temporary directory");
    launch(program, cwd, args, env);
}

void ProgramRun::launch(const QString& program, const QString& cwd, const std::vector<std::string>& args,
                        const std::map<std::string, std::string>& env) {
    ChildLaunch child;
    child.argv = {program.toStdString()};
    child.argv.insert(child.argv.end(), args.begin(), args.end());
    child.env = env;
    // insert leaves existing keys alone, so a DISPLAY or QT_QPA_PLATFORM given by the test in env
    // wins over these.
    child.env.insert({{"DISPLAY", x_.display()}, {"QT_QPA_PLATFORM", "xcb"}});
    // A serial line is listed as a port; a network entry needs no listing.
    if (port_.find(':') == std::string::npos) child.env.insert({"ZENIR_EXTRA_PORTS", port_});
    child.cwd = cwd.toStdString();
    child.output = QDir(dir_.path()).filePath("program.log").toStdString();
    process_ = std::make_unique<ChildProcess>(child);
}

ProgramRun::~ProgramRun() {
    // Runs before the members are destroyed, so the process is stopped while its directory still
    // exists.
    process_->stop();
}

std::string ProgramRun::output() const {
    std::ifstream in(QDir(dir_.path()).filePath("program.log").toStdString());
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::optional<XWindow> ProgramRun::wait_main(const QString& title, std::optional<QSize> size,
                                             std::chrono::milliseconds timeout) const {
    return x_.wait_window(
        pid(), [&](const XWindow& w) { return w.title == title && (!size || w.rect.size() == *size); },
        timeout);
}

std::optional<XWindow> ProgramRun::wait_titled(const QString& title,
                                               std::chrono::milliseconds timeout) const {
    return x_.wait_window(
        pid(), [&](const XWindow& w) { return w.title == title; }, timeout);
}

bool ProgramRun::wait_gone(const QString& title, std::chrono::milliseconds timeout) const {
    return wait_gone([&title](const XWindow& w) { return w.title == title; }, timeout);
}

bool ProgramRun::wait_gone(const std::function<bool(const XWindow&)>& match,
                           std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The windows are looked at before the clock, so even a zero time-out gets one look. An empty
    // window list counts as gone.
    do {
        bool seen = false;
        for (const XWindow& w : x_.windows_of(pid()))
            seen = seen || match(w);
        if (!seen) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

} // namespace zenir::e2e
