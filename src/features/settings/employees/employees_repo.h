#pragma once

// Every read and write of the employees list document ("employees/list" below a business)
// made by the employee screens and the client book. Writes change single field paths of one
// entry, built from segments (an id or a hash is one segment whatever it holds), so fields
// that other writers keep in an entry are never overwritten. A write below an entry checks in
// its transaction that the entry is still stored: a field path into an employee deleted
// meanwhile would bring back an entry without a name. Stateless apart from the documents
// client; make one wherever needed.

#include "features/settings/employees/employee_models.h"
#include "platform/docs/listener_registration.h"
#include "platform/docs/model/docs_error.h"
#include "platform/docs/model/field_path.h"
#include "shared/base/business_path.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <functional>
#include <optional>

namespace docs {
class DocumentReference;
class Firestore;
}  // namespace docs

namespace core {
class R2MediaService;
}

namespace settings::employees {

// The employee a screen about one employee opens with, or why it could not be read.
struct OpenedEmployee {
    std::optional<Employee> employee;  // none also when the list holds no such employee
    std::optional<QString> failure;    // the read's error text
};

class EmployeesRepo {
public:
    // A field below one employee's entry ({"clientBookingFilter", "enabled"}) and its value.
    using EntryField = QPair<docs::FieldPath, QVariant>;

    explicit EmployeesRepo(docs::Firestore &firestore) : m_firestore(&firestore) {}

    // The document's data, empty when it does not exist.
    QCoro::Task<QVariantMap> loadDoc(base::BusinessPath business) const;
    // One employee as the list document holds it now; none when it holds no such employee.
    QCoro::Task<std::optional<Employee>> loadEmployee(base::BusinessPath business, QString employeeId) const;
    // loadEmployee that gives a failure as its text instead of throwing.
    QCoro::Task<OpenedEmployee> openEmployee(base::BusinessPath business, QString employeeId) const;
    // Every snapshot's data (empty while the document does not exist); the stream lives as long
    // as the registration.
    docs::ListenerRegistration watchDoc(const base::BusinessPath &business,
                                        std::function<void(const QVariantMap &)> onData,
                                        std::function<void(const docs::DocsError &)> onError) const;

    // Adds or replaces the whole entry; creates the document for the first employee.
    QCoro::Task<> upsertEmployee(base::BusinessPath business, QString employeeId, QVariantMap entry) const;
    // What a patch does when the list holds no entry for the employee: refuse with
    // missingEmployeeText() (an employee deleted meanwhile), or create the entry from the
    // fields (a profile opened for an id the list never held), the document too when missing.
    enum class IfMissing { Refuse, Create };
    // One update of "emps"/<id>/<field> per field, in a transaction that reads the entry first.
    QCoro::Task<> patchEmployee(base::BusinessPath business, QString employeeId, QVariantMap fields,
                                IfMissing ifMissing = IfMissing::Refuse) const;
    QCoro::Task<> patchEmployeeFields(base::BusinessPath business, QString employeeId, QList<EntryField> fields,
                                      IfMissing ifMissing = IfMissing::Refuse) const;
    // Every listed employee's sortOrder = its index, in one write; refused as a patch is when
    // one of them is no longer stored.
    QCoro::Task<> reorderEmployees(base::BusinessPath business, QStringList orderedIds) const;
    // The employee's stored "serviceOverrides" with only `changes` applied, in a transaction:
    // another desk's change to other services since this one read the list is kept. The field
    // goes when no override is left. Refused as a patch is for an employee no longer stored.
    QCoro::Task<> changeServiceOverrides(base::BusinessPath business, QString employeeId,
                                         ServiceOverrideChanges changes) const;
    // Removes the whole entry. Fails with the write's error.
    QCoro::Task<> deleteEmployee(base::BusinessPath business, QString employeeId) const;
    // Allows (or stops allowing) one client to book the employee; switches the employee's
    // client filter on either way. Fails when the document or the employee is not stored. An
    // empty hash fails with an argument error before anything is written.
    QCoro::Task<> setClientBookingPermission(base::BusinessPath business, QString employeeId, QString clientUidHash,
                                             bool allowed) const;

    // One vacation period added to (or removed from) the employee's stored periods, in a
    // transaction: another desk's change since this one read the list is kept. An added period
    // that overlaps a stored one, or an employee no longer in the list, writes nothing.
    struct VacationChange {
        enum class Outcome { Done, Overlaps, EmployeeMissing };
        Outcome outcome = Outcome::Done;
        QList<VacationRange> stored;  // the periods after the change (or as found)
    };
    QCoro::Task<VacationChange> addVacation(base::BusinessPath business, QString employeeId, VacationRange added) const;
    QCoro::Task<VacationChange> removeVacation(base::BusinessPath business, QString employeeId,
                                               VacationRange removed) const;

    // The document of a business; fails with an argument error for a collection or id that do
    // not make a business path.
    docs::DocumentReference doc(const base::BusinessPath &business) const;

private:
    docs::Firestore *m_firestore;
};

// Deletes an employee: the entry first, whose failure reaches the caller with the images kept;
// then every stored image of the employee, whose failure is only logged (the entry is gone).
QCoro::Task<> deleteEmployeeWithImages(const EmployeesRepo &repo, const core::R2MediaService &media,
                                       base::BusinessPath business, QString employeeId);

// A failure for an empty employee id (any other text is one field name of the list).
void requireEmployeeId(const QString &employeeId);

// "Zaposleni više ne postoji.": the refusal of a write into an entry that is gone.
QString missingEmployeeText();
// Fails with missingEmployeeText() unless every id has an entry in the list's data.
void requireStoredEmployees(const QVariantMap &listData, const QStringList &employeeIds);
// `fields` (paths from the document's root) written in one transaction that first checks, with
// requireStoredEmployees, that the employees named are all still in the list document `ref`.
QCoro::Task<> updateStoredEmployees(docs::Firestore &firestore, docs::DocumentReference ref, QStringList employeeIds,
                                    QList<QPair<docs::FieldPath, QVariant>> fields);

}  // namespace settings::employees
