/*
 * Compares each snapshot of the live reservations with the one before and turns the differences
 * into stored, broadcast notifications. bindStore() connects the feed's change signal to
 * syncFromGlobal(), which does the comparing and hands each finding to emitItem(). The memory
 * between runs is m_previousDigests together with m_hasBaseline, replaced only when a run
 * completes. detach() resets that memory along with the binding, so one business is never compared
 * with another.
 */
#include "features/notifications/desktop_owner_notification_service.h"

#include "core/utils/live_reservations_feed.h"
#include "features/notifications/notifications_store.h"
#include "platform/desktop/clock.h"

#include <QtCore/QDebug>
#include <QtCore/QHash>

#include <exception>

namespace notifications {

namespace {

const QString kSeparator = QStringLiteral(" \u2022 ");

// createdAt is the moment the change was noticed here, not the reservation's start, which appears
// in the body.
AppNotificationItem itemFor(const DesktopReservationDigest &d, const QString &id, const QString &title,
                            const QString &body, QVariantMap data) {
    AppNotificationItem item;
    item.id = id;
    item.title = title;
    item.body = body;
    item.deeplink = d.deeplink();
    item.createdAt = platform::Clock::now().toLocalTime();
    item.isRead = false;
    item.data = std::move(data);
    return item;
}

// The id depends on the document alone, so a reservation "abc" always gives
// "owner_desktop_new_abc", also when it is reported again.
AppNotificationItem newReservation(const DesktopReservationDigest &d) {
    const QString body = QStringList{DesktopOwnerNotificationService::fmtDateTime(d.startAt), d.clientName,
                                     d.serviceLabel, d.employeeName}
                             .join(kSeparator);
    return itemFor(d, QStringLiteral("owner_desktop_new_") + d.reservationDocId, QStringLiteral("Nova rezervacija"),
                   body, d.toNotificationData(DesktopOwnerNotificationService::typeCreated));
}

// The new status is part of the id: "abc" turning "confirmed" gives
// "owner_desktop_status_abc_confirmed". The old status travels in the data and is not shown in the
// body.
AppNotificationItem statusChanged(const DesktopReservationDigest &d, const QString &previousStatus) {
    const QString body =
        QStringList{DesktopOwnerNotificationService::fmtDateTime(d.startAt), d.clientName, d.serviceLabel,
                    d.employeeName, DesktopOwnerNotificationService::statusLabel(d.status)}
            .join(kSeparator);
    QVariantMap data = d.toNotificationData(DesktopOwnerNotificationService::typeStatusChanged);
    data.insert(QStringLiteral("previousStatus"), previousStatus);
    return itemFor(d, QStringLiteral("owner_desktop_status_") + d.reservationDocId + u'_' + d.status,
                   QStringLiteral("Promjena statusa rezervacije"), body, std::move(data));
}

// The unread count is part of the id, so a rise from 2 to 3 and a later one to 4 give two separate
// notifications.
AppNotificationItem chat(const DesktopReservationDigest &d) {
    const QString body =
        QStringList{DesktopOwnerNotificationService::fmtDateTime(d.startAt), d.serviceLabel, d.clientName}.join(
            kSeparator);
    QVariantMap data = d.toNotificationData(DesktopOwnerNotificationService::typeChat);
    data.insert(QStringLiteral("ownerUnread"), d.ownerUnread);
    return itemFor(d,
                   QStringLiteral("owner_desktop_chat_") + d.reservationDocId + u'_' + QString::number(d.ownerUnread),
                   QStringLiteral("Nova poruka"), body, std::move(data));
}

}  // namespace

DesktopOwnerNotificationService::DesktopOwnerNotificationService(NotificationsStore &store, QObject *parent)
    : QObject(parent), m_store(store) {}

DesktopOwnerNotificationService::~DesktopOwnerNotificationService() { detach(); }

QString DesktopOwnerNotificationService::fmtDateTime(const QDateTime &at) {
    return at.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

// Trims and lowercases before the lookup, so " Done " finds its label. An unknown status comes
// back in that normalized form: "Foo" gives "foo".
QString DesktopOwnerNotificationService::statusLabel(const QString &status) {
    static const QHash<QString, QString> labels{
        {QStringLiteral("pending"), QStringLiteral("Na čekanju")},
        {QStringLiteral("confirmed"), QStringLiteral("Potvrđena")},
        {QStringLiteral("done"), QStringLiteral("Završena")},
        {QStringLiteral("denied"), QStringLiteral("Odbijena")},
        {QStringLiteral("cancelled"), QStringLiteral("Otkazana")},
        {QStringLiteral("no_show"), QStringLiteral("No-show")},
        {QStringLiteral("no-show"), QStringLiteral("No-show")},
        {QStringLiteral("blocked"), QStringLiteral("Blokirano")},
    };
    const QString key = status.trimmed().toLower();
    return labels.value(key, key);
}

void DesktopOwnerNotificationService::bindStore(const std::optional<core::StoreContext> &store,
                                                core::LiveReservationsFeed *feed) {
    if (!store || store->flow != QStringLiteral("slots") || !feed) {
        detach();
        return;
    }
    const base::BusinessPath business = store->business();
    // Returning here keeps the baseline. Binding afresh would record the current state silently
    // and lose changes not yet reported.
    if (m_business == business && m_feed == feed) return;
    // Has to come before the new values are set, because detach() clears those same members.
    detach();
    m_business = business;
    m_hasBaseline = false;
    m_feed = feed;
    m_feedConnection = connect(&feed->feedNotifier(), &platform::ChangeNotifier::changed, this,
                               &DesktopOwnerNotificationService::syncFromGlobal);
    // The feed may already hold a complete snapshot and send no further signal for it. If it is
    // still loading, this call returns at once and the signal brings the next try.
    syncFromGlobal();
}

void DesktopOwnerNotificationService::detach() {
    if (m_feedConnection) disconnect(m_feedConnection);
    m_feedConnection = {};
    m_feed = nullptr;
    m_business.reset();
    m_hasBaseline = false;
    m_previousDigests.clear();
}

// m_disposed is never set back, so the signal stays silent even after a later bindStore().
void DesktopOwnerNotificationService::dispose() {
    detach();
    m_disposed = true;
}

void DesktopOwnerNotificationService::syncFromGlobal() {
    // A snapshot that is still loading or belongs to another business must not become the
    // baseline: reservations that arrive afterwards would all look new.
    if (!m_feed || !m_business || !m_feed->serves(*m_business) || m_feed->loading()) return;
    const base::BusinessPath business = *m_business;
    // A business is watched by its key "<city collection>|<id>": a part that holds the separator
    // itself would make that key ambiguous, so such a business is never watched.
    if (business.cityCollection().contains(u'|') || business.businessId().contains(u'|')) return;

    const QList<core::LiveReservation> docs = m_feed->activeReservations();
    // The previous entry of an id: mostly at the same place, else through an index built once.
    QHash<QString, qsizetype> index;
    bool indexed = false;
    // Returns a pointer into m_previousDigests, which is replaced only after the loop. If the
    // first of a, b, c disappears, b no longer matches at place 0, so the index is built and finds
    // b and then c.
    const auto previousOf = [this, &index, &indexed](qsizetype at,
                                                     const QString &id) -> const std::shared_ptr<const Seen> * {
        if (at < m_previousDigests.size() && m_previousDigests[at]->id == id) return &m_previousDigests[at];
        if (!indexed) {
            index.reserve(m_previousDigests.size());
            for (qsizetype n = 0; n < m_previousDigests.size(); ++n) index.insert(m_previousDigests[n]->id, n);
            indexed = true;
        }
        const auto found = index.constFind(id);
        return found == index.cend() ? nullptr : &m_previousDigests[*found];
    };

    QList<std::shared_ptr<const Seen>> next;
    next.reserve(docs.size());
    // A throw abandons next. Items emitted before it are found again by the following run and, if
    // their documents have not changed, get the same ids.
    try {
        for (const core::LiveReservation &doc : docs) {
            // The place is next.size() and not the loop position, since documents without a digest
            // are left out of both lists.
            const std::shared_ptr<const Seen> *held = previousOf(next.size(), doc.id);
            const Seen *before = held ? held->get() : nullptr;
            // Compares storage, not content. Equal data in separate storage merely takes the
            // longer way and finds no difference.
            if (before && before->data.isSharedWith(doc.data)) {
                next.append(*held);
                continue;
            }
            std::optional<DesktopReservationDigest> digest =
                DesktopReservationDigest::fromDoc(business, doc.data, doc.id);
            // Such a document is not remembered, so if it becomes readable later it counts as new.
            if (!digest) continue;
            // Recorded before the baseline test, so the first run fills the list without emitting
            // anything.
            next.append(std::make_shared<const Seen>(Seen{doc.id, doc.data, std::move(*digest)}));
            if (!m_hasBaseline) continue;
            const DesktopReservationDigest &now = next.last()->digest;
            if (!before) {
                // A reservation that is not notifiable at first sight is still recorded, so it is
                // not announced as new on a later run.
                if (now.notifiable) emitItem(newReservation(now));
                continue;
            }
            // Both the old and the new state must be notifiable for a status change, while the
            // chat test below asks this of the new one alone. One document can raise both.
            if (now.status != before->digest.status && now.notifiable && before->digest.notifiable)
                emitItem(statusChanged(now, before->digest.status));
            // Only a rise counts: 2 to 3 emits, 3 to 0 does not, but 0 is then remembered and the
            // next message emits again.
            if (now.ownerUnread > before->digest.ownerUnread && now.notifiable) emitItem(chat(now));
        }
    } catch (const std::exception &e) {
        // The last look stays as it was, so the next snapshot finds the same changes again.
        qWarning("Storing a reservation notification failed: %s", e.what());
        return;
    }
    m_previousDigests = std::move(next);
    // Set even when the snapshot was empty, so the first reservation to arrive after that is
    // reported.
    m_hasBaseline = true;
}

// Stores before broadcasting, so a throw from the store keeps the signal from going out.
void DesktopOwnerNotificationService::emitItem(const AppNotificationItem &item) {
    m_store.add(item);
    if (!m_disposed) emit notificationAdded(item);
}

}  // namespace notifications
