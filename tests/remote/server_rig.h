#pragma once
// A remote panels' server on loopback with short limits, its tokens, and a browser's side of it: raw bytes
// sent and the answer read, or a live connection logged in with a token.
#include "event_wait.h"
#include "remote_server.h"

#include <QFile>
#include <QJsonObject>
#include <QSslConfiguration>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QWebSocket>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace zenir::test {

inline QByteArray token_of(const QString& path, const QByteArray& role) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(role + ' ')) return line.mid(role.size() + 1);
    return {};
}

struct ServerRig {
    QTemporaryDir dir;
    std::unique_ptr<RemoteServer> server;
    QByteArray viewer, op;
    std::vector<QJsonObject> keys; // what reached the line
    QStringList audit;

    bool tls = false;

    explicit ServerRig(RemoteServerOptions o = {}) : tls(o.tls.has_value()) {
        o.access_file = dir.filePath(QStringLiteral("remote-access"));
        o.head_timeout_ms = 300;
        o.silent_timeout_ms = 600;
        o.ping_interval_ms = 100;
        EXPECT_TRUE(prepare_remote_access(o.access_file).error.isEmpty());
        viewer = token_of(o.access_file, "viewer");
        op = token_of(o.access_file, "operator");
        server = std::make_unique<RemoteServer>(o);
        server->set_resource("/", "text/html; charset=utf-8", "<!doctype html><title>panels</title>");
        server->on_key = [this](const QJsonObject& k, const QString&) {
            keys.push_back(k);
            return RemoteKeyVerdict{{}, QStringLiteral("ID=1")};
        };
        server->on_audit = [this](const QString& line) { audit << line; };
        QString error;
        EXPECT_TRUE(server->listen(&error)) << error.toStdString();
    }
    QByteArray host() const { return "127.0.0.1:" + QByteArray::number(server->port()); }

    // Sends raw bytes and returns all that comes back until the server closes (or the time is up).
    QByteArray raw(const QByteArray& bytes, int ms = 3000, const char* from = "127.0.0.1") {
        QTcpSocket s;
        s.bind(QHostAddress(QString::fromLatin1(from)));
        s.connectToHost(QHostAddress::LocalHost, server->port());
        // A connection the server drops at once may close before it is seen open.
        run_until(
            [&] {
                return s.state() == QAbstractSocket::ConnectedState ||
                       s.state() == QAbstractSocket::UnconnectedState;
            },
            ms);
        s.write(bytes);
        QByteArray got;
        run_until(
            [&] {
                got += s.readAll();
                return s.state() == QAbstractSocket::UnconnectedState;
            },
            ms);
        got += s.readAll();
        return s.state() == QAbstractSocket::UnconnectedState ? got : got + "<still open>";
    }

    // A browser's live connection with the page's origin, logged in with `token` (none: not logged in).
    // The live state it receives (the messages published) goes to `states`, the rest to `messages`.
    std::unique_ptr<QWebSocket> live(const QByteArray& token, QStringList* messages,
                                     QByteArrayList* states = nullptr) {
        const QString at = QString::fromLatin1(host());
        auto ws =
            std::make_unique<QWebSocket>((tls ? QStringLiteral("https://") : QStringLiteral("http://")) + at);
        QObject::connect(ws.get(), &QWebSocket::textMessageReceived, [messages, states](const QString& m) {
            if (m.startsWith(QLatin1String("state-")) && states)
                *states << m.toUtf8();
            else
                *messages << m;
        });
        if (tls) {
            // The test's certificate is its own: not one the client could check.
            QSslConfiguration c = QSslConfiguration::defaultConfiguration();
            c.setPeerVerifyMode(QSslSocket::VerifyNone);
            ws->setSslConfiguration(c);
        }
        ws->open(
            QUrl((tls ? QStringLiteral("wss://") : QStringLiteral("ws://")) + at + QStringLiteral("/live")));
        if (!run_until([&] { return ws->state() == QAbstractSocket::ConnectedState; }, 3000)) return ws;
        if (!token.isEmpty()) {
            ws->sendTextMessage(
                QStringLiteral("{\"type\":\"login\",\"token\":\"%1\"}").arg(QString::fromLatin1(token)));
            run_until([&] { return !messages->isEmpty(); }, 3000);
        }
        return ws;
    }
};

} // namespace zenir::test
