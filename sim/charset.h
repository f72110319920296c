#pragma once
// Character set of the controllers' displays: ASCII, Cyrillic in the upper half as in code page 1251,
// and a few special symbols in codes 0x01-0x07.

#include <cstdint>
#include <string>
#include <string_view>

namespace zenir::sim {

// Special symbol codes of the controllers.
inline constexpr std::uint8_t kArrowRight = 0x01;
inline constexpr std::uint8_t kArrowLeft = 0x02;
inline constexpr std::uint8_t kArrowUp = 0x03;
inline constexpr std::uint8_t kArrowDown = 0x04;
inline constexpr std::uint8_t kFullBlock = 0x05;
inline constexpr std::uint8_t kBell = 0x06;
inline constexpr std::uint8_t kMarker = 0x07;

// Code of one Unicode code point, or '?' when the controllers have no such character.
std::uint8_t controller_code(char32_t cp);

// Converts UTF-8 text to controller codes, one byte per code point. Malformed UTF-8 bytes become '?'.
std::string to_controller_charset(std::string_view utf8);
std::string to_controller_charset(std::u8string_view utf8);

} // namespace zenir::sim
