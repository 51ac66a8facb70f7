#pragma once

// The one sender of the reservation changes the server carries out for the owner: terminal
// status, creation, move, services, work allocations and approval decisions. Each operation
// validates its inputs, builds one argument map and calls one named server function; the
// client writes nothing itself (the change arrives through the live reservation listener).

#include "shared/base/business_path.h"
#include "shared/booking/manual_reserve_draft.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantMap>

#include <QCoro/QCoroTask>

namespace calendar {

// A copy of a reservation payload without "createdAt" and "updatedAt" (server-time markers
// that have no callable form).
QVariantMap reservationDataForServerCreate(const QVariantMap &data);

class OwnerReservationServerMutations {
public:
    // One server function call: its name and argument map.
    struct Request {
        QString name;
        QVariantMap arguments;
    };

    // Each fails with base::AppError (a state error) carrying the Bosnian message; validation
    // happens before any request.
    QCoro::Task<void> setTerminal(base::BusinessPath business, QString reason, QString reservationId,
                                  QString status) const;
    QCoro::Task<void> create(base::BusinessPath business, QVariantMap reservationData, QString reservationId,
                             QString usedSlotsDocId) const;
    QCoro::Task<void> move(QVariantMap assignments, QString businessPath, QString reservationId,
                           QDateTime startAt) const;
    // Each pick is sent as its reservation service entry, in order.
    QCoro::Task<void> updateServices(base::BusinessPath business, QString reservationId,
                                     QList<booking::ServicePick> services) const;
    QCoro::Task<void> setWorkAllocations(base::BusinessPath business, QString reservationId,
                                         QList<QVariantMap> workAllocations) const;
    QCoro::Task<void> reviewBookingApproval(bool approve, base::BusinessPath business, QString reason,
                                            QString requirementType, QString reservationId) const;

    // The requests the operations send (they throw the same validation errors).
    static Request setTerminalRequest(const base::BusinessPath &business, const QString &reason,
                                      const QString &reservationId, const QString &status);
    static Request createRequest(const base::BusinessPath &business, const QVariantMap &reservationData,
                                 const QString &reservationId, const QString &usedSlotsDocId);
    static Request moveRequest(const QVariantMap &assignments, const QString &businessPath,
                               const QString &reservationId, const QDateTime &startAt);
    static Request updateServicesRequest(const base::BusinessPath &business, const QString &reservationId,
                                         const QList<booking::ServicePick> &services);
    static Request setWorkAllocationsRequest(const base::BusinessPath &business, const QString &reservationId,
                                             const QList<QVariantMap> &workAllocations);
    static Request reviewBookingApprovalRequest(bool approve, const base::BusinessPath &business, const QString &reason,
                                                const QString &requirementType, const QString &reservationId);

    // Callable form of a value: time stamps and date-times as {"__firestoreTimestampMs": N},
    // maps and lists converted element by element, anything else unchanged.
    static QVariant encode(const QVariant &value);
    // "business_<slug>" (trimmed) -> "<slug>"; fails with "Neispravna business kolekcija.".
    static QString citySlug(const QString &cityCollection);
    // "business_<slug>/<id>" -> {"citySlug", "businessId"}; fails with "Neispravna putanja salona.".
    static QVariantMap parseBusinessPath(const QString &path);

private:
    static QString ymd(const QDateTime &date);
    static QCoro::Task<void> call(QString name, QVariantMap arguments);
};

}  // namespace calendar
