#pragma once
// CRC-16/MODBUS (reflected 0xA001, start 0xFFFF, no final XOR), byte-wise with split low/high tables.

#include <cstddef>
#include <cstdint>

namespace zenir {

// CRC of n bytes; the low byte goes first on the wire.
std::uint16_t crc16_modbus(const std::uint8_t* data, std::size_t n);

// Computes the CRC over bytes 0..n-1 of frame and stores its low byte at frame[n], its high byte at
// frame[n+1]. The caller guarantees room for n + 2 bytes.
void CRC_Calc(std::uint8_t* frame, std::size_t n);

} // namespace zenir
