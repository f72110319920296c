#pragma once
// The panel's scale to start with: the user's remembered choice (kept by the settings store, never in
// "config"), or without one the step nearest to the screen's scale.

namespace zenir {

// The remembered choice when it is a valid step, otherwise the step nearest to the primary screen's logical
// resolution (96 dpi = 100 %).
int initial_scale(int remembered);

} // namespace zenir
