// The remote panels' server against hostile and careless peers, over loopback: every limit holds, only this
// server's own page may open the live connection, and only an operator's key presses get through.
#include "server_rig.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QWebSocket>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace zenir;
using namespace zenir::test;

namespace {

// Sends the press alone, without a release, so each call counts once against the limit on presses.
void press(QWebSocket& ws, const char* key = "F1") {
    ws.sendTextMessage(QStringLiteral("{\"type\":\"key\",\"panel\":1,\"key\":\"%1\",\"down\":true}")
                           .arg(QLatin1String(key)));
}

} // namespace

TEST(RemoteServer, RequestsFromElsewhereOrBeyondTheLimitsAreRefused) {
    ServerRig rig;
    const QByteArray host = "Host: " + rig.host() + "\r\n";
    // Left without an Origin and without the blank line that ends the head, so each case adds its
    // own Origin, or none, and then closes the head.
    const QByteArray opening = "GET /live HTTP/1.1\r\n" + host +
                               "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\n"
                               "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n";
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* answer; // the start of the answer; empty: dropped without one
    };
    // The slow head never gets its blank line, so the server has to give up at the rig's 300 ms
    // head time-out. An empty expected answer matches any text; for that case the closed
    // connection is what counts.
    const Case cases[] = {
        {"the page", "GET / HTTP/1.1\r\n" + host + "\r\n", "HTTP/1.1 200"},
        {"a slow head", "GET / HTTP/1.1\r\n", ""},
        {"an oversized head", "GET / HTTP/1.1\r\n" + host + "X: " + QByteArray(9000, 'a') + "\r\n\r\n",
         "HTTP/1.1 431"},
        {"a wrong Host",
         "GET / HTTP/1.1\r\nHost: rebind.example:" + QByteArray::number(rig.server->port()) + "\r\n\r\n",
         "HTTP/1.1 403"},
        {"a wrong Origin", opening + "Origin: http://evil.example\r\n\r\n", "HTTP/1.1 403"},
        {"no Origin", opening + "\r\n", "HTTP/1.1 403"},
        {"a path to a file", "GET /../../etc/passwd HTTP/1.1\r\n" + host + "\r\n", "HTTP/1.1 404"},
        {"a method that writes", "PUT / HTTP/1.1\r\n" + host + "\r\n", "HTTP/1.1 405"},
    };
    for (const auto& c : cases) {
        // raw() collects until the server closes and adds "<still open>" if it has not done so
        // within 3 seconds. Every case, the served page included, must therefore end with a closed
        // connection.
        const QByteArray got = rig.raw(c.bytes);
        EXPECT_FALSE(got.endsWith("<still open>")) << c.what;
        EXPECT_TRUE(got.startsWith(c.answer)) << c.what << ": " << got.left(80).toStdString();
    }
    const QByteArray page = rig.raw("GET / HTTP/1.1\r\n" + host + "\r\n");
    for (const char* field : {"Content-Security-Policy: default-src 'self'; frame-ancestors 'none'",
                              "X-Content-Type-Options: nosniff", "Cache-Control: no-store"})
        EXPECT_TRUE(page.contains(field)) << field;
    EXPECT_TRUE(page.endsWith("<title>panels</title>"));
    // A refused opening leaves the foreign origin in the audit, where the owner can find it.
    EXPECT_TRUE(rig.audit.join('\n').contains("evil.example"));
}

TEST(RemoteServer, ConnectionsAreLimitedInAllAndPerAddress) {
    RemoteServerOptions o;
    o.max_connections = 10;
    o.max_per_address = 8;
    ServerRig rig(o);
    // Keeps the sockets alive, as destroying one would close it and free its place. They send no
    // head, so the server drops them after 300 ms; the steps up to the eleventh connection have to
    // be done within that time.
    std::vector<std::unique_ptr<QTcpSocket>> held;
    auto open = [&](const char* from) {
        auto s = std::make_unique<QTcpSocket>();
        // Binding to another 127.x.x.x address makes the connection look like a different peer
        // while it stays on loopback.
        s->bind(QHostAddress(QString::fromLatin1(from)));
        s->connectToHost(QHostAddress::LocalHost, rig.server->port());
        run_until([&] { return s->state() == QAbstractSocket::ConnectedState; }, 2000);
        held.push_back(std::move(s));
    };
    for (int i = 0; i < 8; ++i)
        open("127.0.0.1");
    ASSERT_TRUE(run_until([&] { return rig.server->connection_count() == 8; }));
    // Only 8 of the 10 places are taken, so the limit per address alone can refuse this one. The
    // empty result means closed without an answer.
    EXPECT_EQ(rig.raw("GET / HTTP/1.1\r\nHost: " + rig.host() + "\r\n\r\n", 2000), "")
        << "a ninth from one address";
    open("127.0.0.2");
    open("127.0.0.2");
    ASSERT_TRUE(run_until([&] { return rig.server->connection_count() == 10; }));
    EXPECT_EQ(rig.raw("GET / HTTP/1.1\r\nHost: " + rig.host() + "\r\n\r\n", 2000, "127.0.0.3"), "")
        << "an eleventh";
    // Held connections that never send a head are dropped at the head's time-out, and their places freed.
    EXPECT_TRUE(run_until([&] { return rig.server->connection_count() == 0; }, 3000));
}

TEST(RemoteServer, OnlyAnOperatorsKeysReachTheLine) {
    ServerRig rig;
    struct Case {
        const char* what;
        QByteArray token;
        bool key_taken;
    };
    // The wrong token has 30 characters, so it fails for being unknown and not for being short. It
    // is the only failed login from this address, well within the free attempts, and does not
    // delay the operator's login in the last case.
    const Case cases[] = {
        {"no token", "", false},
        {"a wrong token", "abcdefghijklmnopqrstuvwxyz0123", false},
        {"a viewer", rig.viewer, false},
        {"an operator", rig.op, true},
    };
    for (const auto& c : cases) {
        rig.keys.clear();
        QStringList messages;
        auto ws = rig.live(c.token, &messages);
        // A failed login or none at all must leave the connection open, or the press below would
        // test nothing.
        ASSERT_EQ(ws->state(), QAbstractSocket::ConnectedState) << c.what;
        // Removes the answer to the login, so that the front message is the reply to the press.
        messages.clear();
        press(*ws);
        ASSERT_TRUE(run_until([&] { return !messages.isEmpty(); })) << c.what;
        EXPECT_EQ(rig.keys.size(), c.key_taken ? 1u : 0u) << c.what;
        EXPECT_EQ(messages.front().contains("refused"), !c.key_taken) << c.what;
    }
    EXPECT_TRUE(rig.audit.join('\n').contains("key F1 down on panel 1 refused: not an operator"));
}

TEST(RemoteServer, WatchersGetTheStateAndKeysAreLimitedInRate) {
    ServerRig rig;
    QStringList messages;
    QByteArrayList states;
    auto ws = rig.live(rig.op, &messages, &states);
    rig.server->publish(1, "state-1");
    EXPECT_TRUE(run_until([&] { return states.contains("state-1"); }));
    for (int i = 0; i < 30; ++i)
        press(*ws);
    // The login's answer is still in the list, so 30 presses bring it to 31. Waiting for all of
    // them makes sure that no key is still on its way when they are counted.
    run_until([&] { return messages.size() >= 31; });
    EXPECT_EQ(rig.keys.size(), 20u);
    // Someone who logs in after a state was published gets it at once.
    QStringList other_messages;
    QByteArrayList other_states;
    auto viewer = rig.live(rig.viewer, &other_messages, &other_states);
    // Compared with the whole list: the kept state must come exactly once.
    EXPECT_TRUE(run_until([&] { return other_states == QByteArrayList{"state-1"}; }));
    // A peer that has not logged in is sent nothing.
    QStringList quiet_messages;
    QByteArrayList quiet_states;
    auto stranger = rig.live("", &quiet_messages, &quiet_states);
    rig.server->publish(1, "state-2");
    // The viewer's copy proves that state-2 has gone out; only then does the stranger's empty list
    // mean anything.
    EXPECT_TRUE(run_until([&] { return other_states.contains("state-2"); }));
    run_for(100);
    EXPECT_TRUE(quiet_states.isEmpty());
}

TEST(RemoteServer, OversizedMessagesAndSilentPeersAreDropped) {
    ServerRig rig;
    QStringList messages;
    auto big = rig.live(rig.op, &messages);
    // The sender is logged in as operator, so the size limit is shown to hold after a login too.
    big->sendTextMessage(QString(2048, QLatin1Char('x')));
    EXPECT_TRUE(run_until([&] { return big->state() == QAbstractSocket::UnconnectedState; }));
    // A peer that opened the live connection and then reads and answers nothing.
    QTcpSocket mute;
    mute.connectToHost(QHostAddress::LocalHost, rig.server->port());
    ASSERT_TRUE(run_until([&] { return mute.state() == QAbstractSocket::ConnectedState; }));
    mute.write("GET /live HTTP/1.1\r\nHost: " + rig.host() + "\r\nOrigin: http://" + rig.host() +
               "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\n"
               "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n");
    ASSERT_TRUE(run_until([&] { return mute.bytesAvailable() > 0; }));
    // The 101 shows that the opening is complete, so the drop that follows comes from the 600 ms
    // silence limit and not from the head's time-out.
    EXPECT_TRUE(mute.readAll().startsWith("HTTP/1.1 101"));
    EXPECT_TRUE(run_until([&] { return mute.state() == QAbstractSocket::UnconnectedState; }, 3000));
    EXPECT_TRUE(rig.audit.join('\n').contains("dropped: silent"));
}
