#pragma once

// A problem report of the home page: one new document "support_reports/owners/items/<id>",
// written once and never read back by the desk.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <QCoro/QCoroTask>

#include <optional>

namespace docs {
class Firestore;
}
namespace l10n {
class AppLocalizations;
}
namespace platform {
struct AuthUser;
}

namespace home {

struct SupportReportCategory {
    static QString technicalIssue() { return QStringLiteral("technical_issue"); }
    // The stored values, in the order the sheet offers them.
    static const QStringList &values();
    static QString label(const QString &value, const l10n::AppLocalizations &l10n);
};

struct SupportReportDoc {
    static QString collectionPath() { return QStringLiteral("support_reports/owners/items"); }

    // The whole document for the report `reportId` (server times for both stamps); the reporter
    // is the signed-in user (none: three nulls). The account keeps no display name, so that one
    // is null.
    static QVariantMap fields(const QString &reportId, const QString &category, const QString &description,
                              const std::optional<platform::AuthUser> &user);

    // Writes a new report with a generated id; the description is stored trimmed. Throws
    // base::AppError when it is blank, the store's failure otherwise.
    static QCoro::Task<QString> send(docs::Firestore &firestore, QString category, QString description,
                                     std::optional<platform::AuthUser> user);
};

}  // namespace home
