/*
 * Reads and builds the filter that limits an employee's bookings to listed clients, known by the
 * hash of their uid. Reading and building both trim and lower-case the hashes, so they match the
 * lower-case hex of clientUidHash.
 */
#include "core/utils/client_booking_access.h"

#include "shared/base/value_readers.h"

#include <QtCore/QCryptographicHash>

#include <algorithm>

namespace core {

QString clientUidHash(const QString &uid) {
    const QString trimmed = uid.trimmed();
    if (trimmed.isEmpty()) return QString();
    return QString::fromLatin1(QCryptographicHash::hash(trimmed.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// No value means no active filter; an empty set means the filter is on and lists nobody. Callers
// must keep the two apart.
std::optional<QSet<QString>> parseAllowedClientUidHashes(const QVariantMap &employeeEntry) {
    const auto filter = base::asMap(employeeEntry.value(QStringLiteral("clientBookingFilter")));
    if (!filter) return std::nullopt;
    const QVariant enabled = filter->value(QStringLiteral("enabled"));
    if (!base::isBool(enabled) || !enabled.toBool()) return std::nullopt;

    QSet<QString> allowed;
    const auto hashes = base::asMap(filter->value(QStringLiteral("allowedClientUidHashes")));
    if (!hashes) return allowed;
    for (auto it = hashes->cbegin(); it != hashes->cend(); ++it) {
        // An entry counts only when its value is a boolean true; a hash set to false is not
        // allowed.
        if (!base::isBool(it.value()) || !it.value().toBool()) continue;
        const QString hash = it.key().trimmed().toLower();
        if (!hash.isEmpty()) allowed.insert(hash);
    }
    return allowed;
}

QVariantMap clientBookingFilterMap(const QStringList &hashes) {
    QStringList clean;
    for (const QString &h : hashes) {
        const QString hash = h.trimmed().toLower();
        // Compared after cleaning, so " AB" and "ab" become one entry.
        if (!hash.isEmpty() && !clean.contains(hash)) clean.append(hash);
    }
    // QString's operator< compares UTF-16 code units, i.e. by character code.
    std::sort(clean.begin(), clean.end());
    QVariantMap allowed;
    for (const QString &hash : clean) allowed.insert(hash, true);
    return QVariantMap{
        {QStringLiteral("enabled"), true},
        {QStringLiteral("allowedClientUidHashes"), allowed},
    };
}

// A QSet has no fixed order; the sorting in the list overload makes that harmless.
QVariantMap clientBookingFilterMap(const QSet<QString> &hashes) {
    return clientBookingFilterMap(QStringList(hashes.cbegin(), hashes.cend()));
}

}  // namespace core
