#pragma once
// How many controllers of one line the program shows, each in a panel of its own: the main panel and at most
// fifteen further ones.

namespace zenir {

inline constexpr int kMaxPanels = 16;
inline constexpr int kMaxFurtherPanels = kMaxPanels - 1;

} // namespace zenir
