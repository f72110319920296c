// The panel's scale against the screen (a 1600 x 1200 offscreen screen): a step whose panel does not fit the
// available area is neither offered nor remembered, a larger panel steps the scale down, and a scale change
// moves the window the least distance onto the screen.

#include "main_window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

using namespace zenir;

namespace {

class ScreenFit : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(form.screen()->availableGeometry().size(), QSize(1600, 1200));
        form.on_scale_chosen = [this](int percent) { chosen.push_back(percent); };
        form.keys().follow(link);
        form.show();
    }
    void identify(std::uint8_t model) {
        link.model = model;
        form.set_lost_frame_visible(false);
        form.apply_layout(model);
    }
    void ctrl_plus() {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Plus, Qt::ControlModifier);
        QApplication::sendEvent(&form, &down);
    }
    // The steps the strip's menu offers.
    QStringList offered() {
        QWidget* strip = form.findChild<QWidget*>(QStringLiteral("imgScale"));
        strip->show();
        QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QStringList steps;
        for (QMenu* menu : form.findChildren<QMenu*>()) {
            for (const QAction* a : menu->actions())
                if (a->isCheckable()) steps << a->text(); // the scale steps, not "Добавить устройство"
            menu->close();
            delete menu;
        }
        return steps;
    }

    TForm1 form;
    LinkState link;
    std::vector<int> chosen;
};

TEST_F(ScreenFit, StepsThatDoNotFitAreNotOfferedNorRemembered) {
    identify(10); // 750 x 804: at 150 % it would be 1125 x 1206
    ctrl_plus();
    EXPECT_EQ(form.scale(), 100);
    // The status line says why nothing changed.
    const auto* status = form.findChild<QLabel*>(QStringLiteral("lblInfo"));
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->isVisible());
    EXPECT_EQ(status->text(), QStringLiteral("Масштаб 150 % не помещается на экране"));
    EXPECT_EQ(offered(), QStringList{QStringLiteral("100 %")});
    form.choose_scale(300);
    EXPECT_EQ(form.scale(), 100);
    EXPECT_TRUE(chosen.empty());

    identify(3); // 504 x 464: 200 % fits, 300 % (1512 x 1392) does not
    EXPECT_EQ(offered(),
              (QStringList{QStringLiteral("100 %"), QStringLiteral("150 %"), QStringLiteral("200 %")}));
    for (int i = 0; i < 3; ++i)
        ctrl_plus();
    EXPECT_EQ(form.scale(), 200);
    EXPECT_EQ(chosen, (std::vector<int>{150, 200}));

    // Model 9's wider panel still fits at 150 %: the largest step that fits is taken, which is no choice of
    // the user's; model 10's taller one only at 100 %.
    identify(9); // 900 x 523
    EXPECT_EQ(form.scale(), 150);
    identify(10);
    EXPECT_EQ(form.scale(), 100);
    EXPECT_EQ(chosen, (std::vector<int>{150, 200}));
}

TEST_F(ScreenFit, AScaleChangeMovesTheWindowTheLeastDistanceOntoTheScreen) {
    identify(3);
    form.move(1000, 100);
    QApplication::processEvents();
    ctrl_plus(); // 756 x 696 from x 1000 would run off the right edge by 156
    EXPECT_EQ(form.scale(), 150);
    EXPECT_EQ(form.frameGeometry().topLeft(), QPoint(1600 - 756, 100));
    ctrl_plus(); // 1008 x 928
    EXPECT_EQ(form.frameGeometry().topLeft(), QPoint(1600 - 1008, 100));
    EXPECT_TRUE(form.screen()->availableGeometry().contains(form.frameGeometry()));
}

} // namespace
