#pragma once

// The owner's changes to one reservation (or time block) as a screen runs them from start to
// end: each asks what it needs (a question, a picker, an editor), makes the change through
// OwnerReservationActions and tells its outcome in a snack bar over the screen. The side panel
// of the day calendar and the reservation details page both run them; what the two do
// differently (their busy state, the questions one of them adds, their wording, where the owner
// goes afterwards) is the screen's `Screen`.
//
// One object per change, made from what the screen shows when it starts. A flow reads the
// object until it completes, so the coroutine that awaits it holds it (a local of its own);
// the screen may close meanwhile, which each flow checks after every wait.

#include "features/calendar/common/employee_mini.h"
#include "features/calendar/common/reservation_block.h"
#include "features/calendar/details/owner_reservation_actions.h"
#include "features/calendar/details/reservation_details_readers.h"
#include "shared/base/business_path.h"
#include "shared/booking/equipment_planner_v2.h"
#include "shared/booking/manual_reserve_draft.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace core {
class AppContext;
}
namespace l10n {
class AppLocalizations;
}

namespace calendar {

class OwnerReservationFlows {
public:
    // How one screen runs the flows.
    struct Screen {
        // Shows the screen busy (true) and done (false) around a change; none for a screen
        // that shows no busy state.
        std::function<void(bool)> setBusy;
        // The employees a reservation moves to or shares its work with, as the screen holds
        // them; none: read from the business for each flow.
        std::function<QList<EmployeeMini>()> employees;
        // "Promijeni status?" before a status change.
        bool confirmsStatusChange = false;
        // Finishing a reservation whose store splits the work asks for the split first, and
        // finishes it only once the split is saved.
        bool allocatesBeforeFinishing = false;
        // The employee picker of a move names what moves.
        bool titlesMoveTarget = false;
        // On a business with equipment, edited services show their new plan for a
        // confirmation before they are saved.
        bool previewsServicesPlan = false;
        // The outcome of a status change or a block's removal is still told, in the screen's
        // window, when the screen has closed meanwhile (the reservation left its data).
        bool tellsAfterClosing = false;
        // Takes the owner away from a reservation that is gone: after a block's removal and,
        // with `leavesAfterCancelOrDenial`, after a cancellation or a denial.
        std::function<void()> leave;
        bool leavesAfterCancelOrDenial = false;
        // What precedes the failure's text of a status change, and of an inventory or
        // services edit.
        QString statusFailedPrefix;
        QString editFailedPrefix;
    };

    OwnerReservationFlows(QWidget *screen, core::AppContext &context, base::BusinessPath business, QString docId,
                          Screen rules);

    // Moves the reservation from `from` (the stored status, lower case) to `to`; `data` is the
    // reservation as the screen shows it.
    QCoro::Task<> changeStatus(QString from, QString to, QVariantMap data) const;
    QCoro::Task<> removeBlock() const;
    // Moves `block` (the whole reservation, or one segment of it) from its employee to the one
    // the owner picks.
    QCoro::Task<> moveWhole(ReservationBlock block) const;
    QCoro::Task<> moveSegment(ReservationBlock block) const;
    // Tells why a move cannot start, the way a refused move is told.
    void refuseMove(const std::exception &why) const;
    QCoro::Task<> editSegmentPlan(QList<ReservationSegmentViewItem> segments, QVariantMap data) const;
    // True only when the split was saved. The reservation's own employee comes first in the
    // sheet: its stored one, else `fallbackEmployeeId`.
    QCoro::Task<bool> editWorkAllocations(QVariantMap data, QString fallbackEmployeeId = {}) const;
    QCoro::Task<> editInventory(QVariantMap data) const;
    QCoro::Task<> editServices(QVariantMap data) const;
    // The new plan of `services` when the business uses equipment, none otherwise.
    QCoro::Task<std::optional<booking::EquipmentPlanV2Result>> previewServicesPlan(
        QVariantMap data, QList<booking::ServicePick> services) const;
    QCoro::Task<> openSale(QString reservationId, QString clientName, QString employeeId) const;
    QCoro::Task<> removeSale() const;
    QCoro::Task<> openMove() const;
    void openClient(const std::optional<QString> &clientId) const;

private:
    QCoro::Task<bool> confirmStatusChange(QString from, QString to) const;
    QCoro::Task<bool> confirmServicesPlan(QVariantMap data, booking::EquipmentPlanV2Result plan) const;
    QCoro::Task<std::optional<EmployeeMini>> pickTarget(QString currentEmployeeId, QString title) const;
    QCoro::Task<QList<EmployeeMini>> employees() const;
    QCoro::Task<> runMove(ReservationBlock block, bool whole) const;
    // Tells the outcome of a status change or a block's removal and, after a change that
    // `leaves`, takes the owner away.
    void finishStatus(const QPointer<QWidget> &window, const std::optional<QString> &failure, const QString &text,
                      bool leaves) const;
    // Tells the outcome of an inventory or services edit: its failure, or `savedText` once it
    // is saved (nothing when the owner left the editor).
    void finishEdit(const std::optional<QString> &failure, bool saved, const QString &savedText) const;
    void setBusy(bool busy) const;
    void tell(const QString &text) const;

    QPointer<QWidget> m_screen;
    core::AppContext *m_context;
    base::BusinessPath m_business;
    QString m_docId;
    Screen m_rules;
    std::shared_ptr<const l10n::AppLocalizations> m_l10n;
    OwnerReservationActions m_actions;
};

}  // namespace calendar
