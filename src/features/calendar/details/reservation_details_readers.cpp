/*
 * Turns the loosely typed reservation map into the values the details page shows, and loads the
 * related documents its actions need. readReservationDetails is the main entry: it calls the
 * smaller parsers for services, equipment plan, sale and segments and derives the switches that
 * decide which cards appear. The parsers keep no state; they skip malformed entries and fall back
 * to defaults instead of failing. The coroutines at the end read Firestore and pass the result to
 * such parsers or to the booking planner, and loadEditedServicesPlan throws when the reservation
 * lacks what a plan needs.
 */
#include "features/calendar/details/reservation_details_readers.h"

#include "core/utils/value_coercion.h"
#include "features/calendar/common/reservation_display_helpers.h"
#include "features/settings/services/services_firestore_paths.h"
#include "features/settings/services/services_inventory_doc.h"
#include "platform/docs/document_reference.h"
#include "platform/docs/document_snapshot.h"
#include "platform/docs/firestore.h"
#include "shared/base/app_error.h"
#include "shared/base/business_docs.h"
#include "shared/base/value_readers.h"
#include "shared/booking/edited_services_plan.h"
#include "shared/booking/stored_value.h"

#include <QtCore/QRegularExpression>

#include <algorithm>

namespace calendar {

namespace {

QString text(const QVariantMap &m, const char *key) { return base::textForm(m.value(QLatin1String(key))); }

// The first present value of the keys as text, else `fallback`.
QString firstText(const QVariantMap &m, std::initializer_list<const char *> keys, const QString &fallback = {}) {
    // Key order is priority: with {"employeeName", "employeeId"} the id is used only when no name
    // is present.
    const QVariant v = base::firstNonNull(m, keys);
    return base::isNone(v) ? fallback : base::textForm(v);
}

// Fractions are cut off, so 12.9 gives 12. A value that is not a number gives 0; no attempt is
// made to parse text.
int intOrZero(const QVariant &v) {
    if (!base::isNumber(v)) return 0;
    return int(base::truncatedNumber(v).value_or(0));
}

// Fixed notation with two places: 15.5 becomes "15.50".
QString twoDecimals(double amount) { return QString::number(amount, 'f', 2); }

}  // namespace

// Accepts the several forms in which a time may be stored, trying the most specific first. Returns
// none when no form fits, and callers treat that as an unknown time.
std::optional<QDateTime> readStoredDateTime(const QVariant &value) {
    if (auto dt = booking::timestampOrDateTime(value)) return dt;
    // A plain integer is read as milliseconds since the epoch: 1700000000000 is 14 November 2023,
    // 22:13:20 UTC, returned in local time.
    if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int)
        return QDateTime::fromMSecsSinceEpoch(value.toLongLong());
    if (base::isText(value)) {
        const QString t = value.toString();
        // ISO text is tried before digits. A value ending in "Z" is converted, so
        // "2024-05-01T10:00:00Z" reads as 12:00 on a machine two hours ahead of UTC.
        const QDateTime iso = QDateTime::fromString(t, Qt::ISODateWithMs);
        if (iso.isValid()) return iso.toLocalTime();
        // Text made of digits follows the same millisecond rule as a stored integer.
        if (auto ms = base::parseIntegerText(t)) return QDateTime::fromMSecsSinceEpoch(*ms);
    }
    return std::nullopt;
}

// The first key with a non-blank value wins, in the order listed. A clientUid of only spaces is
// passed over, so a userId of "u7" is then returned as "u7".
std::optional<QString> reservationClientId(const QVariantMap &data) {
    for (const char *key : {"clientUid", "userId", "clientId"}) {
        const QVariant v = data.value(QLatin1String(key));
        if (base::isNone(v)) continue;
        const QString id = base::textForm(v).trimmed();
        if (!id.isEmpty()) return id;
    }
    return std::nullopt;
}

// Reads the owner's entry in the chat_unread map. A missing map, a missing entry and text that is
// no integer all count as 0. Negative numbers are not raised to 0, so callers compare with "less
// than 1".
qint64 reservationOwnerUnread(const QVariantMap &data) {
    const auto unread = base::asMap(data.value(QStringLiteral("chat_unread")));
    if (!unread) return 0;
    const QVariant owner = unread->value(QStringLiteral("owner"));
    if (base::isNone(owner)) return 0;
    if (base::isNumber(owner)) return base::truncatedNumber(owner).value_or(0);
    return base::parseIntegerText(base::textForm(owner)).value_or(0);
}

// Both spellings of the flag are accepted, and a non-empty plan is enough without either. The
// plan's entries are not examined here, so a reservation can be segmented although
// parseReservationSegmentPlan returns nothing for it.
bool reservationIsSegmented(const QVariantMap &data) {
    if (base::isTrue(data.value(QStringLiteral("segmentedservices"))) ||
        base::isTrue(data.value(QStringLiteral("segmentedServices"))))
        return true;
    const auto plan = base::asList(data.value(QStringLiteral("segmentPlan")));
    return plan && !plan->isEmpty();
}

// Returns a summary only if at least one usable line remains, so the page can take the presence of
// a value as "there is a sale".
std::optional<ReservationSaleSummary> parseReservationSaleSummary(const QVariant &value) {
    const auto sale = core::firestoreStringMap(value);
    if (!sale) return std::nullopt;
    const auto items = base::asMap(sale->value(QStringLiteral("i")));
    if (!items) return std::nullopt;
    ReservationSaleSummary out;
    qint64 quantitySum = 0;
    double amountSum = 0;
    for (auto it = items->cbegin(); it != items->cend(); ++it) {
        const auto item = base::asMap(it.value());
        if (!item) continue;
        // An unreadable quantity becomes 0 and the line is then dropped by the check below, which
        // keeps it out of both sums.
        const qint64 quantity = core::firestoreInt(item->value(QStringLiteral("q"))).value_or(0);
        const double amount = core::firestoreDouble(item->value(QStringLiteral("p"))).value_or(0);
        if (quantity < 1) continue;
        QString name = base::textForm(item->value(QStringLiteral("n"))).trimmed();
        // A line without a name is labelled by its key in the items map, so it can still be told
        // apart from others.
        if (name.isEmpty()) name = QStringLiteral("Artikal ") + it.key();
        out.lines.append({name, quantity, amount});
        quantitySum += quantity;
        // The amount is added as it stands and not multiplied by the quantity: lines with quantity
        // 2 and amount 10, and quantity 1 and amount 5, give a quantity of 3 and a total of 15.
        amountSum += amount;
    }
    if (out.lines.isEmpty()) return std::nullopt;
    // Lines with the same name keep the key order of the items map, so the list does not jump
    // between rebuilds.
    std::stable_sort(out.lines.begin(), out.lines.end(),
                     [](const ReservationSaleLine &a, const ReservationSaleLine &b) { return a.name < b.name; });
    // Stored totals take precedence; the sums over the lines are used only when a total is missing
    // or unreadable.
    out.totalQuantity = core::firestoreInt(sale->value(QStringLiteral("tq"))).value_or(quantitySum);
    out.totalPrice = core::firestoreDouble(sale->value(QStringLiteral("tp"))).value_or(amountSum);
    return out;
}

// Lists the segments in order of start time. Entries that are not maps, or that lack a start or an
// end, are left out.
QList<ReservationSegmentViewItem> parseReservationSegmentPlan(const QVariantMap &data) {
    const auto plan = base::asList(data.value(QStringLiteral("segmentPlan")));
    if (!plan) return {};
    QList<ReservationSegmentViewItem> out;
    for (qsizetype i = 0; i < plan->size(); ++i) {
        const auto m = base::asMap(plan->at(i));
        if (!m) continue;
        // Uses the timestamp reader alone, without the integer and text forms that
        // readStoredDateTime adds.
        const auto start = booking::timestampOrDateTime(m->value(QStringLiteral("startAt")));
        const auto end = booking::timestampOrDateTime(m->value(QStringLiteral("endAt")));
        if (!start || !end) continue;
        ReservationSegmentViewItem item;
        // The position in the stored list, not in the result. If entry 0 starts at 11:00, entry 1
        // has no end and entry 2 starts at 9:00, the result holds index 2 and then index 0.
        item.index = int(i);
        item.segmentId = text(*m, "segmentId").trimmed();
        item.segmentName = text(*m, "segmentName").trimmed();
        item.serviceName = text(*m, "serviceName").trimmed();
        item.employeeId = text(*m, "employeeId").trimmed();
        item.employeeName = text(*m, "employeeName").trimmed();
        item.kind = text(*m, "kind").trimmed();
        item.start = start->toLocalTime();
        item.end = end->toLocalTime();
        out.append(item);
    }
    std::stable_sort(
        out.begin(), out.end(),
        [](const ReservationSegmentViewItem &a, const ReservationSegmentViewItem &b) { return a.start < b.start; });
    return out;
}

// The stored plan holds minutes relative to the reservation's start, so without a start there is
// nothing to show.
QList<EquipmentPlanViewItem> parseEquipmentPlan(const QVariantMap &data, const std::optional<QDateTime> &start) {
    if (!start) return {};
    // A missing or unreadable version is also unequal to 2, so plans without a version are ignored
    // as well.
    if (core::firestoreInt(data.value(QStringLiteral("equipmentPlanVersion"))) != 2) return {};
    const auto plan = base::asList(data.value(QStringLiteral("equipmentPlan")));
    if (!plan) return {};
    QList<QVariantMap> maps;
    for (const QVariant &e : *plan)
        if (auto m = core::firestoreStringMap(e)) maps.append(*m);
    // Entries without an orderIndex sort as 0, and those with equal indexes keep their stored
    // order.
    std::stable_sort(maps.begin(), maps.end(), [](const QVariantMap &a, const QVariantMap &b) {
        return core::firestoreInt(a.value(QStringLiteral("orderIndex"))).value_or(0) <
               core::firestoreInt(b.value(QStringLiteral("orderIndex"))).value_or(0);
    });
    QList<EquipmentPlanViewItem> out;
    for (const QVariantMap &m : maps) {
        const qint64 startOffset = core::firestoreInt(m.value(QStringLiteral("startOffsetMin"))).value_or(0);
        // A missing end offset falls back to the start offset, which gives an item of zero length
        // and not one that ends before it begins.
        const qint64 endOffset = core::firestoreInt(m.value(QStringLiteral("endOffsetMin"))).value_or(startOffset);
        EquipmentPlanViewItem item;
        item.serviceNameSnapshot = firstText(m, {"serviceNameSnapshot"});
        // With a start of 10:00 and offsets 15 and 45, the item runs from 10:15 to 10:45.
        item.start = start->addSecs(startOffset * 60);
        item.end = start->addSecs(endOffset * 60);
        item.actualDurationMin = core::firestoreInt(m.value(QStringLiteral("actualDurationMin"))).value_or(0);
        item.plannedDurationMin = core::firestoreInt(m.value(QStringLiteral("plannedDurationMin"))).value_or(0);
        item.equipmentId = firstText(m, {"equipmentId"});
        item.equipmentUnitIndex = core::firestoreInt(m.value(QStringLiteral("equipmentUnitIndex")));
        out.append(item);
    }
    return out;
}

// Rebuilds the service picks from what was stored with the reservation. Entries that are not maps
// are skipped, so the result can be shorter than the stored list.
QList<booking::ServicePick> servicePicksFromReservation(const QVariantMap &data) {
    const auto services = base::asList(data.value(QStringLiteral("services")));
    if (!services) return {};
    QList<booking::ServicePick> out;
    for (const QVariant &e : *services) {
        const auto m = base::asMap(e);
        if (!m) continue;
        booking::ServicePick pick;
        pick.id = firstText(*m, {"id"});
        pick.name = firstText(*m, {"name"});
        pick.categoryId = firstText(*m, {"categoryId"});
        pick.categoryName = firstText(*m, {"categoryName"});
        pick.durationMin = intOrZero(m->value(QStringLiteral("durationMin")));
        pick.price = intOrZero(m->value(QStringLiteral("price")));
        pick.dualEmployee = false;
        // The two switches have opposite defaults: segmentedEnabled needs an explicit true, while
        // affectsDuration is on unless an explicit false is stored.
        pick.segmentedEnabled = base::isTrue(m->value(QStringLiteral("segmentedEnabled")));
        pick.affectsDuration = !base::isFalse(m->value(QStringLiteral("affectsDuration")));
        if (const auto segments = base::asList(m->value(QStringLiteral("segments")))) {
            for (const QVariant &s : *segments) {
                const auto sm = base::asMap(s);
                if (!sm) continue;
                booking::ServiceSegmentPick seg;
                seg.id = firstText(*sm, {"id"});
                seg.name = firstText(*sm, {"name"});
                seg.kind = firstText(*sm, {"kind"}, QStringLiteral("active"));
                seg.durationMin = intOrZero(sm->value(QStringLiteral("durationMin")));
                seg.position = intOrZero(sm->value(QStringLiteral("position")));
                const QVariant active = sm->value(QStringLiteral("isActive"));
                // A segment without a boolean here counts as active.
                seg.isActive = base::isBool(active) ? active.toBool() : true;
                pick.segments.append(seg);
            }
        }
        if (const auto equipment = base::asMap(m->value(QStringLiteral("equipment")))) {
            for (auto it = equipment->cbegin(); it != equipment->cend(); ++it) {
                // Ids are trimmed before use. If two keys become equal that way, the later one in
                // key order replaces the earlier.
                const QString id = it.key().trimmed();
                const QVariant v = it.value();
                // Unit counts may be stored as numbers or as text. Unreadable ones become 0, and
                // the check below drops them together with negative counts.
                const qint64 units = base::isNumber(v) ? base::truncatedNumber(v).value_or(0)
                                                       : base::parseIntegerText(base::textForm(v)).value_or(0);
                if (!id.isEmpty() && units > 0) pick.equipment.insert(id, int(units));
            }
        }
        if (const auto answers = base::asMap(m->value(QStringLiteral("selectedAnswerIdsByQuestion")))) {
            for (auto it = answers->cbegin(); it != answers->cend(); ++it) {
                QStringList ids;
                if (const auto list = base::asList(it.value())) {
                    for (const QVariant &a : *list) {
                        const QString id = base::textForm(a);
                        if (!id.isEmpty()) ids.append(id);
                    }
                }
                // The question is kept even when its answer list is empty or unreadable, so it
                // remains visible that the question was there.
                pick.selectedAnswerIdsByQuestion.insert(it.key(), ids);
            }
        }
        out.append(pick);
    }
    return out;
}

// Collects in one pass what the page shows and may offer. The feature flags, the fallback client
// name and today's date come from the caller; the rest is derived from the map.
ReservationDetailsValues readReservationDetails(const QVariantMap &data, const ReservationDetailsFlags &flags,
                                                const QString &clientFallback, const QDate &today) {
    ReservationDetailsValues v;
    // Lower-cased and trimmed once, so the comparisons below can be exact.
    v.status = firstText(data, {"status"}, QStringLiteral("pending")).toLower().trimmed();
    // Active means still open, pending or confirmed. Selling, the chat and the edit cards depend
    // on it.
    v.active = v.status == QLatin1String("pending") || v.status == QLatin1String("confirmed");
    v.workAllocationEnabled = flags.workAllocationEnabled;
    v.segmentedServicesEnabled = flags.segmentedServicesEnabled;
    const auto employeeIds = base::asList(data.value(QStringLiteral("employeeIds")));
    // Two or more entries in employeeIds mark the reservation as dual even without the flag.
    v.dual = base::isTrue(data.value(QStringLiteral("dualEmployee"))) || (employeeIds && employeeIds->size() >= 2);
    v.segmented = reservationIsSegmented(data);
    v.canSell = flags.magacinEnabled && v.active;
    v.unread = reservationOwnerUnread(data);
    // Shows the employee's id when no name was stored.
    v.employeeName = firstText(data, {"employeeName", "employeeId"});
    v.employeeColor = core::firestoreInt(data.value(QStringLiteral("employeeColor"))).value_or(0xFF9E9E9E);
    v.clientName = firstText(data, {"clientName", "clientEmail"}, clientFallback);
    v.clientId = reservationClientId(data);
    v.clientPhone = firstText(data, {"clientPhone"});
    v.notes = firstText(data, {"notes"});
    // Compared as text, so the stored date has to be in the yyyy-MM-dd form that ymd produces.
    v.doneToday = v.status == QLatin1String("done") && firstText(data, {"dateYmd"}) == ymd(today);
    v.start = readStoredDateTime(data.value(QStringLiteral("startAt")));
    v.end = readStoredDateTime(data.value(QStringLiteral("endAt")));
    v.services = parseReservationServiceDetails(data);
    QStringList names;
    for (const ReservationServiceDetail &s : v.services) names.append(s.name);
    // A dash stands in when no services could be read, so the line is not blank.
    v.servicesText = names.isEmpty() ? QStringLiteral("-") : names.join(QStringLiteral(", "));
    if (const auto services = base::asList(data.value(QStringLiteral("services")))) {
        for (const QVariant &e : *services) {
            const auto m = base::asMap(e);
            // One service with the flag is enough; later ones cannot switch it off again.
            if (m && base::isTrue(m->value(QStringLiteral("inventory")))) v.hasDetailsServices = true;
        }
    }
    // Must come after v.start is set, because the plan's times are computed from it.
    v.equipmentPlan = parseEquipmentPlan(data, v.start);
    v.sale = parseReservationSaleSummary(data.value(QStringLiteral("sale")));
    v.segmentPlan = parseReservationSegmentPlan(data);
    // Both spellings mean a time block. Neither counts as active, so a block gets no chat, edit or
    // sale actions.
    v.block = v.status == QLatin1String("blocked") || v.status == QLatin1String("block");
    return v;
}

// With both times the result is "start - end", with one it is that time alone, and with neither it
// is a dash.
QString reservationTimeLine(const std::optional<QDateTime> &start, const std::optional<QDateTime> &end) {
    if (!start && !end) return QStringLiteral("-");
    if (!start) return fmtHm(*end);
    if (!end) return fmtHm(*start);
    return fmtHm(*start) + QStringLiteral(" - ") + fmtHm(*end);
}

// Counts and sums the allocations with a positive amount. Amounts of 10, 5.5 and 0 give a count of
// 2 and a sum of "15.50"; with none left, a hint to assign a part is returned instead.
QString workAllocationSummary(const QVariantMap &data) {
    const auto list = base::asList(data.value(QStringLiteral("workAllocations")));
    int count = 0;
    double sum = 0;
    if (list) {
        for (const QVariant &e : *list) {
            const auto m = base::asMap(e);
            if (!m) continue;
            const QVariant a = m->value(QStringLiteral("amount"));
            // An amount may be a number or decimal text; text that cannot be parsed counts as 0.
            const double amount =
                base::isNumber(a) ? a.toDouble() : base::parseDecimalText(base::textForm(a).trimmed()).value_or(0);
            // Written as a negated "greater than" so that NaN is rejected too; it would otherwise
            // spoil the sum.
            if (!(amount > 0)) continue;
            ++count;
            sum += amount;
        }
    }
    if (count == 0) return QString::fromUtf8("Dodijeli dio usluge ili dio iz upitnika drugom radniku.");
    return QString::number(count) + QString::fromUtf8(" dodijeljenih dijelova · ") + twoDecimals(sum) +
           QStringLiteral(" KM");
}

// The zero-padded form makes dates comparable as plain text, which doneToday relies on.
QString ymd(const QDate &date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }

// The amount is printed in the unit it arrives in, with no division: 12.5 gives "12.50 BAM".
QString moneyFromCents(double amount) { return twoDecimals(amount) + QStringLiteral(" BAM"); }

// Matching ignores case and surrounding spaces, so " DONE " gives "Completed" in English. The two
// approval states have one wording for both languages.
QString reservationStatusLabel(const QString &status, bool english) {
    const QString s = status.toLower().trimmed();
    if (s == QLatin1String("pending")) return english ? QStringLiteral("Pending") : QString::fromUtf8("Na čekanju");
    if (s == QLatin1String("approval_pending")) return QString::fromUtf8("Čeka odobrenje");
    if (s == QLatin1String("approval_rejected")) return QStringLiteral("Odbijeno odobrenje");
    if (s == QLatin1String("confirmed")) return english ? QStringLiteral("Confirmed") : QString::fromUtf8("Potvrđena");
    if (s == QLatin1String("cancelled")) return english ? QStringLiteral("Cancelled") : QStringLiteral("Otkazana");
    if (s == QLatin1String("done")) return english ? QStringLiteral("Completed") : QString::fromUtf8("Završena");
    if (s == QLatin1String("no_show")) return english ? QStringLiteral("No-show") : QString::fromUtf8("Nije došao");
    if (s == QLatin1String("denied")) return english ? QStringLiteral("Denied") : QStringLiteral("Odbijena");
    // An unknown status, "blocked" among them, is shown exactly as it was passed in.
    return status;
}

// Builds the employee list from the "emps" map, whose keys are the employee ids. A missing
// document or map gives an empty list, not an error.
QList<EmployeeMini> employeesFromListDocument(const std::optional<QVariantMap> &document) {
    if (!document) return {};
    const auto emps = base::asMap(document->value(QStringLiteral("emps")));
    if (!emps) return {};
    QList<EmployeeMini> out;
    for (auto it = emps->cbegin(); it != emps->cend(); ++it) {
        const QString id = it.key().trimmed();
        const auto m = base::asMap(it.value());
        if (id.isEmpty() || !m) continue;
        const QVariant active = m->value(QStringLiteral("isActive"));
        // Only an explicit false hides an employee; a missing or non-boolean value leaves them in
        // the list.
        if (base::isBool(active) && !active.toBool()) continue;
        EmployeeMini e;
        e.id = id;
        // The display name is preferred, then the first name, and the map key is the last resort,
        // so each entry has something to show.
        e.displayName = firstText(*m, {"displayName", "firstName"}, it.key());
        const QVariant color = m->value(QStringLiteral("color"));
        e.color = (color.typeId() == QMetaType::LongLong || color.typeId() == QMetaType::Int) ? color.toLongLong()
                                                                                              : 0xFF9E9E9E;
        const QVariant order = m->value(QStringLiteral("sortOrder"));
        // Employees without a sort order get 0 and therefore come before those with a positive
        // one.
        e.sortOrder = base::isNumber(order) ? base::truncatedNumber(order).value_or(0) : 0;
        out.append(e);
    }
    // Equal sort orders are decided by name without regard to case, and equal names keep the key
    // order of the map.
    std::stable_sort(out.begin(), out.end(), [](const EmployeeMini &a, const EmployeeMini &b) {
        if (a.sortOrder != b.sortOrder) return a.sortOrder < b.sortOrder;
        return a.displayName.toLower() < b.displayName.toLower();
    });
    return out;
}

// The business is passed by value so that it stays valid in the coroutine frame across the read. A
// document that does not exist ends as an empty list.
QCoro::Task<QList<EmployeeMini>> loadReservationEmployees(docs::Firestore *firestore, base::BusinessPath business) {
    const docs::DocumentReference ref = firestore->doc(base::BusinessDocs::employeesList(business));
    const docs::DocumentSnapshot snapshot = co_await ref.get();
    const std::optional<QVariantMap> data = snapshot.exists() ? std::optional(snapshot.data()) : std::nullopt;
    co_return employeesFromListDocument(data);
}

QCoro::Task<QList<settings::ReservationInventoryEntry>> loadReservationInventoryEntries(docs::Firestore *firestore,
                                                                                        base::BusinessPath business,
                                                                                        QVariantMap data) {
    // An inventory already stored on the reservation wins and ends the call without any read. Only
    // otherwise are the entries derived from the catalog's templates.
    if (auto stored = settings::storedReservationInventory(data))
        co_return QList<settings::ReservationInventoryEntry>(*stored);
    // The catalog is read under "business_" and the slug, whether or not the collection had it.
    const base::BusinessPath catalog = base::BusinessPath::fromParts(business.citySlug(), business.businessId());
    const docs::DocumentReference ref = settings::ServicesFirestorePaths::servicesInventoryDocRef(catalog, *firestore);
    const docs::DocumentSnapshot snapshot = co_await ref.get();
    const std::optional<QVariantMap> doc = snapshot.exists() ? std::optional(snapshot.data()) : std::nullopt;
    const settings::ServicesInventoryDoc inventory = settings::ServicesInventoryDoc::fromMap(doc);
    co_return settings::reservationInventoryFromTemplates(data, inventory);
}

// Plans the equipment for an edited set of services against the slots already used that day.
// Returns none when the business does not use equipment. The Firestore pointer is used again after
// the first read, so it must stay valid until the second has been started.
QCoro::Task<std::optional<booking::EquipmentPlanV2Result>> loadEditedServicesPlan(
    docs::Firestore *firestore, base::BusinessPath business, QVariantMap data, QList<booking::ServicePick> services) {
    // Stays empty when the collection lacks the city prefix. The check below then fails for such a
    // business, because a non-empty stored slug cannot equal an empty one.
    const QString pageSlug =
        base::BusinessPath::hasCityCollectionPrefix(business.cityCollection()) ? business.citySlug() : QString();
    const docs::DocumentReference businessRef = firestore->doc(business.path());
    const docs::DocumentSnapshot businessDoc = co_await businessRef.get();
    // Checked before the reservation's own fields, so incomplete data causes no error in a
    // business that has no use for a plan.
    if (!booking::businessUsesEquipment(businessDoc.data())) co_return std::nullopt;
    const auto storedText = [&data](const char *key) {
        const QVariant v = data.value(QLatin1String(key));
        return base::isNone(v) ? QString() : base::textForm(v).trimmed();
    };
    const std::optional<QDateTime> start = readStoredDateTime(data.value(QStringLiteral("startAt")));
    const QString citySlug = storedText("citySlug");
    QString dayId = storedText("usedSlotsDocId");
    // The recorded used-slots document is preferred, and the reservation's date stands in when
    // there is none.
    if (dayId.isEmpty()) dayId = storedText("dateYmd");
    // The stored day and city only ever name this business's own used slots.
    static const QRegularExpression dayPattern(QStringLiteral("^\\d{4}-\\d{2}(-\\d{2})?$"));
    // The pattern accepts a month or a full date, such as "2024-05" or "2024-05-17". Something
    // like "2024-05-17/x" fails, so the id cannot reach into another path.
    if (!start || citySlug.isEmpty() || dayId.isEmpty() || citySlug != pageSlug || !dayPattern.match(dayId).hasMatch())
        throw base::AppError::stateError(QStringLiteral("Nedostaju podaci za pregled plana pribora."));
    const base::BusinessPath usedSlotsBusiness = base::BusinessPath::fromParts(citySlug, business.businessId());
    const docs::DocumentReference usedRef = firestore->doc(base::BusinessDocs::usedSlots(usedSlotsBusiness, dayId));
    const docs::DocumentSnapshot used = co_await usedRef.get();
    QList<QVariantMap> maps;
    // The planner takes services in the form stored on a reservation, so the picks are converted
    // back to maps in their given order.
    for (const booking::ServicePick &p : services) maps.append(p.toReservationMap());
    co_return booking::planEditedServices(data, used.data(), maps, *start);
}

}  // namespace calendar
