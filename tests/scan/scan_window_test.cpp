// The scan window's buttons for the devices found: "Открыть рядом" hands on every selected device in the
// list's order, "Подключить" the current one.

#include "scan_window.h"

#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace zenir;

TEST(ScanWindowButtons, OpenBesideHandsOnTheSelectedDevicesInTheListsOrder) {
    ScanWindow window;
    std::vector<int> beside;
    std::vector<int> connected;
    window.on_open_beside = [&](const std::vector<FoundDevice>& devices) {
        for (const FoundDevice& d : devices)
            beside.push_back(d.address);
    };
    window.on_connect = [&](const FoundDevice& d) { connected.push_back(d.address); };
    window.scan_started();
    for (std::uint8_t address : {3, 17, 40}) {
        FoundDevice d;
        d.address = address;
        d.model = 5;
        window.add_device(d);
    }
    EXPECT_FALSE(window.open_beside_button->isEnabled());
    EXPECT_EQ(window.open_beside_button->text(), QStringLiteral("Открыть рядом"));

    QTreeWidget* list = window.device_list;
    list->setCurrentItem(list->topLevelItem(2));
    list->topLevelItem(0)->setSelected(true);
    ASSERT_TRUE(window.open_beside_button->isEnabled());
    window.open_beside_button->click();
    EXPECT_EQ(beside, (std::vector<int>{3, 40}));
    window.connect_button->click();
    EXPECT_EQ(connected, std::vector<int>{40});

    window.scan_started(); // a new scan: nothing listed, nothing to open
    EXPECT_FALSE(window.open_beside_button->isEnabled());
}

// Every model's name shows whole in its column, and the columns fit the window without scrolling sideways,
// also for a device found over a network link; never wider than the screen.
TEST(ScanWindowList, TheColumnsShowTheirTextsWhole) {
    ScanWindow window;
    window.show();
    window.scan_started();
    for (std::uint8_t model = 1; model <= 10; ++model) {
        FoundDevice d;
        d.address = static_cast<std::uint8_t>(model * 20);
        d.model = model;
        d.reply_ms = 12;
        if (model == 9) d.network_entry = QStringLiteral("TCP:192.168.100.200:10001");
        window.add_device(d);
    }
    QApplication::processEvents();
    QTreeWidget* list = window.device_list;
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = list->topLevelItem(row);
        for (int column = 0; column < list->columnCount(); ++column)
            EXPECT_GE(list->columnWidth(column), list->fontMetrics().horizontalAdvance(item->text(column)))
                << item->text(column).toStdString();
    }
    EXPECT_LE(list->header()->length(), list->viewport()->width());
    EXPECT_TRUE(window.screen()->availableGeometry().contains(window.frameGeometry()));
}
