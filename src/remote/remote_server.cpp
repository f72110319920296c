#include "remote_server.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSslSocket>
#include <QTcpSocket>
#include <QWebSocket>

namespace zenir {

namespace {

// Every answer of ours: nothing is cached, sniffed, framed by another site or sent on as a referrer.
constexpr const char* kSafetyHeaders =
    "Content-Security-Policy: default-src 'self'; frame-ancestors 'none'\r\n"
    "X-Content-Type-Options: nosniff\r\n"
    "Cache-Control: no-store\r\n"
    "Referrer-Policy: no-referrer\r\n";

QByteArray status_text(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 414:
        return "URI Too Long";
    case 431:
        return "Request Header Fields Too Large";
    case 505:
        return "HTTP Version Not Supported";
    default:
        return "Error";
    }
}

// A WebSocket opening that Qt's handshake will take: the upgrade fields, version 13 and a key of 16 bytes.
bool is_websocket_opening(const HttpRequestHead& head) {
    const QByteArray key = QByteArray::fromBase64(head.field("sec-websocket-key"));
    return head.method == "GET" && head.field_has_token("upgrade", "websocket") &&
           head.field_has_token("connection", "upgrade") && head.field("sec-websocket-version") == "13" &&
           key.size() == 16;
}

// Hands each connection over at once, before its TLS handshake, so that the limits on connections and on
// the time to a complete head hold from its first byte; the handshake runs on the socket meanwhile.
class TlsTcpServer : public QTcpServer {
public:
    explicit TlsTcpServer(QSslConfiguration configuration) : configuration_(std::move(configuration)) {}

protected:
    void incomingConnection(qintptr handle) override {
        auto* socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(handle)) {
            delete socket;
            return;
        }
        socket->setSslConfiguration(configuration_);
        addPendingConnection(socket);
        socket->startServerEncryption();
    }

private:
    QSslConfiguration configuration_;
};

} // namespace

RemoteServer::RemoteServer(RemoteServerOptions options, QObject* parent)
    : QObject(parent), options_(std::move(options)),
      origin_(options_.address, options_.port, options_.names, options_.tls.has_value()),
      tcp_(options_.tls ? std::make_unique<TlsTcpServer>(*options_.tls) : std::make_unique<QTcpServer>()),
      live_(QStringLiteral("zenir-screen"), QWebSocketServer::NonSecureMode) {
    clock_.start();
    live_.setHandshakeTimeout(options_.head_timeout_ms);
    connect(tcp_.get(), &QTcpServer::newConnection, this, &RemoteServer::accept_pending);
    connect(&live_, &QWebSocketServer::newConnection, this, &RemoteServer::take_live);
    pinger_.setInterval(options_.ping_interval_ms);
    connect(&pinger_, &QTimer::timeout, this, &RemoteServer::check_peers);
    flusher_.setSingleShot(true);
    connect(&flusher_, &QTimer::timeout, this, &RemoteServer::flush_all);
}

RemoteServer::~RemoteServer() {
    // The live peers go first, without telling the table of peers on the way.
    const auto peers = peers_.keys();
    peers_.clear();
    for (QWebSocket* ws : peers) {
        ws->disconnect(this);
        delete ws;
    }
}

bool RemoteServer::listen(QString* error) {
    const QHostAddress address(options_.address);
    if (address.isNull() || !tcp_->listen(address, options_.port)) {
        if (error)
            *error = QStringLiteral("cannot serve on %1:%2: %3")
                         .arg(options_.address)
                         .arg(options_.port)
                         .arg(address.isNull() ? QStringLiteral("not an address") : tcp_->errorString());
        return false;
    }
    // With port 0 the system picked one: the Host rule needs the real one.
    origin_ = ServedOrigin(options_.address, tcp_->serverPort(), options_.names, options_.tls.has_value());
    pinger_.start();
    return true;
}

void RemoteServer::set_resource(const QByteArray& path, const QByteArray& type, const QByteArray& body) {
    resources_[path] = {type, body};
}

int RemoteServer::connection_count() const {
    return connections_;
}

int RemoteServer::watcher_count() const {
    int n = 0;
    for (const Peer& p : peers_)
        n += p.role != RemoteRole::None;
    return n;
}

void RemoteServer::audit(const QString& role, const QString& address, const QString& what) {
    if (on_audit) on_audit(QStringLiteral("remote %1 %2 %3").arg(role, address, what));
}

void RemoteServer::accept_pending() {
    while (QTcpSocket* socket = tcp_->nextPendingConnection()) {
        const QString address = socket->peerAddress().toString();
        if (connections_ >= options_.max_connections ||
            per_address_.value(address) >= options_.max_per_address) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++connections_;
        ++per_address_[address];
        connect(socket, &QObject::destroyed, this, [this, address] {
            --connections_;
            if (--per_address_[address] <= 0) per_address_.remove(address);
        });
        // Nothing beyond a head's worth is taken from the peer before the head is judged.
        socket->setReadBufferSize(HttpHeadReader::kMaxHeadBytes + 1024);
        auto* deadline = new QTimer(socket);
        deadline->setSingleShot(true);
        connect(deadline, &QTimer::timeout, socket, [socket] { socket->abort(); });
        deadline->start(options_.head_timeout_ms);
        connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QIODevice::readyRead, socket, [this, socket] { read_head(socket); });
        if (socket->bytesAvailable() > 0) read_head(socket);
    }
}

void RemoteServer::read_head(QTcpSocket* socket) {
    HttpHeadReader reader;
    // The head is looked at where it waits: a WebSocket opening is read again by the handshake.
    reader.feed(socket->peek(HttpHeadReader::kMaxHeadBytes + 4));
    if (reader.state() == HttpHeadReader::State::Reading) return;
    disconnect(socket, &QIODevice::readyRead, nullptr, nullptr); // one judgement per connection
    for (QTimer* t : socket->findChildren<QTimer*>(Qt::FindDirectChildrenOnly))
        t->stop();
    if (reader.state() == HttpHeadReader::State::Refused) {
        answer(socket, reader.status(), "text/plain", reader.reason(), false);
        return;
    }
    const HttpRequestHead& head = reader.head();
    const QByteArray host = head.field("host");
    if (!origin_.host_allowed(host)) {
        audit(QStringLiteral("-"), socket->peerAddress().toString(), QStringLiteral("refused: Host ") + host);
        answer(socket, 403, "text/plain", "host not served here", false);
        return;
    }
    if (head.path == "/live") {
        if (!is_websocket_opening(head) || !origin_.origin_allowed(head.field("origin"), host)) {
            audit(QStringLiteral("-"), socket->peerAddress().toString(),
                  QStringLiteral("refused: live connection from origin ") + head.field("origin"));
            answer(socket, 403, "text/plain", "not a WebSocket opening from this page", false);
            return;
        }
        upgrade(socket);
        return;
    }
    socket->read(socket->bytesAvailable()); // the head is done with
    const auto found = resources_.find(head.path);
    if (found == resources_.end()) {
        answer(socket, 404, "text/plain", "not found", head.method == "HEAD");
        return;
    }
    answer(socket, 200, found->second.first, found->second.second, head.method == "HEAD");
}

void RemoteServer::answer(QTcpSocket* socket, int status, const QByteArray& type, const QByteArray& body,
                          bool head_only) {
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + status_text(status) + "\r\n" +
                     kSafetyHeaders + "Content-Type: " + type +
                     "\r\nContent-Length: " + QByteArray::number(body.size()) +
                     "\r\nConnection: close\r\n\r\n";
    if (!head_only) out += body;
    socket->write(out);
    socket->disconnectFromHost();
    // A peer that does not take the answer is not waited for.
    QTimer::singleShot(options_.silent_timeout_ms, socket, [socket] { socket->abort(); });
    if (socket->state() == QAbstractSocket::UnconnectedState) socket->deleteLater();
}

void RemoteServer::upgrade(QTcpSocket* socket) {
    // The handshake takes the socket over; its own connections end with it.
    disconnect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
    socket->setReadBufferSize(0);
    live_.handleConnection(socket);
}

} // namespace zenir
