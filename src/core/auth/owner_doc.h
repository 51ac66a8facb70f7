#pragma once

// The owner access document: one per person who may sign in, in the top-level collection
// "owners", named by the person's e-mail trimmed and lower-cased. It lists the businesses the
// person may open (one access entry each), the person's own feature switches and preferred
// language. The staff access screens write it; the sign-in reads it.

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

namespace core {

// The stored role texts of an access entry.
struct OwnerRole {
    static QString owner() { return QStringLiteral("owner"); }
    static QString manager() { return QStringLiteral("manager"); }
    static QString employee() { return QStringLiteral("employee"); }
    static QString employeePlus() { return QStringLiteral("employee_plus"); }
    static const QStringList &values();
};

// One element of "accessLevels": the person's access to one business.
struct AccessLevelEntry {
    static QString businessPathKey() { return QStringLiteral("businessPath"); }
    static QString displayNameKey() { return QStringLiteral("displayName"); }
    static QString businessNameKey() { return QStringLiteral("businessName"); }
    static QString flowKey() { return QStringLiteral("flow"); }
    static QString roleKey() { return QStringLiteral("role"); }
    static QString activeKey() { return QStringLiteral("active"); }
    static QString grantedFeaturesKey() { return QStringLiteral("grantedFeatures"); }
    static QString categorySlugKey() { return QStringLiteral("categorySlug"); }
    static QString categoryNameKey() { return QStringLiteral("categoryName"); }
    static QString countrySlugKey() { return QStringLiteral("countrySlug"); }
    static QString entitySlugKey() { return QStringLiteral("entitySlug"); }
    static QString dataShardIdKey() { return QStringLiteral("dataShardId"); }

    // An entry grants its business unless its "active" is the boolean false (a missing switch
    // grants, as entries written before the switch existed do).
    static bool grantsAccess(const QVariantMap &entry);
};

struct OwnerDoc {
    static QString collection() { return QStringLiteral("owners"); }
    // The document id of an e-mail: trimmed and lower-cased (every reader and writer names the
    // document this way).
    static QString idForEmail(const QString &email) { return email.trimmed().toLower(); }
    // "owners/<id>".
    static QString pathForEmail(const QString &email) { return collection() + u'/' + idForEmail(email); }

    static QString emailKey() { return QStringLiteral("email"); }
    static QString activeKey() { return QStringLiteral("active"); }
    static QString accessLevelsKey() { return QStringLiteral("accessLevels"); }
    static QString assignedBusinessesKey() { return QStringLiteral("assignedBusinesses"); }
    static QString featuresKey() { return QStringLiteral("features"); }
    static QString defaultLanguageKey() { return QStringLiteral("defaultLanguage"); }
    static QString displayNameKey() { return QStringLiteral("displayName"); }
};

}  // namespace core
