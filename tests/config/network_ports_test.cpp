// Network entries in the settings: typed into the port box, read from and written to "config", shown in the
// status line, and the recent entries offered in the list.
#include "config_fixture.h"
#include "network_ports.h"
#include "status_text.h"

#include <QComboBox>
#include <QLineEdit>
#include <optional>

using namespace zenir;
using namespace zenir::test;

namespace {

class NetworkPorts : public ConfigFixture {
protected:
    void type_port(const QString& text) {
        dialog.port_list->setCurrentIndex(-1);
        dialog.port_list->lineEdit()->setText(text);
    }
    // "Применить": whether the settings are handed back, and with which port.
    bool apply_clicked() {
        handed.reset();
        dialog.apply_clicked();
        return handed.has_value();
    }
    void SetUp() override {
        dialog.boxes = &boxes;
        QObject::connect(&dialog, &TForm4::applied, [this](const Settings& s) { handed = s; });
    }
    std::optional<Settings> handed;
};

} // namespace

TEST_F(NetworkPorts, TypedEntryIsTakenWhenValidAndExplainedOtherwise) {
    EXPECT_EQ(kBadNetworkEntryText, QStringLiteral("Неверный сетевой адрес \"%1\". Укажите TCP:УЗЕЛ:ПОРТ или "
                                                   "MBTCP:УЗЕЛ:ПОРТ, порт от 1 до 65535"));
    struct Case {
        const char* typed;
        bool taken;
        const char* selected; // the entry selected afterwards
        const QString* notice;
    };
    const Case cases[] = {
        {"tcp:127.0.0.1:5020", true, "TCP:127.0.0.1:5020", nullptr},
        {"MBTCP:[::1]:502", true, "MBTCP:[::1]:502", nullptr},
        {"TCP:127.0.0.1:5020", true, "TCP:127.0.0.1:5020", nullptr}, // already listed now: not added twice
        {"TCP:plc:99999", false, "", &kBadNetworkEntryText},
        {"mbtcp:", false, "", &kBadNetworkEntryText},
        {"COM7", true, "", nullptr}, // no network entry: left to the check of the apply
        {"", true, "", nullptr},
    };
    for (const auto& c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        type_port(typed);
        boxes.notices.clear();
        EXPECT_EQ(apply_clicked(), c.taken) << c.typed;
        EXPECT_EQ(dialog.selected_port(), QString::fromUtf8(c.selected)) << c.typed;
        if (c.notice) {
            ASSERT_EQ(boxes.notices.size(), 1u) << c.typed;
            EXPECT_EQ(boxes.notices[0], c.notice->arg(typed));
        } else {
            EXPECT_TRUE(boxes.notices.empty()) << c.typed;
        }
    }
    EXPECT_EQ(dialog.port_list->count(), 5); // three serial ports and the two network entries
    // A listed port is taken as it is.
    dialog.port_list->setCurrentIndex(1);
    EXPECT_TRUE(apply_clicked());
    EXPECT_EQ(dialog.selected_port(), QStringLiteral("COM3"));
    EXPECT_EQ(handed->config.line.port, QStringLiteral("COM3"));
}

TEST_F(NetworkPorts, AppliedNetworkEntryIsWrittenAndReadBackWithItsStatusText) {
    type_port(QStringLiteral("mbtcp:plc-7.plant:502"));
    ASSERT_TRUE(apply_clicked());
    targets.wanted = *handed;
    settings_apply_step(targets);
    EXPECT_EQ(port.line().port, QStringLiteral("MBTCP:PLC-7.PLANT:502"));
    EXPECT_EQ(file_bytes().split('\n').value(2), QByteArray("MBTCP:PLC-7.PLANT:502\r"));
    EXPECT_EQ(state.status_text, QStringLiteral("ID=1, Modbus TCP PLC-7.PLANT:502"));

    // The next start lists only the serial ports: the entry of "config" joins the list and is selected,
    // without the unknown-port notice.
    TForm4 next;
    next.fill_ports({QStringLiteral("COM1")});
    SettingsTargets again = targets_for(state, next);
    port.set_line(LineSettings{.port = QString()});
    boxes.notices.clear();
    Load_settings(again);
    EXPECT_EQ(next.selected_port(), QStringLiteral("MBTCP:PLC-7.PLANT:502"));
    EXPECT_EQ(port.line().port, QStringLiteral("MBTCP:PLC-7.PLANT:502"));
    EXPECT_TRUE(boxes.notices.empty());
    EXPECT_EQ(state.status_text, QStringLiteral("ID=1, Modbus TCP PLC-7.PLANT:502"));
}

TEST(NetworkStatusText, KindHostAndPortInsteadOfLineSettings) {
    struct Case {
        const char* port;
        const char* text;
    };
    const Case cases[] = {
        {"TCP:10.0.0.7:4001", "ID=5, RTU/TCP 10.0.0.7:4001"},
        {"MBTCP:[FE80::1]:502", "ID=5, Modbus TCP [FE80::1]:502"},
        {"COM1", "ID=5, COM1, BR=19200, PA=Четный, SB=1"},
        {"TCP:BAD", "ID=5, TCP:BAD, BR=19200, PA=Четный, SB=1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(compose_status_text(5, QString::fromUtf8(c.port), BaudRate::br19200, Parity::paEven,
                                      StopBits::sb1),
                  QString::fromUtf8(c.text));
}

TEST_F(NetworkPorts, RecentEntriesAreKeptBesideConfigAndOfferedAfterTheSerialPorts) {
    const QString& dir = state.exe_dir;
    EXPECT_TRUE(read_recent_network_entries(dir).isEmpty());
    remember_network_port(dir, QStringLiteral("TCP:A:1"));
    remember_network_port(dir, QStringLiteral("COM3")); // not a network entry: not kept
    remember_network_port(dir, QStringLiteral("mbtcp:b:2"));
    remember_network_port(dir, QStringLiteral("TCP:a:1"));
    EXPECT_EQ(read_recent_network_entries(dir), (QStringList{"TCP:A:1", "MBTCP:B:2"}));
    for (int i = 0; i < 10; ++i)
        remember_network_port(dir, QStringLiteral("TCP:H%1:1").arg(i));
    EXPECT_EQ(read_recent_network_entries(dir).size(), kRecentNetworkEntries);
    EXPECT_EQ(read_recent_network_entries(dir).front(), QStringLiteral("TCP:H9:1"));

    EXPECT_EQ(with_network_entries({"COM1", "TCP:X:1"}, {"tcp:x:1", "MBTCP:Y:2"}),
              (QStringList{"COM1", "TCP:X:1", "MBTCP:Y:2"}));
}
