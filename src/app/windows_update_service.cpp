/*
 * Turns the operators' update settings into one answer for the running build: a decision with the
 * addresses to install from, or none. loadDecision reads the settings document and hands its map
 * to decide, which parses it with AppUpdateConfigDoc::fromMap, drops minimums that no release
 * satisfies and compares the rest with the package. The parsing and comparing steps are static
 * functions without state, so decide can run on any map and package without a server.
 */
#include "app/windows_update_service.h"

#include "app/owner_runtime_decision.h"
#include "app/owner_runtime_service.h"
#include "platform/desktop/settings_store.h"
#include "platform/docs/firestore.h"
#include "shared/base/app_error.h"
#include "shared/base/value_readers.h"

#include <cmath>

namespace app {

namespace {

// Always the server's copy: a desk that stayed offline must not decide from an old minimum.
QCoro::Task<QVariantMap> readConfig(docs::Firestore *firestore) {
    const docs::DocumentReference ref = firestore->doc(WindowsUpdateService::kConfigCollection + QLatin1Char('/') +
                                                       WindowsUpdateService::kConfigDocument);
    const docs::DocumentSnapshot snapshot = co_await ref.get(docs::Source::Server);
    co_return snapshot.data();  // empty when the document does not exist
}

// The first of the keys whose value reads, in order.
template <typename Read>
auto firstReadable(const QVariantMap &map, std::initializer_list<const char *> keys, Read read)
    -> decltype(read(QVariant())) {
    // A key that is present but unreadable is passed over just like a missing one. With a released
    // build number of "abc" and a latest one of 120, the result is 120.
    for (const char *key : keys) {
        if (auto value = read(map.value(QLatin1String(key)))) return value;
    }
    return std::nullopt;
}

}  // namespace

AppUpdateConfigDoc AppUpdateConfigDoc::fromMap(const QVariantMap &map, const QString &webSite) {
    const auto text = [](const QVariant &v) { return OwnerRuntimeService::text(v); };
    const auto integer = [](const QVariant &v) { return WindowsUpdateService::readInt(v); };
    AppUpdateConfigDoc doc;
    const QVariant enabled = map.value(QStringLiteral("windowsOwnerUpdateEnabled"));
    // A missing key, or the text "false" instead of a boolean, leaves the check on.
    doc.updateEnabled = !(base::isBool(enabled) && !enabled.toBool());
    doc.minimumVersion = text(map.value(QStringLiteral("windowsOwnerMinimumVersion")));
    doc.minimumBuildNumber = integer(map.value(QStringLiteral("windowsOwnerMinimumBuildNumber")));
    doc.releasedVersion = firstReadable(map, {"windowsOwnerReleasedVersion", "windowsOwnerLatestVersion"}, text);
    doc.releasedBuildNumber =
        firstReadable(map, {"windowsOwnerReleasedBuildNumber", "windowsOwnerLatestBuildNumber"}, integer);
    // The path constants begin with a slash and webSite ends without one, so plain joining puts
    // exactly one between them.
    doc.downloadUrl = text(map.value(QStringLiteral("windowsOwnerDownloadUrl")))
                          .value_or(webSite + WindowsUpdateService::kDownloadPagePath);
    doc.installerUrl = text(map.value(QStringLiteral("windowsOwnerInstallerUrl")))
                           .value_or(webSite + WindowsUpdateService::kInstallerPath);
    doc.installerSha256 = WindowsUpdateService::readSha256(map.value(QStringLiteral("windowsOwnerInstallerSha256")));
    return doc;
}

// Uses the ordering of OwnerRuntimeDecision, so both checks rank two versions the same way.
int WindowsUpdateService::compareVersions(const QString &a, const QString &b) {
    return OwnerRuntimeDecision::compareVersions(a, b);
}

QList<qint64> WindowsUpdateService::versionParts(const QString &version) {
    return OwnerRuntimeDecision::parts(version);
}

bool WindowsUpdateService::isBelowMinimum(qint64 buildNumber, const QString &version,
                                          std::optional<qint64> minimumBuildNumber,
                                          const std::optional<QString> &minimumVersion) {
    // The version is asked first and the build only breaks a tie. Against minimum 2.0.0 with build
    // 60, version 2.1.0 build 50 passes, while version 2.0.0 build 50 is below. Without a minimum
    // version the build decides alone.
    if (minimumVersion) {
        const int c = compareVersions(version, *minimumVersion);
        if (c < 0) return true;
        if (c > 0) return false;
    }
    return minimumBuildNumber && buildNumber < *minimumBuildNumber;
}

std::optional<qint64> WindowsUpdateService::readInt(const QVariant &value) {
    if (base::isNone(value)) return std::nullopt;
    if (base::isNumber(value)) {
        // Doubles are handled apart because QVariant's own conversion rounds: 41.7 would become
        // 42, while cutting gives 41.
        if (value.metaType() == QMetaType::fromType<double>()) return base::truncateToInteger(value.toDouble());
        return value.toLongLong();
    }
    return base::parseIntegerText(base::textForm(value).trimmed());
}

std::optional<QString> WindowsUpdateService::readSha256(const QVariant &value) {
    if (base::isNone(value)) return std::nullopt;
    QString text = base::textForm(value).trimmed().toLower();
    // Blanks inside the text go before the length is checked, so a digest written as eight groups
    // of eight (71 characters with its blanks) still counts as 64.
    text.removeIf([](QChar c) { return c.isSpace(); });
    if (text.size() != 64) return std::nullopt;
    for (const QChar c : text) {
        // Testing a to f is enough, since the text was lower-cased above.
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            return std::nullopt;
    }
    return text;
}

std::optional<WindowsUpdateDecision> WindowsUpdateService::decide(const QVariantMap &config, const PackageInfo &package,
                                                                  const QString &webSite) {
    // A missing document forces no update. It differs from a failed read, which never gets here.
    if (config.isEmpty()) return std::nullopt;
    const AppUpdateConfigDoc doc = AppUpdateConfigDoc::fromMap(config, webSite);
    if (!doc.updateEnabled) return std::nullopt;

    // A minimum ahead of what has been released would lock every desk out with nothing to
    // install: such a minimum does not count.
    std::optional<QString> minimumVersion;
    // Both values must be present: a minimum without a released version is dropped too. Minimum
    // 3.2.0 with 3.1.0 released is dropped, and minimum 3.1.0 with 3.1.0 released counts. The
    // build pair below is judged separately, so one minimum can survive without the other.
    if (doc.minimumVersion && doc.releasedVersion && compareVersions(*doc.minimumVersion, *doc.releasedVersion) <= 0)
        minimumVersion = doc.minimumVersion;
    std::optional<qint64> minimumBuild;
    if (doc.minimumBuildNumber && doc.releasedBuildNumber && *doc.releasedBuildNumber >= *doc.minimumBuildNumber)
        minimumBuild = doc.minimumBuildNumber;
    if (!minimumVersion && !minimumBuild) return std::nullopt;

    const QString version = package.version.trimmed();
    // A build number that does not read counts as 0 and so lies below any positive minimum build
    // when the build gets to decide.
    const qint64 build = base::parseIntegerText(package.buildNumber.trimmed()).value_or(0);
    if (!isBelowMinimum(build, version, minimumBuild, minimumVersion)) return std::nullopt;
    // A missing or malformed digest does not cancel the decision; it is passed on as none.
    return WindowsUpdateDecision{doc.downloadUrl, doc.installerUrl, doc.installerSha256};
}

QString WindowsUpdateService::webSite() {
    QString site = platform::SettingsStore::instance().getString(kWebSiteSetting).value_or(kDefaultWebSite).trimmed();
    while (site.endsWith(QLatin1Char('/'))) site.chop(1);
    return site;
}

QCoro::Task<std::optional<WindowsUpdateDecision>> WindowsUpdateService::loadDecision(docs::Firestore &firestore) {
    // The client is used across this suspension, so it must outlive the read. If the read throws,
    // decide is not reached and the failure is not mistaken for "no update required".
    const QVariantMap config = co_await readConfig(&firestore);
    co_return decide(config, PackageInfo::current(), webSite());
}

}  // namespace app
