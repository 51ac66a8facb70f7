/*
 * Opens the move page from a widget that sits on a navigator, and reports back there. Without a
 * navigator or a document store it ends at once, with a snack if there is a widget to show it on.
 * Otherwise the coroutine sleeps until the page is popped.
 */
#include "features/calendar/move/reservation_move_flow.h"

#include "features/calendar/move/reservation_move_controller.h"
#include "features/calendar/move/reservation_move_page.h"
#include "platform/docs/firestore.h"
#include "platform/ui/navigator.h"
#include "platform/ui/snackbar.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QWidget>

namespace calendar {

QCoro::Task<> showReservationMoveFlow(QWidget *context, QString businessPath, QString reservationDocId) {
    const QPointer<QWidget> opener(context);
    platform::Navigator *navigator = context ? platform::Navigator::of(context) : nullptr;
    docs::Firestore *firestore = reservationMoveFlowFirestore();
    if (!navigator || !firestore) {
        if (context)
            platform::Snackbar::show(context, QString::fromUtf8("Premještanje rezervacije trenutno nije dostupno."));
        co_return;
    }
    auto *page = new ReservationMovePage(*firestore, businessPath, reservationDocId);
    const QVariant result = co_await navigator->push(page);
    // Leaving the page without a move pops it with nothing, so only a real true gets through. The
    // opener may have been deleted meanwhile, hence the guarded pointer.
    if (!(result.typeId() == QMetaType::Bool && result.toBool()) || !opener) co_return;
    // The navigator finishes the page before it shows the one below: look once it has.
    QTimer::singleShot(0, opener, [opener] {
        if (opener && opener->isVisible())
            platform::Snackbar::show(opener, QString::fromUtf8("Rezervacija je uspješno premještena."));
    });
}

}  // namespace calendar
