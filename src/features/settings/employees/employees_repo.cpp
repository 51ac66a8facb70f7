/*
 * Reads and changes the one document that holds a business's employees, a map of entries keyed by
 * employee id. Writes go through field paths below an entry, so the other employees in the
 * document are left alone. Where a change depends on what is stored, a step function reads the
 * document and queues the write inside one transaction, and the public method only checks its
 * arguments and starts it. Bad arguments and refused writes surface as exceptions from the awaited
 * task, while vacation changes report a missing employee or an overlap as an outcome.
 */
#include "features/settings/employees/employees_repo.h"

#include "core/media/r2_media_service.h"
#include "features/settings/employees/employee_profile_rules.h"
#include "platform/docs/document_reference.h"
#include "platform/docs/firestore.h"
#include "platform/docs/model/docs_error.h"
#include "platform/docs/model/value.h"
#include "platform/docs/transaction.h"
#include "shared/base/app_error.h"
#include "shared/base/business_docs.h"
#include "shared/base/value_readers.h"

#include <QtCore/QDebug>

namespace settings::employees {

namespace {

// The top-level key of the map of entries; the field paths built here start with it, followed by
// the employee id.
const QString kEmps = QStringLiteral("emps");

using Fields = QList<QPair<docs::FieldPath, QVariant>>;

// The value at `segments` (relative to the entry) as nested maps, merged into `into`.
void putNested(QVariantMap &into, const QStringList &segments, qsizetype at, const QVariant &value) {
    // `segments` must not be empty, and `at` must lie inside it. Calls with a.b = 1 and then a.c =
    // 2 on the same map give {a: {b: 1, c: 2}}.
    if (at == segments.size() - 1) {
        into.insert(segments[at], value);
        return;
    }
    // toMap gives a copy, so the changed inner map has to be put back below. A value that is not a
    // map reads as an empty one and is replaced.
    QVariantMap inner = into.value(segments[at]).toMap();
    putNested(inner, segments, at + 1, value);
    into.insert(segments[at], inner);
}

// A patch that may create its entry: field paths into a document that exists, else the
// document made by a merging set of the nested entry.
QCoro::Task<> createOrPatchStep(docs::Transaction &transaction, docs::DocumentReference ref, QString employeeId,
                                Fields paths, QVariantMap entry) {
    const docs::DocumentSnapshot snapshot = co_await transaction.get(ref);
    // Only the document's existence decides here, not the employee's entry. Callers that need the
    // entry to be there use updateStoredStep.
    if (snapshot.exists()) {
        transaction.update(ref, paths);
        co_return;
    }
    // An update needs an existing document, so the same fields go in as a nested entry instead.
    const QVariantMap merged{{kEmps, QVariantMap{{employeeId, entry}}}};
    transaction.set(ref, merged, docs::SetOptions{true});
}

QCoro::Task<> updateStoredStep(docs::Transaction &transaction, docs::DocumentReference ref, QStringList employeeIds,
                               Fields fields) {
    const docs::DocumentSnapshot snapshot = co_await transaction.get(ref);
    // Throws before the update is queued, so one missing employee stops the write for all of the
    // ids.
    requireStoredEmployees(snapshot.data(), employeeIds);
    transaction.update(ref, fields);
}

QCoro::Task<> changeOverridesStep(docs::Transaction &transaction, docs::DocumentReference ref, QString employeeId,
                                  ServiceOverrideChanges changes) {
    const docs::DocumentSnapshot snapshot = co_await transaction.get(ref);
    const QVariantMap data = snapshot.data();
    const QStringList ids{employeeId};
    requireStoredEmployees(data, ids);
    const QVariantMap entry =
        base::asMap(base::asMap(data.value(kEmps)).value_or(QVariantMap()).value(employeeId)).value_or(QVariantMap());
    QVariantMap stored = base::asMap(entry.value(QStringLiteral("serviceOverrides"))).value_or(QVariantMap());
    // A change with a value sets that key, one without a value removes it, and keys not mentioned
    // stay. Stored {a, b} with a removed and c set becomes {b, c}.
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        if (it.value()) stored.insert(it.key(), it.value()->toMap());
        else stored.remove(it.key());
    }
    // When the last override goes, the field itself is deleted, so no empty map is left in the
    // entry.
    const QVariant value = stored.isEmpty() ? docs::FieldValue::deleteField() : QVariant(stored);
    transaction.update(ref, Fields{{docs::FieldPath{kEmps, employeeId, QStringLiteral("serviceOverrides")}, value}});
}

}  // namespace

QString missingEmployeeText() { return QString::fromUtf8("Zaposleni više ne postoji."); }

// An employee counts as stored only when the value under the id is a map. An empty id list passes.
void requireStoredEmployees(const QVariantMap &listData, const QStringList &employeeIds) {
    const QVariantMap emps = base::asMap(listData.value(kEmps)).value_or(QVariantMap());
    for (const QString &id : employeeIds)
        if (!base::asMap(emps.value(id))) throw base::AppError::plain(missingEmployeeText());
}

QCoro::Task<> updateStoredEmployees(docs::Firestore &firestore, docs::DocumentReference ref, QStringList employeeIds,
                                    QList<QPair<docs::FieldPath, QVariant>> fields) {
    // A plain function that returns the step's task, not a coroutine itself. The step takes its
    // arguments by value, so its frame owns copies that last through its waits, and the captures
    // stay intact should the body be run again.
    auto body = [ref, employeeIds, fields](docs::Transaction &t) {
        return updateStoredStep(t, ref, employeeIds, fields);
    };
    co_await firestore.runTransaction(std::move(body));
}

void requireEmployeeId(const QString &employeeId) {
    // The id becomes a segment of a field path, so an empty one is stopped before a write is
    // built.
    if (employeeId.isEmpty())
        throw base::AppError::argumentError(QStringLiteral("Neispravna oznaka zaposlenog: \"%1\".").arg(employeeId));
}

docs::DocumentReference EmployeesRepo::doc(const base::BusinessPath &business) const {
    // Methods call this before they touch the store, so an invalid business path fails without a
    // read or a write.
    if (!business.isValid()) throw base::AppError::argumentError(QStringLiteral("Neispravna putanja biznisa."));
    return m_firestore->doc(base::BusinessDocs::employeesList(business));
}

QCoro::Task<QVariantMap> EmployeesRepo::loadDoc(base::BusinessPath business) const {
    const docs::DocumentReference ref = doc(business);
    const docs::DocumentSnapshot snapshot = co_await ref.get();
    co_return snapshot.data();
}

QCoro::Task<std::optional<Employee>> EmployeesRepo::loadEmployee(base::BusinessPath business,
                                                                 QString employeeId) const {
    const QVariantMap data = co_await loadDoc(business);
    // An id that is not in the list gives an empty result, not an exception.
    for (const Employee &e : parseEmployeesFromDoc(data))
        if (e.id == employeeId) co_return e;
    co_return std::nullopt;
}

QCoro::Task<OpenedEmployee> EmployeesRepo::openEmployee(base::BusinessPath business, QString employeeId) const {
    OpenedEmployee opened;
    // Turns an exception into text, so the caller can tell two cases apart: no employee and no
    // failure means the id is not in the list, while a failure means the list could not be loaded.
    try {
        auto loading = loadEmployee(std::move(business), std::move(employeeId));
        opened.employee = co_await std::move(loading);
    } catch (const std::exception &e) {
        opened.failure = base::AppError::textOf(e);
    }
    co_return opened;
}

docs::ListenerRegistration EmployeesRepo::watchDoc(const base::BusinessPath &business,
                                                   std::function<void(const QVariantMap &)> onData,
                                                   std::function<void(const docs::DocsError &)> onError) const {
    const docs::DocumentReference ref = doc(business);
    // Listeners get just the document's data; the callbacks are moved into the registration, which
    // the caller receives.
    return ref.addSnapshotListener([onData = std::move(onData)](const docs::DocumentSnapshot &s) { onData(s.data()); },
                                   std::move(onError));
}

QCoro::Task<> EmployeesRepo::upsertEmployee(base::BusinessPath business, QString employeeId, QVariantMap entry) const {
    requireEmployeeId(employeeId);
    const docs::DocumentReference ref = doc(business);
    // The path ends at the entry itself, so the whole entry is replaced: a stored key that `entry`
    // lacks is gone afterwards.
    const QList<QPair<docs::FieldPath, QVariant>> fields{{docs::FieldPath{kEmps, employeeId}, entry}};
    // C++ does not allow co_await inside a catch handler, so the handler only records the result
    // and the set follows after it.
    bool updated = true;
    try {
        co_await ref.update(fields);
    } catch (const docs::DocsError &e) {
        // Only a list that does not exist yet (the first employee) is created by the merging
        // set; any other failure is reported, never papered over by a set that keeps removed keys.
        if (e.code() != QLatin1String("not-found")) throw;
        updated = false;
    }
    if (updated) co_return;
    const QVariantMap merged{{kEmps, QVariantMap{{employeeId, entry}}}};
    const docs::SetOptions merge{true};
    co_await ref.set(merged, merge);
}

QCoro::Task<> EmployeesRepo::patchEmployee(base::BusinessPath business, QString employeeId, QVariantMap fields,
                                           IfMissing ifMissing) const {
    QList<EntryField> list;
    // Each map key becomes a path of its own, so fields that are not in the map keep their stored
    // values.
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) list.append({docs::FieldPath{it.key()}, it.value()});
    auto patch = patchEmployeeFields(business, employeeId, list, ifMissing);
    co_await std::move(patch);
}

QCoro::Task<> EmployeesRepo::patchEmployeeFields(base::BusinessPath business, QString employeeId,
                                                 QList<EntryField> fields, IfMissing ifMissing) const {
    requireEmployeeId(employeeId);
    docs::Firestore &firestore = *m_firestore;
    const docs::DocumentReference ref = doc(business);
    // Nothing to write means no transaction, but the id and the business path have been checked by
    // then.
    if (fields.isEmpty()) co_return;
    Fields paths;
    QVariantMap entry;
    // Collects every field in two shapes, as either may be needed: full paths for an update, and a
    // nested entry for creating the document. A field a.b = 1 gives the path emps, id, a, b and
    // the entry {a: {b: 1}}.
    for (const EntryField &f : fields) {
        if (f.first.isEmpty()) throw base::AppError::argumentError(QStringLiteral("Prazno polje zaposlenog."));
        QStringList segments{kEmps, employeeId};
        segments += f.first.segments();
        paths.append({docs::FieldPath(segments), f.second});
        putNested(entry, f.first.segments(), 0, f.second);
    }
    // Refuse demands that the employee is still stored, so a late patch cannot bring back a
    // deleted entry. Otherwise the patch may create what it does not find.
    if (ifMissing == IfMissing::Refuse) {
        const QStringList ids{employeeId};
        co_await updateStoredEmployees(firestore, ref, ids, paths);
        co_return;
    }
    auto body = [ref, employeeId, paths, entry](docs::Transaction &t) {
        return createOrPatchStep(t, ref, employeeId, paths, entry);
    };
    co_await firestore.runTransaction(std::move(body));
}

// Position in the list becomes the sort order: ids c, a write 0 for c and 1 for a. Employees left
// out keep their stored number. Each id should come once, since a repeat would put the same path
// in twice. If one of them is no longer stored, the whole new order is refused.
QCoro::Task<> EmployeesRepo::reorderEmployees(base::BusinessPath business, QStringList orderedIds) const {
    for (const QString &id : orderedIds) requireEmployeeId(id);
    const docs::DocumentReference ref = doc(business);
    if (orderedIds.isEmpty()) co_return;
    Fields paths;
    for (qsizetype i = 0; i < orderedIds.size(); ++i)
        paths.append({docs::FieldPath{kEmps, orderedIds[i], QStringLiteral("sortOrder")}, qint64(i)});
    co_await updateStoredEmployees(*m_firestore, ref, orderedIds, paths);
}

QCoro::Task<> EmployeesRepo::changeServiceOverrides(base::BusinessPath business, QString employeeId,
                                                    ServiceOverrideChanges changes) const {
    requireEmployeeId(employeeId);
    docs::Firestore &firestore = *m_firestore;
    const docs::DocumentReference ref = doc(business);
    // The changes are applied to the map read inside the transaction, not to a copy the page
    // loaded earlier, so overrides saved in the meantime are kept.
    auto body = [ref, employeeId, changes](docs::Transaction &t) {
        return changeOverridesStep(t, ref, employeeId, changes);
    };
    co_await firestore.runTransaction(std::move(body));
}

namespace {

// The common step of addVacation and removeVacation, each of which fills one of the two optional
// periods. The result is built anew on every run, so nothing carries over from an earlier attempt.
QCoro::Task<EmployeesRepo::VacationChange> changeVacationsIn(docs::Transaction &transaction,
                                                             docs::DocumentReference ref, QString employeeId,
                                                             std::optional<VacationRange> added,
                                                             std::optional<VacationRange> removed) {
    using Change = EmployeesRepo::VacationChange;
    const docs::DocumentSnapshot snapshot = co_await transaction.get(ref);
    const QList<Employee> employees = parseEmployeesFromDoc(snapshot.data());
    const auto employee = std::find_if(employees.cbegin(), employees.cend(),
                                       [&employeeId](const Employee &e) { return e.id == employeeId; });
    Change change;
    // Reported as an outcome, not thrown, and nothing is written.
    if (employee == employees.cend()) {
        change.outcome = Change::Outcome::EmployeeMissing;
        co_return change;
    }
    change.stored = employee->vacations;
    if (added) {
        // The check runs against the list just read, so a period added elsewhere since the page
        // loaded is seen. On an overlap `stored` holds the list without the new period, and no
        // write is queued.
        for (const VacationRange &r : change.stored) {
            if (!overlaps(r, *added)) continue;
            change.outcome = Change::Outcome::Overlaps;
            co_return change;
        }
        change.stored.append(*added);
        // Keeps the list in order of first day: adding 10-12 June to 1-5 June and 20-25 June puts
        // it between them.
        std::stable_sort(change.stored.begin(), change.stored.end(),
                         [](const VacationRange &a, const VacationRange &b) { return a.from < b.from; });
    }
    // Matches by equality rather than by index, as positions may have shifted since the page
    // loaded. If no period matches, the list is written back with the same periods.
    if (removed) change.stored.removeAll(*removed);
    // Deleting the field is the default, used when the last period is removed; otherwise the full
    // list replaces the stored one.
    QVariant value = docs::FieldValue::deleteField();
    if (!change.stored.isEmpty()) {
        QVariantList maps;
        for (const VacationRange &r : change.stored) maps.append(r.toMap());
        value = maps;
    }
    transaction.update(ref, QList<QPair<docs::FieldPath, QVariant>>{
                                {docs::FieldPath{kEmps, employeeId, QStringLiteral("vacations")}, value}});
    // `stored` is now the list as queued for writing, which lets the caller refresh its view
    // without another read.
    co_return change;
}

}  // namespace

QCoro::Task<EmployeesRepo::VacationChange> EmployeesRepo::addVacation(base::BusinessPath business, QString employeeId,
                                                                      VacationRange added) const {
    requireEmployeeId(employeeId);
    docs::Firestore &firestore = *m_firestore;
    const docs::DocumentReference ref = doc(business);
    const std::optional<VacationRange> add(added);
    auto body = [ref, employeeId, add](docs::Transaction &t) {
        return changeVacationsIn(t, ref, employeeId, add, std::nullopt);
    };
    // The body's return value comes back through the transaction, so the outcome and list are
    // those of the step itself.
    VacationChange change = co_await firestore.runTransaction(std::move(body));
    co_return change;
}

QCoro::Task<EmployeesRepo::VacationChange> EmployeesRepo::removeVacation(base::BusinessPath business,
                                                                         QString employeeId,
                                                                         VacationRange removed) const {
    requireEmployeeId(employeeId);
    docs::Firestore &firestore = *m_firestore;
    const docs::DocumentReference ref = doc(business);
    // The period goes in as the value to remove and the added one stays empty, so the overlap
    // check and the sort are skipped.
    const std::optional<VacationRange> remove(removed);
    auto body = [ref, employeeId, remove](docs::Transaction &t) {
        return changeVacationsIn(t, ref, employeeId, std::nullopt, remove);
    };
    VacationChange change = co_await firestore.runTransaction(std::move(body));
    co_return change;
}

QCoro::Task<> EmployeesRepo::deleteEmployee(base::BusinessPath business, QString employeeId) const {
    requireEmployeeId(employeeId);
    const docs::DocumentReference ref = doc(business);
    // Deletes just this employee's key from the map. No transaction is needed, because the write
    // does not depend on what the entry holds.
    const QList<QPair<docs::FieldPath, QVariant>> paths{
        {docs::FieldPath{kEmps, employeeId}, docs::FieldValue::deleteField()}};
    co_await ref.update(paths);
}

QCoro::Task<> EmployeesRepo::setClientBookingPermission(base::BusinessPath business, QString employeeId,
                                                        QString clientUidHash, bool allowed) const {
    // The hash is used as a map key, so case and outer spaces are evened out first: " AB12 " and
    // "ab12" reach the same key. Text made only of spaces ends up empty and is refused.
    const QString hash = clientUidHash.trimmed().toLower();
    if (hash.isEmpty())
        throw base::AppError::argumentError(
            QStringLiteral("clientUidHash must not be empty: \"%1\"").arg(clientUidHash));
    requireEmployeeId(employeeId);
    const docs::DocumentReference ref = doc(business);
    const QString filter = QStringLiteral("clientBookingFilter");
    // A permission is a key with the value true, and withdrawing it removes the key instead of
    // storing false. `enabled` is written as true in both cases. Other clients' keys are not
    // touched.
    const Fields paths{{docs::FieldPath{kEmps, employeeId, filter, QStringLiteral("enabled")}, true},
                       {docs::FieldPath{kEmps, employeeId, filter, QStringLiteral("allowedClientUidHashes"), hash},
                        allowed ? QVariant(true) : docs::FieldValue::deleteField()}};
    const QStringList ids{employeeId};
    // Both paths go in one update, and only if the employee is still stored.
    co_await updateStoredEmployees(*m_firestore, ref, ids, paths);
}

QCoro::Task<> deleteEmployeeWithImages(const EmployeesRepo &repo, const core::R2MediaService &media,
                                       base::BusinessPath business, QString employeeId) {
    // The entry goes first. If that fails, the exception leaves here and the images stay, so a
    // stored employee does not lose them. `repo` and `media` are held by reference and must
    // outlive the task.
    auto entry = repo.deleteEmployee(business, employeeId);
    co_await std::move(entry);
    // By now the employee is gone, so a failure to delete the images is only logged and the caller
    // still sees success.
    try {
        auto images = media.deleteEmployeePrefix(business, employeeId);
        co_await std::move(images);
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Employee images not deleted: ") + base::AppError::textOf(e);
    }
}

}  // namespace settings::employees
