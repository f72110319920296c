// The panels laid out beside each other: in rows or columns with none covering another, cascaded where the
// screen has no room, put back where the operator had them on the screens there are now, and the replay bar
// on the screen below its panel.

#include "window_placement.h"

#include <gtest/gtest.h>

using namespace zenir;

namespace {

// Models 1, 5 and 9: the start panel, the four-row panel, the wide graphic panel.
constexpr QSize kModel1{504, 464}, kModel5{635, 491}, kModel9{900, 523};

bool none_covers_another(const std::vector<QRect>& frames) {
    for (std::size_t i = 0; i < frames.size(); ++i)
        for (std::size_t j = i + 1; j < frames.size(); ++j)
            if (frames[i].intersects(frames[j])) return false;
    return true;
}

TEST(TiledPanels, RowsThenColumnsCentredWithNoneCoveringAnother) {
    struct Case {
        const char* what;
        std::vector<QSize> sizes;
        QRect area;
        std::optional<std::vector<QPoint>> at;
    };
    const std::vector<Case> cases = {
        {"the main panel alone: the middle", {kModel1}, {0, 0, 1920, 1040}, {{{708, 288}}}},
        {"models 1, 5, 9: the wide one in a second row",
         {kModel1, kModel5, kModel9},
         {0, 0, 1920, 1040},
         {{{390, 13}, {894, 13}, {390, 504}}}},
        {"on a second screen", {kModel1, kModel1}, {1920, 0, 1280, 1024}, {{{2056, 280}, {2560, 280}}}},
        {"columns where rows do not fit",
         {{600, 400}, {400, 600}, {400, 600}},
         {0, 0, 1000, 1000},
         {{{0, 0}, {0, 400}, {600, 0}}}},
        {"neither fits", {kModel9, kModel9, kModel9}, {0, 0, 1600, 1000}, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto at = tiled_positions(c.sizes, c.area);
        ASSERT_EQ(at.has_value(), c.at.has_value()) << c.what;
        if (!at) continue;
        EXPECT_EQ(*at, *c.at) << c.what;
        std::vector<QRect> frames;
        for (std::size_t i = 0; i < at->size(); ++i)
            frames.emplace_back((*at)[i], c.sizes[i]);
        EXPECT_TRUE(none_covers_another(frames)) << c.what;
        for (const QRect& f : frames)
            EXPECT_TRUE(c.area.contains(f)) << c.what;
    }
}

TEST(CascadedPanels, WithoutRoomEachCaptionStaysInSight) {
    // A 1280 x 1024 screen with a task bar, the wide panel in its middle: a second and a third wide panel
    // find no free place and cascade below its top band, each below the one before's.
    const QRect area(0, 0, 1280, 984);
    std::vector<QRect> panels{{190, 230, 900, 523}};
    for (const QPoint expected : {QPoint(280, 280), QPoint(320, 320)}) {
        const QPoint at = beside_position(kModel9, panels, area);
        EXPECT_EQ(at, expected);
        const QRect frame(at, kModel9);
        EXPECT_TRUE(area.contains(frame));
        for (const QRect& p : panels)
            EXPECT_FALSE(frame.intersects(QRect(p.topLeft(), QSize(p.width(), kCaptionBand))));
        panels.push_back(frame);
    }
    // A system scale of 2 on a 1920 x 1080 screen: no place leaves the main panel's caption in sight; the
    // panel still lies wholly on the screen, a step from the main panel.
    EXPECT_EQ(beside_position(kModel9, {{30, 8, 900, 523}}, {0, 0, 960, 540}), QPoint(60, 17));
}

TEST(RestoredPlaces, AreClampedToTheScreensThereAreNow) {
    const std::vector<QRect> screens{{0, 0, 800, 600}, {800, 0, 4000, 3000}};
    struct Case {
        const char* what;
        QRect remembered;
        QPoint to;
    };
    const Case cases[] = {
        {"on the second screen: as it was", {1000, 100, 504, 464}, {1000, 100}},
        {"off the second screen's bottom edge: onto it", {3000, 2900, 504, 464}, {3000, 2536}},
        {"across both, mostly on the first: onto the first", {500, 100, 504, 464}, {296, 100}},
        {"on a screen that is gone: onto the main panel's", {6000, 100, 504, 464}, {296, 100}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(restored_position(c.remembered, screens, screens.front()), c.to) << c.what;
}

TEST(ReplayBarPlace, BelowThePanelAndOnTheScreen) {
    struct Case {
        const char* what;
        QRect panel;
        QSize bar;
        QRect area;
        PanelAndBar to;
    };
    const Case cases[] = {
        {"room below", {100, 100, 504, 464}, {504, 60}, {0, 0, 1920, 1040}, {{100, 100}, {100, 564}}},
        {"the panel moves up for the bar",
         {500, 600, 504, 464},
         {504, 60},
         {0, 0, 1920, 1040},
         {{500, 516}, {500, 980}}},
        {"a screen lower than both: the bar keeps to its bottom edge",
         {30, 8, 900, 523},
         {900, 60},
         {0, 0, 960, 540},
         {{30, 0}, {30, 480}}},
    };
    for (const Case& c : cases) {
        const PanelAndBar at = bar_below(c.panel, c.bar, c.area);
        EXPECT_EQ(at.panel, c.to.panel) << c.what;
        EXPECT_EQ(at.bar, c.to.bar) << c.what;
        EXPECT_TRUE(c.area.contains(QRect(at.bar, c.bar))) << c.what;
    }
}

} // namespace
