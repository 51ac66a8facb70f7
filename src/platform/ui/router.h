#pragma once

#include "platform/ui/change_notifier.h"
#include "platform/ui/route_state.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

class Completion;
class Navigator;

using PageBuilder = std::function<QWidget *(const RouteState &)>;
// A shell's page frames the navigator of the pages inside it (it places `navigator` in its own
// layout). The shell's page is made once and stays while the location stays inside the shell;
// it follows the location through Router::locationChanged.
using ShellBuilder = std::function<QWidget *(const RouteState &, Navigator *navigator)>;

// One entry of the route table.
struct Route {
    enum class Kind { Page, Shell };
    Kind kind = Kind::Page;
    // Page: its path pattern, absolute ("/home") or relative to the page it is nested in
    // ("overview" under "/calendar"); ":name" segments are path parameters.
    QString path;
    QString name;
    PageBuilder builder;
    ShellBuilder shellBuilder;
    // Shell: the name of the navigator inside it ("shell"). Page: the name of an outer navigator
    // to show the page in instead of the innermost one ("" = the innermost).
    QString navigator;
    // Page: pages nested under it, shown above it in the same navigator. Shell: its pages.
    std::vector<Route> routes;

    static Route page(const QString &path, PageBuilder builder, std::vector<Route> nested = {},
                      const QString &name = {});
    static Route shell(const QString &navigatorName, ShellBuilder builder, std::vector<Route> routes);
    Route &named(const QString &routeName) {
        name = routeName;
        return *this;
    }
    Route &inNavigator(const QString &navigatorName) {
        navigator = navigatorName;
        return *this;
    }
};

// The application's navigation: a route table of pages and shells, one navigator per shell
// (besides the root one), and the current location.
//
// - go() replaces the page stack with the pages of the location (pages and shells that stay the
//   same are kept, state and all); push() puts the location's page on top of the current stack;
//   pop() takes the top page off (the innermost navigator that can pop).
// - The redirect runs before every navigation and whenever the refresh notifier notifies.
// - A location no route matches shows the error page.
// - view() is the router's output, wrapped once by the output wrapper (for gates around every
//   page); the first navigation happens when view() is first asked for.
// - Back requests (Escape, the mouse's back button, Alt+Left) in the view's window are offered
//   to the page guards (BackGuard) innermost first, and pop() when none takes them.
class Router : public QObject {
    Q_OBJECT
public:
    using Redirect = std::function<std::optional<QString>(const RouteState &target)>;

    explicit Router(std::vector<Route> routes, const QString &initialLocation, QObject *parent = nullptr);
    ~Router() override;

    void setRedirect(Redirect redirect);
    // The redirect runs again (on the current location) whenever `notifier` notifies.
    void setRefreshListenable(ChangeNotifier *notifier);
    void setErrorBuilder(PageBuilder builder);
    // Wraps the whole output once: `wrap` gets the root navigator and returns what view() shows.
    void setOutputWrapper(std::function<QWidget *(QWidget *output)> wrap);

    // The router's output (made on the first call, which also navigates to the initial location).
    // It belongs to whoever places it (a window); the router never deletes it.
    QWidget *view();

    void go(const QString &location, const QVariantMap &extra = {});
    void goNamed(const QString &name, const QMap<QString, QString> &params = {},
                 const QMap<QString, QString> &query = {}, const QVariantMap &extra = {});
    void push(const QString &location, const QVariantMap &extra = {});
    // push() and wait for the page to be popped: the value it was popped with.
    QCoro::Task<QVariant> pushForResult(const QString &location, const QVariantMap &extra = {});
    bool canPop() const;
    void pop(const QVariant &result = {});

    // The current location (path and query) and what the route table made of it.
    QString location() const { return m_state.location; }
    RouteState state() const { return m_state; }
    // A location of a named route, or "" when the name or a parameter is missing.
    QString namedLocation(const QString &name, const QMap<QString, QString> &params = {},
                          const QMap<QString, QString> &query = {}) const;

    // The navigator of that name while its shell is in the page stacks ("root" is the
    // outermost); null otherwise.
    Navigator *navigator(const QString &name) const;
    // Pops that navigator down to its first page (nothing when it does not exist).
    void popNavigatorToFirst(const QString &name);
    // Removes the focus, closes pop-up menus, sheets and dialogs (newest first), then pops the
    // named navigators, in the order given, down to their first pages.
    void closeTransientUi(const QStringList &navigatorsInOrder);

    // Runs `callback` once, after the current navigation (or the next, while none is running) is
    // built and shown: for work that needs the new page on screen.
    void afterNavigation(std::function<void()> callback);

signals:
    void locationChanged(const QString &location);

private:
    friend class Navigator;
    struct Node;
    struct Nav;
    struct Match {
        const Route *route = nullptr;
        RouteState state;
    };
    struct Resolved {
        std::vector<Match> chain;  // shells and pages, outermost first
        RouteState leaf;
    };
    enum class Mode { Go, Push };

    void navigate(const QString &location, const QVariantMap &extra, Mode mode, Completion *done = nullptr);
    Resolved resolve(const QString &location, const QVariantMap &extra) const;
    bool matchRoutes(const std::vector<Route> &routes, const QStringList &segments, const QString &parentPath,
                     std::vector<Match> &chain, RouteState &state) const;
    void runRedirectOnRefresh();

    std::unique_ptr<Nav> buildForGo(const Resolved &resolved, Nav *old);
    void appendForPush(const Resolved &resolved, Completion *done);
    QWidget *buildPage(const Route *route, const RouteState &state);
    Navigator *makeNavigator(const QString &name);
    void render(Nav *nav, const QHash<QWidget *, QVariant> &results = {});
    void updateState();
    Nav *navOf(const Navigator *navigator, Nav *from) const;
    Nav *navNamed(const QString &name) const;
    std::vector<Nav *> visiblePath() const;

    void pushPageless(Navigator *navigator, QWidget *page, Completion *done);
    void replaceTopPageless(Navigator *navigator, QWidget *page, Completion *done, const QVariant &result);
    // Pushes, or puts in the place of the top page when `replacedWith` (its push's result) is given.
    void placePageless(Navigator *navigator, QWidget *page, Completion *done,
                       const std::optional<QVariant> &replacedWith);
    bool popNavigator(Navigator *navigator, const QVariant &result);
    void flushAfterNavigation();

    std::vector<Route> m_routes;
    QString m_initialLocation;
    Redirect m_redirect;
    PageBuilder m_errorBuilder;
    std::function<QWidget *(QWidget *)> m_wrap;
    QPointer<ChangeNotifier> m_refresh;
    QMetaObject::Connection m_refreshConnection;

    std::unique_ptr<Nav> m_root;
    QPointer<QWidget> m_view;
    RouteState m_state;

    bool m_navigating = false;
    struct Pending {
        QString location;
        QVariantMap extra;
        Mode mode;
        QPointer<Completion> done;
    };
    std::vector<Pending> m_pending;
    std::vector<std::function<void()>> m_afterNavigation;
    bool m_afterScheduled = false;
};

}  // namespace platform
