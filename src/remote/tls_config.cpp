/*
 * Builds a TLS configuration in steps that share one reason string. The first step to fail fills
 * it, and each later step runs only while it is empty, so the caller hears of the first failure
 * and not of those that follow from it.
 */
#include "tls_config.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslKey>

namespace zenir {

namespace {

// An empty result can also mean an empty file; only `error`, which must not be null, tells a
// failure apart. At most 1 << 20 bytes (1048576) are read.
QByteArray read_small_file(const QString& path, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, f.errorString());
        return {};
    }
    return f.read(1 << 20);
}

} // namespace

std::optional<QSslConfiguration> tls_configuration(const QString& cert_file, const QString& key_file,
                                                   QString* error) {
    QString why;
    if (!QSslSocket::supportsSsl()) why = QStringLiteral("this system offers no TLS");
    const QByteArray cert_pem = why.isEmpty() ? read_small_file(cert_file, &why) : QByteArray();
    const QByteArray key_pem = why.isEmpty() ? read_small_file(key_file, &why) : QByteArray();
    QList<QSslCertificate> chain;
    QSslKey key;
    if (why.isEmpty()) {
        chain = QSslCertificate::fromData(cert_pem, QSsl::Pem);
        if (chain.isEmpty()) why = QStringLiteral("%1 holds no PEM certificate").arg(cert_file);
    }
    if (why.isEmpty()) {
        // QSslKey must be told the algorithm and is null when the data does not fit it, so each
        // kind is tried in turn.
        for (const QSsl::KeyAlgorithm algorithm : {QSsl::Rsa, QSsl::Ec}) {
            key = QSslKey(key_pem, algorithm, QSsl::Pem);
            if (!key.isNull()) break;
        }
        if (key.isNull())
            why = QStringLiteral("%1 holds no PEM private key that is not encrypted").arg(key_file);
    }
    if (!why.isEmpty()) {
        if (error) *error = why;
        return std::nullopt;
    }
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificateChain(chain);
    configuration.setPrivateKey(key);
    // Browsers are not asked for a certificate of their own.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    return configuration;
}

} // namespace zenir
