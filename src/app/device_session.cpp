/*
 * Turns what the line reports into edits of one PanelState and signals the result. The tell_
 * methods pass their edits to update(), which compares the state before and after and emits only
 * on a difference; a published picture skips that comparison. Poll state is not kept here but
 * looked up in the cycle by id at each use.
 */
#include "device_session.h"

#include "panel_events.h"

#include <utility>

namespace zenir {

DeviceSession::DeviceSession(PollCycle& cycle, DeviceId id, QObject* parent)
    : QObject(parent), cycle_(cycle), id_(id) {
    panel_.address = state().dev_id;
    // Until its device is identified the panel shows the lost-link frame over its display.
    panel_.lost_frame = true;
    // Set here because make_device() later moves this callback into a wrapper of its own.
    renderer_.on_publish = [this](const QImage& picture) {
        panel_.display = picture;
        changed();
    };
}

std::uint8_t DeviceSession::address() const {
    const KeyQueue* keys = cycle_.device_keys(id_);
    // With 5 polled and a change to 9 waiting this gives 9, so address_in_use() already finds 9
    // taken.
    if (keys != nullptr && keys->id_change()) return keys->next_dev_id();
    return state().dev_id;
}

template <class F> void DeviceSession::update(F&& change) {
    const PanelState before = panel_;
    change(panel_);
    if (panel_ != before) changed();
}

void DeviceSession::tell_identification(const Identification& id) {
    // The layout switches before the fresh display is drawn on it.
    update([&](PanelState& p) { show_identification(p, state(), id); });
    if (id.model == nullptr) return;
    renderer_.identified(state().model);
    renderer_.load_symbols();
}

void DeviceSession::tell_supervision(Supervision verdict) {
    if (verdict == Supervision::LinkLost) emit link_lost();
    update([&](PanelState& p) {
        show_supervision(p, state(), verdict);
        // A further device that has not answered since its address was taken says so while it is lost.
        if (verdict == Supervision::LinkLost && !is_main() && !no_answer_told_ && !cycle_.answered(id_)) {
            no_answer_told_ = true;
            p.standing_status = kNoAnswerText.arg(state().dev_id);
        }
        // The exchange resets the flag for the next loss, and the standing text is cleared only if
        // the no-answer text was put there.
        if (verdict == Supervision::LinkBack && std::exchange(no_answer_told_, false))
            p.standing_status.clear();
    });
}

void DeviceSession::tell_caption(const QString& caption) {
    update([&](PanelState& p) {
        p.caption = caption;
        // Taken along with the caption, since address_taken() reports a new address through this
        // call.
        p.address = state().dev_id;
    });
}

void DeviceSession::tell_slave_line(const QString& text, bool visible) {
    update([&](PanelState& p) {
        p.slave_line = text;
        p.slave_line_visible = visible;
    });
}

void DeviceSession::tell_device_clock(const QString& date, const QString& time) {
    update([&](PanelState& p) {
        p.device_date = date;
        p.device_time = time;
    });
}

void DeviceSession::tell_status(const QString& text) {
    update([&](PanelState& p) {
        p.status_text = text;
        // Counts each telling, so a text repeated word for word still differs from no news.
        ++p.status_told;
    });
}

void DeviceSession::tell_pc_clock(const QString& date, const QString& time) {
    update([&](PanelState& p) {
        p.pc_date = date;
        p.pc_time = time;
    });
}

} // namespace zenir
