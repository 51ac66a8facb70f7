/*
 * Holds the latest known data of one reservation, starting from what the chat was opened with.
 * Each change of the shared listener leads to a refresh, which announces only a real difference.
 * Without a listener the opening data stays.
 */
#include "features/calendar/chat/owner_chat_reservation_feed.h"

#include "features/calendar/chat/owner_chat_messages.h"
#include "features/calendar/common/slot_global_listener.h"

namespace calendar {

OwnerChatReservationFeed::OwnerChatReservationFeed(SlotGlobalListener *listener, QString reservationPath,
                                                   QVariantMap openingData, QObject *parent)
    : QObject(parent), m_listener(listener), m_path(std::move(reservationPath)), m_data(std::move(openingData)) {
    if (const auto id = OwnerChatMessages::parseReservationIdentity(m_path)) {
        m_business = id->business;
        m_reservation = id->reservationId;
    }
    if (m_listener) {
        connect(m_listener, &platform::ChangeNotifier::changed, this, &OwnerChatReservationFeed::refresh);
        // Picks up what the listener already holds, without waiting for its next change.
        refresh();
    }
}

void OwnerChatReservationFeed::refresh() {
    if (!m_listener || m_reservation.isEmpty()) return;
    // The same id in another business is another reservation.
    if (!m_listener->serves(m_business)) return;
    const std::optional<QVariantMap> live = m_listener->dataById(m_reservation);
    // A reservation the listener does not have keeps its last data.
    if (!live || *live == m_data) return;
    m_data = *live;
    emit changed();
}

}  // namespace calendar
