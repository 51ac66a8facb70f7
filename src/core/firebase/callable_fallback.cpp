/*
 * Calls a server function by name over HTTP and turns its JSON answer into a map or an exception.
 * call() gathers the token and project id, builds the URL and hands over to post(), which sends
 * one request and sorts the answer into unreadable body, failed status, error object or result.
 * Nothing is kept between calls. The coroutines take their arguments by value, so these stay alive
 * across each suspension.
 */
#include "core/firebase/callable_fallback.h"

#include "platform/docs/model/rest_json_reader.h"
#include "platform/net/backend_settings.h"
#include "platform/net/http_client.h"
#include "platform/net/id_token_provider.h"
#include "shared/base/app_error.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QRegularExpression>

namespace core {

namespace {

// The text form of an error's "message": texts as they are, other values in JSON notation;
// nothing for an absent or null message.
std::optional<QString> messageOf(const QJsonObject &error) {
    const QJsonValue m = error.value(QStringLiteral("message"));
    if (m.isUndefined() || m.isNull()) return std::nullopt;
    if (m.isString()) return m.toString();
    if (m.isBool()) return m.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (m.isDouble()) return m.toVariant().toString();
    if (m.isArray()) return QString::fromUtf8(QJsonDocument(m.toArray()).toJson(QJsonDocument::Compact));
    // Only an object is left here; the other JSON types have returned above.
    return QString::fromUtf8(QJsonDocument(m.toObject()).toJson(QJsonDocument::Compact));
}

QCoro::Task<QVariantMap> post(QString name, QUrl url, QString token, QVariantMap args) {
    platform::HttpHeaders headers;
    // An empty token sends the request without an Authorization header instead of with an empty
    // bearer.
    if (!token.isEmpty()) headers.append({"Authorization", "Bearer " + token.toUtf8()});
    const QByteArray body =
        platform::HttpClient::toJson(QJsonObject{{QStringLiteral("data"), QJsonObject::fromVariantMap(args)}});
    const platform::HttpResponse response = co_await platform::HttpClient::postJson(url, body, headers);

    // The answer is read straight into values, in one pass (a report's answer runs to megabytes).
    QVariantMap answer;
    if (!response.body.trimmed().isEmpty()) {
        docs::RestJsonReader reader(response.body);
        std::optional<QVariant> parsed = reader.readPlain();
        // A value that was read still counts as unreadable when finish() refuses the rest of the
        // body.
        if (parsed && !reader.finish()) parsed.reset();
        if (!parsed) {
            // An unreadable body is an error of its own only under a success status. Under a
            // failed one, such as a 502 with an HTML page, the answer stays empty and the text is
            // quoted further down.
            if (response.isSuccess())
                throw base::AppError::exception(
                    QStringLiteral("Callable %1 returned an invalid server response.").arg(name));
        } else if (parsed->typeId() == QMetaType::QVariantMap) {
            // Any other readable value, such as a list, leaves the answer empty, which under a
            // success status ends as a null "result".
            answer = parsed->toMap();
        }
    }

    const QVariant errorValue = answer.value(QStringLiteral("error"));
    // Only an object counts as an error; a plain text under "error" is not unwrapped.
    const bool hasError = errorValue.typeId() == QMetaType::QVariantMap;
    const QJsonObject error = hasError ? QJsonObject::fromVariantMap(errorValue.toMap()) : QJsonObject();
    if (!response.isSuccess()) {
        if (hasError) {
            throw base::AppError::exception(
                messageOf(error).value_or(QStringLiteral("Callable failed with %1").arg(response.status)));
        }
        QString message = QStringLiteral("Callable %1 failed with HTTP %2").arg(name).arg(response.status);
        const QString cleaned = CallableFallback::cleanBody(response.text());
        if (!cleaned.isEmpty()) message += QStringLiteral(": ") + cleaned;
        throw base::AppError::exception(message);
    }
    // A success status does not outweigh an error object: the call still fails.
    if (hasError) throw base::AppError::exception(messageOf(error).value_or(QStringLiteral("Callable failed.")));

    const auto result = answer.constFind(QStringLiteral("result"));
    if (result != answer.cend() && result->typeId() == QMetaType::QVariantMap) co_return result->toMap();
    // Absent and null both reach the caller as a null "result".
    co_return QVariantMap{{QStringLiteral("result"), result == answer.cend() ? QVariant::fromValue(nullptr) : *result}};
}

}  // namespace

QString CallableFallback::cleanBody(const QString &body) {
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    QString cleaned = body;
    // Tags go first, so that the blanks they leave are collapsed with the others: "<h1>Bad</h1>
    // <p>Gateway</p>" ends as "Bad Gateway".
    cleaned.replace(tags, QStringLiteral(" "));
    cleaned.replace(spaces, QStringLiteral(" "));
    return cleaned.trimmed().left(160);
}

QCoro::Task<QVariantMap> CallableFallback::call(QString name, QVariantMap args) {
    const QString token = co_await platform::IdTokenProvider::currentToken();
    const QString projectId = platform::BackendSettings::projectId();
    if (projectId.isEmpty()) throw base::AppError::exception(QStringLiteral("Missing Firebase projectId."));
    // The URL must be built before the name is moved into post().
    const QUrl url = platform::BackendSettings::functionUrl(kRegion, projectId, name);
    co_return co_await post(std::move(name), url, token, std::move(args));
}

}  // namespace core
