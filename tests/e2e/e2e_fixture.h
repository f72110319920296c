#pragma once
// Shared by the end-to-end tests: one private X server per test program, a simulator and the program per
// test, the facts of the ten models as an operator sees them, and pixel checks on screenshots.

#include "expected_display.h"
#include "program_run.h"
#include "sim_run.h"
#include "x_session.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace zenir::e2e {

using namespace std::chrono_literals;

// The X server of this test program, started at the first use and ended at exit.
XSession& x_session();
// Screen size of that server; a test program that wants another one sets it before its first test.
void set_screen_size(QSize size);

struct ModelFacts {
    int model;
    const char* caption; // window caption after identification, before ". ID=<address>"
    QSize client;        // size of the frameless window
};
const ModelFacts& model_facts(int model);

// "<caption>. ID=<address>"
QString main_title(int model, int address = 1);

// Image1's place in the client area of a model.
QPoint display_position(int model);
// The lost-link frame's box in the client area of a model.
QRect lost_frame_box(int model);

// The panel picture of a model as the artwork holds it.
QImage panel_picture(int model);
// Share (0..1) of the pixels of `expected` that `image` shows unchanged at `at`.
double matching_share(const QImage& image, QPoint at, const QImage& expected);

// Writes a screenshot (PNG) to the artefact directory of the end-to-end tests.
void save_artifact(const QString& name, const QImage& image);

// Pixels of `image` inside `box` that differ from `expected` placed at box's corner.
int differing_pixels(const QImage& image, QPoint at, const QImage& expected);

class E2eTest : public ::testing::Test {
protected:
    XSession& x = x_session();
    QTemporaryDir work; // the simulator's link and request log

    std::string link() const { return work.filePath("line").toStdString(); }
    std::string log_path(int n = 0) const {
        return work.filePath(QStringLiteral("requests%1.log").arg(n)).toStdString();
    }

    // Starts the simulator and the program against it (poll time-out `timeout_ms`, command line `args`).
    void start(std::vector<std::string> sim_args, int timeout_ms = 100,
               const std::vector<std::string>& args = {});
    // The same with the simulator serving on 127.0.0.1 (`kind` "--tcp" or "--mbtcp") and "config" naming its
    // network entry; its requests go to log_path(log).
    void start_network(const char* kind, std::vector<std::string> sim_args, int log = 0,
                       int timeout_ms = 100);
    // Waits for the main window of an identified model at address 1 (or `address`).
    XWindow wait_identified(int model, int address = 1, std::chrono::milliseconds timeout = 8000ms);
    // Screenshots until the display of `window` shows `expected` (model's Image1 place); the last screenshot.
    QImage wait_display(const XWindow& window, int model, const QImage& expected,
                        std::chrono::milliseconds timeout = 4000ms);
    // Screenshots until every pixel of `box` (client coordinates) has colour `rgb`.
    bool wait_filled(const XWindow& window, const QRect& box, QRgb rgb, std::chrono::milliseconds timeout);
    // Screenshot cropped to a window.
    QImage shot(const XWindow& window) const;
    // Index after the last request logged so far.
    std::size_t mark() const { return sim->requests().size(); }

    std::unique_ptr<SimRun> sim;
    std::unique_ptr<ProgramRun> program;
};

} // namespace zenir::e2e
