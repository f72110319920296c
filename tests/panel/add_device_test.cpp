// A further controller's panel asked for: the address dialog, its refusals, and the two ways to open it from
// a panel (Ctrl+N and the strip's menu).

#include "add_device_dialog.h"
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

TEST(AddDevice, RefusesAnAddressShownAlreadyOrOutOfRangeOrASeventeenthPanel) {
    Addresses sixteen;
    for (std::uint8_t a = 1; a <= 16; ++a)
        sixteen.push_back(a);
    struct Case {
        std::uint8_t address;
        Addresses shown;
        const char* refusal; // nullptr: a panel may open
    };
    const Case cases[] = {
        {2, {1}, nullptr},
        {247, {1, 2, 3}, nullptr},
        {1, {1}, "Устройство с адресом 1 уже показано"},
        {9, {1, 9, 4}, "Устройство с адресом 9 уже показано"},
        {0, {1}, "Адрес устройства: от 1 до 247"},
        {248, {1}, "Адрес устройства: от 1 до 247"},
        {17, sixteen, "Показано наибольшее число устройств: 16"},
        {17, Addresses(sixteen.begin(), sixteen.end() - 1), nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(add_device_refusal(c.address, c.shown), QString::fromUtf8(c.refusal ? c.refusal : ""))
            << int(c.address);
}

TEST(AddDevice, ARefusedAddressIsSaidAndTheDialogStaysOpenAnAcceptedOneClosesIt) {
    AddDeviceDialog dialog;
    Addresses shown{1, 5};
    std::vector<int> opened;
    dialog.refusal = [&](std::uint8_t a) { return add_device_refusal(a, shown); };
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
