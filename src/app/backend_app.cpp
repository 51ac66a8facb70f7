/*
 * Builds the clients of one backend from the local settings and ties them together. connect()
 * parses the addresses, reads the project options, opens the session storage under a name made
 * from both, and passes all of it to the list constructor, where the single-address one ends up
 * too. There the address list comes first, then the authentication client, then the documents
 * client, because the later ones are given pointers to the earlier ones. The address list and the
 * token source are also registered through static calls, so the destructor has to withdraw them.
 */
#include "app/backend_app.h"

#include "platform/auth/auth_client.h"
#include "platform/auth/id_token_link.h"
#include "platform/auth/session_storage.h"
#include "platform/desktop/settings_store.h"
#include "platform/docs/firestore.h"
#include "platform/net/backend_addresses.h"
#include "platform/net/backend_settings.h"
#include "platform/net/id_token_provider.h"
#include "shared/base/app_error.h"

namespace app {

namespace {

// A missing key and a blank value both come back as an empty string, so callers cannot tell them
// apart.
QString setting(const platform::SettingsStore &settings, const char *key) {
    return settings.getString(QString::fromLatin1(key)).value_or(QString()).trimmed();
}

}  // namespace

BackendProjectOptions BackendProjectOptions::fromSettings(const platform::SettingsStore &settings) {
    BackendProjectOptions o;
    o.apiKey = setting(settings, "firebase/apiKey");
    o.appId = setting(settings, "firebase/appId");
    o.messagingSenderId = setting(settings, "firebase/messagingSenderId");
    o.projectId = platform::BackendSettings::projectId();
    o.authDomain = setting(settings, "firebase/authDomain");
    o.storageBucket = setting(settings, "firebase/storageBucket");
    o.measurementId = setting(settings, "firebase/measurementId");
    return o;
}

// Project "demo" on plain http host "server" gives "demo-server-80": the scheme's default port is
// written out, so an address with and without it shares one session.
QString BackendApp::sessionName(const QUrl &baseUrl, const QString &projectId, bool embedded) {
    QString name = projectId.isEmpty() ? QStringLiteral("default") : projectId;
    if (baseUrl.host() == QLatin1String("127.0.0.1") && embedded) return name + QStringLiteral("-embedded");
    QString origin =
        baseUrl.host() + u'-' + QString::number(baseUrl.port(baseUrl.scheme() == QLatin1String("https") ? 443 : 80));
    // An IPv6 host such as "::1" turns into "__1-80" here, which keeps its colons out of the file
    // name.
    for (QChar &c : origin)
        if (!c.isLetterOrNumber() && c != u'-' && c != u'.') c = u'_';
    return name + u'-' + origin;
}

std::unique_ptr<BackendApp> BackendApp::connect(platform::SettingsStore &settings) {
    const QString base = settings.getString(platform::BackendSettings::kBackendUrl).value_or(QString()).trimmed();
    QString bad;
    const auto urls = platform::BackendAddresses::parse(base, &bad);
    // The message quotes the piece the parser rejected, or the whole setting when it named none.
    if (!urls)
        throw base::AppError::exception(
            QStringLiteral("Adresa backenda nije postavljena ili nije ispravna (backend/url): \"%1\".")
                .arg(bad.isEmpty() ? base : bad));
    const QUrl url = urls->first();
    BackendProjectOptions options = BackendProjectOptions::fromSettings(settings);
    const bool embedded = settings.getBool(QStringLiteral("backend/embedded")).value_or(false);
    // Only the first address goes into the name, so putting another server first can select
    // another session.
    auto storage = platform::SessionStorage::createDefault(sessionName(url, options.projectId, embedded));
    return std::make_unique<BackendApp>(*urls, std::move(options), std::move(storage));
}

BackendApp::BackendApp(const QUrl &baseUrl, BackendProjectOptions options,
                       std::shared_ptr<platform::SessionStorage> storage)
    : BackendApp(QList<QUrl>{baseUrl}, std::move(options), std::move(storage)) {}

// For an empty list value(0) yields an empty address instead of reading past the end.
BackendApp::BackendApp(const QList<QUrl> &baseUrls, BackendProjectOptions options,
                       std::shared_ptr<platform::SessionStorage> storage)
    : m_baseUrl(baseUrls.value(0)), m_options(std::move(options)) {
    const QUrl baseUrl = m_baseUrl;
    platform::AuthClientOptions authOptions;
    authOptions.baseUrl = baseUrl;
    // With a single address m_addresses stays null and the clients work on baseUrl alone.
    if (baseUrls.size() > 1) {
        m_addresses = std::make_unique<platform::BackendAddresses>(baseUrls);
        platform::BackendAddresses::setActive(m_addresses.get());
        authOptions.addresses = m_addresses.get();
    }
    authOptions.apiKey = m_options.apiKey;
    authOptions.storage = std::move(storage);
    m_auth = std::make_unique<platform::AuthClient>(authOptions);
    m_firestore = std::make_unique<docs::Firestore>(baseUrl, m_options.projectId);
    if (m_addresses) m_firestore->setAddresses(m_addresses.get());
    // Requests and the live-updates channel follow the signed-in user's token (a child of the
    // documents client).
    new platform::IdTokenLink(m_auth.get(), m_firestore.get());
    platform::IdTokenProvider::setSource(m_auth->tokenSource());
}

// The token source belongs to m_auth, so it is withdrawn first. Both clients go before
// m_addresses, whose pointer they were given.
BackendApp::~BackendApp() {
    platform::IdTokenProvider::clear();
    m_firestore.reset();
    m_auth.reset();
    // Another instance may have registered its own list meanwhile; that one stays active.
    if (m_addresses && platform::BackendAddresses::active() == m_addresses.get())
        platform::BackendAddresses::setActive(nullptr);
}

}  // namespace app
