#pragma once

// Moving a reservation from the desk: a consistent snapshot of what a move depends on, read
// from the server (never the cache), for the move screen to plan from; and the move itself,
// which the server plans again and writes ("ownerMoveSlotReservation").

#include "shared/booking/reservation_move_planner.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

namespace docs {
class Firestore;
}

namespace calendar {

class ReservationMoveRepo {
public:
    explicit ReservationMoveRepo(docs::Firestore &firestore);

    // The business document, its employees list and the reservation (read at once), then every
    // used-slots document a move to `day` touches (at once; a missing one as empty data).
    // Fails with the state error "Rezervacija više ne postoji." for a deleted reservation, and
    // with the documents client's error when a read fails.
    QCoro::Task<booking::ReservationMovePlanner> load(QString businessPath, QDate day, QString reservationDocId) const;

    // Sends the move; fails with the server mutation's errors.
    QCoro::Task<void> move(booking::MoveAssignments assignments, QString businessPath, QString reservationDocId,
                           QDateTime start) const;

private:
    docs::Firestore *m_firestore;
};

}  // namespace calendar
