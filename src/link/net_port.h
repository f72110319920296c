#pragma once
// The link to a controller behind the network, as the poll cycle sees a serial port: TCP:HOST:PORT carries
// the RTU frames unchanged, MBTCP:HOST:PORT translates them to Modbus TCP and back (the reply gets its CRC
// here). The program only connects out. Connecting never blocks: open() starts it and returns. While there
// is no connection a request goes nowhere and its reply is simply missing, which the link supervision
// counts; a lost connection is made again by itself, at most once a second, and so is a connection that
// stays up while the device behind it has stopped answering (see reconnect()). Nothing here is a port failure
// except using the link while it is closed.
//
// Received bytes wait in a queue of InBufSize bytes at most (the rest is dropped and counted), and one
// receive event reads at most kReadBudget bytes from the connection, so that a peer that floods the link
// neither grows memory nor holds the window's thread.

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
    // A link that carries its frames as `framing` says: RTU frames for a TCP: entry, Modbus TCP frames for an
    // MBTCP: entry.
    explicit NetPort(NetFraming framing, QObject* parent = nullptr);
    ~NetPort() override;

    // Parses the entry of line() (a network entry) and starts connecting. Throws EComPort "Попытка открыть
    // несуществующий COM-порт" when Port is no valid network entry.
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
    NetFraming framing() const { return framing_; }
    // Requests that never left because there was no connection.
    long dropped_requests() const override { return dropped_; }
    // Received bytes dropped because the input queue was full.
    long long dropped_bytes() const override { return queue_.dropped_bytes(); }
    // A request written now leaves at once: the connection is up.
    bool sends_now() const override { return open_ && online(); }
    void delete_later() override { deleteLater(); }

    // The link supervision has found the device silent. A connection that has been up for kRetryMs or more
    // is dropped and made again: it may be half-open (a NAT or firewall on the way forgot it) and would
    // otherwise be kept for ever. Does nothing while no connection is up.
    void reconnect() override;

    // The connection tells what happens to it by on_link_note, on_connection and on_held_request_sent.

    // Shortest time between two connection attempts, and the longest an attempt may take.
    static constexpr int kRetryMs = 1000;
    static constexpr int kConnectMs = 3000;
    // Most bytes one receive event reads from the connection; the rest waits for the next turn of the event
    // loop.
    static constexpr int kReadBudget = 64 * 1024;

private:
    void attempt();
    void schedule_attempt();
    void on_connected();
    void on_ready_read();
    void on_gone();
    void note(const QString& text);
    void tell_gone(const QString& reason);
    // False when the request could not be handed to the connection.
    bool send(const std::uint8_t* data, int count);

    QTcpSocket socket_;
    QTimer retry_;                // the next connection attempt
    QTimer connect_timeout_;      // aborts an attempt that hangs
    QElapsedTimer since_attempt_; // invalid until the first attempt after open()
    NetworkEntry entry_;
    NetFraming framing_;
    NetQueue queue_;
    std::optional<ByteVector> pending_; // a request written while the connection was being made
    std::array<char, 4096> in_{};       // bytes read from the connection, before the queue takes them
    bool open_ = false;
    bool closing_ = false;
    bool was_online_ = false; // the connection was up: its end is a lost connection
    bool timed_out_ = false;  // the attempt was given up after kConnectMs
    bool silent_ = false;     // the connection was dropped because the device stopped answering
    bool troubled_ = false;   // a failure has been told since the last connection
    long dropped_ = 0;
};

} // namespace zenir
