/*
 * Picks the employees that carry a client filter from a map and sorts them.
 */
#include "features/clients/client_booking_access.h"

#include <algorithm>

namespace clients {

QList<calendar::EmployeeMini> restrictedEmployees(const QMap<QString, calendar::EmployeeMini> &employees) {
    QList<calendar::EmployeeMini> out;
    for (const calendar::EmployeeMini &e : employees) {
        if (e.allowedClientUidHashes) out.append(e);
    }
    // QMap yields its values by key, so a stable sort leaves full ties in key order.
    std::stable_sort(out.begin(), out.end(), [](const calendar::EmployeeMini &a, const calendar::EmployeeMini &b) {
        if (a.sortOrder != b.sortOrder) return a.sortOrder < b.sortOrder;
        return a.displayName < b.displayName;
    });
    return out;
}

}  // namespace clients
