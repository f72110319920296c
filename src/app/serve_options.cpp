/*
 * Checks the values given for serving: splits and normalizes the address to serve at, and tests
 * host names and loopback addresses.
 */
#include "serve_options.h"

#include <QHostAddress>
#include <QRegularExpression>

namespace zenir {

std::optional<ServeAddress> parse_serve_address(const QString& text) {
    QString address = QStringLiteral("127.0.0.1");
    QString port_text = text;
    // The last colon splits off the port, so [::1]:8080 gives [::1] and 8080; without a colon the
    // whole text is the port.
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon >= 0) {
        address = text.left(colon);
        port_text = text.mid(colon + 1);
        if (address.startsWith(QLatin1Char('[')) && address.endsWith(QLatin1Char(']'))) {
            address = address.mid(1, address.size() - 2);
            if (!address.contains(QLatin1Char(':'))) return std::nullopt; // brackets hold IPv6 only
        } else if (address.contains(QLatin1Char(':'))) {
            return std::nullopt; // IPv6 goes in brackets
        }
        const QHostAddress host(address);
        // A host name, or the empty address of :8080, is null here; fe80::1%eth0 is refused for
        // its scope.
        if (host.isNull() || !host.scopeId().isEmpty()) return std::nullopt;
        address = host.toString();
    }
    bool ok = false;
    const int port = port_text.toInt(&ok);
    // toInt() accepts a leading plus sign, so it is refused separately.
    if (!ok || port_text.startsWith(QLatin1Char('+')) || port < 0 || port > 65535) return std::nullopt;
    return ServeAddress{address, static_cast<quint16>(port)};
}

bool is_host_name(const QString& text) {
    // One character at each end and up to 251 between them make the limit of 253.
    static const QRegularExpression form(
        QStringLiteral(R"(^[A-Za-z0-9]([A-Za-z0-9.-]{0,251}[A-Za-z0-9])?$)"));
    return form.match(text).hasMatch() && !text.contains(QStringLiteral(".."));
}

bool is_loopback_address(const QString& address) {
    return QHostAddress(address).isLoopback();
}

} // namespace zenir
