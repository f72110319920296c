#pragma once
// --serve and the options that go with it: the panels served to browsers beside the windows (or with
// --headless, without any), where they are served, who may watch without a token, and the certificate of an
// encrypted service.

#include <QString>
#include <QStringList>
#include <optional>

namespace zenir {

struct ServeOptions {
    bool requested = false;                        // --serve [ADDR:]PORT
    QString address = QStringLiteral("127.0.0.1"); // loopback unless an address is given
    quint16 port = 0;
    bool open_view = false; // --serve-open-view: anyone who reaches the page may watch
    QStringList names;      // --serve-name NAME: further host names the page is reached by
    QString tls_cert;       // --tls-cert FILE
    QString tls_key;        // --tls-key FILE
    bool tls() const { return !tls_cert.isEmpty(); }
};

// Where to serve: "PORT", "IPV4:PORT" or "[IPV6]:PORT", the port 0..65535 (0: a free one, printed at the
// start) and the address a numeric one.
struct ServeAddress {
    QString address;
    quint16 port;
};
std::optional<ServeAddress> parse_serve_address(const QString& text);

// A host name for the Host field: letters, digits, '-' and '.', at most 253 characters.
bool is_host_name(const QString& text);

// Whether `address` reaches only this machine (127.0.0.0/8, ::1).
bool is_loopback_address(const QString& address);

} // namespace zenir
