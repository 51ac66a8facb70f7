// The overview's rows: read from a reservation, grouped by day and split into its two tabs.

#include "features/calendar/details/reservation_overview_item.h"
#include "platform/docs/model/value.h"
#include "support/test_main.h"

#include <QtTest/QTest>

using namespace calendar;

namespace {

// Checks how reservation documents turn into overview rows, day groups and the pending and
// confirmed tabs. Slots ending in _data fill a table, and Qt Test runs the slot of the same name
// once per row of it. The helpers build field maps with real timestamps;
// ReservationOverviewItem::fromDoc makes a row from such a map, groupOverviewByDay works on
// finished rows, and buildOverviewLists goes from documents to both tabs and the employee list in
// one call. Start times are built in local time, and the expected day labels rely on that.
QVariant ts(const QDate &d, int h) {
    return QVariant::fromValue(docs::Timestamp::fromDateTime(QDateTime(d, QTime(h, 0))));
}

GlobalReservationDoc doc(const QString &id, const QVariantMap &data) {
    GlobalReservationDoc d;
    d.id = id;
    d.data = data;
    return d;
}

}  // namespace

class TestReservationOverviewItems : public QObject {
    Q_OBJECT
private slots:
    void fromDoc_data() {
        QTest::addColumn<QVariantMap>("data");
        QTest::addColumn<QString>("services");
        QTest::addColumn<QString>("employee");
        QTest::addColumn<qint64>("color");
        QTest::addColumn<QString>("client");
        const QVariant start = ts(QDate(2026, 3, 5), 9);
        // With no employeeName stored, the row shows the id "e1" in its place. A colour stored as
        // an integer is taken as it is.
        QTest::newRow("one service") << QVariantMap{{"startAt", start},
                                                    {"services", QVariantList{QVariantMap{{"name", "Boja"}}}},
                                                    {"employeeId", "e1"},
                                                    {"employeeColor", qint64(0xFF112233)},
                                                    {"clientName", "Amra"}}
                                     << "Boja"
                                     << "e1" << qint64(0xFF112233) << "Amra";
        // Of the four entries one has no name, so three count: the first is shown and the other
        // two become "+2". The colour 1.0 is a floating-point value and gives way to the default
        // 0xFF9E9E9E; the email stands in for the missing client name.
        QTest::newRow("three services")
            << QVariantMap{{"startAt", start},
                           {"services", QVariantList{QVariantMap{{"name", "A"}}, QVariantMap{},
                                                     QVariantMap{{"name", "B"}}, QVariantMap{{"name", "C"}}}},
                           {"employeeName", "Lejla"},
                           {"employeeColor", 1.0},
                           {"clientEmail", "a@b.ba"}}
            << "A +2"
            << "Lejla" << qint64(0xFF9E9E9E) << "a@b.ba";
        // No entry in services has a name, so serviceNames is read instead. Its null is skipped,
        // which leaves X and Y and the label "X +1".
        QTest::newRow("names from serviceNames")
            << QVariantMap{{"startAt", start},
                           {"services", QVariantList{QVariantMap{}}},
                           {"serviceNames", QVariantList{"X", QVariant::fromValue(nullptr), "Y"}}}
            << "X +1"
            << "" << qint64(0xFF9E9E9E) << "";
    }
    void fromDoc() {
        QFETCH(QVariantMap, data);
        const auto item = ReservationOverviewItem::fromDoc("r", data);
        QVERIFY(item);
        QTEST(item->servicesLabel, "services");
        QTEST(item->employeeName, "employee");
        QTEST(item->employeeColor, "color");
        QTEST(item->clientName, "client");
        QCOMPARE(item->dateLabel, QString("05.03.26"));
        // A start that is plain text yields no row at all, rather than a row without a date.
        QVERIFY(!ReservationOverviewItem::fromDoc("r", {{"startAt", "soon"}}));
    }

    void dateLabels_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QDate>("date");
        // The century follows from the two digits alone: 69 lands in 2069 and 70 in 1970. Moving
        // this edge would also move the day groups, which are ordered by the parsed date.
        QTest::newRow("69 is 2069") << "31.12.69" << QDate(2069, 12, 31);
        QTest::newRow("70 is 1970") << "01.01.70" << QDate(1970, 1, 1);
        QTest::newRow("not a label") << "1.x.25" << QDate();
        QTest::newRow("two parts") << "01.02" << QDate();
    }
    void dateLabels() {
        QFETCH(QString, label);
        QFETCH(QDate, date);
        // The unreadable labels expect an invalid QDate, which value_or supplies when the parser
        // returns nothing.
        QCOMPARE(ReservationOverviewItem::parseDateLabel(label).value_or(QDate()), date);
    }

    // Rows b and d share a label and must end up in one group, with d first because it starts at
    // 10:00 and b at 11:00, although b is passed in earlier. Row c has neither a readable label
    // nor a start, yet it keeps a group of its own.
    void groupsOrderByDayWithUnreadableFirst() {
        ReservationOverviewItem a, b, c, d;
        a.dateLabel = "01.01.70";
        b.dateLabel = "31.12.69";
        c.dateLabel = "??";
        d.dateLabel = "31.12.69";
        a.startAt = QDateTime(QDate(1970, 1, 1), QTime(9, 0));
        b.startAt = QDateTime(QDate(2069, 12, 31), QTime(11, 0));
        d.startAt = QDateTime(QDate(2069, 12, 31), QTime(10, 0));
        b.id = "b";
        d.id = "d";
        const auto groups = groupOverviewByDay({a, b, c, d});
        QStringList labels;
        for (const auto &g : groups) labels << g.dateLabel;
        QCOMPARE(labels, (QStringList{"??", "01.01.70", "31.12.69"}));
        QCOMPARE(groups[2].items.size(), 2);
        QCOMPARE(groups[2].items[0].id, QString("d"));
    }

    void tabsAndEmployees() {
        const QDate day(2026, 3, 5);
        // The documents differ in what keeps them out of a tab: k is pending but a consultation, b
        // is blocked, and n has no start and belongs to an employee who is not selected below.
        const QList<GlobalReservationDoc> docs{
            doc("p", {{"status", "pending"}, {"startAt", ts(day, 10)}, {"employeeId", "e1"}, {"employeeName", "Old"}}),
            doc("q", {{"status", "approval_pending"},
                      {"startAt", ts(day, 9)},
                      {"employeeId", "e1"},
                      {"employeeName", "Lejla"}}),
            doc("c", {{"status", "confirmed"}, {"startAt", ts(day.addDays(1), 9)}, {"employeeId", "e2"}}),
            doc("k", {{"status", "pending"}, {"startAt", ts(day, 8)}, {"employeeId", "e1"}, {"consultation", true}}),
            doc("b", {{"status", "blocked"}, {"startAt", ts(day, 12)}, {"employeeId", "e3"}}),
            doc("n", {{"status", "pending"}, {"employeeId", "e4"}})};
        // Pending and approval_pending share the first tab, so p and q make 2. Blocked b is in
        // neither tab but still brings e3 into the employee list, where the id replaces the
        // missing name.
        const auto lists = buildOverviewLists(docs, {"e1", "e2", "e3"});
        QStringList employees;
        for (const auto &e : lists.employees) employees << e.id + ":" + e.displayName;
        QCOMPARE(employees, (QStringList{"e1:Old", "e3:e3", "e2:e2"}));  // by first start; the latest name wins
        QCOMPARE(lists.pendingCount, 2);
        QCOMPARE(lists.confirmedCount, 1);
        QCOMPARE(lists.pending[0].items[0].id, QString("q"));
        const auto onlyE2 = buildOverviewLists(docs, {"e2"});
        QCOMPARE(onlyE2.pendingCount, 0);
        QCOMPARE(onlyE2.confirmedCount, 1);
        // An empty selection means no employees, not all of them.
        QCOMPARE(buildOverviewLists(docs, {}).confirmedCount, 0);
    }
};

ZD_REGISTER_TEST(TestReservationOverviewItems)
#include "tst_reservation_overview_items.moc"
