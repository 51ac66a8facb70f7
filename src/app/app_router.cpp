#include "app/app_router.h"

#include "app/reservation_focus_link.h"
#include "core/auth/owner_session.h"
#include "features/auth/login_page.h"
#include "features/auth/register_page.h"
#include "features/calendar/calendar_router_page.h"
#include "features/calendar/slots/calendar_flow_scope.h"
#include "features/notifications/owner_desktop_reservation_focus_bus.h"
#include "features/shell/back_guards.h"
#include "features/shell/base_shell.h"
#include "features/shell/keyed_page.h"
#include "features/shell/shell_locations.h"
#include "l10n/app_localizations.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/app_scope.h"
#include "platform/ui/navigator.h"
#include "platform/ui/placeholder_page.h"
#include "platform/ui/router.h"
#include "shared/base/business_path.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace app {

using platform::Navigator;
using platform::PageBuilder;
using platform::Route;
using platform::RouteState;

namespace {

QPointer<platform::Router> &theRouter() {
    static QPointer<platform::Router> router;
    return router;
}

using Builder = std::function<QWidget *(const RouteState &)>;

// Pages inside the shell are made anew when the content key changes.
PageBuilder shellPage(Builder build) {
    return [build = std::move(build)](const RouteState &state) -> QWidget * {
        return new shell::KeyedPage(state, build, shell::KeyedPage::Key::Shell);
    };
}

PageBuilder rootPage(Builder build) {
    return [build = std::move(build)](const RouteState &state) -> QWidget * {
        return new shell::KeyedPage(state, build, shell::KeyedPage::Key::LanguageOnly);
    };
}

Builder tab(const QString &root, Builder page) {
    return [root, page = std::move(page)](const RouteState &state) -> QWidget * {
        return new shell::detail::TabBackToHomeGuard(page(state), root);
    };
}

std::shared_ptr<const l10n::AppLocalizations> l10nOrBosnian() {
    if (auto l10n = l10n::AppLocalizations::of(nullptr)) return l10n;
    return std::make_shared<l10n::AppLocalizationsBs>();
}

QWidget *placeholderPage(const QString &name, const QStringList &details = {}) {
    const auto language = l10nOrBosnian()->isEnglish() ? platform::PlaceholderPage::NoteLanguage::English
                                                       : platform::PlaceholderPage::NoteLanguage::Bosnian;
    return new platform::PlaceholderPage(name, details, language);
}

Builder placeholder(const QString &name) {
    return [name](const RouteState &) -> QWidget * { return placeholderPage(name); };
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

QString extraText(const RouteState &state, const QString &key) { return state.extra.value(key).toString(); }

core::OwnerSession *sessionInScope() {
    platform::AppScope *scope = platform::AppScope::of(nullptr);
    return scope ? scope->get<core::OwnerSession>() : nullptr;
}

}  // namespace

namespace detail {

QWidget *buildReservationsOverview(const RouteState &state) {
    const QString city = extraText(state, QStringLiteral("citySlugCollection"));
    const QString business = extraText(state, QStringLiteral("businessId"));
    if (!city.isEmpty() && !business.isEmpty())
        return placeholderPage(QStringLiteral("ReservationsOverviewPage"), {city, business});
    const auto l10n = l10nOrBosnian();
    return messagePage(QStringLiteral("missingRouteArguments"),
                       l10n->text(QStringLiteral("Pregled"), QStringLiteral("Overview")),
                       l10n->text(QStringLiteral("Nedostaje citySlugCollection/businessId (state.extra)."),
                                  QStringLiteral("Missing citySlugCollection/businessId (state.extra).")));
}

QWidget *buildReservationDetails(const RouteState &state) {
    const QString city = extraText(state, QStringLiteral("citySlugCollection"));
    const QString business = extraText(state, QStringLiteral("businessId"));
    const QString docId = state.param(QStringLiteral("docId"));
    if (!city.isEmpty() && !business.isEmpty())
        return placeholderPage(QStringLiteral("ReservationDetailsPage"), {city, business, docId});
    const auto l10n = l10nOrBosnian();
    return messagePage(QStringLiteral("missingRouteArguments"),
                       l10n->text(QStringLiteral("Rezervacija"), QStringLiteral("Reservation")),
                       l10n->text(QStringLiteral("Nedostaje citySlugCollection/businessId (state.extra)."),
                                  QStringLiteral("Missing citySlugCollection/businessId (state.extra).")));
}

CatalogRouteArgs catalogRouteArgs(const QString &businessPath) {
    const base::BusinessPath path = base::BusinessPath::parse(businessPath);
    return {path.businessId(), path.citySlug()};
}

QWidget *buildCatalogScreen(const QString &screen, const RouteState &state) {
    const QString path = extraText(state, QStringLiteral("businessPath"));
    if (path.isEmpty()) {
        // Every caller passes the store's path; a page opened without it names what is missing
        // rather than show some other business's catalog.
        const auto l10n = l10nOrBosnian();
        return messagePage(QStringLiteral("missingRouteArguments"), l10n->text(QStringLiteral("Katalog"), QStringLiteral("Catalog")),
                           l10n->text(QStringLiteral("Nedostaje businessPath (state.extra)."),
                                      QStringLiteral("Missing businessPath (state.extra).")));
    }
    const CatalogRouteArgs args = catalogRouteArgs(path);
    return placeholderPage(screen, {args.citySlug, args.businessId});
}

QWidget *buildMagacin(const RouteState &) {
    std::optional<core::StoreContext> store;
    if (core::OwnerSession *session = sessionInScope()) {
        store = session->selectedStore();
        if (!store && session->access()) {
            try {
                const QList<core::StoreContext> stores = session->access()->stores();
                if (!stores.isEmpty()) store = stores.first();
            } catch (const std::exception &) {
            }
        }
    }
    const shell::ShellTab &magacin = shell::ShellTabs::at(shell::ShellTabs::magacin);
    if (store)
        return new shell::detail::TabBackToHomeGuard(placeholderPage(magacin.pageName, {store->businessPath}), magacin.root);
    return centredTextPage(QStringLiteral("magacinNoStorePage"), QStringLiteral("Nije pronađena aktivna radnja za prodaju."));
}

}  // namespace detail

std::vector<Route> AppRouter::routes() {
    using shell::ShellTab;
    using shell::ShellTabs;
    const QString calendarRoot = ShellTabs::rootOf(ShellTabs::calendar);
    std::vector<Route> calendar;
    calendar.push_back(Route::page(calendarRoot, shellPage(tab(calendarRoot, [](const RouteState &) -> QWidget * {
                                       return new calendar::CalendarRouterPage;
                                   }))));
    calendar.push_back(Route::page(calendarRoot + QStringLiteral("/overview"), shellPage(detail::buildReservationsOverview)));
    calendar.push_back(Route::page(calendarRoot + QStringLiteral("/reservation/:docId"),
                                   shellPage(detail::buildReservationDetails)));

    // One route per tab of the shell; the tabs whose screens are not built yet show their page's
    // placeholder under the tab's back rule.
    std::vector<Route> shell;
    for (const ShellTab &t : ShellTabs::all()) {
        switch (t.index) {
        case ShellTabs::home: {
            const QString page = t.pageName;
            shell.push_back(Route::page(t.root, shellPage([page](const RouteState &) -> QWidget * {
                                            return new shell::detail::HomeDoubleBackExitGuard(placeholderPage(page));
                                        })));
            break;
        }
        case ShellTabs::calendar:
            shell.push_back(Route::shell(
                calendarShellNavigator,
                [](const RouteState &, Navigator *navigator) -> QWidget * { return new calendar::CalendarFlowScope(navigator); },
                std::move(calendar)));
            break;
        case ShellTabs::magacin:
            shell.push_back(Route::page(t.root, shellPage(detail::buildMagacin)));
            break;
        default:
            shell.push_back(Route::page(t.root, shellPage(tab(t.root, placeholder(t.pageName)))));
            break;
        }
    }
    shell.push_back(Route::page(QStringLiteral("/settings/calendar-view"),
                                shellPage(placeholder(QStringLiteral("CalendarViewSettingsPage")))));
    for (const auto &[location, screen] :
         {std::pair{QStringLiteral("/settings/services"), QStringLiteral("ServicesScreen")},
          std::pair{QStringLiteral("/settings/equipment"), QStringLiteral("EquipmentScreen")},
          std::pair{QStringLiteral("/settings/inventory"), QStringLiteral("InventoryScreen")}}) {
        const QString name = screen;
        shell.push_back(Route::page(location, shellPage([name](const RouteState &state) -> QWidget * {
                                        return detail::buildCatalogScreen(name, state);
                                    })));
    }

    std::vector<Route> table;
    table.push_back(Route::page(QStringLiteral("/login"), rootPage([](const RouteState &) -> QWidget * { return new auth::LoginPage; }),
                                {}, QStringLiteral("login")));
    table.push_back(Route::page(QStringLiteral("/register"),
                                rootPage([](const RouteState &) -> QWidget * { return new auth::RegisterPage; }), {},
                                QStringLiteral("register")));
    table.push_back(Route::shell(
        shellNavigator, [](const RouteState &, Navigator *navigator) -> QWidget * { return new shell::BaseShell(navigator); },
        std::move(shell)));
    return table;
}

std::optional<QString> AppRouter::redirect(core::OwnerState state, const QString &location) {
    const bool signInPage = location.startsWith(QLatin1String("/login")) || location.startsWith(QLatin1String("/register"));
    if (state == core::OwnerState::allowed)
        return signInPage ? std::optional<QString>(shell::ShellTabs::rootOf(shell::ShellTabs::home)) : std::nullopt;
    if (signInPage) return std::nullopt;
    return QStringLiteral("/login");
}

platform::Router *AppRouter::create(core::OwnerSession *session) {
    if (theRouter()) return theRouter();
    auto *router = new platform::Router(routes(), QStringLiteral("/login"), QCoreApplication::instance());
    QPointer<core::OwnerSession> watched(session);
    router->setRedirect([watched](const RouteState &target) -> std::optional<QString> {
        const core::OwnerState state = watched ? watched->state() : core::OwnerState::signedOut;
        return redirect(state, target.location);
    });
    router->setRefreshListenable(session);
    theRouter() = router;
    return router;
}

platform::Router *AppRouter::router() { return theRouter(); }

void AppRouter::resetForTesting() {
    delete theRouter().data();
    theRouter() = nullptr;
}

void AppRouter::_popNavigatorStack(const QString &navigatorName) {
    if (platform::Router *router = theRouter()) router->popNavigatorToFirst(navigatorName);
}

void AppRouter::_closeTransientUi() {
    if (platform::Router *router = theRouter())
        router->closeTransientUi({calendarShellNavigator, shellNavigator, rootNavigator});
}

bool AppRouter::handleDeeplink(const QString &link) {
    const ReservationFocusLink parsed = ReservationFocusLink::parse(link);
    switch (parsed.problem) {
    case ReservationFocusLink::Problem::None:
        break;
    case ReservationFocusLink::Problem::ParseError:
        qDebug().noquote() << QStringLiteral("handleDeeplink parse error: ") + parsed.error;
        return false;
    case ReservationFocusLink::Problem::OtherScheme:
    case ReservationFocusLink::Problem::OtherHost:
        return false;
    case ReservationFocusLink::Problem::MissingParams:
        qDebug().noquote() << QStringLiteral("Deeplink missing params: ") + link;
        return false;
    case ReservationFocusLink::Problem::UnsafeParams:
        qDebug().noquote() << QStringLiteral("Deeplink refused params: ") + link;
        return false;
    }
    platform::Router *router = theRouter();
    if (!router) return false;  // nothing could be opened yet
    _closeTransientUi();
    if (parsed.kind == ReservationFocusLink::Kind::Details) {
        const QString id = QString::fromLatin1(QUrl::toPercentEncoding(parsed.reservationDocId));
        router->go(QStringLiteral("/calendar/reservation/") + id,
                   {{QStringLiteral("citySlugCollection"), parsed.cityCollection},
                    {QStringLiteral("businessId"), parsed.businessId}});
        return true;
    }
    router->go(QStringLiteral("/calendar"));
    const notifications::OwnerDesktopReservationFocusTarget target{parsed.cityCollection, parsed.businessId,
                                                          parsed.reservationDocId, parsed.startAt};
    router->afterNavigation([target] { notifications::OwnerDesktopReservationFocusBus::emit_(target); });
    return true;
}

}  // namespace app
