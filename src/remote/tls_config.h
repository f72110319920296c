#pragma once
// The certificate and private key of an encrypted service (HTTPS and WSS), read from PEM files.

#include <QSslConfiguration>
#include <optional>

namespace zenir {

// The server's TLS configuration from a certificate (the server's first, then its chain) and its private key
// (RSA or EC, not encrypted); nullopt with the reason when a file cannot be read or holds neither.
std::optional<QSslConfiguration> tls_configuration(const QString& cert_file, const QString& key_file,
                                                   QString* error);

} // namespace zenir
