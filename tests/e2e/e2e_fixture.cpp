/*
 * Drives the simulator and the program through a shared X session and judges the result by pixels.
 * A test calls start() or start_network(), waits with wait_identified() for a window whose title
 * and size fit the model, then hands that window to wait_display() or wait_filled(). Both of these
 * poll shot() and compare through differing_pixels() until nothing differs or the time is up. The
 * session is created lazily from g_screen, so the size has to be set before the first fixture
 * object exists.
 */
#include "e2e_fixture.h"

#include "panel_layout.h"

#include <QDir>
#include <QFileInfo>
#include <array>
#include <thread>

namespace zenir::e2e {
namespace {

// Ends the X server when the test program ends.
class XEnvironment : public ::testing::Environment {
public:
    void TearDown() override { session.reset(); }
    std::unique_ptr<XSession> session;
};

// Googletest owns the registered environment and deletes it itself, so this pointer must not be
// freed. Registration happens during static initialisation, before the tests are run.
XEnvironment* g_env = static_cast<XEnvironment*>(::testing::AddGlobalTestEnvironment(new XEnvironment));
QSize g_screen(1440, 1200);

// Rows must stay in model order without gaps, because model_facts() finds a row by position and
// not by its model field.
const std::array<ModelFacts, 10> kModels = {{
    {1, "Дистанционный экран. ЗЕНИР - Тарлон", {504, 464}},
    {2, "Дистанционный экран. ЗЕНИР - Ворса", {504, 464}},
    {3, "Дистанционный экран. ЗЕНИР - Брикс", {504, 464}},
    {4, "Дистанционный экран. ЗЕНИР - РЛ", {504, 464}},
    {5, "Дистанционный экран. ЗЕНИР - Тарлон 2", {635, 491}},
    {6, "Дистанционный экран. Каскар", {504, 464}},
    {7, "Дистанционный экран. ЗЕНИР - Брикс 2", {530, 498}},
    {8, "Дистанционный экран. ЗЕНИР - Брикс 3", {900, 523}},
    {9, "Дистанционный экран. ЗЕНИР - Брикс 4", {900, 523}},
    {10, "Дистанционный экран. ЗЕНИР - Эвран", {750, 804}},
}};

} // namespace

XSession& x_session() {
    // The size is read only here, at creation. The fixture's member x calls this during
    // construction, so a later set_screen_size() leaves the running server as it is.
    if (!g_env->session) g_env->session = std::make_unique<XSession>(g_screen);
    return *g_env->session;
}

void set_screen_size(QSize size) {
    g_screen = size;
}

const ModelFacts& model_facts(int model) {
    // Model 8 reads index 7. Model 0 wraps to a huge index, and at() throws instead of reading
    // outside the table.
    return kModels.at(static_cast<std::size_t>(model - 1));
}

QString main_title(int model, int address) {
    return QString::fromUtf8(model_facts(model).caption) + QStringLiteral(". ID=") + QString::number(address);
}

QPoint display_position(int model) {
    return panel_layout(static_cast<std::uint8_t>(model)).display_pos;
}

QRect lost_frame_box(int model) {
    return panel_layout(static_cast<std::uint8_t>(model)).lost_frame;
}

QImage panel_picture(int model) {
    const char* resource = panel_layout(static_cast<std::uint8_t>(model)).resource;
    // Only the file name of the resource path is kept, so the picture is read from the source tree
    // and not from the resources built into a program.
    return QImage(QStringLiteral(ZENIR_SOURCE_DIR "/resources/panels/") +
                  QFileInfo(QString::fromLatin1(resource)).fileName());
}

double matching_share(const QImage& image, QPoint at, const QImage& expected) {
    // Without this, an empty picture would lead to a division of zero by zero. Otherwise, 25
    // differing pixels in a 10x10 picture give 0.75.
    if (expected.isNull()) return 0.0;
    const double total = double(expected.width()) * expected.height();
    return (total - differing_pixels(image, at, expected)) / total;
}

void save_artifact(const QString& name, const QImage& image) {
    const QString dir = QStringLiteral(ZENIR_BINARY_DIR "/artifacts/e2e");
    QDir().mkpath(dir);
    image.save(QDir(dir).filePath(name + QStringLiteral(".png")), "PNG");
}

int differing_pixels(const QImage& image, QPoint at, const QImage& expected) {
    const QImage want = expected.convertToFormat(QImage::Format_RGB32);
    int differ = 0;
    for (int y = 0; y < want.height(); ++y)
        for (int x = 0; x < want.width(); ++x) {
            const QPoint p = at + QPoint(x, y);
            // A pixel outside the image counts as different, so a failed (null) screenshot can't
            // pass for a match. The mask drops the alpha byte and compares colour only.
            if (!image.rect().contains(p) || (image.pixel(p) & 0xFFFFFF) != (want.pixel(x, y) & 0xFFFFFF))
                ++differ;
        }
    return differ;
}

void E2eTest::start(std::vector<std::string> sim_args, int timeout_ms, const std::vector<std::string>& args) {
    // The simulator is started first because the program is given the link it serves.
    sim = std::make_unique<SimRun>(std::move(sim_args), link(), log_path());
    program = std::make_unique<ProgramRun>(x, link(), timeout_ms, args);
}

void E2eTest::start_network(const char* kind, std::vector<std::string> sim_args, int log, int timeout_ms) {
    sim_args.insert(sim_args.begin(), {kind, "0"});
    sim = std::make_unique<SimRun>(std::move(sim_args), std::string(), log_path(log));
    // The port is asked of the simulator already running, so this order can't be swapped.
    program = std::make_unique<ProgramRun>(x, sim->process().port(), timeout_ms);
}

XWindow E2eTest::wait_identified(int model, int address, std::chrono::milliseconds timeout) {
    const auto w = program->wait_main(main_title(model, address), model_facts(model).client, timeout);
    if (!w) {
        std::string seen;
        for (const XWindow& v : x.windows_of(program->pid()))
            seen += "[" + v.title.toStdString() + " " + std::to_string(v.rect.width()) + "x" +
                    std::to_string(v.rect.height()) + "] ";
        ADD_FAILURE() << "no main window titled " << main_title(model, address).toStdString() << " of size "
                      << model_facts(model).client.width() << "x" << model_facts(model).client.height()
                      << "; windows: " << seen << "; program output: " << program->output();
        // The failure is non-fatal and the test runs on, so callers have to check for an empty id
        // before using the window.
        return {};
    }
    return *w;
}

QImage E2eTest::shot(const XWindow& window) const {
    const QImage screen = x.screenshot();
    // Cropping makes window coordinates start at (0,0), which is what the display and frame
    // positions passed to differing_pixels() rely on.
    return screen.isNull() ? screen : screen.copy(window.rect);
}

QImage E2eTest::wait_display(const XWindow& window, int model, const QImage& expected,
                             std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    QImage last;
    int differ = -1;
    // The check runs before the clock is looked at, so even a zero timeout gets one screenshot.
    do {
        last = shot(window);
        differ = differing_pixels(last, display_position(model), expected);
        if (differ == 0) return last;
        std::this_thread::sleep_for(100ms);
    } while (std::chrono::steady_clock::now() < deadline);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Names of parameterised tests contain slashes, which would act as directories in the
    // artefact's path.
    const QString name = QString::fromStdString(std::string(info->test_suite_name()) + "." + info->name())
                             .replace(QLatin1Char('/'), QLatin1Char('-'));
    save_artifact(name + QStringLiteral("-failed"), last);
    save_artifact(name + QStringLiteral("-expected"), expected);
    ADD_FAILURE() << "model " << model << ": " << differ << " of " << expected.width() * expected.height()
                  << " display pixels differ from the renderer's picture";
    return last;
}

bool E2eTest::wait_filled(const XWindow& window, const QRect& box, QRgb rgb,
                          std::chrono::milliseconds timeout) {
    // Comparing with a plain picture of the box's size lets differing_pixels() do the work. A
    // timeout only returns false here, leaving it to the caller whether that is a failure.
    QImage fill(box.size(), QImage::Format_RGB32);
    fill.fill(rgb);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    do {
        if (differing_pixels(shot(window), box.topLeft(), fill) == 0) return true;
        std::this_thread::sleep_for(50ms);
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

} // namespace zenir::e2e
