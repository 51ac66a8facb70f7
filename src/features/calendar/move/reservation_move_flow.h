#pragma once

// Entry point of the page on which the owner moves a reservation to another time or employee.
// The side panel and the reservation details page open it; the moved reservation reaches them
// through the live reservation query, so the flow completes with nothing.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

class QWidget;

namespace calendar {

// businessPath: "business_<citySlug>/<businessId>"; reservationDocId: the document in "reservations_slots".
// Pushes the move page on the opener's navigator and waits until it closes; when the server
// moved the reservation and the opener is still shown, a snack says so.
QCoro::Task<> showReservationMoveFlow(QWidget *context, QString businessPath, QString reservationDocId);

}  // namespace calendar
