#pragma once

// The manual booking's view of the client book: the clients of a business's clients index
// followed live for the manual reservation sheet, a chosen client completed from the index and
// its record just before a booking is written, and a client typed by the owner added to the
// index (and given a record when it has none).

#include "platform/docs/listener_registration.h"
#include "platform/docs/model/docs_error.h"
#include "shared/base/business_path.h"
#include "shared/booking/manual_reserve_draft.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <functional>
#include <optional>

namespace docs {
class DocumentReference;
class Firestore;
}  // namespace docs

namespace calendar {

using booking::ExistingClientPick;

// The text that identifies a pick in the list: key, name (both trimmed, lower case), phone
// (trimmed, case kept) and e-mail (trimmed, lower case), none as empty, joined by "|".
QString manualClientSelectionKey(const ExistingClientPick &pick);
// A manual client without an account uid: nothing is read to complete it.
bool shouldPreserveSelectedManualClient(const ExistingClientPick &pick);

class ClientsRepo {
public:
    using ListCallback = std::function<void(const QList<ExistingClientPick> &)>;
    using ErrorCallback = std::function<void(const docs::DocsError &)>;

    explicit ClientsRepo(docs::Firestore &firestore) : m_firestore(firestore) {}

    // One list per snapshot of the index (an empty one for a missing document), sorted by the
    // lower-cased name; each snapshot also refreshes the index cache. The stream lasts as long
    // as the returned registration.
    docs::ListenerRegistration watchClientsFromIndex(const base::BusinessPath &business, ListCallback onList,
                                                     ErrorCallback onError = {}) const;

    // The pick completed from the index (the cache, else one read) and the client's record.
    // A manual client without an account uid comes back unchanged without any read.
    QCoro::Task<ExistingClientPick> hydrateClient(base::BusinessPath business, ExistingClientPick pick) const;

    // Finds the indexed client with this e-mail, name and phone, or files a new manual client
    // (under the e-mail, or under "manual_" and a generated id when the e-mail is shared), then
    // writes its index entry and, when it has none, its record in one batch.
    QCoro::Task<ExistingClientPick> upsertClientByEmail(base::BusinessPath business, QString email, QString name,
                                                        std::optional<QString> phone) const;

    // The process's index cache: the raw index document of a business for this documents
    // client (an empty map for a missing document); none when it holds nothing yet.
    std::optional<QVariantMap> cachedIndex(const base::BusinessPath &business) const;

private:
    docs::DocumentReference indexDoc(const base::BusinessPath &business) const;
    docs::DocumentReference recordDoc(const base::BusinessPath &business, const QString &clientId) const;
    void storeInCache(const base::BusinessPath &business, const QVariantMap &data) const;

    docs::Firestore &m_firestore;
};

namespace detail {

// A pick from one merged index entry (`fallbackKey`: its index key).
ExistingClientPick fromRaw(const QVariantMap &entry, const QString &fallbackKey);
// Every merged entry whose e-mail-or-id or name is not blank, by lower-cased name.
QList<ExistingClientPick> parseClientsIndex(const QVariantMap &data);

}  // namespace detail

}  // namespace calendar
