/*
 * Creates slot reservations, moves them and edits their services, keeping each reservation in step
 * with the used-slots documents. The three functions take the same path: parse the target, check
 * access to the business, then inside runGuarded read the documents, check or plan the change and
 * commit all writes together. The writes carry preconditions taken from what was read, so a change
 * made in between fails the commit instead of being overwritten. Refusals made here are thrown as
 * DocsError with a code and a message. registerBookingFunctions makes the functions callable by
 * name.
 */
#include "cloud/functions/booking_functions.h"

#include "cloud/functions/function_families.h"
#include "cloud/functions/guarded_commit.h"
#include "cloud/functions/reservation_function_plans.h"
#include "cloud/functions/services_update_plan.h"
#include "cloud/store/document_store.h"

#include "platform/docs/model/docs_error.h"
#include "platform/docs/model/resource_path.h"
#include "platform/docs/model/value.h"
#include "platform/docs/model/write_builder.h"
#include "shared/base/app_error.h"
#include "shared/base/business_docs.h"
#include "shared/base/value_readers.h"
#include "shared/booking/reservation_create_rules.h"
#include "shared/booking/reservation_move_planner.h"
#include "shared/booking/used_slot_keys.h"

namespace cloud::booking_functions {

namespace {

using reservation_functions::ReservationTarget;

// Marked noreturn because callers such as monthDataOf end a catch block with it and have no value
// to return after it.
[[noreturn]] void refuse(const char *code, const QString &message) {
    throw docs::DocsError(QString::fromLatin1(code), message);
}

// A missing argument and one that is not text both give an empty string, so the checks that use
// the result have to refuse an empty one where it matters.
QString textArg(const QVariantMap &args, const char *key) {
    const QVariant v = args.value(QString::fromLatin1(key));
    return base::isText(v) ? v.toString() : QString();
}

// The zone of the bookings' days and times of day (CloudOptions::timeZone).
QTimeZone zoneOf(const FunctionCall &call) { return call.context ? call.context->zone : QTimeZone::systemTimeZone(); }

// A missing document counts as a month without used slots. A stored one that cannot be read is
// refused, since treating it as empty would make taken slots look free.
booking::UsedSlotMonthData monthDataOf(const std::optional<docs::Document> &usedSlots) {
    try {
        return booking::UsedSlotMonthData::fromStoredMap(usedSlots ? usedSlots->fields : QVariantMap());
    } catch (const booking::UsedSlotsFormatError &e) {
        refuse("failed-precondition", e.message());
    }
}

}  // namespace

// Stores a new reservation and claims its slots in one commit. afterRead, when given, is called
// with the attempt's number between the reads and the checks; the registered function passes none.
QVariant createSlotReservation(const FunctionCall &call, const AfterRead &afterRead) {
    const QVariantMap args = call.args();
    const ReservationTarget target = reservation_functions::parseTarget(args);
    const auto data = base::asMap(args.value(QStringLiteral("reservationData")));
    if (!data) refuse("invalid-argument", booking::ReservationCreateRules::invalidDataMessage());
    requireBusinessAccess(call, target.businessPath());

    // A desk on another zone's clock than the server's: its locks would stand apart from its
    // keys, so nothing is stored and the message names both zones.
    const QTimeZone zone = zoneOf(call);
    // Runs before the claim is built, so a zone mismatch is reported as failed-precondition with
    // its own message and not as a malformed request.
    try {
        booking::ReservationCreateRules::checkLocalTimes(*data, zone);
    } catch (const base::AppError &e) {
        refuse("failed-precondition", e.message());
    }
    booking::ReservationSlotClaim claim;
    try {
        claim = booking::ReservationCreateRules::claimOf(
            {target.citySlug, target.businessId, target.reservationId, textArg(args, "usedSlotsDocId"), *data}, zone);
    } catch (const base::AppError &e) {
        refuse("invalid-argument", e.message());
    }
    // The day is a real "yyyy-MM-dd" now, so it names exactly one document.
    const QString usedSlotsPath = target.usedSlotsPath(claim.day);

    // The server keeps its own times.
    QVariantMap reservation = *data;
    // insert replaces a createdAt or updatedAt that came with the request, so the caller's own
    // times are not stored.
    reservation.insert(QStringLiteral("createdAt"), docs::FieldValue::serverTimestamp());
    reservation.insert(QStringLiteral("updatedAt"), docs::FieldValue::serverTimestamp());
    QVariantMap usedSlotsMerge = claim.toMergeMap();
    usedSlotsMerge.insert(QStringLiteral("updatedAt"), docs::FieldValue::serverTimestamp());

    DocumentStore &store = functionStore(call);
    // The reads sit inside the lambda, so each attempt decides on documents read for that attempt.
    // What depends only on the request was worked out once above.
    return runGuarded(call, [&](int attempt, const GuardedCommit &commit) -> QVariant {
        const std::optional<docs::Document> existing = store.get(call.caller, target.reservationPath());
        const std::optional<docs::Document> usedSlots = store.get(call.caller, usedSlotsPath);
        if (afterRead) afterRead(attempt);

        // The slot is checked before the reservation's id, so when both are taken the caller is
        // told about the slot.
        try {
            booking::ReservationCreateRules::checkFree(claim, monthDataOf(usedSlots));
        } catch (const base::AppError &e) {
            refuse("failed-precondition", e.message());
        }
        if (existing) refuse("already-exists", QStringLiteral("Rezervacija pod ovim brojem već postoji."));

        // The precondition covers the time between read and commit: if a reservation with this id
        // appears meanwhile, the commit fails and does not replace it.
        docs::Write create = docs::WriteBuilder::set(target.reservationPath(), reservation);
        create.precondition = docs::Precondition::mustExist(false);
        // A merge, so claims that other reservations hold in this document stay. unchangedSince
        // ties the write to the state checkFree has judged, so two callers cannot both claim a
        // slot they both saw free.
        docs::Write lock = docs::WriteBuilder::merge(usedSlotsPath, usedSlotsMerge);
        lock.precondition = unchangedSince(usedSlots);
        // Both writes go in one commit; apart, a failure between them could leave a reservation
        // without its lock or a lock without its reservation.
        commit({create, lock});
        return QVariantMap{{QStringLiteral("ok"), true}, {QStringLiteral("reservationId"), target.reservationId}};
    });
}

namespace {

const QString &badMoveTime() {
    static const QString m = QStringLiteral("Neispravno vrijeme premještanja.");
    return m;
}

// The new start: a time stamp whose day, minute and "HH:mm" in the server's zone are those
// sent beside it. A desk on another zone's clock is told so, by both zones.
QDateTime moveStartOf(const QVariantMap &args, const QTimeZone &zone) {
    const auto ts = docs::asTimestamp(args.value(QStringLiteral("startAt")));
    if (!ts) refuse("invalid-argument", badMoveTime());
    // The time stamp names the instant, and the day, minute and text beside it are held against
    // that instant as the server's zone shows it.
    const QDateTime start = ts->toDateTime().toTimeZone(zone);
    const QVariant minute = args.value(QStringLiteral("startMinute"));
    // Minutes since midnight: 14:30 gives 14 * 60 + 30 = 870.
    const int startMinute = start.time().hour() * 60 + start.time().minute();
    if (textArg(args, "dateYmd") != start.date().toString(QStringLiteral("yyyy-MM-dd")) || !docs::isInteger(minute) ||
        minute.toLongLong() != startMinute ||
        textArg(args, "startHm") != start.time().toString(QStringLiteral("HH:mm"))) {
        const QDate day = QDate::fromString(textArg(args, "dateYmd"), QStringLiteral("yyyy-MM-dd"));
        const QTime wall = QTime::fromString(textArg(args, "startHm"), QStringLiteral("HH:mm"));
        // The values sent must agree among themselves before a zone is blamed: "14:30" with minute
        // 870 does, "14:30" with 800 does not and is refused as malformed.
        if (day.isValid() && wall.isValid() && docs::isInteger(minute) &&
            minute.toLongLong() == wall.hour() * 60 + wall.minute()) {
            // Reading the desk's wall time as if it were UTC and subtracting the true instant
            // leaves the desk's offset: 14:30 sent for an instant that is 12:30 UTC gives 7200
            // seconds.
            const qint64 offset = QDateTime(day, wall, QTimeZone::utc()).toSecsSinceEpoch() - start.toSecsSinceEpoch();
            refuse("failed-precondition",
                   booking::ReservationCreateRules::zoneMismatchMessage(int(offset), zone, start));
        }
        refuse("invalid-argument", badMoveTime());
    }
    return start;
}

// Each employee of the reservation -> who takes its part: single safe ids.
booking::MoveAssignments assignmentsOf(const QVariantMap &args) {
    // A missing or malformed map is refused here, while an empty one passes and is left to the
    // planner.
    const auto map = base::asMap(args.value(QStringLiteral("assignments")));
    if (!map) refuse("invalid-argument", QStringLiteral("Neispravan zahtjev: polje \"assignments\" nije ispravno."));
    booking::MoveAssignments out;
    for (auto it = map->cbegin(); it != map->cend(); ++it) {
        // An assignee that is not text becomes an empty string and goes through the same check as
        // the others.
        const QString to = base::isText(it.value()) ? it.value().toString() : QString();
        if (!docs::ResourcePath::isSafePathSegment(it.key()) || !docs::ResourcePath::isSafePathSegment(to)) {
            refuse("invalid-argument", QStringLiteral("Neispravan zahtjev: polje \"assignments\" nije ispravno."));
        }
        out.insert(it.key(), to);
    }
    return out;
}

// A missing field and one that is no map both read as an empty map, so usedSlotsWrite sees no
// change between an absent map and an empty one.
QVariantMap mapField(const QVariantMap &m, const char *key) {
    return base::asMap(m.value(QString::fromLatin1(key))).value_or(QVariantMap());
}

// The used-slots write of a planned move, when the document changes: its three maps replaced
// as planned, guarded by the update time read (or by its absence).
std::optional<docs::Write> usedSlotsWrite(const QString &path, const std::optional<docs::Document> &read,
                                          const QVariantMap &planned) {
    const QVariantMap stored = read ? read->fields : QVariantMap();
    // Only these three maps decide whether a write is needed; updatedAt is left out, so a new time
    // alone does not cause one.
    const char *const fields[] = {"keys", "k", "l"};
    bool changed = false;
    bool empty = true;
    for (const char *f : fields) {
        changed = changed || !docs::identicalMaps(mapField(stored, f), mapField(planned, f));
        empty = empty && mapField(planned, f).isEmpty();
    }
    if (!changed || (!read && empty)) return std::nullopt;
    docs::Write w;
    // Naming each map as a field of an update replaces it whole, so entries the plan has dropped
    // disappear. A merge would keep them, and the slots given up would stay taken. Other fields of
    // the document are left alone.
    if (read) {
        QList<QPair<docs::FieldPath, QVariant>> update;
        for (const char *f : fields) update.append({docs::FieldPath{QString::fromLatin1(f)}, mapField(planned, f)});
        update.append({docs::FieldPath{QStringLiteral("updatedAt")}, docs::FieldValue::serverTimestamp()});
        w = docs::WriteBuilder::update(path, update);
    } else {
        QVariantMap created = planned;
        created.insert(QStringLiteral("updatedAt"), docs::FieldValue::serverTimestamp());
        w = docs::WriteBuilder::set(path, created);
    }
    // Covers both branches: with a document read it demands that same state, without one it
    // demands that there is still none.
    w.precondition = unchangedSince(read);
    return w;
}

}  // namespace

// Moves a reservation to a new start and to the employees named in the assignments. The planner is
// used twice: first to learn which used-slots documents matter, then, with those loaded, to work
// out the new data. The reservation and the changed used-slots documents are committed together.
QVariant moveSlotReservation(const FunctionCall &call, const AfterRead &afterRead) {
    const QVariantMap args = call.args();
    const ReservationTarget target = reservation_functions::parseTarget(args);
    const QDateTime start = moveStartOf(args, zoneOf(call));
    const booking::MoveAssignments assignments = assignmentsOf(args);
    requireBusinessAccess(call, target.businessPath());

    DocumentStore &store = functionStore(call);
    const base::BusinessPath business = base::BusinessPath::fromParts(target.citySlug, target.businessId);
    return runGuarded(call, [&](int attempt, const GuardedCommit &commit) -> QVariant {
        const auto businessDoc = store.get(call.caller, business.path());
        const auto employees = store.get(call.caller, base::BusinessDocs::employeesList(business));
        const auto reservation = store.get(call.caller, target.reservationPath());
        // Has to come before the planner, which is built from the reservation's fields.
        if (!reservation) refuse("not-found", QStringLiteral("Rezervacija više ne postoji."));

        QMap<QString, std::optional<docs::Document>> usedSlots;
        QMap<QString, QVariantMap> usedSlotData;
        try {
            // This planner gets the reservation alone, with the other inputs empty, because it is
            // only asked which documents to load for the new day.
            const booking::ReservationMovePlanner bare(target.reservationId, reservation->fields, {}, {}, {});
            for (const QString &id : bare.documentIdsForDay(start.date())) {
                // A stored document id that names no single document is read as empty and
                // never written.
                if (!docs::ResourcePath::isSafePathSegment(id)) continue;
                usedSlots.insert(id, store.get(call.caller, target.usedSlotsPath(id)));
                // A document that does not exist goes in as an empty map, while usedSlots keeps
                // its absence for the precondition.
                usedSlotData.insert(id, usedSlots[id] ? usedSlots[id]->fields : QVariantMap());
            }
        } catch (const base::AppError &e) {
            refuse("failed-precondition", e.message());
        }
        if (afterRead) afterRead(attempt);

        booking::ReservationMovePlan plan;
        try {
            const booking::ReservationMovePlanner planner(
                target.reservationId, reservation->fields, employees ? employees->fields : QVariantMap(),
                businessDoc ? businessDoc->fields : QVariantMap(), usedSlotData);
            // The current time is taken on each attempt, so a later attempt is judged by the clock
            // at that moment.
            plan = planner.plan(assignments, QDateTime::currentDateTime(), start);
        } catch (const base::AppError &e) {
            refuse("failed-precondition", e.message());
        } catch (const booking::UsedSlotsFormatError &e) {
            refuse("failed-precondition", e.message());
        }

        QVariantMap update = plan.reservationData;
        update.insert(QStringLiteral("updatedAt"), docs::FieldValue::serverTimestamp());
        // Only the fields the plan names are updated; others in the stored reservation stay.
        QList<QPair<docs::FieldPath, QVariant>> fields;
        for (auto it = update.cbegin(); it != update.cend(); ++it)
            fields.append({docs::FieldPath{it.key()}, it.value()});
        docs::Write moved = docs::WriteBuilder::update(target.reservationPath(), fields);
        // The plan was made from this very state of the reservation, so an edit that came in
        // between must fail the commit.
        moved.precondition = docs::Precondition::updatedAt(reservation->updateTime);
        QList<docs::Write> writes{moved};
        for (auto it = plan.usedSlotMaps.cbegin(); it != plan.usedSlotMaps.cend(); ++it) {
            // Ids skipped while reading are skipped here as well. For those, value() would return
            // an empty optional, and the write would be planned and guarded as if the document
            // were known to be absent.
            if (!usedSlots.contains(it.key())) continue;
            if (auto w = usedSlotsWrite(target.usedSlotsPath(it.key()), usedSlots.value(it.key()), it.value()))
                writes << *w;
        }
        commit(writes);
        return QVariantMap{{QStringLiteral("ok"), true}};
    });
}

// Replaces the services of a reservation and adjusts the used slots of its day. The planning is
// left to planServicesUpdate; this function loads what it needs and commits the result with
// guards.
QVariant updateSlotReservationServices(const FunctionCall &call, const AfterRead &afterRead) {
    const QVariantMap args = call.args();
    const ReservationTarget target = reservation_functions::parseTarget(args);
    const QList<QVariantMap> services =
        reservation_functions::parseEditedServices(args.value(QStringLiteral("services")));
    requireBusinessAccess(call, target.businessPath());

    DocumentStore &store = functionStore(call);
    const base::BusinessPath business = base::BusinessPath::fromParts(target.citySlug, target.businessId);
    return runGuarded(call, [&](int attempt, const GuardedCommit &commit) -> QVariant {
        const auto businessDoc = store.get(call.caller, business.path());
        const auto reservation = store.get(call.caller, target.reservationPath());
        std::optional<docs::Document> usedSlots;
        QString usedSlotsPath;
        // A missing reservation is not refused at this point; it reaches the plan as nullopt.
        if (reservation) {
            // A stored day that names no single document is refused by the plan below.
            const QString docId = reservation_functions::usedSlotsDocIdOf(reservation->fields);
            // With an empty id nothing is loaded, and the plan gets an empty map for the used
            // slots.
            if (!docId.isEmpty()) {
                usedSlotsPath = target.usedSlotsPath(docId);
                usedSlots = store.get(call.caller, usedSlotsPath);
            }
        }
        if (afterRead) afterRead(attempt);

        // Must throw when the reservation is missing, because the precondition below dereferences
        // it without another check.
        const reservation_functions::ServicesUpdate plan = reservation_functions::planServicesUpdate(
            target, reservation ? std::optional(reservation->fields) : std::nullopt,
            usedSlots ? usedSlots->fields : QVariantMap(), businessDoc ? businessDoc->fields : QVariantMap(), services,
            zoneOf(call));

        QList<QPair<docs::FieldPath, QVariant>> fields;
        for (auto it = plan.reservationUpdate.cbegin(); it != plan.reservationUpdate.cend(); ++it)
            fields.append({docs::FieldPath{it.key()}, it.value()});
        docs::Write updated = docs::WriteBuilder::update(target.reservationPath(), fields);
        updated.precondition = docs::Precondition::updatedAt(reservation->updateTime);
        QList<docs::Write> writes{updated};
        // The path comes from the plan's id but the guard from the document read above, so the two
        // have to name the same document. Nothing is added when the three maps come out unchanged.
        if (auto w = usedSlotsWrite(target.usedSlotsPath(plan.usedSlotsDocId), usedSlots, plan.usedSlotMaps))
            writes << *w;
        commit(writes);
        return QVariantMap{{QStringLiteral("ok"), true}};
    });
}

}  // namespace cloud::booking_functions

namespace cloud {

// The names given here are the ones the registry knows the functions by, so callers depend on
// them. The lambdas leave out afterRead, so the commit follows the reads without a call in
// between.
void registerBookingFunctions(FunctionRegistry &registry) {
    registry.add(QStringLiteral("ownerCreateSlotReservation"),
                 [](const FunctionCall &call) { return booking_functions::createSlotReservation(call); });
    registry.add(QStringLiteral("ownerMoveSlotReservation"),
                 [](const FunctionCall &call) { return booking_functions::moveSlotReservation(call); });
    registry.add(QStringLiteral("ownerUpdateSlotReservationServices"),
                 [](const FunctionCall &call) { return booking_functions::updateSlotReservationServices(call); });
}

}  // namespace cloud
