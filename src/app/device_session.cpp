#include "device_session.h"

#include <utility>

namespace zenir {

DeviceSession::DeviceSession(PollCycle& cycle, DeviceId id, QObject* parent)
    : QObject(parent), cycle_(cycle), id_(id) {
    renderer_.on_publish = [this](const QImage& picture) { emit display_changed(picture); };
}

std::uint8_t DeviceSession::address() const {
    const KeyQueue* keys = cycle_.device_keys(id_);
    if (keys != nullptr && keys->id_change()) return keys->next_dev_id();
    return state().dev_id;
}

void DeviceSession::tell_lost() {
    emit link_lost();
    if (is_main() || no_answer_told_ || cycle_.answered(id_)) return;
    no_answer_told_ = true;
    emit no_answer(kNoAnswerText.arg(state().dev_id));
}

void DeviceSession::tell_back() {
    emit link_back();
    if (!std::exchange(no_answer_told_, false)) return;
    emit no_answer(QString());
}

} // namespace zenir
