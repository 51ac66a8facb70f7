// What the reservation screens read from a stored reservation: the derived values, the sale,
// segment and equipment plans, the service picks and the texts built from them.

#include "features/calendar/details/reservation_details_readers.h"
#include "platform/docs/model/value.h"
#include "shared/booking/edited_services_plan.h"
#include "support/test_main.h"

#include <QtTest/QTest>

using namespace calendar;

namespace {

// Wraps a time in the docs::Timestamp type inside a QVariant, so a test map can hold a date as a
// timestamp value, not only as text.
QVariant ts(const QDateTime &dt) { return QVariant::fromValue(docs::Timestamp::fromDateTime(dt)); }
// Serves as "today" for readReservationDetails, so the done-today rows don't depend on the clock
// of the machine running the tests.
const QDate kDay(2025, 3, 10);
QDateTime at(int h, int m) { return QDateTime(kDay, QTime(h, m)); }

}  // namespace

// Qt Test runs the private slots. A slot whose name ends in _data fills a table, and the slot of
// the same name without the suffix then runs once per row. The other slots run once. Input is
// built in memory as QVariantMap values.
class TestReservationDetailsReaders : public QObject {
    Q_OBJECT
private slots:
    void derivedValues_data() {
        QTest::addColumn<QVariantMap>("data");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("dual");
        QTest::addColumn<bool>("segmented");
        QTest::addColumn<qint64>("unread");
        QTest::addColumn<bool>("doneToday");
        QTest::addColumn<bool>("allocationOffered");
        // Allocation is offered for an empty map: in this table only the dual row and the
        // segmented row turn it off, whatever the status.
        QTest::newRow("no status reads as pending")
            << QVariantMap{} << "pending" << false << false << qint64(0) << false << true;
        QTest::newRow("status with blanks and capitals")
            << QVariantMap{{"status", "  Confirmed "}} << "confirmed" << false << false << qint64(0) << false << true;
        QTest::newRow("two employee ids are dual")
            << QVariantMap{{"status", "confirmed"}, {"employeeIds", QVariantList{"a", "b"}}} << "confirmed" << true
            << false << qint64(0) << false << false;
        // The flag alone makes the reservation segmented, even though its plan has no entries.
        QTest::newRow("segmented flag with an empty plan")
            << QVariantMap{{"segmentedServices", true}, {"segmentPlan", QVariantList{}}} << "pending" << false << true
            << qint64(0) << false << false;
        QTest::newRow("unread owner count as text") << QVariantMap{{"chat_unread", QVariantMap{{"owner", "3"}}}}
                                                    << "pending" << false << false << qint64(3) << false << true;
        QTest::newRow("unread owner count not a number") << QVariantMap{{"chat_unread", QVariantMap{{"owner", "x"}}}}
                                                         << "pending" << false << false << qint64(0) << false << true;
        // This row and the next differ only in dateYmd. A status of done counts as done today only
        // when that date equals the day passed in, here 2025-03-10.
        QTest::newRow("done today") << QVariantMap{{"status", "done"}, {"dateYmd", "2025-03-10"}} << "done" << false
                                    << false << qint64(0) << true << true;
        QTest::newRow("done yesterday") << QVariantMap{{"status", "done"}, {"dateYmd", "2025-03-09"}} << "done" << false
                                        << false << qint64(0) << false << true;
    }
    void derivedValues() {
        QFETCH(QVariantMap, data);
        ReservationDetailsFlags flags;
        // On for every row, so the allocationOffered column shows the effect of the stored data
        // alone.
        flags.workAllocationEnabled = true;
        const ReservationDetailsValues v = readReservationDetails(data, flags, "Klijent", kDay);
        QTEST(v.status, "status");
        QTEST(v.dual, "dual");
        QTEST(v.segmented, "segmented");
        QTEST(v.unread, "unread");
        QTEST(v.doneToday, "doneToday");
        QTEST(v.workAllocationOffered(), "allocationOffered");
        // Holds for the whole table because no row stores a segment entry. A new row with a filled
        // segmentPlan would need its own expectation column.
        QVERIFY(v.segmentPlan.isEmpty());
    }

    void textsAndFallbacks() {
        const QVariantMap data{{"clientEmail", "amra@mail.ba"},
                               {"employeeId", "e1"},
                               {"clientUid", "  "},
                               {"userId", " u7 "},
                               {"notes", "  "},
                               {"startAt", ts(at(9, 0))},
                               {"endAt", QString::number(at(9, 45).toMSecsSinceEpoch())}};
        // The map has neither a client name nor an employee name, has a blank clientUid, and holds
        // its end time as epoch milliseconds in text. Each of these sends the reader down a
        // fallback path checked below.
        const ReservationDetailsValues v = readReservationDetails(data, {}, "Klijent", kDay);
        QCOMPARE(v.clientName, QString("amra@mail.ba"));
        QCOMPARE(v.employeeName, QString("e1"));
        // A blank clientUid counts as absent, so userId is used, and its surrounding blanks are
        // trimmed.
        QCOMPARE(v.clientId, std::optional<QString>("u7"));
        QCOMPARE(v.servicesText, QString("-"));
        QCOMPARE(reservationTimeLine(v.start, v.end), QString("09:00 - 09:45"));
        QCOMPARE(reservationTimeLine(v.start, std::nullopt), QString("09:00"));
        QCOMPARE(reservationTimeLine(std::nullopt, std::nullopt), QString("-"));
        // With no email either, the client name ends at the fallback text given by the caller.
        QCOMPARE(readReservationDetails({}, {}, "Klijent", kDay).clientName, QString("Klijent"));
        // The argument is not divided by 100: 12.5 prints as 12.50, so callers pass whole currency
        // units with a fraction.
        QCOMPARE(moneyFromCents(12.5), QString("12.50 BAM"));
        QCOMPARE(readStoredDateTime("2025-03-10T09:30:00"), std::optional<QDateTime>(at(9, 30)));
        // QVariant can convert true to the number 1, which would pass for an instant just after
        // the epoch. The reader has to reject a boolean instead.
        QVERIFY(!readStoredDateTime(true));
    }

    void saleSummary_data() {
        QTest::addColumn<QVariant>("sale");
        QTest::addColumn<bool>("present");
        QTest::addColumn<qint64>("quantity");
        QTest::addColumn<double>("total");
        QTest::addColumn<QStringList>("names");
        // Here p is the price of the whole line, not of one piece: 10.0 + 2.5 gives the expected
        // 12.5, while multiplying by quantity would give 22.5. Quantities add up as 2 + 1 = 3. The
        // text "2,5" is read with a decimal comma, a blank name becomes "Artikal" plus the key,
        // and the line with quantity 0 is dropped.
        const QVariantMap items{{"i2", QVariantMap{{"n", "Šampon"}, {"q", qint64(2)}, {"p", 10.0}}},
                                {"i1", QVariantMap{{"n", " "}, {"q", "1"}, {"p", "2,5"}}},
                                {"i3", QVariantMap{{"n", "Gel"}, {"q", qint64(0)}, {"p", 5.0}}}};
        QTest::newRow("sums of kept lines") << QVariant(QVariantMap{{"i", items}}) << true << qint64(3) << 12.5
                                            << QStringList{"Artikal i1", QString::fromUtf8("Šampon")};
        // Stored tq and tp win over the sums 3 and 12.5, but the lines themselves are still read
        // and filtered the same way.
        QTest::newRow("stored totals stand")
            << QVariant(QVariantMap{{"i", items}, {"tq", qint64(7)}, {"tp", 40.0}}) << true << qint64(7) << 40.0
            << QStringList{"Artikal i1", QString::fromUtf8("Šampon")};
        // When no line survives the filter, the result is an empty optional, not a summary with
        // zero lines.
        QTest::newRow("only empty lines")
            << QVariant(QVariantMap{{"i", QVariantMap{{"x", QVariantMap{{"q", qint64(0)}}}}}}) << false << qint64(0)
            << 0.0 << QStringList{};
        QTest::newRow("not a map") << QVariant("sale") << false << qint64(0) << 0.0 << QStringList{};
    }
    void saleSummary() {
        QFETCH(QVariant, sale);
        const auto summary = parseReservationSaleSummary(sale);
        QTEST(summary.has_value(), "present");
        // Rows without a summary end here, since the checks below dereference the optional.
        if (!summary) return;
        QTEST(summary->totalQuantity, "quantity");
        QTEST(summary->totalPrice, "total");
        QStringList names;
        for (const auto &l : summary->lines) names << l.name;
        QTEST(names, "names");
    }

    void segmentPlanSkipsUnreadableEntries() {
        const QVariantMap data{
            {"segmentPlan",
             QVariantList{QVariantMap{{"segmentName", "Pranje"}, {"startAt", ts(at(10, 0))}, {"endAt", ts(at(10, 20))}},
                          QVariantMap{{"segmentName", "Bad"}, {"startAt", "10:20"}, {"endAt", ts(at(10, 40))}},
                          QVariantMap{{"segmentName", " Boja "},
                                      {"kind", " Passive "},
                                      {"startAt", ts(at(9, 0))},
                                      {"endAt", ts(at(9, 30))}}}}};
        // The middle entry is left out because its start, "10:20", has no date and can't be read
        // as a moment. The entries around it are still kept.
        const auto plan = parseReservationSegmentPlan(data);
        QCOMPARE(plan.size(), 2);
        QCOMPARE(plan[0].segmentName, QString("Boja"));  // sorted by start
        QCOMPARE(plan[0].index, 2);                      // its place in the stored list: the skipped entry counts
        // The stored kind is " Passive ", so blanks and letter case must not matter. The other
        // kept entry has no kind and reads as not passive.
        QVERIFY(plan[0].isPassive());
        QCOMPARE(plan[1].index, 0);
        QVERIFY(!plan[1].isPassive());
    }

    void equipmentPlan_data() {
        QTest::addColumn<QVariant>("version");
        QTest::addColumn<bool>("withStart");
        QTest::addColumn<int>("count");
        QTest::newRow("version as text") << QVariant("2") << true << 2;
        QTest::newRow("version 1") << QVariant(qint64(1)) << true << 0;
        // Plan entries hold only minute offsets, so without a reservation start there is nothing
        // to count them from and the plan comes back empty.
        QTest::newRow("no start") << QVariant(qint64(2)) << false << 0;
    }
    void equipmentPlan() {
        QFETCH(QVariant, version);
        QFETCH(bool, withStart);
        const QVariantMap data{{"equipmentPlanVersion", version},
                               {"equipmentPlan", QVariantList{QVariantMap{{"orderIndex", qint64(1)},
                                                                          {"serviceNameSnapshot", "B"},
                                                                          {"startOffsetMin", qint64(30)}},
                                                              QVariantMap{{"orderIndex", qint64(0)},
                                                                          {"serviceNameSnapshot", "A"},
                                                                          {"startOffsetMin", qint64(0)},
                                                                          {"endOffsetMin", "30"},
                                                                          {"equipmentUnitIndex", qint64(0)}}}}};
        const auto items = parseEquipmentPlan(data, withStart ? std::optional(at(9, 0)) : std::nullopt);
        QTEST(int(items.size()), "count");
        if (items.isEmpty()) return;
        // The entry with orderIndex 0 is stored second but comes out first.
        QCOMPARE(items[0].serviceNameSnapshot, QString("A"));
        // The offset is stored as the text "30": 09:00 plus 30 minutes is 09:30.
        QCOMPARE(items[0].end, at(9, 30));
        // Unit index 0 is a real value and must stay distinct from a missing one, hence the
        // optional.
        QCOMPARE(items[0].equipmentUnitIndex, std::optional<qint64>(0));
        QCOMPARE(items[1].end, at(9, 30));  // no end offset: the start offset
    }

    void servicePicks() {
        const QVariantMap data{
            {"services",
             QVariantList{
                 QVariantMap{{"id", "s1"},
                             {"name", "Boja"},
                             {"durationMin", 45.7},
                             {"price", "30"},
                             {"affectsDuration", false},
                             {"equipment", QVariantMap{{" f1 ", "2"}, {"", qint64(1)}, {"f2", qint64(0)}}},
                             {"selectedAnswerIdsByQuestion", QVariantMap{{"q1", QVariantList{"a", ""}}, {"q2", "x"}}},
                             {"segments", QVariantList{QVariantMap{{"id", "g"}, {"isActive", "no"}}}}},
                 "not a map"}}};
        const auto picks = servicePicksFromReservation(data);
        QCOMPARE(picks.size(), 1);
        // Fractions of a minute are cut off, not rounded: 45.7 gives 45.
        QCOMPARE(picks[0].durationMin, 45);
        QCOMPARE(picks[0].price, 0);  // texts are not read
        QVERIFY(!picks[0].affectsDuration);
        // Of three stored entries only f1 remains: the one with an empty key and the one with
        // amount 0 are dropped. The key is trimmed and, unlike the price, its amount "2" is
        // accepted as text.
        QCOMPARE(picks[0].equipment.entries().size(), 1);
        QCOMPARE(picks[0].equipment.value("f1"), std::optional<int>(2));
        QCOMPARE(picks[0].selectedAnswerIdsByQuestion.value("q1"), QStringList{"a"});
        // The answer "x" is not a list, yet the question keeps its key.
        QVERIFY(picks[0].selectedAnswerIdsByQuestion.contains("q2"));
        QCOMPARE(picks[0].segments.size(), 1);
        QCOMPARE(picks[0].segments[0].kind, QString("active"));
        // The text "no" is not a boolean, so the segment stays active, just as a missing kind
        // reads as "active".
        QVERIFY(picks[0].segments[0].isActive);
    }

    void workAllocationSummaryText() {
        QCOMPARE(workAllocationSummary({}),
                 QString::fromUtf8("Dodijeli dio usluge ili dio iz upitnika drugom radniku."));
        const QVariantMap data{
            {"workAllocations", QVariantList{QVariantMap{{"amount", 10}}, QVariantMap{{"amount", "5.5"}},
                                             QVariantMap{{"amount", 0}}, "x"}}};
        // Amounts 10 and "5.5" add up to 15.50. The zero amount and the entry that isn't a map are
        // left out of both the sum and the count of 2.
        QCOMPARE(workAllocationSummary(data), QString::fromUtf8("2 dodijeljenih dijelova · 15.50 KM"));
    }

    void employeesOrder() {
        const QVariantMap doc{
            {"emps",
             QVariantMap{{"b", QVariantMap{{"displayName", "Zara"}, {"sortOrder", qint64(1)}}},
                         {"a", QVariantMap{{"firstName", "ana"}, {"sortOrder", 1.9}, {"color", qint64(0xFF112233)}}},
                         {"c", QVariantMap{{"sortOrder", qint64(0)}}},
                         {"d", QVariantMap{{"isActive", false}}},
                         {" ", QVariantMap{}}}}};
        const auto list = employeesFromListDocument(doc);
        QStringList ids;
        for (const auto &e : list) ids << e.id;
        // The order 1.9 is cut to 1, which ties a with b; otherwise b would come first. The tie
        // goes to a, although a case-sensitive comparison would put "Zara" before "ana". The
        // inactive employee d and the entry with a blank id are missing.
        QCOMPARE(ids, (QStringList{"c", "a", "b"}));
        QCOMPARE(list[0].displayName, QString("c"));
        // The value doesn't fit in a signed 32-bit integer, so the colour is compared as qint64.
        QCOMPARE(list[1].color, qint64(0xFF112233));
        QCOMPARE(list[2].color, qint64(0xFF9E9E9E));
    }

    // The preview leaves the reservation's own equipment locks out, so keeping the same
    // services at the same time always fits.
    void editedPlanIgnoresOwnLocks() {
        const QVariantMap service{{"id", "s1"},
                                  {"name", "Laser"},
                                  {"durationMin", qint64(30)},
                                  {"equipment", QVariantMap{{"laser", qint64(1)}}}};
        booking::EquipmentPlanV2Result first;
        try {
            // Planned with no reservation and nothing in use, this gives the baseline keys for the
            // rest of the test. The catch turns a planning error into a normal test failure with
            // its message.
            first = booking::planEditedServices({}, {}, {service}, at(9, 0));
        } catch (const std::exception &e) {
            QFAIL(e.what());
        }
        // With no keys, usedDoc would block nothing and the comparisons below would prove nothing.
        QVERIFY(!first.keys.isEmpty());
        QVariantMap keys;
        for (const QString &k : first.keys) keys.insert(k, true);
        // Marks every key of the first plan as taken. The reservation built next lists the same
        // keys as its own.
        const QVariantMap usedDoc{{"k", keys}};
        const QVariantMap reservation{
            {"equipmentPlanVersion", qint64(2)},
            {"equipmentPlan", first.equipmentPlan},
            {"usedEquipmentKeys", QVariant(QVariantList(first.keys.cbegin(), first.keys.cend()))}};
        booking::EquipmentPlanV2Result again;
        try {
            again = booking::planEditedServices(reservation, usedDoc, {service}, at(9, 0));
        } catch (const std::exception &e) {
            QFAIL(qPrintable(first.keys.join(",") + " " + QString::fromUtf8(e.what())));
        }
        QCOMPARE(again.keys, first.keys);
        // The counter-check: the same taken keys with an empty reservation must make planning
        // fail. This shows that the earlier success came from leaving out the reservation's own
        // keys, not from usedDoc being ignored.
        QVERIFY_THROWS_EXCEPTION(std::exception, booking::planEditedServices({}, usedDoc, {service}, at(9, 0)));
    }
};

// Q_OBJECT is used inside a .cpp here, so the generated .moc has to be included after the class
// definition.
ZD_REGISTER_TEST(TestReservationDetailsReaders)
#include "tst_reservation_details_readers.moc"
