/*
 * Turns each owner operation into a server function name plus one argument map, and sends it. The
 * static request builders do the validation and conversion without any network, so a bad input
 * throws before a call starts. The operations build their request and pass it to one shared
 * sender, which turns a failed call into a single kind of state error. Time values cannot travel
 * as they are, so they pass through a recursive encoder on the way into the arguments.
 */
#include "features/calendar/common/owner_reservation_server_mutations.h"

#include "core/firebase/callable_fallback.h"
#include "platform/docs/model/value.h"
#include "platform/tasks/task_failures.h"
#include "shared/base/app_error.h"
#include "shared/base/business_path.h"
#include "shared/booking/stored_value.h"

#include <QtCore/QSet>
#include <QtCore/QStringList>

#include <cmath>

namespace calendar {

namespace {

// A map with this one key stands for a time stamp in the arguments; its value is in milliseconds
// since the epoch.
const QString kTimestampKey = QStringLiteral("__firestoreTimestampMs");

// The result is a QVariantList because encode does not look inside a QList<QVariantMap>: wrapped
// in a QVariant, that type matches none of its branches and would pass through with its time
// stamps unconverted.
QVariantList encodedList(const QList<QVariantMap> &maps) {
    QVariantList out;
    out.reserve(maps.size());
    for (const QVariantMap &m : maps) out.append(OwnerReservationServerMutations::encode(m));
    return out;
}

}  // namespace

// Only the top level is stripped; a key of the same name inside a nested map stays. The caller's
// map is not changed.
QVariantMap reservationDataForServerCreate(const QVariantMap &data) {
    QVariantMap copy = data;
    copy.remove(QStringLiteral("createdAt"));
    copy.remove(QStringLiteral("updatedAt"));
    return copy;
}

// Recursion ends at values that are neither times, maps nor lists. A time stamp loses what is
// finer than a millisecond: 1700000000 seconds and 123456789 nanoseconds give 1700000000000 + 123
// = 1700000000123.
QVariant OwnerReservationServerMutations::encode(const QVariant &value) {
    if (const auto ts = docs::asTimestamp(value)) {
        return QVariantMap{{kTimestampKey, ts->seconds * 1000 + ts->nanoseconds / 1'000'000}};
    }
    if (docs::isDateTime(value)) return QVariantMap{{kTimestampKey, value.toDateTime().toMSecsSinceEpoch()}};
    if (value.typeId() == QMetaType::QVariantMap) {
        QVariantMap out;
        const QVariantMap m = value.toMap();
        for (auto it = m.cbegin(); it != m.cend(); ++it) out.insert(it.key(), encode(it.value()));
        return out;
    }
    // A QStringList is accepted too and comes out as a QVariantList; an empty list stays an empty
    // list.
    if (value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList) {
        QVariantList out;
        for (const QVariant &e : value.toList()) out.append(encode(e));
        return out;
    }
    return value;
}

// The trimmed text is used for both the check and the extraction, so outer blanks neither fail the
// check nor end up in the slug.
QString OwnerReservationServerMutations::citySlug(const QString &cityCollection) {
    const QString t = cityCollection.trimmed();
    if (base::BusinessPath::isCityCollection(t)) return base::BusinessPath::citySlugOf(t);
    throw base::AppError::stateError(QStringLiteral("Neispravna business kolekcija."));
}

// Exactly two parts are required, so "business_x/abc" gives slug "x" and id "abc", while
// "business_x/abc/reservations" is refused. The prefix is tested here first so that a path of
// another kind gets the message about the path; a collection that passes this but fails the
// stricter test in citySlug gets that function's message.
QVariantMap OwnerReservationServerMutations::parseBusinessPath(const QString &path) {
    const base::BusinessPath parsed = base::BusinessPath::parse(path, base::BusinessPath::Parts::NonEmpty);
    if (parsed.parts().size() != 2 || !base::BusinessPath::hasCityCollectionPrefix(parsed.cityCollection())) {
        throw base::AppError::stateError(QStringLiteral("Neispravna putanja salona."));
    }
    return {{QStringLiteral("citySlug"), citySlug(parsed.cityCollection())},
            {QStringLiteral("businessId"), parsed.businessId()}};
}

// The year, month and day are those of the local date. Month and day are padded to two digits, so
// 7 March 2025 gives "2025-03-07".
QString OwnerReservationServerMutations::ymd(const QDateTime &date) {
    const QDate d = booking::localDate(date);
    return QStringLiteral("%1-%2-%3")
        .arg(d.year())
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'));
}

// Only the collection is checked here; the status and reason go out exactly as the caller gave
// them.
OwnerReservationServerMutations::Request OwnerReservationServerMutations::setTerminalRequest(
    const base::BusinessPath &business, const QString &reason, const QString &reservationId, const QString &status) {
    return {QStringLiteral("ownerSetReservationTerminal"),
            {{QStringLiteral("citySlug"), citySlug(business.cityCollection())},
             {QStringLiteral("businessId"), business.businessId()},
             {QStringLiteral("reservationId"), reservationId},
             {QStringLiteral("status"), status},
             {QStringLiteral("reason"), reason}}};
}

// The two server-time fields are removed before encoding, because encode has no branch for such
// markers and would leave them in the arguments.
OwnerReservationServerMutations::Request OwnerReservationServerMutations::createRequest(
    const base::BusinessPath &business, const QVariantMap &reservationData, const QString &reservationId,
    const QString &usedSlotsDocId) {
    return {QStringLiteral("ownerCreateSlotReservation"),
            {{QStringLiteral("citySlug"), business.citySlug()},
             {QStringLiteral("businessId"), business.businessId()},
             {QStringLiteral("reservationId"), reservationId},
             {QStringLiteral("usedSlotsDocId"), usedSlotsDocId},
             {QStringLiteral("reservationData"), encode(reservationDataForServerCreate(reservationData))}}};
}

// Sends one start in several forms that must agree: the instant in milliseconds, and the local
// day, minute and clock text. A start at 14:05 local time gives "startMinute" 14 * 60 + 5 = 845
// and "startHm" "14:05". The minute is read off the clock, not counted from midnight, so a change
// to or from summer time earlier that day does not shift it.
OwnerReservationServerMutations::Request OwnerReservationServerMutations::moveRequest(const QVariantMap &assignments,
                                                                                      const QString &businessPath,
                                                                                      const QString &reservationId,
                                                                                      const QDateTime &startAt) {
    QVariantMap args = parseBusinessPath(businessPath);
    const QDateTime local = startAt.toLocalTime();
    const QTime t = local.time();
    args.insert(QStringLiteral("reservationId"), reservationId);
    args.insert(QStringLiteral("startAt"),
                encode(QVariant::fromValue(docs::Timestamp::fromMillis(startAt.toMSecsSinceEpoch()))));
    args.insert(QStringLiteral("dateYmd"), ymd(startAt));
    args.insert(QStringLiteral("startMinute"), qint64(t.hour() * 60 + t.minute()));
    args.insert(QStringLiteral("startHm"), local.toString(QStringLiteral("HH:mm")));
    // The assignments are not passed through encode, so the caller must supply values that can
    // already travel in a call.
    args.insert(QStringLiteral("assignments"), assignments);
    return {QStringLiteral("ownerMoveSlotReservation"), args};
}

// Picks become plain maps first, then each map is encoded. No rule about the services is applied
// here; an empty list yields an empty "services" list.
OwnerReservationServerMutations::Request OwnerReservationServerMutations::updateServicesRequest(
    const base::BusinessPath &business, const QString &reservationId, const QList<booking::ServicePick> &services) {
    QList<QVariantMap> entries;
    for (const booking::ServicePick &pick : services) entries << pick.toReservationMap();
    return {QStringLiteral("ownerUpdateSlotReservationServices"),
            {{QStringLiteral("citySlug"), citySlug(business.cityCollection())},
             {QStringLiteral("businessId"), business.businessId()},
             {QStringLiteral("reservationId"), reservationId},
             {QStringLiteral("services"), encodedList(entries)}}};
}

OwnerReservationServerMutations::Request OwnerReservationServerMutations::setWorkAllocationsRequest(
    const base::BusinessPath &business, const QString &reservationId, const QList<QVariantMap> &workAllocations) {
    return {QStringLiteral("ownerSetReservationWorkAllocations"),
            {{QStringLiteral("citySlug"), citySlug(business.cityCollection())},
             {QStringLiteral("businessId"), business.businessId()},
             {QStringLiteral("reservationId"), reservationId},
             {QStringLiteral("workAllocations"), encodedList(workAllocations)}}};
}

// The function name is put together from the decision and the kind: a rejection with type "
// Health_Card " is trimmed and lower-cased to "health_card" and calls
// "ownerRejectHealthCardReservation". An unknown type throws instead of producing a name the
// server might not have.
OwnerReservationServerMutations::Request OwnerReservationServerMutations::reviewBookingApprovalRequest(
    bool approve, const base::BusinessPath &business, const QString &reason, const QString &requirementType,
    const QString &reservationId) {
    const QString type = requirementType.trimmed().toLower();
    QString kind;
    if (type == QLatin1String("consultation")) kind = QStringLiteral("ConsultationReservation");
    else if (type == QLatin1String("health_card")) kind = QStringLiteral("HealthCardReservation");
    else throw base::AppError::stateError(QStringLiteral("Nepoznat tip odobrenja."));
    QVariantMap args{{QStringLiteral("citySlug"), citySlug(business.cityCollection())},
                     {QStringLiteral("businessId"), business.businessId()},
                     {QStringLiteral("reservationId"), reservationId}};
    // An approval carries no "reason" key at all, even when the caller passed a text. A rejection
    // always carries it, possibly empty after trimming.
    if (!approve) args.insert(QStringLiteral("reason"), reason.trimmed());
    return {QStringLiteral("owner") + (approve ? QStringLiteral("Approve") : QStringLiteral("Reject")) + kind, args};
}

// The failure is taken as text and thrown again as a state error with a fixed prefix, so callers
// handle one error type whatever went wrong in the call. The function's returned data is not
// passed on.
QCoro::Task<void> OwnerReservationServerMutations::call(QString name, QVariantMap arguments) {
    auto calling = core::CallableFallback::call(name, arguments);
    const std::optional<QString> failure = co_await platform::failureOf(std::move(calling));
    if (failure) throw base::AppError::stateError(QStringLiteral("Serverska izmjena nije uspjela: ") + *failure);
}

// Parameters are taken by value, here and in the operations below, because a coroutine keeps its
// own copies while suspended; a reference could outlive the caller's object. The request is a
// local for the same reason.
QCoro::Task<void> OwnerReservationServerMutations::setTerminal(base::BusinessPath business, QString reason,
                                                               QString reservationId, QString status) const {
    const Request r = setTerminalRequest(business, reason, reservationId, status);
    co_await call(r.name, r.arguments);
}

QCoro::Task<void> OwnerReservationServerMutations::create(base::BusinessPath business, QVariantMap reservationData,
                                                          QString reservationId, QString usedSlotsDocId) const {
    const Request r = createRequest(business, reservationData, reservationId, usedSlotsDocId);
    co_await call(r.name, r.arguments);
}

// The only operation that takes the business as a path text; moveRequest splits and checks it
// before anything is sent.
QCoro::Task<void> OwnerReservationServerMutations::move(QVariantMap assignments, QString businessPath,
                                                        QString reservationId, QDateTime startAt) const {
    const Request r = moveRequest(assignments, businessPath, reservationId, startAt);
    co_await call(r.name, r.arguments);
}

QCoro::Task<void> OwnerReservationServerMutations::updateServices(base::BusinessPath business, QString reservationId,
                                                                  QList<booking::ServicePick> services) const {
    const Request r = updateServicesRequest(business, reservationId, services);
    co_await call(r.name, r.arguments);
}

QCoro::Task<void> OwnerReservationServerMutations::setWorkAllocations(base::BusinessPath business,
                                                                      QString reservationId,
                                                                      QList<QVariantMap> workAllocations) const {
    const Request r = setWorkAllocationsRequest(business, reservationId, workAllocations);
    co_await call(r.name, r.arguments);
}

// A wrong requirement type or collection surfaces as an exception when the task is awaited, with
// no call made.
QCoro::Task<void> OwnerReservationServerMutations::reviewBookingApproval(bool approve, base::BusinessPath business,
                                                                         QString reason, QString requirementType,
                                                                         QString reservationId) const {
    const Request r = reviewBookingApprovalRequest(approve, business, reason, requirementType, reservationId);
    co_await call(r.name, r.arguments);
}

}  // namespace calendar
