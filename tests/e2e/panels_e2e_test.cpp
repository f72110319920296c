// The ten models as an operator meets them: splash, identification, the model's panel, and the live display
// dot for dot as the renderer draws the simulator's data.
#include "e2e_fixture.h"

#include <thread>

namespace zenir::e2e {
namespace {

class ModelPanel : public E2eTest, public ::testing::WithParamInterface<int> {};

TEST_P(ModelPanel, SplashIdentificationPanelAndLiveDisplay) {
    const int model = GetParam();
    ASSERT_NO_FATAL_FAILURE(start({"--model", std::to_string(model), "--static"}));

    const auto splash = x.wait_window(
        program->pid(), [](const XWindow& w) { return w.rect.size() == QSize(800, 250); }, 5000ms);
    ASSERT_TRUE(splash) << "the splash did not appear; program output: " << program->output();

    const XWindow main = wait_identified(model);
    ASSERT_FALSE(main.id.empty());
    const auto identified = std::chrono::steady_clock::now();
    EXPECT_TRUE(program->wait_gone([&](const XWindow& w) { return w.id == splash->id; }, 2000ms))
        << "the splash stays after the main window came";

    sim::DeviceConfig device;
    device.model = model;
    device.frozen = true;
    const QImage expected = expected_display(device);
    ASSERT_FALSE(expected.isNull());
    wait_display(main, model, expected);

    // The picture kept is taken once the status line of the start has gone (it shows for two seconds).
    std::this_thread::sleep_until(identified + 2300ms);
    const QImage picture = shot(main);
    EXPECT_EQ(differing_pixels(picture, display_position(model), expected), 0);
    // The model's panel: most of the window is its picture; the display, the key buttons and the labels
    // cover the rest.
    EXPECT_GT(matching_share(picture, {0, 0}, panel_picture(model)), 0.6)
        << "not the panel of model " << model;
    save_artifact(QStringLiteral("model%1").arg(model, 2, 10, QLatin1Char('0')), picture);
}

INSTANTIATE_TEST_SUITE_P(AllModels, ModelPanel, ::testing::Range(1, 11),
                         [](const auto& info) { return "Model" + std::to_string(info.param); });

} // namespace
} // namespace zenir::e2e
