/*
 * Turns stored feature keys and role values into text for the interface, and supplies the basic
 * feature pair and the list of roles on offer. It holds no state beyond constant tables built on
 * first use.
 */
#include "features/home/access/granted_feature_key.h"

#include "core/auth/owner_doc.h"
#include "l10n/app_localizations.h"

#include <QtCore/QHash>

namespace home {

FeatureMap GrantedFeatureKey::basicPair() { return {{calendar(), true}, {clients(), true}}; }

QString GrantedFeatureKey::label(const QString &key, const l10n::AppLocalizations &l10n) {
    struct Label {
        const char *bs;
        const char *en;
    };
    // Both languages are stored and one is chosen at each call, so the table does not depend on
    // the language in use when it was built.
    static const QHash<QString, Label> labels{
        {QStringLiteral("calendar"), {"Kalendar", "Calendar"}},
        {QStringLiteral("clients"), {"Klijenti", "Clients"}},
        {QStringLiteral("reports"), {"Izvještaji", "Reports"}},
        {QStringLiteral("settings"), {"Postavke", "Settings"}},
        {QStringLiteral("employees"), {"Zaposleni", "Employees"}},
        {QStringLiteral("reviews"), {"Recenzije", "Reviews"}},
        {QStringLiteral("chat"), {"Poruke", "Messages"}},
        {QStringLiteral("finance"), {"Finansije", "Finance"}},
        {QStringLiteral("services"), {"Usluge", "Services"}},
    };
    const auto it = labels.constFind(key);
    // A key without an entry, such as "inventory", is shown as it is.
    if (it == labels.cend()) return key;
    return l10n.text(QString::fromUtf8(it->bs), QString::fromUtf8(it->en));
}

const QStringList &OwnerRoleLabel::choices() {
    static const QStringList roles{core::OwnerRole::employee(), core::OwnerRole::employeePlus(),
                                   core::OwnerRole::manager(), core::OwnerRole::owner()};
    return roles;
}

QString OwnerRoleLabel::label(const QString &role, const l10n::AppLocalizations &l10n) {
    if (role == core::OwnerRole::owner()) return l10n.text(QStringLiteral("Vlasnik"), QStringLiteral("Owner"));
    if (role == core::OwnerRole::employeePlus()) return QStringLiteral("Radnik+");
    if (role == core::OwnerRole::manager()) return l10n.text(QString::fromUtf8("Poslovođa"), QStringLiteral("Manager"));
    // Also the fallback: a role that matches none of the tests above gets this label.
    return l10n.text(QStringLiteral("Radnik"), QStringLiteral("Employee"));
}

}  // namespace home
