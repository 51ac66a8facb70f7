/*
 * Calls a named server function over HTTP and turns its JSON answer into a value or a
 * FunctionsError. call() gathers the region, ID token and project id, then hands them to
 * callFunction(), which posts the arguments under "data". The answer is judged in a fixed order:
 * an "error" object first, then the HTTP status, then the presence of "result".
 */
#include "platform/functions/functions_client.h"

#include "platform/docs/model/docs_error.h"
#include "platform/net/backend_settings.h"
#include "platform/net/http_client.h"
#include "platform/net/id_token_provider.h"
#include "platform/net/network_texts.h"

#include <QtCore/QDebug>

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace platform {

FunctionsError::FunctionsError(QString code, QString message, QVariant details)
    : m_code(std::move(code)), m_message(std::move(message)), m_details(std::move(details)) {
    // Built once here because what() returns a pointer into it; the code stands in when there is
    // no message.
    m_what = (m_message.isEmpty() ? m_code : m_message).toStdString();
}

namespace {

const QString kInvalidAnswer = QStringLiteral("Server je vratio neispravan odgovor.");

// Runs after the token and the address are known: a free function taking its arguments by
// value, so that nothing it uses can go away while it waits.
QCoro::Task<QVariant> callFunction(QUrl url, QString token, QVariantMap data) {
    HttpHeaders headers;
    // Without a token the request goes out with no Authorization header.
    if (!token.isEmpty()) headers.append({"Authorization", "Bearer " + token.toUtf8()});
    const QByteArray body =
        HttpClient::toJson(QJsonObject{{QStringLiteral("data"), QJsonObject::fromVariantMap(data)}});

    HttpResponse response;
    try {
        response = co_await HttpClient::postJson(url, body, headers);
    } catch (const NetworkError &e) {
        qInfo().noquote() << "functions: the backend cannot be reached:" << e.message();
        throw FunctionsError(QStringLiteral("unavailable"), backendUnreachableText());
    }

    const std::optional<QJsonValue> parsed = HttpClient::parseJson(response.body);
    const bool isObject = parsed && parsed->isObject();
    // A body that is not a JSON object becomes an empty one, so the lookup of "error" finds
    // nothing and the status check below decides.
    const QJsonObject answer = isObject ? parsed->toObject() : QJsonObject();
    const QJsonValue error = answer.value(QStringLiteral("error"));
    // Looked at before the HTTP status, so an error object fails the call even under a 2xx answer
    // and its own message and details are kept.
    if (error.isObject()) {
        const QJsonObject e = error.toObject();
        const QString status = e.value(QStringLiteral("status")).toString();
        QString code = status.isEmpty() ? QString() : docs::DocsError::codeForStatusName(status);
        // With no usable status name the HTTP status decides: a 404 goes through
        // codeForHttpStatus, while a 200 carrying an error becomes "internal".
        if (code.isEmpty() || code == QLatin1String("unknown"))
            code =
                response.isSuccess() ? QStringLiteral("internal") : docs::DocsError::codeForHttpStatus(response.status);
        throw FunctionsError(code, e.value(QStringLiteral("message")).toString(),
                             e.value(QStringLiteral("details")).toVariant());
    }
    if (!response.isSuccess()) {
        throw FunctionsError(docs::DocsError::codeForHttpStatus(response.status),
                             QStringLiteral("Server je odgovorio statusom %1.").arg(response.status));
    }
    // Tests for the key, not its value, so a function that answers null succeeds with a null
    // result.
    if (!isObject || !answer.contains(QStringLiteral("result")))
        throw FunctionsError(QStringLiteral("internal"), kInvalidAnswer);
    co_return answer.value(QStringLiteral("result")).toVariant();
}

}  // namespace

FunctionsClient::FunctionsClient(QString region) : m_region(std::move(region)) {}

QCoro::Task<QVariant> FunctionsClient::call(QString name, QVariantMap data) const {
    // Everything the call needs from this object is taken before the first suspension.
    const QString region = m_region;
    // The client may be destroyed during this wait, so the code after it uses only locals and the
    // by-value parameters.
    const QString token = co_await IdTokenProvider::currentToken();
    const QString projectId = BackendSettings::projectId();
    // Happens only when the stored project id is blank, since an absent one gets the default.
    if (projectId.isEmpty())
        throw FunctionsError(QStringLiteral("failed-precondition"), QStringLiteral("Missing Firebase projectId."));
    co_return co_await callFunction(BackendSettings::functionUrl(region, projectId, name), token, std::move(data));
}

}  // namespace platform
