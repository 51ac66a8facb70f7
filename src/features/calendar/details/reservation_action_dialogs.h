#pragma once

// The owner's choices and confirmations that the reservation screens share: the employee a
// reservation or segment moves to, the question before a time block is removed, and deleting
// the warehouse sale booked on a reservation. The details page and the calendar's side panel
// both open them.

#include "features/calendar/common/employee_mini.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <optional>

class QWidget;

namespace core {
class AppContext;
}
namespace l10n {
class AppLocalizations;
}

namespace calendar {

// A bottom sheet listing `candidates` (a mark in each one's colour, the display name); the
// tapped one, none when dismissed. `title` is left out when empty.
QCoro::Task<std::optional<EmployeeMini>> showTargetEmployeeSheet(QWidget *context, QList<EmployeeMini> candidates,
                                                                 QString title = {});

// "Ukloniti blok?": true only for "Ukloni blok".
QCoro::Task<bool> confirmBlockRemoval(QWidget *context, const l10n::AppLocalizations &l10n);
QString blockRemovedText(const l10n::AppLocalizations &l10n);

// Asks "Obriši prodaju" and, confirmed, deletes the sale of the reservation at
// `reservationPath` for the session's selected store (nothing without one), reporting the
// outcome in a snack bar while `context` is shown.
QCoro::Task<> deleteReservationSaleWithConfirm(QPointer<QWidget> context, core::AppContext &app,
                                               QString reservationPath);

}  // namespace calendar
