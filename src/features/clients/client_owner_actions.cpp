/*
 * Writes an owner's changes to one client into the documents that hold them: the client's record,
 * the business's clients index and, for blocking and exemptions, the business document and the
 * whitelist. The actions check the ids first; those that touch the index then make sure it has
 * room before they write. Tag and balance depend on what is stored and run as transactions, while
 * phone and percentage overwrite it and go as batches. Either way record and index change together
 * or not at all. Exemptions are a single merge into the whitelist.
 */
#include "features/clients/client_owner_actions.h"

#include "features/clients/client_record_doc.h"
#include "platform/docs/document_reference.h"
#include "platform/docs/document_snapshot.h"
#include "platform/docs/firestore.h"
#include "platform/docs/model/docs_error.h"
#include "platform/docs/model/field_path.h"
#include "platform/docs/model/value.h"
#include "platform/docs/transaction.h"
#include "platform/docs/write_batch.h"
#include "shared/base/app_error.h"
#include "shared/base/business_docs.h"
#include "shared/base/value_readers.h"
#include "shared/clients_index/client_index_key.h"
#include "shared/clients_index/clients_index_doc.h"

#include <cmath>

namespace clients {

using clients_index::ClientIndexKey;
using clients_index::ClientsIndexDoc;

namespace {

// The code alone is too broad, since other bad requests share "invalid-argument"; only the message
// text tells the size limit apart.
bool isIndexTooLarge(const docs::DocsError &e) {
    return e.code() == QLatin1String("invalid-argument") &&
           e.message().contains(QLatin1String("larger than the limit"));
}

// The record's update and the index merge, run as one transaction attempt: the balance is
// written only while the stored one is the one the owner confirmed.
QCoro::Task<> balanceStep(docs::Transaction &t, docs::DocumentReference record, docs::DocumentReference index,
                          QString key, double confirmed, double next) {
    // The read comes before both writes, as Firestore requires in a transaction, and makes the
    // attempt run again if the record changes before the commit.
    const docs::DocumentSnapshot snap = co_await t.get(record);
    if (!snap.exists()) throw base::AppError::plain(QStringLiteral("Klijent ne postoji."));
    const QVariant stored = snap.data().value(QStringLiteral("loyaltyTotal"));
    // A missing or non-numeric balance counts as 0, so a client who never had one can still be
    // given a first balance with a confirmed 0.
    const double current = base::isNumber(stored) ? stored.toDouble() : 0.0;
    // The tolerance only absorbs rounding: confirmed 12.5 against a stored 15 stops here. The
    // exception ends the attempt before anything is written.
    if (std::abs(current - confirmed) > 1e-12)
        throw base::AppError::plain(ClientOwnerActions::staleBalanceMessage(false));
    t.update(record, QVariantMap{{QStringLiteral("loyaltyTotal"), next}});
    t.set(index,
          QVariantMap{
              {ClientsIndexDoc::entryField(key, QStringLiteral("loyaltyTotal")), next},
              {ClientsIndexDoc::entryField(key, QStringLiteral("updatedAt")), docs::FieldValue::serverTimestamp()}},
          docs::SetOptions{true});
}

// Holds all that a tag change needs, by value, so each attempt can work on its own copy. `key` and
// `blocked` come from the same e-mail by different rules and must not be swapped.
struct TagChange {
    docs::DocumentReference record;
    docs::DocumentReference index;
    docs::DocumentReference business;
    QString key;
    QString blocked;  // empty for a client without an e-mail
    QString tag;
};

// The tag change as one transaction attempt: blocking and the index's loyalty follow the
// record as stored, never the copy a page showed, so that two desks changing the tag at once
// leave the blocked key exactly while the stored tag is "blocked".
QCoro::Task<> tagStep(docs::Transaction &t, TagChange change) {
    const docs::DocumentSnapshot snap = co_await t.get(change.record);
    if (!snap.exists()) throw base::AppError::plain(QStringLiteral("Klijent ne postoji."));
    const ClientRecordDoc stored = ClientRecordDoc::fromMap(snap.data());
    t.update(change.record, QVariantMap{{QStringLiteral("tag"), change.tag}});
    t.set(change.index,
          QVariantMap{
              {ClientsIndexDoc::entryField(change.key, QStringLiteral("tag")), change.tag},
              {ClientsIndexDoc::entryField(change.key, QStringLiteral("loyaltyPercentage")), stored.loyaltyFraction},
              {ClientsIndexDoc::entryField(change.key, QStringLiteral("updatedAt")),
               docs::FieldValue::serverTimestamp()}},
          docs::SetOptions{true});
    // Leaves only the blocking out: the two writes above are already part of the transaction and
    // are still committed.
    if (change.blocked.isEmpty()) co_return;
    // Only a real change of state touches the business document. From another tag to "blocked"
    // adds the key and the way back removes it; "blocked" to "blocked", or a change between two
    // other tags, does neither.
    const bool block = change.tag == ClientTag::kBlocked && stored.tag != ClientTag::kBlocked;
    const bool unblock = stored.tag == ClientTag::kBlocked && change.tag != ClientTag::kBlocked;
    if (block) {
        // The merge adds this one key and leaves the other blocked users in place. As a nested map
        // the key is taken literally, dots included.
        t.set(change.business, QVariantMap{{QStringLiteral("blockedUsers"), QVariantMap{{change.blocked, true}}}},
              docs::SetOptions{true});
    } else if (unblock) {
        // By segments: the key holds "," and "@" and must never be read as a dotted path.
        const QList<QPair<docs::FieldPath, QVariant>> fields{
            {docs::FieldPath{QStringLiteral("blockedUsers"), change.blocked}, docs::FieldValue::deleteField()}};
        t.update(change.business, fields);
    }
}

}  // namespace

// City collection and business id are trimmed, the client id is kept exactly as given. A path that
// is not valid does not throw here; checkClientId() reports it when an action starts.
ClientOwnerActions::ClientOwnerActions(docs::Firestore &firestore, base::BusinessPath business, QString clientId)
    : m_firestore(firestore),
      m_business(
          base::BusinessPath::fromCityCollection(business.cityCollection().trimmed(), business.businessId().trimmed())),
      m_clientId(std::move(clientId)) {}

// Both tests must pass; an id of three spaces fails the second whatever the first says.
bool ClientOwnerActions::isUsableClientId(const QString &clientId) {
    return base::BusinessPath::isValidSegment(clientId) && !clientId.trimmed().isEmpty();
}

// Has to run before the reference helpers, which build document paths from these ids without
// checking them. Called inside a coroutine, its exception reaches the caller when the task is
// awaited.
void ClientOwnerActions::checkClientId() const {
    if (!isUsableClientId(m_clientId) || !m_business.isValid())
        throw base::AppError::plain(QStringLiteral("Klijent ne postoji."));
}

docs::DocumentReference ClientOwnerActions::recordRef() const {
    return m_firestore.doc(base::BusinessDocs::client(m_business, m_clientId));
}
docs::DocumentReference ClientOwnerActions::indexRef() const {
    return m_firestore.doc(base::BusinessDocs::clientsIndex(m_business));
}
docs::DocumentReference ClientOwnerActions::businessRef() const { return m_firestore.doc(m_business.path()); }
docs::DocumentReference ClientOwnerActions::whitelistRef() const {
    return m_firestore.doc(base::BusinessDocs::whitelistedClients(m_business));
}
docs::DocumentReference ClientOwnerActions::healthCardRef() const {
    return m_firestore.doc(m_business.documentPath(QStringLiteral("health_cards/") + m_clientId));
}

QString ClientOwnerActions::indexKey(const QString &email) const {
    // One key rule for every writer and reader: the index's own (an id without "@" keeps its
    // "." and "+"), so that a change never lands beside the entry it means.
    return ClientIndexKey::forClient(m_clientId, email.trimmed().toLower());
}

QString ClientOwnerActions::staleBalanceMessage(bool english) {
    return english ? QStringLiteral("The loyalty balance changed in the meantime. Please try again.")
                   : QString::fromUtf8("Stanje lojalnosti se u međuvremenu promijenilo. Pokušajte ponovo.");
}

// Gives setTag() the fields for its size check. tagStep() writes the same three index fields on
// its own, so a field added in one place belongs in the other as well.
QVariantMap ClientOwnerActions::indexFieldsForTag(const QString &email, const QString &tag,
                                                  double loyaltyFraction) const {
    const QString key = indexKey(email);
    return {{ClientsIndexDoc::entryField(key, QStringLiteral("tag")), tag},
            {ClientsIndexDoc::entryField(key, QStringLiteral("loyaltyPercentage")), loyaltyFraction},
            {ClientsIndexDoc::entryField(key, QStringLiteral("updatedAt")), docs::FieldValue::serverTimestamp()}};
}

// Refuses a change that would make the shared index too large, before anything is written. A
// missing index counts as empty. The read stands outside the later write, so the index may still
// grow in between; the callers therefore also translate the server's refusal.
QCoro::Task<> ClientOwnerActions::checkIndexRoom(QVariantMap indexFields) const {
    const docs::DocumentReference ref = indexRef();
    const docs::DocumentSnapshot snap = co_await ref.get();
    const QVariantMap current = snap.exists() ? snap.data() : QVariantMap();
    if (ClientsIndexDoc::wouldPassLimit(current, indexFields))
        throw base::AppError::plain(ClientsIndexDoc::fullMessage(false));
}

QCoro::Task<> ClientOwnerActions::setTag(QString email, QString newTag) {
    checkClientId();
    if (!ClientTag::isValid(newTag)) throw base::AppError::plain(QStringLiteral("Nepoznat status klijenta."));
    const QString mail = email.trimmed().toLower();
    // The room check needs only the entry's size: the stored fraction takes as much as any.
    const QVariantMap indexFields = indexFieldsForTag(mail, newTag, 0.0);
    co_await checkIndexRoom(indexFields);

    const TagChange change{recordRef(), indexRef(), businessRef(), indexKey(mail), blockedUserKey(mail), newTag};
    // The body may run more than once, so it captures copies and changes none of them. The lambda
    // is not a coroutine itself: tagStep() takes `change` by value into its own frame and does not
    // depend on the lambda staying alive.
    std::function<QCoro::Task<>(docs::Transaction &)> body = [change](docs::Transaction &t) {
        return tagStep(t, change);
    };
    try {
        co_await m_firestore.runTransaction(std::move(body));
    } catch (const docs::DocsError &e) {
        // Catches an index that filled up after the check above and gives the same message as that
        // check; other errors go on unchanged.
        if (isIndexTooLarge(e)) throw base::AppError::plain(ClientsIndexDoc::fullMessage(false));
        throw;
    }
}

QCoro::Task<> ClientOwnerActions::setPhone(QString phone, QString email) {
    checkClientId();
    const QString p = phone.trimmed();
    // Counts the trimmed text, and a number of exactly kMaxPhoneLength passes. The message spells
    // the limit out, so both must change together.
    if (p.size() > kMaxPhoneLength)
        throw base::AppError::plain(QStringLiteral("Broj telefona može imati najviše 40 znakova."));
    const QString key = indexKey(email);
    // An empty phone removes the field from record and index instead of storing an empty text.
    const QVariant value = p.isEmpty() ? docs::FieldValue::deleteField() : QVariant(p);
    const QVariantMap indexFields{
        {ClientsIndexDoc::entryField(key, QStringLiteral("phone")), value},
        {ClientsIndexDoc::entryField(key, QStringLiteral("updatedAt")), docs::FieldValue::serverTimestamp()},
        {QStringLiteral("updatedAt"), docs::FieldValue::serverTimestamp()}};
    co_await checkIndexRoom(indexFields);
    // Nothing here depends on the stored phone, so a batch is enough. Its update fails when the
    // record does not exist, and the index merge then fails with it, so no entry is left for a
    // missing client.
    docs::WriteBatch batch = m_firestore.batch();
    batch.update(recordRef(), QVariantMap{{QStringLiteral("phone"), value},
                                          {QStringLiteral("updatedAt"), docs::FieldValue::serverTimestamp()}});
    batch.set(indexRef(), indexFields, docs::SetOptions{true});
    try {
        co_await batch.commit();
    } catch (const docs::DocsError &e) {
        if (isIndexTooLarge(e)) throw base::AppError::plain(ClientsIndexDoc::fullMessage(false));
        throw;
    }
}

QCoro::Task<> ClientOwnerActions::setLoyaltyPercentage(double percent, QString email) {
    checkClientId();
    // Must come before the clamp, which lets NaN through. Infinity is refused too, not cut to 100.
    if (!std::isfinite(percent)) throw base::AppError::plain(QStringLiteral("Neispravan postotak."));
    // The owner's percent is stored as a fraction: 15 becomes 0.15, 120 becomes 1 and -5 becomes
    // 0.
    const double fraction = std::clamp(percent, 0.0, 100.0) / 100.0;
    const QString key = indexKey(email);
    const QVariantMap indexFields{
        {ClientsIndexDoc::entryField(key, QStringLiteral("loyaltyPercentage")), fraction},
        {ClientsIndexDoc::entryField(key, QStringLiteral("updatedAt")), docs::FieldValue::serverTimestamp()}};
    co_await checkIndexRoom(indexFields);
    docs::WriteBatch batch = m_firestore.batch();
    batch.update(recordRef(), QVariantMap{{QStringLiteral("loyaltyPercentage"), fraction}});
    batch.set(indexRef(), indexFields, docs::SetOptions{true});
    try {
        co_await batch.commit();
    } catch (const docs::DocsError &e) {
        if (isIndexTooLarge(e)) throw base::AppError::plain(ClientsIndexDoc::fullMessage(false));
        throw;
    }
}

QCoro::Task<> ClientOwnerActions::adjustLoyaltyBalance(double confirmedBalance, double newBalance, QString email) {
    checkClientId();
    // A negative or non-finite new balance is written as 0.
    const double next = std::max(0.0, std::isfinite(newBalance) ? newBalance : 0.0);
    const QString key = indexKey(email);
    const QVariantMap indexFields{
        {ClientsIndexDoc::entryField(key, QStringLiteral("loyaltyTotal")), next},
        {ClientsIndexDoc::entryField(key, QStringLiteral("updatedAt")), docs::FieldValue::serverTimestamp()}};
    co_await checkIndexRoom(indexFields);
    const docs::DocumentReference record = recordRef();
    const docs::DocumentReference index = indexRef();
    // Passes the confirmed balance on unchanged, so each attempt compares it with the record as
    // stored at that moment.
    std::function<QCoro::Task<>(docs::Transaction &)> body = [record, index, key, confirmedBalance,
                                                              next](docs::Transaction &t) {
        return balanceStep(t, record, index, key, confirmedBalance, next);
    };
    try {
        co_await m_firestore.runTransaction(std::move(body));
    } catch (const docs::DocsError &e) {
        if (isIndexTooLarge(e)) throw base::AppError::plain(ClientsIndexDoc::fullMessage(false));
        throw;
    }
}

QCoro::Task<> ClientOwnerActions::setExemption(QString flag, bool exempt) {
    checkClientId();
    // In a Firestore set() dots are part of the field's name, not a path as in update(). This is
    // therefore one top-level field, apart from the nested "clients" map.
    const QString single = QStringLiteral("clients.") + m_clientId + QLatin1Char('.') + flag;
    QVariantMap fields;
    if (exempt) {
        fields.insert(single, true);
    } else {
        // The flag may also stand in the per-client map and in the nested map (written by the
        // chat and outside the desk): all three go, or the client would stay exempt while the
        // owner is told otherwise.
        const QVariant gone = docs::FieldValue::deleteField();
        fields.insert(single, gone);
        fields.insert(QStringLiteral("clients.") + m_clientId, QVariantMap{{flag, gone}});
        fields.insert(QStringLiteral("clients"), QVariantMap{{m_clientId, QVariantMap{{flag, gone}}}});
    }
    // With the merge, the delete markers remove just this flag; other flags and other clients stay
    // as they are.
    co_await whitelistRef().set(fields, docs::SetOptions{true});
}

// Hands back the task of setExemption() as it is, so its errors reach whoever awaits this one.
QCoro::Task<> ClientOwnerActions::setConsultationExemption(bool exempt) {
    return setExemption(WhitelistedClientsDoc::kConsultation, exempt);
}

QCoro::Task<> ClientOwnerActions::setHealthCardExemption(bool exempt) {
    return setExemption(WhitelistedClientsDoc::kHealthCard, exempt);
}

}  // namespace clients
