#pragma once
// status_text, the one-line connection summary of the status line:
// "ID=<address>, <PORT>, BR=<speed>, PA=<parity>, SB=<stop bits>".

#include "com_port.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace zenir {

// From the five parts as texts; a part left empty stays empty (", PA=" then follows "BR=" directly).
QString compose_status_text(std::uint8_t dev_id, const QString& port, const QString& speed,
                            const QString& parity, const QString& stop_bits);

// From settings; a setting that is absent (a token that matched nothing) leaves its part empty. For a network
// entry: "ID=<address>, RTU/TCP <HOST>:<PORT>" or "ID=<address>, Modbus TCP <HOST>:<PORT>".
QString compose_status_text(std::uint8_t dev_id, const QString& port, std::optional<BaudRate> speed,
                            std::optional<Parity> parity, std::optional<StopBits> stop_bits);

} // namespace zenir
