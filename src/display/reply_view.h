#pragma once
// A reply as the display reads it: the bytes of a frame taken in from the line, address first. The display
// reads its data straight from the frame, without a copy.

#include <cstdint>
#include <span>

namespace zenir {

using ReplyView = std::span<const std::uint8_t>;

} // namespace zenir
