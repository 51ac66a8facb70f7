#include "support/test_accounts.h"

#include "cloud/auth/auth_part.h"
#include "cloud/http/cloud_server.h"

namespace testsupport {

cloud::Account createAccount(cloud::CloudServer &server, const QString &email, const QString &password,
                             bool emailVerified) {
    auto *auth = server.part<cloud::AuthPart>();
    if (!auth) throw std::runtime_error("the backend has no authentication part");
    return auth->accounts().createAccount(email, password, emailVerified);
}

std::unique_ptr<platform::AuthClient> signedInClient(const QUrl &baseUrl, const QString &email,
                                                     const QString &password,
                                                     std::shared_ptr<platform::SessionStorage> storage) {
    auto client = std::make_unique<platform::AuthClient>(platform::AuthClientOptions{baseUrl, {}, std::move(storage)});
    await(client->signInWithEmailAndPassword(email, password));
    return client;
}

}  // namespace testsupport
