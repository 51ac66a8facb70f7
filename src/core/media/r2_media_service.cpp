/*
 * Talks to the upload worker over HTTP: it asks for upload addresses, PUTs image bytes to them and
 * deletes stored objects. The public methods only build the request members and hand them to the
 * coroutines in the unnamed namespace. Presign and delete calls go through postToWorker, then a
 * status check, and objectOf where the answer's body matters. An upload takes two steps in order:
 * a presign call, then uploadImageToPresignedUrl with the uploadUrl it returned.
 */
#include "core/media/r2_media_service.h"

#include "platform/net/backend_settings.h"
#include "platform/net/http_client.h"
#include "platform/net/id_token_provider.h"
#include "shared/base/app_error.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace core {

namespace {

// Request bodies are built before any co_await: g++ 12 rejects a braced list inside one.
using Members = QList<QPair<QString, QJsonValue>>;

// A missing or null value gives "", a number such as 5 gives "5". Maps and lists are written as
// compact JSON, because QVariant::toString would turn them into an empty text.
QString textOf(const QVariant &value) {
    if (!value.isValid() || value.isNull()) return {};
    if (value.typeId() == QMetaType::QVariantMap || value.typeId() == QMetaType::QVariantList)
        return QString::fromUtf8(QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact));
    return value.toString();
}

// POSTs the members to the worker path; the answer whatever its status.
QCoro::Task<platform::HttpResponse> postToWorker(QString baseUrl, QString path, Members members) {
    // Asked for anew on each request, so the service never holds on to a token.
    const QString token = co_await platform::IdTokenProvider::currentToken();
    platform::HttpHeaders headers;
    // Without a token the request still goes out, with no Authorization header instead of a bare
    // "Bearer "; the refusal is then left to the worker and comes back as a status.
    if (!token.isEmpty()) headers.append({"Authorization", "Bearer " + token.toUtf8()});
    const QUrl url(baseUrl + path);
    const QByteArray body = platform::HttpClient::toJsonOrdered(members);
    co_return co_await platform::HttpClient::postJson(url, body, headers);
}

// Gives texts such as "Upload failed (403): <answer>". The answer's text is inserted last, so a
// "%1" inside it is not taken for a place marker; `what` goes in first and must hold none.
[[noreturn]] void fail(const QString &what, const platform::HttpResponse &response) {
    throw base::AppError::exception(QStringLiteral("%1 (%2): %3").arg(what).arg(response.status).arg(response.text()));
}

// A success answer must be a JSON object; anything else fails as the decoding does.
QVariantMap objectOf(const platform::HttpResponse &response) {
    QString error;
    const std::optional<QJsonValue> parsed = platform::HttpClient::parseJson(response.body, &error);
    if (!parsed) throw base::AppError::formatError(error);
    if (!parsed->isObject())
        throw base::AppError::plain(
            QStringLiteral("Odgovor servera za slike nije JSON objekat: %1").arg(response.text()));
    // The conversion gives whole JSON numbers the type LongLong, which removePrefix relies on when
    // it reads its count.
    return parsed->toObject().toVariantMap();
}

// The status is checked before the body is parsed, so an error page that is not JSON is reported
// with its status and text. A success answer of {} is no error here: it yields three empty texts.
QCoro::Task<PresignedUpload> presign(QString baseUrl, QString path, Members members) {
    const platform::HttpResponse response = co_await postToWorker(baseUrl, path, members);
    if (!response.isSuccess()) fail(QStringLiteral("Presign failed"), response);
    co_return PresignedUpload::fromMap(objectOf(response));
}

// Goes straight to the given address, past postToWorker, so the user's token is not sent there;
// Content-Type is the one header set here.
QCoro::Task<void> upload(QByteArray bytes, QString contentType, QString uploadUrl) {
    platform::HttpHeaders headers{{QByteArray("Content-Type"), contentType.toUtf8()}};
    const QUrl url(uploadUrl);
    const platform::HttpResponse response =
        co_await platform::HttpClient::put(url, std::move(bytes), std::move(headers));
    if (!response.isSuccess()) fail(QStringLiteral("Upload failed"), response);
}

// Success is judged by the status alone; the answer's body is not parsed and may be empty.
QCoro::Task<void> removeObject(QString baseUrl, QString publicUrl) {
    Members members{{QStringLiteral("publicUrl"), publicUrl}};
    const QString path = QStringLiteral("/delete/object");
    const platform::HttpResponse response = co_await postToWorker(baseUrl, path, std::move(members));
    if (!response.isSuccess()) fail(QStringLiteral("Remote delete failed"), response);
}

// The business as every worker request names it: its id, as the worker has always been told,
// and the whole path, which tells apart businesses of one id in different cities.
Members businessMembers(const base::BusinessPath &business) {
    return {{QStringLiteral("businessId"), business.businessId()}, {QStringLiteral("businessPath"), business.path()}};
}

QCoro::Task<qint64> removePrefix(QString baseUrl, base::BusinessPath business, QString employeeId) {
    Members members = businessMembers(business);
    members.append({QStringLiteral("employeeId"), employeeId});
    const QString path = QStringLiteral("/delete-prefix");
    const platform::HttpResponse response = co_await postToWorker(baseUrl, path, std::move(members));
    if (!response.isSuccess()) fail(QStringLiteral("Delete prefix failed"), response);
    const QVariant deleted = objectOf(response).value(QStringLiteral("deleted"));
    // The count is accepted as a number or as text: 3 and " 3 " both give 3, while 2.5, "abc", a
    // missing value or text too large for 64 bits gives 0. So 0 may also mean that the objects
    // were removed but the count was unreadable.
    if (deleted.typeId() == QMetaType::LongLong) co_return deleted.toLongLong();
    if (deleted.typeId() == QMetaType::QString) {
        bool ok = false;
        const qint64 n = deleted.toString().trimmed().toLongLong(&ok);
        co_return ok ? n : 0;
    }
    co_return 0;
}

// Each request path starts with "/", so the base must end without one: "host//" becomes "host",
// and joined with "/delete-prefix" it has a single slash between them.
QString trimmedBase(QString url) {
    while (url.endsWith(QLatin1Char('/'))) url.chop(1);
    return url;
}

}  // namespace

// The braces fill the fields in the order they are declared. All three are QString, so a swapped
// pair would still compile and send bytes to the wrong address.
PresignedUpload PresignedUpload::fromMap(const QVariantMap &map) {
    return {textOf(map.value(QStringLiteral("key"))), textOf(map.value(QStringLiteral("uploadUrl"))),
            textOf(map.value(QStringLiteral("publicUrl")))};
}

// Delegates so that the configured address is trimmed too. The setting is read once, here; a later
// change does not reach an existing object.
R2MediaService::R2MediaService() : R2MediaService(platform::BackendSettings::workerUrl()) {}

R2MediaService::R2MediaService(QString baseUrl) : m_baseUrl(trimmedBase(std::move(baseUrl))) {}

// Not a coroutine itself: it returns the task of presign, which holds its own copies of the base
// address and members. The task therefore does not depend on this object staying alive. The other
// public calls follow the same pattern, and turning one into a coroutine that reads m_baseUrl
// after a co_await would lose this.
QCoro::Task<PresignedUpload> R2MediaService::presignReservationChatImagePut(base::BusinessPath business,
                                                                            QString reservationId,
                                                                            QString messageId) const {
    Members members = businessMembers(business);
    members.append({QStringLiteral("reservationId"), reservationId});
    members.append({QStringLiteral("messageId"), messageId});
    return presign(m_baseUrl, QStringLiteral("/presign/reservation-chat-image-put"), std::move(members));
}

QCoro::Task<PresignedUpload> R2MediaService::presignEmployeeProfilePut(base::BusinessPath business,
                                                                       QString employeeId) const {
    Members members = businessMembers(business);
    members.append({QStringLiteral("employeeId"), employeeId});
    return presign(m_baseUrl, QStringLiteral("/presign/employee-profile-put"), std::move(members));
}

QCoro::Task<PresignedUpload> R2MediaService::presignBusinessMediaPut(base::BusinessPath business, QString folder,
                                                                     QString filename) const {
    // Carries the same two business members as businessMembers, but with businessPath last; a
    // renamed member has to be changed in both places.
    Members members{{QStringLiteral("businessId"), business.businessId()},
                    {QStringLiteral("folder"), folder},
                    {QStringLiteral("filename"), filename},
                    {QStringLiteral("businessPath"), business.path()}};
    return presign(m_baseUrl, QStringLiteral("/presign/business-media-put"), std::move(members));
}

QCoro::Task<void> R2MediaService::uploadImageToPresignedUrl(QByteArray bytes, QString contentType,
                                                            QString uploadUrl) const {
    return upload(std::move(bytes), std::move(contentType), std::move(uploadUrl));
}

QCoro::Task<void> R2MediaService::deleteByPublicUrl(QString publicUrl) const {
    return removeObject(m_baseUrl, std::move(publicUrl));
}

QCoro::Task<qint64> R2MediaService::deleteEmployeePrefix(base::BusinessPath business, QString employeeId) const {
    return removePrefix(m_baseUrl, std::move(business), std::move(employeeId));
}

}  // namespace core
