#pragma once
// The server of the remote panels: a page and its few compiled-in resources over HTTP, and the live state
// over one WebSocket per browser at /live. It listens only where it is told (loopback unless the user names
// an address), holds every peer to hard limits, and never waits on one: a peer that sends too much, too
// slowly or from the wrong site is dropped, a slow reader gets only the latest state, and serving never holds
// the line. Viewers see the state; only an operator's token lets key presses through, checked here.

#include "http_head.h"
#include "login_throttle.h"
#include "peer_outbox.h"
#include "remote_access.h"
#include "served_origin.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTimer>
#include <QWebSocketServer>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>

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
    qint64 bytes_per_second = 0;          // each peer's budget of live state (0: none)
    std::optional<QSslConfiguration> tls; // HTTPS and WSS with this certificate and key
};

// What became of a key message: taken, or refused with the reason; `device` names the device it went to.
struct RemoteKeyVerdict {
    QString refused;
    QString device;
};

class RemoteServer : public QObject {
    Q_OBJECT
public:
    explicit RemoteServer(RemoteServerOptions options, QObject* parent = nullptr);
    ~RemoteServer() override;

    // Starts listening; false with the reason when the address cannot be had.
    bool listen(QString* error);
    quint16 port() const { return tcp_->serverPort(); }

    // A resource of the page: only these paths are served, each with its type.
    void set_resource(const QByteArray& path, const QByteArray& type, const QByteArray& body);
    // The latest message of a slot of the live state (the panels' list, a panel), sent to every peer that
    // may watch as soon as its connection and its budget can take it; a newer one replaces it meanwhile.
    static constexpr int kPanelsSlot = -1;
    void publish(int slot, const QByteArray& message);
    // A slot no longer in the state (a panel closed): newcomers are not sent it.
    void forget(int slot) { state_.erase(slot); }
    // A notice for those watching and for those who log in later (the last few are kept).
    void notice(const QString& text);
    // A notice for everyone who connects, before any login (the traffic is not encrypted).
    void set_greeting(const QString& text) { greeting_ = text; }

    // A key message from an operator, "key" or "pckey" (its "panel", "key" or "vk" and "down" are checked by
    // the handler).
    std::function<RemoteKeyVerdict(const QJsonObject& key, const QString& peer)> on_key;
    // One line for the audit, each login, refusal and key press: "remote ROLE ADDRESS WHAT" (the one who
    // hears it adds the time).
    std::function<void(const QString&)> on_audit;

    // Each peer's budget of live state from now on, in bytes a second (0: none).
    void set_bytes_per_second(qint64 rate);

    int connection_count() const;
    int watcher_count() const;
    // The most bytes any one peer has been handed and not yet written (what a slow reader costs).
    qint64 largest_unsent() const;

private:
    struct Peer {
        QString address;
        RemoteRole role = RemoteRole::None;
        PeerOutbox outbox;            // the live state not yet handed to the socket
        QElapsedTimer heard;          // since the last pong or message
        QElapsedTimer blocked;        // since the peer stopped taking what it is sent
        std::deque<qint64> key_times; // key presses in the last second
        std::deque<qint64> up_times;  // key releases in the last second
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
    void start_watching(QWebSocket* ws, Peer& peer);
    void flush(QWebSocket* ws, Peer& peer);
    void flush_all();
    void reply(QWebSocket* ws, Peer& peer, const QJsonObject& message);
    void check_peers();
    void audit(const QString& role, const QString& address, const QString& what);

    RemoteServerOptions options_;
    // Counted down by each connection as it goes, also while the servers below are destroyed.
    QHash<QString, int> per_address_;
    int connections_ = 0;
    ServedOrigin origin_;
    std::unique_ptr<QTcpServer> tcp_;
    QWebSocketServer live_;
    LoginThrottle throttle_;
    QElapsedTimer clock_;
    QTimer pinger_;
    std::map<QByteArray, std::pair<QByteArray, QByteArray>> resources_; // path -> type, body
    QHash<QWebSocket*, Peer> peers_;
    std::map<int, QByteArray> state_; // the latest message of each slot
    QStringList notices_;
    QString greeting_;
    QTimer flusher_; // messages held back by a peer's budget go when it allows
};

} // namespace zenir
