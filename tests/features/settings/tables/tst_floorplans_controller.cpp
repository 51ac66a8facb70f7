// The floor plans controller on the real backend: what it records, what it passes on, and the
// short update texts.

#include "features/settings/tables/floorplans_controller.h"
#include "platform/docs/firestore.h"
#include "shared/base/app_error.h"
#include "support/await_task.h"
#include "support/test_accounts.h"
#include "support/test_cloud.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace settings::tables;
using namespace testsupport;

namespace {
// The path passed to bind() and the document path passed to the cloud's seed and read both start
// from kAlpha. If only one of them changed, the tests would write to one document and the
// controller would listen to another.
const base::BusinessPath kControllerBiz = base::BusinessPath::parse(kAlpha);
const QString kControllerDoc = kAlpha + QStringLiteral("/floorplans/list_floorplans");
const QString kNotBound = QStringLiteral("Bad state: FloorplansController not bound.");
}  // namespace

// The two tests that use the cloud each create their own TestCloud and controller, so no recorded
// error or signal count carries over between them. fmtUpdated needs neither, because it calls a
// static function with a fixed clock.
class TestFloorplansController : public QObject {
    Q_OBJECT
private slots:
    // Each row is an age in seconds; a negative age puts the stamp ahead of now. The 59 min row is
    // 3599 s, one second short of an hour, so it shows that leftover seconds are dropped, not
    // rounded up.
    void fmtUpdated_data() {
        QTest::addColumn<qint64>("agoSeconds");
        QTest::addColumn<QString>("expected");
        QTest::newRow("in the future") << qint64(-300) << QStringLiteral("upravo sad");
        QTest::newRow("90 s") << qint64(90) << QStringLiteral("upravo sad");
        QTest::newRow("2 min") << qint64(120) << QStringLiteral("2 min");
        QTest::newRow("59 min") << qint64(59 * 60 + 59) << QStringLiteral("59 min");
        QTest::newRow("23 h") << qint64(23 * 3600) << QStringLiteral("23 h");
        QTest::newRow("25 h") << qint64(25 * 3600) << QStringLiteral("06.03.2025");
    }
    void fmtUpdated() {
        QFETCH(qint64, agoSeconds);
        QFETCH(QString, expected);
        // A fixed noon keeps the date row stable: 25 hours earlier is 11:00 on 6 March, hence
        // 06.03.2025.
        const QDateTime now(QDate(2025, 3, 7), QTime(12, 0));
        const docs::Timestamp stamp = docs::Timestamp::fromDateTime(now.addSecs(-agoSeconds));
        QCOMPARE(FloorplansController::fmtUpdated(stamp, now), expected);
        // A missing stamp gives an empty string, not a date or the "just now" text.
        QCOMPARE(FloorplansController::fmtUpdated(std::nullopt, now), QString());
    }

    void unboundOperations() {
        TestCloud cloud;
        FloorplansController controller(cloud.firestore());
        QSignalSpy changed(&controller, &FloorplansController::changed);
        QVERIFY(controller.loading());
        // A failed create does not throw: it returns an empty result, and the reason is left in
        // error() with one changed signal.
        QVERIFY(!await(controller.createFloorplan(QStringLiteral("A"), FloorplanType::Indoor)));
        QCOMPARE(controller.error().value_or(QString()), kNotBound);
        QCOMPARE(changed.count(), 1);

        bool thrown = false;
        try {
            // Saving reports the same failure by throwing, and it also emits changed, so the count
            // goes to 2.
            await(controller.saveFloorplan(QStringLiteral("fp"), {}));
        } catch (const base::AppError &e) {
            thrown = QString::fromUtf8(e.what()) == kNotBound;
        }
        QVERIFY(thrown);
        QCOMPARE(changed.count(), 2);

        // The schedule page's read fails for its caller without touching the recorded error.
        await(controller.deleteZone(QStringLiteral("z")));
        // Counted after deleteZone, so a signal from that call belongs to the baseline and only
        // getZones is measured.
        const int before = changed.count();
        QVERIFY_THROWS_EXCEPTION(base::AppError, await(controller.getZones()));
        QCOMPARE(changed.count(), before);
        QVERIFY(!cloud.read(kControllerDoc));
    }

    void boundListsAndRecordedFailures() {
        TestCloud cloud;
        FloorplansController controller(cloud.firestore());
        controller.bind(kControllerBiz);
        QVERIFY(controller.loading());
        // With no document stored yet, loading still has to end, with an empty list.
        QVERIFY(waitFor([&] { return !controller.loading(); }));
        QVERIFY(controller.floorplans().isEmpty());

        const auto id = await(controller.createFloorplan(QStringLiteral("Sala"), FloorplanType::Indoor));
        QVERIFY(id);
        await(controller.createZone(*id, QStringLiteral("Bašta"), 0));
        // The lists arrive through the bound stream, so a finished write does not mean they are
        // already updated; both are awaited before first() is used.
        QVERIFY(waitFor([&] { return controller.floorplans().size() == 1 && controller.zones().size() == 1; }));
        QCOMPARE(controller.floorplans().first().updatedText, QStringLiteral("upravo sad"));
        QCOMPARE(controller.zones().first().defaultFloorplanId.value_or(QString()), *id);

        // A stored value of the wrong kind: the save fails for the editor and is recorded.
        cloud.seed(kControllerDoc, {{QStringLiteral("floorplans"), QStringLiteral("odd")}});
        // A string where the floorplans map belongs reads as an empty list. Waiting here makes
        // sure this state was delivered before the next seed.
        QVERIFY(waitFor([&] { return controller.floorplans().isEmpty(); }));
        cloud.seed(kControllerDoc,
                   {{QStringLiteral("zones"),
                     QVariantMap{{QStringLiteral("z"),
                                  QVariantMap{{QStringLiteral("weeklySchedule"),
                                               QVariantMap{{QStringLiteral("mon"),
                                                            QVariantMap{{QStringLiteral("ranges"), qint64(1)}}}}}}}}}});
        // The number under ranges sits deep inside one zone, yet it is enough to make the stream
        // record an error.
        QVERIFY(waitFor([&] { return controller.error().has_value(); }));
        QVERIFY(controller.error()->startsWith(QStringLiteral("Neispravan zapis tlocrta")));
        QVERIFY_THROWS_EXCEPTION(base::AppError, await(controller.getZones()));
        QVERIFY(controller.error()->startsWith(QStringLiteral("Neispravan zapis tlocrta")));
    }
};

ZD_REGISTER_TEST(TestFloorplansController)
#include "tst_floorplans_controller.moc"
