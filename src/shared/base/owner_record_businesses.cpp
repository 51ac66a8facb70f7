/*
 * Collects the business paths named in an owner record and compares them in one normalised form,
 * so that a trailing slash or outer blanks do not make two spellings look like different
 * businesses.
 */
#include "shared/base/owner_record_businesses.h"

#include <QtCore/QVariantList>

namespace base {

QString OwnerRecordBusinesses::normalizePath(const QString &path) {
    QString p = path.trimmed();
    // Trimming comes first so that "a/b/ " loses its slash too. Only one slash goes: "a/b//"
    // becomes "a/b/".
    if (p.endsWith(QLatin1Char('/'))) p.chop(1);
    return p;
}

QStringList OwnerRecordBusinesses::named(const QVariantMap &record) {
    QStringList out;
    auto add = [&out](const QVariant &value) {
        if (value.typeId() != QMetaType::QString) return;
        const QString p = normalizePath(value.toString());
        if (!p.isEmpty() && !out.contains(p)) out << p;
    };
    for (const QVariant &element : record.value(QStringLiteral("assignedBusinesses")).toList()) add(element);
    for (const QVariant &element : record.value(QStringLiteral("accessLevels")).toList())
        if (element.typeId() == QMetaType::QVariantMap) add(element.toMap().value(QStringLiteral("businessPath")));
    return out;
}

bool OwnerRecordBusinesses::namesOtherThan(const QVariantMap &record, const QString &businessPath) {
    const QString own = normalizePath(businessPath);
    for (const QString &p : named(record))
        if (p != own) return true;
    // A record that names no business also ends here.
    return false;
}

}  // namespace base
