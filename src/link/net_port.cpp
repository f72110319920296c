#include "net_port.h"

#include <algorithm>

namespace zenir {
NetPort::NetPort(NetFraming framing, QObject* parent) : QObject(parent), framing_(framing), queue_(framing) {
    retry_.setSingleShot(true);
    connect_timeout_.setSingleShot(true);
    connect_timeout_.setInterval(kConnectMs);
    connect(&retry_, &QTimer::timeout, this, &NetPort::attempt);
    connect(&connect_timeout_, &QTimer::timeout, this, [this] {
        if (online()) return;
        timed_out_ = true;
        socket_.abort();
    });
    connect(&socket_, &QTcpSocket::connected, this, &NetPort::on_connected);
    connect(&socket_, &QTcpSocket::readyRead, this, &NetPort::on_ready_read);
    connect(&socket_, &QTcpSocket::stateChanged, this, [this](QAbstractSocket::SocketState state) {
        if (state == QAbstractSocket::UnconnectedState) on_gone();
    });
}

NetPort::~NetPort() {
    close();
    socket_.disconnect(this);
}

void NetPort::open() {
    if (open_) return;
    const auto parsed = parse_network_entry(line().port);
    if (!parsed) throw EComPort(msg::kNoSuchPort);
    entry_ = *parsed;
    open_ = true;
    queue_ = NetQueue(framing_, InBufSize);
    since_attempt_.invalidate();
    troubled_ = false;
    attempt();
}

void NetPort::close() {
    if (!open_) return;
    open_ = false;
    retry_.stop();
    connect_timeout_.stop();
    closing_ = true;
    socket_.abort();
    closing_ = false;
    queue_.reset();
    pending_.reset();
}

// Every failed attempt says so again, so the status line keeps telling while the link is down.
void NetPort::note(const QString& text) {
    troubled_ = true;
    if (on_link_note) on_link_note(text);
}

void NetPort::attempt() {
    if (!open_ || socket_.state() != QAbstractSocket::UnconnectedState) return;
    since_attempt_.start();
    connect_timeout_.start();
    // The name is looked up and the connection made in the background; the answer comes as a signal.
    // Unbuffered: replies are read straight from the socket and requests written straight to it, without a
    // copy through the socket's own buffers.
    socket_.connectToHost(entry_.connect_host(), entry_.port, QIODevice::ReadWrite | QIODevice::Unbuffered);
}

void NetPort::schedule_attempt() {
    if (!open_ || retry_.isActive()) return;
    const qint64 since = since_attempt_.isValid() ? since_attempt_.elapsed() : kRetryMs;
    retry_.start(static_cast<int>(std::clamp<qint64>(kRetryMs - since, 0, kRetryMs)));
}

void NetPort::on_connected() {
    connect_timeout_.stop();
    // Each request is one small segment that must leave at once.
    socket_.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // The system notices a peer that vanished even while nothing is sent.
    socket_.setSocketOption(QAbstractSocket::KeepAliveOption, 1);
    was_online_ = true;
    queue_.reset();
    // A connection made at once needs no word; one made after trouble ends the trouble's notes.
    if (troubled_) note(QStringLiteral("Связь с %1 установлена").arg(entry_.endpoint()));
    troubled_ = false;
    if (on_connection) on_connection(true, QString());
    if (pending_ && online()) {
        const ByteVector request = std::move(*pending_);
        pending_.reset();
        if (send(request.data(), static_cast<int>(request.size())) && on_held_request_sent)
            on_held_request_sent(request.data(), static_cast<int>(request.size()));
    }
}

void NetPort::reconnect() {
    if (!open_ || !online() || !since_attempt_.isValid() || since_attempt_.elapsed() < kRetryMs) return;
    silent_ = true;
    socket_.abort(); // on_gone says so and makes the next attempt
}

void NetPort::tell_gone(const QString& reason) {
    note(reason + QStringLiteral(", повтор соединения"));
    if (on_connection) on_connection(false, reason);
}

// The connection is gone or was never made: say why and try again, at most once a second.
void NetPort::on_gone() {
    connect_timeout_.stop();
    queue_.reset();
    if (pending_) ++dropped_;
    pending_.reset();
    const bool was_online = was_online_, timed_out = timed_out_, silent = silent_;
    was_online_ = timed_out_ = silent_ = false;
    if (closing_ || !open_) return;
    if (silent)
        tell_gone(
            QStringLiteral("Устройство за %1 не отвечает, соединение разорвано").arg(entry_.endpoint()));
    else if (was_online)
        tell_gone(QStringLiteral("Связь с %1 потеряна").arg(entry_.endpoint()));
    else if (timed_out)
        tell_gone(QStringLiteral("Нет ответа от %1").arg(entry_.endpoint()));
    else if (socket_.error() == QAbstractSocket::HostNotFoundError)
        tell_gone(QStringLiteral("Узел %1 не найден").arg(entry_.host));
    else
        tell_gone(QStringLiteral("Нет соединения с %1").arg(entry_.endpoint()));
    schedule_attempt();
}

void NetPort::write(const std::uint8_t* data, int count) {
    if (!open_) throw EComPort(msg::kWriteFailed);
    if (pending_) ++dropped_; // the request before it never left
    pending_.reset();
    if (online()) {
        send(data, count);
    } else if (socket_.state() != QAbstractSocket::UnconnectedState) {
        // Still connecting: the request leaves as soon as the connection is up, unless its time-out has run
        // out before and the next request has taken its place.
        pending_ = ByteVector(data, data + count);
    } else {
        ++dropped_;
    }
}

bool NetPort::send(const std::uint8_t* data, int count) {
    const ByteVector bytes = queue_.outgoing(data, count);
    const auto size = static_cast<qint64>(bytes.size());
    if (size == 0 || socket_.write(reinterpret_cast<const char*>(bytes.data()), size) != size) {
        ++dropped_;
        return false;
    }
    socket_.flush(); // hand the bytes to the system now rather than at the next turn of the event loop
    return true;
}

int NetPort::read(std::uint8_t* buffer, int count) {
    if (!open_) throw EComPort(msg::kReadFailed);
    return queue_.read(buffer, count);
}

int NetPort::input_count() {
    if (!open_) throw EComPort(msg::kReadFailed);
    return queue_.waiting();
}

// Reads what has come, up to kReadBudget bytes: more waiting in the system raises the event again at the
// next turn of the event loop, after the window's own events.
void NetPort::on_ready_read() {
    int added = 0;
    for (int read_so_far = 0; read_so_far < kReadBudget;) {
        const qint64 n = socket_.read(in_.data(), static_cast<qint64>(in_.size()));
        if (n <= 0 || !open_) break;
        read_so_far += static_cast<int>(n);
        added += queue_.incoming(reinterpret_cast<const std::uint8_t*>(in_.data()), static_cast<int>(n));
    }
    // A read that finds the connection closed leaves the socket unconnected without a signal.
    if (open_ && socket_.state() == QAbstractSocket::UnconnectedState) {
        on_gone();
        return;
    }
    if (added > 0 && OnRxChar) OnRxChar(queue_.waiting());
    if (open_ && queue_.waiting() >= InBufSize * 8 / 10 && OnRx80Full) OnRx80Full();
}

} // namespace zenir
