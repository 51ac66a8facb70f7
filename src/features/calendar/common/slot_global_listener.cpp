/*
 * Keeps one live reservations query open for a business and a start day, and turns what it
 * delivers into the lists the calendar reads. attach() drops the former query, resets the state
 * and subscribes; a snapshot then passes through onSnapshot() into m_state, a failure through
 * onError(), and both end by notifying the listeners. The read methods work on m_state alone, so
 * they find nothing until the first snapshot arrives. Day borders are those of local time.
 */
#include "features/calendar/common/slot_global_listener.h"

#include "platform/desktop/clock.h"
#include "platform/docs/firestore.h"
#include "platform/docs/query.h"
#include "shared/base/business_docs.h"

#include <QtCore/QDebug>
#include <QtCore/QPointer>

namespace calendar {

SlotGlobalListener::SlotGlobalListener(docs::Firestore &firestore, QObject *parent)
    : ChangeNotifier(parent), m_firestore(&firestore) {}

SlotGlobalListener::~SlotGlobalListener() = default;

bool SlotGlobalListener::isSubscribed() const { return m_subscription && m_subscription->isActive(); }

void SlotGlobalListener::attach(const base::BusinessPath &business, std::optional<QDateTime> startDay) {
    const QDate day = startDay.value_or(platform::Clock::now()).toLocalTime().date();
    // With the same business, the same local day and a subscription held, nothing is reset or
    // notified. When subscribing threw, m_subscription is still null, so the same attach() tries
    // again.
    if (serves(business) && m_startDay == day && m_subscription) return;
    detach(false);
    m_business = base::BusinessPath::fromCityCollection(business.cityCollection(), business.businessId());
    m_startDay = day;
    m_loading = true;
    m_error.reset();
    m_state.clear();
    // Shows the listeners the empty, loading state of the new query; detach(false) above stayed
    // silent so that they don't see a state without a business in between.
    notifyListeners();

    try {
        const docs::Query query =
            m_firestore->collection(base::BusinessDocs::reservationsCollection(business))
                .where(QStringLiteral("startAt"), QStringLiteral(">="),
                       QVariant::fromValue(docs::Timestamp::fromDateTime(QDateTime(day, QTime(0, 0)))))
                .orderBy(QStringLiteral("startAt"));
        // A callback that comes after the listener is destroyed finds a null pointer and does
        // nothing.
        QPointer<SlotGlobalListener> self(this);
        m_subscription = std::make_unique<docs::ListenerRegistration>(query.addSnapshotListener(
            [self](const docs::QuerySnapshot &snapshot) {
                if (self) self->onSnapshot(snapshot);
            },
            [self](const docs::DocsError &error) {
                if (self) self->onError(error);
            }));
    } catch (const docs::DocsError &e) {
        onError(e);
    }
}

void SlotGlobalListener::onSnapshot(const docs::QuerySnapshot &snapshot) {
    QList<ReservationDocChange> changes;
    changes.reserve(snapshot.docChanges().size());
    for (const docs::DocumentChange &change : snapshot.docChanges()) {
        ReservationDocChange c;
        c.type = change.type == docs::DocumentChange::Type::Added      ? ReservationDocChange::Type::Added
                 : change.type == docs::DocumentChange::Type::Modified ? ReservationDocChange::Type::Modified
                                                                       : ReservationDocChange::Type::Removed;
        c.id = change.doc.id();
        if (change.doc.exists()) c.data = change.doc.data();
        changes.append(std::move(c));
    }
    m_state.apply(changes, m_startDay);
    ++m_version;
    m_loading = false;
    m_error.reset();
    notifyListeners();
}

void SlotGlobalListener::onError(const docs::DocsError &error) {
    qWarning().noquote() << "Reservation listener error:" << error.code() << error.message();
    m_loading = false;
    // The documents already applied stay readable after an error; the next snapshot clears the
    // error again.
    m_error = error;
    notifyListeners();
}

void SlotGlobalListener::detach(bool notify) {
    m_subscription.reset();
    m_business.reset();
    m_startDay.reset();
    m_loading = false;
    m_error.reset();
    m_state.clear();
    if (notify) notifyListeners();
}

std::optional<QVariantMap> SlotGlobalListener::dataById(const QString &id) const {
    const auto it = m_state.activeDataById().constFind(id);
    if (it == m_state.activeDataById().cend()) return std::nullopt;
    return *it;
}

QList<GlobalReservationDoc> SlotGlobalListener::dashboardItemsForDay(const QDateTime &day) const {
    const QDate d = day.toLocalTime().date();
    const qint64 from = QDateTime(d, QTime(0, 0)).toMSecsSinceEpoch();
    // The end is the next local midnight, not 24 hours on, because a day on which the clocks
    // change has 23 or 25 hours. It is exclusive: a reservation at exactly 00:00 belongs to the
    // day it opens.
    const qint64 to = QDateTime(d.addDays(1), QTime(0, 0)).toMSecsSinceEpoch();
    QList<GlobalReservationDoc> out;
    for (const GlobalReservationDoc &doc : m_state.allDocs()) {
        if (!doc.startAt) continue;
        const qint64 ms = doc.startAt->toMSecsSinceEpoch();
        if (ms >= from && ms < to) out.append(doc);
    }
    return out;
}

void SlotGlobalListener::dispose() {
    m_subscription.reset();
    disconnect(this, &ChangeNotifier::changed, nullptr, nullptr);
}

namespace {

QList<core::LiveReservation> liveOf(const QList<GlobalReservationDoc> &docs) {
    QList<core::LiveReservation> out;
    out.reserve(docs.size());
    for (const GlobalReservationDoc &doc : docs) out.append({doc.id, doc.startAt, doc.data});
    return out;
}

}  // namespace

QList<core::LiveReservation> SlotGlobalListener::activeReservations() const {
    const QList<GlobalReservationDoc> &active = activeDocs();
    // m_liveSource shares the buffer of the list it was taken from, so a later edit of that list
    // has to move to another buffer. The same pointer and size therefore mean the same content,
    // and the converted list can be reused.
    if (active.size() != m_liveSource.size() || active.constData() != m_liveSource.constData()) {
        m_liveSource = active;
        m_live = liveOf(active);
    }
    return m_live;
}

QList<core::LiveReservation> SlotGlobalListener::reservationsOfDay(const QDateTime &day) const {
    return liveOf(dashboardItemsForDay(day));
}

}  // namespace calendar
