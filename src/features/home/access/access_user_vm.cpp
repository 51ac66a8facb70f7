/*
 * Turns a stored access record into a row for one business. The entry for that business supplies
 * the role, state and features, while the name, phone and e-mail come from the record itself. A
 * value of the wrong kind throws and names the record and the field.
 */
#include "features/home/access/access_user_vm.h"

#include "features/home/access/owner_access_repository.h"

#include "shared/base/app_error.h"
#include "shared/base/owner_record_businesses.h"
#include "shared/base/value_readers.h"

namespace home {

namespace {

[[noreturn]] void wrongKind(const QString &id, const QString &field, const char *kind) {
    throw base::AppError::exception(
        QStringLiteral("Zapis pristupa \"%1\": polje \"%2\" nije %3.").arg(id, field, QString::fromUtf8(kind)));
}

// A text field: absent or null reads as empty; any other kind fails the list.
QString text(const QString &id, const QVariantMap &m, const QString &key) {
    const QVariant v = m.value(key);
    if (base::isNone(v)) return QString();
    if (!base::isText(v)) wrongKind(id, key, "tekst");
    return v.toString();
}

}  // namespace

QString AccessUserVm::displayName() const {
    // Trimming also removes the joining space when one of the names is empty.
    const QString name = (firstName + QLatin1Char(' ') + lastName).trimmed();
    return name.isEmpty() ? email : name;
}

// There is no fallback to the e-mail here, so a person without a name has an empty key and sorts
// first.
QString AccessUserVm::sortKey() const { return (firstName + QLatin1Char(' ') + lastName).trimmed().toLower(); }

std::optional<AccessUserVm> AccessUserVm::fromRecord(const QString &id, const QVariantMap &data,
                                                     const QString &businessPath) {
    const QVariant levels = data.value(QStringLiteral("accessLevels"));
    // Checked before the entry is looked up, so that a malformed list fails instead of passing for
    // a record without access.
    if (!base::isNone(levels) && !base::asList(levels)) wrongKind(id, QStringLiteral("accessLevels"), "lista");
    const std::optional<QVariantMap> entry = OwnerAccessRepository::accessForBusiness(data, businessPath);
    if (!entry) return std::nullopt;

    AccessUserVm row;
    const QString email = OwnerAccessRepository::normalizeEmail(text(id, data, QStringLiteral("email")));
    row.email = email.isEmpty() ? id : email;
    row.firstName = text(id, data, QStringLiteral("firstName")).trimmed();
    row.lastName = text(id, data, QStringLiteral("lastName")).trimmed();
    row.phone = text(id, data, QStringLiteral("phone")).trimmed();
    const QString role = text(id, *entry, QStringLiteral("role"));
    // An absent or null role reads as "employee", while a stored empty text stays empty.
    row.role = entry->contains(QStringLiteral("role")) && !base::isNone(entry->value(QStringLiteral("role")))
                   ? role
                   : QStringLiteral("employee");
    // A missing "active" counts as active; it takes a stored false to switch the entry off.
    row.active = !base::isFalse(entry->value(QStringLiteral("active")));
    row.businessPath = text(id, *entry, QStringLiteral("businessPath"));
    // The texts are not used; these two calls are here to throw when a field has the wrong kind.
    text(id, *entry, QStringLiteral("flow"));
    text(id, *entry, QStringLiteral("displayName"));
    const QVariant granted = entry->value(QStringLiteral("grantedFeatures"));
    if (!base::isNone(granted)) {
        const std::optional<QVariantMap> map = base::asMap(granted);
        if (!map) wrongKind(id, QStringLiteral("grantedFeatures"), "mapa");
        // A feature whose value is not true keeps its key and is stored as false, without an
        // error.
        for (auto it = map->cbegin(); it != map->cend(); ++it)
            row.grantedFeatures.insert(it.key(), base::isTrue(it.value()));
    }
    row.hasOtherBusinesses = base::OwnerRecordBusinesses::namesOtherThan(data, businessPath);
    return row;
}

}  // namespace home
