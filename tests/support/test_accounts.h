#pragma once

#include "cloud/auth/account_store.h"
#include "platform/auth/auth_client.h"
#include "support/await_task.h"

#include <QtCore/QString>

#include <memory>

namespace cloud {
class CloudServer;
}

namespace testsupport {

// An account made directly in a running backend (no sign-in involved).
cloud::Account createAccount(cloud::CloudServer &server, const QString &email, const QString &password,
                             bool emailVerified = true);

// A client of the backend at `baseUrl`, its session kept only in memory unless `storage` is
// given, signed in with the account's e-mail and password.
std::unique_ptr<platform::AuthClient> signedInClient(const QUrl &baseUrl, const QString &email,
                                                     const QString &password,
                                                     std::shared_ptr<platform::SessionStorage> storage = {});

}  // namespace testsupport
