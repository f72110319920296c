#pragma once
// The picture the display must show for a simulated device: the program's own display renderer fed with
// the replies an in-process copy of the device gives to the program's requests.

#include "device.h"

#include <QImage>
#include <cstdint>
#include <vector>

namespace zenir::e2e {

// The device first takes the writes among `replay` (requests as the program sent them, e.g. from the
// simulator's log: key coils, the clock); then the renderer draws after identification and one display read
// (models 1-8, 10), or after the page transfer up to the first full drawing with page 10 (model 9, in the
// exclusive-or view or, with text_only, the text-only view).
QImage expected_display(const sim::DeviceConfig& device,
                        const std::vector<std::vector<std::uint8_t>>& replay = {}, bool text_only = false);

} // namespace zenir::e2e
