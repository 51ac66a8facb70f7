/*
 * Changes and lists people's access to a business, kept on one owner document per person. Each
 * change first passes refuseOwnLockOut and recordOf, which throw before any transaction starts,
 * then gives runTransaction a step that reads the document, rebuilds its lists in memory and
 * issues a single write. Two lists must stay in step: "assignedBusinesses" holds bare paths and is
 * what loadAccessUsers queries, while "accessLevels" holds a map with role and features for a
 * path. Paths are compared as exact strings, so callers must pass them normalised.
 */
#include "features/home/access/owner_access_repository.h"

#include "core/auth/owner_doc.h"
#include "platform/docs/firestore.h"
#include "platform/docs/model/value.h"
#include "platform/docs/transaction.h"
#include "shared/base/app_error.h"
#include "shared/base/owner_record_businesses.h"
#include "shared/base/value_readers.h"

#include <algorithm>

namespace home {

namespace {

const QString kAssigned = QStringLiteral("assignedBusinesses");
const QString kLevels = QStringLiteral("accessLevels");
const QString kPathKey = QStringLiteral("businessPath");

// A placeholder the store fills in when it commits, so the times do not depend on this machine's
// clock.
QVariant serverTime() { return docs::FieldValue::serverTimestamp(); }

QVariantMap toStored(const FeatureMap &features) {
    QVariantMap out;
    for (auto it = features.cbegin(); it != features.cend(); ++it) out.insert(it.key(), it.value());
    return out;
}

// An element that is not a map turns into an empty one and so matches nothing. The type is tested
// before toString because QVariant also converts numbers: a stored 12 would otherwise equal the
// path "12".
bool entryIsFor(const QVariant &element, const QString &businessPath) {
    const QVariant p = element.toMap().value(kPathKey);
    return base::isText(p) && p.toString() == businessPath;
}

// The steps write this result back, so stray elements that are not maps disappear from the stored
// list with the next change. A missing list counts as empty.
QVariantList mapElements(const QVariant &list) {
    QVariantList out;
    for (const QVariant &element : list.toList())
        if (base::asMap(element)) out << *base::asMap(element);
    return out;
}

// Puts the entry's keys over the first element for the business, or appends the entry.
QVariantList withEntry(QVariantList levels, const QString &businessPath, const QVariantMap &entry) {
    // The list is the function's own copy, so elements are changed in place through the reference.
    // A second element for the same path stays as it is; accessForBusiness also takes the first,
    // so the merged one is the one that is read.
    for (QVariant &element : levels) {
        if (!entryIsFor(element, businessPath)) continue;
        QVariantMap merged = element.toMap();
        for (auto it = entry.cbegin(); it != entry.cend(); ++it) merged.insert(it.key(), it.value());
        element = merged;
        return levels;
    }
    levels << entry;
    return levels;
}

// Add and edit build the same six keys. When withEntry merges them, "grantedFeatures" is replaced
// as a whole: stored {calendar: true, clients: true} with a new {calendar: false} leaves only
// {calendar: false}.
QVariantMap entryOf(const QString &businessPath, const QString &displayName, const QString &flow, const QString &role,
                    bool active, const FeatureMap &granted) {
    return {{kPathKey, businessPath},           {QStringLiteral("displayName"), displayName},
            {QStringLiteral("flow"), flow},     {QStringLiteral("role"), role},
            {QStringLiteral("active"), active}, {QStringLiteral("grantedFeatures"), toStored(granted)}};
}

// A change of the signed-in owner's own access that would leave the owner without it.
void refuseOwnLockOut(bool own, const QString &role, bool active) {
    // Owners may still change their own entry in other ways, such as the display name or features,
    // as long as the role stays owner and the entry stays active.
    if (own && (role != core::OwnerRole::owner() || !active))
        throw base::AppError::plain(OwnerAccessRepository::ownLockOutMessage());
}

// The e-mail becomes the document id unchanged, so two spellings that differ in case would name
// two documents. Normalising is left to the caller.
docs::DocumentReference recordOf(const docs::Firestore &firestore, const QString &email) {
    if (!OwnerAccessRepository::isValidEmail(email)) throw base::AppError::plain(QStringLiteral("Neispravan email"));
    return firestore.collection(core::OwnerDoc::collection()).doc(email);
}

// The reference and the request are taken by value because a coroutine keeps its parameters across
// suspension, whereas references to the caller's objects could dangle. The read comes before the
// write, as transactions require.
QCoro::Task<> addStep(docs::Transaction &t, docs::DocumentReference ref, AddAccessRequest r) {
    const docs::DocumentSnapshot snap = co_await t.get(ref);
    const QVariantMap data = snap.data();
    // Rebuilds the paths without duplicates or elements that are not text: ["a", "b", "a"] becomes
    // ["a", "b"], and adding "c" gives ["a", "b", "c"]. Adding "b" again leaves the list
    // unchanged, so a repeated add does no harm.
    QVariantList assigned;
    for (const QVariant &element : data.value(kAssigned).toList())
        if (base::isText(element) && !assigned.contains(element)) assigned << element.toString();
    if (!assigned.contains(QVariant(r.businessPath))) assigned << r.businessPath;
    const QVariantMap entry =
        entryOf(r.businessPath, r.businessDisplayName, r.businessFlow, r.role, r.active, r.grantedFeatures);

    QVariantMap out{{kAssigned, assigned},
                    {kLevels, withEntry(mapElements(data.value(kLevels)), r.businessPath, entry)},
                    {core::OwnerDoc::emailKey(), r.email},
                    {QStringLiteral("updatedAt"), serverTime()}};
    // Written on creation alone; otherwise each further business would reset the date of the
    // record.
    if (!snap.exists()) out.insert(QStringLiteral("createdAt"), serverTime());
    // A person who works for other businesses too keeps the own name, phone and account switch:
    // they are not this business's to change.
    if (!snap.exists() || !base::OwnerRecordBusinesses::namesOtherThan(data, r.businessPath)) {
        out.insert(core::OwnerDoc::activeKey(), r.active);
        out.insert(QStringLiteral("firstName"), r.firstName);
        out.insert(QStringLiteral("lastName"), r.lastName);
        out.insert(QStringLiteral("phone"), r.phone);
    }
    // The write merges, so fields absent from the map keep their stored values. The lists are
    // replaced whole, which is why they were rebuilt from the data just read.
    t.set(ref, out, docs::SetOptions{true});
}

QCoro::Task<> editStep(docs::Transaction &t, docs::DocumentReference ref, EditAccessRequest r) {
    const docs::DocumentSnapshot snap = co_await t.get(ref);
    if (!snap.exists()) throw base::AppError::plain(QStringLiteral("Owner document does not exist."));
    const QVariantMap data = snap.data();
    // The business is the one of the edited row, so an edit cannot move an entry to another path.
    const QString path = r.user.businessPath;
    const QVariantList levels = mapElements(data.value(kLevels));
    // An entry removed meanwhile is not brought back: it would grant access that no list shows.
    if (std::none_of(levels.cbegin(), levels.cend(), [&](const QVariant &e) { return entryIsFor(e, path); }))
        throw base::AppError::plain(QStringLiteral("Access entry does not exist."));
    const QVariantMap entry = entryOf(path, r.displayName, r.flow, r.role, r.active, r.grantedFeatures);
    // The check above guarantees a match, so withEntry merges here and never appends.
    // "assignedBusinesses" is left out and therefore stays as stored.
    QVariantMap out{{kLevels, withEntry(levels, path, entry)}, {QStringLiteral("updatedAt"), serverTime()}};
    // Names and phone follow the same rule as in addStep, but the account switch is not written:
    // an edit changes "active" inside the entry only.
    if (!base::OwnerRecordBusinesses::namesOtherThan(data, path)) {
        out.insert(QStringLiteral("firstName"), r.firstName.trimmed());
        out.insert(QStringLiteral("lastName"), r.lastName.trimmed());
        out.insert(QStringLiteral("phone"), r.phone.trimmed());
    }
    t.set(ref, out, docs::SetOptions{true});
}

QCoro::Task<> removeStep(docs::Transaction &t, docs::DocumentReference ref, QString businessPath) {
    const docs::DocumentSnapshot snap = co_await t.get(ref);
    // The access is already gone, and the update below would fail on a missing document.
    if (!snap.exists()) co_return;
    const QVariantMap data = snap.data();
    QVariantList assigned;
    for (const QVariant &element : data.value(kAssigned).toList())
        if (base::isText(element) && element.toString() != businessPath) assigned << element;
    // Drops all entries for the path, not just the first. A leftover duplicate would become the
    // first match in accessForBusiness and give the access back.
    QVariantList levels;
    for (const QVariant &element : mapElements(data.value(kLevels)))
        if (!entryIsFor(element, businessPath)) levels << element;
    const QVariantMap fields{{kAssigned, assigned}, {kLevels, levels}, {QStringLiteral("updatedAt"), serverTime()}};
    // Both lists change in the same write, so no reader sees a path without its entry. The other
    // fields stay, and so does the document, even when both lists end up empty.
    t.update(ref, fields);
}

}  // namespace

QString OwnerAccessRepository::normalizeEmail(const QString &email) { return email.trimmed().toLower(); }

QString OwnerAccessRepository::normalizeBusinessPath(const QString &path) {
    return base::OwnerRecordBusinesses::normalizePath(path);
}

// Keeps out text that cannot serve as a document id or is plainly no address; it does not show
// that the mailbox exists. The dot may stand on either side of the "@", and empty text fails at
// the first test.
bool OwnerAccessRepository::isValidEmail(const QString &normalized) {
    if (!normalized.contains(QLatin1Char('@')) || !normalized.contains(QLatin1Char('.'))) return false;
    if (normalized.count(QLatin1Char('@')) != 1 || normalized.contains(QLatin1Char('/'))) return false;
    return std::none_of(normalized.cbegin(), normalized.cend(),
                        [](QChar c) { return c.isSpace() || c.category() == QChar::Other_Control; });
}

// Works on raw stored data, so elements that are not maps are skipped rather than ending the
// search. No match gives nullopt.
std::optional<QVariantMap> OwnerAccessRepository::accessForBusiness(const QVariantMap &data,
                                                                    const QString &businessPath) {
    for (const QVariant &element : data.value(kLevels).toList()) {
        const std::optional<QVariantMap> entry = base::asMap(element);
        if (entry && entryIsFor(*entry, businessPath)) return entry;
    }
    return std::nullopt;
}

// Walking the grantable keys, not the selection, keeps foreign keys out. With assignable
// {calendar: true, clients: true, x: false} and selection {calendar: true, y: true} the result is
// {calendar: true, clients: false}: an unselected key is stored as false, not left out.
FeatureMap OwnerAccessRepository::sanitizeGrantedFeatures(const FeatureMap &assignable, const FeatureMap &selection) {
    FeatureMap out;
    for (auto it = assignable.cbegin(); it != assignable.cend(); ++it)
        if (it.value()) out.insert(it.key(), selection.value(it.key(), false));
    return out;
}

QString OwnerAccessRepository::ownLockOutMessage() {
    return QStringLiteral("Ne možeš ukloniti vlastiti vlasnički pristup.");
}

QCoro::Task<> OwnerAccessRepository::addAccess(AddAccessRequest request) const {
    refuseOwnLockOut(request.email == request.callerEmail, request.role, request.active);
    const docs::DocumentReference ref = recordOf(m_firestore, request.email);
    // The lambda copies its captures into each call instead of moving them, so the step gets the
    // full request again if the transaction has to be retried.
    auto body = [ref, request](docs::Transaction &t) { return addStep(t, ref, request); };
    co_await m_firestore.runTransaction(std::move(body));
}

QCoro::Task<> OwnerAccessRepository::editAccess(EditAccessRequest request) const {
    refuseOwnLockOut(request.user.email == request.callerEmail, request.role, request.active);
    const docs::DocumentReference ref = recordOf(m_firestore, request.user.email);
    auto body = [ref, request](docs::Transaction &t) { return editStep(t, ref, request); };
    co_await m_firestore.runTransaction(std::move(body));
}

QCoro::Task<> OwnerAccessRepository::removeAccess(QString businessPath, QString email, QString callerEmail) const {
    // An empty role and an inactive state stand for "no access left", so removing one's own entry
    // is refused whatever role it holds.
    refuseOwnLockOut(email == callerEmail, QString(), false);
    const docs::DocumentReference ref = recordOf(m_firestore, email);
    auto body = [ref, businessPath](docs::Transaction &t) { return removeStep(t, ref, businessPath); };
    co_await m_firestore.runTransaction(std::move(body));
}

QCoro::Task<QList<AccessUserVm>> OwnerAccessRepository::loadAccessUsers(QString businessPath) const {
    const docs::Query query =
        m_firestore.collection(core::OwnerDoc::collection())
            .where(docs::FieldPath{kAssigned}, docs::FieldFilter::Op::ArrayContains, businessPath);
    const docs::QuerySnapshot snap = co_await query.get();
    QList<AccessUserVm> rows;
    for (const docs::DocumentSnapshot &doc : snap.docs()) {
        // Matching the query is not enough: a document from which fromRecord builds no row for
        // this business is left out.
        std::optional<AccessUserVm> row = AccessUserVm::fromRecord(doc.id(), doc.data(), businessPath);
        if (row) rows << std::move(*row);
    }
    // Rows with equal sort keys keep the order in which the query returned them.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const AccessUserVm &a, const AccessUserVm &b) { return a.sortKey() < b.sortKey(); });
    co_return rows;
}

QCoro::Task<AssignableFeatures> OwnerAccessRepository::loadAssignableFeatures(QString email) const {
    const QString id = normalizeEmail(email);
    FeatureMap assignable;
    if (!id.isEmpty() && isValidEmail(id)) {
        try {
            const docs::DocumentReference ref = m_firestore.collection(core::OwnerDoc::collection()).doc(id);
            const docs::DocumentSnapshot snap = co_await ref.get();
            const QVariant features = snap.data().value(core::OwnerDoc::featuresKey());
            // A missing field continues with an empty map and a value of another type is passed
            // over; both leave nothing assignable and end at the basic pair.
            if (base::isNone(features) || base::asMap(features)) {
                const QVariantMap map = base::asMap(features).value_or(QVariantMap());
                for (auto it = map.cbegin(); it != map.cend(); ++it)
                    if (base::isTrue(it.value())) assignable.insert(it.key(), true);
            }
        } catch (const std::exception &) {
            assignable.clear();  // every failure offers the basic pair
        }
    }
    // Stored {calendar: true, x: false} yields {calendar: true}, while {x: false} yields nothing
    // and therefore the basic pair, just like an invalid e-mail or a failed read.
    if (assignable.isEmpty()) assignable = GrantedFeatureKey::basicPair();
    // The form starts with every grantable feature selected.
    const AssignableFeatures result{assignable, assignable};
    co_return result;
}

}  // namespace home
