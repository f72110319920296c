#pragma once
// Modbus RTU framing on the slave side: CRC, request length, reply and exception frames.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace zenir::sim {

using Frame = std::vector<std::uint8_t>;

// CRC-16/MODBUS computed bit by bit: the controller's own implementation, independent of the master's tables.
std::uint16_t rtu_crc(const std::uint8_t* data, std::size_t n);

// Appends the CRC, low byte first.
void append_crc(Frame& frame);

// True when the last two bytes of the frame are the CRC of the bytes before them.
bool crc_ok(const std::uint8_t* data, std::size_t n);

// Length of the request that starts at data, known from its function code once enough bytes are there:
// nullopt while more bytes are needed to tell, 0 when the function code gives no length.
std::optional<std::size_t> request_length(const std::uint8_t* data, std::size_t n);

// Exception reply: address, function | 0x80, code, CRC.
Frame exception_reply(std::uint8_t address, std::uint8_t function, std::uint8_t code);

// Modbus exception codes used by the controllers.
inline constexpr std::uint8_t kIllegalFunction = 0x01;
inline constexpr std::uint8_t kIllegalAddress = 0x02;
inline constexpr std::uint8_t kIllegalValue = 0x03;

} // namespace zenir::sim
