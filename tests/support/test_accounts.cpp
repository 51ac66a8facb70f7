#include "support/test_accounts.h"

#include "cloud/auth/auth_part.h"
#include "cloud/http/cloud_server.h"
#include "core/auth/owner_doc.h"
#include "support/test_cloud.h"

namespace testsupport {

QVariantMap accessEntry(const QString &businessPath, const QString &role, const QString &flow, const QString &name) {
    QVariantMap entry{
        {QStringLiteral("businessPath"), businessPath}, {QStringLiteral("role"), role}, {QStringLiteral("flow"), flow}};
    if (!name.isEmpty()) entry.insert(QStringLiteral("displayName"), name);
    return entry;
}

void addOwner(TestCloud &cloud, const QString &email, const QVariantList &levels, bool verified,
              const QVariantMap &extra) {
    createAccount(cloud.server(), email, kPassword, verified);
    if (levels.isEmpty() && extra.isEmpty()) return;
    QVariantMap doc{
        {QStringLiteral("email"), email}, {QStringLiteral("active"), true}, {QStringLiteral("accessLevels"), levels}};
    for (auto it = extra.cbegin(); it != extra.cend(); ++it) doc.insert(it.key(), it.value());
    cloud.seed(core::OwnerDoc::pathForEmail(email), doc);
}

cloud::Account createAccount(cloud::CloudServer &server, const QString &email, const QString &password,
                             bool emailVerified) {
    auto *auth = server.part<cloud::AuthPart>();
    if (!auth) throw std::runtime_error("the backend has no authentication part");
    return auth->accounts().createAccount(email, password, emailVerified);
}

std::unique_ptr<platform::AuthClient> signedInClient(const QUrl &baseUrl, const QString &email, const QString &password,
                                                     std::shared_ptr<platform::SessionStorage> storage) {
    auto client = std::make_unique<platform::AuthClient>(platform::AuthClientOptions{baseUrl, {}, std::move(storage)});
    await(client->signInWithEmailAndPassword(email, password));
    return client;
}

}  // namespace testsupport
