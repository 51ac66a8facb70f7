#pragma once

// How the desk reaches the availability page and the closed days: their routes, the openers
// the settings hub and the employees' manage sheet call, and the route builders the app router
// uses. A screen that shows the pages in a pane of its own (the settings hub) constructs
// EmployeeAvailabilityPage or BusinessClosedDaysInListDocScreen directly instead.

#include <QtCore/QString>

class QWidget;

namespace core {
class AppContext;
}

namespace platform {
struct RouteState;
}

namespace settings {

// Extras: "businessPath" ("business_<city>/<id>"; the selected store's when absent) and, for
// the availability page, "initialEmployeeKey".
inline const QString kEmployeeAvailabilityLocation = QStringLiteral("/settings/availability");
inline const QString kBusinessClosedDaysLocation = QStringLiteral("/settings/closed-days");

// Puts the availability page of the business on top of the current page, with `employeeKey`
// selected first when given (the manage sheet passes its employee; the hub passes none).
void openEmployeeAvailability(core::AppContext &context, const QString &businessPath, const QString &employeeKey = {});
void openBusinessClosedDays(core::AppContext &context, const QString &businessPath);

QWidget *buildEmployeeAvailabilityRoute(core::AppContext &context, const platform::RouteState &state);
QWidget *buildBusinessClosedDaysRoute(core::AppContext &context, const platform::RouteState &state);

}  // namespace settings
