#pragma once

// Closed days of the whole business: a closed day is an entry {"type": "closed", "reason",
// "date", "createdAt"} under the date key in every employee's "vacationsMap" of the employees
// list document, so that every reader of an employee's days off sees it. These are the
// listing, the date keys and the two writes of the closed-days screen.

#include "platform/docs/document_reference.h"

#include <QtCore/QDate>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <qcoro/qcorotask.h>

#include <optional>

namespace docs {
class Firestore;
}

namespace settings::detail {

struct ClosedDayItem {
    QString key;
    QString reason;            // "" when the entry has none
    std::optional<QDate> day;  // the key read as a date
    friend bool operator==(const ClosedDayItem &, const ClosedDayItem &) = default;
};

// One row per date key that any employee holds with the "type" "closed" (the reason of the
// first employee read); dated rows first by date, then the others by key. Employee values and
// "vacationsMap" values that are not maps are skipped.
QList<ClosedDayItem> extractClosedDays(const QVariantMap &data);
// "y-m-d" with three whole numbers; a month or day beyond its range carries over.
std::optional<QDate> parseKeyToDate(const QString &key);
// The year as a plain number, the month and the day in two digits ("2026-03-08").
QString dateKey(const QDate &day);
// "08.03.2026".
QString fmtDate(const QDate &day);
// The keys of "emps" (none without one).
QStringList loadEmpIdsFromSnap(const QVariantMap &data);

// The entry written for a day: its "date" the day's local midnight.
QVariantMap closedDayEntry(const QDate &day, const QString &reason);

// Writes the closed day for every employee of the document, read in the write's own
// transaction (an employee deleted meanwhile is not brought back); fails with
// "employees/list ne postoji." or "Nema emps u employees/list dokumentu.".
QCoro::Task<> applyClosedDayToAllEmployees(docs::Firestore &firestore, docs::DocumentReference ref, QDate day,
                                           QString reason);
// Removes the closed-day entry under `key` from every employee; an entry of another type
// under the same key stays. A missing document or one without employees writes nothing.
QCoro::Task<> removeClosedDayFromAllEmployeesByKey(docs::Firestore &firestore, docs::DocumentReference ref,
                                                   QString key);

}  // namespace settings::detail
