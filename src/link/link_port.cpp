#include "link_port.h"

#include "bcomport.h"
#include "net_port.h"

#include <QObject>

namespace zenir {

std::unique_ptr<ComPort> make_port(const QString& entry) {
    if (link_kind(entry) == LinkKind::Serial) return std::make_unique<BComPort>();
    return std::make_unique<NetPort>();
}

LinkPort::LinkPort(QObject* parent) : QObject(parent) {}
LinkPort::~LinkPort() {
    close();
}

void LinkPort::open() {
    const LinkKind wanted = link_kind(Port);
    if (link_ && link_->connected()) return;
    if (!link_ || wanted != kind_) {
        retire();
        link_ = make_port(Port);
        kind_ = wanted;
        link_->OnRxChar = [this](int count) {
            if (OnRxChar) OnRxChar(count);
        };
        link_->OnRx80Full = [this] {
            if (OnRx80Full) OnRx80Full();
        };
        if (auto* net = dynamic_cast<NetPort*>(link_.get())) {
            net->on_link_note = [this](const QString& text) {
                if (on_link_note) on_link_note(text);
            };
            net->on_connection = [this](bool up, const QString& reason) {
                if (on_connection) on_connection(up, reason);
            };
            net->on_held_request_sent = [this](const std::uint8_t* data, int count) {
                if (on_held_request_sent) on_held_request_sent(data, count);
            };
        }
    }
    link_->Port = Port;
    link_->baud = baud;
    link_->byte_size = byte_size;
    link_->parity = parity;
    link_->stop_bits = stop_bits;
    link_->InBufSize = InBufSize;
    link_->OutBufSize = OutBufSize;
    link_->open();
}

// The link of the other kind may be the one whose receive event runs the settings-apply step that is
// replacing it: it is deleted once control is back in the event loop.
void LinkPort::retire() {
    if (!link_) return;
    link_->close();
    link_->OnRxChar = nullptr;
    link_->OnRx80Full = nullptr;
    if (auto* object = dynamic_cast<QObject*>(link_.get())) {
        link_.release();
        object->deleteLater();
    }
    link_.reset();
}

void LinkPort::close() {
    if (link_) link_->close();
}

bool LinkPort::connected() const {
    return link_ && link_->connected();
}

bool LinkPort::gone() const {
    const auto* serial = dynamic_cast<const BComPort*>(link_.get());
    return serial && serial->gone();
}

NetPort* LinkPort::net() const {
    return dynamic_cast<NetPort*>(link_.get());
}

bool LinkPort::sends_now() const {
    const NetPort* network = net();
    return network ? network->sends_now() : connected();
}

void LinkPort::reconnect() {
    if (NetPort* network = net()) network->reconnect();
}

QString LinkPort::opened_path() const {
    const auto* serial = dynamic_cast<const BComPort*>(link_.get());
    return serial ? serial->opened_path() : Port;
}

ComPort& LinkPort::current(const QString& failure) {
    if (!link_) throw EComPort(failure);
    return *link_;
}

void LinkPort::write(const std::uint8_t* data, int count) {
    current(msg::kWriteFailed).write(data, count);
}

int LinkPort::read(std::uint8_t* buffer, int count) {
    return current(msg::kReadFailed).read(buffer, count);
}

int LinkPort::input_count() {
    return current(msg::kReadFailed).input_count();
}

void LinkPort::discard_input() {
    current(msg::kReadFailed).discard_input();
}

} // namespace zenir
