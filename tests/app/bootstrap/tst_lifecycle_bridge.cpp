// The notifications refresh runs at start and on every resume of the application, never two at
// once; a failing refresh does not leave it stuck.
#include "app/owner_notifications_lifecycle_bridge.h"
#include "platform/desktop/app_lifecycle.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QTest>

#include <stdexcept>

using app::detail::OwnerNotificationsLifecycleBridge;
using testsupport::resume;

class TstLifecycleBridge : public QObject {
    Q_OBJECT
private slots:
    void atStartAndOnEveryResume() {
        platform::AppLifecycle lifecycle(Qt::ApplicationActive);
        int refreshes = 0;
        OwnerNotificationsLifecycleBridge bridge(lifecycle, [&refreshes] { ++refreshes; });
        QCOMPARE(refreshes, 1);
        resume(lifecycle);
        resume(lifecycle);
        QCOMPARE(refreshes, 3);
        QCOMPARE(bridge.refreshesStarted(), 3);
        // Becoming active without having lost it is no resume.
        lifecycle.handleStateChange(Qt::ApplicationActive);
        QCOMPARE(refreshes, 3);
    }

    // A resume while a refresh runs (here the refresh itself leads to one) starts no second one.
    void neverTwiceAtOnce() {
        platform::AppLifecycle lifecycle(Qt::ApplicationActive);
        int refreshes = 0;
        bool busyInside = false;
        OwnerNotificationsLifecycleBridge *seen = nullptr;
        OwnerNotificationsLifecycleBridge bridge(lifecycle, [&] {
            ++refreshes;
            if (seen) busyInside = seen->isBusy();
            if (refreshes == 2) resume(lifecycle);
        });
        seen = &bridge;
        resume(lifecycle);
        QCOMPARE(refreshes, 2);
        QVERIFY(busyInside);
        QVERIFY(!bridge.isBusy());
        resume(lifecycle);
        QCOMPARE(refreshes, 3);
    }

    void aFailedRefreshDoesNotBlockTheNext() {
        platform::AppLifecycle lifecycle(Qt::ApplicationActive);
        int refreshes = 0;
        OwnerNotificationsLifecycleBridge bridge(lifecycle, [&refreshes] {
            if (++refreshes <= 2) throw std::runtime_error("no refresh now");
        });
        QCOMPARE(refreshes, 1);
        QVERIFY(!bridge.isBusy());
        resume(lifecycle);
        resume(lifecycle);
        QCOMPARE(refreshes, 3);
        QVERIFY(!bridge.isBusy());
    }
};

ZD_REGISTER_TEST(TstLifecycleBridge)

#include "tst_lifecycle_bridge.moc"
