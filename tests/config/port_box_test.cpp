// The settings window's port box filled from the port list: readable entries in a narrow box, and the
// operator's choice kept by name while adapters come and go.
#include "port_box.h"
#include "settings_dialog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace zenir;

namespace {

const QString kLong = QStringLiteral("/DEV/SERIAL/BY-ID/USB-FTDI_FT232R_USB_UART_A50285BI-IF00-PORT0");
const QString kLongTip = QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0 → "
                                        "/dev/ttyUSB0 (FT232R USB UART, FTDI)");

std::vector<PortEntry> ports(bool with_adapter) {
    std::vector<PortEntry> list{{QStringLiteral("TTYS0"), QStringLiteral("/dev/ttyS0")}};
    if (with_adapter) {
        list.insert(list.begin(), {kLong, kLongTip});
        list.push_back({QStringLiteral("TTYUSB0"), QStringLiteral("/dev/ttyUSB0 (FT232R USB UART, FTDI)")});
    }
    return list;
}

} // namespace

TEST(PortBox, EveryEntryIsReadableInTheNarrowBox) {
    TForm4 d;
    EXPECT_TRUE(put_port_entries(*d.port_list, ports(true), false));
    QComboBox& box = *d.port_list;
    ASSERT_EQ(box.count(), 3);
    EXPECT_EQ(box.currentIndex(), -1);
    EXPECT_EQ(box.itemData(0, Qt::ToolTipRole).toString(), kLongTip);
    EXPECT_EQ(box.width(), 89); // the box keeps its place and size
    const int text = box.view()->fontMetrics().horizontalAdvance(kLong);
    EXPECT_GT(box.view()->minimumWidth(), text);
    box.setCurrentIndex(0);
    EXPECT_EQ(box.toolTip(), kLongTip); // hovering the box names the chosen port in full
}

// The narrow box shows a long name with its middle left out, its start and end in sight; the operator who
// edits it gets it whole. Hovering names the chosen port in full also where the list has no words for it.
TEST(PortBox, ALongNameShowsItsStartAndEndUntilItIsEdited) {
    TForm4 d;
    std::vector<PortEntry> list = ports(true);
    list.push_back({QStringLiteral("TCP:192.168.100.200:10001"), QString()});
    put_port_entries(*d.port_list, list, false);
    d.show();
    QComboBox& box = *d.port_list;
    QLineEdit& edit = *box.lineEdit();
    box.setCurrentIndex(0);
    QApplication::processEvents();
    const QString shown = edit.text();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("/DEV"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("RT0"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_LE(edit.fontMetrics().horizontalAdvance(shown), edit.width());
    EXPECT_EQ(d.selected_port(), kLong);

    d.activateWindow();
    edit.setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    ASSERT_TRUE(edit.hasFocus());
    EXPECT_EQ(edit.text(), kLong);
    EXPECT_EQ(box.currentIndex(), 0);

    box.setCurrentIndex(3);
    EXPECT_EQ(box.toolTip(), QStringLiteral("TCP:192.168.100.200:10001"));
}

TEST(PortBox, ChoiceIsKeptByNameWhileAdaptersComeAndGo) {
    TForm4 d;
    QComboBox& box = *d.port_list;
    put_port_entries(box, ports(true), false);
    box.setCurrentIndex(2); // TTYUSB0

    const struct {
        bool with_adapter;
        bool changed;
        int selected; // -1: none, the name stays in the edit field
    } steps[] = {
        {true, false, 2},  // read again, nothing changed
        {false, true, -1}, // the adapter is pulled
        {false, false, -1},
        {true, true, 2}, // and plugged in again: chosen again
    };
    for (const auto& s : steps) {
        EXPECT_EQ(put_port_entries(box, ports(s.with_adapter), true), s.changed);
        EXPECT_EQ(box.currentIndex(), s.selected);
        EXPECT_EQ(box.currentText(), QStringLiteral("TTYUSB0"));
    }
    EXPECT_EQ(d.selected_port(), QStringLiteral("TTYUSB0"));
}
