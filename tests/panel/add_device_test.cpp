// A further controller's panel asked for: the address dialog, its refusals, and the two ways to open it from
// a panel (Ctrl+N and the strip's menu).

#include "add_device_dialog.h"
#include "address_policy.h"
#include "main_window.h"

#include <QApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QTest>
#include <gtest/gtest.h>

using namespace zenir;

namespace {

using Addresses = std::vector<std::uint8_t>;

TEST(AddDevice, ARefusedAddressIsSaidAndTheDialogStaysOpenAnAcceptedOneClosesIt) {
    AddDeviceDialog dialog;
    Addresses shown{1, 5};
    std::vector<int> opened;
    dialog.refusal = [&](std::uint8_t a) { return address_refusal(a, shown); };
    dialog.on_open = [&](std::uint8_t a) { opened.push_back(a); };
    dialog.ask(5);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Добавить устройство"));
    ASSERT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.address->minimum(), 1);
    EXPECT_EQ(dialog.address->maximum(), 247);

    dialog.open_button->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(opened.empty());
    EXPECT_FALSE(dialog.message->isHidden());
    EXPECT_EQ(dialog.message->text(), QStringLiteral("Устройство с адресом 5 уже показано"));

    dialog.address->setValue(6); // a new address takes the refusal away
    EXPECT_TRUE(dialog.message->isHidden());
    QTest::keyClick(dialog.address, Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(opened, std::vector<int>{6});

    dialog.ask(7); // asked again: no old refusal, the address suggested
    EXPECT_TRUE(dialog.message->isHidden());
    EXPECT_EQ(dialog.address->value(), 7);
    dialog.findChild<QPushButton*>(QStringLiteral("cancel_button"))->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(opened, std::vector<int>{6});
}

TEST(AddDevice, CtrlNAndTheStripMenuAskForAFurtherPanel) {
    TForm1 form;
    int asked = 0;
    form.on_add_device = [&] { ++asked; };
    form.show();
    QKeyEvent ctrl_n(QEvent::KeyPress, Qt::Key_N, Qt::ControlModifier);
    QApplication::sendEvent(&form, &ctrl_n);
    EXPECT_EQ(asked, 1);
    QKeyEvent n(QEvent::KeyPress, Qt::Key_N, Qt::NoModifier); // N alone is no hot key
    QApplication::sendEvent(&form, &n);
    EXPECT_EQ(asked, 1);

    QWidget* scale = form.findChild<QWidget*>(QStringLiteral("imgScale"));
    scale->show();
    QTest::mouseClick(scale, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QMenu* menu = form.findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    QAction* add = nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == QStringLiteral("Добавить устройство")) add = a;
    ASSERT_NE(add, nullptr);
    add->trigger();
    EXPECT_EQ(asked, 2);
    menu->close();
    delete menu;
}

// The title "Добавить устройство" shows whole: the dialog is as wide as the title in the system's title face
// beside the window's icon and the boxes a title bar may hold, although its fields alone would make it
// narrower.
TEST(AddDevice, TheTitleIsNotCut) {
    AddDeviceDialog dialog;
    dialog.ask(2);
    const QFontMetrics caption(QFontDatabase::systemFont(QFontDatabase::TitleFont));
    const int bar = dialog.style()->pixelMetric(QStyle::PM_TitleBarHeight);
    EXPECT_GE(dialog.width(), caption.horizontalAdvance(QStringLiteral("Добавить устройство")) + 4 * bar);
    dialog.reject();
}

} // namespace
