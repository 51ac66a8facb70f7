/*
 * Builds the exception for failed document operations and translates its code to and from HTTP
 * statuses and REST status names. One table serves three of the lookups; the way back from an HTTP
 * status is a separate switch, because several codes share a status. A code or name that is not in
 * the table gets a default instead of an error.
 */
#include "platform/docs/model/docs_error.h"

#include <utility>

namespace docs {

namespace {

struct CodeRow {
    const char *code;
    const char *statusName;
    int http;
};

// The public mapping of the store's status codes to HTTP statuses.
constexpr CodeRow kCodes[] = {
    {"cancelled", "CANCELLED", 499},
    {"unknown", "UNKNOWN", 500},
    {"invalid-argument", "INVALID_ARGUMENT", 400},
    {"deadline-exceeded", "DEADLINE_EXCEEDED", 504},
    {"not-found", "NOT_FOUND", 404},
    {"already-exists", "ALREADY_EXISTS", 409},
    {"permission-denied", "PERMISSION_DENIED", 403},
    {"resource-exhausted", "RESOURCE_EXHAUSTED", 429},
    {"failed-precondition", "FAILED_PRECONDITION", 400},
    {"aborted", "ABORTED", 409},
    {"out-of-range", "OUT_OF_RANGE", 400},
    {"unimplemented", "UNIMPLEMENTED", 501},
    {"internal", "INTERNAL", 500},
    {"unavailable", "UNAVAILABLE", 503},
    {"data-loss", "DATA_LOSS", 500},
    {"unauthenticated", "UNAUTHENTICATED", 401},
};

}  // namespace

DocsError::DocsError(QString code, QString message) : m_code(std::move(code)), m_message(std::move(message)) {
    // what() returns a pointer into this string, so it is built once here and lives as long as the
    // exception; without a message the code stands in.
    m_what = (m_message.isEmpty() ? m_code : m_message).toStdString();
}

int DocsError::httpStatusForCode(const QString &code) {
    for (const auto &row : kCodes)
        if (code == QLatin1String(row.code)) return row.http;
    return 500;
}

// Not a full inverse: already-exists goes out as 409 and comes back as aborted, and
// failed-precondition goes out as 400 and comes back as invalid-argument.
QString DocsError::codeForHttpStatus(int status) {
    switch (status) {
    case 400: return QStringLiteral("invalid-argument");
    case 401: return QStringLiteral("unauthenticated");
    case 403: return QStringLiteral("permission-denied");
    case 404: return QStringLiteral("not-found");
    case 409: return QStringLiteral("aborted");
    case 429: return QStringLiteral("resource-exhausted");
    case 499: return QStringLiteral("cancelled");
    case 501: return QStringLiteral("unimplemented");
    case 503: return QStringLiteral("unavailable");
    case 504: return QStringLiteral("deadline-exceeded");
    // 502 becomes internal, 418 becomes unknown.
    default: return status >= 500 ? QStringLiteral("internal") : QStringLiteral("unknown");
    }
}

QString DocsError::statusNameForCode(const QString &code) {
    for (const auto &row : kCodes)
        if (code == QLatin1String(row.code)) return QString::fromLatin1(row.statusName);
    return QStringLiteral("UNKNOWN");
}

QString DocsError::codeForStatusName(const QString &statusName) {
    for (const auto &row : kCodes)
        if (statusName == QLatin1String(row.statusName)) return QString::fromLatin1(row.code);
    return QStringLiteral("unknown");
}

}  // namespace docs
