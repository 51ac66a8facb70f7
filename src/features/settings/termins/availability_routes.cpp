/*
 * Leads the user to the employee availability page and the closed-days screen. An opener pushes a
 * location with the business path among the extras, and the matching builder later reads those
 * extras back from the route state. Both builders take the path from the extras or else from the
 * selected store, parse it, and construct the real page only when the result is valid. Otherwise
 * they return a plain page with a message, so the router gets a widget in either case.
 */
#include "features/settings/termins/availability_routes.h"

#include "core/app_context.h"
#include "core/auth/owner_session.h"
#include "features/settings/termins/business_closed_days_in_list_doc_screen.h"
#include "features/settings/termins/employee_availability_page.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/decorations.h"
#include "platform/ui/icon.h"
#include "platform/ui/route_state.h"
#include "platform/ui/router.h"
#include "shared/base/business_path.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace settings {

namespace {

// An explicit path in the extras wins over the selected store. With neither, the result is an
// empty string, which the callers leave to the isValid() check on the parsed path.
QString businessPathOf(core::AppContext &context, const platform::RouteState &state) {
    const QString given = state.extra.value(QStringLiteral("businessPath")).toString();
    if (!given.isEmpty()) return given;
    const auto &store = context.session().selectedStore();
    return store ? store->businessPath : QString();
}

// The page has no parent, so it belongs to whoever receives it. It keeps an app bar with the title
// of the page that was asked for.
QWidget *missingStorePage(core::AppContext &context, const QString &title) {
    const auto l10n = context.localizations();
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("missingRouteArguments"));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new platform::AppBar(title));
    auto *label =
        new QLabel(l10n->text(QStringLiteral("Nije izabran biznis."), QStringLiteral("No business is selected.")));
    label->setObjectName(QStringLiteral("routeMessage"));
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label, 1);
    return page;
}

}  // namespace

void openEmployeeAvailability(core::AppContext &context, const QString &businessPath, const QString &employeeKey) {
    QVariantMap extra{{QStringLiteral("businessPath"), businessPath}};
    // An empty key is left out of the extras. The builder reads a missing extra as an empty
    // string, so the page sees the same value in both cases.
    if (!employeeKey.isEmpty()) extra.insert(QStringLiteral("initialEmployeeKey"), employeeKey);
    context.router().push(kEmployeeAvailabilityLocation, extra);
}

void openBusinessClosedDays(core::AppContext &context, const QString &businessPath) {
    context.router().push(kBusinessClosedDaysLocation, {{QStringLiteral("businessPath"), businessPath}});
}

QWidget *buildEmployeeAvailabilityRoute(core::AppContext &context, const platform::RouteState &state) {
    const base::BusinessPath path = base::BusinessPath::parse(businessPathOf(context, state));
    if (!path.isValid())
        return missingStorePage(context, context.localizations()->text(QStringLiteral("Dostupnost zaposlenih"),
                                                                       QStringLiteral("Employee availability")));
    return new EmployeeAvailabilityPage(context, path,
                                        state.extra.value(QStringLiteral("initialEmployeeKey")).toString());
}

QWidget *buildBusinessClosedDaysRoute(core::AppContext &context, const platform::RouteState &state) {
    const base::BusinessPath path = base::BusinessPath::parse(businessPathOf(context, state));
    if (!path.isValid())
        return missingStorePage(
            context, context.localizations()->text(QStringLiteral("Neradni dani"), QStringLiteral("Closed days")));
    return new BusinessClosedDaysInListDocScreen(context, path);
}

}  // namespace settings
