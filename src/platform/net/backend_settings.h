#pragma once

#include <QtCore/QString>
#include <QtCore/QUrl>

namespace platform {

// The addresses and project options through which the desk reaches its backend, read from the
// local settings store at each use (so that a changed setting applies to the next call).
//
//   firebase/projectId        project id (default "zentavo-local")
//   backend/url               the base address of the whole backend (optional); several servers
//                             of one backend as "URL1,URL2" (BackendAddresses)
//   backend/functionsUrl      base of the server functions; replaces region and functions domain
//   backend/functionsDomain   functions domain for the regional address (default "cloudfunctions.net")
//   backend/workerUrl         base of the image-upload worker
//   backend/mediaUrl          base of the public media files
//   backend/caFile            a PEM file of certificates to trust beside the system's (a shared
//                             server's own certificate)
//
// The three bases that are not set follow from backend/url when that is set.
class BackendSettings {
public:
    static inline const QString kProjectId = QStringLiteral("firebase/projectId");
    static inline const QString kBackendUrl = QStringLiteral("backend/url");
    static inline const QString kFunctionsUrl = QStringLiteral("backend/functionsUrl");
    static inline const QString kFunctionsDomain = QStringLiteral("backend/functionsDomain");
    static inline const QString kWorkerUrl = QStringLiteral("backend/workerUrl");
    static inline const QString kMediaUrl = QStringLiteral("backend/mediaUrl");
    static inline const QString kCaFile = QStringLiteral("backend/caFile");

    static inline const QString kDefaultProjectId = QStringLiteral("zentavo-local");
    static inline const QString kDefaultFunctionsDomain = QStringLiteral("cloudfunctions.net");

    // Trimmed; "" when the setting is present but empty.
    static QString projectId();
    // The address of the named function of `region`: "<functionsUrl>/<name>" when the functions
    // base is known, else "https://<region>-<projectId>.<functionsDomain>/<name>".
    static QUrl functionUrl(const QString &region, const QString &projectId, const QString &name);
    // Without a trailing "/"; "" when neither the own setting nor backend/url is set.
    static QString workerUrl();
    static QString mediaUrl();

private:
    static QString base(const QString &key, const QString &suffix);
};

}  // namespace platform
