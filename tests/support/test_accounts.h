#pragma once

#include "cloud/auth/account_store.h"
#include "platform/auth/auth_client.h"
#include "support/await_task.h"

#include <QtCore/QString>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <memory>

namespace cloud {
class CloudServer;
}

namespace testsupport {

class TestCloud;

// The owner a desk test signs in as, and two stores of one city to give access to.
inline const QString kOwner = QStringLiteral("vlasnik@salon.ba");
inline const QString kPassword = QStringLiteral("lozinka1");
inline const QString kAlpha = QStringLiteral("business_banja_luka/alpha");
inline const QString kBeta = QStringLiteral("business_banja_luka/beta");

// One access entry of an owner record.
QVariantMap accessEntry(const QString &businessPath, const QString &role, const QString &flow = QStringLiteral("slots"),
                        const QString &name = QString());

// An account (password kPassword) with an owner record granting `levels` (none: no record);
// `extra` adds fields to the record.
void addOwner(TestCloud &cloud, const QString &email, const QVariantList &levels, bool verified = true,
              const QVariantMap &extra = {});

// An account made directly in a running backend (no sign-in involved).
cloud::Account createAccount(cloud::CloudServer &server, const QString &email, const QString &password,
                             bool emailVerified = true);

// A client of the backend at `baseUrl`, its session kept only in memory unless `storage` is
// given, signed in with the account's e-mail and password.
std::unique_ptr<platform::AuthClient> signedInClient(const QUrl &baseUrl, const QString &email, const QString &password,
                                                     std::shared_ptr<platform::SessionStorage> storage = {});

}  // namespace testsupport
