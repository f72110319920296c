#pragma once
// The server of the remote panels: a page and its few compiled-in resources over HTTP, and the live state
// over one WebSocket per browser at /live. It listens only where it is told (loopback unless the user names
// an address), holds every peer to hard limits, and never waits on one: a peer that sends too much, too
// slowly or from the wrong site is dropped, a slow reader gets only the latest state, and serving never holds
// the line. Viewers see the state; only an operator's token lets key presses through, checked here.

#include "http_head.h"
#include "login_throttle.h"
#include "remote_access.h"
#include "served_origin.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QTcpServer>
#include <QTimer>
#include <QWebSocketServer>
#include <deque>
#include <functional>
#include <map>

class QJsonObject;
class QWebSocket;

namespace zenir {

struct RemoteServerOptions {
    QString address = QStringLiteral("127.0.0.1");
    quint16 port = 0;       // 0: any free port (tests)
    QStringList names;      // further host names the page may be reached by
    QString access_file;    // the roles' tokens ("remote-access")
    bool open_view = false; // anyone who reaches the page may watch without a token
    int max_connections = 32;
    int max_per_address = 8;
    int head_timeout_ms = 5000;    // a request head must be in by then
    int silent_timeout_ms = 30000; // a live peer that answers no ping for this long, or reads nothing, goes
    int ping_interval_ms = 10000;
    int max_message_bytes = 1024;
    int keys_per_second = 20;
    qint64 max_unsent_bytes = 256 * 1024; // beyond this a peer is sent nothing more until it reads
};

class RemoteServer : public QObject {
    Q_OBJECT
public:
    explicit RemoteServer(RemoteServerOptions options, QObject* parent = nullptr);
    ~RemoteServer() override;

    // Starts listening; false with the reason when the address cannot be had.
    bool listen(QString* error);
    quint16 port() const { return tcp_.serverPort(); }

    // A resource of the page: only these paths are served, each with its type.
    void set_resource(const QByteArray& path, const QByteArray& type, const QByteArray& body);
    // The latest state, sent to every peer that may watch, as soon as its connection can take it.
    void publish(const QByteArray& state);

    // A key press from an operator: the key message as sent (its "panel", "key" and "down" are checked by
    // the handler). Returns whether it was taken.
    std::function<bool(const QJsonObject& key, const QString& peer)> on_key;
    // One line for the audit: each login, refusal and key press.
    std::function<void(const QString&)> on_audit;

    int connection_count() const;
    int watcher_count() const;

private:
    struct Peer {
        QString address;
        RemoteRole role = RemoteRole::None;
        qint64 unsent = 0;     // bytes handed to the socket and not written yet
        QByteArray waiting;    // the latest state not sent for want of room
        QElapsedTimer heard;   // since the last pong or message
        QElapsedTimer blocked; // since the peer stopped taking what it is sent
        std::deque<qint64> key_times;
    };

    void accept_pending();
    void read_head(QTcpSocket* socket);
    void answer(QTcpSocket* socket, int status, const QByteArray& type, const QByteArray& body,
                bool head_only);
    void upgrade(QTcpSocket* socket);
    void take_live();
    void on_message(QWebSocket* ws, const QString& text);
    void login(QWebSocket* ws, Peer& peer, const QJsonObject& message);
    void key(QWebSocket* ws, Peer& peer, const QJsonObject& message);
    void send(QWebSocket* ws, Peer& peer, const QByteArray& state);
    void reply(QWebSocket* ws, const QJsonObject& message);
    void check_peers();
    void audit(const QString& role, const QString& address, const QString& what);

    RemoteServerOptions options_;
    // Counted down by each connection as it goes, also while the servers below are destroyed.
    QHash<QString, int> per_address_;
    int connections_ = 0;
    ServedOrigin origin_;
    QTcpServer tcp_;
    QWebSocketServer live_;
    LoginThrottle throttle_;
    QElapsedTimer clock_;
    QTimer pinger_;
    std::map<QByteArray, std::pair<QByteArray, QByteArray>> resources_; // path -> type, body
    QHash<QWebSocket*, Peer> peers_;
    QByteArray state_;
};

} // namespace zenir
