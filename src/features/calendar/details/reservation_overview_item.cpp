/*
 * Turns raw reservation documents into the rows, day groups and employee list of an overview with
 * a pending and a confirmed tab. buildOverviewLists drives it: overviewItems reads each document
 * through fromDoc and sorts the rows by start, then the employees are collected, the rows are
 * filtered by selection and status, and groupOverviewByDay splits each tab into days. The day
 * label written by fromDoc is also the grouping key, and parseDateLabel reads it back to put the
 * days in order, so the two formats must change together. No state is kept between calls.
 */
#include "features/calendar/details/reservation_overview_item.h"

#include "features/calendar/common/reservation_display_helpers.h"
#include "features/calendar/details/reservation_details_readers.h"
#include "shared/base/business_path.h"
#include "shared/base/value_readers.h"

#include <QtCore/QMap>

#include <algorithm>

namespace calendar {

namespace {

QString textOrEmpty(const QVariant &v) { return base::isNone(v) ? QString() : base::textForm(v); }

// Compares with a strict less-than, as the sort requires; under stable_sort, rows with the same
// start keep their incoming order.
bool earlier(const ReservationOverviewItem &a, const ReservationOverviewItem &b) { return a.startAt < b.startAt; }

}  // namespace

std::optional<ReservationOverviewItem> ReservationOverviewItem::fromDoc(const QString &id, const QVariantMap &data) {
    const std::optional<QDateTime> start = readStoredDateTime(data.value(QStringLiteral("startAt")));
    // The start gives both the sort key and the day label, so a document without a valid one
    // yields no row at all.
    if (!start || !start->isValid()) return std::nullopt;
    ReservationOverviewItem item;
    item.id = id;
    item.startAt = *start;
    item.dateLabel = start->toString(QStringLiteral("dd.MM.yy"));
    // Normalised here because buildOverviewLists compares with exact lower-case literals: "
    // Confirmed " becomes "confirmed" and matches.
    item.status = textOrEmpty(data.value(QStringLiteral("status"))).trimmed().toLower();
    item.employeeId = textOrEmpty(data.value(QStringLiteral("employeeId")));
    item.employeeName = textOrEmpty(data.value(QStringLiteral("employeeName")));
    if (item.employeeName.isEmpty()) item.employeeName = item.employeeId;
    const QVariant color = data.value(QStringLiteral("employeeColor"));
    // Only integer variants are taken; a colour stored as text or as a double leaves the item's
    // default in place.
    if (color.typeId() == QMetaType::LongLong || color.typeId() == QMetaType::Int)
        item.employeeColor = color.toLongLong();
    const QVariant client = data.value(QStringLiteral("clientName"));
    item.clientName =
        base::isNone(client) ? textOrEmpty(data.value(QStringLiteral("clientEmail"))) : base::textForm(client);
    QStringList names;
    if (const auto services = base::asList(data.value(QStringLiteral("services")))) {
        for (const QVariant &e : *services) {
            const auto m = base::asMap(e);
            if (!m || base::isNone(m->value(QStringLiteral("name")))) continue;
            names.append(base::textForm(m->value(QStringLiteral("name"))));
        }
    }
    // The flat serviceNames list is consulted only when the services entries gave no name at all;
    // the two sources are never mixed.
    if (names.isEmpty()) {
        if (const auto list = base::asList(data.value(QStringLiteral("serviceNames"))))
            for (const QVariant &e : *list)
                if (!base::isNone(e)) names.append(base::textForm(e));
    }
    // One name is shown as it is, while three names A, B and C give "A +2". With no names the
    // label stays empty.
    if (names.size() == 1) item.servicesLabel = names.first();
    else if (names.size() > 1)
        item.servicesLabel = names.first() + QStringLiteral(" +") + QString::number(names.size() - 1);
    item.approvalLabel = pendingApprovalStatusLabel(data, true);
    return item;
}

// Reads the first three dot-separated parts as day, month and year. "05.03.24" gives 5 March 2024,
// while "31.02.24" is numeric but no real date and gives none.
std::optional<QDate> ReservationOverviewItem::parseDateLabel(const QString &label) {
    const QStringList parts = label.split(QLatin1Char('.'));
    if (parts.size() < 3) return std::nullopt;
    bool okDay = false, okMonth = false, okYear = false;
    const int day = parts[0].toInt(&okDay);
    const int month = parts[1].toInt(&okMonth);
    const int yy = parts[2].toInt(&okYear);
    if (!okDay || !okMonth || !okYear) return std::nullopt;
    // Two-digit years cover 1970 to 2069: 69 becomes 2069 and 70 becomes 1970.
    const QDate date(yy < 70 ? 2000 + yy : 1900 + yy, month, day);
    if (!date.isValid()) return std::nullopt;
    return date;
}

// Documents are not merged by id, so one that occurs twice in the input gives two rows.
QList<ReservationOverviewItem> overviewItems(const QList<GlobalReservationDoc> &docs) {
    QList<ReservationOverviewItem> items;
    for (const GlobalReservationDoc &doc : docs) {
        if (base::isTrue(doc.data.value(QStringLiteral("consultation")))) continue;
        if (auto item = ReservationOverviewItem::fromDoc(doc.id, doc.data)) items.append(*item);
    }
    std::stable_sort(items.begin(), items.end(), earlier);
    return items;
}

QList<OverviewDayGroup> groupOverviewByDay(const QList<ReservationOverviewItem> &items) {
    QList<OverviewDayGroup> groups;
    // Maps a label to its position in groups. Positions stay right while groups are only appended,
    // whereas pointers into the list could dangle when it grows; after the final sort the
    // positions no longer hold.
    QHash<QString, int> index;
    for (const ReservationOverviewItem &item : items) {
        auto it = index.find(item.dateLabel);
        if (it == index.end()) {
            index.insert(item.dateLabel, int(groups.size()));
            groups.append({item.dateLabel, {item}});
        } else {
            groups[*it].items.append(item);
        }
    }
    // Sorting inside each day makes the result independent of the order in which the caller passes
    // the items.
    for (OverviewDayGroup &g : groups) std::stable_sort(g.items.begin(), g.items.end(), earlier);
    // Labels are compared as dates because text order would put "01.02.25" before "31.01.25".
    // Unreadable labels are ordered among themselves by text, which keeps the comparison
    // consistent for the sort.
    std::stable_sort(groups.begin(), groups.end(), [](const OverviewDayGroup &a, const OverviewDayGroup &b) {
        const auto da = ReservationOverviewItem::parseDateLabel(a.dateLabel);
        const auto db = ReservationOverviewItem::parseDateLabel(b.dateLabel);
        if (!da || !db) {
            if (!da && !db) return a.dateLabel < b.dateLabel;
            return !da;  // unreadable labels first
        }
        return *da < *db;
    });
    return groups;
}

// An empty selection means no rows in either tab, not all rows; the employee list is still filled.
ReservationsOverviewLists buildOverviewLists(const QList<GlobalReservationDoc> &docs, const QSet<QString> &selected) {
    const QList<ReservationOverviewItem> items = overviewItems(docs);
    ReservationsOverviewLists out;
    QHash<QString, int> byId;
    // Runs over all items before the selection is applied, so an employee who is not selected
    // remains in the list and can be chosen again. Employees stand in the order of their earliest
    // reservation, and an overwrite below changes the entry but not its place.
    for (const ReservationOverviewItem &item : items) {
        EmployeeMini e;
        e.id = item.employeeId;
        e.displayName = item.employeeName;
        e.color = item.employeeColor;
        auto it = byId.find(item.employeeId);
        if (it == byId.end()) {
            byId.insert(item.employeeId, int(out.employees.size()));
            out.employees.append(e);
        } else {
            out.employees[*it] = e;  // the latest reservation's name and colour
        }
    }
    QList<ReservationOverviewItem> pending, confirmed;
    // Rows with any other status reach neither tab, though their employees were already collected
    // above. The items are sorted, so both lists stay in start order.
    for (const ReservationOverviewItem &item : items) {
        if (!selected.contains(item.employeeId)) continue;
        if (item.status == QLatin1String("pending") || item.status == QLatin1String("approval_pending"))
            pending.append(item);
        else if (item.status == QLatin1String("confirmed")) confirmed.append(item);
    }
    // Counted before grouping, so these are numbers of reservations, not of days.
    out.pendingCount = int(pending.size());
    out.confirmedCount = int(confirmed.size());
    out.pending = groupOverviewByDay(pending);
    out.confirmed = groupOverviewByDay(confirmed);
    return out;
}

// City collection and business id are both part of the key, so each business has its own
// selection. Changing the format would leave selections stored under the old key unread.
QString overviewSelectionKey(const base::BusinessPath &business) {
    return QStringLiteral("cal_emp_sel_") + business.cityCollection() + QLatin1Char('_') + business.businessId();
}

}  // namespace calendar
