#pragma once
// Which requests are meant for the panels served here. A page on another site may make a browser on the
// plant network send requests here (its own, or through a name it points at this address: DNS rebinding):
// a request is answered only when its Host is the address served, a name the user listed, or this machine
// under a loopback name or address, with the port served; the live connection is opened only for a page of
// that same origin.

#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace zenir {

class ServedOrigin {
public:
    // `address`: the address listened on (127.0.0.1, 0.0.0.0, ::, a host's address); `names`: further host
    // names the user allows; `tls`: served as https.
    ServedOrigin(QString address, quint16 port, QStringList names, bool tls);

    // The Host field names this server.
    bool host_allowed(QByteArrayView host) const;
    // The Origin field of a WebSocket upgrade is this server's own page at `host` (already allowed).
    bool origin_allowed(QByteArrayView origin, QByteArrayView host) const;

private:
    QString address_;
    quint16 port_;
    QStringList names_;
    bool tls_;
};

} // namespace zenir
