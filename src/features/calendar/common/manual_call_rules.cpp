/*
 * Decides which reservations need a phone call by hand, which day those calls are for, and whether
 * a reservation came from one particular import.
 */
#include "features/calendar/common/manual_call_rules.h"

#include "shared/base/value_readers.h"

#include <algorithm>

namespace calendar {

namespace {

QString trimmedText(const QVariantMap &data, const char *key) {
    return base::textForm(data.value(QString::fromLatin1(key))).trimmed();
}

}  // namespace

namespace detail {

bool hasNotificationToken(const QVariant &value) {
    if (base::isNone(value)) return false;
    if (base::isText(value)) return !value.toString().trimmed().isEmpty();
    // Lists and maps are searched to any depth, and one non-blank value is enough. For a map only
    // the values count, so {"token": ""} holds no token.
    if (const auto list = base::asList(value)) return std::any_of(list->cbegin(), list->cend(), hasNotificationToken);
    if (const auto map = base::asMap(value)) return std::any_of(map->cbegin(), map->cend(), hasNotificationToken);
    return !base::textForm(value).trimmed().isEmpty();
}

}  // namespace detail

bool shouldShowInManualCalls(const QVariantMap &data) {
    if (trimmedText(data, "clientId").isEmpty() && trimmedText(data, "clientUid").isEmpty() &&
        trimmedText(data, "userId").isEmpty()) {
        return true;  // no client account behind it
    }
    // Here some client id is present, so a call is needed only if the owner's app made the booking
    // and no token is stored.
    if (trimmedText(data, "bookingSource").toLower() == QLatin1String("owner_app")) {
        return !detail::hasNotificationToken(data.value(QStringLiteral("clientFCM")));
    }
    return false;
}

QDate manualCallTargetDay(const QDateTime &now) {
    const QDate today = now.toLocalTime().date();
    switch (today.dayOfWeek()) {
    // Friday and Saturday skip to Monday; Sunday reaches it through the default step of one day.
    case Qt::Friday: return today.addDays(3);
    case Qt::Saturday: return today.addDays(2);
    default: return today.addDays(1);
    }
}

bool isVarnoskaImportedReservation(const QVariantMap &data) {
    const QString source = trimmedText(data, "importSource").toLower();
    const QString batch = trimmedText(data, "importBatchId").toLower();
    // Either mark suffices: the source may hold the word anywhere, the batch id must begin with
    // it.
    return source.contains(QLatin1String("varnoska")) || batch.startsWith(QLatin1String("varnoska"));
}

}  // namespace calendar
