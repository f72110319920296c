// Keys through the X server: clicks on the drawn key buttons and PC key strokes reach the controller as coil
// writes on the wire, and its display follows; F8 on the graphic model, F9 on the clock model.
#include "e2e_fixture.h"

#include "keypad_table.h"

#include <QDateTime>
#include <cstring>

namespace zenir::e2e {
namespace {

QPoint button_centre(const char* name) {
    if (const PanelKey* key = panel_key(name)) return key->box.center();
    ADD_FAILURE() << "no key button " << name;
    return {};
}

struct Press {
    const char* what; // a key button's name, or an X key symbol
    int coil;
};

class Keys : public E2eTest {
protected:
    sim::DeviceConfig device(int model) const {
        sim::DeviceConfig d;
        d.model = model;
        d.frozen = true;
        return d;
    }
    // Starts model `model` and waits for its live display.
    XWindow start_model(int model) {
        start({"--model", std::to_string(model), "--static"});
        const XWindow w = wait_identified(model);
        if (!w.id.empty()) wait_display(w, model, expected_display(device(model)));
        return w;
    }
    // The first write of coils (function 15) logged after `from`.
    std::optional<CoilWrite> next_coil_write(std::size_t from, std::chrono::milliseconds timeout = 3000ms) {
        const int at = sim->wait_request(
            from, [](const Request& r) { return coil_write(r).has_value(); }, timeout);
        if (at < 0) return std::nullopt;
        return coil_write(sim->requests()[static_cast<std::size_t>(at)]);
    }
    // Presses `what` (a key button by name is clicked, anything else is an X key symbol) and returns the coil
    // write that follows on the wire.
    std::optional<CoilWrite> press(const XWindow& w, const char* what) {
        const std::size_t from = mark();
        const bool button =
            std::strncmp(what, "SpeedButton", 11) == 0 || std::strncmp(what, "sbtEV_", 6) == 0;
        const bool pressed = button ? x.click(w.rect.topLeft() + button_centre(what)) : x.key(w, {what});
        if (!pressed) return std::nullopt;
        return next_coil_write(from);
    }
    // Each press writes the one coil of its key with the value 1.
    void expect_single_coils(const XWindow& w, std::initializer_list<Press> presses);
    // The first 24-coil key mask write after `from` that carries a key.
    std::optional<CoilWrite> next_key_mask(std::size_t from) {
        const int at = sim->wait_request(
            from,
            [](const Request& r) {
                const auto w = coil_write(r);
                return w && w->start == 24 && w->count == 24 && w->data.size() == 3 &&
                       (w->data[0] || w->data[1] || (w->data[2] & 0x0F));
            },
            3000ms);
        if (at < 0) return std::nullopt;
        return coil_write(sim->requests()[static_cast<std::size_t>(at)]);
    }
};

void Keys::expect_single_coils(const XWindow& w, std::initializer_list<Press> presses) {
    for (const Press& p : presses) {
        const auto write = press(w, p.what);
        ASSERT_TRUE(write) << p.what << ": no coil write on the wire";
        EXPECT_EQ(write->start, p.coil) << p.what;
        EXPECT_EQ(write->count, 1) << p.what;
        EXPECT_EQ(write->data, std::vector<std::uint8_t>{1}) << p.what;
    }
}

TEST_F(Keys, SixKeyPanelClicksAndArrowKeysWriteTheirCoils) {
    const XWindow w = start_model(1);
    ASSERT_FALSE(w.id.empty());
    expect_single_coils(w, {{"SpeedButton1", 24},
                            {"SpeedButton2", 25},
                            {"SpeedButton3", 28},
                            {"SpeedButton4", 27},
                            {"SpeedButton5", 26},
                            {"SpeedButton6", 29},
                            {"Up", 28},
                            {"Down", 29},
                            {"Left", 27},
                            {"Right", 26}});
    // ПУСК last: the display shows what the controller made of all these keys.
    ASSERT_TRUE(press(w, "SpeedButton1"));
    const QImage after = wait_display(w, 1, expected_display(device(1), sim->requests()));
    save_artifact(QStringLiteral("model01-keys"), after);
}

TEST_F(Keys, TwentyKeyPadTakesTheNumericPadAndClicks) {
    const XWindow w = start_model(8);
    ASSERT_FALSE(w.id.empty());
    expect_single_coils(w, {{"KP_5", 30},
                            {"KP_0", 37},
                            {"KP_1", 26},
                            {"KP_9", 34},
                            {"Return", 43},
                            {"Escape", 41},
                            {"Up", 38},
                            {"Down", 40},
                            {"SpeedButton13", 24},
                            {"SpeedButton22", 33},
                            {"SpeedButton32", 43}});
    wait_display(w, 8, expected_display(device(8), sim->requests()));
}

TEST_F(Keys, GraphicModelSendsTheKeyMaskAndF8SwitchesTheView) {
    const XWindow w = start_model(9);
    ASSERT_FALSE(w.id.empty());
    struct MaskPress {
        const char* key;
        std::vector<std::uint8_t> bits; // the three mask bytes, page field left out of the third
    };
    const MaskPress presses[] = {{"KP_5", {0x40, 0, 0}}, {"Up", {0, 0x40, 0}}, {"Return", {0, 0, 0x08}}};
    for (const MaskPress& p : presses) {
        const std::size_t from = mark();
        ASSERT_TRUE(x.key(w, {p.key}));
        const auto write = next_key_mask(from);
        ASSERT_TRUE(write) << p.key << ": no key mask on the wire";
        EXPECT_EQ((std::vector<std::uint8_t>{write->data[0], write->data[1],
                                             static_cast<std::uint8_t>(write->data[2] & 0x0F)}),
                  p.bits)
            << p.key;
    }
    wait_display(w, 9, expected_display(device(9), sim->requests()));

    ASSERT_TRUE(x.key(w, {"F8"}));
    const QImage text_only = wait_display(w, 9, expected_display(device(9), sim->requests(), true));
    save_artifact(QStringLiteral("model09-text-view"), text_only);
    ASSERT_TRUE(x.key(w, {"F8"}));
    wait_display(w, 9, expected_display(device(9), sim->requests()));
}

// Red channel of a label's box: black and blue text on the grey clock panel give the same values.
QImage red_channel(const QImage& shot, const QRect& box) {
    QImage out(box.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < box.height(); ++y) {
        uchar* line = out.scanLine(y);
        for (int x = 0; x < box.width(); ++x)
            line[x] = static_cast<uchar>(qRed(shot.pixel(box.left() + x, box.top() + y)));
    }
    return out;
}

TEST_F(Keys, F9SetsTheControllerClockFromThePc) {
    const XWindow w = start_model(10);
    ASSERT_FALSE(w.id.empty());
    const QRect pc_date(216, 624, 65, 13), device_date(432, 624, 65, 13);
    auto dates_agree = [&] {
        const QImage s = shot(w);
        return red_channel(s, pc_date) == red_channel(s, device_date);
    };
    ASSERT_FALSE(dates_agree()) << "the frozen controller clock reads 2024-05-17, not today";

    const std::size_t from = mark();
    ASSERT_TRUE(x.key(w, {"F9"}));
    const int at = sim->wait_request(
        from, [](const Request& r) { return r.size() > 1 && r[1] == 0x10; }, 3000ms);
    ASSERT_GE(at, 0) << "no clock write on the wire";
    const QDateTime now = QDateTime::currentDateTime();
    const Request r = sim->requests()[static_cast<std::size_t>(at)];
    ASSERT_EQ(r.size(), 15u);
    EXPECT_EQ((Request{r[0], r[1], r[2], r[3], r[4], r[5], r[6]}), (Request{1, 0x10, 0, 0, 0, 3, 6}));
    EXPECT_EQ(r[7], (now.date().year() - 2000) | 0x80);
    EXPECT_EQ(r[8], now.date().month());
    EXPECT_EQ(r[9], now.date().day());
    const QTime sent(r[10], r[11], r[12]);
    EXPECT_LE(std::abs(sent.secsTo(now.time())), 3) << "the PC time, give or take the seconds of the test";

    const auto deadline = std::chrono::steady_clock::now() + 3000ms;
    bool agree = false;
    while (!agree && std::chrono::steady_clock::now() < deadline)
        agree = dates_agree();
    EXPECT_TRUE(agree) << "the controller's date label does not show the PC's date";
    save_artifact(QStringLiteral("model10-clock-set"), shot(w));
}

} // namespace
} // namespace zenir::e2e
