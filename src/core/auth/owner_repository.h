#pragma once

#include "core/auth/owner_access.h"
#include "core/auth/store_context.h"

#include <QCoro/QCoroTask>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <optional>

namespace docs {
class Firestore;
}

namespace core {

// Reads the owner access document of an e-mail and completes a store from its business
// document. Holds nothing but the document database it reads.
class OwnerRepository {
public:
    explicit OwnerRepository(docs::Firestore &db) : m_db(&db) {}

    // The access of "owners/<e-mail trimmed and lower-cased>", none when there is no such
    // document. Fails when the read fails or the document is unreadable (OwnerAccess::fromMap).
    QCoro::Task<std::optional<OwnerAccess>> fetchOwnerByEmailDoc(QString email) const;

    // The store completed from its business document; the store unchanged when that document
    // is missing, empty or cannot be read. Never fails.
    QCoro::Task<StoreContext> hydrateStore(StoreContext store) const;

    // The store's names, flow, category, switches and layout mode from a business document.
    static StoreContext hydratedFrom(const StoreContext &store, const QVariantMap &businessDoc);

private:
    docs::Firestore *m_db;
};

}  // namespace core
