#pragma once
// Browsers watching the remote panels, on a thread of their own (as they would be on other machines): each
// a WebSocket logged in with a token, counting the bytes it receives and keeping the arrival time of each
// panel message; or raw connections opened, held with half a request head and dropped.

#include <QEventLoop>
#include <QHostAddress>
#include <QObject>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QWebSocket>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

namespace zenir::bench {

inline std::int64_t now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

class Watchers : public QObject {
public:
    // Starts the thread; nothing connects until connect_all.
    Watchers() {
        moveToThread(&thread_);
        thread_.start();
    }
    ~Watchers() override {
        run([this] { sockets_.clear(); });
        thread_.quit();
        thread_.wait();
    }

    // `count` browsers logged in with `token`; returns once each has its login answered.
    void connect_all(quint16 port, const QByteArray& token, int count) {
        logged_in_ = 0;
        run([&, this] {
            for (int i = 0; i < count; ++i) {
                auto ws = std::make_unique<QWebSocket>(QStringLiteral("http://127.0.0.1:%1").arg(port));
                QWebSocket* w = ws.get();
                const std::size_t index = sockets_.size();
                {
                    std::lock_guard lock(mutex_);
                    arrivals_.emplace_back();
                }
                QObject::connect(w, &QWebSocket::connected, w, [w, token] {
                    w->sendTextMessage(
                        QStringLiteral(R"({"type":"login","token":"%1"})").arg(QString::fromLatin1(token)));
                });
                QObject::connect(w, &QWebSocket::textMessageReceived, w, [this, index](const QString& m) {
                    const std::int64_t at = now_ns();
                    bytes_ += m.toUtf8().size();
                    if (m.startsWith(QLatin1String(R"({"type":"login")"))) ++logged_in_;
                    if (m.startsWith(QLatin1String(R"({"type":"panel",)"))) {
                        std::lock_guard lock(mutex_);
                        arrivals_[index].push_back(at);
                    }
                });
                w->open(QUrl(QStringLiteral("ws://127.0.0.1:%1/live").arg(port)));
                sockets_.push_back(std::move(ws));
            }
        });
        const std::int64_t until = now_ns() + 10'000'000'000;
        while (logged_in_ < count && now_ns() < until)
            QThread::msleep(5);
    }
    void close_all() {
        run([this] { sockets_.clear(); });
        std::lock_guard lock(mutex_);
        arrivals_.clear();
    }
    // `count` raw connections from 127.0.0.N addresses, each sending half a request head, then all dropped.
    void half_open(quint16 port, int count, int hold_ms) {
        run([&] {
            std::vector<std::unique_ptr<QTcpSocket>> held;
            for (int i = 0; i < count; ++i) {
                auto s = std::make_unique<QTcpSocket>();
                s->bind(QHostAddress(QStringLiteral("127.0.0.%1").arg(1 + i % 250)));
                s->connectToHost(QHostAddress::LocalHost, port);
                QTcpSocket* raw = s.get();
                QObject::connect(raw, &QTcpSocket::connected, raw,
                                 [raw] { raw->write("GET / HTTP/1.1\r\nHo"); });
                held.push_back(std::move(s));
                if (i % 50 == 49) spin(1);
            }
            spin(hold_ms);
            for (auto& s : held)
                s->abort();
        });
    }

    long long bytes() const { return bytes_; }
    void reset_bytes() { bytes_ = 0; }
    // The arrival times of each browser's panel messages, in order.
    std::vector<std::vector<std::int64_t>> arrivals() {
        std::lock_guard lock(mutex_);
        return arrivals_;
    }

private:
    // Runs `f` on the watchers' thread and waits for it (its events go on meanwhile only inside `f`).
    template <class F> void run(F f) { QMetaObject::invokeMethod(this, f, Qt::BlockingQueuedConnection); }

    static void spin(int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }

    QThread thread_;
    std::atomic<int> logged_in_{0};
    std::vector<std::unique_ptr<QWebSocket>> sockets_;
    std::atomic<long long> bytes_{0};
    std::mutex mutex_;
    std::vector<std::vector<std::int64_t>> arrivals_;
};

} // namespace zenir::bench
