#pragma once

#include "core/auth/owner_state.h"
#include "core/auth/store_context.h"
#include "platform/ui/route_state.h"

#include <QtCore/QString>

#include <optional>
#include <vector>

class QWidget;

namespace platform {
class Router;
struct Route;
}  // namespace platform

namespace core {
class OwnerSession;
}  // namespace core

namespace app {

// The application's navigation: the route table of every page, the redirect that keeps a user
// who is not let in on the sign-in pages, the three navigators ("root", the shell's "shell" and
// the calendar's "calendar-shell"), and the deep links that notifications open.
class AppRouter {
public:
    static inline const QString rootNavigator = QStringLiteral("root");
    static inline const QString shellNavigator = QStringLiteral("shell");
    static inline const QString calendarShellNavigator = QStringLiteral("calendar-shell");

    // The router, made on the first call and kept for the run; later calls return it whatever
    // session they pass.
    static platform::Router *create(core::OwnerSession *session);
    // The router once made, else null.
    static platform::Router *router();

    // Opens a "zentavodesk" reservation link: true when it was recognised and acted on. A link
    // that arrives before the router exists is not acted on and answers false.
    static bool handleDeeplink(const QString &link);

    // Where a navigation to `location` goes instead (none: it stays) in the session's state.
    static std::optional<QString> redirect(core::OwnerState state, const QString &location);

    // The route table.
    static std::vector<platform::Route> routes();

    // Tests: forgets the router (the next create() makes a new one).
    static void resetForTesting();

    static void _closeTransientUi();
    // Pops that navigator down to its first page (nothing when it does not exist).
    static void _popNavigatorStack(const QString &navigatorName);
};

namespace detail {

// The pages the route builders make from a navigation's arguments.
QWidget *buildReservationsOverview(const platform::RouteState &state);
QWidget *buildReservationDetails(const platform::RouteState &state);
// The catalog screens: `screen` is "ServicesScreen", "EquipmentScreen" or "InventoryScreen".
QWidget *buildCatalogScreen(const QString &screen, const platform::RouteState &state);
QWidget *buildMagacin(const platform::RouteState &state);

// "business_<city>/<id>" -> the business id (the last part) and the city slug (the first part
// without its leading "business_").
struct CatalogRouteArgs {
    QString businessId;
    QString citySlug;
};
CatalogRouteArgs catalogRouteArgs(const QString &businessPath);

}  // namespace detail

}  // namespace app
