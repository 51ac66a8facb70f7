#pragma once

#include "shared/base/business_path.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <QCoro/QCoroTask>

namespace core {

// The answer of a presign call; each text is "" when the worker left it out.
struct PresignedUpload {
    QString key;        // object key in the media bucket
    QString uploadUrl;  // where the bytes go, with one PUT
    QString publicUrl;  // where the object is served; this is what callers store

    static PresignedUpload fromMap(const QVariantMap &map);
};

// Client of the image-upload worker. Stateless: it only holds the worker's base address (the
// setting backend/workerUrl by default). Every worker POST carries the signed-in user's ID
// token, which the worker requires, and names the whole business ("businessPath", beside its
// "businessId"): the worker keys a business's pictures by city and id. No time limits, no
// retries; failures are AppError ("Exception: <message>"), network failures pass through as
// platform::NetworkError.
class R2MediaService {
public:
    R2MediaService();  // base address from the settings
    explicit R2MediaService(QString baseUrl);

    const QString &baseUrl() const { return m_baseUrl; }

    QCoro::Task<PresignedUpload> presignReservationChatImagePut(base::BusinessPath business, QString reservationId,
                                                                QString messageId) const;
    QCoro::Task<PresignedUpload> presignEmployeeProfilePut(base::BusinessPath business, QString employeeId) const;
    // The business's own pictures: `folder` is "gallery", "logo" or "slideshow", `filename` the
    // object's name in it.
    QCoro::Task<PresignedUpload> presignBusinessMediaPut(base::BusinessPath business, QString folder,
                                                         QString filename) const;
    // `uploadUrl` is used exactly as the worker gave it.
    QCoro::Task<void> uploadImageToPresignedUrl(QByteArray bytes, QString contentType, QString uploadUrl) const;
    QCoro::Task<void> deleteByPublicUrl(QString publicUrl) const;
    // The number of objects removed ("deleted" of the answer; 0 when it is not a whole number).
    QCoro::Task<qint64> deleteEmployeePrefix(base::BusinessPath business, QString employeeId) const;

private:
    QString m_baseUrl;
};

}  // namespace core
