#pragma once

#include "core/media/image_utils.h"
#include "core/media/r2_media_service.h"
#include "shared/base/business_path.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

namespace pictures {

// The folder of the media bucket a business picture goes to.
enum class BusinessMediaFolder { Gallery, Logo, Slideshow };

QString businessMediaFolderName(BusinessMediaFolder folder);

// The image-upload worker as the pictures pages use it: presign a business picture, PUT its
// bytes, delete an object by its public address. Every request goes on a connection of its
// own with the signed-in user's ID token (the worker checks it against the business) and fails
// with "Presign failed (<status>): <body>", "Upload failed (…)" or "Remote delete failed (…)";
// a transport failure passes through as it is. A value: the coroutines keep what they need, so
// an upload run outlives the page that started it.
class BusinessMediaRequests {
public:
    // Consecutive uploads of one run wait this long after each other, and their names differ
    // by at least as much.
    static constexpr int kPauseMs = 5;

    explicit BusinessMediaRequests(QString workerBaseUrl);

    const QString &workerBaseUrl() const { return m_workerBaseUrl; }

    // Both addresses of a 2xx answer must be non-empty: "Presign response missing
    // uploadUrl/publicUrl: <body>" otherwise (an empty public address would be stored as a
    // picture nobody can show or delete).
    QCoro::Task<core::PresignedUpload> presignBusinessPut(base::BusinessPath business, QString filename,
                                                          BusinessMediaFolder folder) const;
    QCoro::Task<void> putUploadImage(QByteArray bytes, QString contentType, QString uploadUrl) const;
    QCoro::Task<void> deleteRemoteByPublicUrl(QString publicUrl) const;

    // Presign under `filename`, then PUT the prepared bytes; the object's public address.
    QCoro::Task<QString> upload(base::BusinessPath business, core::PreparedUploadImage image, QString filename,
                                BusinessMediaFolder folder) const;

    // "<ms>.<extension>" for the clock's time, at least kPauseMs after `previousMs` (0: none),
    // so that names of one run never repeat even when the clock stands still. `usedMs` gets the
    // milliseconds the name holds.
    static QString objectFileName(const QString &extension, qint64 previousMs, qint64 *usedMs);

private:
    QString m_workerBaseUrl;
};

}  // namespace pictures
