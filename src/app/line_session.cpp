#include "line_session.h"

#include "address_policy.h"
#include "clock_texts.h"
#include "config_location.h"
#include "port_list.h"
#include "reply_wait.h"
#include "scanner.h"

#include <QDateTime>
#include <algorithm>
#include <utility>

namespace zenir {

void AfterStepBoxes::notice(const QString& text, const QString& caption) {
    if (!in_step) return boxes_.notice(text, caption);
    QMetaObject::invokeMethod(
        &context_, [this, text, caption] { boxes_.notice(text, caption); }, Qt::QueuedConnection);
}

void AfterStepBoxes::error(const QString& text) {
    if (!in_step) return boxes_.error(text);
    QMetaObject::invokeMethod(
        &context_, [this, text] { boxes_.error(text); }, Qt::QueuedConnection);
}

namespace {

// The program's port: the link it makes follows the entry it is opened with.
std::unique_ptr<ComPort> program_port() {
    auto port = std::make_unique<LinkPort>();
    port->setObjectName(QStringLiteral("BComPort1"));
    return port;
}

} // namespace

LineSession::LineSession(KeyQueue& keys, SettingsStore& store, MessageBoxes& boxes, QObject* parent)
    : LineSession(program_port(), keys, store, boxes, parent) {}

LineSession::LineSession(std::unique_ptr<ComPort> port, KeyQueue& keys, SettingsStore& store,
                         MessageBoxes& boxes, QObject* parent)
    : QObject(parent), port_holder_(std::move(port)), BComPort1(*port_holder_), boxes_(boxes),
      cycle_(keys, BComPort1, *this),
      replug_(BComPort1), targets_{cycle_.state(),
                                   keys,
                                   BComPort1,
                                   step_boxes_,
                                   store,
                                   [this](int ms) { Timer1.setInterval(ms); },
                                   [this] { timer1_stop(); },
                                   [this] { main_device().tell_status(state().status_text); },
                                   [this](const QString& caption) { main_device().tell_caption(caption); },
                                   [] { return QStringList(); },
                                   [](const QString&) {},
                                   [](const Settings&) {}} {
    targets_.in_use.config.line.port = LineSettings{}.port;
    make_device(kMainDevice);
    connect_timers();
    connect_port();
    cycle_.set_observer(&monitor_);
    // A log that fails is reported after the poll step that found it: a box inside the step would run a
    // nested event loop in the middle of the cycle.
    monitor_.log().on_report = [this](const QString& message) {
        QMetaObject::invokeMethod(
            this, [this, message] { boxes_.notice(message, QStringLiteral("Журнал обмена")); },
            Qt::QueuedConnection);
    };
    // Every file of the log begins with the devices whose identification stands, so that it plays alone.
    monitor_.log().identified = [this] {
        std::vector<IdentifiedDevice> identified;
        for (const DeviceId id : cycle_.device_ids()) {
            const LinkState* s = cycle_.device_state(id);
            if (s != nullptr && !s->need_ident && s->model != 0)
                identified.push_back({s->dev_id, s->model, s->slave_total});
        }
        return identified;
    };
    replug_.on_waiting = [this](const QString& port) {
        tell_status(kWaitingForPortText.arg(port.trimmed()));
    };
    replug_.on_back = [this] { emit port_returned(); };
}

LineSession::~LineSession() {
    close();
}

DeviceSession& LineSession::make_device(DeviceId id) {
    auto device = std::make_unique<DeviceSession>(cycle_, id);
    DeviceSession* d = device.get();
    d->renderer().on_publish = [this, publish = std::move(d->renderer().on_publish)](const QImage& picture) {
        monitor_.display_refreshed();
        publish(picture);
    };
    if (!devices_.empty()) d->renderer().set_sheet_dir(main_device().renderer().sheet_dir());
    devices_.push_back(std::move(device));
    return *d;
}

DeviceSession* LineSession::device(DeviceId id) const {
    for (const auto& d : devices_)
        if (d->id() == id) return d.get();
    return nullptr;
}

std::vector<DeviceSession*> LineSession::devices() const {
    std::vector<DeviceSession*> all;
    for (const auto& d : devices_)
        all.push_back(d.get());
    return all;
}

std::vector<std::uint8_t> LineSession::addresses(const DeviceSession* except) const {
    std::vector<std::uint8_t> polled;
    for (const auto& d : devices_)
        if (d.get() != except) polled.push_back(d->address());
    return polled;
}

bool LineSession::address_in_use(std::uint8_t address, const DeviceSession* except) const {
    const std::vector<std::uint8_t> polled = addresses(except);
    return std::find(polled.begin(), polled.end(), address) != polled.end();
}

DeviceSession* LineSession::add_device(std::uint8_t address, KeyQueue& keys) {
    if (!address_refusal(address, addresses()).isEmpty()) return nullptr;
    DeviceSession& d = make_device(cycle_.add_device(keys, address));
    d.tell_caption(window_caption(d.state()));
    return &d;
}

void LineSession::remove_device(DeviceSession& device) {
    if (device.is_main()) return;
    cycle_.remove_device(device.id());
    device.disconnect();
    const auto it =
        std::find_if(devices_.begin(), devices_.end(), [&](const auto& d) { return d.get() == &device; });
    if (it == devices_.end()) return;
    // Deleted once the event that asked for it is over: it may be the sender of the signal being handled.
    it->release()->deleteLater();
    devices_.erase(it);
}

bool LineSession::apply(const Settings& wanted, DeviceSession& from) {
    if (from.is_main()) return apply(wanted);
    Settings line_only = wanted;
    line_only.config.address = main_device().address();
    if (!apply(line_only)) return false;
    from.keys().push_address(static_cast<std::uint8_t>(wanted.config.address));
    return true;
}

void LineSession::connect_timers() {
    Timer1.setObjectName(QStringLiteral("Timer1"));
    Timer1.setInterval(75);
    connect(&Timer1, &ReplyTimer::timeout, this, &LineSession::Timer1Timer);
    reply_tail_.setSingleShot(true);
    reply_tail_.setTimerType(Qt::PreciseTimer);
    connect(&reply_tail_, &QTimer::timeout, this, &LineSession::Timer1Timer);
    quiet_.setSingleShot(true);
    quiet_.setTimerType(Qt::PreciseTimer);
    connect(&quiet_, &QTimer::timeout, this, [this] { guarded([&] { cycle_.quiet_over(); }); });

    Timer5.setObjectName(QStringLiteral("Timer5"));
    Timer5.setInterval(500);
    connect(&Timer5, &QTimer::timeout, this, &LineSession::Timer5Timer);
    Timer5.start();
    // The PC time fields hold the PC's time from the start: a clock write in the first half second must not
    // carry zeros.
    pc_time_ = clock_time(QDateTime::currentDateTime());
}

void LineSession::connect_port() {
    BComPort1.OnRxChar = [this](int count) {
        guarded([&] {
            if (borrower_ && borrower_->running())
                borrower_->received(count);
            else
                cycle_.BComPort1RxChar(count);
        });
    };
    // The 80 %-full drain has no guard of its own: a port failure there is shown like any other.
    BComPort1.OnRx80Full = [this] { guarded([&] { cycle_.BComPort1Rx80Full(); }); };
    // A network link's connection: its events go to the status line and the traffic log, and a scan hears
    // whether the connection could be made. A request it held until the connection was up is logged when
    // it leaves; one that could not leave is not logged.
    BComPort1.on_link_note = [this](const QString& text) {
        tell_status(text);
        monitor_.link_event(text);
    };
    BComPort1.on_connection = [this](bool up, const QString& reason) {
        if (borrower_ && borrower_->running()) borrower_->connection(up, reason);
    };
    BComPort1.on_held_request_sent = [this](const std::uint8_t* data, int count) {
        if (!borrower_ || !borrower_->running()) monitor_.held_request_sent(data, count);
    };
    monitor_.request_leaves = [this] { return BComPort1.sends_now(); };
}

bool LineSession::guarded(const std::function<void()>& body) {
    try {
        body();
        return true;
    } catch (const MessageError& e) {
        boxes_.error(e.text());
    } catch (const std::exception& e) {
        boxes_.error(QString::fromUtf8(e.what()));
    } catch (...) {
        boxes_.error(QStringLiteral("Unknown error"));
    }
    return false;
}

void LineSession::start(const std::function<void()>& fill_port_list) {
    state().caption_base = kDefaultCaption;
    // Until a request has left, an apply is what starts polling.
    cycle_.set_stalled(true);
    if (!guarded([&] {
            fill_port_list();
            Load_settings(targets_);
        })) {
        show_file_settings(targets_);
        return;
    }
    cycle_.start_values();
    renderer().state().first_load = 1;
    // A USB adapter that is not plugged in yet is waited for; an apply or its coming starts polling.
    const QString port = line_in_use().port;
    if (port_may_return(port) && !port_present(port)) {
        replug_.start();
        return;
    }
    if (!guarded([&] { BComPort1.open_with(line_in_use()); })) return;
    remember_link(port);
    main_device().tell_caption(window_caption(state()));
    cycle_.set_stalled(false);
    guarded([&] { cycle_.Processing(); });
}

bool LineSession::apply(const Settings& wanted) {
    bool applied = false;
    guarded([&] { applied = take_settings(wanted); });
    return applied;
}

void LineSession::resume(const Settings& wanted) {
    guarded([&] {
        try {
            take_settings(wanted);
        } catch (const EComPort&) {
            if (port_present(line_in_use().port)) throw;
            replug_.start(); // gone again in the meantime: wait on
        }
    });
}

bool LineSession::take_settings(const Settings& wanted) {
    // Without a port of the list to poll on nothing is applied.
    const QString port = port_to_apply(wanted.config.line.port, targets_.port_entries());
    if (port.isEmpty()) {
        boxes_.notice(kNoPortText, kNoPortCaption);
        return false;
    }
    remember_link(port);
    targets_.wanted = wanted;
    cycle_.Settings();
    return true;
}

void LineSession::remember_link(const QString& port) {
    const QString refused = targets_.store.remember_link(port);
    if (refused.isEmpty()) return;
    // Shown once the running step has returned, as a failing traffic log is.
    QMetaObject::invokeMethod(
        this, [this, refused] { boxes_.notice(refused, kConfigPlaceCaption); }, Qt::QueuedConnection);
}

void LineSession::close() {
    timer1_stop();
    quiet_.stop();
    replug_.stop();
    BComPort1.close();
    for (const auto& d : devices_)
        d->renderer().release();
}

void LineSession::start_traffic_log(const QString& path, std::int64_t limit) {
    monitor_.log().open(path, limit);
}

int LineSession::line_busy_ms() const {
    if (reply_tail_.isActive()) return reply_tail_.remainingTime();
    // A failed reply's late bytes may still come while the line is waited on to fall quiet.
    if (cycle_.holding() && quiet_.isActive()) return quiet_.remainingTime() + kReplyTailMarginMs;
    if (!Timer1.isActive()) return 0;
    return zenir::line_busy_ms(Timer1.remainingTime(), cycle_.turn_state().expect_len, line_in_use().baud);
}

bool LineSession::wait_for_port() {
    const QString& port = line_in_use().port;
    if (!port_may_return(port) || port_present(port)) return false;
    replug_.start();
    return true;
}

void LineSession::Timer1Timer() {
    guarded([&] { cycle_.Timer1Timer(); });
}

void LineSession::tell_status(const QString& text) {
    for (const auto& d : devices_)
        d->tell_status(text);
}

void LineSession::Timer5Timer() {
    pc_time_ = clock_time(QDateTime::currentDateTime());
    const auto texts = Draw_date_time(pc_time_);
    for (const auto& d : devices_)
        d->tell_pc_clock(texts.date, texts.time);
}

void LineSession::timer1_stop() {
    Timer1.stop();
    reply_tail_.stop();
}

void LineSession::timer1_restart() {
    timer1_stop();
    Timer1.start();
}

void LineSession::quiet_wait(int ms) {
    quiet_.start(ms);
}

// A separate timer, so that the line-busy estimate tells the rest of a reply from a request's whole time-out.
void LineSession::timer1_start_once(int ms) {
    timer1_stop();
    reply_tail_.start(ms);
}

void LineSession::settings_apply() {
    // The link starts again: so do its counters.
    monitor_.reset_stats();
    struct InStep {
        AfterStepBoxes& boxes;
        ~InStep() { boxes.in_step = false; }
    } in_step{step_boxes_};
    step_boxes_.in_step = true;
    settings_apply_step(targets_);
    replug_.stop(); // a port that opened ends any wait
}

// The device effects of a poll step go to the device whose turn it is; a device forgotten during its turn has
// nobody left to tell.
void LineSession::show_status_line(const QString& text) {
    if (DeviceSession* d = turn_device()) d->tell_status(text);
}

void LineSession::show_device_status_line(std::uint32_t device_id, const QString& text) {
    if (DeviceSession* d = device(device_id)) d->tell_status(text);
}

void LineSession::identified(const LinkState&, const Identification& id) {
    if (DeviceSession* d = turn_device()) d->tell_identification(id);
}

void LineSession::link_judged(const LinkState&, Supervision verdict) {
    if (DeviceSession* d = turn_device()) d->tell_supervision(verdict);
    // A network connection that stays up without answers from any device is made afresh.
    if (verdict == Supervision::LinkLost && cycle_.all_lost()) BComPort1.reconnect();
}

void LineSession::address_taken(const LinkState& s) {
    if (DeviceSession* d = turn_device()) d->tell_caption(window_caption(s));
}

void LineSession::display_reply(std::uint8_t model, const Frame& reply) {
    if (DeviceSession* d = turn_device()) d->renderer().draw_remote_disp(model, reply);
}

void LineSession::graphic_page_reply(const Frame& reply) {
    if (DeviceSession* d = turn_device()) d->renderer().accept_page(reply);
}

std::uint8_t LineSession::graphic_page() const {
    const DeviceSession* d = turn_device();
    return d ? d->renderer().state().page_no : 0;
}

void LineSession::clock_reply(const Frame& reply) {
    const auto texts = zenir::draw_RTC(reply);
    if (DeviceSession* d = turn_device()) d->tell_device_clock(texts.date, texts.time);
}

void LineSession::port_error_box() {
    // A port whose device went away is waited for; any other failure waits for the operator.
    if (BComPort1.gone()) replug_.start();
    if (unreported_failures_++ == 0)
        QMetaObject::invokeMethod(this, &LineSession::report_port_failures, Qt::QueuedConnection);
}

void LineSession::report_port_failures() {
    // Failures that polling has got over meanwhile (the port came back and an apply resumed) are not told.
    for (int n = std::exchange(unreported_failures_, 0); n > 0 && state().link_halted; --n)
        emit port_failed();
}

} // namespace zenir
