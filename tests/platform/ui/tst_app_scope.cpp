
/*
 * Exercises AppScope as a registry that hangs on a root widget: factories and a ready-made object
 * go in, and lookups start from widgets elsewhere in the tree. The small notifier classes write
 * their names to a shared log when destroyed, so a test can read back which objects went and in
 * what order. The first test follows one scope from registration through lookup and notification
 * to the end of its root. The second covers a type for which no provider was registered.
 */
#include "platform/ui/app_scope.h"
#include "platform/ui/change_notifier.h"
#include "support/test_main.h"

#include <QtTest/QTest>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

using platform::AppScope;

namespace {

// The log outlives the tests and is shared by them, so a test that reads it has to clear it first.
QStringList &destructionLog() {
    static QStringList log;
    return log;
}

class Session : public platform::ChangeNotifier {
public:
    ~Session() override { destructionLog() << QStringLiteral("Session"); }
};
class Reports : public platform::ChangeNotifier {
public:
    ~Reports() override { destructionLog() << QStringLiteral("Reports"); }
};
class Store : public platform::ChangeNotifier {};

}  // namespace

class TstAppScope : public QObject {
    Q_OBJECT
private slots:
    void objectsAreMadeOnFirstLookupOnceAndFoundFromAnyView() {
        destructionLog().clear();
        // Declared outside the inner block so that it outlives the root; it sits on the stack, and
        // a scope that deleted it would break the program.
        Store given;
        int sessionsMade = 0, reportsMade = 0;
        {
            QWidget root;
            auto *scope = new AppScope(&root);
            scope->provide<Session>([&] { ++sessionsMade; return new Session; });
            scope->provide<Reports>([&] { ++reportsMade; return new Reports; });
            scope->provideValue<Store>(&given);

            auto *page = new QWidget;
            auto *deep = new QWidget(page);
            new QVBoxLayout(&root);
            // Adding the page to the layout makes root its parent, which gives a lookup from deep
            // the chain deep, page, root.
            root.layout()->addWidget(page);

            QCOMPARE(sessionsMade, 0);  // nothing is made until someone asks
            // existing() looks without making, so the factory count for Reports is still 0 further
            // down.
            QVERIFY(scope->existing<Reports>() == nullptr);
            Session *fromDeep = AppScope::of<Session>(deep);
            QCOMPARE(sessionsMade, 1);
            QCOMPARE(AppScope::of<Session>(page), fromDeep);  // one object for everybody
            QCOMPARE(AppScope::of<Session>(&root), fromDeep);
            QCOMPARE(sessionsMade, 1);
            QCOMPARE(reportsMade, 0);  // an object nobody looked up does not exist
            QCOMPARE(AppScope::of<Store>(deep), &given);

            // A view not yet placed in the tree sees the application's scope.
            QWidget unparented;
            QCOMPARE(AppScope::of<Session>(&unparented), fromDeep);

            QCOMPARE(AppScope::of<Reports>(deep), AppScope::of<Reports>(page));
            QCOMPARE(reportsMade, 1);

            // A watched object calls back whenever it notifies.
            int refreshes = 0;
            AppScope::watch<Session>(deep, [&] { ++refreshes; });
            fromDeep->notifyListeners();
            fromDeep->notifyListeners();
            QCOMPARE(refreshes, 2);
        }
        // Made objects go with the root, newest first; the given one stays its owner's.
        QCOMPARE(destructionLog(), (QStringList{QStringLiteral("Reports"), QStringLiteral("Session")}));
        // No parent means the scope did not take the object over when it was provided.
        QVERIFY(!given.parent());
    }

    void lookingUpWhatWasNeverProvidedIsAWiringFault() {
        QWidget root;
        new AppScope(&root);
        QVERIFY_THROWS_EXCEPTION(std::logic_error, AppScope::of<Reports>(&root));
        // The typed of() throws for a missing provider, while get() on the scope itself answers
        // null, for callers that can do without the object.
        QVERIFY(AppScope::of(&root)->get<Reports>() == nullptr);
    }
};

ZD_REGISTER_TEST(TstAppScope)
#include "tst_app_scope.moc"
