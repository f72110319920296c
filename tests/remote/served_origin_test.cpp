// Which Host and Origin fields a request may carry: this server's own address and port, names the user
// listed, loopback; never a name nobody listed (a page that points its own name here).
#include "served_origin.h"

#include <gtest/gtest.h>

using namespace zenir;

TEST(ServedOrigin, OnlyTheServedHostsAreAnswered) {
    struct Case {
        const char* address;
        const char* host;
        bool allowed;
    };
    const Case cases[] = {
        {"127.0.0.1", "127.0.0.1:8080", true},
        {"127.0.0.1", "localhost:8080", true},
        {"127.0.0.1", "LOCALHOST:8080", true},
        {"127.0.0.1", "[::1]:8080", true},
        {"127.0.0.1", "127.0.0.1:8081", false},
        {"127.0.0.1", "127.0.0.1", false}, // port 80 meant
        {"127.0.0.1", "evil.example:8080", false},
        {"127.0.0.1", "10.0.0.5:8080", false},
        {"127.0.0.1", "panel.plant:8080", true}, // listed
        {"0.0.0.0", "10.0.0.5:8080", true},
        {"0.0.0.0", "rebind.example:8080", false},
        {"::", "[fe80::1]:8080", true},
        {"10.0.0.5", "10.0.0.5:8080", true},
        {"10.0.0.5", "10.0.0.6:8080", false},
        {"127.0.0.1", "127.0.0.1:", false},
        {"127.0.0.1", "127.0.0.1:+8080", false},
        {"127.0.0.1", "[::1:8080", false},
        {"127.0.0.1", "", false},
        {"127.0.0.1", ":8080", false},
    };
    for (const auto& c : cases) {
        // Listed with capitals and asked for in small letters: names are compared without regard
        // to case.
        const ServedOrigin served(QString::fromLatin1(c.address), 8080, {QStringLiteral("Panel.Plant")},
                                  false);
        EXPECT_EQ(served.host_allowed(c.host), c.allowed) << c.address << " " << c.host;
    }
}

TEST(ServedOrigin, TheLiveConnectionIsOpenedOnlyForThisServersOwnPage) {
    const ServedOrigin plain(QStringLiteral("0.0.0.0"), 8080, {}, false);
    EXPECT_TRUE(plain.origin_allowed("http://10.0.0.5:8080", "10.0.0.5:8080"));
    EXPECT_TRUE(plain.origin_allowed("http://LOCALHOST:8080", "localhost:8080"));
    // Host and port agree, but this server speaks plain HTTP, so the scheme alone refuses it.
    EXPECT_FALSE(plain.origin_allowed("https://10.0.0.5:8080", "10.0.0.5:8080"));
    EXPECT_FALSE(plain.origin_allowed("http://evil.example", "10.0.0.5:8080"));
    // Browsers send "null" for a page without an origin of its own, such as a sandboxed frame.
    EXPECT_FALSE(plain.origin_allowed("null", "10.0.0.5:8080"));
    EXPECT_FALSE(plain.origin_allowed("", "10.0.0.5:8080"));
    // Begins with the allowed origin in full, so a mere prefix comparison would let it in.
    EXPECT_FALSE(plain.origin_allowed("http://10.0.0.5:8080.evil.example", "10.0.0.5:8080"));
    const ServedOrigin tls(QStringLiteral("0.0.0.0"), 443, {}, true);
    // Browsers leave the scheme's default port out of Origin, so a bare https address has to count
    // as port 443.
    EXPECT_TRUE(tls.origin_allowed("https://10.0.0.5", "10.0.0.5:443"));
    EXPECT_FALSE(tls.origin_allowed("http://10.0.0.5", "10.0.0.5:443"));
}
