// The main window on a 1280 x 1024 screen: the big panels lie wholly on it, and keys keep reaching the
// controller after the window frame is switched on and off.
#include "e2e_fixture.h"

namespace zenir::e2e {
namespace {

constexpr QSize kScreen(1280, 1024);

class Window : public E2eTest {
protected:
    static void SetUpTestSuite() { set_screen_size(kScreen); }

    // Types `key` into whatever window holds the keyboard until its coil write is on the wire; a few tries,
    // since a key typed while the re-created window is still being mapped goes nowhere.
    bool key_reaches_wire(const char* key, int coil) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            const std::size_t from = mark();
            if (!x.type({key})) return false;
            const auto match = [coil](const Request& r) {
                return coil_write(r) && coil_write(r)->start == coil;
            };
            if (sim->wait_request(from, match, 1500ms) >= 0) return true;
        }
        return false;
    }
};

TEST_F(Window, BigPanelsLieWhollyOnTheScreen) {
    const QRect screen(QPoint(0, 0), kScreen);
    for (int model : {9, 10}) {
        start({"--model", std::to_string(model), "--static"});
        const XWindow w = wait_identified(model);
        ASSERT_FALSE(w.id.empty());
        const auto placed = x.wait_window(
            program->pid(), [&](const XWindow& v) { return v.id == w.id && screen.contains(v.rect); },
            2000ms);
        EXPECT_TRUE(placed) << "model " << model << " at " << w.rect.x() << "," << w.rect.y() << " size "
                            << w.rect.width() << "x" << w.rect.height();
        if (placed) save_artifact(QStringLiteral("model%1-on-1280x1024").arg(model), x.screenshot());
        program.reset();
        sim.reset();
    }
}

TEST_F(Window, ArrowKeysReachTheWireAfterF3) {
    start({"--model", "1", "--static"});
    const XWindow w = wait_identified(1);
    ASSERT_FALSE(w.id.empty());
    ASSERT_TRUE(x.key(w, {"F3"}));
    // The pointer goes elsewhere: the keys must reach the window because it holds the focus, not because the
    // pointer is over it.
    ASSERT_TRUE(x.move_pointer(QPoint(kScreen.width() - 5, kScreen.height() - 5)));
    const struct {
        const char* key;
        int coil;
    } presses[] = {{"Up", 28}, {"F3", -1}, {"Down", 29}};
    for (const auto& p : presses) {
        if (p.coil < 0)
            ASSERT_TRUE(x.type({p.key}));
        else
            EXPECT_TRUE(key_reaches_wire(p.key, p.coil)) << p.key << " did not reach the wire";
    }
}

} // namespace
} // namespace zenir::e2e
