/*
 * Keeps one map of active employees per business, keyed by storeKey, and serves the map of the
 * selected business through data(). A call to ensureLoaded selects the business, reads its list
 * unless it is cached, starts the live listener and, on request, runs the vacation clean-up. Reads
 * and snapshots go through the same parser and replace the whole cached map, while the update
 * methods change one cached employee and write nothing to the document. Each coroutine that uses
 * members after a co_await first checks a QPointer, because the store may be destroyed while it is
 * suspended.
 */
#include "features/calendar/common/employees_store.h"

#include "core/utils/client_booking_access.h"
#include "platform/desktop/clock.h"
#include "platform/docs/document_reference.h"
#include "platform/docs/firestore.h"
#include "platform/docs/model/value.h"
#include "shared/base/app_error.h"
#include "shared/base/business_docs.h"
#include "shared/base/value_readers.h"

#include <QtCore/QDebug>
#include <QtCore/QPointer>

#include <QCoro/QCoroSignal>

namespace calendar {

namespace detail {

// One read of a business in flight; those who join it wait for `finished`.
class EmployeesLoad : public QObject {
    Q_OBJECT
public:
    // Tells a late joiner not to wait: the signal is emitted once, so awaiting it afterwards would
    // never resume.
    bool done = false;
    std::exception_ptr failure;
    // Both fields are set before the signal, since a waiter reads the failure as soon as it
    // resumes. A null pointer means the read succeeded.
    void finish(std::exception_ptr f) {
        failure = f;
        done = true;
        emit finished();
    }
signals:
    void finished();
};

QMap<QString, EmployeeMini> parseEmployeesListDoc(const QVariantMap &data) {
    QMap<QString, EmployeeMini> out;
    const QVariant emps = data.value(QStringLiteral("emps"));
    // A missing or malformed "emps" gives an empty map, which is still cached and so counts as
    // loaded.
    if (emps.typeId() != QMetaType::QVariantMap) return out;
    const QVariantMap map = emps.toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        // Ids are trimmed, so the keys " 7" and "7" both become "7"; the map is walked in key
        // order and the later one, "7", wins.
        const QString id = it.key().trimmed();
        if (id.isEmpty() || it.value().typeId() != QMetaType::QVariantMap) continue;
        const QVariantMap entry = it.value().toMap();
        // Only a real boolean false hides an employee. A missing flag, or the text "false", leaves
        // the employee in the list.
        const QVariant active = entry.value(QStringLiteral("isActive"));
        if (active.typeId() == QMetaType::Bool && !active.toBool()) continue;

        EmployeeMini e;
        e.id = id;
        // The name falls back from displayName to firstName to the id, each step taken only when
        // isNone accepts the value before it.
        QVariant name = entry.value(QStringLiteral("displayName"));
        if (base::isNone(name)) name = entry.value(QStringLiteral("firstName"));
        e.displayName = (base::isNone(name)) ? id : base::textForm(name).trimmed();
        const QVariant color = entry.value(QStringLiteral("color"));
        // A colour that is not stored as an integer gives the default, and an unreadable sort
        // order gives 0, so neither costs the employee their entry.
        e.color = docs::isInteger(color) ? color.toLongLong() : kDefaultEmployeeColor;
        e.sortOrder = base::truncatedNumber(entry.value(QStringLiteral("sortOrder"))).value_or(0);
        e.schedule = EmployeeSchedule::fromEmployeeMap(entry);
        e.allowedClientUidHashes = core::parseAllowedClientUidHashes(entry);
        out.insert(id, e);
    }
    return out;
}

}  // namespace detail

EmployeesStore::EmployeesStore(docs::Firestore &firestore, QObject *parent)
    : ChangeNotifier(parent), m_firestore(&firestore) {}

EmployeesStore::~EmployeesStore() = default;

const QMap<QString, EmployeeMini> &EmployeesStore::data() const {
    // A static map, so that the returned reference stays valid when nothing is selected or cached.
    // Otherwise the reference points into m_cache and must not be held across a load or another
    // change of the cache.
    static const QMap<QString, EmployeeMini> none;
    if (!m_selected) return none;
    const auto it = m_cache.constFind(*m_selected);
    return it == m_cache.cend() ? none : *it;
}

bool EmployeesStore::hasData() const { return m_selected && m_cache.contains(*m_selected); }

bool EmployeesStore::loading() const { return m_selected && m_inFlight.contains(*m_selected); }

// The business is taken by value because the coroutine's frame must own it across suspensions; a
// reference could outlive the caller's object.
QCoro::Task<> EmployeesStore::ensureLoaded(base::BusinessPath business, bool alsoCleanVacations) {
    const QString key = storeKey(business);
    if (m_selected != key) {
        m_selected = key;
        m_error.reset();
        // The old listener goes at once, before the new business is read. The old business stays
        // cached but gets no more snapshots until it is selected again.
        if (m_followKey != key) {
            m_follow.remove();
            m_followKey.clear();
        }
        notifyListeners();
    }
    // The store is app-wide but still goes when the desk closes, possibly mid-read.
    QPointer<EmployeesStore> self(this);
    if (!m_cache.contains(key)) co_await load(business);
    if (!self) co_return;
    // The selection may have moved during the read, and a failed read leaves no cache entry; in
    // both cases no listener is started.
    if (m_selected == key && m_cache.contains(key)) follow(key, business);
    if (alsoCleanVacations) co_await cleanExpiredVacations(business);
}

QCoro::Task<> EmployeesStore::load(base::BusinessPath business) {
    const QString key = storeKey(business);
    // The copied shared_ptr keeps the load alive after the starter has removed it from m_inFlight.
    // Past the wait only this local is used, never a member, because the store may be gone by
    // then.
    if (const auto running = m_inFlight.value(key)) {
        if (!running->done) co_await qCoro(running.get(), &detail::EmployeesLoad::finished);
        if (running->failure) std::rethrow_exception(running->failure);
        co_return;
    }
    if (m_cache.contains(key)) co_return;

    m_error.reset();
    notifyListeners();
    const auto load = std::make_shared<detail::EmployeesLoad>();
    m_inFlight.insert(key, load);
    notifyListeners();
    std::exception_ptr failure;
    QPointer<EmployeesStore> self(this);
    try {
        co_await readStore(key, business);
    } catch (const std::exception &e) {
        // Kept for those who joined this read, who get it rethrown. Nothing is cached on failure,
        // so the next ensureLoaded reads again.
        failure = std::current_exception();
        // The starter sees no error; the selected business shows it.
        if (self && m_selected == key) m_error = base::AppError::textOf(e);
    }
    // Waiters must be released even when the store is gone, or their coroutines would stay
    // suspended.
    if (!self) {
        load->finish(failure);
        co_return;
    }
    // Removed before listeners are told, so that loading() is already false when they look, and
    // before finish(), so that a resumed waiter can start a new read.
    m_inFlight.remove(key);
    notifyListeners();
    load->finish(failure);
}

QCoro::Task<> EmployeesStore::readStore(QString key, base::BusinessPath business) {
    QPointer<EmployeesStore> self(this);
    // Named before the co_await: g++ 12 mishandles a temporary built inside one.
    const docs::DocumentReference ref = m_firestore->doc(base::BusinessDocs::employeesList(business));
    const docs::DocumentSnapshot snapshot = co_await ref.get();
    if (!self) co_return;
    // The plan comes from the same snapshot as the cache. Without a document there is no plan, and
    // the clean-up then returns early.
    if (snapshot.exists()) m_plans.insert(key, buildVacationRetentionPlan(snapshot.data(), platform::Clock::now()));
    m_cache.insert(key, detail::parseEmployeesListDoc(snapshot.data()));
}

void EmployeesStore::follow(const QString &key, const base::BusinessPath &business) {
    // The same key means a listener is already running, so repeated calls to ensureLoaded do not
    // stack listeners.
    if (!m_followSelected || m_followKey == key) return;
    m_follow.remove();
    if (!business.isValid()) return;
    m_followKey = key;
    const docs::DocumentReference ref = m_firestore->doc(base::BusinessDocs::employeesList(business));
    QPointer<EmployeesStore> self(this);
    m_follow = ref.addSnapshotListener(
        [self, key](const docs::DocumentSnapshot &snapshot) {
            // A snapshot still delivered for an earlier selection is dropped here, as the key
            // captured at registration no longer matches.
            if (!self || self->m_followKey != key) return;
            self->m_cache.insert(key, detail::parseEmployeesListDoc(snapshot.data()));
            self->notifyListeners();
        },
        [self, key](const docs::DocsError &e) {
            qDebug().noquote() << QStringLiteral("Employees list listen stopped: ") + e.message();
            // The next selection of the business starts a new listener.
            if (self && self->m_followKey == key) self->m_followKey.clear();
        });
}

namespace {

// The clean-up reads the list again inside the transaction, so vacations written since the
// cache was loaded are kept; the plan that is written is the one of that read.
QCoro::Task<VacationRetentionPlan> cleanInTransaction(docs::Transaction &transaction, docs::DocumentReference ref) {
    const docs::DocumentSnapshot snapshot = co_await transaction.get(ref);
    if (!snapshot.exists()) co_return VacationRetentionPlan{};
    const VacationRetentionPlan plan = buildVacationRetentionPlan(snapshot.data(), platform::Clock::now());
    // With nothing expired the transaction ends without a write.
    if (!plan.hasChanges()) co_return plan;
    QList<QPair<docs::FieldPath, QVariant>> fields;
    // Only the "vacations" field of the employees in the plan is written, so the rest of each
    // entry stays as stored. An empty list removes the field instead of storing an empty one.
    for (auto it = plan.keptByEmployee.cbegin(); it != plan.keptByEmployee.cend(); ++it) {
        fields.append({docs::FieldPath{QStringLiteral("emps"), it.key(), QStringLiteral("vacations")},
                       it.value().isEmpty() ? docs::FieldValue::deleteField() : QVariant(it.value())});
    }
    transaction.update(ref, fields);
    co_return plan;
}

}  // namespace

QCoro::Task<> EmployeesStore::cleanExpiredVacations(base::BusinessPath business) {
    const QString key = storeKey(business);
    if (m_cleaned.contains(key) || !m_plans.contains(key)) co_return;
    // Marked before the transaction is awaited, so a second call meanwhile does not start another.
    // The mark also stays after a failure, which makes this one attempt per business for the life
    // of the store.
    m_cleaned.insert(key);
    if (!m_plans.value(key).hasChanges()) co_return;
    QPointer<EmployeesStore> self(this);
    try {
        const docs::DocumentReference ref = m_firestore->doc(base::BusinessDocs::employeesList(business));
        // Named: g++ 12 destroys a lambda temporary passed inside a co_await expression twice.
        auto body = [ref](docs::Transaction &t) { return cleanInTransaction(t, ref); };
        const VacationRetentionPlan written = co_await m_firestore->runTransaction(std::move(body));
        // Uses the plan returned by the transaction, not the one in m_plans, so the cache matches
        // what was written.
        if (self) applyVacationCleanupToCache(key, written);
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Vacation cleanup skipped: ") + base::AppError::textOf(e);
    }
}

void EmployeesStore::applyVacationCleanupToCache(const QString &key, const VacationRetentionPlan &plan) {
    const auto cached = m_cache.find(key);
    if (cached == m_cache.end() || !plan.hasChanges()) return;
    for (auto it = plan.keptByEmployee.cbegin(); it != plan.keptByEmployee.cend(); ++it) {
        const auto employee = cached->find(it.key());
        // The plan may name employees the cache does not hold, such as inactive ones, which the
        // parser leaves out.
        if (employee == cached->end()) continue;
        QList<EmployeeDateRange> ranges;
        for (const QVariant &v : it.value()) {
            if (v.typeId() != QMetaType::QVariantMap) continue;
            if (const auto r = EmployeeDateRange::fromMap(v.toMap())) ranges.append(*r);
        }
        *employee = employee->copyWith({.schedule = employee->schedule.copyWith(ranges)});
    }
    notifyListeners();
}

// Shared path of the local updates. It returns false, without telling listeners, when the business
// is not cached, the employee is unknown or the change yields none.
bool EmployeesStore::replaceEmployee(const QString &key, const QString &employeeId,
                                     const std::function<std::optional<EmployeeMini>(const EmployeeMini &)> &change) {
    const auto cached = m_cache.find(key);
    if (cached == m_cache.end()) return false;
    const auto employee = cached->find(employeeId);
    if (employee == cached->end()) return false;
    const auto changed = change(*employee);
    if (!changed) return false;
    *employee = *changed;
    notifyListeners();
    return true;
}

void EmployeesStore::updateClientBookingPermission(bool allowed, const base::BusinessPath &business,
                                                   const QString &clientUidHash, const QString &employeeId) {
    replaceEmployee(storeKey(business), employeeId, [&](const EmployeeMini &e) -> std::optional<EmployeeMini> {
        // An employee without a hash set keeps none; a single permission does not start a set.
        if (!e.allowedClientUidHashes) return std::nullopt;
        QSet<QString> hashes = *e.allowedClientUidHashes;
        if (allowed) hashes.insert(clientUidHash);
        else hashes.remove(clientUidHash);
        return e.copyWith({.allowedClientUidHashes = hashes});
    });
}

void EmployeesStore::updateClientBookingFilter(const std::optional<QSet<QString>> &allowedClientUidHashes,
                                               const base::BusinessPath &business, const QString &employeeId) {
    // The clear flag is true exactly when no set is given. Other copyWith calls here omit the
    // hashes, so none alone could not be told from "not given".
    replaceEmployee(storeKey(business), employeeId, [&](const EmployeeMini &e) -> std::optional<EmployeeMini> {
        return e.copyWith(
            {.allowedClientUidHashes = allowedClientUidHashes, .clearAllowedClientUidHashes = !allowedClientUidHashes});
    });
}

// The given ranges replace the employee's whole list, so callers must pass those to keep as well.
void EmployeesStore::updateVacationRanges(const base::BusinessPath &business, const QString &employeeId,
                                          const QList<EmployeeDateRange> &ranges) {
    replaceEmployee(storeKey(business), employeeId, [&](const EmployeeMini &e) -> std::optional<EmployeeMini> {
        return e.copyWith({.schedule = e.schedule.copyWith(ranges)});
    });
}

void EmployeesStore::updateVacationDays(const base::BusinessPath &business, const QString &employeeId,
                                        const QList<QPair<QDate, QDate>> &days) {
    QList<EmployeeDateRange> ranges;
    // Both days belong to the range: the pair 3 May and 5 May covers three days.
    for (const auto &[first, last] : days) ranges.append(EmployeeDateRange{first, last});
    updateVacationRanges(business, employeeId, ranges);
}

}  // namespace calendar

#include "employees_store.moc"
