#pragma once
// Request frames as a master builds them, for the simulator's tests.

#include "rtu.h"

#include <cstdint>
#include <initializer_list>

namespace zenir::sim::test {

inline Frame with_crc(std::initializer_list<std::uint8_t> bytes) {
    Frame f(bytes);
    append_crc(f);
    return f;
}

inline Frame read_input(std::uint8_t addr, int start, int count) {
    return with_crc({addr, 0x04, 0, static_cast<std::uint8_t>(start), 0, static_cast<std::uint8_t>(count)});
}

inline Frame read_holding(std::uint8_t addr, int start, int count) {
    return with_crc({addr, 0x03, 0, static_cast<std::uint8_t>(start), 0, static_cast<std::uint8_t>(count)});
}

inline Frame write_coils(std::uint8_t addr, int start, int count, std::initializer_list<std::uint8_t> data) {
    Frame f;
    f.reserve(9 + data.size());
    for (std::uint8_t b :
         {addr, std::uint8_t{0x0F}, std::uint8_t{0}, static_cast<std::uint8_t>(start), std::uint8_t{0},
          static_cast<std::uint8_t>(count), static_cast<std::uint8_t>(data.size())})
        f.push_back(b);
    for (std::uint8_t b : data)
        f.push_back(b);
    append_crc(f);
    return f;
}

// One key of a character model: one coil with the value 1.
inline Frame key(std::uint8_t addr, int number) {
    return write_coils(addr, 24 + number, 1, {1});
}

// The model-9 key and page write: 24 coils from 24, page request in the high half of the third byte.
inline Frame key_mask(std::uint8_t addr, std::uint32_t mask, int page) {
    return write_coils(addr, 24, 24,
                       {static_cast<std::uint8_t>(mask), static_cast<std::uint8_t>(mask >> 8),
                        static_cast<std::uint8_t>(((page << 4) | ((mask >> 16) & 0x0F)) & 0xFF)});
}

} // namespace zenir::sim::test
