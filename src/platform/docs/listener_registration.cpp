/*
 * Stops a listener at most once through a weak handle on its client, so a registration may outlive
 * the client; an id of 0 means it holds nothing.
 */
#include "platform/docs/listener_registration.h"

#include "platform/docs/firestore_client.h"

namespace docs {

// The source's id becomes 0, so its destructor does not stop the listener that moved here.
ListenerRegistration::ListenerRegistration(ListenerRegistration &&other) noexcept
    : m_client(std::move(other.m_client)), m_id(std::exchange(other.m_id, 0)) {}

ListenerRegistration &ListenerRegistration::operator=(ListenerRegistration &&other) noexcept {
    if (this != &other) {
        remove();
        m_client = std::move(other.m_client);
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

void ListenerRegistration::remove() {
    if (!m_id) return;
    if (auto client = m_client.lock()) client->removeListener(m_id);
    m_id = 0;
    m_client.reset();
}

bool ListenerRegistration::isActive() const {
    auto client = m_client.lock();
    return m_id && client && client->isListenerActive(m_id);
}

}  // namespace docs
