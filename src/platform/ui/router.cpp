/*
 * Turns locations into a tree of page stacks and shows it through Navigator widgets. A location is
 * resolved against the route table, with redirects followed, into a chain of routes from the
 * outermost inwards; a go builds a new tree from that chain and takes over the widgets that still
 * fit, while a push adds to the tree on screen. The tree under m_root is the model: methods change
 * it first, then render() hands the widgets to the navigators and updateState() derives the
 * current location from the top pages. Navigations asked for before view() or during another
 * navigation wait in m_pending.
 */
#include "platform/ui/router.h"

#include "platform/ui/back_guard.h"
#include "platform/ui/completion.h"
#include "platform/ui/navigator.h"
#include "platform/ui/transient_ui.h"

#include <QtCore/QTimer>
#include <QtCore/QUrlQuery>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <exception>

namespace platform {

namespace {

// resolve() follows four redirects at most; a fifth ends in the error page.
constexpr int kRedirectLimit = 5;

QWidget *defaultErrorPage(const RouteState &state) {
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("routerErrorPage"));
    auto *layout = new QVBoxLayout(page);
    auto *title = new QLabel(QStringLiteral("Stranica nije pronađena"));
    title->setProperty("zdRole", QStringLiteral("title"));
    auto *detail = new QLabel(state.error.isEmpty() ? state.location : state.error);
    detail->setProperty("zdRole", QStringLiteral("subtitle"));
    detail->setObjectName(QStringLiteral("routerErrorText"));
    detail->setTextInteractionFlags(Qt::TextSelectableByMouse);
    for (QLabel *l : {title, detail}) {
        l->setAlignment(Qt::AlignCenter);
        l->setWordWrap(true);
    }
    layout->addStretch();
    layout->addWidget(title);
    layout->addWidget(detail);
    layout->addStretch();
    return page;
}

}  // namespace

// One entry in a navigator's stack. The widget is held weakly, so it can turn null while the node
// is still in the tree; code that uses it has to check.
struct Router::Node {
    const Route *route = nullptr;  // null: a page pushed without a route
    RouteState state;
    QPointer<QWidget> widget;
    bool pushed = false;         // came from push(): go() never reuses it
    std::unique_ptr<Nav> child;  // a shell's navigator
    QPointer<Completion> completion;
};

// A navigator's stack, with the bottom page first and the visible one at back(). A go replaces the
// whole tree of these, so a raw Nav pointer must not be kept across navigations.
struct Router::Nav {
    QString name;
    QPointer<Navigator> widget;
    std::vector<std::unique_ptr<Node>> pages;
};

Route Route::page(const QString &path, PageBuilder builder, std::vector<Route> nested, const QString &name) {
    Route r;
    r.kind = Kind::Page;
    r.path = path;
    r.builder = std::move(builder);
    r.routes = std::move(nested);
    r.name = name;
    return r;
}

Route Route::shell(const QString &navigatorName, ShellBuilder builder, std::vector<Route> routes) {
    Route r;
    r.kind = Kind::Shell;
    // On a shell this names the navigator it brings along; on a page the same field picks the
    // navigator the page goes to.
    r.navigator = navigatorName;
    r.shellBuilder = std::move(builder);
    r.routes = std::move(routes);
    return r;
}

// Nothing is resolved or built yet: the initial location waits until view() is first called.
Router::Router(std::vector<Route> routes, const QString &initialLocation, QObject *parent)
    : QObject(parent), m_routes(std::move(routes)), m_initialLocation(initialLocation) {
    m_errorBuilder = defaultErrorPage;
}

// The fallback registered in view() captures `this`, so it must not outlive the router.
Router::~Router() { BackRequests::removeFallback(this); }

void Router::setRedirect(Redirect redirect) { m_redirect = std::move(redirect); }

void Router::setRefreshListenable(ChangeNotifier *notifier) {
    // Drops the earlier notifier, so that one at most triggers redirects; null just detaches.
    if (m_refreshConnection) disconnect(m_refreshConnection);
    m_refresh = notifier;
    if (notifier)
        m_refreshConnection = connect(notifier, &ChangeNotifier::changed, this, &Router::runRedirectOnRefresh);
}

// An empty builder restores the default, which is why buildPage() can call m_errorBuilder without
// a check.
void Router::setErrorBuilder(PageBuilder builder) { m_errorBuilder = builder ? std::move(builder) : defaultErrorPage; }

// Read once, when view() first builds the widget; a wrapper set later has no effect on that
// widget.
void Router::setOutputWrapper(std::function<QWidget *(QWidget *)> wrap) { m_wrap = std::move(wrap); }

// The first call builds the root navigator and runs the waiting navigations; later calls return
// the same widget while it lives.
QWidget *Router::view() {
    if (m_view) return m_view;
    m_root = std::make_unique<Nav>();
    m_root->name = QStringLiteral("root");
    m_root->widget = makeNavigator(m_root->name);
    QWidget *out = m_wrap ? m_wrap(m_root->widget) : m_root->widget.data();
    if (!out) out = m_root->widget;
    // Must be set before the navigate() calls below, which would otherwise go back into the queue.
    m_view = out;
    BackRequests::addFallback(this, [this](QWidget *window) {
        if (!m_view || m_view->window() != window || !canPop()) return false;
        pop();
        return true;
    });
    // Navigations asked for before the view existed run now, else the initial location.
    std::vector<Pending> pending;
    // Taken out of the member first, because navigate() drains m_pending itself. If the queue
    // starts with a go, the initial location is skipped; if it starts with a push of "/a", the
    // initial location is opened first and "/a" goes above it.
    pending.swap(m_pending);
    if (pending.empty() || pending.front().mode != Mode::Go) navigate(m_initialLocation, {}, Mode::Go);
    for (Pending &p : pending) navigate(p.location, p.extra, p.mode, p.done);
    return m_view;
}

void Router::go(const QString &location, const QVariantMap &extra) { navigate(location, extra, Mode::Go); }

void Router::goNamed(const QString &name, const QMap<QString, QString> &params, const QMap<QString, QString> &query,
                     const QVariantMap &extra) {
    const QString loc = namedLocation(name, params, query);
    // Empty for an unknown name and for a missing path parameter alike; the current page then
    // stays.
    if (loc.isEmpty()) {
        qWarning().noquote() << "Router: no route named" << name << "with parameters" << params;
        return;
    }
    go(loc, extra);
}

void Router::push(const QString &location, const QVariantMap &extra) { navigate(location, extra, Mode::Push); }

// The completion travels with the navigation to the pushed page's node, even through the pending
// queue. When the location matches no route, navigate() finishes it, so the caller does not wait
// for a page that was never pushed.
QCoro::Task<QVariant> Router::pushForResult(const QString &location, const QVariantMap &extra) {
    QPointer<Completion> done = Completion::create();
    navigate(location, extra, Mode::Push, done);
    return awaitCompletion(done);
}

// Follows the top page of each navigator inwards from the root. With a shell on top of the root,
// the result is the root followed by the shell's navigator; navigators under covered pages are
// left out.
std::vector<Router::Nav *> Router::visiblePath() const {
    std::vector<Nav *> path;
    for (Nav *nav = m_root.get(); nav;) {
        path.push_back(nav);
        if (nav->pages.empty()) break;
        Node *top = nav->pages.back().get();
        nav = top->child.get();
    }
    return path;
}

// A navigator keeps its last page, so it takes two pages in one of the visible navigators.
bool Router::canPop() const {
    for (Nav *nav : visiblePath())
        if (nav->pages.size() >= 2) return true;
    return false;
}

// Starts at the innermost navigator. If a shell's own stack is down to one page but the root holds
// a page below the shell, the root pops the shell as a whole.
void Router::pop(const QVariant &result) {
    const std::vector<Nav *> path = visiblePath();
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        if ((*it)->pages.size() >= 2) {
            popNavigator((*it)->widget, result);
            return;
        }
    }
    qWarning("Router: nothing to pop");
}

// Searches the route table depth first and joins the paths on the way down. An empty result means
// that the name is unknown or that a parameter has no value.
QString Router::namedLocation(const QString &name, const QMap<QString, QString> &params,
                              const QMap<QString, QString> &query) const {
    std::function<QString(const std::vector<Route> &, const QString &)> find = [&](const std::vector<Route> &routes,
                                                                                   const QString &parent) -> QString {
        for (const Route &r : routes) {
            // A shell adds nothing to the path, so its routes join onto the shell's own parent.
            const QString full = r.kind == Route::Kind::Page ? RoutePattern::join(parent, r.path) : parent;
            if (r.kind == Route::Kind::Page && r.name == name)
                return RoutePattern(full).build(params).value_or(QString());
            const QString nested = find(r.routes, full);
            if (!nested.isEmpty()) return nested;
        }
        return {};
    };
    QString loc = find(m_routes, QStringLiteral("/"));
    if (loc.isEmpty() || query.isEmpty()) return loc;
    QUrlQuery q;
    for (auto it = query.cbegin(); it != query.cend(); ++it) q.addQueryItem(it.key(), it.value());
    return loc + u'?' + q.toString(QUrl::FullyEncoded);
}

Navigator *Router::navigator(const QString &name) const {
    Nav *nav = navNamed(name);
    return nav ? nav->widget.data() : nullptr;
}

Router::Nav *Router::navNamed(const QString &name) const {
    // Anywhere in the stacks: a nested navigator under a page pushed above its shell still
    // holds pages.
    std::function<Nav *(Nav *)> find = [&](Nav *nav) -> Nav * {
        if (!nav) return nullptr;
        if (nav->name == name) return nav;
        // Upper pages come first, so if two navigators share a name, the one nearer the top is
        // found.
        for (auto it = nav->pages.rbegin(); it != nav->pages.rend(); ++it)
            if (Nav *found = find((*it)->child.get())) return found;
        return nullptr;
    };
    return find(m_root.get());
}

// Takes the upper pages off the model one by one and renders once at the end. Callers waiting for
// those pages get a completion without a value.
void Router::popNavigatorToFirst(const QString &name) {
    Nav *nav = navNamed(name);
    if (!nav || nav->pages.size() < 2) return;
    while (nav->pages.size() > 1) {
        std::unique_ptr<Node> top = std::move(nav->pages.back());
        nav->pages.pop_back();
        if (top->completion) top->completion->finish();
    }
    render(nav);
    updateState();
}

void Router::closeTransientUi(const QStringList &navigatorsInOrder) {
    // The qualifier selects the namespace function; the bare name would find this method instead.
    platform::closeTransientUi();
    for (const QString &name : navigatorsInOrder) popNavigatorToFirst(name);
}

// During a navigation the callback just waits, and navigate() flushes the list when its queue is
// empty.
void Router::afterNavigation(std::function<void()> callback) {
    m_afterNavigation.push_back(std::move(callback));
    if (!m_navigating) flushAfterNavigation();
}

void Router::flushAfterNavigation() {
    // One timer serves all callbacks collected until it fires.
    if (m_afterScheduled || m_afterNavigation.empty()) return;
    m_afterScheduled = true;
    // The next turn of the event loop: the new page has been laid out and shown by then.
    QTimer::singleShot(0, this, [this] {
        // Reset before the callbacks run, and the list is swapped out, so a callback that
        // registers another one gets a fresh timer and does not change the vector being walked.
        m_afterScheduled = false;
        std::vector<std::function<void()>> callbacks;
        callbacks.swap(m_afterNavigation);
        for (auto &cb : callbacks) cb();
    });
}

// ---------------------------------------------------------------------------------------------
// Matching

bool Router::matchRoutes(const std::vector<Route> &routes, const QStringList &segments, const QString &parentPath,
                         std::vector<Match> &chain, RouteState &state) const {
    // Depth-first search in table order: the first route that leads to a full match wins, so with
    // ":id" listed before "new" the segment "new" is taken as an id. `chain` grows on the way down
    // and is popped back after a dead end; `state` is written only on success.
    for (const Route &r : routes) {
        if (r.kind == Route::Kind::Shell) {
            // A shell consumes no segment. Its entry stays in the chain only if one of its routes
            // matches.
            chain.push_back({&r, {}});
            if (matchRoutes(r.routes, segments, parentPath, chain, state)) return true;
            chain.pop_back();
            continue;
        }
        // The joined pattern is tested from the first segment again, not against the rest of the
        // path, so the parent's parameters are simply read once more.
        const QString full = RoutePattern::join(parentPath, r.path);
        const RoutePattern pattern(full);
        QMap<QString, QString> params = state.pathParameters;
        if (!pattern.matchPrefix(segments, params)) continue;
        const int consumed = pattern.segmentCount();
        RouteState own = state;
        own.pathParameters = params;
        own.fullPath = full;
        own.name = r.name;
        // For the pattern "/docs/:id" and the path "/docs/7/edit" this is "/docs/7".
        own.matchedLocation = pattern.build(params).value_or(full);
        // Segments left over go on to the nested routes; a page whose pattern covers just part of
        // the path is no match by itself. The pattern "/" has no segments, so it is a prefix of
        // every path and can be the parent of all other pages.
        if (consumed == segments.size()) {
            own.matched = true;
            chain.push_back({&r, own});
            state = own;
            return true;
        }
        chain.push_back({&r, own});
        RouteState deeper = own;
        if (matchRoutes(r.routes, segments, full, chain, deeper)) {
            state = deeper;
            return true;
        }
        chain.pop_back();
    }
    return false;
}

// Each round parses, matches and asks the redirect, and starts over when the redirect names
// another location. `extra` is carried through unchanged. An empty chain in the result means the
// error page, with the reason in leaf.error.
Router::Resolved Router::resolve(const QString &location, const QVariantMap &extra) const {
    QString target = location;
    QStringList seen;
    for (int round = 0;; ++round) {
        const ParsedLocation parsed = parseLocation(target);
        Resolved out;
        RouteState state;
        state.location = parsed.location;
        state.path = parsed.path;
        state.queryParameters = parsed.query;
        state.extra = extra;
        const bool found =
            matchRoutes(m_routes, RoutePattern::segmentsOf(parsed.path), QStringLiteral("/"), out.chain, state);
        if (!found) {
            // The redirect below still runs for an unmatched location, so it can send the user
            // elsewhere.
            out.chain.clear();
            state.matched = false;
            state.fullPath.clear();
            state.pathParameters.clear();
            state.error = QStringLiteral("Nema stranice za lokaciju %1").arg(parsed.location);
        }
        // The page the location names gets its query and extra; the pages it is nested under
        // stand at their own location, so they stay as they are when only the inner page changes.
        for (size_t i = 0; i < out.chain.size(); ++i) {
            Match &m = out.chain[i];
            if (i + 1 == out.chain.size()) {
                m.state.location = state.location;
                m.state.path = state.path;
                m.state.queryParameters = state.queryParameters;
                m.state.extra = extra;
            } else {
                m.state.location = m.state.path = m.state.matchedLocation;
                // Makes the parent's state equal to the one it has as the target itself: the page
                // for "/docs/7" then stays when the user goes on to "/docs/7/edit" with the same
                // extra.
                m.state.matched = true;
            }
        }
        std::optional<QString> next = m_redirect ? m_redirect(state) : std::nullopt;
        if (next) {
            const QString nextLoc = parseLocation(*next).location;
            // Compared in normalised form; a redirect to the current location counts as none,
            // which lets it answer with a fixed target without looping.
            if (nextLoc != state.location) {
                seen << state.location;
                // With "/a" leading to "/b" and "/b" back to "/a", the second round finds "/a" in
                // `seen` and stops.
                if (round + 1 >= kRedirectLimit || seen.contains(nextLoc)) {
                    qWarning().noquote() << "Router: redirect loop:" << (seen << nextLoc).join(QStringLiteral(" -> "));
                    Resolved loop;
                    loop.leaf = state;
                    loop.leaf.matched = false;
                    loop.leaf.error =
                        QStringLiteral("Preusmjeravanje u krug: %1").arg(seen.join(QStringLiteral(" → ")));
                    return loop;
                }
                target = *next;
                continue;
            }
        }
        out.leaf = state;
        return out;
    }
}

// ---------------------------------------------------------------------------------------------
// Navigation

void Router::navigate(const QString &location, const QVariantMap &extra, Mode mode, Completion *done) {
    // `done` is queued along with the rest, so a delayed push still reports its result.
    if (!m_view || m_navigating) {
        // Before the view exists, or from inside a page being built: run it afterwards.
        m_pending.push_back({location, extra, mode, done});
        return;
    }
    // Page builders and locationChanged slots may call go() or push(); while this is set their
    // requests are queued and leave the stacks being built alone.
    m_navigating = true;
    const Resolved resolved = resolve(location, extra);
    // A push whose location matches nothing takes the other branch and replaces the whole stack
    // with the error page.
    if (mode == Mode::Push && !resolved.chain.empty()) {
        appendForPush(resolved, done);
    } else {
        // The old tree must live until the new one is built, since buildForGo() takes widgets and
        // completions from it. Meanwhile m_root is null, so canPop() is false inside a page
        // builder.
        std::unique_ptr<Nav> old = std::move(m_root);
        m_root = buildForGo(resolved, old.get());
        render(m_root.get());
        if (done) done->finish();  // a push that could not match goes to the error page
    }
    updateState();
    m_navigating = false;
    // Runs one queued navigation in order; the nested call takes the next, and the last one
    // flushes the callbacks.
    if (!m_pending.empty()) {
        Pending next = m_pending.front();
        m_pending.erase(m_pending.begin());
        navigate(next.location, next.extra, next.mode, next.done);
        return;
    }
    flushAfterNavigation();
}

// Resolves the current location again after the notifier changed and navigates only if the
// redirect now leads elsewhere, so pages are not rebuilt when the answer is the same.
void Router::runRedirectOnRefresh() {
    if (!m_view) return;
    if (m_navigating) return;  // the navigation under way runs the redirect itself
    const Resolved again = resolve(m_state.location, m_state.extra);
    if (again.leaf.location != m_state.location) go(again.leaf.location, m_state.extra);
}

// Returns a widget in each of its outcomes: a std::exception from the builder gives the default
// error page with its message, and a null result gives a blank page. render() would leave out a
// node without a widget.
QWidget *Router::buildPage(const Route *route, const RouteState &state) {
    QWidget *page = nullptr;
    try {
        page = route && route->builder ? route->builder(state) : m_errorBuilder(state);
    } catch (const std::exception &e) {
        qWarning().noquote() << "Router: the page for" << state.location << "failed:" << e.what();
        RouteState failed = state;
        failed.error = QString::fromUtf8(e.what());
        page = defaultErrorPage(failed);
    }
    if (!page) page = new QWidget;
    return page;
}

Navigator *Router::makeNavigator(const QString &name) {
    auto *nav = new Navigator(name);
    nav->m_router = this;
    return nav;
}

// Builds the new tree by walking the chain and comparing each position with the old tree. Going
// from "/docs/7" to "/docs/8" with the list page "/docs" below keeps the list's widget and builds
// a new detail page.
std::unique_ptr<Router::Nav> Router::buildForGo(const Resolved &resolved, Nav *old) {
    auto root = std::make_unique<Nav>();
    root->name = QStringLiteral("root");
    // The root navigator's widget is carried over, so the widget that view() returned stays in
    // use.
    root->widget = old ? old->widget.data() : makeNavigator(root->name);

    if (resolved.chain.empty()) {
        auto node = std::make_unique<Node>();
        node->state = resolved.leaf;
        node->widget = buildPage(nullptr, resolved.leaf);
        root->pages.push_back(std::move(node));
        return root;
    }

    // Walk the chain; `stack` holds the new navigators from the root inwards, `oldStack` the old
    // navigator at the same place (or null), `index` the next page position in each.
    std::vector<Nav *> stack{root.get()};
    std::vector<Nav *> oldStack{old};
    std::vector<bool> reusable{true};  // every node before this one in that navigator was reused

    auto oldAt = [](Nav *nav, size_t i) -> Node * {
        return nav && i < nav->pages.size() ? nav->pages[i].get() : nullptr;
    };

    for (const Match &m : resolved.chain) {
        // The navigator this entry goes to: the innermost, or a named outer one.
        size_t level = stack.size() - 1;
        if (m.route->kind == Route::Kind::Page && !m.route->navigator.isEmpty()) {
            // No break: of several navigators with this name the innermost wins, and without a
            // match the page stays in the innermost one.
            for (size_t i = 0; i < stack.size(); ++i)
                if (stack[i]->name == m.route->navigator) level = i;
        }
        Nav *nav = stack[level];
        Nav *oldNav = oldStack[level];
        // Kept pageless pages count as well, so the position stays in line with the old stack.
        const size_t index = nav->pages.size();
        // Once a node in this navigator has been built anew, the ones above it are too.
        Node *previous = reusable[level] ? oldAt(oldNav, index) : nullptr;

        auto node = std::make_unique<Node>();
        node->route = m.route;
        if (m.route->kind == Route::Kind::Shell) {
            node->state = resolved.leaf;
            // A shell is compared by route alone, not by state, so it keeps its widget while the
            // pages inside change. Its builder is not called again with the new state.
            const bool same = previous && previous->route == m.route && !previous->pushed && previous->widget;
            node->child = std::make_unique<Nav>();
            node->child->name = m.route->navigator;
            if (same) {
                node->widget = previous->widget;
                node->child->widget = previous->child->widget;
            } else {
                reusable[level] = false;
                // Made before the shell, because the shell's builder receives it to place in its
                // layout.
                node->child->widget = makeNavigator(m.route->navigator);
                node->widget = nullptr;  // built below, once its navigator exists
            }
            // Taken before the node is moved. The Nav is on the heap, so the pointer in `stack`
            // stays valid as `pages` grows.
            Nav *childNav = node->child.get();
            Nav *oldChild = same ? previous->child.get() : nullptr;
            if (!same) {
                try {
                    node->widget = m.route->shellBuilder ? m.route->shellBuilder(resolved.leaf, childNav->widget)
                                                         : childNav->widget.data();
                } catch (const std::exception &e) {
                    qWarning().noquote() << "Router: the shell for" << resolved.leaf.location << "failed:" << e.what();
                }
                // A shell that failed or returned null is replaced by its bare navigator, so its
                // pages still show.
                if (!node->widget) node->widget = childNav->widget.data();
            }
            nav->pages.push_back(std::move(node));
            stack.push_back(childNav);
            oldStack.push_back(oldChild);
            // Pages inside a shell can be reused only if the shell itself was.
            reusable.push_back(same);
        } else {
            node->state = m.state;
            // Unlike a shell, a page must also have an equal state: another parameter, query or
            // extra means a new widget. Pages that came from push() are built anew.
            const bool same = previous && previous->route == m.route && !previous->pushed &&
                              previous->state == m.state && previous->widget;
            if (same) {
                node->widget = previous->widget;
            } else {
                reusable[level] = false;
                node->widget = buildPage(m.route, m.state);
            }
            nav->pages.push_back(std::move(node));
            // Pages pushed without a route above a page that stays, stay with it.
            if (same && oldNav) {
                // Stops at the first page that has a route. The completion moves along, so whoever
                // waits for a kept page still gets its result.
                for (size_t i = index + 1; i < oldNav->pages.size() && !oldNav->pages[i]->route; ++i) {
                    auto kept = std::make_unique<Node>();
                    kept->widget = oldNav->pages[i]->widget;
                    kept->completion = oldNav->pages[i]->completion;
                    kept->state = oldNav->pages[i]->state;
                    nav->pages.push_back(std::move(kept));
                }
            }
        }
    }
    return root;
}

// Puts the target page on top of what is shown. With a shell on screen and a chain of shell, list
// and detail, the loop enters the shell's navigator, the list is skipped and the detail page lands
// there.
void Router::appendForPush(const Resolved &resolved, Completion *done) {
    // Descend through the shells of the chain that are already on screen.
    Nav *nav = m_root.get();
    size_t i = 0;
    for (; i < resolved.chain.size(); ++i) {
        const Match &m = resolved.chain[i];
        if (m.route->kind != Route::Kind::Shell || nav->pages.empty()) break;
        Node *top = nav->pages.back().get();
        // Only the top page counts: the same shell covered by another page does not match, and a
        // new one is made.
        if (top->route != m.route || !top->child) break;
        nav = top->child.get();
    }
    // The leaf page goes on top (with any shells it needs that are not on screen yet); pages
    // it is nested under are not stacked again.
    const Match &leaf = resolved.chain.back();
    Nav *target = nav;
    for (; i + 1 < resolved.chain.size(); ++i) {
        const Match &m = resolved.chain[i];
        if (m.route->kind != Route::Kind::Shell) continue;
        auto node = std::make_unique<Node>();
        node->route = m.route;
        node->state = resolved.leaf;
        // Marks the shell as pushed too, so a later go() builds its own instead of taking this one
        // over.
        node->pushed = true;
        node->child = std::make_unique<Nav>();
        node->child->name = m.route->navigator;
        node->child->widget = makeNavigator(m.route->navigator);
        node->widget = m.route->shellBuilder ? m.route->shellBuilder(resolved.leaf, node->child->widget)
                                             : node->child->widget.data();
        if (!node->widget) node->widget = node->child->widget.data();
        Nav *childNav = node->child.get();
        target->pages.push_back(std::move(node));
        target = childNav;
    }
    // A page that names a navigator goes there instead; one that names "root" thus covers the
    // whole shell. An unknown name leaves the target as it is.
    if (!leaf.route->navigator.isEmpty()) {
        if (Nav *named = navNamed(leaf.route->navigator)) target = named;
    }
    auto page = std::make_unique<Node>();
    page->route = leaf.route;
    page->state = leaf.state;
    page->pushed = true;
    page->completion = done;
    page->widget = buildPage(leaf.route, leaf.state);
    target->pages.push_back(std::move(page));
    render(m_root.get());
}

// Passes the model to the widgets, inner navigators first. `results` maps a widget that has just
// left the stack to the value it was popped with, and applies to this navigator only.
void Router::render(Nav *nav, const QHash<QWidget *, QVariant> &results) {
    if (!nav || !nav->widget) return;
    QList<QWidget *> widgets;
    for (const auto &node : nav->pages) {
        if (node->child) render(node->child.get());
        if (node->widget) widgets << node->widget.data();
    }
    nav->widget->setPages(widgets, results);
    // Repeated at each render for the pages still in the stack, so attachCompletion() can get the
    // same pair more than once.
    for (const auto &node : nav->pages)
        if (node->completion && node->widget) nav->widget->attachCompletion(node->widget, node->completion);
}

void Router::updateState() {
    // The location is that of the top page of the innermost navigator on screen (a page pushed
    // without a route carries the location it was pushed at).
    RouteState leaf = m_state;
    const std::vector<Nav *> path = visiblePath();
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        if (!(*it)->pages.empty()) {
            leaf = (*it)->pages.back()->state;
            break;
        }
    }
    // Only a different location sends the signal; a change of extra alone updates m_state
    // silently. The state is stored first, so slots already see the new one.
    const bool changed = leaf.location != m_state.location;
    m_state = leaf;
    if (changed) emit locationChanged(m_state.location);
}

// Finds the model for a widget anywhere in the tree, also under covered pages.
Router::Nav *Router::navOf(const Navigator *navigator, Nav *from) const {
    if (!from) return nullptr;
    if (from->widget == navigator) return from;
    for (const auto &node : from->pages)
        if (Nav *found = navOf(navigator, node->child.get())) return found;
    return nullptr;
}

void Router::pushPageless(Navigator *navigator, QWidget *page, Completion *done) {
    placePageless(navigator, page, done, std::nullopt);
}

// The result is passed on as a filled optional, so even an invalid QVariant means "replace"; only
// nullopt means a plain push.
void Router::replaceTopPageless(Navigator *navigator, QWidget *page, Completion *done, const QVariant &result) {
    placePageless(navigator, page, done, result);
}

void Router::placePageless(Navigator *navigator, QWidget *page, Completion *done,
                           const std::optional<QVariant> &replacedWith) {
    Nav *nav = navOf(navigator, m_root.get());
    // The navigator is no longer in the tree: the page is deleted here, and the completion
    // finishes so that its caller is not left waiting.
    if (!nav) {
        delete page;
        if (done) done->finish();
        return;
    }
    auto node = std::make_unique<Node>();
    node->widget = page;
    node->completion = done;
    node->state = m_state;  // the location does not change
    QHash<QWidget *, QVariant> results;
    std::unique_ptr<Node> top;
    if (replacedWith && !nav->pages.empty()) {
        top = std::move(nav->pages.back());
        nav->pages.pop_back();
        node->state = top->state;  // the replaced page's place, and its location
        if (top->widget) results.insert(top->widget, *replacedWith);
    }
    nav->pages.push_back(std::move(node));
    render(nav, results);
    // Normally render() passes the result on through the widget. Only when that widget is already
    // gone is the completion finished here; `top` is set only if `replacedWith` holds a value.
    if (top && top->completion && !top->widget) top->completion->finish(*replacedWith);
    if (top) updateState();
}

// Removes the top page of this navigator and hands `result` to its caller; false if the navigator
// is unknown or down to its last page. The location then comes from the page that is now on top.
bool Router::popNavigator(Navigator *navigator, const QVariant &result) {
    Nav *nav = navOf(navigator, m_root.get());
    if (!nav || nav->pages.size() < 2) return false;
    std::unique_ptr<Node> top = std::move(nav->pages.back());
    nav->pages.pop_back();
    QHash<QWidget *, QVariant> results;
    if (top->widget) results.insert(top->widget, result);
    render(nav, results);
    if (top->completion && !top->widget) top->completion->finish(result);
    updateState();
    return true;
}

}  // namespace platform
