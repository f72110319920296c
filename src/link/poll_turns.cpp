// The devices of the line and their turns: which device the poll cycle serves next, a lost device's
// once-a-second retry, devices added and forgotten, and what new settings mean for the further devices.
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

bool PollCycle::all_lost() const {
    return std::all_of(devices_.begin(), devices_.end(), [](const auto& d) { return d->lost || d->closing; });
}

bool PollCycle::has_work(const Device& d) {
    const KeyQueue& k = *d.keys;
    const auto& bits = k.key_bits();
    return k.key_pending() || k.id_change() || k.rtc_sync() ||
           (d.state.graphic_mode && (bits[0] | bits[1] | bits[2]));
}

void PollCycle::drop_closing() {
    std::erase_if(devices_, [this](const auto& p) { return p->closing && p.get() != cur_; });
}

// The device after the running one in the order served, with these preferences: a pending settings apply
// goes first (the main device's cycle start takes it); then a device whose panel has something for the wire
// (not the one just served, so that keys never keep the others waiting); then the next in turn, passing over
// a device judged lost that was asked less than a second ago. When every device is lost, none is passed over.
PollCycle::Device* PollCycle::pick_next_device() {
    if (line().apply_settings) return devices_.front().get();
    const std::size_t n = devices_.size();
    const auto at =
        std::find_if(devices_.begin(), devices_.end(), [this](const auto& p) { return p.get() == cur_; });
    const std::size_t from = static_cast<std::size_t>(at - devices_.begin());
    const auto nth = [&](std::size_t k) { return devices_[(from + k) % n].get(); };
    for (std::size_t k = 1; k < n; ++k)
        if (Device* d = nth(k); !d->closing && !d->lost && has_work(*d)) return d;
    const std::int64_t now = now_ms();
    for (std::size_t k = 1; k <= n; ++k) {
        Device* d = nth(k);
        if (!d->closing && (!d->lost || now - d->turn_ms >= kLostDeviceRetryMs)) return d;
    }
    for (std::size_t k = 1; k <= n; ++k)
        if (!nth(k)->closing) return nth(k);
    return devices_.front().get();
}

void PollCycle::restart_with_main() {
    cur_ = devices_.front().get();
    drop_closing();
}

void PollCycle::next_turn() {
    if (devices_.size() > 1) {
        Device* next = pick_next_device();
        drop_closing();
        cur_ = next;
        if (cur_->lost) cur_->turn_ms = now_ms();
    }
    s().poll_step = (keys().id_change() || line().apply_settings) ? 0 : 1;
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
