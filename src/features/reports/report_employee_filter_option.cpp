/*
 * Turns employee records into the id and label pairs that the money filter dialog lists. load
 * reads the business's employees document, parses it and hands the result to listOf, which passes
 * each employee through of, so the label rules are applied in one place.
 */
#include "features/reports/report_employee_filter_option.h"

#include "features/settings/employees/employee_models.h"
#include "features/settings/employees/employees_repo.h"
#include "shared/base/business_path.h"

namespace reports {

ReportEmployeeFilterOption ReportEmployeeFilterOption::of(const settings::employees::Employee &employee) {
    // The fallbacks run before the suffix is added, so an inactive employee with blank names and
    // the id "e7" is listed as "e7 (neaktivan)".
    QString label = employee.displayName.trimmed();
    if (label.isEmpty()) label = employee.fullName().trimmed();
    if (label.isEmpty()) label = employee.id;
    if (!employee.isActive) label += QStringLiteral(" (neaktivan)");
    return {employee.id, label};
}

QList<ReportEmployeeFilterOption> ReportEmployeeFilterOption::listOf(
    const QList<settings::employees::Employee> &employees) {
    QList<ReportEmployeeFilterOption> out;
    out.reserve(employees.size());
    for (const settings::employees::Employee &e : employees) out << of(e);
    return out;
}

QCoro::Task<QList<ReportEmployeeFilterOption>> ReportEmployeeFilterOption::load(docs::Firestore &firestore,
                                                                                base::BusinessPath business) {
    const settings::employees::EmployeesRepo repo(firestore);
    auto read = repo.loadDoc(business);
    const QVariantMap doc = co_await std::move(read);
    co_return listOf(settings::employees::parseEmployeesFromDoc(doc));
}

}  // namespace reports
