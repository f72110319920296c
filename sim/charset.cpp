/*
 * Turns UTF-8 text into the one-byte codes that the controllers' displays use. The converter puts
 * each code point together from its lead and continuation bytes and passes it to the lookup, which
 * tries ASCII, the Cyrillic letters, the table and last the special symbols. Both stages fall back
 * to '?', so bad or foreign text never stops a conversion.
 */
#include "charset.h"

#include <array>

namespace zenir::sim {
namespace {

// Upper half 0xA0-0xBF of code page 1251 (0xC0-0xFF are the 64 letters А-я in order).
constexpr std::array<char32_t, 32> kCp1251A0 = {
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404,
    0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5,
    0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

} // namespace

std::uint8_t controller_code(char32_t cp) {
    if (cp >= 0x20 && cp <= 0x7F) return static_cast<std::uint8_t>(cp);
    if (cp >= 0x0410 && cp <= 0x044F) return static_cast<std::uint8_t>(0xC0 + (cp - 0x0410));
    // The index is the offset from 0xA0: 0x0401 stands at index 8 and gets code 0xA8.
    for (std::size_t i = 0; i < kCp1251A0.size(); ++i)
        if (kCp1251A0[i] == cp) return static_cast<std::uint8_t>(0xA0 + i);
    switch (cp) {
    case 0x2192:
        return kArrowRight; // →
    case 0x2190:
        return kArrowLeft; // ←
    case 0x2191:
        return kArrowUp; // ↑
    case 0x2193:
        return kArrowDown; // ↓
    case 0x2588:
        return kFullBlock; // █
    case 0x1F514:
        return kBell; // bell
    case 0x25B6:      // ▶
    case 0x25BA:
        return kMarker; // ►
    default:
        return '?';
    }
}

std::string to_controller_charset(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto b0 = static_cast<unsigned char>(utf8[i]);
        int extra = 0;
        char32_t cp = 0;
        if (b0 < 0x80) {
            cp = b0;
        } else if ((b0 & 0xE0) == 0xC0) {
            // The lead byte keeps only its payload bits: D0 90 starts as 0x10, becomes 0x0410 with
            // the second byte, and so maps to 0xC0.
            extra = 1, cp = b0 & 0x1F;
        } else if ((b0 & 0xF0) == 0xE0) {
            extra = 2, cp = b0 & 0x0F;
        } else if ((b0 & 0xF8) == 0xF0) {
            extra = 3, cp = b0 & 0x07;
        } else {
            out.push_back('?');
            ++i;
            continue;
        }
        // Tested before the loop reads ahead, so a sequence cut off by the end of the text is not
        // read past it.
        bool ok = i + extra < utf8.size();
        for (int k = 1; ok && k <= extra; ++k) {
            const auto b = static_cast<unsigned char>(utf8[i + k]);
            if ((b & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (b & 0x3F);
        }
        if (!ok) {
            out.push_back('?');
            // Only the lead byte is given up, so a good character right behind it survives: E2 41
            // gives '?' and then 'A'.
            ++i;
            continue;
        }
        out.push_back(static_cast<char>(controller_code(cp)));
        i += 1 + extra;
    }
    return out;
}

std::string to_controller_charset(std::u8string_view utf8) {
    return to_controller_charset(std::string_view(reinterpret_cast<const char*>(utf8.data()), utf8.size()));
}

} // namespace zenir::sim
