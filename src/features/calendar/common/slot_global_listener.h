#pragma once

// The app-wide live query of the selected business's reservations: from a start day on, every
// reservation document parsed, the active ones kept and cut into calendar blocks. Listeners are
// notified after every applied snapshot; `version` rises with each.

#include "core/utils/live_reservations_feed.h"
#include "features/calendar/common/reservation_snapshot_state.h"
#include "platform/docs/model/docs_error.h"
#include "platform/ui/change_notifier.h"
#include "shared/base/business_path.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>

#include <memory>
#include <optional>

namespace docs {
class Firestore;
class ListenerRegistration;
class QuerySnapshot;
}  // namespace docs

namespace calendar {

class SlotGlobalListener : public platform::ChangeNotifier, public core::LiveReservationsFeed {
    Q_OBJECT
public:
    explicit SlotGlobalListener(docs::Firestore &firestore, QObject *parent = nullptr);
    ~SlotGlobalListener() override;

    // Sets the query up (its data arrives later). `startDay` defaults to now; only its day
    // counts. Removing a listener is immediate, so two attaches in a row never leave two
    // subscriptions.
    void attach(const base::BusinessPath &business, std::optional<QDateTime> startDay = std::nullopt);
    void detach(bool notify = true);
    // The active document's data, or none.
    std::optional<QVariantMap> dataById(const QString &id) const;
    // The documents of any status starting in the local day of `day`, in `allDocs` order.
    QList<GlobalReservationDoc> dashboardItemsForDay(const QDateTime &day) const;
    void dispose();

    const std::optional<base::BusinessPath> &business() const override { return m_business; }
    const std::optional<QDate> &startDay() const { return m_startDay; }
    bool loading() const override { return m_loading; }
    const std::optional<docs::DocsError> &error() const { return m_error; }
    const QList<GlobalReservationDoc> &activeDocs() const { return m_state.activeDocs(); }
    const QList<GlobalReservationDoc> &allDocs() const { return m_state.allDocs(); }
    const QList<ReservationBlock> &blocks() const { return m_state.blocks(); }
    const QHash<QString, QVariantMap> &activeDataById() const { return m_state.activeDataById(); }
    qint64 version() const { return m_version; }
    bool isSubscribed() const;

    QList<core::LiveReservation> activeReservations() const override;
    QList<core::LiveReservation> reservationsOfDay(const QDateTime &day) const override;
    platform::ChangeNotifier &feedNotifier() override { return *this; }

private:
    void onSnapshot(const docs::QuerySnapshot &snapshot);
    void onError(const docs::DocsError &error);

    docs::Firestore *m_firestore;
    std::unique_ptr<docs::ListenerRegistration> m_subscription;
    std::optional<base::BusinessPath> m_business;
    std::optional<QDate> m_startDay;
    bool m_loading = false;
    std::optional<docs::DocsError> m_error;
    ReservationSnapshotState m_state;
    qint64 m_version = 0;
    // activeReservations() of the active list it was made from (kept, so that an unchanged list
    // is recognised by its buffer).
    mutable QList<GlobalReservationDoc> m_liveSource;
    mutable QList<core::LiveReservation> m_live;
};

}  // namespace calendar
