// The manual booking's repository against the real backend: the id a booking is created under
// when a document already carries its planned id, and the refusal that sends nothing.

#include "owner_backend.h"

#include "features/calendar/manual/reservation_repo.h"
#include "platform/desktop/clock.h"
#include "platform/docs/model/value.h"
#include "shared/booking/reservation_payload.h"
#include "support/await_task.h"
#include "support/test_main.h"

#include <QtCore/QRegularExpression>
#include <QtTest/QTest>

using namespace calendar;
using booking::ReservationPayload;
using slottests::failureOf;
using slottests::OwnerBackend;

namespace {

const QString kPlannedId = QStringLiteral("2025-03-10_10-00A");
QDateTime atRepo(int h, int m) { return QDateTime(QDate(2025, 3, 10), QTime(h, m)); }
QVariant tsRepo(const QDateTime &dt) { return QVariant::fromValue(docs::Timestamp::fromDateTime(dt)); }

// 10:00 to 11:00 on Ana's lane.
ReservationPayload booking10() {
    ReservationPayload p;
    p.status = "confirmed";
    p.citySlug = "sarajevo";
    p.businessId = OwnerBackend::kBusinessId;
    p.employeeId = "A";
    p.employeeName = "Ana";
    p.clientName = "Mia";
    p.start = atRepo(10, 0);
    p.end = atRepo(11, 0);
    return p;
}

// A fixed "now" of the desk (the suffix of an id freed by a cancellation), later for every row
// and after any clock reading made before it in this run.
QDateTime nextNow() {
    static int rows = 0;
    return QDateTime(QDate(2031, 5, 6), QTime(7, 8, 9, 10)).addSecs(60 * ++rows);
}

}  // namespace

class TestReservationRepo : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { platform::Clock::setNowForTesting({}); }
    void collisionRule_data();
    void collisionRule();
};

void TestReservationRepo::collisionRule_data() {
    QTest::addColumn<QVariantMap>("existing");  // empty: no document under the planned id
    QTest::addColumn<QString>("createdId");     // a pattern ("MICROS": now in µs); empty when refused
    const QVariantMap same{{"status", "confirmed"}, {"startAt", tsRepo(atRepo(10, 0))}, {"employeeId", "A"}};
    auto with = [&](const QString &k, const QVariant &v) {
        QVariantMap m = same;
        m.insert(k, v);
        return m;
    };
    const QString generated = QRegularExpression::escape(kPlannedId) + "_[A-Za-z0-9]{20}";
    QTest::newRow("no document") << QVariantMap{} << QRegularExpression::escape(kPlannedId);
    QTest::newRow("cancelled, in capitals with blanks")
        << with("status", "  Cancelled ") << QRegularExpression::escape(kPlannedId) + "_MICROS";
    QTest::newRow("denied") << with("status", "denied") << QRegularExpression::escape(kPlannedId) + "_MICROS";
    QTest::newRow("moved to another start") << with("startAt", tsRepo(atRepo(11, 0))) << generated;
    QTest::newRow("same start, another employee") << with("employeeId", "B") << generated;
    QTest::newRow("confirmed at the same start") << same << QString();
    QTest::newRow("block at the same start") << with("status", "blocked") << QString();
    QTest::newRow("finished at the same start") << with("status", "done") << QString();
    QTest::newRow("no start stored") << with("startAt", QVariant()) << QString();
}

void TestReservationRepo::collisionRule() {
    QFETCH(QVariantMap, existing);
    QFETCH(QString, createdId);
    OwnerBackend b;
    const QDateTime now = nextNow();
    platform::Clock::setNowForTesting([now] { return now; });
    createdId.replace("MICROS", QString::number(now.toMSecsSinceEpoch() * 1000));
    if (existing.contains("startAt") && !existing.value("startAt").isValid()) existing.remove("startAt");
    if (!existing.isEmpty()) b.cloud().seed(b.reservationPath(kPlannedId), existing);

    const QString error = failureOf(ReservationRepo(b.cloud().firestore()).createReservation(booking10()));
    docs::StructuredQuery all;
    all.parent = OwnerBackend::kBusinessPath;
    all.collectionId = "reservations_slots";
    const QList<docs::Document> reservations = b.cloud().store().query(cloud::Caller::system(), all);
    if (createdId.isEmpty()) {
        // Refused on the desk, before any request: the server would have answered otherwise.
        QCOMPARE(error, QStringLiteral("Bad state: Slot already taken"));
        QCOMPARE(reservations.size(), 1);
        QVERIFY(!b.fields(b.usedSlotsPath("2025-03-10")));
        return;
    }
    QCOMPARE(error, QString());
    QString newId;
    for (const auto &doc : reservations) {
        const QString id = doc.id();
        if (QRegularExpression("^" + createdId + "$").match(id).hasMatch()) newId = id;
    }
    QVERIFY2(!newId.isEmpty(), qPrintable(createdId));
    const QVariantMap created = *b.fields(b.reservationPath(newId));
    QCOMPARE(created.value("reservationId").toString(), newId);
    QCOMPARE(created.value("usedSlotsDocId").toString(), QStringLiteral("2025-03-10"));
    // The old document is left as it was.
    if (!existing.isEmpty())
        QCOMPARE(b.fields(b.reservationPath(kPlannedId))->value("status"), existing.value("status"));
    QCOMPARE(b.fields(b.usedSlotsPath("2025-03-10"))->value("l").toMap().keys(), QStringList{newId + "_A_600_660"});
}

ZD_REGISTER_TEST(TestReservationRepo)
#include "tst_reservation_repo.moc"
