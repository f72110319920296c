/*
 * Computes the CRC with one table lookup per byte: both 256-entry tables are built at compile
 * time, and the running value is kept as separate low and high bytes until the end.
 */
#include "crc.h"

#include <array>

namespace zenir {
namespace {

struct CrcTables {
    std::array<std::uint8_t, 256> lo{};
    std::array<std::uint8_t, 256> hi{};
};

constexpr CrcTables make_tables() {
    CrcTables t;
    for (unsigned i = 0; i < 256; ++i) {
        unsigned crc = i;
        for (int b = 0; b < 8; ++b)
            crc = (crc & 1u) ? (crc >> 1) ^ 0xA001u : crc >> 1;
        t.lo[i] = static_cast<std::uint8_t>(crc & 0xFFu);
        t.hi[i] = static_cast<std::uint8_t>(crc >> 8);
    }
    return t;
}

constexpr CrcTables kTables = make_tables();

} // namespace

std::uint16_t crc16_modbus(const std::uint8_t* data, std::size_t n) {
    std::uint8_t l = 0xFF, h = 0xFF;
    for (std::size_t k = 0; k < n; ++k) {
        const std::uint8_t i = data[k] ^ l;
        // The new low byte needs the old h, so h is replaced only afterwards. With n = 0 the loop
        // is skipped and the result is 0xFFFF.
        l = kTables.lo[i] ^ h;
        h = kTables.hi[i];
    }
    return static_cast<std::uint16_t>(l | (h << 8));
}

void CRC_Calc(std::uint8_t* frame, std::size_t n) {
    const std::uint16_t crc = crc16_modbus(frame, n);
    frame[n] = static_cast<std::uint8_t>(crc & 0xFF);
    frame[n + 1] = static_cast<std::uint8_t>(crc >> 8);
}

} // namespace zenir
