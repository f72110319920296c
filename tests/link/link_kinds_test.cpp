// The table of link kinds: the port each entry form gets, and BComPort1 passing the members that differ
// between the kinds on to the port it holds.
#include "bcomport.h"
#include "link_kinds.h"
#include "link_port.h"
#include "net_port.h"

#include <QFile>
#include <QTcpServer>
#include <gtest/gtest.h>

#include <optional>
#include <typeinfo>

using namespace zenir;

TEST(LinkKinds, EachEntryFormGetsThePortOfItsKind) {
    struct Case {
        const char* entry;
        const std::type_info& port;
        std::optional<NetFraming> framing; // of a network link
        bool line_settings;
    };
    const Case cases[] = {
        {"COM3", typeid(BComPort), std::nullopt, true},
        {"/dev/ttyUSB0", typeid(BComPort), std::nullopt, true},
        {"TCP:127.0.0.1:4001", typeid(NetPort), NetFraming::Rtu, false},
        {" tcp:plc-7:4001\r\n", typeid(NetPort), NetFraming::Rtu, false},
        {"MBTCP:[::1]:502", typeid(NetPort), NetFraming::Mbap, false},
        // Meant as a network entry but no valid one: it names no network link.
        {"TCP:127.0.0.1", typeid(BComPort), std::nullopt, true},
    };
    for (const auto& c : cases) {
        const QString entry = QString::fromLatin1(c.entry);
        const std::unique_ptr<ComPort> port = make_port(entry);
        ASSERT_TRUE(port) << c.entry;
        const ComPort& made = *port;
        EXPECT_EQ(typeid(made), c.port) << c.entry;
        EXPECT_FALSE(port->connected()) << c.entry;
        if (c.framing) {
            EXPECT_EQ(static_cast<const NetPort&>(made).framing(), *c.framing) << c.entry;
        }
        EXPECT_EQ(has_line_settings(entry), c.line_settings) << c.entry;
        EXPECT_EQ(link_kind_row(entry).kind, link_kind(entry)) << c.entry;
    }
}

TEST(LinkKinds, TheLinkPortAnswersForTheLinkItHolds) {
    QTcpServer probe; // a port on 127.0.0.1 where nothing listens once the probe is gone
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const QString entry = QStringLiteral("TCP:127.0.0.1:%1").arg(probe.serverPort());
    probe.close();

    LinkPort port;
    EXPECT_FALSE(port.sends_now());
    EXPECT_EQ(port.opened_path(), QStringLiteral("COM1"));
    port.open_with({.port = entry});
    EXPECT_TRUE(port.connected()); // a network link is open while it tries to connect
    EXPECT_FALSE(port.sends_now());
    EXPECT_FALSE(port.gone());
    EXPECT_EQ(port.opened_path(), entry);
    const std::uint8_t request[] = {0x01, 0x04, 0x00, 0x26, 0x00, 0x01, 0xD0, 0x01};
    port.write(request, sizeof request); // held until the connection is up
    port.write(request, sizeof request); // takes the place of the one held
    EXPECT_EQ(port.dropped_requests(), 1);

    // A serial entry replaces the network link; a port that cannot open says so as a serial port does.
    port.close();
    try {
        port.open_with({.port = QStringLiteral("/dev/zenir-no-such-port")});
        FAIL() << "opened a missing port";
    } catch (const EComPort& e) {
        EXPECT_EQ(e.text(), msg::kNoSuchPort);
    }
    EXPECT_FALSE(port.connected());
    EXPECT_EQ(port.dropped_requests(), 0);
}

// The network entries' forms are the table's prefixes in its order; the user's guide and the description of
// the files, which name them by hand, name each one.
TEST(LinkKinds, TheEntryFormsAreTheTablesAndTheGuideNamesThem) {
    EXPECT_EQ(network_entry_forms(QStringLiteral("HOST:PORT"), QStringLiteral(", ")),
              QStringLiteral("TCP:HOST:PORT, MBTCP:HOST:PORT"));
    QFile guide(QStringLiteral(ZENIR_SOURCE_DIR "/docs/user-guide.md"));
    ASSERT_TRUE(guide.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(guide.readAll());
    for (const LinkKindRow& row : link_kinds()) {
        if (row.prefix == nullptr) continue;
        const QString form = QLatin1String(row.prefix) + QStringLiteral("HOST:PORT");
        EXPECT_TRUE(text.contains(QLatin1Char('`') + form + QLatin1Char('`'))) << row.prefix;
        EXPECT_TRUE(text.contains(QStringLiteral("  ") + form + QLatin1Char(' ')))
            << row.prefix << " in the help";
    }
    QFile files(QStringLiteral(ZENIR_SOURCE_DIR "/docs/files.md"));
    ASSERT_TRUE(files.open(QIODevice::ReadOnly));
    const QString described = QString::fromUtf8(files.readAll());
    for (const LinkKindRow& row : link_kinds())
        if (row.prefix)
            EXPECT_TRUE(described.contains(QLatin1Char('`') + QLatin1String(row.prefix))) << row.prefix;
}
