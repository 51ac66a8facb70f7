/*
 * Drives a router and its navigators through a small route table and checks the location, the
 * visible page, the stack depths and how often pages and shells are built. The App fixture
 * assembles the table, can tie a redirect to a sign-in flag, and puts the router's view into a
 * window. Results of pushes come through coroutine tasks, so they are captured in a shared record
 * and awaited while the event loop runs. Other cases use standalone navigators, leave checks, back
 * guards and overlays, or a page whose builder throws.
 */
#include <QtCore/QPointer>

#include "platform/ui/back_guard.h"
#include "platform/ui/leave_check.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/navigator.h"
#include "platform/ui/router.h"
#include "support/await_task.h"
#include "support/test_main.h"
#include "support/ui_test_helpers.h"

#include <QtGui/QKeyEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QVBoxLayout>

#include <memory>

using platform::LeaveCheck;
using platform::Navigator;
using platform::Route;
using platform::Router;
using platform::RouteState;

namespace {

// Outcome of one push. done is kept apart from value because a push can end without a result, and
// then value stays invalid.
struct Captured {
    bool done = false;
    QVariant value;
};
// Hangs a callback on the task and returns the record it fills. The callback owns a share of the
// record, so a caller may ignore the return value, as some cases do. The task may finish later
// than the pop that ends it, so wait for done before reading value.
std::shared_ptr<Captured> capture(QCoro::Task<QVariant> &&task) {
    auto c = std::make_shared<Captured>();
    task.then([c](const QVariant &v) {
        c->done = true;
        c->value = v;
    });
    return c;
}

// A page that shows what it was built with.
class Page : public QLabel {
public:
    // The object name carries the pattern and the text the actual location:
    // page:/calendar/reservation/:docId against /calendar/reservation/r1. The state is a copy, so
    // it keeps telling what this page was built with after later navigation.
    explicit Page(const RouteState &s) : state(s) {
        setObjectName(QStringLiteral("page:") + s.fullPath);
        setText(s.location);
    }
    RouteState state;
};

// The route table of a small application: sign-in pages at the root, a shell with tabs, and a
// nested shell with its own navigator for the calendar pages.
struct App {
    QMainWindow window;
    // Declared before the router and therefore destroyed after it, since the router is given its
    // address as the notifier to listen to.
    platform::ValueNotifier<bool> signedIn{false};
    // The build counters tell a shell or page that was kept from a new one that looks the same.
    int shellsBuilt = 0;
    int calendarShellsBuilt = 0;
    QMap<QString, int> built;  // by pattern
    std::unique_ptr<Router> router;

    // The builder shared by the pages of the table. It captures this, so the App has to stay where
    // it was constructed.
    platform::PageBuilder page() {
        return [this](const RouteState &s) -> QWidget * {
            built[s.fullPath]++;
            return new Page(s);
        };
    }

    // Without the redirect a case can open each location directly. With it the App starts signed
    // out on /login, and a case has to set signedIn before it can reach the shell.
    explicit App(bool withRedirect = true) {
        std::vector<Route> routes;
        routes.push_back(Route::page(QStringLiteral("/login"), page(), {}, QStringLiteral("login")));
        routes.push_back(Route::page(QStringLiteral("/register"), page()));
        // The shell's builder gets the navigator for its inner pages and must put it into the
        // frame, or those pages would have nowhere to appear. It runs when the shell comes on
        // screen, not for each page inside it.
        routes.push_back(
            Route::shell(QStringLiteral("shell"),
                         [this](const RouteState &, Navigator *nav) {
                             ++shellsBuilt;
                             auto *frame = new QWidget;
                             frame->setObjectName(QStringLiteral("shellFrame"));
                             auto *l = new QVBoxLayout(frame);
                             l->addWidget(new QLabel(QStringLiteral("sidebar")));
                             l->addWidget(nav);
                             return frame;
                         },
                         {
                             Route::page(QStringLiteral("/home"), page()),
                             Route::shell(QStringLiteral("calendar-shell"),
                                          [this](const RouteState &, Navigator *nav) {
                                              // This frame sits in the outer shell's navigator, so
                                              // a calendar page lies in the third navigator down:
                                              // root, shell, calendar-shell.
                                              ++calendarShellsBuilt;
                                              auto *frame = new QWidget;
                                              frame->setObjectName(QStringLiteral("calendarFrame"));
                                              (new QVBoxLayout(frame))->addWidget(nav);
                                              return frame;
                                          },
                                          {
                                              Route::page(QStringLiteral("/calendar"), page(),
                                                          {Route::page(QStringLiteral("overview"), page())}),
                                              Route::page(QStringLiteral("/calendar/reservation/:docId"), page(), {},
                                                          QStringLiteral("reservation")),
                                          }),
                             Route::page(QStringLiteral("/settings"), page()),
                             Route::page(QStringLiteral("/settings/services"), page()),
                             Route::page(QStringLiteral("/settings/full"), page()).inNavigator(QStringLiteral("root")),
                         }));
        router = std::make_unique<Router>(std::move(routes), QStringLiteral("/login"));
        if (withRedirect) {
            // nullopt means stay. Signed in, a sign-in page leads to /home and the rest stays;
            // signed out, a sign-in page stays and the rest leads to /login. Both targets are
            // accepted by the rule itself, so a chain ends after one step: signed out, /home gives
            // /login, and /login gives nullopt. A rule that rejected its own target would loop.
            router->setRedirect([this](const RouteState &t) -> std::optional<QString> {
                const bool signInPage = t.location.startsWith(QStringLiteral("/login")) ||
                                        t.location.startsWith(QStringLiteral("/register"));
                if (signedIn.value())
                    return signInPage ? std::optional<QString>(QStringLiteral("/home")) : std::nullopt;
                return signInPage ? std::nullopt : std::optional<QString>(QStringLiteral("/login"));
            });
            router->setRefreshListenable(&signedIn);
        }
        // The window takes ownership of the view. The last case has no window and deletes its view
        // itself.
        window.setCentralWidget(router->view());
        window.resize(800, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    Page *shown() const {
        // The page the user sees: the visible Page widget deepest in the tree.
        Page *found = nullptr;
        for (QLabel *l : window.findChildren<QLabel *>())  // Page has no meta-object of its own
            if (auto *p = dynamic_cast<Page *>(l); p && p->isVisible()) found = p;
        return found;
    }
    QString shownPattern() const { return shown() ? shown()->state.fullPath : QStringLiteral("<none>"); }
};

}  // namespace

// Each case sets up the router or navigators it needs, so none relies on another having run before
// it.
class TstRouter : public QObject {
    Q_OBJECT
private slots:
    // shownLocation is what location() must report afterwards; it differs from the input only in
    // the row with the trailing slash. An empty param or queryTab means that the page sees no such
    // value.
    void locationsMatchTheTable_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("pattern");  // "" = no route matches
        QTest::addColumn<QString>("shownLocation");
        QTest::addColumn<QString>("param");
        QTest::addColumn<QString>("queryTab");
        QTest::newRow("plain") << "/home"
                               << "/home"
                               << "/home"
                               << ""
                               << "";
        QTest::newRow("trailing slash") << "/home/"
                                        << "/home"
                                        << "/home"
                                        << ""
                                        << "";
        // The query takes no part in the matching. The plus sign stays in the location and becomes
        // a space only when the value is read: tab=a+b gives "a b".
        QTest::newRow("query kept") << "/settings?tab=a+b"
                                    << "/settings"
                                    << "/settings?tab=a+b"
                                    << ""
                                    << "a b";
        QTest::newRow("path parameter") << "/calendar/reservation/2025-03-01_10-00emp_1?tab=chat"
                                        << "/calendar/reservation/:docId"
                                        << "/calendar/reservation/2025-03-01_10-00emp_1?tab=chat"
                                        << "2025-03-01_10-00emp_1"
                                        << "chat";
        // The location stays encoded while the page reads the decoded value: a%20b against "a b".
        QTest::newRow("encoded parameter") << "/calendar/reservation/a%20b"
                                           << "/calendar/reservation/:docId"
                                           << "/calendar/reservation/a%20b"
                                           << "a b"
                                           << "";
        // The table declares this child as plain overview; its full pattern is joined from the
        // parent's path and its own.
        QTest::newRow("nested page") << "/calendar/overview"
                                     << "/calendar/overview"
                                     << "/calendar/overview"
                                     << ""
                                     << "";
        // A parameter does not match a segment that is not there: the pattern has three segments
        // and this location two. The next row is the opposite case, with one segment too many.
        QTest::newRow("missing parameter") << "/calendar/reservation"
                                           << ""
                                           << "/calendar/reservation"
                                           << ""
                                           << "";
        QTest::newRow("longer than any route") << "/home/extra"
                                               << ""
                                               << "/home/extra"
                                               << ""
                                               << "";
        QTest::newRow("unknown") << "/nowhere"
                                 << ""
                                 << "/nowhere"
                                 << ""
                                 << "";
        QTest::newRow("case matters") << "/Home"
                                      << ""
                                      << "/Home"
                                      << ""
                                      << "";
    }
    void locationsMatchTheTable() {
        QFETCH(QString, location);
        QFETCH(QString, pattern);
        QFETCH(QString, shownLocation);
        QFETCH(QString, param);
        QFETCH(QString, queryTab);
        // With the redirect in place a signed-out App would send these locations to /login before
        // they could be checked.
        App app(false);
        app.router->go(location);
        QCOMPARE(app.router->location(), shownLocation);
        // An unmatched location is still reported as the current one, but the router's error page
        // stands in for a Page. The checks further down read the state of a visible Page, so they
        // must not be reached here.
        if (pattern.isEmpty()) {
            QVERIFY(!app.router->state().matched);
            QVERIFY(testsupport::findWidget(QStringLiteral("routerErrorPage"), &app.window));
            QVERIFY2(!app.shown(), qPrintable(app.shownPattern()));
            return;
        }
        QCOMPARE(app.shownPattern(), pattern);
        const RouteState s = app.shown()->state;
        QCOMPARE(s.param(QStringLiteral("docId")), param);
        QCOMPARE(s.query(QStringLiteral("tab")), queryTab);
        QCOMPARE(app.router->state().fullPath, pattern);
    }

    void extraAndNamedRoutesReachThePage() {
        App app(false);
        const QVariantMap extra{{QStringLiteral("businessId"), QStringLiteral("b1")}, {QStringLiteral("n"), 5}};
        // The name is resolved to its pattern and the parameter is encoded into it: docId "r 1"
        // gives r%201 in the location, and the page reads "r 1" again.
        app.router->goNamed(QStringLiteral("reservation"), {{QStringLiteral("docId"), QStringLiteral("r 1")}}, {},
                            extra);
        QCOMPARE(app.router->location(), QStringLiteral("/calendar/reservation/r%201"));
        QCOMPARE(app.shown()->state.extra, extra);
        QCOMPARE(app.shown()->state.param(QStringLiteral("docId")), QStringLiteral("r 1"));
        // The extra map belongs to one navigation: the next one without it carries none.
        app.router->go(QStringLiteral("/calendar/reservation/r%201"));
        // Page holds a copy of its state, so an empty map here means that a new page was built,
        // although the location is the same as before.
        QVERIFY(app.shown()->state.extra.isEmpty());
        // A name that cannot be turned into a full location yields an empty string, not a path
        // with the placeholder left in it.
        QCOMPARE(app.router->namedLocation(QStringLiteral("reservation")), QString());  // parameter missing
        QCOMPARE(app.router->namedLocation(QStringLiteral("nope")), QString());
    }

    void redirectRunsOnNavigationAndWhenTheNotifierNotifies() {
        App app;
        QCOMPARE(app.router->location(), QStringLiteral("/login"));
        app.router->go(QStringLiteral("/home"));  // not signed in
        QCOMPARE(app.router->location(), QStringLiteral("/login"));
        app.router->go(QStringLiteral("/register"));
        QCOMPARE(app.router->location(), QStringLiteral("/register"));

        // The redirect has run by the time setValue() returns, as the location is read right after
        // it without waiting.
        app.signedIn.setValue(true);  // no navigation: the notifier alone moves the user on
        QCOMPARE(app.router->location(), QStringLiteral("/home"));
        QCOMPARE(app.shownPattern(), QStringLiteral("/home"));
        // The rule compares the beginning of the location, so a query behind /login does not get a
        // signed-in user past it.
        app.router->go(QStringLiteral("/login?next=x"));
        QCOMPARE(app.router->location(), QStringLiteral("/home"));

        app.router->go(QStringLiteral("/settings"));
        // The redirect runs again here, but for /settings it answers nullopt, so there is nothing
        // to navigate to.
        app.signedIn.notifyListeners();  // a notification that changes nothing keeps the page
        QCOMPARE(app.router->location(), QStringLiteral("/settings"));
        app.signedIn.setValue(false);
        QCOMPARE(app.router->location(), QStringLiteral("/login"));
    }

    void aRedirectLoopEndsOnTheErrorPage() {
        App app(false);
        // The two answers point at each other: /home gives /settings, /settings gives /home, and
        // nullopt never comes. The router has to stop by itself, report no match and name a
        // location of the loop in its error text.
        app.router->setRedirect([](const RouteState &t) -> std::optional<QString> {
            return t.path == QStringLiteral("/home") ? QStringLiteral("/settings") : QStringLiteral("/home");
        });
        app.router->go(QStringLiteral("/home"));
        QVERIFY(!app.router->state().matched);
        auto *text = testsupport::findWidget<QLabel>(QStringLiteral("routerErrorText"), &app.window);
        QVERIFY(text);
        QVERIFY(text->text().contains(QStringLiteral("/settings")));
    }

    void goReplacesTheStackAndKeepsWhatStays() {
        App app;
        app.signedIn.setValue(true);
        // Signing in has already moved the App from /login to /home, which built the shell for the
        // first time.
        QCOMPARE(app.shellsBuilt, 1);
        // A QPointer becomes null when its widget is deleted, so the case can see the router drop
        // a widget without touching freed memory.
        QPointer<QWidget> shellFrame = testsupport::findWidget(QStringLiteral("shellFrame"), &app.window);
        QPointer<Page> home = app.shown();

        app.router->go(QStringLiteral("/settings"));
        app.router->go(QStringLiteral("/calendar"));
        app.router->go(QStringLiteral("/home"));
        // The shell stayed through every tab; the pages were made anew on each visit.
        QCOMPARE(app.shellsBuilt, 1);
        QCOMPARE(testsupport::findWidget(QStringLiteral("shellFrame"), &app.window), shellFrame.data());
        // Once after signing in and once on the way back from /calendar.
        QCOMPARE(app.built.value(QStringLiteral("/home")), 2);
        // The replaced page need not be deleted by the time go() returns, so its end is waited
        // for.
        QVERIFY(QTest::qWaitFor([&] { return home.isNull(); }));  // the first home page is gone
        QVERIFY(!app.router->canPop());

        // Going to the location on screen again keeps the page as it is.
        QPointer<Page> current = app.shown();
        app.router->go(QStringLiteral("/home"));
        QCOMPARE(app.shown(), current.data());
        QCOMPARE(app.built.value(QStringLiteral("/home")), 2);

        // Leaving the shell for a root page drops it; coming back builds a new one.
        app.signedIn.setValue(false);
        QCOMPARE(app.shownPattern(), QStringLiteral("/login"));
        QVERIFY(QTest::qWaitFor([&] { return shellFrame.isNull(); }));
        app.signedIn.setValue(true);
        QCOMPARE(app.shellsBuilt, 2);
    }

    void pushStacksAndPopReturnsToThePageBelow() {
        App app;
        app.signedIn.setValue(true);
        app.router->go(QStringLiteral("/settings"));
        QPointer<Page> settings = app.shown();
        // The task stays open as long as the pushed page is on the stack; the pop further down
        // supplies its value.
        auto result = capture(app.router->pushForResult(QStringLiteral("/settings/services")));
        QCOMPARE(app.shownPattern(), QStringLiteral("/settings/services"));
        QCOMPARE(app.router->location(), QStringLiteral("/settings/services"));
        QVERIFY(app.router->canPop());
        // The page goes to the navigator its route belongs to. The shell then holds /settings and
        // /settings/services, while root still holds one entry, the shell itself.
        QCOMPARE(app.router->navigator(QStringLiteral("shell"))->count(), 2);
        QCOMPARE(app.router->navigator(QStringLiteral("root"))->count(), 1);

        app.router->pop(QStringLiteral("saved"));
        QCOMPARE(app.shown(), settings.data());  // the same page, state and all
        QCOMPARE(app.router->location(), QStringLiteral("/settings"));
        QVERIFY(testsupport::waitFor([&] { return result->done; }));
        QCOMPARE(result->value.toString(), QStringLiteral("saved"));
        QVERIFY(!app.router->canPop());

        // A page bound to an outer navigator covers the shell, and popping it shows the shell.
        app.router->push(QStringLiteral("/settings/full"));
        // The route is declared inside the shell but bound to root, so root now holds two entries,
        // the shell and this page. The shell keeps /settings in its own stack, which is why the
        // pop returns there.
        QCOMPARE(app.router->navigator(QStringLiteral("root"))->count(), 2);
        QVERIFY(!testsupport::findWidget(QStringLiteral("shellFrame"), &app.window));
        app.router->pop();
        QVERIFY(testsupport::findWidget(QStringLiteral("shellFrame"), &app.window));
        QCOMPARE(app.router->location(), QStringLiteral("/settings"));

        // A page a go() replaces ends its push without a value.
        auto dropped = capture(app.router->pushForResult(QStringLiteral("/settings/services")));
        app.router->go(QStringLiteral("/home"));
        QVERIFY(testsupport::waitFor([&] { return dropped->done; }));
        QVERIFY(!dropped->value.isValid());
    }

    void nestedShellsKeepTheirOwnStacks() {
        App app;
        app.signedIn.setValue(true);
        app.router->go(QStringLiteral("/calendar"));
        QCOMPARE(app.calendarShellsBuilt, 1);
        QVERIFY(app.router->navigator(QStringLiteral("calendar-shell")));

        // A nested page stacks above its parent inside the calendar's navigator only.
        app.router->go(QStringLiteral("/calendar/overview"));
        QCOMPARE(app.calendarShellsBuilt, 1);
        QCOMPARE(app.built.value(QStringLiteral("/calendar")), 1);  // the parent page stayed
        // Both /calendar and its child are entries of the inner stack. The outer shell counts the
        // whole calendar shell as one entry, however deep the inner stack is.
        QCOMPARE(app.router->navigator(QStringLiteral("calendar-shell"))->count(), 2);
        QCOMPARE(app.router->navigator(QStringLiteral("shell"))->count(), 1);
        app.router->push(QStringLiteral("/calendar/reservation/r1"));
        QCOMPARE(app.router->navigator(QStringLiteral("calendar-shell"))->count(), 3);
        QCOMPARE(app.router->navigator(QStringLiteral("shell"))->count(), 1);

        app.router->pop();
        QCOMPARE(app.router->location(), QStringLiteral("/calendar/overview"));
        // Takes the inner stack from two entries to one; the location follows to the page that is
        // now on top.
        app.router->popNavigatorToFirst(QStringLiteral("calendar-shell"));
        QCOMPARE(app.router->location(), QStringLiteral("/calendar"));
        QVERIFY(!app.router->canPop());

        // Pushing a calendar page from another tab brings the calendar shell along on top.
        app.router->go(QStringLiteral("/home"));
        QVERIFY(!app.router->navigator(QStringLiteral("calendar-shell")));  // not on screen
        // Naming a navigator that is not on screen must do nothing, so callers need not check for
        // it first.
        app.router->popNavigatorToFirst(QStringLiteral("calendar-shell"));  // nothing to do
        app.router->push(QStringLiteral("/calendar/reservation/r2"));
        // The shell now holds /home and a new calendar shell. The inner stack holds the
        // reservation alone: a push does not put /calendar below it.
        QCOMPARE(app.router->navigator(QStringLiteral("shell"))->count(), 2);
        QCOMPARE(app.router->navigator(QStringLiteral("calendar-shell"))->count(), 1);
        // The first calendar shell was dropped when go() left for /home, so the push had to build
        // a second one.
        QCOMPARE(app.calendarShellsBuilt, 2);
        app.router->pop();  // the calendar shell goes with its last page
        QCOMPARE(app.router->location(), QStringLiteral("/home"));
        QVERIFY(!app.router->navigator(QStringLiteral("calendar-shell")));
    }

    void pagesPushedWithoutARouteReturnTheirValue() {
        App app;
        app.signedIn.setValue(true);
        app.router->go(QStringLiteral("/settings"));
        Page *settings = app.shown();
        auto *picker = new QLabel(QStringLiteral("picker"));
        picker->setObjectName(QStringLiteral("picker"));
        // Navigator::of() finds the navigator that holds the given page, so the picker is stacked
        // above /settings in the shell, where the router's canPop() sees it as well.
        auto result = capture(Navigator::of(settings)->push(picker));
        QVERIFY(picker->isVisible());
        QCOMPARE(app.router->location(), QStringLiteral("/settings"));  // no route, no new location
        QVERIFY(app.router->canPop());
        QVERIFY(Navigator::popPageOf(picker, 42));
        QVERIFY(testsupport::waitFor([&] { return result->done; }));
        QCOMPARE(result->value.toInt(), 42);
        QCOMPARE(app.shown(), settings);

        // A standalone navigator (a pane with its own stack) works the same without a router.
        Navigator pane;
        auto *first = new QLabel(QStringLiteral("list"));
        capture(pane.push(first));
        auto second = capture(pane.push(new QLabel(QStringLiteral("detail"))));
        QVERIFY(pane.canPop());
        QVERIFY(pane.maybePop(QStringLiteral("x")));
        // The pop before left one page. maybePop() refuses to take the last one and returns false,
        // so the pane is not left empty.
        QVERIFY(!pane.maybePop());
        QCOMPARE(pane.topPage(), first);
        QVERIFY(testsupport::waitFor([&] { return second->done; }));
        QCOMPARE(second->value.toString(), QStringLiteral("x"));

        // The value arrives even when deferred deletions are flushed first (as Qt Test's waits do).
        auto third = capture(pane.push(new QLabel(QStringLiteral("detail"))));
        QVERIFY(pane.maybePop(7));
        // Deletes widgets that wait for deletion before the task is looked at. The result must
        // therefore not depend on the popped label still being alive.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(testsupport::waitFor([&] { return third->done; }));
        QCOMPARE(third->value.toInt(), 7);
    }

    // A page that hands over to the next one: the caller's push ends, back goes below both.
    void replaceTopLeavesNoStepBack() {
        App app;
        app.signedIn.setValue(true);
        app.router->go(QStringLiteral("/settings"));
        Page *settings = app.shown();
        QPointer<QLabel> runner = new QLabel(QStringLiteral("runner"));
        auto pushed = capture(Navigator::of(settings)->push(runner));
        auto *details = new QLabel(QStringLiteral("details"));
        // The stack goes from settings, runner to settings, details. The 5 is the result of
        // runner's push, while the new task belongs to details and ends with the 9 it is popped
        // with below.
        auto replaced = capture(Navigator::of(runner)->replaceTop(details, 5));
        // Waits for two things, the result and the deletion of the replaced page; the QPointer
        // shows the second.
        QVERIFY(testsupport::waitFor([&] { return pushed->done && !runner; }));
        QCOMPARE(pushed->value.toInt(), 5);
        QVERIFY(details->isVisible());
        QCOMPARE(app.router->location(), QStringLiteral("/settings"));
        QVERIFY(Navigator::popPageOf(details, 9));
        QVERIFY(testsupport::waitFor([&] { return replaced->done; }));
        QCOMPARE(replaced->value.toInt(), 9);
        QCOMPARE(app.shown(), settings);

        // Without a router, and on an empty stack (where it is a push).
        Navigator pane;
        auto *first = new QLabel(QStringLiteral("first"));
        capture(pane.replaceTop(first));
        QCOMPARE(pane.count(), 1);
        auto *second = new QLabel(QStringLiteral("second"));
        capture(pane.replaceTop(second));
        // Replacing the only page leaves the new one alone on the stack, not on top of the old
        // one.
        QCOMPARE(pane.pages(), QList<QWidget *>{second});
    }

    // A pane about to drop its stack asks its pages, top page first, and stops at the first no.
    void leaveChecksAreAskedTopPageFirst() {
        Navigator pane;
        // Without pages there is nobody to ask, and leaving is allowed.
        QVERIFY(testsupport::await(LeaveCheck::confirmLeave(&pane)));
        auto *bottom = new QLabel(QStringLiteral("list"));
        auto *top = new QLabel(QStringLiteral("editor"));
        capture(pane.push(bottom));
        capture(pane.push(top));
        QStringList asked;
        bool bottomAnswer = false;
        bool topAnswer = true;
        // The answer is handed to the inner lambda as a parameter because parameters are copied
        // into the coroutine's frame. A capture would live in the temporary lambda, which is gone
        // at the end of the statement, while the coroutine may still be running.
        LeaveCheck::install(bottom, [&]() -> QCoro::Task<bool> {
            asked << QStringLiteral("bottom");
            return [](bool answer) -> QCoro::Task<bool> { co_return answer; }(bottomAnswer);
        });
        // Installed on a child of the page and not on the page itself, so the search has to look
        // inside each page.
        LeaveCheck::install(new QWidget(top), [&]() -> QCoro::Task<bool> {
            asked << QStringLiteral("top");
            return [](bool answer) -> QCoro::Task<bool> { co_return answer; }(topAnswer);
        });
        // The top page agrees and the bottom one refuses, so both are asked and the answer is no.
        // In the next round the top page refuses and the bottom one is not asked at all.
        QVERIFY(!testsupport::await(LeaveCheck::confirmLeave(&pane)));
        QCOMPARE(asked, (QStringList{QStringLiteral("top"), QStringLiteral("bottom")}));
        asked.clear();
        topAnswer = false;
        QVERIFY(!testsupport::await(LeaveCheck::confirmLeave(&pane)));
        QCOMPARE(asked, QStringList{QStringLiteral("top")});
        topAnswer = true;
        bottomAnswer = true;
        QVERIFY(testsupport::await(LeaveCheck::confirmLeave(&pane)));
    }

    void navigationAskedForWhileAPageIsBuiltRunsAfterIt() {
        App app(false);
        int afterCalls = 0;
        QString locationSeenAfter;
        bool pageVisibleAfter = false;
        app.router->go(QStringLiteral("/home"));
        // A page that moves on as soon as it is built (as a gate page might).
        app.router->setErrorBuilder([&](const RouteState &) -> QWidget * {
            // Called while the go() to /nowhere is still putting up its page. Carrying it out on
            // the spot would change the stacks under the outer call, so it waits for that to
            // finish, yet it is done before the outer go() returns, as the location check shows.
            app.router->go(QStringLiteral("/settings"));
            return new QLabel(QStringLiteral("moving on"));
        });
        app.router->go(QStringLiteral("/nowhere"));
        QCOMPARE(app.router->location(), QStringLiteral("/settings"));
        app.router->afterNavigation([&] {
            ++afterCalls;
            locationSeenAfter = app.router->location();
            pageVisibleAfter = app.shown() && app.shown()->isVisible();
        });
        QCOMPARE(afterCalls, 0);  // not at once: after the page is on screen
        QVERIFY(testsupport::waitFor([&] { return afterCalls == 1; }));
        QCOMPARE(locationSeenAfter, QStringLiteral("/settings"));
        QVERIFY(pageVisibleAfter);
        QVERIFY(testsupport::processQueued());  // a second run would be queued by now
        QCOMPARE(afterCalls, 1);                // once
    }

    void transientUiIsClosedAndNavigatorsPopToTheirFirstPage() {
        App app;
        app.signedIn.setValue(true);
        app.router->go(QStringLiteral("/calendar/overview"));
        // Two stacks are now deeper than one: the calendar navigator holds /calendar and its
        // overview, and the shell holds the calendar shell with /settings/services above it.
        app.router->push(QStringLiteral("/settings/services"));
        Page *page = app.shown();
        auto *field = new QLineEdit;  // gets the focus
        auto *content = new QWidget;
        (new QVBoxLayout(content))->addWidget(field);
        auto sheet = capture(platform::showSheet(page, content));
        QVERIFY(testsupport::waitFor([&] { return field->isVisible(); }));
        auto *inner = new QLabel(QStringLiteral("nested dialog"));
        // The dialog is opened from inside the sheet, and the menu below belongs to the dialog, so
        // closing has to deal with three nested layers.
        auto dialog = capture(platform::showModalDialog(content, inner));
        QVERIFY(testsupport::waitFor([&] { return inner->isVisible(); }));
        QCOMPARE(platform::ModalOverlay::openOverlays().size(), 2);
        // Owned by the dialog's content: closing the dialog deletes it, so hold it weakly.
        QPointer<QMenu> menu = new QMenu(inner);
        menu->addAction(QStringLiteral("one"));
        menu->popup(QPoint(10, 10));
        QVERIFY(testsupport::waitFor([&] { return menu->isVisible(); }));

        // Names the navigators from the innermost outwards. The calendar stack is covered at this
        // point but still drops its overview, so /calendar is what shows once the shell has popped
        // its upper page.
        app.router->closeTransientUi(
            {QStringLiteral("calendar-shell"), QStringLiteral("shell"), QStringLiteral("root")});
        QVERIFY(!menu || !menu->isVisible());
        QVERIFY(platform::ModalOverlay::openOverlays().isEmpty());
        QVERIFY(testsupport::waitFor([&] { return sheet->done && dialog->done; }));
        // Closed from outside and not answered: both tasks end, but without a value.
        QVERIFY(!sheet->value.isValid());
        QVERIFY(!dialog->value.isValid());
        // The focus may be nowhere or in some other window, but no longer on a widget of this one,
        // such as the field in the sheet.
        QVERIFY(!QApplication::focusWidget() || QApplication::focusWidget()->window() != &app.window);
        QCOMPARE(app.router->navigator(QStringLiteral("shell"))->count(), 1);
        QCOMPARE(app.router->location(), QStringLiteral("/calendar"));
    }

    // Three ways of asking to go back, each with an inner guard that takes the request and one
    // that lets it through, make six rows.
    void backRequestsGoToTheInnermostGuardFirst_data() {
        QTest::addColumn<bool>("innerTakes");
        QTest::addColumn<QString>("how");
        for (const char *how : {"escape", "alt+left", "mouse back"}) {
            QTest::newRow(qPrintable(QStringLiteral("inner takes, ") + how)) << true << how;
            QTest::newRow(qPrintable(QStringLiteral("inner declines, ") + how)) << false << how;
        }
    }
    void backRequestsGoToTheInnermostGuardFirst() {
        QFETCH(bool, innerTakes);
        QFETCH(QString, how);
        App app;
        app.signedIn.setValue(true);
        QWidget *shellFrame = testsupport::findWidget(QStringLiteral("shellFrame"), &app.window);
        QStringList asked;
        // Installed on the frame around the pages, so it is reached only after the visible page's
        // guard has declined. It returns true, which ends the request before a pop.
        platform::BackGuard::install(shellFrame, [&] {
            asked << QStringLiteral("shell");
            return true;
        });
        Page *home = app.shown();
        platform::BackGuard::install(home, [&] {
            asked << QStringLiteral("page");
            return innerTakes;
        });
        // A guard on a page that is not on screen is not asked.
        app.router->push(QStringLiteral("/settings"));
        Page *settings = app.shown();
        platform::BackGuard::install(settings, [&] {
            asked << QStringLiteral("settings");
            return innerTakes;
        });
        auto *field = new QLineEdit(settings);
        // A child created after its parent was shown stays hidden until show() is called, and a
        // hidden field could not take the focus.
        field->show();
        field->setFocus();

        auto request = [&] {
            if (how == QStringLiteral("escape")) QTest::keyClick(field, Qt::Key_Escape);
            else if (how == QStringLiteral("alt+left")) QTest::keyClick(field, Qt::Key_Left, Qt::AltModifier);
            else QTest::mouseClick(field, Qt::BackButton);
        };
        request();
        // The request climbs from the field through its page to the shell frame. "page" is in
        // neither list, because /home is covered by /settings.
        const QStringList expected = innerTakes ? QStringList{QStringLiteral("settings")}
                                                : QStringList{QStringLiteral("settings"), QStringLiteral("shell")};
        QCOMPARE(asked, expected);
        QCOMPARE(app.shown(), settings);  // a guard took it: no pop

        // Without guards a back request pops what can be popped, and stops at the first page.
        asked.clear();
        App plain(false);
        plain.router->go(QStringLiteral("/login"));
        plain.router->push(QStringLiteral("/register"));
        // Two entries in root let the first Escape pop /register. The second finds only /login,
        // and the location stays.
        QTest::keyClick(plain.shown(), Qt::Key_Escape);
        QCOMPARE(plain.router->location(), QStringLiteral("/login"));
        QTest::keyClick(plain.shown(), Qt::Key_Escape);
        QCOMPARE(plain.router->location(), QStringLiteral("/login"));
    }

    // A held Escape sends repeats after its press; the press alone is the request.
    void anAutoRepeatedBackKeyIsNoRequest_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("escape") << int(Qt::Key_Escape) << int(Qt::NoModifier);
        QTest::newRow("alt+left") << int(Qt::Key_Left) << int(Qt::AltModifier);
    }
    void anAutoRepeatedBackKeyIsNoRequest() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        App app;
        app.signedIn.setValue(true);
        app.router->push(QStringLiteral("/settings"));
        Page *settings = app.shown();
        int asked = 0;
        platform::BackGuard::install(settings, [&] {
            ++asked;
            return true;
        });
        auto *field = new QLineEdit(settings);
        field->show();
        field->setFocus();
        auto send = [&](bool repeat) {
            // Made by hand because the last argument, the auto-repeat flag, is what this case is
            // about. sendEvent() delivers before it returns, so an event on the stack is enough.
            QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), QString(), repeat);
            QApplication::sendEvent(field, &press);
        };
        send(false);
        for (int i = 0; i < 5; ++i) send(true);
        QCOMPARE(asked, 1);
        QCOMPARE(app.shown(), settings);
        // A new press after the repeats counts again, so it is the flag on the event that is
        // ignored and not each press after the first.
        send(false);
        QCOMPARE(asked, 2);
    }

    void aFailingPageShowsItsErrorInsteadOfCrashing() {
        std::vector<Route> routes;
        // The exception must be caught where the router builds the page, and its message has to
        // reach the text of the error page.
        routes.push_back(Route::page(QStringLiteral("/boom"), [](const RouteState &) -> QWidget * {
            throw std::runtime_error("Nedostaje businessPath");
        }));
        // /boom is the starting location, so the builder fails without any go() call.
        Router router(std::move(routes), QStringLiteral("/boom"));
        QWidget *view = router.view();
        auto *text = testsupport::findWidget<QLabel>(QStringLiteral("routerErrorText"), view);
        QVERIFY(text);
        QVERIFY(text->text().contains(QStringLiteral("Nedostaje businessPath")));
        // The view has no parent here and goes before the router. In App the order is reversed, as
        // the router member is destroyed ahead of the window, so the router has to cope with both.
        delete view;
    }
};

ZD_REGISTER_TEST(TstRouter)
#include "tst_router.moc"
