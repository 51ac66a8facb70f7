/*
 * Extends the process-wide default TLS configuration with the certificates of a PEM file. Both
 * checks come before any change, so a failed call leaves the default as it was.
 */
#include "platform/net/tls_trust.h"

#include <QtCore/QFileInfo>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslConfiguration>

namespace platform {

bool TlsTrust::trustCertificatesIn(const QString &file, QString *error) {
    if (!QFileInfo(file).isReadable()) {
        if (error) *error = QStringLiteral("Datoteka certifikata %1 ne postoji ili se ne može čitati.").arg(file);
        return false;
    }
    // FixedString takes the path literally, so a name such as "ca[1].pem" is not read as a
    // pattern.
    const QList<QSslCertificate> certificates =
        QSslCertificate::fromPath(file, QSsl::Pem, QSslCertificate::PatternSyntax::FixedString);
    if (certificates.isEmpty()) {
        if (error) *error = QStringLiteral("Datoteka %1 ne sadrži nijedan certifikat (PEM).").arg(file);
        return false;
    }
    // Works on a copy of the default, which keeps its other settings. Certificates already listed
    // are skipped, so loading the same file twice adds nothing.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // The system's authorities stay trusted beside the added ones.
    QList<QSslCertificate> trusted = configuration.caCertificates();
    for (const QSslCertificate &c : QSslConfiguration::systemCaCertificates())
        if (!trusted.contains(c)) trusted.push_back(c);
    for (const QSslCertificate &c : certificates)
        if (!trusted.contains(c)) trusted.push_back(c);
    configuration.setCaCertificates(trusted);
    QSslConfiguration::setDefaultConfiguration(configuration);
    return true;
}

}  // namespace platform
