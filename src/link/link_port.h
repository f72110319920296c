#pragma once
// BComPort1 as the program owns it: one port object for the poll cycle whatever the entry names. Each open()
// looks at the entry of line() and, when it names another kind of link than the one in hand, makes a port of
// that kind from the table of link kinds (link_kinds.h). Line settings, events and the members that differ
// between the kinds pass through to it.

#include "com_port.h"

#include <QObject>
#include <memory>

namespace zenir {

struct LinkKindRow;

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
    void discard_queued_input() override;

    bool gone() const override;
    QString opened_path() const override;
    BaudRate reply_speed() const override;
    void expect_rest(int line_us, int bytes) override;
    bool sends_now() const override;
    void reconnect() override;
    long dropped_requests() const override;
    long long dropped_bytes() const override;

private:
    ComPort& current(const QString& failure);
    void make_link();
    void retire();

    std::unique_ptr<ComPort> link_;
    const LinkKindRow* kind_ = nullptr; // the kind of link_
};

} // namespace zenir
