/*
 * Decides from two header fields whether a request is meant for this server. Both checks split a
 * field into host and port with split_host and treat a missing port as the scheme's default, 443
 * or 80. The Host check compares the result with the port, names and address fixed at
 * construction; the Origin check compares only with the Host field, so it means something only
 * after that Host has been allowed.
 */
#include "served_origin.h"

#include <QHostAddress>

namespace zenir {

namespace {

struct HostPort {
    QString host;  // lower case, IPv6 without brackets
    int port = -1; // -1: none given
    bool ok = false;
};

// Returns with ok false for anything malformed. "[::1]:8080" gives host "::1" and port 8080;
// "panel" gives port -1; "panel:" is refused, and so is a bare "::1", whose first colon leaves the
// host empty.
HostPort split_host(QByteArrayView field) {
    HostPort hp;
    QString text = QString::fromLatin1(field).toLower();
    QString port_text;
    if (text.startsWith(QLatin1Char('['))) {
        const auto close = text.indexOf(QLatin1Char(']'));
        if (close < 0) return hp;
        hp.host = text.mid(1, close - 1);
        const QString rest = text.mid(close + 1);
        if (!rest.isEmpty() && !rest.startsWith(QLatin1Char(':'))) return hp;
        port_text = rest.mid(1);
        if (rest.startsWith(QLatin1Char(':')) && port_text.isEmpty()) return hp;
    } else {
        const auto colon = text.indexOf(QLatin1Char(':'));
        hp.host = colon < 0 ? text : text.left(colon);
        if (colon >= 0) {
            port_text = text.mid(colon + 1);
            if (port_text.isEmpty()) return hp;
        }
    }
    if (hp.host.isEmpty()) return hp;
    if (!port_text.isEmpty()) {
        bool ok = false;
        hp.port = port_text.toInt(&ok);
        if (!ok || hp.port <= 0 || hp.port > 65535 || port_text.startsWith(QLatin1Char('+'))) return hp;
    }
    hp.ok = true;
    return hp;
}

bool is_wildcard(const QString& address) {
    const QHostAddress a(address);
    return a == QHostAddress::AnyIPv4 || a == QHostAddress::AnyIPv6 || a == QHostAddress::Any;
}

} // namespace

// The address goes through QHostAddress so that its spelling matches the literals compared with it
// later, and the names are lowered because split_host lowers the host.
ServedOrigin::ServedOrigin(QString address, quint16 port, QStringList names, bool tls)
    : address_(QHostAddress(address).toString().toLower()), port_(port), names_(std::move(names)), tls_(tls) {
    for (QString& n : names_)
        n = n.toLower();
}

bool ServedOrigin::host_allowed(QByteArrayView field) const {
    const HostPort hp = split_host(field);
    if (!hp.ok) return false;
    const int default_port = tls_ ? 443 : 80;
    // Served on 8080 without TLS, a Host of "panel" counts as port 80 and is refused even if the
    // name is listed.
    if ((hp.port < 0 ? default_port : hp.port) != port_) return false;
    if (hp.host == QLatin1String("localhost") || names_.contains(hp.host)) return true;
    const QHostAddress literal(hp.host);
    if (literal.isNull()) return false; // a name nobody listed: maybe one pointed here from elsewhere
    if (literal.isLoopback()) return true;
    if (QHostAddress(address_).isLoopback()) return false;
    // Listening on every address, any of this machine's addresses may be named; a name is what a rebinding
    // page would use, and those were refused above.
    return is_wildcard(address_) || literal.toString().toLower() == address_;
}

bool ServedOrigin::origin_allowed(QByteArrayView origin, QByteArrayView host) const {
    const QByteArrayView scheme = tls_ ? QByteArrayView("https://") : QByteArrayView("http://");
    if (!origin.startsWith(scheme)) return false;
    const QByteArrayView origin_host = origin.sliced(scheme.size());
    if (origin_host.compare(host, Qt::CaseInsensitive) == 0) return true;
    // The default port may be left out of either.
    const HostPort a = split_host(origin_host), b = split_host(host);
    const int default_port = tls_ ? 443 : 80;
    return a.ok && b.ok && a.host == b.host &&
           (a.port < 0 ? default_port : a.port) == (b.port < 0 ? default_port : b.port);
}

} // namespace zenir
