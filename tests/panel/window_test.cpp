// Main window behaviour: frame toggle, display copy, control strip, pointer rules, dragging, help window.

#include "main_window.h"
#include "window_placement.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace zenir;

namespace {

// Each test gets a fresh form, LinkState and set of counters, so nothing a case does to them
// reaches the next one. The tests drive the form through events or direct calls to its handlers
// and then read its widgets by object name.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The callbacks only count, so a test can tell both that a click or key arrived and that
        // it arrived exactly once.
        form.on_show_settings = [this] { ++settings_shown; };
        form.on_close_query = [this] { ++close_queries; };
        // Tests change link after this call and expect the keys to act on the new values, so the
        // same LinkState has to serve for the whole test.
        form.keys().follow(link);
        form.show();
        // The clipboard belongs to the application, not to the form: a picture copied by an
        // earlier test would make the check for an empty copy fail.
        QApplication::clipboard()->clear();
    }
    // The help window is a window of its own, and a test that pressed F1 may end with it still
    // open.
    void TearDown() override { form.help_window().hide(); }

    // Brings form and link to the state after a device has answered as this model. The layout is
    // applied before the picture is set, as the display comes only once the model is known. Model
    // 9 is the one with graphic_mode 1 and a 480 x 128 canvas; any other number gets 365 x 75.
    void identify(std::uint8_t model) {
        this->model = model;
        link.model = model;
        link.graphic_mode = model == 9 ? 1 : 0;
        form.set_lost_frame_visible(false);
        form.apply_layout(model);
        // The fresh display the device's renderer publishes after the identification.
        QImage canvas(model == 9 ? QSize(480, 128) : QSize(365, 75), QImage::Format_RGB32);
        canvas.fill(QColor(200, 210, 0));
        form.set_display_picture(canvas);
    }
    QWidget* child(const char* name) { return form.findChild<QWidget*>(QLatin1String(name)); }
    // sendEvent delivers straight to the form and returns after the handler has run, so neither
    // keyboard focus nor an event loop is needed before the result is checked. The events carry no
    // native scan code, only the Qt key.
    void key(int qt_key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QKeyEvent down(QEvent::KeyPress, qt_key, mods);
        QApplication::sendEvent(&form, &down);
        QKeyEvent up(QEvent::KeyRelease, qt_key, mods);
        QApplication::sendEvent(&form, &up);
    }
    // A pointer move reported by `sender` at client point p.
    void move_over(QWidget* sender, QPoint p) {
        // The event's local position is relative to its receiver, while p is in the form's client
        // area. With the strip at 361, 5, the point 370, 10 reaches it as 9, 5. This holds for
        // direct children of the form, since pos() is relative to the parent.
        const QPoint local = p - (sender == &form ? QPoint() : sender->pos());
        QMouseEvent e(QEvent::MouseMove, local, form.mapToGlobal(p), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(sender, &e);
    }

    TForm1 form;
    LinkState link; // what the poll cycle knows of the device
    std::uint8_t model = 0;
    int settings_shown = 0;
    int close_queries = 0;
};

TEST_F(WindowTest, F3TwiceReturnsToTheFramelessWindowWithTheModelsClientArea) {
    identify(9);
    // pos() includes the window frame and size() does not, so the two together show that a round
    // trip neither moves the window nor changes its client area.
    const QPoint at = form.pos();
    key(Qt::Key_F3);
    EXPECT_TRUE(form.framed());
    // Qt hides a widget when its window flags change, so the toggle has to show the window again.
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.size(), QSize(900, 523));
    key(Qt::Key_F3);
    EXPECT_FALSE(form.framed());
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(form.size(), QSize(900, 523));
    EXPECT_EQ(form.pos(), at);
    EXPECT_EQ(child("Image8")->geometry(), QRect(0, 0, 900, 523));
}

TEST_F(WindowTest, LayoutWhileFramedSetsTheClientArea) {
    identify(1);
    // The frame is switched on between two layouts, so the second one must size the client area of
    // a framed window: 750 x 804 without the frame's own borders, and the frame stays.
    form.WinCycleBorder();
    identify(10);
    EXPECT_TRUE(form.framed());
    EXPECT_EQ(form.size(), QSize(750, 804));
}

TEST_F(WindowTest, DisplayCopyIsEmptyBeforeIdentificationAndTheCanvasAfter) {
    key(Qt::Key_P);
    const QMimeData* before = QApplication::clipboard()->mimeData();
    // An empty clipboard may give no mime data at all or an object without an image; both count as
    // nothing copied.
    EXPECT_TRUE(before == nullptr || !before->hasImage());
    EXPECT_TRUE(QApplication::clipboard()->image().isNull());

    identify(9);
    key(Qt::Key_P);
    const QImage copied = QApplication::clipboard()->image();
    ASSERT_FALSE(copied.isNull());
    // The copy has the canvas's own 480 x 128 pixels and the colour identify() filled it with, not
    // the size the picture takes on the panel.
    EXPECT_EQ(copied.size(), QSize(480, 128));
    EXPECT_EQ(QColor(copied.pixel(0, 0)), QColor(200, 210, 0));
}

// By the cases, each zone is 19 pixels wide and 19 high with both ends included, and a new one
// starts every 23 pixels: x 2 to 20, 25 to 43, 48 to 66 and 71 to 89, with y from 2 to 20. The
// points in the gaps, such as 22 to 24, must do nothing.
TEST_F(WindowTest, StripZonesAndTheirEdges) {
    struct Case {
        int x, y;
        int settings, border, timer2, close;
    };
    const Case cases[] = {
        {10, 1, 0, 0, 0, 0},  {10, 21, 0, 0, 0, 0}, {22, 10, 0, 0, 0, 0}, {23, 10, 0, 0, 0, 0},
        {24, 10, 0, 0, 0, 0}, {10, 26, 0, 0, 0, 0}, {1, 10, 0, 0, 0, 0},  {90, 10, 0, 0, 0, 0},
        {2, 2, 1, 0, 0, 0},   {20, 20, 1, 0, 0, 0}, {25, 2, 0, 1, 0, 0},  {43, 20, 0, 1, 0, 0},
        {48, 10, 0, 0, 1, 0}, {66, 10, 0, 0, 1, 0}, {71, 2, 0, 0, 0, 1},  {89, 20, 0, 0, 0, 1},
    };
    identify(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
        settings_shown = close_queries = 0;
        const bool framed_before = form.framed();
        // Two neighbouring cases both start Timer2, so it is stopped first; otherwise the second
        // would pass on what the first had left running.
        form.Timer2.stop();
        // A click in the close zone can leave the window hidden, and the next case needs it shown
        // again.
        form.show();
        form.Image6MouseDown(c.x, c.y);
        EXPECT_EQ(settings_shown, c.settings);
        // The frame state carries over from case to case, so a change is tested and not a value:
        // 25, 2 puts the frame on and 43, 20 takes it off.
        EXPECT_EQ(form.framed() != framed_before, c.border == 1);
        EXPECT_EQ(form.Timer2.isActive(), c.timer2 == 1);
        EXPECT_EQ(close_queries, c.close);
    }
    form.Timer2.stop();
}

// These two zones continue the 23 pixel step of the others: x 94 to 112 for the monitor and 117 to
// 135 for the scan, again with y from 2 to 20. Points at y 1 and 21 lie within a zone's columns
// and still miss.
TEST_F(WindowTest, StripF6AndF7ZonesOpenTheLinkMonitorAndTheScan) {
    int toggles = 0, scans = 0;
    form.on_toggle_monitor = [&] { ++toggles; };
    form.on_show_scan = [&] { ++scans; };
    const struct {
        int x, y, toggles, scans;
    } cases[] = {{93, 10, 0, 0},  {94, 2, 1, 0},   {112, 20, 1, 0}, {113, 10, 0, 0},
                 {104, 1, 0, 0},  {104, 21, 0, 0}, {116, 10, 0, 0}, {117, 2, 0, 1},
                 {135, 20, 0, 1}, {136, 10, 0, 0}, {126, 1, 0, 0},  {126, 21, 0, 0}};
    identify(1);
    for (const auto& c : cases) {
        toggles = scans = 0;
        form.Image6MouseDown(c.x, c.y);
        EXPECT_EQ(toggles, c.toggles) << c.x << "," << c.y;
        EXPECT_EQ(scans, c.scans) << c.x << "," << c.y;
    }
    // None of the points may also set off the settings or close zones to the left.
    EXPECT_EQ(settings_shown, 0);
    EXPECT_EQ(close_queries, 0);
}

TEST_F(WindowTest, StripShowsStrictlyInsideItsBoxAndHidesOnItsEdge) {
    // The box spans x 361 to 498 and y 5 to 36. The pointer counts as inside when 361 < x < 499
    // and 5 < y < 37, so 362, 6 and 498, 36 show the strip, while 361, 20 and 450, 37 hide it.
    identify(1); // strip at 361, 5, 138 x 32
    QWidget* strip = child("Image6");
    QWidget* panel = child("Image2");
    move_over(panel, {361, 20}); // left edge
    EXPECT_TRUE(strip->isHidden());
    move_over(panel, {362, 6});
    EXPECT_FALSE(strip->isHidden());
    // The point is far outside the box and would hide the strip if it came from Image2. Moves over
    // these two widgets leave it as it is.
    move_over(child("Image4"), {100, 100}); // the lost-link frame changes nothing
    move_over(child("Image1"), {100, 100});
    EXPECT_FALSE(strip->isHidden());
    move_over(panel, {450, 37}); // bottom edge
    EXPECT_TRUE(strip->isHidden());
    // Here the form itself reports the move, so the rule has to work on form coordinates whichever
    // of the two sends it.
    move_over(&form, {498, 36});
    EXPECT_FALSE(strip->isHidden());
}

TEST_F(WindowTest, StatusLineFollowsThePointerOnlyWhileTimer4IsIdle) {
    form.show_status_line(QStringLiteral("ID=1, COM1, 19200, Even, 1"));
    QWidget* line = child("lblInfo");
    EXPECT_TRUE(line->isVisible());
    EXPECT_EQ(line->pos(), QPoint(13, 1));
    // The pointer is well away from the line, which would hide it if the timer were idle.
    move_over(child("Image2"), {300, 300});
    EXPECT_TRUE(line->isVisible()); // Timer4 still runs
    // Calling the handler stands for the timer running out, so the test need not wait. From here
    // on the pointer alone decides.
    form.Timer4Timer();
    EXPECT_TRUE(line->isHidden());
    const QRect box = line->geometry();
    move_over(child("Image2"), box.center());
    EXPECT_FALSE(line->isHidden());
    // As with the strip, a point on the left edge is already outside.
    move_over(child("Image2"), {box.left(), box.center().y()});
    EXPECT_TRUE(line->isHidden());
}

// A standing text stays on the status line whatever the pointer does; a summary shown meanwhile has its 2
// seconds first, and the line goes once the standing text is cleared.
TEST_F(WindowTest, AStandingTextStaysOnTheStatusLineUntilCleared) {
    auto* line = static_cast<QLabel*>(child("lblInfo"));
    form.set_standing_status(QStringLiteral("Нет ответа от ID=9"));
    EXPECT_TRUE(line->isVisible());
    EXPECT_EQ(line->text(), QStringLiteral("Нет ответа от ID=9"));
    move_over(child("Image2"), {300, 300});
    EXPECT_TRUE(line->isVisible());
    // The summary replaces the standing text without discarding it: once Timer4 has run out, the
    // earlier text is back with no new call to set it.
    form.show_status_line(QStringLiteral("ID=9, COM1, 19200, Even, 1"));
    EXPECT_EQ(line->text(), QStringLiteral("ID=9, COM1, 19200, Even, 1"));
    form.Timer4Timer();
    EXPECT_TRUE(line->isVisible());
    EXPECT_EQ(line->text(), QStringLiteral("Нет ответа от ID=9"));
    // No summary is showing any more, so clearing the text hides the line at once.
    form.set_standing_status(QString());
    EXPECT_TRUE(line->isHidden());
}

TEST_F(WindowTest, DraggingWithAnyButtonFollowsTheScreenPointer) {
    form.move(100, 100);
    // The position is read back because a window manager need not place the window exactly where
    // it was asked to.
    const QPoint start = form.pos();
    QWidget* panel = child("Image2");
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(500, 500), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(panel, &press);
    EXPECT_EQ(form.dragging, 1);
    // The event's own coordinates are not used, only the screen position.
    QMouseEvent move(QEvent::MouseMove, QPointF(999, 999), QPointF(530, 490), Qt::NoButton, Qt::RightButton,
                     Qt::NoModifier);
    // The press went to Image2 and this move goes to Image1: the drag belongs to the form, not to
    // the widget that was pressed.
    QApplication::sendEvent(child("Image1"), &move);
    // The pointer went from 500, 500 to 530, 490 on the screen, so the window moves by 30, -10
    // from where it stood at the press.
    EXPECT_EQ(form.pos(), start + QPoint(30, -10));
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(0, 0), QPointF(530, 490), Qt::RightButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(panel, &release);
    EXPECT_EQ(form.dragging, 0);
}

TEST_F(WindowTest, KeyButtonsClickAndTakeNoFocus) {
    identify(8);
    auto* button = qobject_cast<QAbstractButton*>(child("SpeedButton28"));
    ASSERT_NE(button, nullptr);
    // A button that took the focus on a click would draw later key presses away from the form.
    EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
    button->click();
    // The click leaves its key waiting in the queue, where the coil to be written can be read; no
    // device takes part.
    EXPECT_EQ(form.key_queue().key_pending(), 1);
    EXPECT_EQ(form.key_queue().key_coil(), 39);
}

TEST_F(WindowTest, SlaveLineAndClocks) {
    form.set_slave_line(QStringLiteral("Slaves: 3, Cur: Master"), true);
    auto* slave = qobject_cast<QLabel*>(child("lblSlaveInfo"));
    EXPECT_TRUE(slave->isVisible());
    EXPECT_EQ(slave->pos(), QPoint(171, 5));
    // The link learns of the slaves only after the line was first shown, and the key press below
    // has to work from these new values.
    link.has_slaves = 1;
    link.slave_total = 3;
    form.key_queue().push_unit(1, kUnitSelectCoil);
    // The write is retired before Home is pressed, so the key does not meet one still pending. The
    // line then names SlaveID=2 in place of Master, with the count still 3.
    form.key_queue().retire_key_write();
    key(Qt::Key_Home);
    EXPECT_EQ(slave->text(), "Slaves: 3, Cur: SlaveID=2");
    EXPECT_TRUE(slave->isVisible());
    form.set_device_clock("2024.12.31", "23:59:59");
    EXPECT_EQ(qobject_cast<QLabel*>(child("lblZEV_Date"))->text(), "2024.12.31");
    EXPECT_EQ(qobject_cast<QLabel*>(child("lblTime"))->text(), "00:00:00");
}

TEST_F(WindowTest, HelpWindowShowsWithoutBlockingAndHidesOnClose) {
    // The reference is taken once and used through closing and reopening, so closing must hide
    // this window and not destroy it.
    TForm3& help = form.help_window();
    key(Qt::Key_F1);
    EXPECT_TRUE(help.isVisible());
    EXPECT_FALSE(help.isModal());
    EXPECT_EQ(help.windowTitle(), "Помощь (F1)");
    EXPECT_EQ(help.size(), QSize(327, 464));
    EXPECT_TRUE(help.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    auto* label = help.findChild<QLabel*>("Label10");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "P (англ.) -");
    EXPECT_EQ(label->pos(), QPoint(8, 200));
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    auto* f6 = help.findChild<QLabel*>("Label20");
    ASSERT_NE(f6, nullptr);
    EXPECT_EQ(f6->text(), "F6 -");
    // Rows are 16 pixels apart, so F6 at 232 is followed by F7 at 248; key names start at x 8 and
    // their descriptions at x 40.
    EXPECT_EQ(f6->pos(), QPoint(8, 232));
    auto* f7 = help.findChild<QLabel*>("Label22");
    ASSERT_NE(f7, nullptr);
    EXPECT_EQ(f7->text(), "F7 -");
    EXPECT_EQ(f7->pos(), QPoint(8, 248));
    auto* scan = help.findChild<QLabel*>("Label23");
    ASSERT_NE(scan, nullptr);
    EXPECT_EQ(scan->text(), "поиск устройств на линии");
    EXPECT_EQ(scan->pos(), QPoint(40, 248));
    auto* add = help.findChild<QLabel*>("Label35");
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->text(), "добавить устройство");
    // F5 closes the program on the main panel ("закрыть программу" above) and only its own panel on a
    // further one.
    auto* f5 = help.findChild<QLabel*>("Label36");
    auto* panel_only = help.findChild<QLabel*>("Label37");
    ASSERT_TRUE(f5 && panel_only);
    EXPECT_EQ(f5->text(), "F5 -");
    EXPECT_EQ(panel_only->text(), "на доп. панели: закрыть эту панель");
    // The longest way to lose a line is to place it past the fixed window size; the label's whole
    // box must lie inside, and the button checked below must start under it.
    EXPECT_TRUE(help.rect().contains(panel_only->geometry()));
    EXPECT_EQ(help.findChild<QLabel*>("Label9")->text(), "закрыть программу");
    auto* close = help.findChild<QPushButton*>("Button1");
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->text(), "Закрыть");
    EXPECT_GT(close->geometry().top(), panel_only->geometry().bottom());
    close->click();
    EXPECT_FALSE(help.isVisible());
    // Escape closes it too.
    key(Qt::Key_F1);
    ASSERT_TRUE(help.isVisible());
    // Escape goes to the help window itself, not through key(), which sends to the form.
    QTest::keyClick(&help, Qt::Key_Escape);
    EXPECT_FALSE(help.isVisible());
}

TEST_F(WindowTest, F4MinimisesTheWindowsTogetherAndRestoringAnyRestoresThemAll) {
    // This window has no parent and the form is never told of it, so F4 has to find the
    // application's windows and not just those the form owns.
    QWidget settings;
    settings.setWindowTitle(QStringLiteral("Настройки"));
    settings.show();
    key(Qt::Key_F1);
    QWidget* const windows[] = {&form, &form.help_window(), &settings};
    // Each round restores through a different window. The round's last checks also leave all of
    // them restored, which is the state the next F4 starts from.
    for (QWidget* restored_by : windows) {
        key(Qt::Key_F4);
        for (QWidget* w : windows)
            EXPECT_TRUE(w->isMinimized()) << qPrintable(w->windowTitle());
        restored_by->showNormal();
        for (QWidget* w : windows)
            EXPECT_FALSE(w->isMinimized()) << qPrintable(w->windowTitle()) << " after restoring "
                                           << qPrintable(restored_by->windowTitle());
    }
}

// Each axis is corrected by itself and only as far as needed. For model 9, 388 + 900 passes 1280,
// so x becomes 380 while y stays 280; for model 10, 280 + 804 passes 1024, so y becomes 220. A
// frame larger than the area keeps its top left corner visible.
TEST(WindowPlacement, MovedTheLeastDistanceOntoTheArea) {
    const QRect area(0, 0, 1280, 1024);
    struct Case {
        const char* what;
        QRect frame;
        QPoint to;
    };
    const Case cases[] = {
        {"inside stays", {100, 50, 504, 464}, {100, 50}},
        {"model 9 centred for the start size", {388, 280, 900, 523}, {380, 280}},
        {"model 10 centred for the start size", {388, 280, 750, 804}, {388, 220}},
        {"off the left and top edges", {-30, -5, 504, 464}, {0, 0}},
        {"dragged past the bottom right", {1000, 900, 530, 498}, {750, 526}},
        {"bigger than the area keeps to its corner", {200, 100, 1300, 1100}, {0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(on_screen_position(c.frame, area), c.to) << c.what;
    // An area that does not start at 0, 0 shows that its own origin is the limit.
    EXPECT_EQ(on_screen_position({0, 0, 100, 100}, {1280, 24, 1024, 744}), QPoint(1280, 24))
        << "second screen";
}

// A free place right of a panel comes first: 708 + 504 gives 1212. With that taken, below would
// end at 288 + 464 + 464 = 1216, past 1040, so the panel goes left to 708 - 504 = 204. The middle
// is 707, 287 because the centre of a 1920 x 1040 QRect is 959, 519, less half the panel, 252,
// 232.
TEST(WindowPlacement, AFurtherPanelGoesBesideTheOthersNeverOffTheArea) {
    const QRect area(0, 0, 1920, 1040);
    const QSize panel(504, 464);
    const QRect main(708, 288, 504, 464);
    struct Case {
        const char* what;
        std::vector<QRect> panels;
        QSize size;
        QRect area;
        QPoint to;
    };
    const Case cases[] = {
        {"no panel: the middle", {}, panel, area, {707, 287}},
        {"right of the main panel", {main}, panel, area, {1212, 288}},
        {"left when the right is taken and below is off the area",
         {main, {1212, 288, 504, 464}},
         panel,
         area,
         {204, 288}},
        {"no free place: cascaded below the panels' top bands",
         {main, {1212, 288, 504, 464}, {204, 288, 504, 464}},
         panel,
         area,
         {360, 360}},
        {"at the right edge: left in its row", {{1416, 0, 504, 464}}, panel, area, {912, 0}},
        {"the next row when the main panel's row is full",
         {{0, 0, 900, 523}, {900, 0, 900, 523}},
         panel,
         area,
         {0, 523}},
        {"beside the scan window, not over it", {main, {1212, 200, 600, 700}}, panel, area, {204, 288}},
        {"a wide panel beside a narrow one", {{0, 0, 504, 464}}, {900, 523}, area, {504, 0}},
        {"bigger than the area keeps to its corner", {main}, {2000, 1100}, area, {0, 0}},
        {"on a second screen", {{2000, 100, 504, 464}}, panel, {1920, 0, 1280, 1024}, {2504, 100}},
    };
    for (const Case& c : cases) {
        const QPoint to = beside_position(c.size, c.panels, c.area);
        EXPECT_EQ(to, c.to) << c.what;
        // A place that on_screen_position leaves unchanged needs no correction, which also covers
        // the oversized panel held at the corner.
        EXPECT_EQ(on_screen_position(QRect(to, c.size), c.area), to) << c.what << ": off the area";
    }
}

TEST_F(WindowTest, F5ClosesThroughTheCloseQuery) {
    key(Qt::Key_F5);
    EXPECT_EQ(close_queries, 1);
    // The fixture's close callback only counts and refuses nothing, so the close goes through.
    EXPECT_FALSE(form.isVisible());
}

} // namespace
