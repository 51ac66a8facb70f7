#pragma once

// The rows of the reservations overview: one per coming reservation, read from the live query,
// with the employees they name and the day groups of its two tabs.

#include "features/calendar/common/employee_mini.h"
#include "features/calendar/common/global_reservation_doc.h"
#include "shared/base/business_path.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <optional>

namespace calendar {

struct ReservationOverviewItem {
    QString id;
    QDateTime startAt;
    QString dateLabel;  // "dd.MM.yy"
    QString status;     // trimmed, lower case
    QString employeeId;
    QString employeeName;
    qint64 employeeColor = 0xFF9E9E9E;
    QString clientName;
    QString servicesLabel;
    std::optional<QString> approvalLabel;

    // None when the start cannot be read.
    static std::optional<ReservationOverviewItem> fromDoc(const QString &id, const QVariantMap &data);
    // The date of a "dd.MM.yy" label (years below 70 are 20yy); none when it is not one.
    static std::optional<QDate> parseDateLabel(const QString &label);
};

struct OverviewDayGroup {
    QString dateLabel;
    QList<ReservationOverviewItem> items;  // by start
};

struct ReservationsOverviewLists {
    QList<EmployeeMini> employees;  // every employee of the listed reservations, any status
    QList<OverviewDayGroup> pending;
    QList<OverviewDayGroup> confirmed;
    int pendingCount = 0;
    int confirmedCount = 0;
};

// The rows of `docs` (consultations and reservations without a start left out), by start.
QList<ReservationOverviewItem> overviewItems(const QList<GlobalReservationDoc> &docs);
// The two tabs for the employees in `selected`, grouped by day.
ReservationsOverviewLists buildOverviewLists(const QList<GlobalReservationDoc> &docs, const QSet<QString> &selected);
QList<OverviewDayGroup> groupOverviewByDay(const QList<ReservationOverviewItem> &items);
// The local setting that keeps the overview's employee selection of one business.
QString overviewSelectionKey(const base::BusinessPath &business);

}  // namespace calendar
