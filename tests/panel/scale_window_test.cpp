// The main window at every scale: places, sizes and pictures scaled from the unscaled panel, the display's
// own pixels repeated whole, the strip's zones and the keys at their scaled places, the Ctrl keys that choose
// the scale, and the copy that stays at 100 %.

#include "main_window.h"
#include "panel_layout.h"
#include "panel_scale.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

using namespace zenir;

namespace {

class ScaleWindow : public ::testing::Test {
protected:
    void SetUp() override {
        canvas.fill(QColor(200, 210, 0));
        for (int x = 0; x < canvas.width(); x += 5) // a dot pattern with odd and even starts
            canvas.setPixel(x, x % canvas.height(), qRgb(0, 0, 0));
        form.on_scale_chosen = [this](int percent) { chosen.push_back(percent); };
        form.keys().follow(link);
        // On the large screen every model fits at every scale, so that every step is offered.
        const QList<QScreen*> screens = QGuiApplication::screens();
        const auto large = std::find_if(screens.begin(), screens.end(), [](const QScreen* s) {
            return s->name() == QStringLiteral("large");
        });
        ASSERT_NE(large, screens.end());
        form.move((*large)->geometry().topLeft());
        form.show();
        ASSERT_EQ(form.screen(), *large);
    }

    void identify(std::uint8_t model) {
        link.model = model;
        form.set_lost_frame_visible(false);
        form.apply_layout(model);
        form.set_display_picture(canvas); // the fresh display published after the identification
    }
    QWidget* child(const char* name) { return form.findChild<QWidget*>(QLatin1String(name)); }
    QImage pixmap_of(const char* name) {
        return static_cast<QLabel*>(child(name))->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
    }
    void ctrl_key(int qt_key) {
        QKeyEvent down(QEvent::KeyPress, qt_key, Qt::ControlModifier);
        QApplication::sendEvent(&form, &down);
        QKeyEvent up(QEvent::KeyRelease, qt_key, Qt::ControlModifier);
        QApplication::sendEvent(&form, &up);
    }

    QImage canvas{365, 75, QImage::Format_RGB32};
    TForm1 form;
    LinkState link; // what the poll cycle knows of the device
    std::vector<int> chosen;
};

TEST_F(ScaleWindow, EveryPlaceScaledAndTheDisplayRepeatedWhole) {
    identify(5);
    const PanelLayout& layout = panel_layout(std::uint8_t{5});
    for (int percent : {150, 200, 300, 100}) {
        SCOPED_TRACE(percent);
        form.set_scale(percent);
        EXPECT_EQ(form.scale(), percent);
        EXPECT_EQ(form.size(), scaled(layout.client, percent));
        EXPECT_EQ(child("Image3")->geometry(), scaled(QRect(QPoint(0, 0), layout.client), percent));
        EXPECT_EQ(pixmap_of("Image3").size(), scaled(layout.client, percent));
        EXPECT_EQ(child("SpeedButton1")->geometry(),
                  scaled(QRect(114, 255, 62, 62), percent)); // model 5's place
        EXPECT_EQ(child("SpeedButton3")->geometry(), scaled(QRect(399, 253, 62, 62), percent));
        EXPECT_EQ(child("Image4")->geometry(), scaled(layout.lost_frame, percent));
        EXPECT_EQ(child("Image1")->pos(), scaled(layout.display_pos, percent));
        EXPECT_EQ(pixmap_of("Image1"), scale_dots(canvas, percent));
        EXPECT_EQ(
            child("Image6")->geometry(),
            scaled(QRect(QPoint(strip_left(layout.client.width()), kStripMargin), kStripSize), percent));
        EXPECT_EQ(child("lblInfo")->pos(), scaled(QPoint(13, 1), percent));
    }
    EXPECT_EQ(pixmap_of("Image1"), canvas);
}

TEST_F(ScaleWindow, LayoutSwitchAndFrameToggleKeepTheScale) {
    form.set_scale(150);
    identify(10);
    EXPECT_EQ(form.size(), scaled(QSize(750, 804), 150));
    EXPECT_EQ(child("lblSync")->pos(), scaled(QPoint(298, 632), 150));
    EXPECT_EQ(child("sbtEV_4")->geometry(), scaled(QRect(596, 311, 55, 54), 150));
    form.WinCycleBorder();
    EXPECT_EQ(form.size(), scaled(QSize(750, 804), 150));
    form.WinCycleBorder();
    identify(3);
    EXPECT_EQ(form.size(), scaled(QSize(504, 464), 150));
    EXPECT_EQ(child("SpeedButton1")->geometry(), scaled(QRect(74, 215, 62, 62), 150));
}

TEST_F(ScaleWindow, CtrlKeysStepTheScaleAndNeverReachTheController) {
    identify(8); // its keypad has a 0 key
    const std::pair<int, int> steps[] = {{Qt::Key_Plus, 150}, {Qt::Key_Equal, 200}, {Qt::Key_Plus, 300},
                                         {Qt::Key_Plus, 300}, {Qt::Key_Minus, 200}, {Qt::Key_0, 100}};
    std::vector<int> expected;
    for (auto [key, percent] : steps) {
        ctrl_key(key);
        EXPECT_EQ(form.scale(), percent) << key;
        expected.push_back(percent);
    }
    EXPECT_EQ(chosen, expected);
    EXPECT_EQ(form.key_queue().key_pending(), 0);
    form.set_scale(175); // not a step
    EXPECT_EQ(form.scale(), 100);
}

TEST_F(ScaleWindow, StripZonesAndKeysAtTheirScaledPlaces) {
    identify(1);
    form.set_scale(200);
    QWidget* strip = child("Image6");
    strip->show();
    // Column 30 of the strip (the frame zone) lies at 60..61 on the scaled strip; column 22 (between
    // zones) at 44..45.
    QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, QPoint(45, 20));
    EXPECT_FALSE(form.framed());
    QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, QPoint(61, 20));
    EXPECT_TRUE(form.framed());
    form.WinCycleBorder();

    // A click in the middle of the arrow-up key's scaled box queues that key.
    const QRect up = scaled(QRect(313, 214, 62, 62), 200);
    QWidget* at = form.childAt(up.center());
    ASSERT_NE(at, nullptr);
    EXPECT_EQ(at->objectName(), QStringLiteral("SpeedButton3"));
    QTest::mouseClick(at, Qt::LeftButton, Qt::NoModifier, at->mapFrom(&form, up.center()));
    EXPECT_EQ(form.key_queue().key_pending(), 1);
}

TEST_F(ScaleWindow, CopyStaysTheDrawingAt100Percent) {
    identify(1);
    form.set_scale(300);
    QApplication::clipboard()->clear();
    form.copy_display();
    EXPECT_EQ(QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32), canvas);
}

} // namespace
