#pragma once

#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtNetwork/QSslConfiguration>

namespace testsupport {

// A server side for local TLS tests: a self-signed certificate for 127.0.0.1 and localhost,
// made for these tests only, with its key; peers are not asked for certificates.
QSslConfiguration testServerTlsConfiguration();
// Makes the test certificate a trusted root of this process's default TLS configuration.
void trustTestCertificate();
// The certificate and its key as PEM files in `folder` ("server.pem", "server.key"), as an
// operator hands them to zentavo-cloud serve; returns the two paths.
QPair<QString, QString> writeTestCertificateFiles(const QString &folder);

}  // namespace testsupport
