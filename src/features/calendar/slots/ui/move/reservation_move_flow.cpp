#include "features/calendar/slots/ui/move/reservation_move_flow.h"

#include "platform/ui/snackbar.h"

#include <QtWidgets/QWidget>

namespace calendar {

// Interim: the move page itself is not in the desk yet.
QCoro::Task<> showReservationMoveFlow(QWidget *context, QString businessPath, QString reservationDocId)
{
    Q_UNUSED(businessPath);
    Q_UNUSED(reservationDocId);
    if (context)
        platform::Snackbar::show(context, QStringLiteral("Premještanje rezervacije još nije dostupno."));
    co_return;
}

}  // namespace calendar
