// The live half of the remote panels' server: the WebSocket peers at /live, their logins, the state they are
// sent and the key messages of operators.
#include "remote_server.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QWebSocket>

namespace zenir {

namespace {

// Older notices fall off the front, so a ninth notice pushes out the first and a newcomer is sent
// at most eight.
constexpr int kKeptNotices = 8;

QByteArray json(const QJsonObject& message) {
    return QJsonDocument(message).toJson(QJsonDocument::Compact);
}

QByteArray notice_message(const QString& text) {
    return json({{QStringLiteral("type"), QStringLiteral("notice")}, {QStringLiteral("text"), text}});
}

// Drops the times older than a second from `times` and takes `now` when fewer than `limit` remain.
bool within_rate(std::deque<qint64>& times, qint64 now, int limit) {
    while (!times.empty() && now - times.front() >= 1000)
        times.pop_front();
    if (static_cast<int>(times.size()) >= limit) return false;
    times.push_back(now);
    return true;
}

} // namespace

// Sets up each connection the WebSocket server has ready: limits first, then its entry in peers_,
// then the handlers, and only then something to send. The handlers capture the socket and look the
// peer up again, because an entry in the hash can move or go while the socket still signals.
void RemoteServer::take_live() {
    while (QWebSocket* ws = live_.nextPendingConnection()) {
        ws->setMaxAllowedIncomingFrameSize(options_.max_message_bytes);
        ws->setMaxAllowedIncomingMessageSize(options_.max_message_bytes);
        Peer& peer = peers_[ws];
        peer.outbox = PeerOutbox(options_.max_unsent_bytes, options_.bytes_per_second);
        peer.address = ws->peerAddress().toString();
        // Started here because check_peers reads this timer for every peer, also for one that has
        // not yet sent anything.
        peer.heard.start();
        connect(ws, &QWebSocket::textMessageReceived, this,
                [this, ws](const QString& t) { on_message(ws, t); });
        connect(ws, &QWebSocket::binaryMessageReceived, ws,
                [ws] { ws->close(QWebSocketProtocol::CloseCodeDatatypeNotSupported); });
        connect(ws, &QWebSocket::pong, this, [this, ws] {
            if (auto it = peers_.find(ws); it != peers_.end()) it->heard.restart();
        });
        // Progress on the socket frees room in the outbox, so this is where state held back by a
        // slow reader goes on. The blocked timer starts afresh while bytes remain and stops when
        // none do, so it measures the time since the last progress, not since the first unsent
        // byte.
        connect(ws, &QWebSocket::bytesWritten, this, [this, ws](qint64 n) {
            auto it = peers_.find(ws);
            if (it == peers_.end()) return;
            it->outbox.written(n);
            it->blocked.invalidate();
            if (it->outbox.unsent() > 0) it->blocked.start();
            if (it->outbox.holding()) flush(ws, *it);
        });
        connect(ws, &QWebSocket::disconnected, this, [this, ws] {
            peers_.remove(ws);
            // The socket is still emitting its own signal here, so it is deleted later from the
            // event loop and not at once.
            ws->deleteLater();
        });
        if (!greeting_.isEmpty())
            reply(ws, peer, QJsonDocument::fromJson(notice_message(greeting_)).object());
        // The role is set before the state is sent, since publish and notice skip peers without
        // one. Such a viewer can still log in to become an operator.
        if (options_.open_view) {
            peer.role = RemoteRole::Viewer;
            audit(role_name(peer.role), peer.address, QStringLiteral("watching without a token"));
            start_watching(ws, peer);
        }
    }
}

// Brings a newcomer up to date, once for each connection. Notices go straight to the socket and
// are only counted in the outbox; the state goes through the outbox, so that a newer message can
// replace one still held. The map is ordered, so kPanelsSlot (-1) is put in before slots from 0
// up.
void RemoteServer::start_watching(QWebSocket* ws, Peer& peer) {
    for (const QString& text : std::as_const(notices_))
        peer.outbox.sent(ws->sendTextMessage(QString::fromUtf8(notice_message(text))));
    for (const auto& [slot, message] : state_)
        peer.outbox.put(slot, message);
    flush(ws, peer);
}

// The message is kept even when nobody watches, because start_watching builds a newcomer's picture
// from state_.
void RemoteServer::publish(int slot, const QByteArray& message) {
    state_[slot] = message;
    for (auto it = peers_.begin(); it != peers_.end(); ++it) {
        if (it->role == RemoteRole::None) continue;
        it->outbox.put(slot, message);
        flush(it.key(), *it);
    }
}

void RemoteServer::notice(const QString& text) {
    notices_ << text;
    while (notices_.size() > kKeptNotices)
        notices_.removeFirst();
    const QString message = QString::fromUtf8(notice_message(text));
    for (auto it = peers_.begin(); it != peers_.end(); ++it)
        if (it->role != RemoteRole::None) it->outbox.sent(it.key()->sendTextMessage(message));
}

// Hands the socket whatever the outbox releases at this moment. It is called after a publish,
// after bytes are written and from flush_all, and calling it with nothing to send does no harm.
void RemoteServer::flush(QWebSocket* ws, Peer& peer) {
    const qint64 now = clock_.elapsed();
    for (const QByteArray& message : peer.outbox.take(now)) {
        // Started only if it is not running: a restart with each message would let a peer that
        // reads nothing look fresh as long as new state comes.
        if (!peer.blocked.isValid()) peer.blocked.start();
        ws->sendTextMessage(QString::fromUtf8(message));
    }
    // What the budget holds back goes when it allows; what the socket holds back, when it has written.
    if (!peer.outbox.holding()) return;
    if (const qint64 wait = peer.outbox.budget_wait_ms(now); wait > 0) {
        // One timer serves all peers, so it is only ever brought forward: with 200 ms left, a wait
        // of 50 restarts it and a wait of 300 does not. An inactive timer reports a remaining time
        // of -1, hence the separate test for it.
        if (!flusher_.isActive() || flusher_.remainingTime() > wait) flusher_.start(static_cast<int>(wait));
    }
}

// Peers whose budget is still short set the timer again through flush, so one early wake-up for
// the most urgent peer loses nothing for the others.
void RemoteServer::flush_all() {
    for (auto it = peers_.begin(); it != peers_.end(); ++it)
        if (it->outbox.holding()) flush(it.key(), *it);
}

void RemoteServer::reply(QWebSocket* ws, Peer& peer, const QJsonObject& message) {
    peer.outbox.sent(ws->sendTextMessage(QString::fromUtf8(json(message))));
}

void RemoteServer::on_message(QWebSocket* ws, const QString& text) {
    auto it = peers_.find(ws);
    if (it == peers_.end()) return;
    it->heard.restart();
    // Text that is not a JSON object gives an empty object here, so its type is empty and the
    // connection is closed below as an unknown message.
    const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
    const QString type = message.value(QLatin1String("type")).toString();
    if (type == QLatin1String("login"))
        login(ws, *it, message);
    else if (type == QLatin1String("key") || type == QLatin1String("pckey"))
        key(ws, *it, message);
    else
        ws->close(QWebSocketProtocol::CloseCodeProtocolError, QStringLiteral("unknown message"));
}

// Failures are counted by address, so opening another connection from the same address gives no
// fresh tries. A failed login leaves the role as it was: a viewer with a mistyped token goes on
// watching.
void RemoteServer::login(QWebSocket* ws, Peer& peer, const QJsonObject& message) {
    const qint64 now = clock_.elapsed();
    qint64 wait = 0;
    if (!throttle_.may_try(peer.address, now, &wait)) {
        audit(role_name(peer.role), peer.address, QStringLiteral("login refused: too many failures"));
        reply(ws, peer,
              {{QStringLiteral("type"), QStringLiteral("login")},
               {QStringLiteral("ok"), false},
               {QStringLiteral("wait_ms"), static_cast<double>(wait)}});
        return;
    }
    QString error;
    const RemoteRole role = role_for_token(options_.access_file,
                                           message.value(QLatin1String("token")).toString().toUtf8(), &error);
    if (role == RemoteRole::None) {
        throttle_.failed(peer.address, now);
        audit(role_name(peer.role), peer.address,
              error.isEmpty() ? QStringLiteral("login failed") : QStringLiteral("login failed: ") + error);
        reply(ws, peer, {{QStringLiteral("type"), QStringLiteral("login")}, {QStringLiteral("ok"), false}});
        return;
    }
    throttle_.succeeded(peer.address);
    // Remembered before the role changes: a viewer who becomes an operator already has the state
    // and is not sent it again. The answer goes out before start_watching, so the page knows its
    // role before the state comes.
    const bool was_watching = peer.role != RemoteRole::None;
    peer.role = role;
    audit(role_name(role), peer.address, QStringLiteral("login"));
    reply(ws, peer,
          {{QStringLiteral("type"), QStringLiteral("login")},
           {QStringLiteral("ok"), true},
           {QStringLiteral("role"), role_name(role)}});
    if (!was_watching) start_watching(ws, peer);
}

void RemoteServer::key(QWebSocket* ws, Peer& peer, const QJsonObject& message) {
    const bool pc = message.value(QLatin1String("type")).toString() == QLatin1String("pckey");
    const QJsonValue down = message.value(QLatin1String("down"));
    // The key's name comes from the peer, so only its first 16 characters reach the audit line.
    QString what = pc ? QStringLiteral("PC key %1").arg(message.value(QLatin1String("vk")).toInt())
                      : QStringLiteral("key %1").arg(message.value(QLatin1String("key")).toString().left(16));
    what += QStringLiteral(" %1 on panel %2")
                .arg(down.toBool() ? QStringLiteral("down") : QStringLiteral("up"))
                .arg(message.value(QLatin1String("panel")).toInt());
    // Takes `what` by reference, so a refusal after the handler has answered also names the device
    // that was added to it.
    auto refuse = [&](const QString& why) {
        audit(role_name(peer.role), peer.address, what + QStringLiteral(" refused: ") + why);
        reply(ws, peer, {{QStringLiteral("type"), QStringLiteral("refused")}, {QStringLiteral("why"), why}});
    };
    // The role is tested before the rate, so a viewer's attempts use up no quota, and `down` must
    // be known to be a boolean before it chooses which queue to count in.
    if (peer.role != RemoteRole::Operator) return refuse(QStringLiteral("not an operator"));
    if (!down.isBool()) return refuse(QStringLiteral("not a key message"));
    // Presses and releases are counted apart: a click is one of each.
    if (!within_rate(down.toBool() ? peer.key_times : peer.up_times, clock_.elapsed(),
                     options_.keys_per_second))
        return refuse(QStringLiteral("too many keys"));
    const RemoteKeyVerdict verdict =
        on_key ? on_key(message, peer.address) : RemoteKeyVerdict{QStringLiteral("no line"), {}};
    if (!verdict.device.isEmpty()) what += QStringLiteral(" (%1)").arg(verdict.device);
    if (!verdict.refused.isEmpty()) return refuse(verdict.refused);
    audit(role_name(peer.role), peer.address, what);
    reply(ws, peer, {{QStringLiteral("type"), QStringLiteral("key")}, {QStringLiteral("ok"), true}});
}

void RemoteServer::set_bytes_per_second(qint64 rate) {
    // Kept in the options as well, since take_live gives the outbox of each later connection its
    // rate from there.
    options_.bytes_per_second = rate;
    for (Peer& p : peers_)
        p.outbox.set_rate(rate);
}

qint64 RemoteServer::largest_unsent() const {
    qint64 most = 0;
    for (const Peer& p : peers_)
        most = std::max(most, p.outbox.unsent());
    return most;
}

// Drops peers that have gone quiet or stopped reading and pings the rest; the pong restarts
// `heard`. With the default 30000 ms limit and 10000 ms ping interval, about three pings go
// unanswered before a peer is dropped.
void RemoteServer::check_peers() {
    // A copy of the keys, because an abort can emit disconnected at once, and its handler removes
    // the entry from peers_.
    const auto peers = peers_.keys();
    for (QWebSocket* ws : peers) {
        const Peer& p = peers_[ws];
        const bool silent = p.heard.elapsed() > options_.silent_timeout_ms;
        const bool stuck =
            p.blocked.isValid() && p.outbox.unsent() > 0 && p.blocked.elapsed() > options_.silent_timeout_ms;
        if (silent || stuck) {
            audit(role_name(p.role), p.address,
                  silent ? QStringLiteral("dropped: silent") : QStringLiteral("dropped: reads nothing"));
            // abort does not wait for a closing handshake, which a peer that is silent or reads
            // nothing would not complete. The audit comes first, as `p` may be gone afterwards.
            ws->abort();
            continue;
        }
        ws->ping();
    }
}

} // namespace zenir
