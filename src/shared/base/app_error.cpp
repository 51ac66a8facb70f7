/*
 * Builds the shown text of an error once, at construction, and extracts text from arbitrary
 * exceptions. textOf and messageOf test for AppError, then DocsError, and fall back to what();
 * they differ only for AppError, where textOf keeps the prefix.
 */
#include "shared/base/app_error.h"

#include "platform/docs/model/docs_error.h"

namespace base {

namespace {
QString prefixFor(AppError::Kind kind) {
    switch (kind) {
    case AppError::Kind::Exception: return QStringLiteral("Exception: ");
    case AppError::Kind::StateError: return QStringLiteral("Bad state: ");
    case AppError::Kind::ArgumentError: return QStringLiteral("Invalid argument(s): ");
    case AppError::Kind::FormatError: return QStringLiteral("FormatException: ");
    case AppError::Kind::Plain: return {};
    }
    return {};
}
}  // namespace

AppError::AppError(QString message, Kind kind) : m_message(std::move(message)), m_kind(kind) {
    // Stored as a member because what() returns a pointer into it. It reads m_message, since the
    // parameter has been moved from. A StateError with "closed" gives "Bad state: closed".
    m_what = (prefixFor(kind) + m_message).toStdString();
}

QString AppError::textOf(const std::exception &e) {
    if (const auto *a = dynamic_cast<const AppError *>(&e)) return a->text();
    if (const auto *d = dynamic_cast<const docs::DocsError *>(&e)) return d->message();
    return QString::fromUtf8(e.what());
}

QString AppError::messageOf(const std::exception &e) {
    if (const auto *a = dynamic_cast<const AppError *>(&e)) return a->message();
    if (const auto *d = dynamic_cast<const docs::DocsError *>(&e)) return d->message();
    return QString::fromUtf8(e.what());
}

}  // namespace base
