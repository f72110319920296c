// The main window under a system scale factor (QT_SCALE_FACTOR, as Windows display scaling gives): every
// display dot is a block of whole device pixels, with no blended colour at its edges, at every panel scale;
// the strip's magnifier shows no magenta fringe. CTest runs this at factors 2 and 1.5.

#include "main_window.h"
#include "panel_scale.h"
#include "settings_dialog.h"

#include <QScreen>
#include <gtest/gtest.h>
#include <set>

using namespace zenir;

namespace {

std::set<QRgb> colours_of(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    std::set<QRgb> seen;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            seen.insert(rgb.pixel(x, y) | 0xFF000000u);
    return seen;
}

// Pixels of a magenta hue: red and blue well above green.
int magenta_pixels(const QImage& image) {
    int count = 0;
    for (const QRgb c : colours_of(image))
        if (qRed(c) - qGreen(c) > 48 && qBlue(c) - qGreen(c) > 48) ++count;
    return count;
}

class SystemScale : public ::testing::Test {
protected:
    void SetUp() override {
        canvas.fill(QColor(200, 210, 0));
        for (int x = 0; x < canvas.width(); x += 5) // lit dots, odd and even starts
            canvas.setPixel(x, x % canvas.height(), qRgb(0, 0, 0));
        form.keys().follow(link);
        form.show();
        link.model = 5;
        form.set_lost_frame_visible(false);
        form.apply_layout(std::uint8_t{5});
        form.set_display_picture(canvas);
    }
    QWidget* child(const char* name) { return form.findChild<QWidget*>(QLatin1String(name)); }

    QImage canvas{365, 75, QImage::Format_RGB32};
    TForm1 form;
    LinkState link;
};

TEST_F(SystemScale, EveryDotIsABlockOfWholeDevicePixels) {
    const double ratio = form.devicePixelRatioF();
    ASSERT_NE(ratio, 1.0) << "run with QT_SCALE_FACTOR set";
    const std::set<QRgb> drawn = colours_of(canvas);
    for (int percent : {100, 150, 200}) {
        SCOPED_TRACE(percent);
        form.set_scale(percent);
        const QImage shown = form.grab(child("Image1")->geometry()).toImage();
        EXPECT_EQ(colours_of(shown), drawn);
        // Device pixel x shows drawing pixel x / (scale x ratio): each drawing pixel a whole run of them.
        const QImage expected = scale_dots(canvas, percent, ratio);
        const int w = std::min(shown.width(), expected.width()),
                  h = std::min(shown.height(), expected.height());
        EXPECT_GE(w, expected.width() - 1);
        EXPECT_GE(h, expected.height() - 1);
        EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB32).copy(0, 0, w, h), expected.copy(0, 0, w, h));
    }
}

TEST_F(SystemScale, TheMagnifierHasNoMagentaFringe) {
    child("Image6")->show();
    child("imgScale")->show();
    for (int percent : {100, 150, 200, 300}) {
        SCOPED_TRACE(percent);
        form.set_scale(percent);
        EXPECT_EQ(magenta_pixels(form.grab(child("imgScale")->geometry()).toImage()), 0);
    }
}

// The settings window's group frames keep all four edges: each edge of the drawn frame is dark along its
// whole length in device pixels.
TEST(SystemScaleSettings, TheGroupFramesKeepEveryEdge) {
    TForm4 settings;
    settings.show();
    for (const char* name : {"Shape1", "Shape2"}) {
        SCOPED_TRACE(name);
        auto* frame = settings.findChild<QWidget*>(QLatin1String(name));
        ASSERT_NE(frame, nullptr);
        const QImage image = frame->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_GT(image.devicePixelRatio(), 1.0);
        const auto dark_share = [&](bool row, int at) {
            const int length = row ? image.width() : image.height();
            int dark = 0;
            for (int i = 0; i < length; ++i)
                dark += qGray(row ? image.pixel(i, at) : image.pixel(at, i)) < 64;
            return static_cast<double>(dark) / length;
        };
        EXPECT_GT(dark_share(true, 0), 0.95) << "top";
        EXPECT_GT(dark_share(true, image.height() - 1), 0.95) << "bottom";
        EXPECT_GT(dark_share(false, 0), 0.95) << "left";
        EXPECT_GT(dark_share(false, image.width() - 1), 0.95) << "right";
    }
}

} // namespace
