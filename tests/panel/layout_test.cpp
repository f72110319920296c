// Layout switch per model: client area, picture, keypad set, lost-link frame, display place, strip, clocks.

#include "keypad_table.h"
#include "main_window.h"
#include "panel_layout.h"

#include <QAbstractButton>
#include <QScreen>
#include <gtest/gtest.h>

using namespace zenir;

namespace {

// Applies the models' layouts to a TForm1 and compares its widgets, looked up by object name, with
// fixed expected numbers. identify runs the steps of an identification on the form, the layout
// first and the display picture after it; the tests then read geometry, visibility and child
// order. Several tests put one form through more than one model, so what an earlier layout leaves
// behind shows up as a failure. The last test needs no form and checks the model table against the
// panel layouts.
struct LayoutCase {
    std::uint8_t model;
    QSize client;
    const char* picture;
    int keypad_set;
    QRect frame;
    QPoint display;
    int strip_left;
    bool clock;
};

// The strip keeps 5 px to the right edge in each row: its left edge is the client width less 143,
// so 504 gives 361, and 361 + 138 ends at 499.
const LayoutCase kCases[] = {
    {1, {504, 464}, "Image2", 1, {65, 67, 374, 84}, {69, 75}, 361, false},
    {2, {504, 464}, "Image2", 1, {65, 67, 374, 84}, {69, 75}, 361, false},
    {3, {504, 464}, "Image2", 1, {65, 67, 374, 84}, {69, 75}, 361, false},
    {4, {504, 464}, "Image2", 1, {65, 67, 374, 84}, {69, 75}, 361, false},
    {5, {635, 491}, "Image3", 1, {85, 60, 465, 147}, {89, 64}, 492, false},
    {6, {504, 464}, "Image2", 1, {65, 67, 374, 84}, {69, 75}, 361, false},
    {7, {530, 498}, "Image5", 2, {35, 60, 465, 147}, {37, 63}, 387, false},
    {8, {900, 523}, "Image7", 3, {217, 79, 465, 147}, {221, 81}, 757, false},
    {9, {900, 523}, "Image8", 3, {201, 83, 499, 141}, {210, 89}, 757, false},
    {10, {750, 804}, "Image9", 4, {186, 127, 402, 97}, {207, 140}, 607, true},
};

const char* const kPictures[] = {"Image2", "Image3", "Image5", "Image7", "Image8", "Image9"};
const char* const kClock[] = {"shpPC_time",    "lblTitle_PC",    "lblDate",     "lblTime",    "lblSync",
                              "shpZenir_time", "lblTitle_Zenir", "lblZEV_Date", "lblZEV_Time"};

QWidget* child(TForm1& f, const QString& name) {
    auto* w = f.findChild<QWidget*>(name);
    EXPECT_NE(w, nullptr) << name.toStdString();
    return w;
}

// The key buttons shown, as keypad set numbers; fails when buttons of two sets show.
int visible_set(TForm1& f) {
    // 0 stands for no key shown yet, so a mix is found as soon as a second set number turns up.
    int set = 0;
    for (const PanelKey& k : panel_keys()) {
        if (!child(f, QLatin1String(k.id))->isVisibleTo(&f)) continue;
        const int keypad = static_cast<int>(k.keypad);
        if (set != 0 && set != keypad) return -1;
        set = keypad;
    }
    return set;
}

// Identifies a model the way the poll cycle does, with a canvas of the model's display size.
void identify(TForm1& f, std::uint8_t model) {
    // controller_model gives null for a code without a row, and its canvas is read below, so model
    // must be 1 to 10.
    f.set_lost_frame_visible(false);
    f.apply_layout(model);
    // The fresh display the device's renderer publishes after the identification.
    QImage img(controller_model(model)->canvas, QImage::Format_RGB32);
    img.fill(QColor(200, 210, 0));
    f.set_display_picture(img);
}

class LayoutTest : public ::testing::Test {
protected:
    // The tests use isVisible, which is false for a child of a window that is not shown itself.
    void SetUp() override { form.show(); }
    TForm1 form;
};

TEST_F(LayoutTest, StartLayoutLooksLikeTheSmallPanelWithTheLostLinkFrame) {
    EXPECT_EQ(form.size(), QSize(504, 464));
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(visible_set(form), 1);
    QWidget* frame = child(form, "Image4");
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->geometry(), QRect(65, 67, 374, 84));
    EXPECT_EQ(child(form, "Image1")->pos(), QPoint(69, 75));
    EXPECT_TRUE(child(form, "Image6")->isHidden());
    EXPECT_EQ(child(form, "Image6")->geometry(), QRect(361, 5, 138, 32));
    for (const char* name : {"lblInfo", "lblSlaveInfo", "lblDate", "shpPC_time", "lblSync"})
        EXPECT_TRUE(child(form, name)->isHidden()) << name;
    // Image2 lies above every other panel picture.
    QWidget* top = form.childAt(250, 420);
    ASSERT_NE(top, nullptr);
    // The point (250, 420) lies below the six keys, the lowest of which ends at y = 339 + 62 - 1 =
    // 400, so childAt meets the picture itself.
    EXPECT_EQ(top->objectName(), "Image2");
}

TEST_F(LayoutTest, EveryModelGetsItsOwnLayout) {
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.model);
        identify(form, c.model);
        EXPECT_EQ(form.size(), c.client);
        for (const char* pic : kPictures)
            EXPECT_EQ(child(form, pic)->isVisibleTo(&form), qstrcmp(pic, c.picture) == 0) << pic;
        QWidget* picture = child(form, c.picture);
        EXPECT_EQ(picture->geometry(), QRect(QPoint(0, 0), c.client));
        EXPECT_EQ(visible_set(form), c.keypad_set);
        EXPECT_EQ(child(form, "Image4")->geometry(), c.frame);
        QWidget* display = child(form, "Image1");
        EXPECT_EQ(display->pos(), c.display);
        EXPECT_TRUE(c.frame.contains(display->geometry())) << "the frame must cover the display";
        EXPECT_EQ(child(form, "Image6")->geometry(), QRect(c.strip_left, 5, 138, 32));
        for (const char* name : kClock)
            EXPECT_EQ(child(form, name)->isVisibleTo(&form), c.clock) << name;
    }
}

TEST_F(LayoutTest, ModelFiveMovesTheSixKeysAndModelThreeMovesThemBack) {
    const QPoint start[] = {{74, 215}, {74, 338}, {313, 214}, {250, 276}, {376, 276}, {313, 339}};
    // The shift from the start places is not one offset: button 1 moves by (40, 40), button 2 by
    // (40, 39) and button 5 by (85, 40), so each place is given in full.
    const QPoint model5[] = {{114, 255}, {114, 377}, {399, 253}, {336, 316}, {461, 316}, {399, 379}};
    identify(form, 5);
    for (int n = 1; n <= 6; ++n) {
        QWidget* b = child(form, QStringLiteral("SpeedButton%1").arg(n));
        EXPECT_EQ(b->pos(), model5[n - 1]) << n;
        EXPECT_EQ(b->size(), QSize(62, 62));
    }
    identify(form, 3);
    EXPECT_EQ(form.size(), QSize(504, 464));
    for (int n = 1; n <= 6; ++n)
        EXPECT_EQ(child(form, QStringLiteral("SpeedButton%1").arg(n))->pos(), start[n - 1]);
}

TEST_F(LayoutTest, ModelTenThenModelEightHidesClockAndCircularKeys) {
    identify(form, 10);
    EXPECT_TRUE(child(form, "sbtEV_1")->isVisible());
    EXPECT_TRUE(child(form, "lblSync")->isVisible());
    identify(form, 8);
    EXPECT_FALSE(child(form, "sbtEV_1")->isVisible());
    EXPECT_FALSE(child(form, "lblSync")->isVisible());
    EXPECT_TRUE(child(form, "SpeedButton32")->isVisible());
    EXPECT_EQ(form.size(), QSize(900, 523));
    EXPECT_EQ(child(form, "Image6")->x(), 757);
}

TEST_F(LayoutTest, ButtonsHideIgnoresUnknownSets) {
    form.buttons_hide(3);
    EXPECT_EQ(visible_set(form), 3);
    // 0 and 5 lie outside the keypad numbers 1 to 4; the set chosen before must stay.
    form.buttons_hide(0);
    form.buttons_hide(5);
    EXPECT_EQ(visible_set(form), 3);
}

TEST_F(LayoutTest, LayoutKeepsTheWindowsTopLeftCornerWhileItFitsOnTheScreen) {
    form.move(40, 30);
    const QPoint before = form.pos();
    identify(form, 7);
    EXPECT_EQ(form.pos(), before);
    identify(form, 1);
    EXPECT_EQ(form.pos(), before);
    // Model 10's panel is taller than the test screen: it goes up the least distance, to the screen's top.
    const QRect area = form.screen()->availableGeometry();
    // The move upwards happens only if the panel, 804 high, cannot fit; a taller screen could
    // leave nothing to check.
    ASSERT_LT(area.height(), 804);
    identify(form, 10);
    EXPECT_EQ(form.pos(), QPoint(40, area.top()));
}

TEST_F(LayoutTest, StackingOrderPutsFrameOverDisplayAndStripOverBoth) {
    identify(form, 1);
    form.set_lost_frame_visible(true);
    child(form, "Image6")->show();
    // Qt draws siblings in the order of the child list, the later over the earlier, so a smaller
    // index means further below.
    const auto kids = form.children();
    auto index = [&](const char* name) { return kids.indexOf(child(form, name)); };
    EXPECT_LT(index("Image2"), index("SpeedButton1"));
    EXPECT_LT(index("SpeedButton32"), index("Image1"));
    EXPECT_LT(index("Image1"), index("Image4"));
    EXPECT_LT(index("Image4"), index("Image6"));
    EXPECT_LT(index("Image6"), index("lblInfo"));
    EXPECT_LT(index("lblInfo"), index("sbtEV_4"));
    EXPECT_LT(index("shpZenir_time"), index("lblZEV_Date"));
    EXPECT_LT(index("shpPC_time"), index("lblDate"));
    EXPECT_LT(index("lblSync"), index("lblSlaveInfo"));
    // (100, 100) lies in the frame's box, x 65 to 438 and y 67 to 150, and right of and below the
    // display's corner (69, 75), so the frame must win over the display.
    EXPECT_EQ(form.childAt(100, 100)->objectName(), "Image4");
}

} // namespace

namespace {

// Each row is found by its code, names a panel picture that has a layout, and reads a display block of its
// display's size.
TEST(ModelTableTest, RowsAreFoundByCodeAndFitTheirPanelAndDisplay) {
    EXPECT_EQ(controller_model(0), nullptr);
    EXPECT_EQ(controller_model(11), nullptr);
    for (const ControllerModel& m : controller_models()) {
        SCOPED_TRACE(m.code);
        // Compares addresses: the lookup must give the table's own row, not a copy.
        EXPECT_EQ(controller_model(m.code), &m);
        EXPECT_STREQ(panel_layout(&m).picture, m.picture);
        if (!m.graphic()) {
            // A text display is read as one byte for each character place, so its reply is columns
            // times rows; the graphic model is left out of this rule.
            EXPECT_EQ(m.reply_bytes, m.text.width() * m.text.height());
        }
    }
}

} // namespace
