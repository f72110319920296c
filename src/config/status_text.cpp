/*
 * Builds the status line's text: the overload taking settings turns each into its text, or an
 * empty one, and passes them to the overload taking texts, unless the port parses as a network
 * entry, which gets a shorter form.
 */
#include "status_text.h"

#include "line_tokens.h"
#include "network_entry.h"

namespace zenir {

QString compose_status_text(std::uint8_t dev_id, const QString& port, const QString& speed,
                            const QString& parity, const QString& stop_bits) {
    // The byte is promoted to int, so address 17 appears as "17", not as a character.
    return QStringLiteral("ID=") + QString::number(dev_id) + QStringLiteral(", ") + port +
           QStringLiteral(", BR=") + speed + QStringLiteral(", PA=") + parity + QStringLiteral(", SB=") +
           stop_bits;
}

QString compose_status_text(std::uint8_t dev_id, const QString& port, std::optional<BaudRate> speed,
                            std::optional<Parity> parity, std::optional<StopBits> stop_bits) {
    // A network link has no line settings: the kind of link, host and port stand in their place.
    if (const auto net = parse_network_entry(port)) {
        return QStringLiteral("ID=") + QString::number(dev_id) + QStringLiteral(", ") + net->protocol() +
               QLatin1Char(' ') + net->endpoint();
    }
    // The QString arguments select the other overload.
    return compose_status_text(dev_id, port, speed ? speed_text(*speed) : QString(),
                               parity ? parity_text(*parity) : QString(),
                               stop_bits ? stop_bits_text(*stop_bits) : QString());
}

} // namespace zenir
