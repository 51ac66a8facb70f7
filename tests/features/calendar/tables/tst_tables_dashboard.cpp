// The table dashboard's logic: the floor plan model's reading and hit testing, and the
// controller's zones, day loads and colours against the real backend with a fixed clock.

#include "features/calendar/tables/tables_dashboard_controller.h"
#include "platform/desktop/clock.h"
#include "platform/docs/firestore.h"
#include "platform/docs/model/value.h"
#include "support/await_task.h"
#include "support/test_accounts.h"
#include "support/test_cloud.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace calendar;
using namespace testsupport;

namespace {

const base::BusinessPath kBiz = base::BusinessPath::parse(kAlpha);
const QString kPlans = kAlpha + QStringLiteral("/floorplans/list_floorplans");
// Ends in a slash so that a reservation's id can be appended directly.
const QString kRes = kAlpha + QStringLiteral("/reservations_tables/");

// Decodes as UTF-8 because some literals here hold letters outside ASCII, such as "Šank" and
// "Greška".
QString s(const char *t) { return QString::fromUtf8(t); }

QVariant ts(const QDateTime &at) { return QVariant::fromValue(docs::Timestamp::fromDateTime(at)); }

// Leaves out size, shape and label, so every table seeded this way is read with the defaults; y is
// the same for all and only x sets them apart.
QVariantMap tableEl(const QString &id, double x) {
    return {{s("type"), s("table")}, {s("id"), id}, {s("x"), x}, {s("y"), 50.0}};
}

// An invalid QVariant leaves its key out altogether, which lets a test tell an absent "active" or
// "order" from one of the wrong kind.
QVariantMap zone(const QVariant &active, const QVariant &order, const QString &name, const QString &plan) {
    QVariantMap z{{s("name"), name}, {s("schedule"), QVariantMap{{s("defaultFloorplanId"), plan}}}};
    if (active.isValid()) z.insert(s("active"), active);
    if (order.isValid()) z.insert(s("order"), order);
    return z;
}

// Five zones of which three should survive: "zt" has the string "true" for active and "zx" has no
// active at all. Both carry order 0, so they would show up near the front if they were let
// through. "zn" has no order, "za" points at a plan that is not stored, and the plan itself has a
// fractional width and no height.
void seedPlans(TestCloud &cloud) {
    const QVariantList elements{tableEl(s("t1"), 100), tableEl(s("t2"), 200), tableEl(s("t3"), 300),
                                tableEl(s("t4"), 400), tableEl(s("t5"), 500)};
    cloud.seed(kPlans, {{s("zones"), QVariantMap{{s("zb"), zone(true, qint64(2), s("B"), s("fp1"))},
                                                 {s("zn"), zone(true, QVariant(), s("N"), s("fp1"))},
                                                 {s("za"), zone(true, qint64(1), s("A"), s("fp_missing"))},
                                                 {s("zt"), zone(s("true"), qint64(0), s("T"), s("fp1"))},
                                                 {s("zx"), zone(QVariant(), qint64(0), s("X"), s("fp1"))}}},
                        {s("floorplans"), QVariantMap{{s("fp1"), QVariantMap{{s("world"), QVariantMap{{s("w"), 800.5}}},
                                                                             {s("elements"), elements}}}}}});
}

// The id is the document's name, so seeding the same id again writes to the same reservation.
void seedReservation(TestCloud &cloud, const QString &id, const QString &table, const QDateTime &from,
                     const QDateTime &to, const QString &status = s("confirmed")) {
    cloud.seed(kRes + id,
               {{s("tableId"), table}, {s("startAt"), ts(from)}, {s("endAt"), ts(to)}, {s("status"), status}});
}

}  // namespace

class TestDashboardModel : public QObject {
    Q_OBJECT
private slots:
    void parse() {
        // Doors, windows and objects other than labels are read but not drawn here.
        const QVariantList skipped{qint64(1),
                                   s("wall"),
                                   QVariantMap{{s("type"), s("door")}},
                                   QVariantMap{{s("type"), s("window")}},
                                   QVariantMap{{s("type"), s("object")}, {s("kind"), s("plant")}},
                                   QVariantMap{{s("type"), s("Wall")}}};
        // The list also holds a number and a bare string, which must be passed over without
        // failing, and "Wall" with a capital, which shows that types are matched by exact case.
        const detail::ParsedFp none = detail::parseElements(skipped);
        QVERIFY(none.elements.isEmpty());
        QVERIFY(none.tables.isEmpty());

        // The editor's reader: its defaults for absent keys, points kept inside the world.
        const detail::ParsedFp p = detail::parseElements(
            {QVariantMap{{s("type"), s("table")}, {s("id"), s(" ")}, {s("x"), qint64(100)}, {s("y"), qint64(50)}},
             QVariantMap{{s("type"), s("wall")}, {s("a"), QVariantMap()}, {s("b"), QVariantMap{{s("x"), 5000.0}}}},
             QVariantMap{{s("type"), s("floor")}, {s("material"), s(" Parket ")}},
             QVariantMap{
                 {s("type"), s("object")}, {s("kind"), s("text")}, {s("text"), s("Šank")}, {s("x"), qint64(3)}}},
            QSizeF(800, 600));
        // A table is counted in both lists: it takes index 0 of elements, which is why the wall,
        // floor and text are read from 1, 2 and 3 below.
        QCOMPARE(p.elements.size(), 4);
        QCOMPARE(p.tables.size(), 1);
        const detail::TableVm &t = p.tables.first();
        // The stored id is a single space; a blank id falls back to "table", and with no label the
        // shown name falls back to that id.
        QCOMPARE(t.id, s("table"));
        QCOMPARE(t.labelOrId(), s("table"));
        // x and y are the table's centre and the default side is 80, so (100, 50) reaches 40 each
        // way: from (60, 10) to (140, 90).
        QCOMPARE(t.rect, QRectF(QPointF(60, 10), QPointF(140, 90)));
        QCOMPARE(t.minGuests, 1);
        QCOMPARE(t.maxGuests, 1);
        QCOMPARE(t.shape, s("square"));
        const auto &wall = std::get<detail::WallElem>(p.elements.at(1));
        QCOMPARE(wall.thickness, 8.0);
        // The stored x of 5000 is held to the world's width of 800, and the absent y reads as 0.
        QCOMPARE(wall.b, QPointF(800, 0));
        const auto &floor = std::get<detail::FloorElem>(p.elements.at(2));
        // The material is stored as " Parket ", so surrounding spaces must not keep it from being
        // recognised.
        QCOMPARE(floor.material, FloorMaterial::Parquet);
        QCOMPARE(floor.rect.size(), QSizeF(600, 400));
        QCOMPARE(std::get<detail::TextElem>(p.elements.at(3)).text, s("Šank"));
        QCOMPARE(floorMaterialFromAny(s("marble")), FloorMaterial::Tiles);
        QCOMPARE(floorMaterialFromAny(s("TRAVA")), FloorMaterial::Grass);
        QCOMPARE(floorMaterialFromAny(s("beton")), FloorMaterial::Concrete);
    }

    // The oval's centre is (0, 0) and its half sides are 50 and 30. A circle uses the smaller, 30,
    // so x = 29 hits while x = 31 misses although it lies inside the rectangle.
    void hitTest_data() {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<bool>("hit");
        const QRectF oval(-50, -30, 100, 60);
        QTest::newRow("circle inside") << s("circle") << oval << QPointF(29, 0) << true;
        QTest::newRow("circle past the smaller radius") << s("circle") << oval << QPointF(31, 0) << false;
        QTest::newRow("circle below") << s("circle") << oval << QPointF(0, 40) << false;
        // Only the exact lower-case "circle" gets the round test. The point (45, 25) is about 51
        // from the centre, far outside the radius, yet inside the rectangle.
        QTest::newRow("Circle is a rectangle") << s("Circle") << oval << QPointF(45, 25) << true;
        QTest::newRow("square top-left edge") << s("square") << QRectF(0, 0, 60, 60) << QPointF(0, 0) << true;
        // The right edge is outside while the top-left corner is inside, unlike QRectF::contains,
        // which counts a point on any edge as inside.
        QTest::newRow("square right edge") << s("square") << QRectF(0, 0, 60, 60) << QPointF(60, 30) << false;
    }
    void hitTest() {
        QFETCH(QString, shape);
        QFETCH(QRectF, rect);
        QFETCH(QPointF, point);
        QFETCH(bool, hit);
        detail::TableVm t;
        t.shape = shape;
        t.rect = rect;
        QCOMPARE(t.hitTest(point), hit);
    }
};

// Runs the controller against a seeded backend while m_now stands in for the current time. Qt Test
// calls init and cleanup around every test function and data row, so each starts at 14:00 on 12
// June 2030 unless it sets m_now itself, which it must do before the controller is initialised.
class TestTablesDashboard : public QObject {
    Q_OBJECT
    QDateTime m_now;

private slots:
    void init() {
        m_now = QDateTime(QDate(2030, 6, 12), QTime(14, 0));
        // The lambda reads m_now at each call instead of copying it, so a test moves the clock
        // just by assigning the member.
        platform::Clock::setNowForTesting([this] { return m_now; });
    }
    // The installed lambda captures this object, so it must not stay in the process-wide clock
    // once the test is over.
    void cleanup() { platform::Clock::setNowForTesting({}); }

    void zonesAndPlan() {
        TestCloud cloud;
        seedPlans(cloud);
        TablesDashboardController c(cloud.firestore(), kBiz);
        await(c.init());
        QStringList ids;
        for (const ZoneVm &z : c.zones()) ids << z.id;
        // A zone without an order comes before the ordered ones, hence "zn" ahead of "za" (1) and
        // "zb" (2).
        QCOMPARE(ids, (QStringList{s("zn"), s("za"), s("zb")}));
        QCOMPARE(c.selectedZoneId().value_or(QString()), s("zn"));
        const auto plan = c.selectedFloorplan();
        QVERIFY(plan);
        // The stored width of 800.5 becomes 800, and the absent height becomes 2000.
        QCOMPARE(plan->w, 800);
        QCOMPARE(plan->h, 2000);
        QCOMPARE(plan->tables.size(), 5);

        c.selectZone(s("za"));  // names a floor plan that does not exist
        QVERIFY(!c.selectedFloorplan());
        QVERIFY(c.tableUi().isEmpty());
        c.selectZone(s("gone"));  // a stale id shows the first zone's plan, with no name
        QVERIFY(c.selectedFloorplan());
        QCOMPARE(c.selectedZoneName(), QString());
        QCOMPARE(c.findTableLabel(s("t2")).value_or(QString()), s("t2"));

        // Kinds other than the expected ones read as absent.
        cloud.seed(kPlans, {{s("zones"), s("odd")}, {s("floorplans"), QVariantList()}});
        // The controller still holds the earlier zones and plan, so this also shows that a refresh
        // drops them instead of keeping the last good ones.
        await(c.refreshFloorplans());
        QVERIFY(c.zones().isEmpty());
        QVERIFY(!c.selectedFloorplan());
        QVERIFY(!c.error());
    }

    // With the clock at 14:00, "a" starts in 50 minutes and is Soon, while "b" starts in 61 and is
    // only Booked. "c" ends exactly at 14:00 and still counts as running, so Soon; "d" ended at
    // 13:59 but stays on its day as Booked.
    void coloursAndDayQueries() {
        TestCloud cloud;
        seedPlans(cloud);
        const QDate today = m_now.date();
        const auto at = [](const QDate &d, int h, int m, int sec = 0, int ms = 0) {
            return QDateTime(d, QTime(h, m, sec, ms));
        };
        for (const QDate &d : {today, today.addDays(1)}) {
            // The month and day go into the id, for example "0612a", so that the second day's
            // reservations do not land on the first day's documents.
            const QString k = d.toString(s("MMdd"));
            seedReservation(cloud, k + s("a"), s("t1"), at(d, 14, 50), at(d, 16, 0));
            seedReservation(cloud, k + s("b"), s("t2"), at(d, 15, 1), at(d, 16, 0));
            seedReservation(cloud, k + s("c"), s("t3"), at(d, 13, 0), at(d, 14, 0));
            seedReservation(cloud, k + s("d"), s("t4"), at(d, 12, 0), at(d, 13, 59));
        }
        // Cancelled in any spelling is hidden; the day's last second belongs to the day.
        seedReservation(cloud, s("x1"), s("t5"), at(today, 14, 30), at(today, 15, 0), s(" cancelled"));
        seedReservation(cloud, s("x2"), s("t5"), at(today, 14, 30), at(today, 15, 0), s("Canceled"));
        // Starts half a second after 23:59:59, so a day range that stopped at that whole second
        // would miss it.
        seedReservation(cloud, s("x3"), s("t5"), at(today, 23, 59, 59, 500), at(today.addDays(1), 1, 0));

        TablesDashboardController c(cloud.firestore(), kBiz);
        await(c.init());
        QCOMPARE(c.tableUi().value(s("t1")).status, TableStatus::Soon);
        QCOMPARE(c.tableUi().value(s("t2")).status, TableStatus::Booked);
        QCOMPARE(c.tableUi().value(s("t3")).status, TableStatus::Soon);
        QCOMPARE(c.tableUi().value(s("t4")).status, TableStatus::Booked);
        // Three reservations are seeded for this table; the two cancelled ones drop out and only
        // "x3" is left.
        QCOMPARE(c.tableUi().value(s("t5")).count, 1);
        QCOMPARE(c.reservationsForTable(s("t5")).first().startAt, at(today, 23, 59, 59, 500));

        c.selectDay(today.addDays(1));
        // Choosing a day returns before its reservations have arrived, so the colours are read
        // only once the day is held and loading has ended.
        QVERIFY(waitFor([&] { return c.hasDay(today.addDays(1)) && !c.reservationsLoading(); }));
        // The same clock times as today, but a day further off: none is running or starts within
        // the hour from now, so "a" and "c" are Booked here.
        for (const QString &t : {s("t1"), s("t2"), s("t3"), s("t4")})
            QCOMPARE(c.tableUi().value(t).status, TableStatus::Booked);
        // The reservation from the day's last second runs into the next day: it is on both.
        QCOMPARE(c.tableUi().value(s("t5")).status, TableStatus::Booked);

        // Attached only after the next day has settled, so that signals from that load are not
        // counted against choosing a past day.
        QSignalSpy changed(&c, &TablesDashboardController::changed);
        c.selectDay(today.addDays(-1));
        QCOMPARE(changed.count(), 0);
        QVERIFY(!c.hasDay(today.addDays(-1)));
    }

    // Reservations past midnight: a reservation is on every day it overlaps, and "within the
    // next hour" looks into the next day. The test runs in Europe/Sarajevo, whose 31 March 2030
    // has 23 hours and 27 October 2030 25.
    void acrossMidnight_data() {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("status");
        const auto at = [](int y, int mo, int d, int h, int mi) { return QDateTime(QDate(y, mo, d), QTime(h, mi)); };
        // Statuses travel through the data table as plain ints, matching the int column, and are
        // cast the same way when compared.
        const int soon = int(TableStatus::Soon), booked = int(TableStatus::Booked), free = int(TableStatus::Free);
        QTest::newRow("22:00-02:00 at 00:30")
            << at(2030, 6, 13, 0, 30) << at(2030, 6, 12, 22, 0) << at(2030, 6, 13, 2, 0) << 1 << soon;
        // The end is exclusive for the day: ending at 00:00 on the 13th does not touch the 13th.
        QTest::newRow("ended at midnight is not on the next day")
            << at(2030, 6, 13, 0, 30) << at(2030, 6, 12, 22, 0) << at(2030, 6, 13, 0, 0) << 0 << free;
        // Lies wholly on the 13th but starts in 45 minutes, so it is counted on the 12th too; the
        // next row, 75 minutes away, is not.
        QTest::newRow("00:15 seen at 23:30")
            << at(2030, 6, 12, 23, 30) << at(2030, 6, 13, 0, 15) << at(2030, 6, 13, 2, 0) << 1 << soon;
        QTest::newRow("00:45 is past the hour at 23:30")
            << at(2030, 6, 12, 23, 30) << at(2030, 6, 13, 0, 45) << at(2030, 6, 13, 2, 0) << 0 << free;
        QTest::newRow("23-hour day, running since the evening before")
            << at(2030, 3, 31, 1, 30) << at(2030, 3, 30, 22, 0) << at(2030, 3, 31, 3, 30) << 1 << soon;
        // This day is 23 hours long, so adding 24 hours to its start would give 01:00 on 1 April
        // instead of midnight.
        QTest::newRow("23-hour day, later that night")
            << at(2030, 3, 31, 1, 30) << at(2030, 3, 31, 23, 30) << at(2030, 4, 1, 1, 0) << 1 << booked;
        // Adding 24 hours to this day's start gives 23:00 on the same date, so an hour's
        // look-ahead from there would stop at midnight and miss 00:15.
        QTest::newRow("25-hour day, 00:15 seen at 23:30")
            << at(2030, 10, 27, 23, 30) << at(2030, 10, 28, 0, 15) << at(2030, 10, 28, 1, 0) << 1 << soon;
        QTest::newRow("25-hour day, from the evening before")
            << at(2030, 10, 27, 12, 0) << at(2030, 10, 26, 23, 0) << at(2030, 10, 27, 2, 30) << 1 << booked;
    }
    void acrossMidnight() {
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        QFETCH(int, count);
        QFETCH(int, status);
        m_now = now;
        TestCloud cloud;
        seedPlans(cloud);
        seedReservation(cloud, s("r1"), s("t1"), start, end);
        TablesDashboardController c(cloud.firestore(), kBiz);
        await(c.init());
        // The selected day comes from the clock, so after midnight it is the new date even though
        // the reservation began on the one before.
        QCOMPARE(c.selectedDay(), now.date());
        QCOMPARE(c.tableUi().value(s("t1")).count, count);
        QCOMPARE(int(c.tableUi().value(s("t1")).status), status);
        // The count on the table and the list behind it must agree, including for a reservation
        // that is there only through the look-ahead.
        QCOMPARE(int(c.reservationsForTable(s("t1")).size()), count);
    }

    // A failed day is not kept as an empty day: choosing it again asks once more.
    void failedDayLoadsAgain() {
        TestCloud cloud;
        seedPlans(cloud);
        const QDate tomorrow = m_now.date().addDays(1);
        // Has no endAt, which makes reading the day fail; the start is still needed for the day's
        // query to find it.
        cloud.seed(kRes + s("bad"), {{s("tableId"), s("t1")}, {s("startAt"), ts(QDateTime(tomorrow, QTime(12, 0)))}});
        TablesDashboardController c(cloud.firestore(), kBiz);
        await(c.init());
        c.selectDay(tomorrow);
        QVERIFY(waitFor([&] { return c.error().has_value(); }));
        QVERIFY(c.error()->startsWith(s("Greška reservations: ")));
        QVERIFY(!c.hasDay(tomorrow));

        seedReservation(cloud, s("bad"), s("t1"), QDateTime(tomorrow, QTime(12, 0)), QDateTime(tomorrow, QTime(13, 0)));
        // The retry comes through the refresh, with the day left selected: it loads the missing
        // day as well as the plans and clears the error.
        await(c.refreshFloorplans());
        QVERIFY(!c.error());
        QVERIFY(c.hasDay(tomorrow));
        QCOMPARE(c.tableUi().value(s("t1")).status, TableStatus::Booked);
    }

    void monthLimits() {
        TestCloud cloud;
        // No floor plans are seeded, so init reports the missing document, yet moving between
        // months must go on working.
        m_now = QDateTime(QDate(2030, 12, 10), QTime(9, 0));
        TablesDashboardController c(cloud.firestore(), kBiz);
        await(c.init());
        QCOMPARE(c.error().value_or(QString()), s("Ne postoji: floorplans/list_floorplans"));
        // The current month is the earliest one reachable, so this changes neither the month nor
        // the selected day.
        c.prevMonth();
        QCOMPARE(c.month(), QDate(2030, 12, 1));
        QCOMPARE(c.selectedDay(), QDate(2030, 12, 10));
        c.nextMonth();
        QCOMPARE(c.month(), QDate(2031, 1, 1));
        // Entering another month selects its first day, whatever day was selected before.
        QCOMPARE(c.selectedDay(), QDate(2031, 1, 1));
        c.prevMonth();
        QCOMPARE(c.selectedDay(), QDate(2030, 12, 1));  // before today: never queried, shown empty
        // The past day does become held here, unlike in selectDay, which leaves a past day unheld.
        QVERIFY(waitFor([&] { return c.hasDay(QDate(2030, 12, 1)); }));
    }
};

// Both classes declare Q_OBJECT inside a .cpp file, so the generated moc file has to be included
// after them.
ZD_REGISTER_TEST(TestDashboardModel)
ZD_REGISTER_TEST(TestTablesDashboard)
#include "tst_tables_dashboard.moc"
