#pragma once

#include "cloud/http/cloud_part.h"
#include "cloud/http/response_workers.h"
#include "cloud/media/upload_signer.h"
#include "shared/base/business_path.h"

#include <QtCore/QString>

#include <functional>
#include <optional>

namespace cloud {

// The image-upload worker and the public media files, a part of the backend (see CloudServer):
//   POST /worker/presign/reservation-chat-image-put  {"businessPath","businessId","reservationId","messageId"}
//   POST /worker/presign/employee-profile-put        {"businessPath","businessId","employeeId"}
//   POST /worker/presign/business-media-put          {"businessPath","businessId","folder","filename"}
//        -> {"key","uploadUrl","publicUrl"}
//   PUT  <uploadUrl>                                 the image bytes
//   POST /worker/delete/object                       {"publicUrl"} -> {"deleted": 0|1}
//   POST /worker/delete-prefix                       {"businessPath","businessId","employeeId"} -> {"deleted": n}
//   GET  /media/<key>                                the file, to anybody
// "businessPath" names the whole business ("business_<city>/<id>"); "businessId", when sent, must
// be its id. Employee photos and "/delete-prefix" need an owner or manager of the business.
// Every POST needs a signed-in caller with access to exactly that business (an
// address of the older form, which names the business id alone, may be deleted by a caller who
// has access to every business of that id). A presigned address allows one PUT of one image
// type to one key for 15 minutes. Failures answer a readable Bosnian text.
class MediaWorker : public CloudPart {
public:
    static inline constexpr qint64 kMaxUploadBytes = 15 * 1024 * 1024;

    // Why `caller` may not handle the media of `business`; nullopt when it may.
    using BusinessAccess =
        std::function<std::optional<QString>(const Caller &caller, const base::BusinessPath &business)>;
    // The same for the files of the older form, named by the business id alone.
    using LegacyAccess = std::function<std::optional<QString>(const Caller &caller, const QString &businessId)>;

    explicit MediaWorker(CloudContext &cloud);

    void setBusinessAccess(BusinessAccess access) { m_access = std::move(access); }
    void setLegacyAccess(LegacyAccess access) { m_legacyAccess = std::move(access); }
    // Employee photos (their presign and the removal of all of an employee's images) are the
    // staff records' business: only callers who manage the business.
    void setManagingAccess(BusinessAccess access) { m_managingAccess = std::move(access); }
    QString mediaFolder() const { return m_mediaDir; }

private:
    HttpResponse presign(const HttpRequest &request) const;
    HttpResponse upload(const HttpRequest &request) const;
    HttpResponse serve(const HttpRequest &request) const;
    HttpResponse deleteObject(const HttpRequest &request) const;
    HttpResponse deletePrefix(const HttpRequest &request) const;
    // Refuses an upload from its address and announced size, before its bytes are read.
    Admission admitUpload(const HttpRequest &head) const;

    // The business a request names, or the refusal to answer.
    std::optional<HttpResponse> businessOf(const QJsonObject &body, base::BusinessPath *business) const;
    // The signed-in caller allowed to handle `business`, or the refusal to answer.
    std::optional<HttpResponse> refusal(const HttpRequest &request, const base::BusinessPath &business) const;
    std::optional<HttpResponse> managingRefusal(const HttpRequest &request, const base::BusinessPath &business) const;
    std::optional<HttpResponse> legacyRefusal(const HttpRequest &request, const QString &businessId) const;
    std::optional<HttpResponse> callerRefusal(const HttpRequest &request, Caller *caller) const;
    static std::optional<HttpResponse> refusalOf(const CallerResolution &who, Caller *caller);
    QString filePath(const QString &key) const;
    qint64 removeFolder(const QString &prefix) const;

    CloudContext &m_cloud;
    QString m_mediaDir;
    std::optional<UploadSigner> m_signer;
    BusinessAccess m_access;
    LegacyAccess m_legacyAccess;
    BusinessAccess m_managingAccess;
    // The requests that check a caller's access: on workers (see the constructor). Last: it goes
    // first, waiting for the work that uses the rest.
    ResponseWorkers m_work{kWorkThreads};
    static constexpr int kWorkThreads = 2;
};

}  // namespace cloud
