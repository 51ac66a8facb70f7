/*
 * Uploads and deletes business pictures through a media service built afresh for each request from
 * the stored base address. An upload runs in two steps: presigning gives an upload address and a
 * public address, then the bytes are put to the first and the second is returned. The coroutines
 * take their arguments by value, because a caller may be gone before they resume.
 */
#include "features/pictures/business_media_requests.h"

#include "platform/desktop/clock.h"
#include "shared/base/app_error.h"

#include <QtCore/QJsonDocument>

namespace pictures {

namespace {

// Strips every slash at the end, so "base//" becomes "base" and an empty text stays empty.
QString withoutTrailingSlash(QString url) {
    while (url.endsWith(QLatin1Char('/'))) url.chop(1);
    return url;
}

QCoro::Task<core::PresignedUpload> presignChecked(core::R2MediaService service, base::BusinessPath business,
                                                  QString folder, QString filename) {
    const core::PresignedUpload presigned = co_await service.presignBusinessMediaPut(business, folder, filename);
    // Blank counts as missing: an address of white space only is refused as well.
    if (presigned.uploadUrl.trimmed().isEmpty() || presigned.publicUrl.trimmed().isEmpty()) {
        // The message's body is rebuilt from the parsed fields, with the key left out when it is
        // empty.
        QVariantMap answer{{QStringLiteral("uploadUrl"), presigned.uploadUrl},
                           {QStringLiteral("publicUrl"), presigned.publicUrl}};
        if (!presigned.key.isEmpty()) answer.insert(QStringLiteral("key"), presigned.key);
        const QString body = QString::fromUtf8(QJsonDocument::fromVariant(answer).toJson(QJsonDocument::Compact));
        throw base::AppError::exception(QStringLiteral("Presign response missing uploadUrl/publicUrl: ") + body);
    }
    co_return presigned;
}

// A failed presign or put throws out of its co_await, so the public address is returned only after
// the put has finished without an error.
QCoro::Task<QString> uploadOne(BusinessMediaRequests requests, base::BusinessPath business,
                               core::PreparedUploadImage image, QString filename, BusinessMediaFolder folder) {
    const core::PresignedUpload presigned = co_await requests.presignBusinessPut(business, filename, folder);
    co_await requests.putUploadImage(image.bytes, image.contentType, presigned.uploadUrl);
    co_return presigned.publicUrl;
}

}  // namespace

QString businessMediaFolderName(BusinessMediaFolder folder) {
    switch (folder) {
    case BusinessMediaFolder::Gallery: return QStringLiteral("gallery");
    case BusinessMediaFolder::Logo: return QStringLiteral("logo");
    case BusinessMediaFolder::Slideshow: return QStringLiteral("slideshow");
    }
    // Reached only for a value outside the enum, such as one cast from a number.
    return QStringLiteral("gallery");
}

BusinessMediaRequests::BusinessMediaRequests(QString workerBaseUrl)
    : m_workerBaseUrl(withoutTrailingSlash(std::move(workerBaseUrl))) {}

QCoro::Task<core::PresignedUpload> BusinessMediaRequests::presignBusinessPut(base::BusinessPath business,
                                                                             QString filename,
                                                                             BusinessMediaFolder folder) const {
    return presignChecked(core::R2MediaService(m_workerBaseUrl), std::move(business), businessMediaFolderName(folder),
                          std::move(filename));
}

QCoro::Task<void> BusinessMediaRequests::putUploadImage(QByteArray bytes, QString contentType,
                                                        QString uploadUrl) const {
    return core::R2MediaService(m_workerBaseUrl)
        .uploadImageToPresignedUrl(std::move(bytes), std::move(contentType), std::move(uploadUrl));
}

QCoro::Task<void> BusinessMediaRequests::deleteRemoteByPublicUrl(QString publicUrl) const {
    return core::R2MediaService(m_workerBaseUrl).deleteByPublicUrl(std::move(publicUrl));
}

QCoro::Task<QString> BusinessMediaRequests::upload(base::BusinessPath business, core::PreparedUploadImage image,
                                                   QString filename, BusinessMediaFolder folder) const {
    return uploadOne(*this, std::move(business), std::move(image), std::move(filename), folder);
}

QString BusinessMediaRequests::objectFileName(const QString &extension, qint64 previousMs, qint64 *usedMs) {
    qint64 ms = platform::Clock::nowMs();
    // With previousMs 1000, a clock at 1002 gives 1005, a clock at 1010 gives 1010, and one set
    // back to 900 gives 1005.
    if (previousMs > 0 && ms < previousMs + kPauseMs) ms = previousMs + kPauseMs;
    // To keep the names of a run apart, pass this back as previousMs for the next one; usedMs may
    // be null.
    if (usedMs) *usedMs = ms;
    return QString::number(ms) + QLatin1Char('.') + extension;
}

}  // namespace pictures
