#pragma once

#include "cloud/http/cloud_part.h"
#include "cloud/media/upload_signer.h"

#include <QtCore/QString>

#include <functional>
#include <optional>

namespace cloud {

// The image-upload worker and the public media files, a part of the backend (see CloudServer):
//   POST /worker/presign/reservation-chat-image-put  {"businessId","reservationId","messageId"}
//   POST /worker/presign/employee-profile-put        {"businessId","employeeId"}
//   POST /worker/presign/business-media-put          {"businessId","folder","filename"}
//        -> {"key","uploadUrl","publicUrl"}
//   PUT  <uploadUrl>                                 the image bytes
//   POST /worker/delete/object                       {"publicUrl"} -> {"deleted": 0|1}
//   POST /worker/delete-prefix                       {"businessId","employeeId"} -> {"deleted": n}
//   GET  /media/<key>                                the file, to anybody
// Every POST needs a signed-in caller with access to the business; a presigned address allows
// one PUT of one image type to one key for 15 minutes. Failures answer a readable Bosnian text.
class MediaWorker : public CloudPart {
public:
    static inline constexpr qint64 kMaxUploadBytes = 15 * 1024 * 1024;

    // Why `caller` may not handle the media of `businessId`; nullopt when it may.
    using BusinessAccess = std::function<std::optional<QString>(const Caller &caller, const QString &businessId)>;

    explicit MediaWorker(CloudContext &cloud);

    void setBusinessAccess(BusinessAccess access) { m_access = std::move(access); }
    QString mediaFolder() const { return m_mediaDir; }

private:
    HttpResponse presign(const HttpRequest &request) const;
    HttpResponse upload(const HttpRequest &request) const;
    HttpResponse serve(const HttpRequest &request) const;
    HttpResponse deleteObject(const HttpRequest &request) const;
    HttpResponse deletePrefix(const HttpRequest &request) const;

    // The signed-in caller allowed to handle `businessId`, or the refusal to answer.
    std::optional<HttpResponse> refusal(const HttpRequest &request, const QString &businessId) const;
    QString filePath(const QString &key) const;

    CloudContext &m_cloud;
    QString m_mediaDir;
    std::optional<UploadSigner> m_signer;
    BusinessAccess m_access;
};

}  // namespace cloud
