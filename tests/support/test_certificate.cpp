#include "support/test_certificate.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslKey>
#include <QtNetwork/QSslSocket>

namespace testsupport {

namespace {

const QByteArray kCertificate = R"(-----BEGIN CERTIFICATE-----
MIIBmzCCAUGgAwIBAgIUNIhBibtar5tHI9NinOmZ6MFdSYUwCgYIKoZIzj0EAwIw
FDESMBAGA1UEAwwJMTI3LjAuMC4xMCAXDTI2MTIxNTA1NTc1NFoYDzIxMjYxMTIx
MDU1NzU0WjAUMRIwEAYDVQQDDAkxMjcuMC4wLjEwWTATBgcqhkjOPQIBBggqhkjO
PQMBBwNCAAQcEmjZadravfWTXTQPUQD8XXhFWZ4aoRwMuOGd0MpKG5IvKYk3WW4A
dKR5p0EiIMAno09a5fFrd5zXOuVuxUFUo28wbTAdBgNVHQ4EFgQUrgT8fA7+Y4gR
bhr6c60W3eEG+ikwHwYDVR0jBBgwFoAUrgT8fA7+Y4gRbhr6c60W3eEG+ikwGgYD
VR0RBBMwEYcEfwAAAYIJbG9jYWxob3N0MA8GA1UdEwEB/wQFMAMBAf8wCgYIKoZI
zj0EAwIDSAAwRQIgTy6LfHotvrV4hUWw1caa1GpIVi3Qd4rmjas89QNeQXUCIQDH
iKernPegPUnUU8Bo0l02GjT+YxOOngUKRPbK9oqabg==
-----END CERTIFICATE-----
)";
const QByteArray kKey = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQg/AA7xERfjU+/dweJ
Is7Dq/64oxDMShUNaCUnLakIO/qhRANCAAQcEmjZadravfWTXTQPUQD8XXhFWZ4a
oRwMuOGd0MpKG5IvKYk3WW4AdKR5p0EiIMAno09a5fFrd5zXOuVuxUFU
-----END PRIVATE KEY-----
)";

}  // namespace

QSslConfiguration testServerTlsConfiguration() {
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(kCertificate, QSsl::Pem));
    tls.setPrivateKey(QSslKey(kKey, QSsl::Ec, QSsl::Pem));
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    return tls;
}

QPair<QString, QString> writeTestCertificateFiles(const QString &folder) {
    const QString cert = QDir(folder).filePath(QStringLiteral("server.pem"));
    const QString key = QDir(folder).filePath(QStringLiteral("server.key"));
    QFile c(cert), k(key);
    if (c.open(QIODevice::WriteOnly)) c.write(kCertificate);
    if (k.open(QIODevice::WriteOnly)) k.write(kKey);
    return {cert, key};
}

void trustTestCertificate() {
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.addCaCertificate(QSslCertificate(kCertificate, QSsl::Pem));
    QSslConfiguration::setDefaultConfiguration(config);
}

}  // namespace testsupport
