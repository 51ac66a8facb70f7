#pragma once

#include "app/package_info.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantMap>

#include <QCoro/QCoroTask>

#include <optional>

namespace docs {
class Firestore;
}

namespace app {

// The update settings document "config"/"app_update" as the desk reads it. Every key is
// optional; the operators maintain the document outside the desk.
struct AppUpdateConfigDoc {
    bool updateEnabled = true;  // only the boolean false switches the check off
    std::optional<QString> minimumVersion;
    std::optional<qint64> minimumBuildNumber;
    std::optional<QString> releasedVersion;     // "released", else "latest"
    std::optional<qint64> releasedBuildNumber;  // "released", else "latest"
    QString downloadUrl;                        // the web site's download page when not set
    QString installerUrl;                       // the web site's installer when not set
    std::optional<QString> installerSha256;     // 64 lower-case hex digits, or none

    // `webSite` is the host of the two default addresses (no trailing "/").
    static AppUpdateConfigDoc fromMap(const QVariantMap &map, const QString &webSite);
};

// The update this build must install before it may be used.
struct WindowsUpdateDecision {
    QString downloadPageUrl;                 // opened in the browser by "Preuzmi installer"
    QString installerUrl;                    // downloaded by "Ažuriraj sada"
    std::optional<QString> installerSha256;  // installing needs it

    bool operator==(const WindowsUpdateDecision &) const = default;
};

// Decides from the update settings whether this build is below the minimum the operators set.
class WindowsUpdateService {
public:
    static inline const QString kConfigCollection = QStringLiteral("config");
    static inline const QString kConfigDocument = QStringLiteral("app_update");
    // The product's web site, host of the default download page and installer.
    static inline const QString kWebSiteSetting = QStringLiteral("update/webSiteUrl");
    static inline const QString kDefaultWebSite = QStringLiteral("https://zentavo.app");
    static inline const QString kDownloadPagePath = QStringLiteral("/preuzmi.html");
    static inline const QString kInstallerPath = QStringLiteral("/downloads/Zentavo-Desk-Windows.exe");

    // Reads the settings document from the server (never a cached copy) and decides for this
    // build. None when no update is required. Failures of the read pass through.
    static QCoro::Task<std::optional<WindowsUpdateDecision>> loadDecision(docs::Firestore &firestore);

    // The decision for the settings document `config` (empty when it is missing) and `package`.
    static std::optional<WindowsUpdateDecision> decide(const QVariantMap &config, const PackageInfo &package,
                                                       const QString &webSite);

    static int compareVersions(const QString &a, const QString &b);
    static QList<qint64> versionParts(const QString &version);
    // A version below the minimum requires an update, above it none; only an equal version lets
    // the build decide. A minimum given as none does not count.
    static bool isBelowMinimum(qint64 buildNumber, const QString &version, std::optional<qint64> minimumBuildNumber,
                               const std::optional<QString> &minimumVersion);

    // Numbers cut to their whole part; other values read as trimmed whole-number text; none for
    // null and for what does not read.
    static std::optional<qint64> readInt(const QVariant &value);
    // The text form, trimmed, lower-cased, blanks removed; kept only when it is 64 hex digits.
    static std::optional<QString> readSha256(const QVariant &value);

    // The web site from the settings, without a trailing "/".
    static QString webSite();
};

}  // namespace app
