// The desk keeps the app-wide reservation listener, the employees cache and the equipment
// colours on the store the signed-in user works on: attached at sign-in, moved on a store
// switch, detached at sign-out; expired vacations are cleaned only for owners and managers.
#include "app/zentavo_desk_bootstrap.h"
#include "core/auth/owner_session.h"
#include "core/local/equipment_color_preferences.h"
#include "features/calendar/slots/repos/employees_store.h"
#include "features/calendar/slots/slot_global_listener.h"
#include "platform/docs/model/value.h"
#include "platform/ui/app_scope.h"
#include "support/await_task.h"
#include "support/desk_app.h"
#include "support/test_main.h"
#include "support/ui_test_helpers.h"

#include <QtTest/QTest>

using namespace testsupport;
using calendar::EmployeesStore;
using calendar::SlotGlobalListener;

namespace {

// A confirmed reservation tomorrow, named after its business.
void seedReservation(testsupport::TestCloud &cloud, const QString &businessPath, const QString &id) {
    // Times are relative to the current clock, so the reservation lies ahead on whatever day the
    // test runs. It lasts 1800 seconds, half an hour, and its document id is what activeIds()
    // later returns.
    const QDateTime tomorrow = QDateTime::currentDateTime().addDays(1);
    cloud.seed(businessPath + QStringLiteral("/reservations_slots/") + id,
               {{"startAt", QVariant::fromValue(docs::Timestamp::fromDateTime(tomorrow))},
                {"endAt", QVariant::fromValue(docs::Timestamp::fromDateTime(tomorrow.addSecs(1800)))},
                {"status", "confirmed"},
                {"employeeId", "e1"},
                {"clientName", id}});
}

QVariantMap vacation(const QDate &from, const QDate &to) {
    return {{"startDate", from.toString(Qt::ISODate)}, {"endDate", to.toString(Qt::ISODate)}};
}

// One employee with a vacation long over and one to come.
void seedEmployees(testsupport::TestCloud &cloud, const QString &businessPath, const QString &name) {
    // The first vacation started two years ago and lasted until five days after that, the second
    // starts in 30 days. A clean-up therefore has exactly one to remove. The employee's key is e1
    // in every business, so only the display name tells two lists apart.
    const QDate today = QDate::currentDate();
    cloud.seed(businessPath + QStringLiteral("/employees/list"),
               {{"emps", QVariantMap{{"e1", QVariantMap{{"displayName", name},
                                                         {"vacations", QVariantList{vacation(today.addYears(-2), today.addYears(-2).addDays(5)),
                                                                                    vacation(today.addDays(30), today.addDays(35))}}}}}}});
}

int storedVacations(testsupport::TestCloud &cloud, const QString &businessPath) {
    const auto doc = cloud.read(businessPath + QStringLiteral("/employees/list"));
    // A missing document gives -1, while a missing field falls through the chained lookups to an
    // empty list and gives 0. The two cases stay distinct in a failed comparison.
    return doc ? doc->fields.value("emps").toMap().value("e1").toMap().value("vacations").toList().size() : -1;
}

QStringList activeIds(const SlotGlobalListener *listener) {
    QStringList ids;
    for (const auto &doc : listener->activeDocs()) ids.append(doc.id);
    return ids;
}

}  // namespace

// QTest calls init() and cleanup() around every data row, so each row starts with an empty
// backend. The desk is a local of the test function and is gone before cleanup() destroys the
// cloud it talks to.
class TstListenerBridge : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestCloud> m_cloud;

private slots:
    void init() { m_cloud = std::make_unique<testsupport::TestCloud>(); }
    void cleanup() { m_cloud.reset(); }

    void followsTheSelectedStore() {
        // The order of the entries matters: the test expects alpha to be selected after sign-in
        // and later picks beta by its position in the list.
        DeskApp::addOwner(*m_cloud, kOwner,
                          {accessEntry(kAlpha, QStringLiteral("owner"), QStringLiteral("slots"), QStringLiteral("Salon Alfa")),
                           accessEntry(kBeta, QStringLiteral("employee"), QStringLiteral("slots"), QStringLiteral("Salon Beta"))});
        seedReservation(*m_cloud, kAlpha, QStringLiteral("alpha-1"));
        seedReservation(*m_cloud, kBeta, QStringLiteral("beta-1"));
        seedEmployees(*m_cloud, kAlpha, QStringLiteral("Ana"));
        seedEmployees(*m_cloud, kBeta, QStringLiteral("Bojan"));

        DeskApp desk(*m_cloud);
        platform::AppScope *scope = desk.root()->scope();
        auto *listener = scope->get<SlotGlobalListener>();
        auto *employees = scope->get<EmployeesStore>();
        auto *colors = scope->get<core::EquipmentColorPreferences>();
        // Taken before sign-in, this shows that the business found later comes from signing in and
        // not from building the desk.
        QVERIFY(!listener->businessId());

        QVERIFY(desk.signInThroughThePage(kOwner));
        // The whole list is compared, so a reservation of beta showing up here would fail as well.
        // The longer limit also covers the sign-in itself, which is still running when the button
        // press returns.
        QVERIFY(testsupport::waitFor([&] { return activeIds(listener) == QStringList{"alpha-1"}; }, 10000));
        QCOMPARE(*listener->cityCollection(), QStringLiteral("business_banja_luka"));
        QCOMPARE(*listener->businessId(), QStringLiteral("alpha"));
        QCOMPARE(colors->businessPath(), kAlpha);
        // Waiting for the key e1 alone would prove nothing about the store, since both businesses
        // have it.
        QVERIFY(testsupport::waitFor([&] { return employees->data().value("e1").displayName == QStringLiteral("Ana"); }));
        // Saved so that the check after the switch can tell that the number went on rising and did
        // not start over with the new store.
        const qint64 versionOnAlpha = listener->version();

        // A live change reaches the listener without anyone attaching again.
        seedReservation(*m_cloud, kAlpha, QStringLiteral("alpha-2"));
        QVERIFY(testsupport::waitFor([&] { return activeIds(listener).size() == 2; }));

        const QList<core::StoreContext> stores = desk.session()->access()->stores();
        testsupport::await(desk.session()->selectStore(stores.at(1)));
        // Both alpha reservations must be gone and beta-1 present; a listener that merged the
        // stores would never match this one-element list.
        QVERIFY(testsupport::waitFor([&] { return activeIds(listener) == QStringList{"beta-1"}; }));
        QCOMPARE(*listener->businessId(), QStringLiteral("beta"));
        QCOMPARE(colors->businessPath(), kBeta);
        QVERIFY(testsupport::waitFor([&] { return employees->data().value("e1").displayName == QStringLiteral("Bojan"); }));
        QVERIFY(listener->version() > versionOnAlpha);

        testsupport::await(desk.session()->signOut());
        // Only the business id is waited for. The documents, the subscription and the colours are
        // checked right after it without waiting, so they must be cleared by the time the id is.
        QVERIFY(testsupport::waitFor([&] { return !listener->businessId(); }));
        QVERIFY(listener->activeDocs().isEmpty());
        QVERIFY(!listener->isSubscribed());
        QVERIFY(colors->businessPath().isEmpty());
    }

    void cleansExpiredVacationsForOwnersAndManagers_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<int>("vacationsLeft");
        // Two vacations are seeded per row: 1 means the expired one was removed, 2 that the list
        // was left alone.
        QTest::newRow("owner") << QStringLiteral("owner") << 1;
        QTest::newRow("manager") << QStringLiteral("manager") << 1;
        QTest::newRow("employee") << QStringLiteral("employee") << 2;
    }

    void cleansExpiredVacationsForOwnersAndManagers() {
        QFETCH(QString, role);
        QFETCH(int, vacationsLeft);
        DeskApp::addOwner(*m_cloud, kOwner, {accessEntry(kAlpha, role, QStringLiteral("slots"), QStringLiteral("Salon Alfa"))});
        seedEmployees(*m_cloud, kAlpha, QStringLiteral("Ana"));
        DeskApp desk(*m_cloud);
        auto *employees = desk.root()->scope()->get<EmployeesStore>();
        QVERIFY(desk.signInThroughThePage(kOwner));
        // The list has to be loaded first, otherwise the employee row could pass merely because
        // nothing had run yet.
        QVERIFY(testsupport::waitFor([&] { return employees->hasData() && !employees->loading(); }, 10000));
        if (vacationsLeft < 2) QVERIFY(testsupport::waitFor([&] { return storedVacations(*m_cloud, kAlpha) == vacationsLeft; }));
        // Nothing more happens for an employee: a clean-up would start with the loaded list and
        // be written before the desk's last request is answered.
        else QVERIFY(desk.waitForRequests());
        // For the employee row this is the actual check: the stored count must still be 2 after
        // the requests have been answered.
        QCOMPARE(storedVacations(*m_cloud, kAlpha), vacationsLeft);
    }
};

ZD_REGISTER_TEST(TstListenerBridge)

#include "tst_listener_bridge.moc"
