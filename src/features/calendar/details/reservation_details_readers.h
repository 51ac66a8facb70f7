#pragma once

// What the reservation screens read from one stored reservation: the derived values the details
// page shows and decides on, the sale, segment and equipment plans, the service picks that the
// service editor starts from, and the few texts built from them. The calendar's side panel reads
// the same values through these functions. Readers never fail: a value of the wrong kind reads as
// absent and takes its default.

#include "features/calendar/common/employee_mini.h"
#include "features/calendar/details/reservation_service_details.h"
#include "features/settings/services/reservation_inventory_entry.h"
#include "shared/base/business_path.h"
#include "shared/booking/equipment_planner_v2.h"
#include "shared/booking/manual_reserve_draft.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <QCoro/QCoroTask>

#include <optional>

namespace docs {
class Firestore;
}

namespace calendar {

struct ReservationSaleLine {
    QString name;
    qint64 quantity = 0;  // at least 1
    double price = 0;     // the whole line's amount
};

struct ReservationSaleSummary {
    qint64 totalQuantity = 0;
    double totalPrice = 0;
    QList<ReservationSaleLine> lines;  // never empty; by name
};

struct ReservationSegmentViewItem {
    int index = 0;  // the entry's place in the stored "segmentPlan" list, every entry counted
    QString segmentName;
    QString serviceName;
    QString employeeId;
    QString employeeName;
    QString kind;
    QDateTime start;
    QDateTime end;
    QString segmentId;

    bool isPassive() const { return kind.trimmed().toLower() == QLatin1String("passive"); }
};

struct EquipmentPlanViewItem {
    QString serviceNameSnapshot;
    QDateTime start;
    QDateTime end;
    qint64 actualDurationMin = 0;
    qint64 plannedDurationMin = 0;
    QString equipmentId;
    std::optional<qint64> equipmentUnitIndex;
};

// The store's switches the values depend on (false when no store is selected).
struct ReservationDetailsFlags {
    bool workAllocationEnabled = false;
    bool segmentedServicesEnabled = false;
    bool magacinEnabled = false;
};

// Everything the details page derives from the reservation's data on one build.
struct ReservationDetailsValues {
    QString status;  // trimmed, lower case; "pending" when absent
    bool active = false;
    bool workAllocationEnabled = false;
    bool segmentedServicesEnabled = false;
    bool dual = false;
    bool segmented = false;
    bool canSell = false;
    qint64 unread = 0;
    QString employeeName;
    qint64 employeeColor = 0xFF9E9E9E;
    QString clientName;
    std::optional<QString> clientId;
    QString clientPhone;
    QString notes;
    bool doneToday = false;
    std::optional<QDateTime> start;
    std::optional<QDateTime> end;
    QList<ReservationServiceDetail> services;
    QString servicesText;
    bool hasDetailsServices = false;
    QList<EquipmentPlanViewItem> equipmentPlan;
    std::optional<ReservationSaleSummary> sale;
    QList<ReservationSegmentViewItem> segmentPlan;
    bool block = false;

    // Work allocation is offered (its card, and first when finishing).
    bool workAllocationOffered() const { return workAllocationEnabled && !dual && !segmented; }
    bool segmentActionsOffered() const { return segmentedServicesEnabled && active; }
};

// `clientFallback`: "Klijent" / "Client"; `today`: the current local day.
ReservationDetailsValues readReservationDetails(const QVariantMap &data, const ReservationDetailsFlags &flags,
                                                const QString &clientFallback, const QDate &today);

// A stored date-time: a time stamp, a date-time, milliseconds since the epoch (a number or a
// text of one), or an ISO 8601 text; none otherwise.
std::optional<QDateTime> readStoredDateTime(const QVariant &value);
std::optional<QString> reservationClientId(const QVariantMap &data);
qint64 reservationOwnerUnread(const QVariantMap &data);
std::optional<ReservationSaleSummary> parseReservationSaleSummary(const QVariant &value);
QList<ReservationSegmentViewItem> parseReservationSegmentPlan(const QVariantMap &data);
QList<EquipmentPlanViewItem> parseEquipmentPlan(const QVariantMap &data, const std::optional<QDateTime> &start);
QList<booking::ServicePick> servicePicksFromReservation(const QVariantMap &data);
bool reservationIsSegmented(const QVariantMap &data);

QString reservationTimeLine(const std::optional<QDateTime> &start, const std::optional<QDateTime> &end);
QString workAllocationSummary(const QVariantMap &data);
QString ymd(const QDate &date);
// Sale amounts: two decimals and " BAM"; the amount is already in currency units.
QString moneyFromCents(double amount);
// The status labels of the page's messages and dialogs.
QString reservationStatusLabel(const QString &status, bool english);

// The business's active employees from its list document (one read), by sort order, then name.
QCoro::Task<QList<EmployeeMini>> loadReservationEmployees(docs::Firestore *firestore, base::BusinessPath business);
// The employees list document's entries as loadReservationEmployees orders them.
QList<EmployeeMini> employeesFromListDocument(const std::optional<QVariantMap> &document);
// The details entries of the reservation: those it stores, else fresh ones from the business's
// templates (one read).
QCoro::Task<QList<settings::ReservationInventoryEntry>> loadReservationInventoryEntries(docs::Firestore *firestore,
                                                                                        base::BusinessPath business,
                                                                                        QVariantMap data);
// The equipment plan the reservation would get with `services` in place of its own, from the
// business document and the reservation's day of used slots (two reads); none for a business
// without equipment. Fails with a state error when the reservation names no day of this
// business's used slots.
QCoro::Task<std::optional<booking::EquipmentPlanV2Result>> loadEditedServicesPlan(docs::Firestore *firestore,
                                                                                  base::BusinessPath business,
                                                                                  QVariantMap data,
                                                                                  QList<booking::ServicePick> services);

}  // namespace calendar
