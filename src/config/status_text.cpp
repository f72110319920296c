#include "status_text.h"

#include "line_tokens.h"

namespace zenir {

QString compose_status_text(std::uint8_t dev_id, const QString& port, const QString& speed,
                            const QString& parity, const QString& stop_bits) {
    return QStringLiteral("ID=") + QString::number(dev_id) + QStringLiteral(", ") + port +
           QStringLiteral(", BR=") + speed + QStringLiteral(", PA=") + parity + QStringLiteral(", SB=") +
           stop_bits;
}

QString compose_status_text(std::uint8_t dev_id, const QString& port, std::optional<BaudRate> speed,
                            std::optional<Parity> parity, std::optional<StopBits> stop_bits) {
    return compose_status_text(dev_id, port, speed ? speed_text(*speed) : QString(),
                               parity ? parity_text(*parity) : QString(),
                               stop_bits ? stop_bits_text(*stop_bits) : QString());
}

} // namespace zenir
