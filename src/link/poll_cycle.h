#pragma once
// The Modbus master's state machine: identification, display reads, key writes and model 10's clock, cycle
// after cycle, driven by the receive event and the reply time-out; and the link supervision after every
// check.

#include "com_port.h"
#include "controller_model.h"
#include "frames.h"
#include "identification.h"
#include "key_queue.h"
#include "link_observer.h"
#include "link_state.h"
#include "poll_hooks.h"
#include "reply_wait.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace zenir {

// Last step of a cycle: 10 for a model with a clock (its steps follow the key write), 4 otherwise (also
// before identification).
int last_poll_step(const ControllerModel* model);

// Several controllers on one line: the cycle serves them in turns, one whole cycle of one device and then the
// next device's, never two requests outstanding. Each device keeps its own link state and key queue; the
// first is the main device, made with the cycle. A device is named by an id that stays valid while it is
// served.
using DeviceId = std::uint32_t;
inline constexpr DeviceId kMainDevice = 0;

// While another device answers, a device judged lost is asked again after kLostDeviceRetryMs, then after
// twice as long each time it stays silent, up to kLostDeviceRetryMaxMs; and the turns of all lost devices
// together take at most one part in kLostShareParts of the line's time, however many they are. A device
// that answers again is served at full rate at once.
inline constexpr std::int64_t kLostDeviceRetryMs = 1000;
inline constexpr std::int64_t kLostDeviceRetryMaxMs = 30000;
inline constexpr int kLostShareParts = 5;

// The poll cycle owns the link states; keys come in through the key queues, which it retires.
class PollCycle {
public:
    PollCycle(KeyQueue& keys, ComPort& port, PollHooks& hooks);
    ~PollCycle();

    // The main device's state. The line's own flags (link_halted, apply_settings) are kept in it.
    LinkState& state() { return devices_.front()->state; }
    const LinkState& state() const { return devices_.front()->state; }

    // A further device at `address`, served from the next turn on with its panel's key queue. Its first turn
    // takes the address over as an address change does (caption and status line for it).
    DeviceId add_device(KeyQueue& keys, std::uint8_t address);
    // Forgets a further device. During its own turn the request in flight is finished on the wire first (its
    // reply or its time-out ends the turn); the key queue is not used after this call.
    void remove_device(DeviceId id);
    std::size_t device_count() const { return devices_.size(); }
    std::vector<DeviceId> device_ids() const;
    // The device whose turn it is, and its state (the request in flight is its).
    DeviceId current_device() const { return cur_->id; }
    const LinkState& turn_state() const { return cur_->state; }
    // Nullptr for an id no longer served.
    LinkState* device_state(DeviceId id);
    KeyQueue* device_keys(DeviceId id);
    // Every device served is judged lost.
    bool all_lost() const;
    // The device is judged lost and has not answered since.
    bool lost(DeviceId id) const;
    // The device has given a good reply since its address was taken (it was added, or its address changed).
    bool answered(DeviceId id) const;
    // The clock of the retries of lost devices (milliseconds, steady); tests set their own.
    std::function<std::int64_t()> now_ms;

    // The values of a fresh start once the settings are read: identify the device at dev_id from step 1, no
    // unit selected, no key queued, no slave units known, the filter on.
    void start_values();

    // Runs the step that poll_step names and the steps that follow without waiting. Exceptions of the
    // settings-apply step propagate to the caller, which reports them in the standard error box.
    void Processing();

    // Timer1 fired: the reply time-out of the request in flight. A reply that has begun by then gets the time
    // its missing bytes take on the line (Timer1 runs once more for it); otherwise the waiting step runs.
    void Timer1Timer();
    // Bytes arrived: runs the waiting step once the awaited count is in, or a whole exception reply.
    void BComPort1RxChar(int count);
    // Input queue 80 % full: drain and drop it (throws EComPort from the port).
    void BComPort1Rx80Full();
    // The quiet wait's time is up (PollHooks::quiet_wait): the request held back leaves once no byte has come
    // for the gap, or once the longest frame's time is over.
    void quiet_over();
    // A request is held back until the line is quiet.
    bool holding() const { return held_.on; }

    // New settings from the dialog. Runs the cycle start at once when polling is halted or stalled, otherwise
    // at the end of the running cycle.
    void Settings();

    // Polling is stalled when no request is in flight and no event will run a step: start-up failed before
    // the first request, or a settings-apply step failed. Settings() then starts polling again.
    bool stalled() const { return stalled_; }
    void set_stalled(bool stalled) { stalled_ = stalled; }

    // Polling paused for a bus scan, which has the port meanwhile: no event runs a step, and Settings only
    // records the request. The reply of a request in flight may still come: see line_busy_ms. resume() starts
    // a new cycle with the identification, at the cycle start when settings or an address wait to be taken
    // over; with the port not open and nothing to apply, polling stays stalled until the next apply.
    void pause();
    void resume(bool port_open);
    bool paused() const { return paused_; }

    // Link supervision after a check; public for the tests of the filter rule.
    void supervise();

    // Attaches the watcher of the link's frames (nullptr: none).
    void set_observer(LinkObserver* observer) { observer_ = observer; }

private:
    struct Device {
        DeviceId id = kMainDevice;
        LinkState state;
        KeyQueue* keys = nullptr;
        std::unique_ptr<KeyQueue> kept_keys;        // what it goes on with once its panel has gone
        bool lost = false;                          // judged lost and not answered since
        bool closing = false;                       // forgotten during its turn: dropped at the turn's end
        std::int64_t turn_ms = 0;                   // when its last turn as a lost device began
        std::int64_t retry_ms = kLostDeviceRetryMs; // asked again this long after that, while lost
        bool worked = false;   // went before its turn for its work since the last turn in order
        bool missed = false;   // missed its turn since the last good reply on the line
        bool answered = false; // a good reply since its address was taken
    };
    LinkState& s() { return cur_->state; }
    const LinkState& s() const { return cur_->state; }
    KeyQueue& keys() { return *cur_->keys; }
    const KeyQueue& keys() const { return *cur_->keys; }
    LinkState& line() { return devices_.front()->state; }
    const LinkState& line() const { return devices_.front()->state; }
    Device* find(DeviceId id) const;
    // The turn after a cycle's end: which device, and whether it starts with the cycle start (step 0).
    void next_turn();
    Device* pick_next_device();
    // `d` takes its turn in order: the order goes on after it.
    Device* in_order(Device* d);
    // The turn that ends: a lost device's time is paid for by the others' (the share of lost turns), and a
    // line on which every device has missed its turn in a row is down.
    void turn_ended(std::int64_t now);
    // Every device is judged lost at once: each panel shows its lost-link frame, and a link with a
    // connection of its own makes it afresh.
    void line_down();
    // A device answers after every device was lost (the line is back): the others are asked again soon.
    void revive_lost();
    // The link of the device whose turn it is is judged lost (or lost again).
    void lost_actions();
    // With several devices a request that got no answer at all ends the device's turn: a silent device
    // costs the others one time-out a turn, not one for each of its requests.
    bool turn_over_at_silence() const;
    // Something waits in the device's key queue for the wire (a key, a unit, an address, a clock write).
    static bool has_work(const Device& d);
    // Drops the devices forgotten meanwhile, once none of them is in its turn.
    void drop_closing();
    // Polling starts again (new settings after a halt, the end of a scan): with the main device's turn.
    void restart_with_main();
    void settings_taken();

    void step0();
    void step1();
    void step2();
    void step3();
    void step4();
    void step7();
    void step8();
    void step9();
    void step10();

    // Step that follows the key write: the clock read on a model with a clock, otherwise the cycle's end.
    int after_key_write() const;
    void send(Request r);
    // The request built in tx_frame leaves: the input dropped, the write, Timer1.
    void write_request(int len);
    // After a reply that failed the line may still carry the tail of a late answer, or an answer that is
    // only now beginning: the request built waits for a quiet line first (see quiet_over).
    void hold(int len);
    int quiet_gap_ms(bool heard) const;
    // The five bytes in hand are a whole exception reply with a good CRC, from the device asked or from
    // another address: there is nothing more to wait for.
    bool exception_reply(const std::uint8_t* bytes) const;
    void check(Request r);
    void identified(std::uint8_t slaves, std::uint8_t code);
    template <class F> void guarded(F&& call);

    // What a good reply gives the panel: the display or the clock is drawn once the next request has left
    // (or the pass is over), so that between a reply and the next request runs only what decides that
    // request. A graphic page is taken at once: the page accepted decides the page the next request asks for.
    enum class Handover : std::uint8_t { None, Display, Clock };
    struct PendingHandover {
        Handover what = Handover::None;
        DeviceId device = kMainDevice; // the device that answered; a device forgotten meanwhile gets nothing
    };
    // Gives the panel what the last good reply holds, if anything waits.
    void hand_over();

    std::vector<std::unique_ptr<Device>> devices_; // the main device first
    Device* cur_ = nullptr;
    DeviceId next_id_ = kMainDevice + 1;
    ComPort& port_;
    PollHooks& hooks_;
    bool stalled_ = false;
    bool paused_ = false;
    bool call_failed_ = false; // the guarded call just made has failed
    int pass_depth_ = 0;       // Processing() runs inside itself from a cycle's end to the next cycle
    // The reply just checked was good and came whole, not a byte more: nothing can be on its way, and a
    // request that follows in the same pass needs to drop only what the port has queued.
    bool reply_whole_ = false;
    long requests_sent_ = 0; // requests built and handed to the port, whether or not the write went through
    LinkObserver* observer_ = nullptr;
    Request in_flight_ = Request::Ident;
    PendingHandover handover_;
    ReplyWait wait_;
    // The running turn: when it began, whether its device was lost then, and what its checks found.
    std::int64_t turn_began_ms_ = 0;
    bool turn_of_lost_ = false;
    bool turn_answered_ = false;
    bool turn_missed_ = false;
    DeviceId order_id_ = kMainDevice; // the device whose turn in order came last
    std::int64_t lost_gate_ms_ = 0;   // no lost device's turn begins before this
    // The last reply checked failed: the next request waits for a quiet line. `heard`: bytes came for it.
    bool quiet_next_ = false;
    bool quiet_heard_ = false;
    struct Held {
        bool on = false;
        int len = 0;               // of the request in tx_frame
        std::int64_t since_ms = 0; // the wait began
        int seen = 0;              // bytes waiting at the last look
        bool heard = false;        // bytes came during the wait or for the failed reply
    };
    Held held_;
};

} // namespace zenir

namespace zenir {
// status_text after an address change: "ID=<dev_id>" replaces what stands before the first comma; a text
// without a comma is returned unchanged.
QString status_text_with_address(const QString& status_text, std::uint8_t dev_id);

// Every write and receive inside a step runs under this guard: a port failure halts polling and tells the
// operator once per failed call; the step then goes on as if the call had returned.
template <class F> inline void PollCycle::guarded(F&& call) {
    try {
        call();
    } catch (...) {
        line().link_halted = true;
        hooks_.timer1_stop();
        hooks_.port_error_box();
        call_failed_ = true;
    }
}

} // namespace zenir
