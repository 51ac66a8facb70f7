// The employees cache on the real backend: one read per business however many callers ask, who
// sees a failed read, and the vacation clean-up that keeps what was written after the cache read.

#include "owner_backend.h"
#include "shared/base/app_error.h"

#include "cloud/store/document_store.h"
#include "features/calendar/common/employees_store.h"
#include "platform/desktop/clock.h"
#include "platform/docs/model/value.h"
#include "platform/docs/model/write_builder.h"
#include "support/await_task.h"
#include "support/test_cloud.h"
#include "support/test_main.h"

#include <QtTest/QTest>

#include <atomic>
#include <memory>

using namespace calendar;
using slottests::failureOf;
using testsupport::await;

namespace {

const QString kCity = QStringLiteral("business_sarajevo");

QString listPath(const QString &businessId) { return kCity + "/" + businessId + "/employees/list"; }

QVariantMap vacation(const QString &from, const QString &to) { return {{"startDate", from}, {"endDate", to}}; }

// Counts the reads of employees lists and refuses those of business b1 while `refuse` is set.
struct ListReads {
    std::shared_ptr<std::atomic<int>> count = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<std::atomic<bool>> refuse = std::make_shared<std::atomic<bool>>(false);

    void install(testsupport::TestCloud &cloud) const {
        cloud.store().setAccessPolicy(
            [count = count, refuse = refuse](const cloud::Caller &,
                                             const cloud::AccessRequest &r) -> std::optional<QString> {
                if (r.operation != cloud::AccessRequest::Operation::Get || !r.path.endsWith("/employees/list")) {
                    return std::nullopt;
                }
                ++*count;
                if (*refuse && r.path.contains("/b1/")) return QStringLiteral("Missing or insufficient permissions.");
                return std::nullopt;
            });
    }
};

}  // namespace

class TestEmployeesStore : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { platform::Clock::setNowForTesting({}); }
    void oneReadPerBusiness();
    void failedReadReachesJoinersAndTheSelectedBusiness();
    void vacationCleanupKeepsLaterWrites();
};

void TestEmployeesStore::oneReadPerBusiness() {
    testsupport::TestCloud cloud;
    cloud.seed(listPath("b1"), {{"emps", QVariantMap{{"A", QVariantMap{{"displayName", "Ana"}, {"sortOrder", 2}}},
                                                     {"B", QVariantMap{{"firstName", "Bo"}, {"isActive", false}}},
                                                     {"C", QVariantMap{{"color", 0xff00ff00LL}}}}}});
    const ListReads reads;
    reads.install(cloud);
    EmployeesStore store(cloud.firestore());
    store.setFollowSelected(false);  // its deliveries are read checks too

    auto first = store.ensureLoaded(base::BusinessPath::fromCityCollection(kCity, "b1"));
    QVERIFY(store.loading());
    auto second = store.ensureLoaded(base::BusinessPath::fromCityCollection(kCity, "b1"));
    await(std::move(first));
    await(std::move(second));
    await(store.ensureLoaded(base::BusinessPath::fromCityCollection(kCity, "b1")));
    QCOMPARE(reads.count->load(), 1);
    QVERIFY(store.hasData() && !store.loading());
    QCOMPARE(store.data().keys(), (QStringList{"A", "C"}));  // the inactive employee is left out
    QCOMPARE(store.data().value("A").displayName, QStringLiteral("Ana"));
    QCOMPARE(store.data().value("C").displayName, QStringLiteral("C"));
    QCOMPARE(store.data().value("C").color, 0xff00ff00LL);

    // Another business is read once too; the first stays cached.
    await(store.ensureLoaded(base::BusinessPath::fromCityCollection(kCity, "b2")));
    QVERIFY(store.hasData() && store.data().isEmpty());
    await(store.ensureLoaded(base::BusinessPath::fromCityCollection(kCity, "b1")));
    QCOMPARE(reads.count->load(), 2);
    QCOMPARE(store.data().size(), 2);
}

void TestEmployeesStore::failedReadReachesJoinersAndTheSelectedBusiness() {
    testsupport::TestCloud cloud;
    cloud.seed(listPath("b1"), {{"emps", QVariantMap{{"A", QVariantMap{{"displayName", "Ana"}}}}}});
    const ListReads reads;
    reads.install(cloud);
    *reads.refuse = true;
    EmployeesStore store(cloud.firestore());
    store.setFollowSelected(false);  // its deliveries are read checks too

    // The caller that started the read sees no error, one that joined it receives the failure.
    auto starter = store.ensureLoaded(base::BusinessPath::fromCityCollection(kCity, "b1"));
    auto joiner = store.ensureLoaded(base::BusinessPath::fromCityCollection(kCity, "b1"));
    QCOMPARE(failureOf(std::move(starter)), QString());
    QVERIFY(!failureOf(std::move(joiner)).isEmpty());
    QCOMPARE(reads.count->load(), 1);
    QVERIFY(store.error().has_value());
    QVERIFY(!store.hasData() && !store.loading());

    // Selecting another business clears the error; a failure of a business no longer selected
    // is not shown.
    auto unselected = store.ensureLoaded(base::BusinessPath::fromCityCollection(kCity, "b1"));
    await(store.ensureLoaded(base::BusinessPath::fromCityCollection(kCity, "b2")));
    await(std::move(unselected));
    QVERIFY(!store.error().has_value());
    QVERIFY(store.hasData());

    // A failed business is read again on the next request.
    *reads.refuse = false;
    await(store.ensureLoaded(base::BusinessPath::fromCityCollection(kCity, "b1")));
    QCOMPARE(reads.count->load(), 4);
    QVERIFY(!store.error().has_value());
    QCOMPARE(store.data().keys(), (QStringList{"A"}));
}

void TestEmployeesStore::vacationCleanupKeepsLaterWrites() {
    platform::Clock::setNowForTesting([] { return QDateTime(QDate(2025, 8, 1), QTime(9, 0)); });
    testsupport::TestCloud cloud;
    cloud.seed(
        listPath("b1"),
        {{"emps", QVariantMap{{"A", QVariantMap{{"displayName", "Ana"},
                                                {"vacations", QVariantList{vacation("2025-06-20", "2025-07-10"),
                                                                           vacation("2025-06-01", "2025-06-30")}}}},
                              {"B", QVariantMap{{"displayName", "Bo"},
                                                {"vacations", QVariantList{vacation("2025-06-01", "2025-06-30")}}}}}}});
    EmployeesStore store(cloud.firestore());
    await(store.ensureLoaded(base::BusinessPath::fromCityCollection(kCity, "b1")));
    QCOMPARE(store.data().value("A").schedule.vacationRanges.size(), 2);

    // Written by the employee screen after the cache read the list.
    const QVariantList aWithNew{vacation("2025-06-20", "2025-07-10"), vacation("2025-06-01", "2025-06-30"),
                                vacation("2025-09-01", "2025-09-05")};
    cloud.commit({docs::WriteBuilder::update(listPath("b1"), {{"emps.A.vacations", aWithNew}})});

    await(store.ensureLoaded(base::BusinessPath::fromCityCollection(kCity, "b1"), true));
    const QVariantMap emps = cloud.read(listPath("b1"))->fields.value("emps").toMap();
    const QVariantList kept = emps.value("A").toMap().value("vacations").toList();
    QCOMPARE(kept.size(), 2);
    const QVariant keptStart = kept[0].toMap().value("startDate");
    QVERIFY(docs::isTimestamp(keptStart));
    QCOMPARE(keptStart.value<docs::Timestamp>().toDateTime().toLocalTime(), QDateTime(QDate(2025, 7, 1), QTime(0, 0)));
    QCOMPARE(kept[0].toMap().value("endDate").toString(), QStringLiteral("2025-07-10"));
    QCOMPARE(kept[1].toMap(), vacation("2025-09-01", "2025-09-05"));
    QVERIFY(!emps.value("B").toMap().contains("vacations"));
    QCOMPARE(emps.value("B").toMap().value("displayName").toString(), QStringLiteral("Bo"));

    // The cache shows what was written.
    const QList<EmployeeDateRange> ranges = store.data().value("A").schedule.vacationRanges;
    QCOMPARE(ranges, (QList<EmployeeDateRange>{{QDate(2025, 7, 1), QDate(2025, 7, 10)},
                                               {QDate(2025, 9, 1), QDate(2025, 9, 5)}}));
    QVERIFY(store.data().value("B").schedule.vacationRanges.isEmpty());

    // Once per business and run: a vacation that ended since is left for the next run.
    cloud.commit({docs::WriteBuilder::update(
        listPath("b1"), {{"emps.B.vacations", QVariantList{vacation("2025-01-01", "2025-01-02")}}})});
    await(store.ensureLoaded(base::BusinessPath::fromCityCollection(kCity, "b1"), true));
    QCOMPARE(
        cloud.read(listPath("b1"))->fields.value("emps").toMap().value("B").toMap().value("vacations").toList().size(),
        1);
}

ZD_REGISTER_TEST(TestEmployeesStore)
#include "shared/base/business_path.h"
#include "tst_employees_store.moc"
