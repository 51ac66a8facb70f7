#include "core/firebase/callable_fallback.h"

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
    return QString::fromUtf8(QJsonDocument(m.toObject()).toJson(QJsonDocument::Compact));
}

QCoro::Task<QVariantMap> post(QString name, QUrl url, QString token, QVariantMap args) {
    platform::HttpHeaders headers;
    if (!token.isEmpty()) headers.append({"Authorization", "Bearer " + token.toUtf8()});
    const QByteArray body =
        platform::HttpClient::toJson(QJsonObject{{QStringLiteral("data"), QJsonObject::fromVariantMap(args)}});
    const platform::HttpResponse response = co_await platform::HttpClient::postJson(url, body, headers);

    const QString text = response.text();
    QJsonObject answer;
    if (!text.trimmed().isEmpty()) {
        const std::optional<QJsonValue> parsed = platform::HttpClient::parseJson(response.body);
        if (!parsed) {
            if (response.isSuccess())
                throw base::AppError::exception(
                    QStringLiteral("Callable %1 returned an invalid server response.").arg(name));
        } else if (parsed->isObject()) {
            answer = parsed->toObject();
        }
    }

    const QJsonValue error = answer.value(QStringLiteral("error"));
    if (!response.isSuccess()) {
        if (error.isObject()) {
            throw base::AppError::exception(
                messageOf(error.toObject()).value_or(QStringLiteral("Callable failed with %1").arg(response.status)));
        }
        QString message = QStringLiteral("Callable %1 failed with HTTP %2").arg(name).arg(response.status);
        const QString cleaned = CallableFallback::cleanBody(text);
        if (!cleaned.isEmpty()) message += QStringLiteral(": ") + cleaned;
        throw base::AppError::exception(message);
    }
    if (error.isObject())
        throw base::AppError::exception(messageOf(error.toObject()).value_or(QStringLiteral("Callable failed.")));

    const QJsonValue result = answer.value(QStringLiteral("result"));
    if (result.isObject()) co_return result.toObject().toVariantMap();
    // Absent and null both reach the caller as a null "result".
    co_return QVariantMap{
        {QStringLiteral("result"), result.isUndefined() ? QVariant::fromValue(nullptr) : result.toVariant()}};
}

}  // namespace

QString CallableFallback::cleanBody(const QString &body) {
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    QString cleaned = body;
    cleaned.replace(tags, QStringLiteral(" "));
    cleaned.replace(spaces, QStringLiteral(" "));
    return cleaned.trimmed().left(160);
}

QCoro::Task<QVariantMap> CallableFallback::call(QString name, QVariantMap args) {
    const QString token = co_await platform::IdTokenProvider::currentToken();
    const QString projectId = platform::BackendSettings::projectId();
    if (projectId.isEmpty()) throw base::AppError::exception(QStringLiteral("Missing Firebase projectId."));
    const QUrl url = platform::BackendSettings::functionUrl(kRegion, projectId, name);
    co_return co_await post(std::move(name), url, token, std::move(args));
}

}  // namespace core
