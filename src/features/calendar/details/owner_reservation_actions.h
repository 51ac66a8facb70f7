#pragma once

// The owner's changes to one reservation (or time block), as both screens that show it run
// them: the side panel of the day calendar and the reservation details page. Each change is
// one write and gives back the text of its failure (none on success), so every screen words
// and places its message itself; the texts both screens show alike are here too. One object
// per change, made from what the screen shows: it holds no state across changes.

#include "features/calendar/common/employee_mini.h"
#include "features/calendar/common/reservation_block.h"
#include "features/calendar/common/segment_address.h"
#include "features/calendar/details/reservation_work_allocation.h"
#include "features/settings/services/reservation_inventory_entry.h"
#include "shared/base/business_path.h"
#include "shared/booking/manual_reserve_draft.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <optional>

class QWidget;

namespace core {
class AppContext;
}

namespace calendar {

class OwnerReservationActions {
public:
    OwnerReservationActions(core::AppContext &context, base::BusinessPath business, QString docId);

    // The reservation's document path, "<city collection>/<business>/reservations_slots/<id>".
    QString reservationPath() const;

    // A status change from `from` (the stored status, lower case) to `to`: a cancellation
    // with the owner's `reason`, a denial, the reopening of a finished reservation, or the
    // status written as it stands.
    QCoro::Task<std::optional<QString>> changeStatus(QString from, QString to, std::optional<QString> reason) const;
    // Deletes a time block and releases its used slots.
    QCoro::Task<std::optional<QString>> removeBlock() const;
    QCoro::Task<std::optional<QString>> moveWhole(ReservationBlock block, EmployeeMini target) const;
    QCoro::Task<std::optional<QString>> moveSegment(ReservationBlock block, EmployeeMini target) const;
    QCoro::Task<std::optional<QString>> editSegmentDuration(int newDurationMin, int slotPeriodMin,
                                                            SegmentAddress segment) const;
    QCoro::Task<std::optional<QString>> setWorkAllocations(QList<ReservationWorkAllocation> allocations) const;
    QCoro::Task<std::optional<QString>> saveInventory(QList<settings::ReservationInventoryEntry> entries) const;
    QCoro::Task<std::optional<QString>> updateServices(QList<booking::ServicePick> services) const;

    // The client's own page, as the client book makes it through the context; null when the
    // desk offers none.
    QWidget *makeClientPage(const QString &clientId) const;

    // The messages both screens show alike.
    static QString failedText(const QString &failure);  // "Greška: <failure>"
    static QString movedWholeText(const QString &employeeName);
    static QString movedSegmentText(const QString &employeeName);
    static QString segmentPlanSavedText();
    static QString workAllocationText(const std::optional<QString> &failure);
    static QString inventorySavedText();
    static QString noInventoryText();
    static QString servicesSavedText(bool english);
    static QString noOtherEmployeeText();

private:
    core::AppContext *m_context;
    base::BusinessPath m_business;
    QString m_docId;
};

}  // namespace calendar
