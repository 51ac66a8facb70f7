#pragma once

#include <QtCore/QtGlobal>

#include <memory>

namespace docs {

namespace detail {
class FirestoreClient;
}

// Owns one snapshot listener: destroying it (or remove()) stops the stream. Move-only.
class ListenerRegistration {
public:
    ListenerRegistration() = default;
    ListenerRegistration(std::weak_ptr<detail::FirestoreClient> client, quint64 id)
        : m_client(std::move(client)), m_id(id) {}
    ~ListenerRegistration() { remove(); }
    ListenerRegistration(ListenerRegistration &&other) noexcept;
    ListenerRegistration &operator=(ListenerRegistration &&other) noexcept;
    ListenerRegistration(const ListenerRegistration &) = delete;
    ListenerRegistration &operator=(const ListenerRegistration &) = delete;

    void remove();
    // Registered and not stopped by an error.
    bool isActive() const;

private:
    std::weak_ptr<detail::FirestoreClient> m_client;
    quint64 m_id = 0;
};

}  // namespace docs
