/*
 * Defines the categories of a problem report and writes a report as a new document in the support
 * collection. The category values are what gets stored, while label() supplies the translated text
 * shown for them, so a changed wording leaves stored reports alone. send() checks the description,
 * reserves a document id, lets fields() build the content around it and waits for the write.
 */
#include "features/home/support/support_report_doc.h"

#include "l10n/app_localizations.h"
#include "platform/auth/auth_user.h"
#include "platform/docs/firestore.h"
#include "platform/docs/model/value.h"
#include "shared/base/app_error.h"

namespace home {

// The order here is the order of the chips on the sheet. The list is built once and lives until
// the program ends, so the returned reference stays valid. A value added here needs its own branch
// in label().
const QStringList &SupportReportCategory::values() {
    static const QStringList all{technicalIssue(),
                                 QStringLiteral("reservations_problem"),
                                 QStringLiteral("notifications_problem"),
                                 QStringLiteral("login_problem"),
                                 QStringLiteral("translation_problem"),
                                 QStringLiteral("other")};
    return all;
}

// The technical issue has no branch of its own: it takes the last line, as does any value not
// known here.
QString SupportReportCategory::label(const QString &value, const l10n::AppLocalizations &l10n) {
    if (value == QLatin1String("reservations_problem"))
        return l10n.text(QStringLiteral("Problem sa rezervacijama"), QStringLiteral("Reservations problem"));
    if (value == QLatin1String("notifications_problem"))
        return l10n.text(QStringLiteral("Problem sa notifikacijama"), QStringLiteral("Notifications problem"));
    if (value == QLatin1String("login_problem"))
        return l10n.text(QStringLiteral("Problem sa prijavom"), QStringLiteral("Login problem"));
    if (value == QLatin1String("translation_problem"))
        return l10n.text(QStringLiteral("Problem sa prevodom"), QStringLiteral("Translation problem"));
    if (value == QLatin1String("other")) return l10n.text(QStringLiteral("Drugo"), QStringLiteral("Other"));
    return l10n.text(QStringLiteral("Tehnički problem"), QStringLiteral("Technical issue"));
}

QVariantMap SupportReportDoc::fields(const QString &reportId, const QString &category, const QString &description,
                                     const std::optional<platform::AuthUser> &user) {
    // Empty texts are stored as an explicit null, so the reporter map has the same three keys
    // whether or not somebody is signed in.
    const auto textOrNull = [](const QString &s) { return s.isEmpty() ? docs::nullValue() : QVariant(s); };
    const QVariantMap reporter{{QStringLiteral("uid"), user ? textOrNull(user->uid) : docs::nullValue()},
                               {QStringLiteral("email"), user ? textOrNull(user->email) : docs::nullValue()},
                               {QStringLiteral("displayName"), docs::nullValue()}};
    // Both times are placeholders that the server fills in when it writes, so they do not depend
    // on the clock of this computer.
    return {{QStringLiteral("reportId"), reportId},
            {QStringLiteral("kind"), QStringLiteral("general_issue")},
            {QStringLiteral("status"), QStringLiteral("pending")},
            {QStringLiteral("createdAt"), docs::FieldValue::serverTimestamp()},
            {QStringLiteral("updatedAt"), docs::FieldValue::serverTimestamp()},
            {QStringLiteral("category"), category},
            {QStringLiteral("description"), description},
            {QStringLiteral("sourceApp"), QStringLiteral("owner")},
            {QStringLiteral("sourceScreen"), QStringLiteral("home_page")},
            {QStringLiteral("platform"), QStringLiteral("windows")},
            {QStringLiteral("reporter"), reporter},
            {QStringLiteral("context"),
             QVariantMap{{QStringLiteral("section"), QStringLiteral("owner_home_general_issue")}}}};
}

// Takes its arguments by value, so they stay valid while the write is pending. Errors are thrown
// to the caller, for an empty description as well as for a failed write.
QCoro::Task<QString> SupportReportDoc::send(docs::Firestore &firestore, QString category, QString description,
                                            std::optional<platform::AuthUser> user) {
    const QString trimmed = description.trimmed();
    // Tested here as well as on the sheet, so the rule holds for other callers too; nothing has
    // been written at this point.
    if (trimmed.isEmpty()) throw base::AppError::plain(QStringLiteral("Unesi opis problema."));
    // doc() without a name picks a new id locally and writes nothing yet. This lets the id be
    // stored inside the document as "reportId".
    const docs::DocumentReference ref = firestore.collection(collectionPath()).doc();
    const QVariantMap data = fields(ref.id(), category, trimmed, user);
    co_await ref.set(data);
    // Reached only after the write has completed, so a returned id belongs to a stored report.
    co_return ref.id();
}

}  // namespace home
