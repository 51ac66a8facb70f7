#pragma once

#include <QtNetwork/QSslConfiguration>

namespace testsupport {

// A server side for local TLS tests: a self-signed certificate for 127.0.0.1 and localhost,
// made for these tests only, with its key; peers are not asked for certificates.
QSslConfiguration testServerTlsConfiguration();
// Makes the test certificate a trusted root of this process's default TLS configuration.
void trustTestCertificate();

}  // namespace testsupport
