#pragma once
// BComPort1 as the program owns it: one port object for the poll cycle whatever the entry names. Each open()
// looks at Port and makes the link of the right kind: a serial port for a port name, a network link for a
// TCP: or MBTCP: entry. Line settings and events pass through to it.

#include "com_port.h"
#include "network_entry.h"

#include <QObject>
#include <functional>
#include <memory>

namespace zenir {

class NetPort;

// A fresh, closed port object for an entry: NetPort for a network entry, BComPort otherwise.
std::unique_ptr<ComPort> make_port(const QString& entry);

class LinkPort : public QObject, public ComPort {
    Q_OBJECT
public:
    explicit LinkPort(QObject* parent = nullptr);
    ~LinkPort() override;

    void open() override;
    void close() override;
    bool connected() const override;
    void write(const std::uint8_t* data, int count) override;
    int read(std::uint8_t* buffer, int count) override;
    int input_count() override;
    void discard_input() override;

    // The serial device went away while the port was open. A network link never says so: it connects again
    // by itself.
    bool gone() const;
    // The device path a serial port opened (after case-insensitive resolution); the entry of a network link.
    QString opened_path() const;

    // Kind of the link made by the last open().
    LinkKind kind() const { return kind_; }
    // The link made by the last open(), or nullptr.
    ComPort* link() { return link_.get(); }

    // A request written now leaves at once: always on a serial port, while the connection is up on a
    // network link.
    bool sends_now() const;
    // The link supervision has found the device silent: a network link makes its connection again (see
    // NetPort::reconnect); a serial port has nothing to do.
    void reconnect();

    // What a network link says about its connection (see NetPort::on_link_note, on_connection and
    // on_held_request_sent).
    std::function<void(const QString&)> on_link_note;
    std::function<void(bool up, const QString& reason)> on_connection;
    std::function<void(const std::uint8_t* data, int count)> on_held_request_sent;

private:
    ComPort& current(const QString& failure);
    NetPort* net() const;
    void retire();

    std::unique_ptr<ComPort> link_;
    LinkKind kind_ = LinkKind::Serial;
};

} // namespace zenir
