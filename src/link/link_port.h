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

    // What a network link says about its connection (see NetPort::on_link_note).
    std::function<void(const QString&)> on_link_note;

private:
    ComPort& current(const QString& failure);
    void retire();

    std::unique_ptr<ComPort> link_;
    LinkKind kind_ = LinkKind::Serial;
};

} // namespace zenir
