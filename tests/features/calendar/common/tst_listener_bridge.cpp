// The bridge keeps the app-wide reservation listener, the employees cache and the equipment
// colours on the store the signed-in user works on: attached at sign-in, moved on a store
// switch, detached at sign-out; expired vacations are cleaned only for owners and managers. No
// screen takes part: the bridge is made with its collaborators, as the bootstrap makes it.
#include "core/auth/owner_session.h"
#include "core/local/equipment_color_preferences.h"
#include "features/calendar/common/employees_store.h"
#include "features/calendar/common/owner_reservation_listener_bridge.h"
#include "features/calendar/common/slot_global_listener.h"
#include "platform/auth/auth_client.h"
#include "platform/desktop/settings_store.h"
#include "platform/docs/model/value.h"
#include "support/await_task.h"
#include "support/test_accounts.h"
#include "support/test_cloud.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

using namespace testsupport;
using calendar::EmployeesStore;
using calendar::OwnerReservationListenerBridge;
using calendar::SlotGlobalListener;

namespace {

// A confirmed reservation tomorrow, named after its business.
void seedReservation(TestCloud &cloud, const QString &businessPath, const QString &id) {
    const QDateTime tomorrow = QDateTime::currentDateTime().addDays(1);
    cloud.seed(businessPath + QStringLiteral("/reservations_slots/") + id,
               {{"startAt", QVariant::fromValue(docs::Timestamp::fromDateTime(tomorrow))},
                {"endAt", QVariant::fromValue(docs::Timestamp::fromDateTime(tomorrow.addSecs(1800)))},
                {"status", "confirmed"},
                {"employeeId", "e1"},
                {"clientName", id}});
}

QVariantMap vacationBridge(const QDate &from, const QDate &to) {
    return {{"startDate", from.toString(Qt::ISODate)}, {"endDate", to.toString(Qt::ISODate)}};
}

// One employee with a vacation long over and one to come.
void seedEmployees(TestCloud &cloud, const QString &businessPath, const QString &name) {
    const QDate today = QDate::currentDate();
    cloud.seed(businessPath + QStringLiteral("/employees/list"),
               {{"emps",
                 QVariantMap{
                     {"e1", QVariantMap{{"displayName", name},
                                        {"vacations",
                                         QVariantList{vacationBridge(today.addYears(-2), today.addYears(-2).addDays(5)),
                                                      vacationBridge(today.addDays(30), today.addDays(35))}}}}}}});
}

int storedVacations(TestCloud &cloud, const QString &businessPath) {
    const auto doc = cloud.read(businessPath + QStringLiteral("/employees/list"));
    return doc ? doc->fields.value("emps").toMap().value("e1").toMap().value("vacations").toList().size() : -1;
}

QStringList activeIds(const SlotGlobalListener &listener) {
    QStringList ids;
    for (const auto &doc : listener.activeDocs()) ids.append(doc.id);
    return ids;
}

// The bridge and what it keeps on the store, over one backend; nobody signed in yet. Members go
// in the reverse order, the bridge first.
struct Bridged {
    QTemporaryDir settings;
    std::unique_ptr<platform::AuthClient> auth;
    std::unique_ptr<core::OwnerSession> session;
    std::unique_ptr<SlotGlobalListener> listener;
    std::unique_ptr<EmployeesStore> employees;
    std::unique_ptr<core::EquipmentColorPreferences> colors;
    std::unique_ptr<OwnerReservationListenerBridge> bridge;

    explicit Bridged(TestCloud &cloud) {
        platform::SettingsStore::useFolder(settings.path());
        auth = std::make_unique<platform::AuthClient>(platform::AuthClientOptions{cloud.baseUrl(), {}, {}});
        session = std::make_unique<core::OwnerSession>(*auth, cloud.firestore());
        session->start();
        listener = std::make_unique<SlotGlobalListener>(cloud.firestore());
        employees = std::make_unique<EmployeesStore>(cloud.firestore());
        colors = std::make_unique<core::EquipmentColorPreferences>();
        bridge = std::make_unique<OwnerReservationListenerBridge>(*session, *listener, *employees, *colors);
    }
    void signIn() { await(auth->signInWithEmailAndPassword(kOwner, kPassword)); }
};

}  // namespace

class TstListenerBridge : public QObject {
    Q_OBJECT
    std::unique_ptr<TestCloud> m_cloud;

private slots:
    void init() { m_cloud = std::make_unique<TestCloud>(); }
    void cleanup() {
        processQueued();
        m_cloud.reset();
    }

    void followsTheSelectedStore() {
        addOwner(
            *m_cloud, kOwner,
            {accessEntry(kAlpha, QStringLiteral("owner"), QStringLiteral("slots"), QStringLiteral("Salon Alfa")),
             accessEntry(kBeta, QStringLiteral("employee"), QStringLiteral("slots"), QStringLiteral("Salon Beta"))});
        seedReservation(*m_cloud, kAlpha, QStringLiteral("alpha-1"));
        seedReservation(*m_cloud, kBeta, QStringLiteral("beta-1"));
        seedEmployees(*m_cloud, kAlpha, QStringLiteral("Ana"));
        seedEmployees(*m_cloud, kBeta, QStringLiteral("Bojan"));

        Bridged b(*m_cloud);
        QVERIFY(!b.listener->business());  // signed out: nothing attached

        b.signIn();
        QVERIFY(waitFor([&] { return activeIds(*b.listener) == QStringList{"alpha-1"}; }, 10000));
        QCOMPARE(b.listener->business()->path(), QStringLiteral("business_banja_luka/alpha"));
        QCOMPARE(b.colors->businessPath(), kAlpha);
        QVERIFY(waitFor([&] { return b.employees->data().value("e1").displayName == QStringLiteral("Ana"); }));
        const qint64 versionOnAlpha = b.listener->version();

        // A live change reaches the listener without anyone attaching again.
        seedReservation(*m_cloud, kAlpha, QStringLiteral("alpha-2"));
        QVERIFY(waitFor([&] { return activeIds(*b.listener).size() == 2; }));

        const QList<core::StoreContext> stores = b.session->access()->stores();
        await(b.session->selectStore(stores.at(1)));
        QVERIFY(waitFor([&] { return activeIds(*b.listener) == QStringList{"beta-1"}; }));
        QCOMPARE(b.listener->business()->businessId(), QStringLiteral("beta"));
        QCOMPARE(b.colors->businessPath(), kBeta);
        QVERIFY(waitFor([&] { return b.employees->data().value("e1").displayName == QStringLiteral("Bojan"); }));
        QVERIFY(b.listener->version() > versionOnAlpha);

        await(b.session->signOut());
        QVERIFY(waitFor([&] { return !b.listener->business(); }));
        QVERIFY(b.listener->activeDocs().isEmpty());
        QVERIFY(!b.listener->isSubscribed());
        QVERIFY(b.colors->businessPath().isEmpty());
    }

    void cleansExpiredVacationsForOwnersAndManagers_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<int>("vacationsLeft");
        QTest::newRow("owner") << QStringLiteral("owner") << 1;
        QTest::newRow("manager") << QStringLiteral("manager") << 1;
        QTest::newRow("employee") << QStringLiteral("employee") << 2;
    }

    void cleansExpiredVacationsForOwnersAndManagers() {
        QFETCH(QString, role);
        QFETCH(int, vacationsLeft);
        addOwner(*m_cloud, kOwner, {accessEntry(kAlpha, role, QStringLiteral("slots"), QStringLiteral("Salon Alfa"))});
        seedEmployees(*m_cloud, kAlpha, QStringLiteral("Ana"));
        Bridged b(*m_cloud);
        b.signIn();
        QVERIFY(waitFor([&] { return b.employees->hasData() && !b.employees->loading(); }, 10000));
        if (vacationsLeft < 2) QVERIFY(waitFor([&] { return storedVacations(*m_cloud, kAlpha) == vacationsLeft; }));
        // Nothing more happens for an employee: a clean-up would start with the loaded list and
        // be written before the last request is answered.
        else QVERIFY(waitForRequests(m_cloud->firestore(), b.auth.get()));
        QCOMPARE(storedVacations(*m_cloud, kAlpha), vacationsLeft);
    }

    // A bridge that goes while the employees are being read is not touched when the read ends;
    // the listener stays attached (it is the run's) and later session changes reach nobody.
    void destroyedWhileLoading() {
        addOwner(*m_cloud, kOwner, {accessEntry(kAlpha, QStringLiteral("owner"))});
        seedEmployees(*m_cloud, kAlpha, QStringLiteral("Ana"));
        Bridged b(*m_cloud);
        bool goneWhileLoading = false;
        // Once the read has started, the bridge goes in the next turn of the event loop: before
        // the backend (on this thread) can have answered.
        QObject::connect(b.employees.get(), &EmployeesStore::changed, b.employees.get(), [&b, &goneWhileLoading] {
            if (!b.bridge || !b.employees->loading()) return;
            QMetaObject::invokeMethod(
                b.employees.get(),
                [&b, &goneWhileLoading] {
                    goneWhileLoading = b.employees->loading();
                    b.bridge.reset();
                },
                Qt::QueuedConnection);
        });
        b.signIn();
        QVERIFY(waitFor([&] { return !b.bridge; }, 10000));
        QVERIFY(goneWhileLoading);
        QVERIFY(waitFor([&] { return b.employees->hasData() && !b.employees->loading(); }, 10000));
        QVERIFY(waitForRequests(m_cloud->firestore(), b.auth.get()));
        QCOMPARE(b.listener->business()->businessId(), QStringLiteral("alpha"));

        await(b.session->signOut());
        QVERIFY(processQueued());
        QVERIFY(b.listener->isSubscribed());
        QCOMPARE(b.colors->businessPath(), kAlpha);
    }
};

ZD_REGISTER_TEST(TstListenerBridge)

#include "tst_listener_bridge.moc"
