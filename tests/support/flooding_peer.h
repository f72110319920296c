#pragma once
// A peer on 127.0.0.1 that floods the one connection it accepts: a server thread sends `bytes` of 0xFF
// (nothing a reply to address 1 starts with) as fast as the connection takes them, for at most `seconds`,
// then keeps the connection open until the peer is destroyed.

#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

namespace zenir::test {

class FloodingPeer {
public:
    FloodingPeer(long long bytes, int seconds) {
        std::promise<int> listening;
        auto port = listening.get_future();
        thread_ = std::thread([this, bytes, seconds, p = std::move(listening)]() mutable {
            QTcpServer server;
            server.listen(QHostAddress::LocalHost, 0);
            p.set_value(server.serverPort());
            if (!server.waitForNewConnection(10000)) {
                done_ = true;
                return;
            }
            QTcpSocket* peer = server.nextPendingConnection();
            const std::vector<char> block(64 * 1024, static_cast<char>(0xFF));
            QElapsedTimer clock;
            clock.start();
            long long written = 0;
            while (written < bytes && !stop_ && clock.elapsed() < seconds * 1000LL) {
                if (peer->write(block.data(), static_cast<qint64>(block.size())) < 0) break;
                written += static_cast<long long>(block.size());
                while (peer->bytesToWrite() > 0 && !stop_ && clock.elapsed() < seconds * 1000LL)
                    peer->waitForBytesWritten(100);
                sent_ = written - peer->bytesToWrite();
            }
            done_ = true;
            while (!stop_)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        });
        port_ = port.get();
    }
    ~FloodingPeer() {
        stop_ = true;
        thread_.join();
    }
    FloodingPeer(const FloodingPeer&) = delete;
    FloodingPeer& operator=(const FloodingPeer&) = delete;

    int port() const { return port_; }
    // All bytes are sent (or the time is up, or nobody connected).
    bool done() const { return done_; }
    long long sent() const { return sent_; }

private:
    std::thread thread_;
    int port_ = 0;
    std::atomic<long long> sent_{0};
    std::atomic<bool> done_{false}, stop_{false};
};

} // namespace zenir::test
