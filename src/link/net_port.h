#pragma once
// The link to a controller behind the network, as the poll cycle sees a serial port: TCP:HOST:PORT carries
// the RTU frames unchanged, MBTCP:HOST:PORT translates them to Modbus TCP and back (the reply gets its CRC
// here). The program only connects out. Connecting never blocks: open() starts it and returns. While there
// is no connection a request goes nowhere and its reply is simply missing, which the link supervision
// counts; a lost connection is made again by itself, at most once a second. Nothing here is a port failure
// except using the link while it is closed.

#include "com_port.h"
#include "net_queue.h"
#include "network_entry.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTcpSocket>
#include <QTimer>
#include <array>
#include <functional>
#include <optional>

namespace zenir {

class NetPort : public QObject, public ComPort {
    Q_OBJECT
public:
    explicit NetPort(QObject* parent = nullptr);
    ~NetPort() override;

    // Parses Port (a network entry) and starts connecting. Throws EComPort "Попытка открыть несуществующий
    // COM-порт" when Port is no valid network entry.
    void open() override;
    void close() override;
    // The link is open (connected or trying to connect).
    bool connected() const override { return open_; }
    // Sends the request at once when the connection is up, as soon as it is up while it is being made, and
    // drops it while there is no connection.
    void write(const std::uint8_t* data, int count) override;
    int read(std::uint8_t* buffer, int count) override;
    int input_count() override;

    // The connection is up.
    bool online() const { return socket_.state() == QAbstractSocket::ConnectedState; }
    const NetworkEntry& entry() const { return entry_; }
    // Requests that never left because there was no connection.
    long dropped_requests() const { return dropped_; }

    // What is happening to the connection, in the operator's words: each failed attempt, a lost connection,
    // and the connection made again after either.
    std::function<void(const QString&)> on_link_note;

    // Shortest time between two connection attempts, and the longest an attempt may take.
    static constexpr int kRetryMs = 1000;
    static constexpr int kConnectMs = 3000;

private:
    void attempt();
    void schedule_attempt();
    void on_connected();
    void on_ready_read();
    void on_gone();
    void note(const QString& text);
    void send(const std::uint8_t* data, int count);

    QTcpSocket socket_;
    QTimer retry_;                // the next connection attempt
    QTimer connect_timeout_;      // aborts an attempt that hangs
    QElapsedTimer since_attempt_; // invalid until the first attempt after open()
    NetworkEntry entry_;
    NetQueue queue_;
    std::optional<ByteVector> pending_; // a request written while the connection was being made
    std::array<char, 512> in_{};        // bytes read from the connection, before the queue takes them
    bool open_ = false;
    bool closing_ = false;
    bool was_online_ = false; // the connection was up: its end is a lost connection
    bool timed_out_ = false;  // the attempt was given up after kConnectMs
    bool troubled_ = false;   // a failure has been told since the last connection
    long dropped_ = 0;
};

} // namespace zenir
