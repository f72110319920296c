/*
 * Builds and checks Modbus RTU frames; replies get their CRC from the same routine that verifies
 * received frames.
 */
#include "rtu.h"

namespace zenir::sim {

std::uint16_t rtu_crc(const std::uint8_t* data, std::size_t n) {
    std::uint16_t crc = 0xFFFF;
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= data[i];
        // Bits go low end first, hence the right shift and the reversed polynomial 0xA001.
        for (int b = 0; b < 8; ++b)
            crc = (crc & 1u) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001u) : crc >> 1;
    }
    return crc;
}

void append_crc(Frame& frame) {
    const std::uint16_t crc = rtu_crc(frame.data(), frame.size());
    frame.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    frame.push_back(static_cast<std::uint8_t>(crc >> 8));
}

bool crc_ok(const std::uint8_t* data, std::size_t n) {
    // Address, function and CRC take four bytes; this also keeps n - 2 from wrapping.
    if (n < 4) return false;
    const std::uint16_t crc = rtu_crc(data, n - 2);
    return data[n - 2] == (crc & 0xFF) && data[n - 1] == (crc >> 8);
}

std::optional<std::size_t> request_length(const std::uint8_t* data, std::size_t n) {
    if (n < 2) return std::nullopt;
    switch (data[1]) {
    case 0x01:
    case 0x02:
    case 0x03:
    case 0x04:
    case 0x05:
    case 0x06:
        return 8;
    case 0x0F:
    case 0x10:
        if (n < 7) return std::nullopt;
        // Seven bytes up to the byte count, the data, then two of CRC: a count of 4 gives 13.
        return 9 + static_cast<std::size_t>(data[6]);
    default:
        return 0;
    }
}

Frame exception_reply(std::uint8_t address, std::uint8_t function, std::uint8_t code) {
    // The high bit marks the exception: function 0x03 returns as 0x83.
    Frame f{address, static_cast<std::uint8_t>(function | 0x80), code};
    append_crc(f);
    return f;
}

} // namespace zenir::sim
