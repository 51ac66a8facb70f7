/*
 * Turns stored settings into the addresses used for functions, uploads and media. base() picks the
 * specific setting first, then the shared backend address plus a suffix, and returns an empty
 * string when neither is set.
 */
#include "platform/net/backend_settings.h"

#include "platform/net/backend_addresses.h"

#include "platform/desktop/settings_store.h"

namespace platform {

namespace {

QString setting(const QString &key) { return SettingsStore::instance().getString(key).value_or(QString()).trimmed(); }

QString withoutTrailingSlash(QString url) {
    while (url.endsWith(QLatin1Char('/'))) url.chop(1);
    return url;
}

}  // namespace

QString BackendSettings::projectId() {
    // Read without setting(), which would make an absent value and an empty one look alike; only
    // the absent one gets the default.
    const auto stored = SettingsStore::instance().getString(kProjectId);
    return stored ? stored->trimmed() : kDefaultProjectId;
}

QString BackendSettings::base(const QString &key, const QString &suffix) {
    const QString own = withoutTrailingSlash(setting(key));
    // A specific address is used as it stands, without the suffix.
    if (!own.isEmpty()) return own;
    QString backend = withoutTrailingSlash(setting(kBackendUrl));
    if (backend.isEmpty()) return {};
    // Several servers: the one the desk uses now.
    if (backend.contains(QLatin1Char(','))) {
        // With no active instance the first listed address is used.
        const BackendAddresses *addresses = BackendAddresses::active();
        backend = withoutTrailingSlash(addresses ? addresses->current().toString()
                                                 : backend.section(QLatin1Char(','), 0, 0).trimmed());
    }
    return backend + suffix;
}

QUrl BackendSettings::functionUrl(const QString &region, const QString &projectId, const QString &name) {
    const QString functionsBase = base(kFunctionsUrl, QStringLiteral("/%1/%2").arg(projectId, region));
    if (!functionsBase.isEmpty()) return QUrl(functionsBase + QLatin1Char('/') + name);
    QString domain = setting(kFunctionsDomain);
    if (domain.isEmpty()) domain = kDefaultFunctionsDomain;
    return QUrl(QStringLiteral("https://%1-%2.%3/%4").arg(region, projectId, domain, name));
}

QString BackendSettings::workerUrl() { return base(kWorkerUrl, QStringLiteral("/worker")); }

QString BackendSettings::mediaUrl() { return base(kMediaUrl, QStringLiteral("/media")); }

}  // namespace platform
