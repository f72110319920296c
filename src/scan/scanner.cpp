#include "scanner.h"

#include <algorithm>

namespace zenir {

Scanner::Scanner(ComPort& port, QObject* parent) : QObject(parent), port_(port) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &Scanner::timeout);
}

Scanner::~Scanner() = default;

void Scanner::start(const ScanPlan& plan, int settle_ms) {
    if (running_) cancel();
    plan_ = plan;
    // Without line settings of its own the link is asked over the addresses once.
    if (!plan_.line_settings_apply && !plan_.lines.empty()) plan_.lines.resize(1);
    found_.clear();
    progress_ = {};
    line_ = 0;
    running_ = true;
    waiting_ = false;
    settling_ = false;
    const int per_line = std::max(0, plan_.last_address - plan_.first_address + 1);
    progress_.total = per_line * static_cast<int>(plan_.lines.size());
    if (plan_.lines.empty() || per_line == 0) {
        finish(ScanEnd::Completed);
        return;
    }
    if (!open_line()) return;
    address_ = plan_.first_address - 1;
    if (settle_ms > 0) {
        settling_ = true;
        timer_.start(settle_ms);
        return;
    }
    ask_next();
}

void Scanner::cancel() {
    if (!running_) return;
    finish(ScanEnd::Cancelled);
}

bool Scanner::open_line() {
    const LineSetting& line = plan_.lines[line_];
    progress_.line = line;
    try {
        port_.close();
        LineSettings settings = port_.line();
        settings.port = plan_.port;
        if (plan_.line_settings_apply) {
            settings.baud = line.baud;
            settings.parity = line.parity;
            settings.stop_bits = plan_.stop_bits;
        }
        port_.open_with(settings);
        return true;
    } catch (const MessageError& e) {
        finish(ScanEnd::PortFailed, e.text());
    } catch (const std::exception& e) {
        finish(ScanEnd::PortFailed, QString::fromUtf8(e.what()));
    }
    return false;
}

bool Scanner::is_found(int address) const {
    return std::any_of(found_.begin(), found_.end(),
                       [address](const FoundDevice& d) { return d.address == address; });
}

int Scanner::remaining_ms() const {
    // The address being asked counts as still to go.
    int ms = 0;
    for (std::size_t i = line_; i < plan_.lines.size(); ++i) {
        const int from = i == line_ ? std::max(address_, plan_.first_address) : plan_.first_address;
        int count = 0;
        for (int a = from; a <= plan_.last_address; ++a)
            if (!is_found(a)) ++count;
        ms += count * scan_wait_ms(plan_, plan_.lines[i]);
    }
    return ms;
}

void Scanner::report() {
    progress_.address = address_;
    progress_.found = static_cast<int>(found_.size());
    progress_.ms_left = remaining_ms();
    if (on_progress) on_progress(progress_);
}

// Asks the next address not yet found, moving on to the next line setting at the end of the range.
void Scanner::ask_next() {
    for (;;) {
        ++address_;
        while (address_ <= plan_.last_address && is_found(address_)) {
            ++address_;
            --progress_.total; // found at an earlier line setting: not asked again
        }
        if (address_ <= plan_.last_address) break;
        if (++line_ >= plan_.lines.size()) {
            finish(ScanEnd::Completed);
            return;
        }
        if (!open_line()) return;
        address_ = plan_.first_address - 1;
    }
    report();
    try {
        // Whatever is still waiting (a late reply, noise) belongs to the address before.
        port_.discard_input();
        link_.dev_id = static_cast<std::uint8_t>(address_);
        const int len = build_request(link_, no_keys_, Request::Ident);
        wait_.begin(link_.expect_len);
        port_.write(link_.tx_frame.data(), len);
    } catch (const MessageError& e) {
        finish(ScanEnd::PortFailed, e.text());
        return;
    }
    waiting_ = true;
    since_write_.start();
    const bool first_over_network = !plan_.line_settings_apply && address_ == plan_.first_address;
    timer_.start(scan_wait_ms(plan_, plan_.lines[line_]) + (first_over_network ? kConnectionWaitMs : 0));
}

void Scanner::received(int count) {
    if (!waiting_) return;
    bool now = true;
    try {
        now = wait_.arrived(port_, link_.rx_frame, count, [this](const std::uint8_t* f) {
            return judge_reply(link_, no_keys_, Request::Ident, f, kExceptionReplyLength).kind !=
                   Verdict::Timeout;
        });
    } catch (const MessageError&) {
        // The take-in of the judgement meets the failure and ends the scan.
    }
    if (now) judge();
}

void Scanner::timeout() {
    if (settling_) {
        settling_ = false;
        ask_next();
        return;
    }
    if (!waiting_) return;
    int waiting = 0;
    try {
        waiting = port_.input_count();
    } catch (const MessageError&) {
        // As above.
    }
    if (const int more = wait_.extension_ms(waiting, port_.reply_speed()); more > 0) {
        timer_.start(more);
        return;
    }
    judge();
}

void Scanner::connection(bool up, const QString& reason) {
    if (!running_) return;
    if (up) {
        if (!waiting_) return;
        since_write_.start();
        timer_.start(scan_wait_ms(plan_, plan_.lines[line_]));
        return;
    }
    // Ended once the link's own report is over: the owner may close or reopen the port when it hears of it.
    QMetaObject::invokeMethod(
        this,
        [this, reason] {
            if (running_) finish(ScanEnd::PortFailed, reason);
        },
        Qt::QueuedConnection);
}

void Scanner::judge() {
    waiting_ = false;
    timer_.stop();
    const int elapsed = static_cast<int>(since_write_.elapsed());
    try {
        receive(link_, port_, wait_.hand_over());
    } catch (const MessageError& e) {
        finish(ScanEnd::PortFailed, e.text());
        return;
    }
    ++progress_.asked;
    const ReplyVerdict verdict = check_reply(link_, no_keys_, Request::Ident);
    if (verdict.ok()) {
        FoundDevice d;
        d.address = link_.dev_id;
        d.slaves = link_.rx_frame[3];
        d.model = link_.rx_frame[4];
        d.line = plan_.lines[line_];
        d.stop_bits = plan_.stop_bits;
        d.reply_ms = elapsed;
        if (!plan_.line_settings_apply) d.network_entry = plan_.port;
        found_.push_back(d);
        if (on_found) on_found(d);
    } else if (verdict.kind != Verdict::Exception && link_.rx_count > 0) {
        // A well-formed exception reply comes from a device of another kind at the right speed and parity;
        // anything else that came is a sign of a wrong line setting.
        ++progress_.garbled;
    }
    ask_next();
}

void Scanner::finish(ScanEnd end, const QString& message) {
    timer_.stop();
    waiting_ = false;
    settling_ = false;
    running_ = false;
    progress_.found = static_cast<int>(found_.size());
    progress_.ms_left = 0;
    if (on_finished) on_finished(end, message);
}

} // namespace zenir
