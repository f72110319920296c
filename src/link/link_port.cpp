/*
 * Forwards port operations to one inner link, which open() makes from the entry's row and replaces
 * when the entry names another kind. Events travel the other way, through lambdas that call this
 * port's own handlers. Until the first open() there is no link: queries answer with defaults or
 * the line settings, control calls do nothing, and reads and writes throw EComPort through
 * current().
 */
#include "link_port.h"

#include "link_kinds.h"

namespace zenir {

LinkPort::LinkPort(QObject* parent) : QObject(parent) {}
LinkPort::~LinkPort() {
    close();
}

void LinkPort::open() {
    const LinkKindRow& wanted = link_kind_row(line().port);
    // A connected link is kept even when the entry now names another kind; the change takes effect
    // at an open() after it is closed.
    if (link_ && link_->connected()) return;
    // The rows stand in one constant table, so comparing their addresses compares the kinds.
    if (!link_ || &wanted != kind_) {
        retire();
        link_ = wanted.make();
        kind_ = &wanted;
        make_link();
    }
    // Copied at each opening, also for a link that is kept, so that sizes changed since then reach
    // it.
    link_->InBufSize = InBufSize;
    link_->OutBufSize = OutBufSize;
    link_->open_with(line());
}

// The events of the link are this port's events.
void LinkPort::make_link() {
    // The handler is looked up at each event, so it may be set or replaced after the link was
    // made.
    link_->OnRxChar = [this](int count) {
        if (OnRxChar) OnRxChar(count);
    };
    link_->OnRx80Full = [this] {
        if (OnRx80Full) OnRx80Full();
    };
    link_->on_link_note = [this](const QString& text) {
        if (on_link_note) on_link_note(text);
    };
    link_->on_connection = [this](bool up, const QString& reason) {
        if (on_connection) on_connection(up, reason);
    };
    link_->on_held_request_sent = [this](const std::uint8_t* data, int count) {
        if (on_held_request_sent) on_held_request_sent(data, count);
    };
}

// The link of the other kind may be the one whose receive event runs the settings-apply step that is
// replacing it: it is deleted once control is back in the event loop.
void LinkPort::retire() {
    if (!link_) return;
    // Closed while its handlers are still in place, then cut off, so that nothing it does while
    // awaiting deletion reaches this port.
    link_->close();
    link_->OnRxChar = nullptr;
    link_->OnRx80Full = nullptr;
    link_->on_link_note = nullptr;
    link_->on_connection = nullptr;
    link_->on_held_request_sent = nullptr;
    link_.release()->delete_later();
    kind_ = nullptr;
}

void LinkPort::close() {
    if (link_) link_->close();
}

bool LinkPort::connected() const {
    return link_ && link_->connected();
}

bool LinkPort::gone() const {
    return link_ && link_->gone();
}

QString LinkPort::opened_path() const {
    return link_ ? link_->opened_path() : line().port;
}

void LinkPort::expect_rest(int line_us, int bytes) {
    if (link_) link_->expect_rest(line_us, bytes);
}

BaudRate LinkPort::reply_speed() const {
    return link_ ? link_->reply_speed() : line().baud;
}

bool LinkPort::sends_now() const {
    return link_ && link_->sends_now();
}

void LinkPort::reconnect() {
    if (link_) link_->reconnect();
}

long LinkPort::dropped_requests() const {
    return link_ ? link_->dropped_requests() : 0;
}

long long LinkPort::dropped_bytes() const {
    return link_ ? link_->dropped_bytes() : 0;
}

// The caller passes the message, since a missing link is reported as a failed write or a failed
// read.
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

void LinkPort::discard_queued_input() {
    current(msg::kReadFailed).discard_queued_input();
}

} // namespace zenir
