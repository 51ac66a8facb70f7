#pragma once

// The keys of the features an owner grants with an access entry ("grantedFeatures"), the role
// texts' labels, and the ordered feature maps the staff screens work with.

#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace l10n {
class AppLocalizations;
}

namespace home {

// Feature key -> granted (or grantable). Ordered by the keys' code units, as stored maps are.
using FeatureMap = QMap<QString, bool>;

struct GrantedFeatureKey {
    static QString calendar() { return QStringLiteral("calendar"); }
    static QString clients() { return QStringLiteral("clients"); }
    // What any owner may grant when nothing else is known: calendar and clients.
    static FeatureMap basicPair();
    // The label of a key; a key outside the known ones shows as it is stored.
    static QString label(const QString &key, const l10n::AppLocalizations &l10n);
};

struct OwnerRoleLabel {
    // The four roles in the order the role choices list them.
    static const QStringList &choices();
    // A stored role outside the four shows with the employee's label.
    static QString label(const QString &role, const l10n::AppLocalizations &l10n);
};

}  // namespace home
