#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

namespace base {
class BusinessPath;
}  // namespace base
namespace docs {
class Firestore;
}  // namespace docs

namespace settings::employees {
struct Employee;
}  // namespace settings::employees

namespace reports {

// One employee the money filter dialog lists: the id and the label shown.
struct ReportEmployeeFilterOption {
    QString id;
    QString label;

    bool operator==(const ReportEmployeeFilterOption &) const = default;

    // The display name, else the full name, else the id (each trimmed), with " (neaktivan)"
    // after an inactive employee's label; in the list's order.
    static ReportEmployeeFilterOption of(const settings::employees::Employee &employee);
    static QList<ReportEmployeeFilterOption> listOf(const QList<settings::employees::Employee> &employees);
    // The options of the business's employees list; a failed read fails.
    static QCoro::Task<QList<ReportEmployeeFilterOption>> load(docs::Firestore &firestore, base::BusinessPath business);
};

}  // namespace reports
