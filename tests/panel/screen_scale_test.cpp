// The program's windows on a 1920 x 1080 screen at a system scale of 2 (960 x 540 for the windows): each
// opens wholly on the screen's available area with every button on it.

#include "add_device_dialog.h"
#include "help_window.h"
#include "link_monitor.h"
#include "link_monitor_window.h"
#include "scan_window.h"
#include "settings_dialog.h"

#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zenir;

namespace {

// Frame and buttons are compared in global coordinates, the same as the screen's available area.
// The size is asserted first, since on a larger screen the checks would prove little; a failure
// there leaves only this helper, and the caller goes on.
void expect_on_the_screen(QWidget& window) {
    SCOPED_TRACE(window.objectName().toStdString());
    window.show();
    const QRect area = window.screen()->availableGeometry();
    ASSERT_EQ(area.size(), QSize(960, 540)) << "run with QT_SCALE_FACTOR=2 on a 1920 x 1080 screen";
    EXPECT_TRUE(area.contains(window.frameGeometry()));
    for (const QPushButton* button : window.findChildren<QPushButton*>()) {
        // A button the window itself keeps hidden has no place to check.
        if (!button->isVisibleTo(&window)) continue;
        const QRect on_screen(button->mapToGlobal(QPoint(0, 0)), button->size());
        EXPECT_TRUE(area.contains(on_screen)) << button->text().toStdString();
    }
    window.hide();
}

TEST(ScreenScale, EveryWindowOpensOnTheScreen) {
    QTemporaryDir dir;
    // Settings go to a fresh directory, so no place remembered by an earlier run or test decides
    // where these windows open.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    LinkMonitor monitor;
    LinkMonitorWindow link_monitor(monitor);
    TForm3 help;
    TForm4 settings;
    ScanWindow scan;
    AddDeviceDialog add;
    // The list's type is spelled out because the pointers are to different classes.
    for (QWidget* w : std::initializer_list<QWidget*>{&link_monitor, &help, &settings, &scan, &add})
        expect_on_the_screen(*w);
}

TEST(ScreenScale, ARememberedPlaceOffTheScreenIsMovedOntoIt) {
    QTemporaryDir dir;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    LinkMonitor monitor;
    {
        LinkMonitorWindow first(monitor);
        first.show();
        // From here only 260 x 140 of the 960 x 540 area is left, so a larger window runs off the
        // right and bottom edges.
        first.move(700, 400); // then hidden: remembered there
        first.hide();
    }
    LinkMonitorWindow again(monitor);
    expect_on_the_screen(again);
}

} // namespace
