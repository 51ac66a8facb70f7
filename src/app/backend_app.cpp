#include "app/backend_app.h"

#include "platform/auth/auth_client.h"
#include "platform/auth/id_token_link.h"
#include "platform/auth/session_storage.h"
#include "platform/desktop/settings_store.h"
#include "platform/docs/firestore.h"
#include "platform/net/backend_settings.h"
#include "platform/net/id_token_provider.h"
#include "shared/base/app_error.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>

namespace app {

namespace {

struct Clients {
    QPointer<platform::AuthClient> auth;
    QPointer<docs::Firestore> firestore;
    BackendProjectOptions options;
    bool initialized = false;
};

Clients &clients() {
    static Clients c;
    return c;
}

QString setting(const char *key) {
    return platform::SettingsStore::instance().getString(QString::fromLatin1(key)).value_or(QString()).trimmed();
}

}  // namespace

BackendProjectOptions BackendProjectOptions::fromSettings() {
    BackendProjectOptions o;
    o.apiKey = setting("firebase/apiKey");
    o.appId = setting("firebase/appId");
    o.messagingSenderId = setting("firebase/messagingSenderId");
    o.projectId = platform::BackendSettings::projectId();
    o.authDomain = setting("firebase/authDomain");
    o.storageBucket = setting("firebase/storageBucket");
    o.measurementId = setting("firebase/measurementId");
    return o;
}

QString BackendApp::sessionName(const QUrl &baseUrl, const QString &projectId) {
    QString name = projectId.isEmpty() ? QStringLiteral("default") : projectId;
    if (baseUrl.host() == QLatin1String("127.0.0.1") && platform::SettingsStore::instance()
                                                             .getBool(QStringLiteral("backend/embedded"))
                                                             .value_or(false))
        return name + QStringLiteral("-embedded");
    QString origin = baseUrl.host() + u'-' + QString::number(baseUrl.port(baseUrl.scheme() == QLatin1String("https") ? 443 : 80));
    for (QChar &c : origin)
        if (!c.isLetterOrNumber() && c != u'-' && c != u'.') c = u'_';
    return name + u'-' + origin;
}

void BackendApp::initializeApp() {
    Clients &c = clients();
    if (c.initialized) return;
    const QString base = platform::SettingsStore::instance()
                             .getString(platform::BackendSettings::kBackendUrl)
                             .value_or(QString())
                             .trimmed();
    const QUrl url(base);
    if (base.isEmpty() || !url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")) ||
        url.host().isEmpty())
        throw base::AppError::exception(QStringLiteral("Adresa backenda nije postavljena ili nije ispravna (backend/url): \"%1\".")
                                      .arg(base));
    c.options = BackendProjectOptions::fromSettings();

    platform::AuthClientOptions authOptions;
    authOptions.baseUrl = url;
    authOptions.apiKey = c.options.apiKey;
    authOptions.storage = platform::SessionStorage::createDefault(sessionName(url, c.options.projectId));
    c.auth = new platform::AuthClient(authOptions, QCoreApplication::instance());
    platform::AuthClient::setInstance(c.auth);

    c.firestore = new docs::Firestore(url, c.options.projectId, QCoreApplication::instance());
    // Requests and the live-updates channel follow the signed-in user's token.
    new platform::IdTokenLink(c.auth, c.firestore);
    docs::Firestore::setInstance(c.firestore);
    c.initialized = true;
}

bool BackendApp::isInitialized() { return clients().initialized; }

const BackendProjectOptions &BackendApp::options() { return clients().options; }

void BackendApp::shutdownForTesting() {
    Clients &c = clients();
    if (platform::AuthClient::instance() == c.auth) platform::AuthClient::setInstance(nullptr);
    if (docs::Firestore::instance() == c.firestore) docs::Firestore::setInstance(nullptr);
    delete c.auth.data();
    delete c.firestore.data();
    c = Clients();
}

}  // namespace app
