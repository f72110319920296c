// Network port entries: which texts name a network link, how they are kept, and the recent-entries list.
#include "network_entry.h"

#include <gtest/gtest.h>

using namespace zenir;

TEST(NetworkEntry, ParsesValidEntriesAndKeepsThemInUpperCase) {
    struct Case {
        const char* text;
        LinkKind kind;
        const char* host;
        int port;
        const char* entry;
        const char* endpoint;
    };
    const Case cases[] = {
        {"TCP:127.0.0.1:4001", LinkKind::RtuOverTcp, "127.0.0.1", 4001, "TCP:127.0.0.1:4001",
         "127.0.0.1:4001"},
        {"mbtcp:plc-7.plant.local:502", LinkKind::ModbusTcp, "plc-7.plant.local", 502,
         "MBTCP:PLC-7.PLANT.LOCAL:502", "plc-7.plant.local:502"},
        {" \tTcp:Gateway:1\r\n", LinkKind::RtuOverTcp, "Gateway", 1, "TCP:GATEWAY:1", "Gateway:1"},
        {"MBTCP:[::1]:65535", LinkKind::ModbusTcp, "::1", 65535, "MBTCP:[::1]:65535", "[::1]:65535"},
        {"TCP:[fe80::a:1]:0502", LinkKind::RtuOverTcp, "fe80::a:1", 502, "TCP:[FE80::A:1]:502",
         "[fe80::a:1]:502"},
        {"TCP:localhost:80", LinkKind::RtuOverTcp, "localhost", 80, "TCP:LOCALHOST:80", "localhost:80"},
        {"TCP:[1:2:3:4:5:6:7:8]:9", LinkKind::RtuOverTcp, "1:2:3:4:5:6:7:8", 9, "TCP:[1:2:3:4:5:6:7:8]:9",
         "[1:2:3:4:5:6:7:8]:9"},
        {"TCP:[::ffff:10.0.0.1]:9", LinkKind::RtuOverTcp, "::ffff:10.0.0.1", 9, "TCP:[::FFFF:10.0.0.1]:9",
         "[::ffff:10.0.0.1]:9"},
    };
    for (const auto& c : cases) {
        const auto e = parse_network_entry(QString::fromUtf8(c.text));
        ASSERT_TRUE(e) << c.text;
        EXPECT_EQ(e->kind, c.kind) << c.text;
        EXPECT_EQ(e->host, QString::fromUtf8(c.host)) << c.text;
        EXPECT_EQ(e->port, c.port) << c.text;
        EXPECT_EQ(e->entry(), QString::fromUtf8(c.entry)) << c.text;
        EXPECT_EQ(e->endpoint(), QString::fromUtf8(c.endpoint)) << c.text;
        EXPECT_EQ(link_kind(QString::fromUtf8(c.text)), c.kind) << c.text;
        // The stored (upper-case) entry names the same link.
        const auto again = parse_network_entry(e->entry());
        ASSERT_TRUE(again) << c.text;
        EXPECT_EQ(again->entry(), e->entry());
        EXPECT_EQ(again->connect_host(), e->connect_host());
    }
}

TEST(NetworkEntry, RejectsWhatIsNoNetworkEntry) {
    struct Case {
        const char* text;
        bool looks_like; // starts like a network entry, so it gets its own message
    };
    const Case cases[] = {
        {"COM1", false},
        {"/dev/ttyUSB0", false},
        {"", false},
        {"UDP:host:502", false},
        {"TCP:", true},
        {"TCP:host", true},
        {"TCP:host:", true},
        {"TCP::502", true},
        {"TCP:host:0", true},
        {"TCP:host:65536", true},
        {"TCP:host:-1", true},
        {"TCP:host:+502", true},
        {"TCP:host:50 2", true},
        {"TCP:host:502x", true},
        {"TCP:host:123456", true},
        {"MBTCP:ho_st:502", true},
        {"MBTCP:-host:502", true},
        {"MBTCP:host-:502", true},
        {"MBTCP:a..b:502", true},
        {"MBTCP:host.:502", true},
        {"TCP:999.1.1.1:502", true},
        {"TCP:1.2.3:502", true},
        {"TCP:хост:502", true},
        {"TCP:::1:502", true},
        {"TCP:[::1]502", true},
        {"TCP:[::1:502", true},
        {"TCP:[127.0.0.1]:502", true},
        {"TCP:[fe80::1%eth0]:502", true},
        {"TCP:[zz::1]:502", true},
        {"TCP:a:b:502", true},
        {"TCP:[1:2:3:4:5:6:7]:502", true},
        {"TCP:[1:2:3:4:5:6:7:8:9]:502", true},
        {"TCP:[1::2::3]:502", true},
        {"TCP:[12345::1]:502", true},
        {"TCP:[::1.2.3]:502", true},
        {"TCP:[]:502", true},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_FALSE(parse_network_entry(text)) << c.text;
        EXPECT_EQ(link_kind(text), LinkKind::Serial) << c.text;
        EXPECT_EQ(looks_like_network_entry(text), c.looks_like) << c.text;
    }
    // Label and name length limits.
    const QString label63(63, QLatin1Char('a')), label64(64, QLatin1Char('a'));
    EXPECT_TRUE(parse_network_entry(QStringLiteral("TCP:%1:1").arg(label63)));
    EXPECT_FALSE(parse_network_entry(QStringLiteral("TCP:%1:1").arg(label64)));
    const QString long_name = QStringList(5, label63).join(QLatin1Char('.'));
    EXPECT_FALSE(parse_network_entry(QStringLiteral("TCP:%1:1").arg(long_name)));
}

TEST(NetworkEntry, RecentEntriesComeFirstWithoutDuplicatesAndAreBounded) {
    const QStringList before = {"TCP:A:1", "MBTCP:B:2", "TCP:C:3"};
    EXPECT_EQ(remember_network_entry(before, "tcp:c:3"), (QStringList{"TCP:C:3", "TCP:A:1", "MBTCP:B:2"}));
    EXPECT_EQ(remember_network_entry(before, "TCP:D:4", 3), (QStringList{"TCP:D:4", "TCP:A:1", "MBTCP:B:2"}));
    // A serial port used is not a network entry; a bad entry in the old list is dropped.
    EXPECT_EQ(remember_network_entry({"TCP:A:1", "TCP:bad", "tcp:a:1"}, "COM3"), (QStringList{"TCP:A:1"}));
}
