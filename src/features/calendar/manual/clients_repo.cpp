/*
 * Reads and extends a business's client book, which consists of one index document and a record
 * per client. The live listener puts each raw index snapshot into a process-wide cache and then
 * delivers it as a sorted list of picks. Completing a pick takes the index from that cache,
 * reading it only on a miss, and then looks for the client's record. Adding a client reads the
 * index afresh, decides between reusing an entry and making a new one, and commits index entry and
 * record together. Index entries go through ClientsIndexDoc::mergeEntries before they are searched
 * or listed.
 */
#include "features/calendar/manual/clients_repo.h"

#include "platform/docs/collection_reference.h"
#include "platform/docs/firestore.h"
#include "platform/docs/model/value.h"
#include "shared/base/app_error.h"
#include "shared/base/business_docs.h"
#include "shared/base/value_readers.h"
#include "shared/clients_index/client_index_key.h"
#include "shared/clients_index/clients_index_doc.h"

#include <QtCore/QHash>
#include <QtCore/QRegularExpression>

#include <algorithm>
#include <memory>

namespace calendar {

using clients_index::ClientIndexKey;
using clients_index::ClientsIndexDoc;

namespace {

// Only a wholly empty text becomes none, so callers trim first. The fallback chains in
// hydrateClient rely on this: an optional that is set there is taken as a real value.
std::optional<QString> nonEmpty(const QString &s) {
    if (s.isEmpty()) return std::nullopt;
    return s;
}

QString orEmpty(const std::optional<QString> &s) { return s.value_or(QString()); }

// The "id" field is deliberately not read as an account uid here, unlike in the matching loop of
// hydrateClient, because a manual client also has an id.
QString entryUid(const QVariantMap &entry) {
    return base::textForm(base::firstNonNull(entry, {"clientUid", "uid", "userId"})).trimmed();
}

// An entry filed by upsertClientByEmail under the e-mail has that e-mail as its id, so the id can
// stand in for a missing field. Lower case lets the result be compared directly with other
// normalised e-mails.
QString entryEmail(const QVariantMap &entry) {
    return base::textForm(base::firstNonNull(entry, {"email", "id"})).trimmed().toLower();
}

// Used to compare phones regardless of spacing: "12 34 5" and "12345" count as equal. The
// expression is static so that it is compiled once.
QString withoutBlanks(QString s) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return s.remove(blanks);
}

// The process's copy of each business's index, per documents client: one backend's index is
// never served to another client (tests run several backends in one process). The weak pointer
// tells a live client from a new one made at the same address; only the client's identity counts
// here, so it is held as an untyped pointer.
struct CacheEntry {
    std::weak_ptr<const void> client;
    QVariantMap data;
};

// Created on first use and shared by all repositories in the process. There is no lock, so all
// access has to come from one thread.
QHash<QString, CacheEntry> &indexCache() {
    static QHash<QString, CacheEntry> cache;
    return cache;
}

// Joins the client's address, the city collection and the business id, as in "4096#city|b7". An
// address can be used again after a client is destroyed, so a matching key alone proves nothing;
// readCache checks the client as well.
QString cacheKey(const std::shared_ptr<const void> &client, const base::BusinessPath &business) {
    return QString::number(reinterpret_cast<quintptr>(client.get())) + QLatin1Char('#') + business.cityCollection() +
           QLatin1Char('|') + business.businessId();
}

// Replaces an earlier copy whole. The entry keeps only a weak pointer, so the cache does not
// prolong the client's life.
void storeClientInCache(const std::shared_ptr<const void> &client, const base::BusinessPath &business,
                        const QVariantMap &data) {
    indexCache().insert(cacheKey(client, business), CacheEntry{client, data});
}

// An entry left by a destroyed client locks to null, which differs from the live client asking,
// and is treated as a miss. An empty map is a hit: it means the index document is known not to
// exist, while nullopt means nothing is known.
std::optional<QVariantMap> readCache(const std::shared_ptr<const void> &client, const base::BusinessPath &business) {
    const auto it = indexCache().constFind(cacheKey(client, business));
    if (it == indexCache().constEnd() || it->client.lock() != client) return std::nullopt;
    return it->data;
}

// On a shared key the source wins, so in a series of merges the last one decides.
void mergeInto(QVariantMap &target, const QVariantMap &source) {
    for (auto it = source.cbegin(); it != source.cend(); ++it) target.insert(it.key(), it.value());
}

// A record id names one document of "clients": no "/" (it would name a deeper path).
bool isRecordId(const QString &id) { return !id.isEmpty() && !id.contains(QLatin1Char('/')); }

}  // namespace

// Absent parts keep their place between the bars: key " K1 ", name "Ana" and neither phone nor
// e-mail give "k1|ana||".
QString manualClientSelectionKey(const ExistingClientPick &pick) {
    return QStringList{pick.key.trimmed().toLower(), pick.name.trimmed().toLower(), orEmpty(pick.phone).trimmed(),
                       orEmpty(pick.email).trimmed().toLower()}
        .join(QLatin1Char('|'));
}

// A uid made only of spaces counts as none.
bool shouldPreserveSelectedManualClient(const ExistingClientPick &pick) {
    return pick.isManualClient && orEmpty(pick.clientUid).trimmed().isEmpty();
}

namespace detail {

namespace {
// A number as a real number, else a text that spells one; none otherwise. Local to this file:
// the calendar's day figures read numbers by a rule of their own under the same name.
std::optional<double> asDouble(const QVariant &value) {
    // Text is read with a decimal point whatever the locale: " 12.5 " gives 12.5, while "12,5" and
    // an empty text give none rather than zero.
    if (base::isNumber(value)) return value.toDouble();
    if (base::isText(value)) {
        bool ok = false;
        const double d = value.toString().trimmed().toDouble(&ok);
        if (ok) return d;
    }
    return std::nullopt;
}
}  // namespace

// Gaps are filled from other fields of the entry. An entry with nothing but the id "a@b" yields
// e-mail, name and key "a@b" and counts as a manual client, since it has no uid.
ExistingClientPick fromRaw(const QVariantMap &entry, const QString &fallbackKey) {
    ExistingClientPick p;
    const QString email = entryEmail(entry);
    p.email = nonEmpty(email);
    const QString id = base::textForm(entry.value(QStringLiteral("id"))).trimmed();
    const QString name = base::textForm(entry.value(QStringLiteral("name"))).trimmed();
    p.name = name.isEmpty() ? email : name;
    p.phone = nonEmpty(base::textForm(base::firstNonNull(entry, {"phone", "clientPhone"})).trimmed());
    const QString uid = entryUid(entry);
    p.clientUid = nonEmpty(uid);
    p.clientFCM = nonEmpty(base::textForm(entry.value(QStringLiteral("clientFCM"))).trimmed());
    p.tag = nonEmpty(base::textForm(entry.value(QStringLiteral("tag"))).trimmed());
    p.firstLetter = base::textForm(entry.value(QStringLiteral("firstLetter"))).trimmed();
    p.loyaltyPercentage = asDouble(entry.value(QStringLiteral("loyaltyPercentage")));
    p.loyaltyTotal = asDouble(entry.value(QStringLiteral("loyaltyTotal")));
    // An explicit flag wins even when there is a uid. Without the flag, a uid means an account
    // client, and an e-mail without a uid means a manual one.
    p.isManualClient = base::isTrue(entry.value(QStringLiteral("isManualClient"))) ||
                       (uid.isEmpty() && (id.contains(QLatin1Char('@')) || !email.isEmpty()));
    // The id keeps its letter case, because hydrateClient later uses the key as a record id. The
    // index key serves only when both id and e-mail are empty.
    p.key = !id.isEmpty() ? id : (!email.isEmpty() ? email : fallbackKey);
    return p;
}

QList<ExistingClientPick> parseClientsIndex(const QVariantMap &data) {
    const QMap<QString, QVariantMap> entries = ClientsIndexDoc::mergeEntries(data);
    QList<ExistingClientPick> out;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        const QString emailOrId = base::textForm(base::firstNonNull(it.value(), {"email", "id"})).trimmed();
        const QString name = base::textForm(it.value().value(QStringLiteral("name"))).trimmed();
        // Such an entry would show as a row without a name, even if it carries a phone or a uid.
        if (emailOrId.isEmpty() && name.isEmpty()) continue;
        out.append(fromRaw(it.value(), it.key()));
    }
    // Entries with equal names keep the order of their index keys. The comparison goes by
    // character code, not by alphabet, so a name starting with "č" comes after one starting with
    // "z".
    std::stable_sort(out.begin(), out.end(), [](const ExistingClientPick &a, const ExistingClientPick &b) {
        return a.name.toLower() < b.name.toLower();
    });
    return out;
}

}  // namespace detail

docs::DocumentReference ClientsRepo::indexDoc(const base::BusinessPath &business) const {
    return m_firestore.doc(base::BusinessDocs::clientsIndex(business));
}

docs::DocumentReference ClientsRepo::recordDoc(const base::BusinessPath &business, const QString &clientId) const {
    return m_firestore.doc(base::BusinessDocs::client(business, clientId));
}

// Can be const because the cache belongs to the process and not to this object.
void ClientsRepo::storeInCache(const base::BusinessPath &business, const QVariantMap &data) const {
    storeClientInCache(m_firestore.client(), business, data);
}

std::optional<QVariantMap> ClientsRepo::cachedIndex(const base::BusinessPath &business) const {
    return readCache(m_firestore.client(), business);
}

docs::ListenerRegistration ClientsRepo::watchClientsFromIndex(const base::BusinessPath &business, ListCallback onList,
                                                              ErrorCallback onError) const {
    // The listener may outlive this repository: it holds what it needs by value.
    std::weak_ptr<const void> client = m_firestore.client();
    auto next = [client, business, onList = std::move(onList)](const docs::DocumentSnapshot &snap) {
        const QVariantMap data = snap.exists() ? snap.data() : QVariantMap();
        // The cache is filled before the callback runs, so a hydrateClient started from the
        // callback already works with this snapshot. If the documents client is gone, only the
        // caching is skipped and the list is still delivered.
        if (const auto c = client.lock()) storeClientInCache(c, business, data);
        if (onList) onList(snap.exists() ? detail::parseClientsIndex(data) : QList<ExistingClientPick>());
    };
    return indexDoc(business).addSnapshotListener(std::move(next), std::move(onError));
}

// Gathers what the index knows into `base`, finds the client's record, then settles each field by
// a fallback order, mostly record, index, pick. The arguments are taken by value because the
// coroutine outlasts the call; the repository itself is used after the awaits and must stay alive
// until the task ends.
QCoro::Task<ExistingClientPick> ClientsRepo::hydrateClient(base::BusinessPath business, ExistingClientPick pick) const {
    if (shouldPreserveSelectedManualClient(pick)) co_return pick;

    std::optional<QVariantMap> raw = cachedIndex(business);
    if (!raw) {
        const docs::DocumentReference indexRef = indexDoc(business);
        const docs::DocumentSnapshot snap = co_await indexRef.get();
        // A missing document is cached as an empty map, so the next call for this business does
        // not read it again.
        raw = snap.exists() ? snap.data() : QVariantMap();
        storeInCache(business, *raw);
    }
    const QMap<QString, QVariantMap> entries = ClientsIndexDoc::mergeEntries(*raw);

    const QString pickUid = orEmpty(pick.clientUid).trimmed();
    const QString pickKey = pick.key.trimmed();
    const QString pickEmail = orEmpty(pick.email).trimmed().toLower();
    // Possible index keys of the client, without duplicates. The order matters twice: entries are
    // merged in this order, so later ones override earlier ones, and the first key is the fallback
    // key of the merged pick.
    QStringList candidates;
    const auto addCandidate = [&candidates](const QString &k) {
        if (!k.isEmpty() && !candidates.contains(k)) candidates.append(k);
    };
    if (!pickUid.isEmpty()) addCandidate(ClientIndexKey::fromClientId(pickUid));
    if (!pickKey.isEmpty()) addCandidate(ClientIndexKey::fromClientId(pickKey));
    if (!pickEmail.isEmpty()) addCandidate(ClientIndexKey::fromEmail(pickEmail));

    QVariantMap combined;
    for (const QString &k : candidates) {
        if (entries.contains(k)) mergeInto(combined, entries.value(k));
    }
    // The same client may also be filed under a key that could not be derived from the pick, so
    // every entry is compared by content as well. An entry already merged above may be merged
    // again here; for fields held by several matches, the last in key order wins.
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        const QVariantMap &e = it.value();
        const QString email = base::textForm(e.value(QStringLiteral("email"))).trimmed().toLower();
        const QString uid = base::textForm(base::firstNonNull(e, {"clientUid", "uid", "userId", "id"})).trimmed();
        const bool byEmail = !pickEmail.isEmpty() && email == pickEmail;
        const bool byUid =
            !uid.isEmpty() && ((!pickUid.isEmpty() && uid == pickUid) || (!pickKey.isEmpty() && uid == pickKey));
        if (byEmail || byUid) mergeInto(combined, e);
    }
    // With no match in the index the pick itself becomes the base, so the fallbacks below still
    // have values to work with.
    const ExistingClientPick base =
        combined.isEmpty() ? pick : detail::fromRaw(combined, candidates.isEmpty() ? pick.key : candidates.first());

    // Ids under which the record may be stored, those from the index first. Duplicates are dropped
    // because each id can cost a read, and an id that is empty or holds "/" cannot name a record.
    QStringList recordIds;
    for (const QString &id : {orEmpty(base.clientUid).trimmed(), pickUid, base.key.trimmed(), pickKey}) {
        if (isRecordId(id) && !recordIds.contains(id)) recordIds.append(id);
    }
    // The reads run one after another and stop at the first existing document. If none exists, the
    // map stays empty and all fields come from the index or the pick.
    QVariantMap record;
    for (const QString &id : recordIds) {
        const docs::DocumentReference ref = recordDoc(business, id);
        const docs::DocumentSnapshot snap = co_await ref.get();
        if (snap.exists()) {
            record = snap.data();
            break;
        }
    }

    ExistingClientPick out;
    out.key = base.key;
    // Settled before the name, because the choice of name depends on the final e-mail.
    QString email = base::textForm(record.value(QStringLiteral("email"))).trimmed().toLower();
    if (email.isEmpty()) email = orEmpty(base.email).trimmed().toLower();
    if (email.isEmpty()) email = pickEmail;
    out.email = nonEmpty(email);

    const QString recordName = base::textForm(base::firstNonNull(record, {"name", "clientName"})).trimmed();
    // A name that only repeats the e-mail is held back while a better one may exist. With e-mail
    // "a@b", record name "A@B" and pick name "Ana", the record name is passed over and "Ana" is
    // used.
    const auto useful = [&email](const QString &n) {
        const QString t = n.trimmed();
        return !t.isEmpty() && (email.isEmpty() || t.compare(email, Qt::CaseInsensitive) != 0);
    };
    // The pick's name goes before the index's, unlike the other fields. The second half of the
    // chain accepts a name equal to the e-mail, and "Klijent" is the last resort, so the name is
    // never empty.
    if (useful(recordName)) out.name = recordName;
    else if (useful(pick.name)) out.name = pick.name.trimmed();
    else if (useful(base.name)) out.name = base.name.trimmed();
    else if (!pick.name.trimmed().isEmpty()) out.name = pick.name.trimmed();
    else if (!base.name.trimmed().isEmpty()) out.name = base.name.trimmed();
    else if (!email.isEmpty()) out.name = email;
    else out.name = QStringLiteral("Klijent");

    const QString recordPhone = base::textForm(base::firstNonNull(record, {"phone", "clientPhone"})).trimmed();
    out.phone = !recordPhone.isEmpty() ? std::optional<QString>(recordPhone) : (base.phone ? base.phone : pick.phone);

    const QString recordUid = entryUid(record);
    const bool baseHasUid = !orEmpty(base.clientUid).trimmed().isEmpty();
    out.clientUid =
        !recordUid.isEmpty() ? std::optional<QString>(recordUid) : (baseHasUid ? base.clientUid : pick.clientUid);

    const QString recordFcm = base::textForm(record.value(QStringLiteral("clientFCM"))).trimmed();
    out.clientFCM =
        !recordFcm.isEmpty() ? std::optional<QString>(recordFcm) : (base.clientFCM ? base.clientFCM : pick.clientFCM);

    // The letter, the loyalty figures and the tag are not looked up in the record; they come from
    // the index, and all but the letter fall back to the pick.
    out.firstLetter = base.firstLetter;
    out.loyaltyPercentage = base.loyaltyPercentage ? base.loyaltyPercentage : pick.loyaltyPercentage;
    out.loyaltyTotal = base.loyaltyTotal ? base.loyaltyTotal : pick.loyaltyTotal;
    out.tag = base.tag ? base.tag : pick.tag;

    const bool uidKnown = baseHasUid || !pickUid.isEmpty();
    const bool emailKnown = !orEmpty(base.email).isEmpty() || !pickEmail.isEmpty();
    // A manual mark on either side is kept. Otherwise a uid from the index or the pick makes an
    // account client, an e-mail alone makes a manual one, and with neither the client is not
    // marked manual.
    if (base.isManualClient || pick.isManualClient) out.isManualClient = true;
    else if (uidKnown) out.isManualClient = false;
    else out.isManualClient = emailKnown;
    co_return out;
}

// Matches on e-mail, name and phone together, because several people may share one e-mail. The
// index is read anew instead of taken from the cache, so the match and the size check use the
// current document.
QCoro::Task<ExistingClientPick> ClientsRepo::upsertClientByEmail(base::BusinessPath business, QString email,
                                                                 QString name, std::optional<QString> phone) const {
    const QString mail = email.trimmed().toLower();
    const QString clientName = name.trimmed();
    const QString nameLower = clientName.toLower();
    const std::optional<QString> clientPhone = phone ? std::optional<QString>(phone->trimmed()) : std::nullopt;
    // No phone and an empty phone compare as equal, so a client without a phone matches an entry
    // without one.
    const QString phoneCompared = withoutBlanks(orEmpty(clientPhone));

    const docs::DocumentReference indexRef = indexDoc(business);
    const docs::DocumentSnapshot indexSnap = co_await indexRef.get();
    const QVariantMap indexData = indexSnap.exists() ? indexSnap.data() : QVariantMap();
    const QMap<QString, QVariantMap> entries = ClientsIndexDoc::mergeEntries(indexData);

    std::optional<QString> matchKey;
    QString matchId;
    // Set when the e-mail is already taken by someone with another name or phone, and below also
    // when the e-mail cannot serve as an id. It may be true together with a match found later in
    // the loop; the match is tested first, so it wins.
    bool shared = false;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        const QVariantMap &e = it.value();
        if (entryEmail(e) != mail) continue;
        const QString entryName = base::textForm(e.value(QStringLiteral("name"))).trimmed().toLower();
        const QString entryPhone =
            withoutBlanks(base::textForm(base::firstNonNull(e, {"phone", "clientPhone"})).trimmed());
        if (entryName == nameLower && entryPhone == phoneCompared) {
            matchKey = it.key();
            matchId = base::textForm(e.value(QStringLiteral("id"))).trimmed();
            if (matchId.isEmpty()) matchId = it.key();
            break;
        }
        shared = true;
    }

    // A reused entry must name one record document and keep its index key free of ".", which
    // every reader would take for "key.field"; an e-mail holding "/" cannot be a record id
    // either. Such a client is filed as a new manual client of its own.
    if (matchKey && (!isRecordId(matchId) || matchKey->contains(QLatin1Char('.')))) {
        matchKey.reset();
        shared = true;
    }
    // An empty e-mail also ends up here, since it cannot name a record.
    if (!matchKey && !isRecordId(mail)) shared = true;

    QString clientId;
    QString indexKey;
    if (matchKey) {
        clientId = matchId;
        indexKey = *matchKey;
    } else if (shared) {
        // Only the generated id is taken from this reference; the record is written under the
        // prefixed id.
        const docs::DocumentReference generated =
            m_firestore.collection(base::BusinessDocs::clientsCollection(business)).doc();
        clientId = QStringLiteral("manual_") + generated.id();
        indexKey = ClientIndexKey::fromClientId(clientId);
    } else {
        clientId = mail;
        indexKey = ClientIndexKey::fromEmail(mail);
    }

    const QString letter = ClientsIndexDoc::manualEntryLetter(clientName, mail);
    const docs::DocumentReference recordRef = recordDoc(business, clientId);
    // Read so that an existing record is left as it is; in that case only the index entry is
    // written.
    const docs::DocumentSnapshot recordSnap = co_await recordRef.get();

    const bool hasPhone = clientPhone && !clientPhone->isEmpty();
    // The entry states a missing phone as an explicit null, whereas a new record simply leaves the
    // field out.
    const QVariantMap entry{
        {QStringLiteral("id"), clientId},
        {QStringLiteral("email"), mail},
        {QStringLiteral("name"), clientName},
        {QStringLiteral("phone"), hasPhone ? QVariant(*clientPhone) : QVariant::fromValue(nullptr)},
        {QStringLiteral("isManualClient"), true},
        {QStringLiteral("firstLetter"), letter},
        {QStringLiteral("updatedAt"), docs::FieldValue::serverTimestamp()},
    };
    const QVariantMap indexFields{
        {ClientsIndexDoc::wholeEntryField(indexKey), entry},
        {ClientsIndexDoc::letterMarkField(letter, indexKey), true},
        {QStringLiteral("updatedAt"), docs::FieldValue::serverTimestamp()},
    };
    // Checked before the batch is built, so a full index stops the whole operation and no record
    // is left without an index entry.
    if (ClientsIndexDoc::wouldPassLimit(indexData, indexFields))
        throw base::AppError::plain(ClientsIndexDoc::fullMessage(false));

    // Both writes go out in one commit, so the entry and its record appear together or not at all.
    docs::WriteBatch batch = m_firestore.batch();
    batch.set(indexRef, indexFields, docs::SetOptions{true});
    if (!recordSnap.exists()) {
        QVariantMap record{
            {QStringLiteral("id"), clientId},
            {QStringLiteral("email"), mail},
            {QStringLiteral("name"), clientName},
            {QStringLiteral("isManualClient"), true},
            {QStringLiteral("createdAt"), docs::FieldValue::serverTimestamp()},
        };
        if (hasPhone) record.insert(QStringLiteral("phone"), *clientPhone);
        batch.set(recordRef, record, docs::SetOptions{true});
    }
    co_await batch.commit();

    // Marked manual and without a uid, the result passes shouldPreserveSelectedManualClient, so
    // hydrateClient returns it unchanged and reads nothing.
    ExistingClientPick out;
    out.key = clientId;
    out.name = clientName.isEmpty() ? mail : clientName;
    out.phone = hasPhone ? clientPhone : std::nullopt;
    out.email = mail;
    out.firstLetter = letter;
    out.isManualClient = true;
    co_return out;
}

}  // namespace calendar
