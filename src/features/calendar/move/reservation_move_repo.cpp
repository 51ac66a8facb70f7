/*
 * Reads what the move planner needs from the document store and passes a chosen move on to the
 * server. Loading takes two rounds, because the reservation itself tells which used-slot documents
 * matter for the day. The class methods only start coroutines that own copies of their arguments,
 * so a running task needs the store but not the repo object.
 */
#include "features/calendar/move/reservation_move_repo.h"

#include "features/calendar/common/owner_reservation_server_mutations.h"
#include "platform/docs/firestore.h"
#include "shared/base/app_error.h"
#include "shared/base/business_docs.h"

#include <vector>

namespace calendar {

namespace {

// All reads ask the server and not the local cache, so the free starts are worked out from current
// data. A failed read surfaces as an exception where its task is awaited.
QCoro::Task<booking::ReservationMovePlanner> loadSnapshot(docs::Firestore *firestore, QString businessPath, QDate day,
                                                          QString reservationDocId) {
    const base::BusinessPath business = base::BusinessPath::parse(businessPath);
    const docs::DocumentReference businessRef = firestore->doc(business.path());
    const docs::DocumentReference employeesRef = firestore->doc(base::BusinessDocs::employeesList(business));
    const docs::DocumentReference reservationRef =
        firestore->doc(base::BusinessDocs::reservation(business, reservationDocId));

    // All three in flight before the first answer is awaited.
    auto businessRead = businessRef.get(docs::Source::Server);
    auto employeesRead = employeesRef.get(docs::Source::Server);
    auto reservationRead = reservationRef.get(docs::Source::Server);
    const docs::DocumentSnapshot businessDoc = co_await businessRead;
    const docs::DocumentSnapshot employeesDoc = co_await employeesRead;
    const docs::DocumentSnapshot reservationDoc = co_await reservationRead;
    // Only the reservation is indispensable; a missing employees or business document becomes an
    // empty map further down.
    if (!reservationDoc.exists()) throw base::AppError::stateError(QStringLiteral("Rezervacija više ne postoji."));

    // A temporary planner that knows just the reservation, used to ask for the document ids of the
    // day before employees and slots are at hand.
    const booking::ReservationMovePlanner bare(reservationDocId, reservationDoc.data(), {}, {}, {});
    const QStringList ids = bare.documentIdsForDay(day);
    std::vector<QCoro::Task<docs::DocumentSnapshot>> reads;
    for (const QString &id : ids) {
        const docs::DocumentReference ref = firestore->doc(base::BusinessDocs::usedSlots(business, id));
        // Each read starts when it is called, so the whole round runs side by side and takes about
        // as long as its slowest read.
        reads.push_back(ref.get(docs::Source::Server));
    }
    QMap<QString, QVariantMap> usedSlots;
    // Awaited in the order of the ids, so index i pairs each answer with its id. A document that
    // does not exist still gets an entry: for ids A and B with B missing, the map holds A's data
    // and an empty map for B.
    for (qsizetype i = 0; i < ids.size(); ++i) {
        const docs::DocumentSnapshot snapshot = co_await reads[static_cast<size_t>(i)];
        usedSlots.insert(ids[i], snapshot.exists() ? snapshot.data() : QVariantMap());
    }
    co_return booking::ReservationMovePlanner(reservationDocId, reservationDoc.data(),
                                              employeesDoc.exists() ? employeesDoc.data() : QVariantMap(),
                                              businessDoc.exists() ? businessDoc.data() : QVariantMap(), usedSlots);
}

// A coroutine of its own, so that the mutations object lives in its frame until the server has
// answered.
QCoro::Task<void> sendMove(QVariantMap assignments, QString businessPath, QString reservationDocId, QDateTime start) {
    const OwnerReservationServerMutations mutations;
    co_await mutations.move(assignments, businessPath, reservationDocId, start);
}

}  // namespace

// Keeps a plain pointer, so the store must outlive the repo and its running loads.
ReservationMoveRepo::ReservationMoveRepo(docs::Firestore &firestore) : m_firestore(&firestore) {}

QCoro::Task<booking::ReservationMovePlanner> ReservationMoveRepo::load(QString businessPath, QDate day,
                                                                       QString reservationDocId) const {
    return loadSnapshot(m_firestore, businessPath, day, reservationDocId);
}

QCoro::Task<void> ReservationMoveRepo::move(booking::MoveAssignments assignments, QString businessPath,
                                            QString reservationDocId, QDateTime start) const {
    QVariantMap map;
    // The server call takes a generic variant map, so the typed assignments are copied over entry
    // by entry, key for key.
    for (auto it = assignments.cbegin(); it != assignments.cend(); ++it) map.insert(it.key(), it.value());
    return sendMove(map, businessPath, reservationDocId, start);
}

}  // namespace calendar
