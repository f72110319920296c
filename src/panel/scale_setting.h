#pragma once
// The panel's scale as the user chose it, kept per user beside the user's settings (zenir-screen.ini in the
// user's configuration folder), never in "config"; without a choice, the step nearest to the screen's scale.

namespace zenir {

// The scale to start with: the remembered choice, or the step nearest to the primary screen's logical
// resolution (96 dpi = 100 %).
int initial_scale();
// Remembers a choice for the next start.
void remember_scale(int percent);

} // namespace zenir
