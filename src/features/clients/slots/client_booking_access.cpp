/*
 * Picks out the employees limited to chosen clients and changes one client's place on one
 * employee's list. Reading works on employees already loaded, while writing goes straight to the
 * business's "employees/list" document.
 */
#include "features/clients/slots/client_booking_access.h"

#include "platform/docs/document_reference.h"
#include "platform/docs/firestore.h"
#include "platform/docs/model/field_path.h"
#include "platform/docs/model/value.h"
#include "shared/base/app_error.h"
#include "shared/base/business_path.h"

#include <algorithm>

namespace clients {

QList<calendar::EmployeeMini> restrictedEmployees(const QMap<QString, calendar::EmployeeMini> &employees) {
    QList<calendar::EmployeeMini> out;
    for (const calendar::EmployeeMini &e : employees) {
        if (e.allowedClientUidHashes) out.append(e);
    }
    // Employees equal in both order and name keep the order of the map's keys, so the result is
    // the same each time.
    std::stable_sort(out.begin(), out.end(), [](const calendar::EmployeeMini &a, const calendar::EmployeeMini &b) {
        if (a.sortOrder != b.sortOrder) return a.sortOrder < b.sortOrder;
        return a.displayName < b.displayName;
    });
    return out;
}

QCoro::Task<> writeClientBookingPermission(docs::Firestore &firestore, bool allowed, QString businessId,
                                           QString cityCollection, QString clientHash, QString employeeId) {
    // The hash becomes a field name below, so one spelling is needed for a later removal to hit
    // the field that was added.
    const QString hash = clientHash.trimmed().toLower();
    if (hash.isEmpty()) throw base::AppError::argumentError(QStringLiteral("clientUidHash must not be empty."));
    const base::BusinessPath business = base::BusinessPath::fromCityCollection(cityCollection.trimmed(), businessId.trimmed());
    if (!business.isValid() || !base::BusinessPath::isValidSegment(employeeId))
        throw base::AppError::argumentError(QStringLiteral("Invalid business or employee."));
    const QString emps = QStringLiteral("emps");
    const QString filter = QStringLiteral("clientBookingFilter");
    // An update by field paths leaves the other employees and the other hashes in the document as
    // they are. Each path segment is taken whole, even with a dot in it.
    const QList<QPair<docs::FieldPath, QVariant>> fields{
        {docs::FieldPath{emps, employeeId, filter, QStringLiteral("enabled")}, true},
        {docs::FieldPath{emps, employeeId, filter, QStringLiteral("allowedClientUidHashes"), hash},
         allowed ? QVariant(true) : docs::FieldValue::deleteField()}};
    const docs::DocumentReference ref = firestore.doc(business.documentPath(QStringLiteral("employees/list")));
    co_await ref.update(fields);
}

}  // namespace clients
