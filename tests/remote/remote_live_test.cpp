// The live connection of the remote panels: what a browser is told before and after its login, the key
// messages an operator may send, a reader that never reads, the panels' state as the page gets it, and the
// same over TLS with a certificate made for the test.
#include "panel_feed.h"
#include "server_rig.h"
#include "tls_config.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSslSocket>

using namespace zenir;
using namespace zenir::test;

namespace {

// Text that is not a JSON object gives an empty object, so a lookup in it yields an empty value
// instead of an error.
QJsonObject parsed(const QString& message) {
    return QJsonDocument::fromJson(message.toUtf8()).object();
}

// The type must match exactly, but `part` is sought in the raw message text, not in a decoded
// field: it may stand anywhere, and has to be written as the JSON carries it. The empty default
// fits every message of the type.
bool has_message(const QStringList& messages, const char* type, const QString& part = {}) {
    for (const QString& m : messages)
        if (parsed(m).value(QLatin1String("type")).toString() == QLatin1String(type) && m.contains(part))
            return true;
    return false;
}

// A text frame as a browser sends it: masked.
QByteArray masked_text_frame(const QByteArray& payload) {
    QByteArray frame("\x81", 1);
    // The high bit says that a mask follows, and the low seven bits hold the length. That works up
    // to 125 bytes, as 126 and 127 announce a longer length field. A payload of 70 bytes gives
    // 0xC6.
    frame += char(0x80 | payload.size()); // short payloads only
    // The protocol requires a client's frames to be masked; the four bytes go ahead of the payload
    // and are repeated over it. A fixed mask serves as well as a random one here.
    const QByteArray mask("\x12\x34\x56\x78", 4);
    frame += mask;
    for (qsizetype i = 0; i < payload.size(); ++i)
        frame += char(payload[i] ^ mask[i % 4]);
    return frame;
}

} // namespace

TEST(RemoteLive, NoticesReachWatchersAndTheGreetingEveryone) {
    ServerRig rig;
    rig.server->set_greeting(QStringLiteral("the traffic is not encrypted"));
    // Told while nobody is connected, so the viewer below can get it only if the server keeps its
    // notices.
    rig.server->notice(QStringLiteral("Ошибка чтения/записи"));
    QStringList stranger_messages;
    // With an empty token live() sends no login and does not wait for a message, hence the wait
    // that follows.
    auto stranger = rig.live("", &stranger_messages);
    ASSERT_TRUE(run_until([&] { return !stranger_messages.isEmpty(); }));
    EXPECT_TRUE(has_message(stranger_messages, "notice", QStringLiteral("not encrypted")));
    QStringList viewer_messages;
    auto viewer = rig.live(rig.viewer, &viewer_messages);
    EXPECT_TRUE(run_until([&] { return has_message(viewer_messages, "notice", QStringLiteral("Ошибка")); }))
        << "a notice told before the login";
    rig.server->notice(QStringLiteral("second"));
    EXPECT_TRUE(run_until([&] { return has_message(viewer_messages, "notice", QStringLiteral("second")); }));
    // That something is not sent can only be seen by waiting. The viewer already has the second
    // notice, so 100 ms more would bring a copy wrongly sent to the stranger.
    run_for(100);
    EXPECT_EQ(stranger_messages.size(), 1) << "no notice without a login but the greeting";
}

TEST(RemoteLive, AnOperatorsKeyMessagesAreCheckedAndCountedApart) {
    ServerRig rig;
    QStringList messages;
    auto ws = rig.live(rig.op, &messages);
    struct Case {
        const char* what;
        QString message;
        bool taken;
    };
    const Case cases[] = {
        {"a drawn key", R"({"type":"key","panel":1,"key":"SpeedButton7","down":true})", true},
        {"a PC key", R"({"type":"pckey","panel":1,"vk":120,"down":true})", true},
        {"a release", R"({"type":"pckey","panel":1,"vk":83,"down":false})", true},
        {"no down", R"({"type":"key","panel":1,"key":"SpeedButton7"})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rig.keys.clear();
        // Drops the answers to the login and to the case before, so that the next message to
        // arrive is the answer to this one.
        messages.clear();
        ws->sendTextMessage(c.message);
        ASSERT_TRUE(run_until([&] { return !messages.isEmpty(); }));
        // A refused message is answered too, with a type other than "key"; otherwise the wait
        // above would time out. rig.keys shows what actually went through to on_key.
        EXPECT_EQ(rig.keys.size(), c.taken ? 1u : 0u);
        EXPECT_EQ(has_message(messages, "key"), c.taken);
    }
    // "ID=1" is the text that the rig's on_key returns with its verdict; the server adds it to the
    // audit line.
    EXPECT_TRUE(rig.audit.join('\n').contains("PC key 120 down on panel 1 (ID=1)"));
    // Presses and releases are counted apart, twenty of each a second: a click is one of each.
    QStringList fresh_messages;
    // A new connection, so that the keys sent in the cases above do not use up part of its
    // allowance.
    auto fresh = rig.live(rig.op, &fresh_messages);
    rig.keys.clear();
    fresh_messages.clear();
    // Of 21 presses and 21 releases, the last of each is over the limit: 40 keys are taken and 2
    // refused, with 42 answers in all. The whole burst has to fit into one second, or the
    // allowance would begin to refill.
    for (int i = 0; i < 21; ++i) {
        fresh->sendTextMessage(R"({"type":"key","panel":1,"key":"SpeedButton7","down":true})");
        fresh->sendTextMessage(R"({"type":"key","panel":1,"key":"SpeedButton7","down":false})");
    }
    ASSERT_TRUE(run_until([&] { return fresh_messages.size() >= 42; }));
    EXPECT_EQ(rig.keys.size(), 40u);
    EXPECT_EQ(fresh_messages.filter(QStringLiteral("too many keys")).size(), 2);
}

TEST(RemoteLive, AReaderThatNeverReadsCostsOnlyTheLatestAndIsDropped) {
    ServerRig rig;
    QTcpSocket stuck;
    // A plain socket with a small buffer stands in for the stalled browser. Once Qt holds 4096
    // bytes it takes no more from the system, the TCP window fills up, and the backlog grows on
    // the server's side. A QWebSocket would keep reading by itself.
    stuck.setReadBufferSize(4096);
    stuck.connectToHost(QHostAddress::LocalHost, rig.server->port());
    ASSERT_TRUE(run_until([&] { return stuck.state() == QAbstractSocket::ConnectedState; }));
    stuck.write("GET /live HTTP/1.1\r\nHost: " + rig.host() + "\r\nOrigin: http://" + rig.host() +
                "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\n"
                "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n");
    // As a browser, it speaks once the opening is answered; from then on it reads nothing.
    ASSERT_TRUE(run_until([&] { return stuck.bytesAvailable() > 0; }));
    stuck.write(masked_text_frame("{\"type\":\"login\",\"token\":\"" + rig.op + "\"}"));
    // The server's own count shows that the login was taken, so nothing has to be read from the
    // stalled socket.
    ASSERT_TRUE(run_until([&] { return rig.server->watcher_count() == 1; }));
    const QByteArray big(64 * 1024, 'x');
    qint64 most = 0;
    // The states go to panels 1, 2 and 3 in turn, up to about 19 MiB in all, which is meant to
    // outgrow the system's socket buffers. The loop ends early if the connection is dropped.
    for (int i = 0; i < 300 && stuck.state() == QAbstractSocket::ConnectedState; ++i) {
        rig.server->publish(1 + i % 3, "state-" + QByteArray::number(i) + big);
        // Server and client share this thread's event loop; without a turn of it nothing would be
        // written between two states.
        run_for(1);
        most = std::max(most, rig.server->largest_unsent());
    }
    // Without a real backlog the upper bound below would hold for nothing.
    EXPECT_GT(most, 0);
    // One state may go over the limit, so the bound is the limit plus one payload, with 64 bytes
    // for its "state-" prefix and framing. The rig leaves max_unsent_bytes alone, so default
    // options show the value in use.
    EXPECT_LE(most, RemoteServerOptions{}.max_unsent_bytes + big.size() + 64);
    EXPECT_TRUE(run_until([&] { return rig.server->watcher_count() == 0; }, 3000));
}

TEST(RemoteLive, ThePanelsStateIsSentWholeWithTheDisplayPixelForPixel) {
    ServerRig rig;
    PanelFeed feed(*rig.server);
    feed.set_panels({{0, true}, {1, false}});
    QImage display(122, 32, QImage::Format_RGB32);
    display.fill(QColor(0, 60, 0));
    // One odd pixel at unequal coordinates: a picture that is shifted, mirrored or turned would no
    // longer compare equal.
    display.setPixelColor(5, 7, QColor(160, 255, 80));
    PanelState state;
    state.model = 9;
    state.identified = true;
    state.display = display;
    state.caption = QStringLiteral("Зенир ID=5");
    state.status_text = QStringLiteral("COM1 19200");
    state.status_told = 3;
    // Updated before anyone watches, so the viewer below depends on the state being kept for those
    // who log in later.
    feed.update(1, state);
    QStringList messages;
    auto ws = rig.live(rig.viewer, &messages);
    ASSERT_TRUE(run_until([&] { return has_message(messages, "panel"); }));
    ASSERT_TRUE(has_message(messages, "panels"));
    QJsonObject panel;
    for (const QString& m : messages)
        if (parsed(m).value(QLatin1String("type")) == QLatin1String("panel")) panel = parsed(m);
    EXPECT_EQ(panel.value(QLatin1String("panel")).toInt(), 1);
    EXPECT_EQ(panel.value(QLatin1String("model")).toInt(), 9);
    EXPECT_EQ(panel.value(QLatin1String("caption")).toString(), state.caption);
    EXPECT_EQ(panel.value(QLatin1String("statusTold")).toInt(), 3);
    const QImage shown = QImage::fromData(
        QByteArray::fromBase64(panel.value(QLatin1String("display")).toString().toLatin1()), "PNG");
    // The PNG may decode to another pixel format, and QImage counts images of different formats as
    // unequal, hence the conversion before comparing.
    EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB32), display);
    // The same state again is not sent; a closed panel is neither listed nor sent to newcomers.
    messages.clear();
    // Messages arrive in order, so had this repeated state been sent, it would come before the
    // changed caption and make the count two.
    feed.update(1, state);
    state.caption = QStringLiteral("Зенир ID=6");
    feed.update(1, state);
    ASSERT_TRUE(run_until([&] { return !messages.isEmpty(); }));
    run_for(100);
    EXPECT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.front().contains(QStringLiteral("ID=6")));
    feed.set_panels({{0, true}});
    QStringList later;
    auto newcomer = rig.live(rig.viewer, &later);
    ASSERT_TRUE(run_until([&] { return has_message(later, "panels"); }));
    run_for(100);
    EXPECT_FALSE(has_message(later, "panel"));
}

TEST(RemoteLive, ServedOverTlsWithACertificateOfItsOwn) {
    QTemporaryDir dir;
    const QString cert = dir.filePath(QStringLiteral("cert.pem")),
                  key = dir.filePath(QStringLiteral("key.pem"));
    // execute() returns a negative number if the program cannot be started, so the check for 0
    // covers a missing openssl as well as a failed one. The key is left without a passphrase, as
    // nobody could type one in.
    const int made =
        QProcess::execute(QStringLiteral("openssl"),
                          {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                           "-nodes", "-keyout", key, "-out", cert, "-days", "1", "-subj", "/CN=localhost"});
    ASSERT_EQ(made, 0) << "openssl is needed to make the test's certificate";
    QString error;
    EXPECT_FALSE(tls_configuration(cert, dir.filePath(QStringLiteral("none.pem")), &error));
    EXPECT_TRUE(error.contains(QLatin1String("none.pem")));
    EXPECT_FALSE(tls_configuration(key, key, &error)) << "a key is no certificate";
    RemoteServerOptions o;
    o.tls = tls_configuration(cert, key, &error);
    ASSERT_TRUE(o.tls) << error.toStdString();
    // The rig sees that o.tls is set and makes live() use an https origin and a wss address.
    ServerRig rig(o);
    // HTTPS: the page.
    QSslSocket https;
    https.setPeerVerifyMode(QSslSocket::VerifyNone);
    https.connectToHostEncrypted(QStringLiteral("127.0.0.1"), rig.server->port());
    // The connected state comes before the TLS handshake is done; isEncrypted() marks its end.
    ASSERT_TRUE(run_until([&] { return https.isEncrypted(); }));
    https.write("GET / HTTP/1.1\r\nHost: " + rig.host() + "\r\n\r\n");
    QByteArray page;
    run_until([&] {
        page += https.readAll();
        return page.endsWith("</title>");
    });
    EXPECT_TRUE(page.startsWith("HTTP/1.1 200")) << page.left(80).toStdString();
    // Plain HTTP to it gets no page.
    EXPECT_FALSE(rig.raw("GET / HTTP/1.1\r\nHost: " + rig.host() + "\r\n\r\n").contains("<title>"));
    // WSS from the page's https origin.
    QStringList messages;
    QByteArrayList states;
    auto ws = rig.live(rig.op, &messages, &states);
    // No greeting is set in this test, so the first message, for which live() has waited, is the
    // answer to the login.
    EXPECT_TRUE(has_message(messages, "login", QStringLiteral("operator")));
    rig.server->publish(1, "state-tls");
    EXPECT_TRUE(run_until([&] { return states.contains("state-tls"); }));
}

TEST(RemoteLive, TheDisplaysPngKeepsEveryPixel) {
    QImage few(240, 64, QImage::Format_RGB32);
    few.fill(QColor(0, 60, 0));
    for (int x = 0; x < 240; x += 3)
        few.setPixelColor(x, x % 64, QColor(160, 255, 80));
    QImage many(40, 20, QImage::Format_RGB32); // more colours than a palette holds
    // All 800 pixels differ: red counts from 0 to 255 and green steps by 60 at each wrap. Pixel
    // 799 is red 31, green 180. A palette holds 256 colours, so this picture must be stored
    // another way.
    for (int i = 0; i < 800; ++i)
        many.setPixel(i % 40, i / 40, qRgb(i % 256, i / 256 * 60, 7));
    QImage alpha(16, 16, QImage::Format_ARGB32);
    alpha.fill(qRgba(10, 20, 30, 128));
    for (const QImage& picture : {few, many, alpha}) {
        const QByteArray png = display_png(picture);
        const QImage back = QImage::fromData(png, "PNG");
        // Compared in the source's own format, so the half-transparent picture must keep its alpha
        // too.
        EXPECT_EQ(back.convertToFormat(picture.format()), picture) << picture.width();
    }
    // Uncompressed, this picture takes 240 * 64 * 4 = 61440 bytes.
    EXPECT_LT(display_png(few).size(), 1500) << "a display's few colours make a small picture";
    EXPECT_TRUE(display_png(QImage()).isEmpty());
}
