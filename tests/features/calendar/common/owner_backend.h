#pragma once

// A business on the real local backend for the reservation tests: an owner account with access
// to "business_sarajevo/b1", signed in on the desk's side (ID token and function address set),
// the owner's reservations repository over it, and helpers to seed reservations with their used
// slots.

#include "support/test_cloud.h"

#include "features/calendar/common/owner_reservations_repo.h"
#include "features/calendar/common/segment_address.h"
#include "platform/auth/auth_client.h"
#include "shared/base/business_path.h"

#include <QtCore/QDateTime>
#include <QtCore/QTemporaryDir>
#include <QtCore/QVariantMap>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace slottests {

// The error text a task ends with; empty when it succeeds.
QString failureOf(QCoro::Task<void> task);

// The stored plan entry at `position` as the reservation screens give it to the segment
// editor; an address no entry has when they do not list it.
calendar::SegmentAddress shownSegment(const QVariantMap &reservation, int position);

class OwnerBackend {
public:
    static inline const QString kCity = QStringLiteral("business_sarajevo");
    static inline const QString kBusinessId = QStringLiteral("b1");
    static inline const QString kBusinessPath = QStringLiteral("business_sarajevo/b1");
    static inline const base::BusinessPath kBusiness = base::BusinessPath::fromCityCollection(kCity, kBusinessId);

    // `email` is signed in; it is an owner of the business unless `withAccess` is false.
    // `serverZone`: the zone the backend reads the bookings' times in (CloudOptions::timeZone);
    // empty: the test's own.
    explicit OwnerBackend(const QString &email = QStringLiteral("vlasnik@salon.ba"), bool withAccess = true,
                          const QString &serverZone = QString());
    ~OwnerBackend();

    testsupport::TestCloud &cloud() { return m_cloud; }
    platform::AuthClient &auth() { return *m_auth; }
    // The repository as the desk's context holds it, over this backend and user.
    calendar::OwnerReservationsRepo &repo() { return *m_repo; }

    QString reservationPath(const QString &id) const { return kBusinessPath + "/reservations_slots/" + id; }
    QString usedSlotsPath(const QString &day) const { return kBusinessPath + "/used_slots/" + day; }

    // A reservation of employee `employee` on 10 March 2025 from `start` for `minutes`, with one
    // key per 15 minutes, one lock in the used-slots document (plus keys of another reservation
    // in the same document), as a booking of the owner's calendar would leave them.
    void seedReservation(const QString &id, const QString &status, const QString &employee = QStringLiteral("A"),
                         const QTime &start = QTime(9, 0), int minutes = 30, const QVariantMap &extra = {});
    std::optional<QVariantMap> fields(const QString &path);

    static QDateTime at(const QTime &t) { return QDateTime(QDate(2025, 3, 10), t); }

private:
    QTemporaryDir m_settings;
    testsupport::TestCloud m_cloud;
    std::unique_ptr<platform::AuthClient> m_auth;
    std::unique_ptr<calendar::OwnerReservationsRepo> m_repo;
};

}  // namespace slottests
