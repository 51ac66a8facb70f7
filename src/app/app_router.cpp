/*
 * Turns locations into pages: the route table pairs each location with a builder, which gets the
 * navigation's state when its page is needed. Login and register sit beside a shell route that
 * holds the tabs, and the calendar tab nests one more navigator inside it. Builders keep the
 * context as a pointer, so it has to outlive the router. What a location does not carry, such as
 * the business, travels in state.extra, and several builders show a message page when it is
 * missing. The session's state decides through redirect() where a navigation may go, and deep
 * links use the same router once they have parsed.
 */
#include "app/app_router.h"

#include "core/app_context.h"
#include "core/auth/owner_session.h"
#include "features/auth/login_page.h"
#include "features/auth/register_page.h"
#include "features/calendar/calendar_flow_scope.h"
#include "features/calendar/calendar_router_page.h"
#include "features/calendar/details/reservation_details_page.h"
#include "features/calendar/details/reservations_overview_page.h"
#include "features/clients/clients_router_page.h"
#include "features/home/home_page.h"
#include "features/magacin/magacin_page.h"
#include "features/notifications/notifications_page.h"
#include "features/notifications/owner_desktop_reservation_focus_bus.h"
#include "features/notifications/reservation_focus_link.h"
#include "features/reports/reports_router_page.h"
#include "features/settings/calendar_view_settings_page.h"
#include "features/settings/employees/employees_screen.h"
#include "features/settings/services/catalog_screens.h"
#include "features/settings/settings_router_page.h"
#include "features/settings/termins/availability_routes.h"
#include "features/shell/back_guards.h"
#include "features/shell/base_shell.h"
#include "features/shell/keyed_page.h"
#include "features/shell/shell_locations.h"
#include "l10n/app_localizations.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/navigator.h"
#include "platform/ui/placeholder_page.h"
#include "platform/ui/router.h"
#include "shared/base/business_path.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace app {

using notifications::ReservationFocusLink;
using platform::Navigator;
using platform::PageBuilder;
using platform::Route;
using platform::RouteState;

namespace {

using Builder = std::function<QWidget *(const RouteState &)>;

// Pages inside the shell are made anew when the content key changes.
PageBuilder shellPage(core::AppContext *ctx, Builder build) {
    // The builder is moved into the closure and the context kept as a pointer, since this body
    // runs when a page is built, long after shellPage has returned.
    return [ctx, build = std::move(build)](const RouteState &state) -> QWidget * {
        return new shell::KeyedPage(*ctx, state, build, shell::KeyedPage::Key::Shell);
    };
}

PageBuilder rootPage(core::AppContext *ctx, Builder build) {
    return [ctx, build = std::move(build)](const RouteState &state) -> QWidget * {
        return new shell::KeyedPage(*ctx, state, build, shell::KeyedPage::Key::LanguageOnly);
    };
}

// A tab's root page: the tab's back rule sits on the page's holder, one level above the page,
// so that back guards of the page itself are asked first.
PageBuilder tabPage(core::AppContext *ctx, const QString &root, Builder build) {
    // `root` is copied into the closure because routes() passes its local calendarRoot, which no
    // longer exists when a navigation calls this builder. The body also asks for ctx->router(), so
    // the context must have its router before a tab page is built.
    return [ctx, root, build = std::move(build)](const RouteState &state) -> QWidget * {
        auto *holder = new shell::KeyedPage(*ctx, state, build, shell::KeyedPage::Key::Shell);
        shell::TabBackToHomeGuard::install(holder, root, ctx->router());
        return holder;
    };
}

QWidget *placeholderPage(const core::AppContext &ctx, const QString &name, const QStringList &details = {}) {
    const auto language = ctx.localizations()->isEnglish() ? platform::PlaceholderPage::NoteLanguage::English
                                                           : platform::PlaceholderPage::NoteLanguage::Bosnian;
    return new platform::PlaceholderPage(name, details, language);
}

Builder placeholder(core::AppContext *ctx, const QString &name) {
    return [ctx, name](const RouteState &) -> QWidget * { return placeholderPage(*ctx, name); };
}

// A page with an app bar and a centred message, for a route opened without its arguments.
QWidget *messagePage(const QString &objectName, const QString &title, const QString &message) {
    auto *page = new QWidget;
    page->setObjectName(objectName);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new platform::AppBar(title));
    auto *label = new QLabel(message);
    label->setObjectName(QStringLiteral("routeMessage"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    // The stretch factor of 1 against the bar's default of 0 gives the label the height left under
    // the bar, so the text is centred in that area and not pressed against the title.
    layout->addWidget(label, 1);
    return page;
}

QWidget *centredTextPage(const QString &objectName, const QString &text) {
    auto *page = new QWidget;
    page->setObjectName(objectName);
    auto *layout = new QVBoxLayout(page);
    auto *label = new QLabel(text);
    label->setObjectName(QStringLiteral("routeMessage"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label);
    return page;
}

// A missing key gives an invalid QVariant, whose toString() is empty, so callers need one
// isEmpty() test for both an absent and an empty argument.
QString extraText(const RouteState &state, const QString &key) { return state.extra.value(key).toString(); }

}  // namespace

namespace detail {

QWidget *buildReservationsOverview(core::AppContext &context, const RouteState &state) {
    const QString city = extraText(state, QStringLiteral("citySlugCollection"));
    const QString business = extraText(state, QStringLiteral("businessId"));
    if (!city.isEmpty() && !business.isEmpty())
        return new calendar::ReservationsOverviewPage(context, base::BusinessPath::fromCityCollection(city, business));
    const auto l10n = context.localizations();
    return messagePage(QStringLiteral("missingRouteArguments"),
                       l10n->text(QStringLiteral("Pregled"), QStringLiteral("Overview")),
                       l10n->text(QStringLiteral("Nedostaje citySlugCollection/businessId (state.extra)."),
                                  QStringLiteral("Missing citySlugCollection/businessId (state.extra).")));
}

// Takes the reservation's id from the location but the business from the extras, so a location
// opened on its own ends at the message page. For this reason handleDeeplink passes both extras
// along with the id.
QWidget *buildReservationDetails(core::AppContext &context, const RouteState &state) {
    const QString city = extraText(state, QStringLiteral("citySlugCollection"));
    const QString business = extraText(state, QStringLiteral("businessId"));
    const QString docId = state.param(QStringLiteral("docId"));
    if (!city.isEmpty() && !business.isEmpty())
        return new calendar::ReservationDetailsPage(context, base::BusinessPath::fromCityCollection(city, business),
                                                    docId);
    const auto l10n = context.localizations();
    return messagePage(QStringLiteral("missingRouteArguments"),
                       l10n->text(QStringLiteral("Rezervacija"), QStringLiteral("Reservation")),
                       l10n->text(QStringLiteral("Nedostaje citySlugCollection/businessId (state.extra)."),
                                  QStringLiteral("Missing citySlugCollection/businessId (state.extra).")));
}

CatalogRouteArgs catalogRouteArgs(const QString &businessPath) {
    const base::BusinessPath path = base::BusinessPath::parse(businessPath);
    return {path.businessId(), path.citySlug()};
}

QWidget *buildCatalogScreen(core::AppContext &context, const QString &screen, const RouteState &state) {
    const QString path = extraText(state, QStringLiteral("businessPath"));
    if (path.isEmpty()) {
        // Every caller passes the store's path; a page opened without it names what is missing
        // rather than show some other business's catalog.
        const auto l10n = context.localizations();
        return messagePage(QStringLiteral("missingRouteArguments"),
                           l10n->text(QStringLiteral("Katalog"), QStringLiteral("Catalog")),
                           l10n->text(QStringLiteral("Nedostaje businessPath (state.extra)."),
                                      QStringLiteral("Missing businessPath (state.extra).")));
    }
    // For "business_zenica/b1" the arguments are {"b1", "zenica"}: the struct has the id first
    // while fromParts takes the city first. Both are strings, so the compiler would not notice a
    // swap.
    const CatalogRouteArgs args = catalogRouteArgs(path);
    const base::BusinessPath business = base::BusinessPath::fromParts(args.citySlug, args.businessId);
    // A null answer means that no screen was made for this name; the placeholder then shows the
    // name with the city slug and the business id, so the route still opens a page.
    if (QWidget *page = settings::buildCatalogScreen(context, screen, business)) return page;
    return placeholderPage(context, screen, {args.citySlug, args.businessId});
}

QWidget *buildEmployeesScreen(core::AppContext &context, const RouteState &state) {
    const base::BusinessPath path = base::BusinessPath::parse(extraText(state, QStringLiteral("businessPath")));
    // isValid() answers for both cases, a missing extra (parsed from an empty string) and a
    // malformed path, so EmployeesScreen is made only with a path that passed it.
    if (!path.isValid()) {
        const auto l10n = context.localizations();
        return messagePage(QStringLiteral("missingRouteArguments"),
                           l10n->text(QStringLiteral("Zaposleni"), QStringLiteral("Employees")),
                           l10n->text(QStringLiteral("Nedostaje businessPath (state.extra)."),
                                      QStringLiteral("Missing businessPath (state.extra).")));
    }
    return new settings::employees::EmployeesScreen(context, path);
}

// Looks for a store in two steps: the session's selected store, then the first store the user has
// access to. With none selected and a list of A and B, A counts. The result only decides which
// page is made; MagacinPage receives the context and not the store found here.
QWidget *buildMagacin(core::AppContext &context, const RouteState &) {
    const core::OwnerSession &session = context.session();
    std::optional<core::StoreContext> store = session.selectedStore();
    if (!store && session.access()) {
        // An exception while the list is read leaves `store` unset, so it ends at the same
        // no-store page as an empty list instead of failing the navigation.
        try {
            const QList<core::StoreContext> stores = session.access()->stores();
            if (!stores.isEmpty()) store = stores.first();
        } catch (const std::exception &) {
        }
    }
    const shell::ShellTab &magacin = shell::ShellTabs::at(shell::ShellTabs::magacin);
    if (store) {
        // The tab's back rule only while there is a store to sell in; the page has no back guards
        // of its own for the rule to come before.
        QWidget *page = new ::magacin::MagacinPage(context);
        shell::TabBackToHomeGuard::install(page, magacin.root, context.router());
        return page;
    }
    return centredTextPage(QStringLiteral("magacinNoStorePage"),
                           QStringLiteral("Nije pronađena aktivna radnja za prodaju."));
}

}  // namespace detail

std::vector<Route> AppRouter::routes(core::AppContext &context) {
    using shell::ShellTab;
    using shell::ShellTabs;
    core::AppContext *ctx = &context;
    // handleDeeplink writes "/calendar" and "/calendar/reservation/" as literals, so the tab's
    // root has to stay "/calendar"; otherwise those links would no longer match the routes made
    // here.
    const QString calendarRoot = ShellTabs::rootOf(ShellTabs::calendar);
    std::vector<Route> calendar;
    calendar.push_back(Route::page(calendarRoot, tabPage(ctx, calendarRoot, [ctx](const RouteState &) -> QWidget * {
                                       return new calendar::CalendarRouterPage(*ctx);
                                   })));
    calendar.push_back(Route::page(calendarRoot + QStringLiteral("/overview"),
                                   shellPage(ctx, [ctx](const RouteState &state) -> QWidget * {
                                       return detail::buildReservationsOverview(*ctx, state);
                                   })));
    calendar.push_back(Route::page(calendarRoot + QStringLiteral("/reservation/:docId"),
                                   shellPage(ctx, [ctx](const RouteState &state) -> QWidget * {
                                       return detail::buildReservationDetails(*ctx, state);
                                   })));

    // One route per tab of the shell; the tabs whose screens are not built yet show their page's
    // placeholder under the tab's back rule.
    std::vector<Route> shell;
    for (const ShellTab &t : ShellTabs::all()) {
        switch (t.index) {
        case ShellTabs::home: {
            // Home does not go through tabPage: a rule that leads back to home has no use on home
            // itself, so the holder gets the double-back exit guard in its place.
            PageBuilder home = [ctx](const RouteState &state) -> QWidget * {
                auto *holder = new shell::KeyedPage(
                    *ctx, state, [ctx](const RouteState &) -> QWidget * { return new ::home::HomePage(*ctx); },
                    shell::KeyedPage::Key::Shell);
                shell::HomeDoubleBackExitGuard::install(holder, *ctx);
                return holder;
            };
            shell.push_back(Route::page(t.root, std::move(home)));
            break;
        }
        case ShellTabs::calendar:
            // The calendar's routes get a navigator of their own inside the shell, and
            // CalendarFlowScope is built around that navigator rather than around a single page.
            // The list is moved out here, so this case may run only once: a second calendar tab
            // would receive a moved-from list.
            shell.push_back(Route::shell(
                calendarShellNavigator,
                [](const RouteState &, Navigator *navigator) -> QWidget * {
                    return new calendar::CalendarFlowScope(navigator);
                },
                std::move(calendar)));
            break;
        case ShellTabs::clients:
            shell.push_back(Route::page(t.root, tabPage(ctx, t.root, [ctx](const RouteState &) -> QWidget * {
                                            return new clients::ClientsRouterPage(*ctx);
                                        })));
            break;
        case ShellTabs::settings:
            shell.push_back(Route::page(t.root, tabPage(ctx, t.root, [ctx](const RouteState &) -> QWidget * {
                                            return new settings::SettingsRouterPage(*ctx);
                                        })));
            break;
        case ShellTabs::reports:
            shell.push_back(Route::page(t.root, tabPage(ctx, t.root, [ctx](const RouteState &) -> QWidget * {
                                            return new reports::ReportsRouterPage(*ctx);
                                        })));
            break;
        case ShellTabs::notifications:
            shell.push_back(Route::page(t.root, tabPage(ctx, t.root, [ctx](const RouteState &) -> QWidget * {
                                            return new notifications::NotificationsPage(*ctx);
                                        })));
            break;
        case ShellTabs::magacin:
            // Uses shellPage and not tabPage, because buildMagacin installs the back rule itself
            // when there is a store; tabPage would add a second guard on the holder and put one on
            // the no-store page too.
            shell.push_back(Route::page(t.root, shellPage(ctx, [ctx](const RouteState &state) -> QWidget * {
                                            return detail::buildMagacin(*ctx, state);
                                        })));
            break;
        default: shell.push_back(Route::page(t.root, tabPage(ctx, t.root, placeholder(ctx, t.pageName)))); break;
        }
    }
    // From here on the routes are not tabs: they share the shell's navigator with the tabs but get
    // no rule here that leads back to home.
    shell.push_back(Route::page(settings::kEmployeeAvailabilityLocation,
                                shellPage(ctx, [ctx](const RouteState &state) -> QWidget * {
                                    return settings::buildEmployeeAvailabilityRoute(*ctx, state);
                                })));
    shell.push_back(
        Route::page(settings::kBusinessClosedDaysLocation, shellPage(ctx, [ctx](const RouteState &state) -> QWidget * {
                        return settings::buildBusinessClosedDaysRoute(*ctx, state);
                    })));
    shell.push_back(
        Route::page(QStringLiteral("/settings/employees"), shellPage(ctx, [ctx](const RouteState &state) -> QWidget * {
                        return detail::buildEmployeesScreen(*ctx, state);
                    })));
    shell.push_back(
        Route::page(QStringLiteral("/settings/calendar-view"), shellPage(ctx, [ctx](const RouteState &) -> QWidget * {
                        return new settings::CalendarViewSettingsPage(*ctx);
                    })));
    for (const auto &[location, screen] :
         {std::pair{QStringLiteral("/settings/services"), QStringLiteral("ServicesScreen")},
          std::pair{QStringLiteral("/settings/equipment"), QStringLiteral("EquipmentScreen")},
          std::pair{QStringLiteral("/settings/inventory"), QStringLiteral("InventoryScreen")},
          std::pair{QStringLiteral("/settings/health-card"), QStringLiteral("HealthCardSettingsScreen")}}) {
        // The builder needs its own copy, since the list of pairs ends with the loop while the
        // route lives on. Before C++20 a lambda could not capture a structured binding directly,
        // hence the named variable.
        const QString name = screen;
        shell.push_back(Route::page(location, shellPage(ctx, [ctx, name](const RouteState &state) -> QWidget * {
                                        return detail::buildCatalogScreen(*ctx, name, state);
                                    })));
    }

    // Login and register stay outside the shell route, so BaseShell is not built around them for a
    // user who is not let in.
    std::vector<Route> table;
    table.push_back(
        Route::page(QStringLiteral("/login"),
                    rootPage(ctx, [ctx](const RouteState &) -> QWidget * { return new auth::LoginPage(*ctx); }), {},
                    QStringLiteral("login")));
    table.push_back(
        Route::page(QStringLiteral("/register"),
                    rootPage(ctx, [ctx](const RouteState &) -> QWidget * { return new auth::RegisterPage(*ctx); }), {},
                    QStringLiteral("register")));
    table.push_back(Route::shell(
        shellNavigator,
        [ctx](const RouteState &, Navigator *navigator) -> QWidget * { return new shell::BaseShell(*ctx, navigator); },
        std::move(shell)));
    return table;
}

// Sign-in pages are recognised by prefix. An allowed user heading for "/login" goes to the home
// root, while "/calendar" passes; in any other state "/calendar" becomes "/login" and "/register"
// stays. Since "/login" is itself a sign-in page, asking again for that target gives no further
// redirect, so no loop arises.
std::optional<QString> AppRouter::redirect(core::OwnerState state, const QString &location) {
    const bool signInPage =
        location.startsWith(QLatin1String("/login")) || location.startsWith(QLatin1String("/register"));
    if (state == core::OwnerState::allowed)
        return signInPage ? std::optional<QString>(shell::ShellTabs::rootOf(shell::ShellTabs::home)) : std::nullopt;
    if (signInPage) return std::nullopt;
    return QStringLiteral("/login");
}

platform::Router *AppRouter::create(core::AppContext &context, QObject *owner) {
    if (context.hasRouter()) return &context.router();
    // The start is "/login" whatever the session's state; by the redirect set below, an allowed
    // session is sent on to the home root and any other stays.
    auto *router = new platform::Router(routes(context), QStringLiteral("/login"), owner);
    // A QPointer becomes null when the session is destroyed, so a redirect asked for after that
    // sees signedOut and answers "/login" instead of reading a dead object.
    QPointer<core::OwnerSession> watched(&context.session());
    router->setRedirect([watched](const RouteState &target) -> std::optional<QString> {
        const core::OwnerState state = watched ? watched->state() : core::OwnerState::signedOut;
        return redirect(state, target.location);
    });
    router->setRefreshListenable(&context.session());
    // Set last, so that code which finds hasRouter() true gets a router that already has its
    // redirect and follows the session.
    context.setRouter(router);
    return router;
}

void AppRouter::popNavigatorStack(platform::Router &router, const QString &navigatorName) {
    router.popNavigatorToFirst(navigatorName);
}

void AppRouter::closeTransientUi(platform::Router &router) {
    router.closeTransientUi({calendarShellNavigator, shellNavigator, rootNavigator});
}

bool AppRouter::handleDeeplink(core::AppContext &context, const QString &link) {
    // The link is judged before the interface is touched: on a problem this returns false and
    // leaves open dialogs and the current page as they were.
    const ReservationFocusLink parsed = ReservationFocusLink::parse(link);
    switch (parsed.problem) {
    case ReservationFocusLink::Problem::None: break;
    case ReservationFocusLink::Problem::ParseError:
        qDebug().noquote() << QStringLiteral("handleDeeplink parse error: ") + parsed.error;
        return false;
    case ReservationFocusLink::Problem::OtherScheme:
    case ReservationFocusLink::Problem::OtherHost: return false;
    case ReservationFocusLink::Problem::MissingParams:
        qDebug().noquote() << QStringLiteral("Deeplink missing params: ") + link;
        return false;
    case ReservationFocusLink::Problem::UnsafeParams:
        qDebug().noquote() << QStringLiteral("Deeplink refused params: ") + link;
        return false;
    }
    if (!context.hasRouter()) return false;  // nothing could be opened yet
    platform::Router *router = &context.router();
    closeTransientUi(*router);
    if (parsed.kind == ReservationFocusLink::Kind::Details) {
        // Encoding keeps the id a single segment of the location: "a/b" becomes "a%2Fb", which
        // still fits ":docId", where a bare slash would split it in two. The encoded form is plain
        // ASCII, so fromLatin1 loses nothing.
        const QString id = QString::fromLatin1(QUrl::toPercentEncoding(parsed.reservationDocId));
        router->go(QStringLiteral("/calendar/reservation/") + id,
                   {{QStringLiteral("citySlugCollection"), parsed.business.cityCollection()},
                    {QStringLiteral("businessId"), parsed.business.businessId()}});
        return true;
    }
    router->go(QStringLiteral("/calendar"));
    const notifications::OwnerDesktopReservationFocusTarget target{parsed.business, parsed.reservationDocId,
                                                                   parsed.startAt};
    // The bus must have been provided to the context by now, which AppServices::provideAppState()
    // does.
    notifications::OwnerDesktopReservationFocusBus *bus =
        &context.get<notifications::OwnerDesktopReservationFocusBus>();
    // Emitting after the navigation gives the calendar page opened by go() the chance to exist
    // before the target arrives. The closure copies the target, because the local may be gone by
    // then, and holds the bus by pointer, so the bus must live until the navigation is done.
    router->afterNavigation([bus, target] { bus->emitTarget(target); });
    return true;
}

}  // namespace app
