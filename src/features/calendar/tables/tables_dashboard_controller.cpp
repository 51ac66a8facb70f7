/*
 * Loads the floor plans document and each chosen day's reservations, and derives from them what
 * the tables dashboard shows. The raw document is kept as a map, and zones and plans are parsed
 * from it on demand. Reservations are cached per day, and the table statuses are recomputed from
 * the selected zone, the selected day and that cache. So a change of zone or day must end in a
 * recompute and then a notification. Each coroutine checks after a wait that the controller still
 * exists and is alive before it touches a member.
 */
#include "features/calendar/tables/tables_dashboard_controller.h"

#include "platform/desktop/clock.h"
#include "platform/docs/collection_reference.h"
#include "platform/docs/firestore.h"
#include "platform/docs/model/value.h"
#include "platform/docs/query.h"
#include "platform/docs/query_snapshot.h"
#include "platform/tasks/task_failures.h"
#include "shared/base/app_error.h"
#include "shared/base/value_readers.h"

#include <QtCore/QPointer>

#include <algorithm>

namespace calendar {

namespace {

// What a failure that is no std::exception reads as.
QString unknownError() { return QStringLiteral("Nepoznata greška."); }

// A value of another kind where a map is expected reads as absent.
QVariantMap mapIn(const QVariantMap &m, const QString &key) {
    return base::asMap(m.value(key)).value_or(QVariantMap());
}

// Throws when the value is missing or no timestamp. Through ReservationVm::fromMap this ends the
// read of the whole day, so one reservation without a valid start or end makes that day's load
// fail.
QDateTime timeOf(const QVariantMap &m, const QString &key) {
    const auto ts = docs::asTimestamp(m.value(key));
    if (!ts) throw base::AppError::plain(QStringLiteral("\"%1\" nije vremenska oznaka").arg(key));
    return ts->toDateTime();
}

QDate firstOfMonth(const QDate &d) { return QDate(d.year(), d.month(), 1); }

void sortByStart(QList<ReservationVm> &list) {
    std::stable_sort(list.begin(), list.end(),
                     [](const ReservationVm &a, const ReservationVm &b) { return a.startAt < b.startAt; });
}

// The floor plans' document; none when it does not exist.
QCoro::Task<std::optional<QVariantMap>> readFloorplansDoc(docs::Firestore *firestore, base::BusinessPath business) {
    const docs::DocumentReference ref =
        firestore->doc(business.documentPath(QStringLiteral("floorplans/list_floorplans")));
    const docs::DocumentSnapshot snap = co_await ref.get();
    // A missing document is kept apart from a failed read: loadFloorplans reports the two with
    // different messages and treats the plans it already holds differently.
    if (!snap.exists()) co_return std::nullopt;
    co_return std::optional<QVariantMap>(snap.data());
}

// A table reservation may run past midnight: it belongs to every day it overlaps, so the query
// reaches back one day for those that started the evening before (a table is not booked for
// longer than a day). For today it also reaches past midnight far enough to see what starts
// within the next hour.
QCoro::Task<QList<ReservationVm>> readDayReservations(docs::Firestore *firestore, base::BusinessPath business,
                                                      QDate day, QDateTime now) {
    // Bounds are taken with startOfDay on each date rather than by adding 24 hours, so a day on
    // which the clocks change still ends at the next local midnight.
    const QDateTime dayStart = day.startOfDay(), dayEnd = day.addDays(1).startOfDay();
    const QDateTime soonEnd = now.addSecs(TablesDashboardController::kSoonSeconds);
    const bool isToday = now.toLocalTime().date() == day;
    // At 23:30 on 10 May, with the hour named above, the query runs from 9 May 00:00 to 11 May
    // 00:30. At noon the later bound is plain midnight.
    const QDateTime until = isToday ? std::max(dayEnd, soonEnd) : dayEnd;
    const QVariant from = QVariant::fromValue(docs::Timestamp::fromDateTime(day.addDays(-1).startOfDay()));
    const QVariant to = QVariant::fromValue(docs::Timestamp::fromDateTime(until));
    const docs::Query query = firestore->collection(business.documentPath(QStringLiteral("reservations_tables")))
                                  .where(QStringLiteral("startAt"), QStringLiteral(">="), from)
                                  .where(QStringLiteral("startAt"), QStringLiteral("<"), to);
    const docs::QuerySnapshot snap = co_await query.get();
    QList<ReservationVm> kept;
    for (const docs::DocumentSnapshot &doc : snap.docs()) {
        const ReservationVm r = ReservationVm::fromMap(doc.data());
        // Dropped before caching, so neither the counts nor the sheet's list has to test for
        // cancelled ones.
        if (r.isCancelled()) continue;
        // Both comparisons are strict. A reservation from 22:00 to 01:00 is on both days, while
        // one that ends exactly at midnight is not on the next day. The test is needed because the
        // query also brings in yesterday's reservations that ended yesterday.
        const bool overlapsDay = r.startAt < dayEnd && r.endAt > dayStart;
        // These start tomorrow but are kept in today's list, so they count for the table today and
        // can mark it as soon.
        const bool startsSoon = isToday && r.startAt >= dayEnd && r.startAt <= soonEnd;
        if (overlapsDay || startsSoon) kept.append(r);
    }
    sortByStart(kept);
    co_return kept;
}

}  // namespace

// Only the two times are required. The other fields are read leniently: an absent status becomes
// "unknown" and guests that are not a number become 0.
ReservationVm ReservationVm::fromMap(const QVariantMap &map) {
    ReservationVm r;
    r.startAt = timeOf(map, QStringLiteral("startAt"));
    r.endAt = timeOf(map, QStringLiteral("endAt"));
    r.tableId = base::textForm(map.value(QStringLiteral("tableId")));
    const QVariant status = map.value(QStringLiteral("status"));
    r.status = base::isNone(status) ? QStringLiteral("unknown") : base::textForm(status);
    r.customerName = base::textForm(map.value(QStringLiteral("customerName")));
    r.customerPhone = base::textForm(map.value(QStringLiteral("customerPhone")));
    const QVariant guests = map.value(QStringLiteral("guests"));
    r.guests = base::isNumber(guests) ? base::truncatedNumber(guests).value_or(0) : 0;
    return r;
}

// Accepts both spellings in any letter case and with surrounding spaces, so " Canceled " counts.
bool ReservationVm::isCancelled() const {
    const QString s = status.trimmed().toLower();
    return s == QLatin1String("cancelled") || s == QLatin1String("canceled");
}

// The database is held by plain pointer and not owned, so it must outlive this controller and its
// reads. The first selection is today, in the month that holds it.
TablesDashboardController::TablesDashboardController(docs::Firestore &firestore, base::BusinessPath business,
                                                     QObject *parent)
    : platform::ChangeNotifier(parent), m_firestore(&firestore), m_business(std::move(business)) {
    m_selectedDay = today();
    m_month = firstOfMonth(m_selectedDay);
}

TablesDashboardController::~TablesDashboardController() { dispose(); }

// Only raises the flag. A read in flight is not cancelled; its coroutine resumes later and must
// stop by itself.
void TablesDashboardController::dispose() { m_disposed = true; }

QDate TablesDashboardController::today() { return platform::Clock::now().toLocalTime().date(); }

// Parses the document anew on each call, so the result follows a reload without a second cache to
// keep in step. Entries that are not maps or not active are left out.
QList<ZoneVm> TablesDashboardController::zones() const {
    QList<ZoneVm> out;
    if (!m_floorplansData) return out;
    const QVariantMap zones = mapIn(*m_floorplansData, QStringLiteral("zones"));
    for (auto it = zones.cbegin(); it != zones.cend(); ++it) {
        const auto z = base::asMap(it.value());
        if (!z || !base::isTrue(z->value(QStringLiteral("active")))) continue;
        ZoneVm vm;
        const QVariant id = z->value(QStringLiteral("id"));
        // A zone without an id of its own goes by its key in the map.
        vm.id = base::isNone(id) ? it.key() : base::textForm(id);
        const QVariant name = z->value(QStringLiteral("name"));
        vm.name = base::isNone(name) ? QStringLiteral("Zone") : base::textForm(name);
        const QVariant order = z->value(QStringLiteral("order"));
        vm.order = base::isNumber(order) ? base::truncatedNumber(order).value_or(0) : 0;
        if (const auto schedule = base::asMap(z->value(QStringLiteral("schedule")))) {
            const QVariant def = schedule->value(QStringLiteral("defaultFloorplanId"));
            // Left unset when the schedule names no plan, which selectedFloorplan reads as no plan
            // for the zone.
            if (!base::isNone(def)) vm.defaultFloorplanId = base::textForm(def);
        }
        out.append(vm);
    }
    // Equal orders keep the map's key order, as QVariantMap iterates by key. Keys a, b, c with
    // orders 2, 1, 1 come out as b, c, a.
    std::stable_sort(out.begin(), out.end(), [](const ZoneVm &a, const ZoneVm &b) { return a.order < b.order; });
    return out;
}

// Finds the selected zone, follows its default plan id into the document's plans and parses that
// entry. Any missing link on the way gives nullopt. It parses on each call, so callers that need
// the plan more than once should hold the result.
std::optional<FloorplanVm> TablesDashboardController::selectedFloorplan() const {
    if (!m_floorplansData || !m_selectedZoneId) return std::nullopt;
    const QList<ZoneVm> all = zones();
    // Starts from the first zone, so a selected id that is no longer among the active zones falls
    // back to it.
    ZoneVm zone = all.isEmpty() ? ZoneVm::empty() : all.first();
    for (const ZoneVm &z : all) {
        if (z.id == *m_selectedZoneId) {
            zone = z;
            break;
        }
    }
    if (!zone.defaultFloorplanId) return std::nullopt;
    const auto entry =
        base::asMap(mapIn(*m_floorplansData, QStringLiteral("floorplans")).value(*zone.defaultFloorplanId));
    if (!entry) return std::nullopt;
    const QVariantMap world = mapIn(*entry, QStringLiteral("world"));
    // Each side falls back by itself: a world with only `w` = 900 becomes 900 by 2000.
    const auto size = [&world](const QString &key, qint64 fallback) {
        const QVariant v = world.value(key);
        return base::isNumber(v) ? base::truncatedNumber(v).value_or(fallback) : fallback;
    };
    const QSizeF worldSize(double(size(QStringLiteral("w"), 1200)), double(size(QStringLiteral("h"), 2000)));
    const detail::ParsedFp parsed = detail::parseElements(
        base::asList(entry->value(QStringLiteral("elements"))).value_or(QVariantList()), worldSize);
    return FloorplanVm{*zone.defaultFloorplanId, size(QStringLiteral("w"), 1200), size(QStringLiteral("h"), 2000),
                       parsed.elements, parsed.tables};
}

// Has no fallback to the first zone: an id that is not among the active zones gives an empty name.
QString TablesDashboardController::selectedZoneName() const {
    if (!m_selectedZoneId) return {};
    for (const ZoneVm &z : zones())
        if (z.id == *m_selectedZoneId) return z.name;
    return {};
}

// Looks only in the selected zone's plan, so a table of another zone gives nullopt.
std::optional<QString> TablesDashboardController::findTableLabel(const QString &tableId) const {
    const auto plan = selectedFloorplan();
    if (!plan) return std::nullopt;
    for (const detail::TableVm &t : plan->tables)
        if (t.id == tableId) return t.labelOrId();
    return std::nullopt;
}

// A day that is not loaded gives an empty list here, the same as a day with no reservations.
QList<ReservationVm> TablesDashboardController::reservationsForTable(const QString &tableId) const {
    QList<ReservationVm> out;
    for (const ReservationVm &r : m_reservationsByDay.value(dayKey(m_selectedDay)))
        if (r.tableId == tableId) out.append(r);
    sortByStart(out);
    return out;
}

// The order matters: the plans must be in before a zone can be picked, and both the zone and the
// day's reservations before the statuses can be computed.
QCoro::Task<> TablesDashboardController::init() {
    QPointer<TablesDashboardController> self(this);
    co_await loadFloorplans(false);
    // The QPointer is tested first, as alive() may not be called on a destroyed object.
    if (!self || !alive()) co_return;
    // Keeps a zone chosen while the plans were loading.
    if (!m_selectedZoneId) {
        const QList<ZoneVm> all = zones();
        if (!all.isEmpty()) m_selectedZoneId = all.first().id;
    }
    // Midnight may have passed since the constructor chose the day; a past day would get an empty
    // list.
    if (m_selectedDay < today()) m_selectedDay = today();
    m_month = firstOfMonth(m_selectedDay);
    co_await loadReservationsForSelectedDayIfNeeded();
    if (!self || !alive()) co_return;
    recomputeTableUi();
    notifyListeners();
}

// Reads when forced or when nothing is held yet; otherwise it only clears the error and notifies.
// After a failed read the plans held before stay in use, while a document found missing drops
// them.
QCoro::Task<> TablesDashboardController::loadFloorplans(bool force) {
    QPointer<TablesDashboardController> self(this);
    m_error.reset();
    // Remembered apart from the message so that a later reservations failure does not replace the
    // floor plan error.
    m_floorplansFailed = false;
    m_floorplansLoading = true;
    notifyListeners();
    if (force || !m_floorplansData) {
        auto reading = readFloorplansDoc(m_firestore, m_business);
        const QString unknown = unknownError();
        const platform::Outcome<std::optional<QVariantMap>> read =
            co_await platform::outcomeOf(std::move(reading), platform::FailureText::Shown, unknown);
        if (!self || !alive()) co_return;
        if (read.failure) {
            m_error = QStringLiteral("Greška floorplans: ") + *read.failure;
            m_floorplansFailed = true;
        } else if (!*read.value) {
            m_floorplansData.reset();
            m_error = QStringLiteral("Ne postoji: floorplans/list_floorplans");
            m_floorplansFailed = true;
        } else {
            m_floorplansData = *read.value;
        }
    }
    m_floorplansLoading = false;
    notifyListeners();
}

QCoro::Task<> TablesDashboardController::loadReservationsForSelectedDayIfNeeded() {
    QPointer<TablesDashboardController> self(this);
    // Taken before the wait because the user may choose another day meanwhile. The result is then
    // stored under the day it was asked for, not the one now selected.
    const QDate day = m_selectedDay;
    const QString key = dayKey(day);
    // Past days are never queried; they get an empty list. prevMonth can lead here: on 15 May,
    // going back from June selects 1 May.
    if (day < today()) {
        if (!m_reservationsByDay.contains(key)) m_reservationsByDay.insert(key, {});
        co_return;
    }
    // A day already held is not read again, not even by refreshFloorplans.
    if (m_reservationsByDay.contains(key)) co_return;
    m_reservationsLoading = true;
    notifyListeners();
    auto reading = readDayReservations(m_firestore, m_business, day, platform::Clock::now());
    const QString unknown = unknownError();
    const platform::Outcome<QList<ReservationVm>> read =
        co_await platform::outcomeOf(std::move(reading), platform::FailureText::Shown, unknown);
    if (!self || !alive()) co_return;
    // A failed day stays unloaded, so that choosing it again or refreshing asks once more
    // instead of showing every table free.
    if (read.failure) {
        if (!m_floorplansFailed) m_error = QStringLiteral("Greška reservations: ") + *read.failure;
    } else m_reservationsByDay.insert(key, *read.value);
    m_reservationsLoading = false;
    notifyListeners();
}

// Derives each table's count and status from the plan and the cached day. It neither loads nor
// notifies, so callers do the load before it and the notification after it.
void TablesDashboardController::recomputeTableUi() {
    const auto plan = selectedFloorplan();
    if (!plan) {
        m_tableUi.clear();
        return;
    }
    const QList<ReservationVm> day = m_reservationsByDay.value(dayKey(m_selectedDay));
    const QDateTime now = platform::Clock::now();
    const bool isToday = m_selectedDay == now.toLocalTime().date();
    QHash<QString, TableUiVm> ui;
    for (const detail::TableVm &t : plan->tables) {
        TableUiVm vm;
        bool soon = false;
        for (const ReservationVm &r : day) {
            if (r.tableId != t.id) continue;
            ++vm.count;
            // Covers those under way as well as those about to start. At 18:00, with an hour's
            // reach, 17:00–18:30 and 18:45–20:00 both count, while 20:00–22:00 does not.
            soon = soon || (r.startAt <= now.addSecs(kSoonSeconds) && r.endAt >= now);
        }
        // Soon is kept for today. On another day a table with reservations is just booked.
        vm.status = vm.count == 0 ? TableStatus::Free : (isToday && soon ? TableStatus::Soon : TableStatus::Booked);
        ui.insert(t.id, vm);
    }
    // Replaced as a whole, so no entries remain from the former zone's tables.
    m_tableUi = ui;
}

// The selected table is cleared since it belonged to the former zone's plan. No load is needed:
// the day's list is not filtered by zone and already holds the new zone's reservations.
void TablesDashboardController::selectZone(const QString &zoneId) {
    m_selectedZoneId = zoneId;
    m_selectedTableId.reset();
    recomputeTableUi();
    notifyListeners();
}

void TablesDashboardController::selectTable(const std::optional<QString> &tableId) {
    m_selectedTableId = tableId;
    notifyListeners();
}

// Recomputes for the day selected when the load ends, which may no longer be the day it loaded. A
// day still missing from the cache shows its tables as free until its own load gets here.
QCoro::Task<> TablesDashboardController::loadDayThenRecompute() {
    QPointer<TablesDashboardController> self(this);
    co_await loadReservationsForSelectedDayIfNeeded();
    if (!self || !alive()) co_return;
    recomputeTableUi();
    notifyListeners();
}

// Sets the day before starting the load, which reads m_selectedDay. The last notification lets the
// calendar show the new day without waiting for the query.
void TablesDashboardController::showDay(const QDate &day) {
    m_selectedDay = day;
    m_month = firstOfMonth(day);
    platform::startDetached(loadDayThenRecompute(), QStringLiteral("Loading the day's table reservations"));
    notifyListeners();
}

// Past days are ignored here, while showDay itself accepts them.
void TablesDashboardController::selectDay(const QDate &day) {
    if (day < today()) return;
    showDay(day);
}

// Selects the first day of the next month, so a month change also loads a day.
void TablesDashboardController::nextMonth() { showDay(m_month.addMonths(1)); }

void TablesDashboardController::prevMonth() {
    const QDate candidate = m_month.addMonths(-1);
    // Compares months, not days, so the current month can be reached even when its first day is
    // past.
    if (candidate < firstOfMonth(today())) return;
    showDay(candidate);
}

// Forces a new read of the plans and goes on even if that fails, recomputing from the plans still
// held. The statuses must be recomputed here because the new document may have other tables.
QCoro::Task<> TablesDashboardController::refreshFloorplans() {
    QPointer<TablesDashboardController> self(this);
    co_await loadFloorplans(true);
    if (!self || !alive()) co_return;
    // A day whose query failed was not kept: the refresh asks for it again.
    co_await loadReservationsForSelectedDayIfNeeded();
    if (!self || !alive()) co_return;
    recomputeTableUi();
    notifyListeners();
}

}  // namespace calendar
