#include "device_session.h"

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

} // namespace zenir
