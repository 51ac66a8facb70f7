#pragma once

#include "core/auth/owner_state.h"
#include "core/auth/store_context.h"
#include "platform/ui/route_state.h"

#include <QtCore/QString>

#include <optional>
#include <vector>

class QObject;
class QWidget;

namespace platform {
class Router;
struct Route;
}  // namespace platform

namespace core {
class AppContext;
}  // namespace core

namespace app {

// The application's navigation: the route table of every page, the redirect that keeps a user
// who is not let in on the sign-in pages, the three navigators ("root", the shell's "shell" and
// the calendar's "calendar-shell"), and the deep links that notifications open. The router of a
// run is its context's; the route builders hand the context to every page they make.
class AppRouter {
public:
    static inline const QString rootNavigator = QStringLiteral("root");
    static inline const QString shellNavigator = QStringLiteral("shell");
    static inline const QString calendarShellNavigator = QStringLiteral("calendar-shell");

    // The context's router, made on the first call (a child of `owner`, following the context's
    // session) and set on the context; later calls return it.
    static platform::Router *create(core::AppContext &context, QObject *owner);

    // Opens a "zentavodesk" reservation link: true when it was recognised and acted on. A link
    // that arrives before the context has a router is not acted on and answers false.
    static bool handleDeeplink(core::AppContext &context, const QString &link);

    // Where a navigation to `location` goes instead (none: it stays) in the session's state.
    static std::optional<QString> redirect(core::OwnerState state, const QString &location);

    // The route table; its builders make pages over `context`.
    static std::vector<platform::Route> routes(core::AppContext &context);

private:
    static void closeTransientUi(platform::Router &router);
    // Pops that navigator down to its first page (nothing when it does not exist).
    static void popNavigatorStack(platform::Router &router, const QString &navigatorName);
};

namespace detail {

// The pages the route builders make from a navigation's arguments.
QWidget *buildReservationsOverview(core::AppContext &context, const platform::RouteState &state);
QWidget *buildReservationDetails(core::AppContext &context, const platform::RouteState &state);
// The catalog screens: `screen` is "ServicesScreen", "EquipmentScreen", "InventoryScreen" or
// "HealthCardSettingsScreen".
QWidget *buildCatalogScreen(core::AppContext &context, const QString &screen, const platform::RouteState &state);
QWidget *buildMagacin(core::AppContext &context, const platform::RouteState &state);
// "/settings/employees": the employees of the store named by the "businessPath" extra.
QWidget *buildEmployeesScreen(core::AppContext &context, const platform::RouteState &state);
// The settings tab until its hub is built: the placeholder with links to the built screens.
QWidget *buildSettingsPlaceholder(core::AppContext &context, const QString &pageName);

// "business_<city>/<id>" -> the business id (the last part) and the city slug (the first part
// without its leading "business_").
struct CatalogRouteArgs {
    QString businessId;
    QString citySlug;
};
CatalogRouteArgs catalogRouteArgs(const QString &businessPath);

}  // namespace detail

}  // namespace app
