// The placement of the program's panel windows: which frames a panel keeps clear of, a panel that covers
// another moved beside it, and panels laid out side by side.

#include "panel_placement.h"

#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

using namespace zenir;

namespace {

// Real top-level widgets with known geometry are registered with a PanelPlacement, which is then
// asked for frames or told to move them. The panels start hidden and a test shows the one it
// needs, because hidden panels are neither counted nor moved.
class Placement : public ::testing::Test {
protected:
    void SetUp() override {
        main.setGeometry(0, 0, 200, 100);
        main.show();
        for (auto& p : panels) {
            p = std::make_unique<QWidget>();
            p->setGeometry(0, 0, 150, 80);
            placement.add(p.get());
        }
        placement.set_main(&main);
    }
    QWidget main;
    std::unique_ptr<QWidget> panels[2];
    // Declared last, so it is destroyed before the widgets registered with it.
    PanelPlacement placement;
};

TEST_F(Placement, APanelKeepsClearOfThePanelsShownButItself) {
    panels[0]->show();
    const auto frames = placement.frames_except(panels[0].get());
    ASSERT_EQ(frames.size(), 1u) << "the hidden panel and the panel itself do not count";
    EXPECT_EQ(frames[0], main.frameGeometry());
    // Null leaves no window out: the main panel and panels[0] make two, while panels[1] is still
    // hidden.
    EXPECT_EQ(placement.frames_except(nullptr).size(), 2u);
    EXPECT_TRUE(placement.other_windows().empty()) << "panels are no other windows";

    placement.remove(panels[0].get());
    // panels[0] is still on screen, but once removed it no longer counts, which leaves the main
    // panel.
    EXPECT_EQ(placement.frames_except(nullptr).size(), 1u);
}

TEST_F(Placement, ACoveringPanelMovesBesideTheOthersAndTilingLaysThemOut) {
    panels[0]->show();
    panels[0]->move(main.pos()); // covers the main panel
    placement.keep_apart({panels[0].get(), panels[1].get()});
    EXPECT_FALSE(panels[0]->frameGeometry().intersects(main.frameGeometry()));
    EXPECT_EQ(panels[1]->pos(), QPoint(0, 0)) << "a hidden panel stays";

    std::vector<QWidget*> windows{&main, panels[0].get()};
    // Sizes go by index with the windows, and are frame sizes, so borders and title bars are
    // allowed for.
    ASSERT_TRUE(placement.tile(windows, {main.frameGeometry().size(), panels[0]->frameGeometry().size()}));
    EXPECT_FALSE(panels[0]->frameGeometry().intersects(main.frameGeometry()));
    EXPECT_EQ(panels[0]->frameGeometry().top(), main.frameGeometry().top()) << "in one row";
    EXPECT_FALSE(placement.tile(windows, {QSize(5000, 5000), QSize(10, 10)})) << "no room";
}

} // namespace
