#pragma once

// Pay percentages per employee: one per service category, and optionally one per service that
// replaces its category's. They live in "payroll/list" below the business, one entry per
// employee under "emps"; older data kept them in the employee's entry of "employees/list",
// which is still read when the payroll document has no entry for the employee.

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QVariantMap>
#include "shared/base/business_path.h"

#include <optional>

namespace docs {
class DocumentReference;
class Firestore;
}  // namespace docs

namespace settings::employees {

// A percent is greater than 0 and at most 100; 0 and no percent are the same.
struct EmployeePayrollSettings {
    QMap<QString, double> payrollByCategory;  // category id -> percent
    QMap<QString, double> payrollByService;   // service id -> percent

    static const EmployeePayrollSettings &empty();
    // "p" / "sp", else the older "payrollByCategory", "payByCategory" / "payrollByService",
    // "payByService".
    static EmployeePayrollSettings fromMap(const QVariantMap &map);
    // {"v": 1, "p"?, "sp"?}
    QVariantMap toMap() const;
    // Numbers only, keys trimmed, values at or below 0 dropped, the rest clamped to 100.
    static QMap<QString, double> parsePayrollMap(const QVariant &value);
    static QMap<QString, double> normalizedPayrollMap(const QMap<QString, double> &map);
    friend bool operator==(const EmployeePayrollSettings &, const EmployeePayrollSettings &) = default;
};

class EmployeePayrollRepo {
public:
    explicit EmployeePayrollRepo(docs::Firestore &firestore) : m_firestore(&firestore) {}

    docs::DocumentReference payrollDoc(const base::BusinessPath &business) const;
    QCoro::Task<EmployeePayrollSettings> loadEmployee(base::BusinessPath business, QString employeeId) const;
    // Replaces the employee's whole entry (stamped with the server time); the first save of a
    // business creates the document with "v" 1.
    QCoro::Task<> saveEmployee(base::BusinessPath business, QString employeeId, EmployeePayrollSettings settings) const;

private:
    docs::Firestore *m_firestore;
};

namespace detail {

struct PayrollServiceRowData {
    QString id;
    QString name;
};
struct PayrollCategoryRowData {
    QString categoryId;
    QString categoryName;
    QList<PayrollServiceRowData> services;
};

// The categories of the active services of a services list document's data, by name (lower
// case), each with its services by name.
QList<PayrollCategoryRowData> payrollCategoryRows(const QVariantMap &servicesListData);
// "" without a percent, "15" for a whole one, "12.50" otherwise.
QString payrollPercentText(std::optional<double> percent);
// A typed percent: "," read as ".", integer or decimal, clamped to 0..100; none for an empty
// text, a text that is no number, and 0.
std::optional<double> parsePayrollPercentText(const QString &text);

}  // namespace detail

}  // namespace settings::employees
