#pragma once

// Every read and write of a business's tables document ("tables/tables_list"): the table
// definitions, their order and the ordered locations. Each read-modify-write runs in a
// transaction; table ids go into field paths as segments of their own.

#include "features/settings/tables/table_def.h"
#include "platform/docs/document_reference.h"
#include "platform/docs/listener_registration.h"
#include "shared/base/business_path.h"

#include <QCoro/QCoroTask>

#include <functional>

namespace docs {
class Firestore;
}

namespace settings::tables {

class TablesRepository {
public:
    explicit TablesRepository(docs::Firestore &firestore);

    docs::DocumentReference docRef(const base::BusinessPath &business) const;
    // Runs between the creation check's read and its write (tests use it to write in between).
    void setAfterEnsureRead(std::function<void()> hook) { m_afterEnsureRead = std::move(hook); }

    QCoro::Task<> ensureInitialized(base::BusinessPath business) const;
    docs::ListenerRegistration watchTablesDoc(const base::BusinessPath &business,
                                              std::function<void(const TablesDoc &)> onData,
                                              std::function<void(const QString &)> onError) const;
    QCoro::Task<> upsertTable(base::BusinessPath business, TableDef table) const;
    // An edit of a stored table: the fields that differ between `original` (as this desk read
    // it) and `edited` go over the table as stored now. Fails with "Sto je u međuvremenu obrisan."
    // when another desk deleted the table; nothing is written then.
    QCoro::Task<> updateTable(base::BusinessPath business, TableDef original, TableDef edited) const;
    QCoro::Task<> deleteTable(base::BusinessPath business, QString tableId) const;
    QCoro::Task<> setActive(base::BusinessPath business, bool active, QString tableId) const;
    QCoro::Task<> addLocation(base::BusinessPath business, QString name) const;
    QCoro::Task<> renameLocation(base::BusinessPath business, QString oldName, QString newName) const;
    QCoro::Task<> deleteLocation(base::BusinessPath business, QString name, QString target) const;
    // This desk's order over the stored list: names added or renamed elsewhere meanwhile stay
    // (after their stored predecessor), names no longer stored are not written back.
    QCoro::Task<> setLocationsOrder(base::BusinessPath business, QStringList names) const;

private:
    docs::Firestore *m_firestore;
    std::function<void()> m_afterEnsureRead;
};

}  // namespace settings::tables
