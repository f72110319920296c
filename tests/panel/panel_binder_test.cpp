// A panel state put on a panel window: the layout, the display, the frame, the texts and the status line,
// each only where it differs from what the window shows.

#include "display_geometry.h"
#include "main_window.h"
#include "panel_binder.h"
#include "panel_layout.h"

#include <QLabel>
#include <QTimer>
#include <gtest/gtest.h>

using namespace zenir;

namespace {

// Each test fills a PanelState by hand, gives it to binder.show() and reads the result back from
// the child widgets of a real form, looked up by object name. The binder remembers what it has
// already shown, so a test calls show() several times and changes a field or a counter in between,
// to see what is put up again and what is left alone. Form and binder are made anew for each test.
class BinderTest : public ::testing::Test {
protected:
    // The name must be the object name of a QLabel in the form: findChild gives null otherwise,
    // and the tests use the result directly.
    QLabel* label(const char* name) { return form.findChild<QLabel*>(QLatin1String(name)); }
    QWidget* widget(const char* name) { return form.findChild<QWidget*>(QLatin1String(name)); }
    QImage shown_display() {
        // A fixed format lets pixel() be compared with plain qRgb() values, whatever format the
        // platform keeps the pixmap in.
        return label("Image1")->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
    }
    static QImage canvas(std::uint8_t model, QRgb colour) {
        QImage image(canvas_size(model), QImage::Format_RGB32);
        image.fill(colour);
        return image;
    }
    static QSize client(std::uint8_t model) { return panel_layout(controller_model(model)).client; }
    static PanelState identified(std::uint8_t model) {
        PanelState s;
        s.identified = true;
        s.model = model;
        s.identifications = 1;
        s.display = canvas(model, qRgb(1, 2, 3));
        s.caption = QStringLiteral("Дистанционный экран. ID=4");
        return s;
    }

    // Stands before the binder, which is built on it: members are made in this order and destroyed
    // in reverse.
    TForm1 form;
    PanelBinder binder{form};
};

TEST_F(BinderTest, AFreshStateLeavesTheWindowAsItWasMade) {
    const QString title = form.windowTitle();
    const QString device_date = label("lblZEV_Date")->text();
    const QString slave = label("lblSlaveInfo")->text();
    PanelState s;
    // Image4 is expected visible while this is set and hidden while it is clear.
    s.lost_frame = true;
    binder.show(s);
    EXPECT_EQ(form.windowTitle(), title) << "an empty caption is none told yet";
    EXPECT_EQ(label("lblSlaveInfo")->text(), slave);
    EXPECT_EQ(label("lblZEV_Date")->text(), device_date);
    EXPECT_FALSE(widget("Image4")->isHidden());
    EXPECT_TRUE(label("lblInfo")->isHidden()) << "no status text told";
}

TEST_F(BinderTest, TheLayoutSwitchesWithTheModelAndAtEachIdentification) {
    PanelState s = identified(9);
    binder.show(s);
    EXPECT_EQ(form.size(), client(9)) << "model 9's panel";
    EXPECT_EQ(shown_display().size(), canvas_size(9));
    EXPECT_EQ(form.windowTitle(), s.caption);

    // The operator changes the window's size meanwhile; a new identification of the same model puts the
    // layout up afresh, and the picture that follows it is shown.
    form.setFixedSize(100, 100);
    binder.show(s);
    EXPECT_EQ(form.size(), QSize(100, 100)) << "nothing changed: nothing put up";
    // The model is still 9, so only the raised count tells the binder that this is a new
    // identification.
    ++s.identifications;
    s.display = canvas(9, qRgb(200, 210, 0));
    binder.show(s);
    EXPECT_EQ(form.size(), client(9));
    EXPECT_EQ(shown_display().pixel(0, 0), qRgb(200, 210, 0));

    // Back before any identification (a replay stepped back): the layout stays, the display is empty.
    PanelState start;
    start.caption = s.caption;
    binder.show(start);
    EXPECT_EQ(form.size(), client(9));
    EXPECT_EQ(shown_display().pixel(0, 0), display_rgb(kBackgroundColor));
}

TEST_F(BinderTest, TheStatusLineShowsATextEachTimeItIsTold) {
    PanelState s;
    s.status_text = QStringLiteral("ID=1, COM1");
    s.status_told = 1;
    binder.show(s);
    EXPECT_EQ(label("lblInfo")->text(), s.status_text);
    EXPECT_FALSE(label("lblInfo")->isHidden());
    // A reference, so the later isActive() checks read the timer's state at that moment.
    const QTimer& timer4 = form.status_line().Timer4;
    EXPECT_TRUE(timer4.isActive());
    // Calling the timer's handler directly ends the text's time without running an event loop.
    form.Timer4Timer();
    EXPECT_TRUE(label("lblInfo")->isHidden()) << "its time is over";

    binder.show(s);
    EXPECT_TRUE(label("lblInfo")->isHidden()) << "the same telling is not shown again";
    // The count goes from 1 to 2 while the text stays the same, so a new telling is known by the
    // count and not by comparing texts.
    ++s.status_told;
    binder.show(s);
    EXPECT_FALSE(label("lblInfo")->isHidden()) << "the same text told again is shown again";
    EXPECT_TRUE(timer4.isActive());

    // A standing text stays once the told one's time is over, and goes when the state drops it.
    s.standing_status = QStringLiteral("Нет ответа от ID=9");
    // status_told is still 2, so this call tells nothing new; the standing text is checked after
    // the handler has ended the told one.
    binder.show(s);
    form.Timer4Timer();
    EXPECT_EQ(label("lblInfo")->text(), s.standing_status);
    EXPECT_FALSE(label("lblInfo")->isHidden());
    s.standing_status.clear();
    binder.show(s);
    EXPECT_TRUE(label("lblInfo")->isHidden());
}

TEST_F(BinderTest, TheDeviceClockFallsBackToItsFirstTextsAndTheFrameFollowsTheState) {
    // Read before the first show(), since this first text is what an empty device date must bring
    // back later.
    const QString no_date = label("lblZEV_Date")->text();
    PanelState s = identified(10);
    s.device_date = QStringLiteral("2026.12.15");
    s.device_time = QStringLiteral("08:40:01");
    s.pc_date = QStringLiteral("2026.12.18");
    s.pc_time = QStringLiteral("09:00:00");
    s.slave_line = QStringLiteral("Slaves: 2, Cur: Master");
    s.slave_line_visible = true;
    binder.show(s);
    EXPECT_EQ(label("lblZEV_Date")->text(), s.device_date);
    EXPECT_EQ(label("lblDate")->text(), s.pc_date);
    EXPECT_EQ(label("lblSlaveInfo")->text(), s.slave_line);
    EXPECT_FALSE(label("lblSlaveInfo")->isHidden());
    EXPECT_TRUE(widget("Image4")->isHidden());

    // Unlike an empty caption, which leaves the title alone, an empty date after a filled one must
    // change the label.
    s.device_date.clear();
    s.device_time.clear();
    s.lost_frame = true;
    s.slave_line_visible = false;
    binder.show(s);
    EXPECT_EQ(label("lblZEV_Date")->text(), no_date);
    EXPECT_FALSE(widget("Image4")->isHidden());
    EXPECT_TRUE(label("lblSlaveInfo")->isHidden());
}

} // namespace
