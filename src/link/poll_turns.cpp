// The devices of the line and their turns: which device the poll cycle serves next, the link supervision's
// verdict for the device whose turn it is, a lost device's retries and the share of the line lost devices
// get, the line going down when every device misses its turn, devices added and forgotten, and what new
// settings mean for the further devices.
#include "poll_cycle.h"

#include <algorithm>
#include <chrono>

namespace zenir {

namespace {

std::int64_t steady_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

PollCycle::PollCycle(KeyQueue& keys, ComPort& port, PollHooks& hooks)
    : now_ms(&steady_ms), port_(port), hooks_(hooks) {
    devices_.push_back(std::make_unique<Device>());
    devices_.front()->keys = &keys;
    cur_ = devices_.front().get();
}

PollCycle::~PollCycle() = default;

DeviceId PollCycle::add_device(KeyQueue& keys, std::uint8_t address) {
    auto d = std::make_unique<Device>();
    d->id = next_id_++;
    d->keys = &keys;
    // The line's settings as the main device has them; the address is taken over at its first turn.
    const LinkState& main = line();
    d->state.filter_on = main.filter_on;
    d->state.exe_dir = main.exe_dir;
    d->state.status_text = main.status_text;
    d->state.dev_id = address;
    keys.start(address);
    keys.push_address(address);
    const DeviceId id = d->id;
    devices_.push_back(std::move(d));
    return id;
}

void PollCycle::remove_device(DeviceId id) {
    Device* d = find(id);
    if (d == nullptr || d == devices_.front().get()) return;
    if (d != cur_) {
        std::erase_if(devices_, [d](const auto& p) { return p.get() == d; });
        return;
    }
    // Its request in flight is finished on the wire first; meanwhile it goes on with a copy of its queue.
    d->kept_keys = std::make_unique<KeyQueue>(*d->keys);
    d->keys = d->kept_keys.get();
    d->closing = true;
}

std::vector<DeviceId> PollCycle::device_ids() const {
    std::vector<DeviceId> ids;
    for (const auto& d : devices_)
        if (!d->closing) ids.push_back(d->id);
    return ids;
}

PollCycle::Device* PollCycle::find(DeviceId id) const {
    for (const auto& d : devices_)
        if (d->id == id && !d->closing) return d.get();
    return nullptr;
}

LinkState* PollCycle::device_state(DeviceId id) {
    Device* d = find(id);
    return d ? &d->state : nullptr;
}

KeyQueue* PollCycle::device_keys(DeviceId id) {
    Device* d = find(id);
    return d ? d->keys : nullptr;
}

bool PollCycle::lost(DeviceId id) const {
    const Device* d = find(id);
    return d != nullptr && d->lost;
}

bool PollCycle::answered(DeviceId id) const {
    const Device* d = find(id);
    return d != nullptr && d->answered;
}

bool PollCycle::all_lost() const {
    return std::all_of(devices_.begin(), devices_.end(), [](const auto& d) { return d->lost || d->closing; });
}

bool PollCycle::has_work(const Device& d) {
    const KeyQueue& k = *d.keys;
    const auto& bits = k.key_bits();
    // A clock write waits for the wire only on a model with a clock; on the others F9 leaves it set for good.
    const ControllerModel* row = controller_model(d.state.model);
    const bool clock_write = k.rtc_sync() && row != nullptr && row->has_clock();
    return k.key_pending() || k.id_change() || clock_write ||
           (d.state.graphic_mode && (bits[0] | bits[1] | bits[2]));
}

void PollCycle::drop_closing() {
    std::erase_if(devices_, [this](const auto& p) { return p->closing && p.get() != cur_; });
}

// The device for the next turn. The devices take their turns in the order served, each after the one whose
// turn in that order came last, passing over a device judged lost whose retry is not due, or any lost device
// while the lost turns have had their share of the line (when every device is lost, none is passed over).
// Between two such turns a device whose panel has something for the wire may go first, once: so a key never
// waits for more than the turn in progress and its own, and a device that always has work (a key held)
// never keeps the line to itself nor passes over the others for good. A pending settings apply goes first of
// all (the main device's cycle start takes it).
PollCycle::Device* PollCycle::pick_next_device() {
    if (line().apply_settings) return in_order(devices_.front().get());
    const std::size_t n = devices_.size();
    const auto position = [this](const Device* d) {
        const auto at =
            std::find_if(devices_.begin(), devices_.end(), [d](const auto& p) { return p.get() == d; });
        return static_cast<std::size_t>(at - devices_.begin());
    };
    const std::size_t from = position(cur_);
    // The next in order: after the device whose turn in order came last, or after the running one once that
    // device is gone.
    const auto next_in_order = [&]() -> Device* {
        Device* last = find(order_id_);
        const std::size_t base = last != nullptr ? position(last) : from;
        const std::int64_t now = now_ms();
        for (std::size_t k = 1; k <= n; ++k) {
            Device* d = devices_[(base + k) % n].get();
            if (!d->closing && (!d->lost || (now - d->turn_ms >= d->retry_ms && now >= lost_gate_ms_)))
                return d;
        }
        for (std::size_t k = 1; k <= n; ++k)
            if (Device* d = devices_[(base + k) % n].get(); !d->closing) return d;
        return devices_.front().get();
    };
    Device* ordered = next_in_order();
    for (std::size_t k = 1; k < n; ++k) {
        Device* d = devices_[(from + k) % n].get();
        if (d->closing || d->lost || d->worked || !has_work(*d)) continue;
        if (d == ordered) return in_order(d);
        d->worked = true;
        return d;
    }
    // The running device's turn stands for its turn in order when that comes next.
    if (ordered == cur_ && n > 1) {
        order_id_ = cur_->id;
        ordered = next_in_order();
    }
    return in_order(ordered);
}

PollCycle::Device* PollCycle::in_order(Device* d) {
    order_id_ = d->id;
    for (const auto& other : devices_)
        other->worked = false;
    return d;
}

void PollCycle::restart_with_main() {
    held_ = {};
    quiet_next_ = false;
    cur_ = devices_.front().get();
    drop_closing();
}

void PollCycle::next_turn() {
    if (devices_.size() > 1) {
        const std::int64_t now = now_ms();
        turn_ended(now);
        Device* next = pick_next_device();
        drop_closing();
        cur_ = next;
        turn_began_ms_ = now;
        turn_of_lost_ = cur_->lost;
        turn_answered_ = turn_missed_ = false;
        if (cur_->lost) cur_->turn_ms = now;
    }
    s().poll_step = (keys().id_change() || line().apply_settings) ? 0 : 1;
}

void PollCycle::turn_ended(std::int64_t now) {
    // Every device has missed its turn since the last good reply on the line, two of them at least (a lost
    // device passed over has missed its own already; a single device keeps the filter's count): the line is
    // down.
    if (turn_answered_)
        for (const auto& d : devices_)
            d->missed = false;
    else if (turn_missed_)
        cur_->missed = true;
    const bool every_missed = std::all_of(devices_.begin(), devices_.end(),
                                          [](const auto& d) { return d->closing || d->lost || d->missed; });
    const auto missed = std::count_if(devices_.begin(), devices_.end(),
                                      [](const auto& d) { return !d->closing && !d->lost && d->missed; });
    if (every_missed && missed >= 2) line_down();
    // A lost device that stayed silent through its turn: asked half as often from now on, and the others get
    // the line for kLostShareParts - 1 times as long as its turn took before the next lost device's turn.
    // While every device is lost nobody waits for the line.
    if (turn_of_lost_ && cur_->lost && !cur_->closing && !all_lost()) {
        cur_->retry_ms = std::min(cur_->retry_ms * 2, kLostDeviceRetryMaxMs);
        lost_gate_ms_ = now + (kLostShareParts - 1) * (now - turn_began_ms_);
    }
}

void PollCycle::line_down() {
    // The hooks speak for the device whose turn it is: each device is made the turn's for its lost actions.
    Device* const turn = cur_;
    for (const auto& d : devices_) {
        if (d->closing || d->lost) continue;
        cur_ = d.get();
        s().need_ident = true;
        s().caption_base = kDefaultCaption;
        if (observer_) observer_->device_lost(s().dev_id);
        lost_actions();
    }
    cur_ = turn;
}

void PollCycle::revive_lost() {
    const std::int64_t now = now_ms();
    for (const auto& d : devices_) {
        d->retry_ms = kLostDeviceRetryMs;
        d->turn_ms = now - kLostDeviceRetryMs;
    }
    lost_gate_ms_ = 0;
}

// The link supervision after a check, with what a device judged lost means for its turns.
void PollCycle::supervise() {
    switch (judge_link(s())) {
    case Supervision::LinkBack:
        turn_answered_ = true;
        cur_->answered = true;
        if (cur_->lost && all_lost()) revive_lost();
        cur_->lost = false;
        hooks_.link_judged(s(), Supervision::LinkBack);
        break;
    case Supervision::LinkLost:
        turn_missed_ = true;
        if (observer_) observer_->link_lost();
        lost_actions();
        break;
    case Supervision::Missed:
        turn_missed_ = true;
        break;
    }
}

void PollCycle::lost_actions() {
    if (!cur_->lost) {
        cur_->turn_ms = now_ms();
        cur_->retry_ms = kLostDeviceRetryMs;
    }
    cur_->lost = true;
    hooks_.link_judged(s(), Supervision::LinkLost);
}

bool PollCycle::turn_over_at_silence() const {
    return devices_.size() > 1 && !s().reply_ok && s().rx_count == 0;
}

// The line has new settings: every further device identifies afresh at its next turn, with the filter as
// chosen and a status line that names its own address.
void PollCycle::settings_taken() {
    const LinkState& main = line();
    for (const auto& d : devices_) {
        if (d.get() == devices_.front().get() || d->closing) continue;
        LinkState& st = d->state;
        st.need_ident = true;
        st.miss_count = 0;
        st.filter_on = main.filter_on;
        st.status_text = status_text_with_address(main.status_text, st.dev_id);
        d->keys->drop_key();
        hooks_.show_device_status_line(d->id, st.status_text);
    }
}

} // namespace zenir
