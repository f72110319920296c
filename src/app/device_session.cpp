#include "device_session.h"

#include <utility>

namespace zenir {

DeviceSession::DeviceSession(PollCycle& cycle, DeviceId id, QObject* parent)
    : QObject(parent), cycle_(cycle), id_(id) {
    panel_.address = state().dev_id;
    // Until its device is identified the panel shows the lost-link frame over its display.
    panel_.lost_frame = true;
    renderer_.on_publish = [this](const QImage& picture) {
        panel_.display = picture;
        changed();
    };
}

std::uint8_t DeviceSession::address() const {
    const KeyQueue* keys = cycle_.device_keys(id_);
    if (keys != nullptr && keys->id_change()) return keys->next_dev_id();
    return state().dev_id;
}

void DeviceSession::tell_identified(std::uint8_t model) {
    panel_.address = state().dev_id;
    panel_.identified = true;
    panel_.model = model;
    ++panel_.identifications;
    // The layout switches before the fresh display is drawn on it.
    changed();
    renderer_.identified(model);
    renderer_.load_symbols();
}

void DeviceSession::tell_lost() {
    emit link_lost();
    const bool told = !is_main() && !no_answer_told_ && !cycle_.answered(id_);
    if (panel_.lost_frame && !told) return;
    panel_.lost_frame = true;
    if (told) {
        no_answer_told_ = true;
        panel_.standing_status = kNoAnswerText.arg(state().dev_id);
    }
    changed();
}

void DeviceSession::tell_back() {
    const bool untold = std::exchange(no_answer_told_, false);
    if (!panel_.lost_frame && !untold) return;
    panel_.lost_frame = false;
    if (untold) panel_.standing_status.clear();
    changed();
}

void DeviceSession::tell_caption(const QString& caption) {
    if (caption == panel_.caption && panel_.address == state().dev_id) return;
    panel_.caption = caption;
    panel_.address = state().dev_id;
    changed();
}

void DeviceSession::tell_slave_line(const QString& text, bool visible) {
    if (text == panel_.slave_line && visible == panel_.slave_line_visible) return;
    panel_.slave_line = text;
    panel_.slave_line_visible = visible;
    changed();
}

void DeviceSession::tell_device_clock(const QString& date, const QString& time) {
    set_clock(panel_.device_date, panel_.device_time, date, time);
}

void DeviceSession::tell_status(const QString& text) {
    panel_.status_text = text;
    ++panel_.status_told;
    changed();
}

void DeviceSession::tell_pc_clock(const QString& date, const QString& time) {
    set_clock(panel_.pc_date, panel_.pc_time, date, time);
}

void DeviceSession::set_clock(QString& date, QString& time, const QString& new_date,
                              const QString& new_time) {
    if (date == new_date && time == new_time) return;
    date = new_date;
    time = new_time;
    changed();
}

} // namespace zenir
