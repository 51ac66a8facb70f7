#pragma once

// Moving a pending or confirmed reservation to another start or other employees: a snapshot of
// the reservation, the employees list, the business and the used-slots documents of the days
// concerned; one candidate move checked and turned into the reservation fields and used-slots
// maps it produces; every valid start of a day; the employees that may take over a part. Pure:
// the desk plans from a snapshot it loaded, the backend plans again from what it reads before
// it writes.

#include "shared/booking/owner_edit_employee_models.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

namespace booking {

// Each employee id of the reservation -> the employee who takes that part (itself when unchanged).
using MoveAssignments = QMap<QString, QString>;

struct ReservationMovePlan {
    QDateTime start;
    // The fields the move writes into the reservation document.
    QVariantMap reservationData;
    // Used-slots document id -> {"keys", "k", "l"} after the move: the reservation's own entries
    // released everywhere, its new keys and locks in the new day's document.
    QMap<QString, QVariantMap> usedSlotMaps;
};

class ReservationMovePlanner {
public:
    ReservationMovePlanner(QString reservationDocId, QVariantMap reservation, QVariantMap employeesDoc,
                           QVariantMap businessDoc, QMap<QString, QVariantMap> usedSlotDocs);

    const QString &reservationDocId() const { return m_reservationDocId; }
    const QVariantMap &reservation() const { return m_reservation; }
    const QVariantMap &employeesDoc() const { return m_employeesDoc; }
    const QVariantMap &businessDoc() const { return m_businessDoc; }
    const QMap<QString, QVariantMap> &usedSlotDocs() const { return m_usedSlotDocs; }

    QString primaryId() const;          // "employeeId" as text
    QString lockReservationId() const;  // "reservationId" trimmed, else the document id
    // The primary employee, the two of a two-employee booking, every employee of the segment
    // plan: distinct, non-empty, in that order.
    QStringList employeeIds() const;
    QVariantMap rawEmployees() const;  // the list's "emps"
    // "startAt" and "endAt" as local date-times; a state error "Rezervacija nema ispravno
    // vrijeme." when they are missing or malformed.
    QDateTime originalStart() const;
    QDateTime originalEnd() const;

    // The used-slots documents a move to `day` touches: the old day and month, the stored
    // "usedSlotsDocId", the new day and month (distinct, in that order).
    QStringList documentIdsForDay(const QDate &day) const;

    // Every valid move on `day`, ascending by start: the primary employee's working starts of
    // the day, each planned; starts refused with a state error are left out, any other failure
    // ends the search.
    QList<ReservationMovePlan> options(const MoveAssignments &assignments, const QDate &day,
                                       const QDateTime &now) const;
    // One move; fails with base::AppError::stateError carrying the first reason it is not possible.
    ReservationMovePlan plan(const MoveAssignments &assignments, const QDateTime &now, const QDateTime &start) const;
    // The active employees able to take the part of `currentId`, by name (plain text order).
    QList<Employee> eligibleEmployees(const QString &currentId) const;

private:
    class Run;  // the steps of one plan

    bool canPerform(const QString &currentId, const QString &newId) const;
    Employee employeeOf(const QString &id) const;

    QString m_reservationDocId;
    QVariantMap m_reservation;
    QVariantMap m_employeesDoc;
    QVariantMap m_businessDoc;
    QMap<QString, QVariantMap> m_usedSlotDocs;
};

// A text that changes exactly when a field that matters for a move changes (times, employees,
// plans, services, keys, equipment, status): the screen compares it across reloads.
QString reservationMoveVersion(const QVariantMap &reservation);

namespace detail {

// A map copied with text keys, else an empty map.
QVariantMap map(const QVariant &value);
// The map elements of a list, else an empty list.
QList<QVariantMap> maps(const QVariant &value);
// The elements of a list as text, else an empty list.
QStringList strings(const QVariant &value);
// A time stamp or date-time as a local date-time; else the state error "Rezervacija nema
// ispravno vrijeme.".
QDateTime date(const QVariant &value);
// "H:m" as a minute of the day (no range check); a format error otherwise.
int hm(const QString &text);
int minute(const QDateTime &dt);
QString dow(const QDate &date);  // "mon" .. "sun"
// Whether [s, e) fits the availability day: enabled, clear of breaks, inside the shift or
// covered by the manual slots.
bool fitsDay(const AvailabilityDay &day, int s, int e);
// The base length the owner selected: "manualBaseDurationMin" when 0 or more; otherwise the
// minutes from "startAt" to "endAt" less the services that count toward the length (0 when
// the two are not both time values, or the rest is below 1).
int deriveManualBaseDurationMin(const QVariantMap &reservation);

}  // namespace detail

}  // namespace booking
