// The parts of a price handed to other employees: what is read back, what a part can come
// from, and which amounts a new part may have.

#include "features/calendar/details/reservation_work_allocation.h"
#include "support/test_main.h"

#include <QtTest/QTest>

using namespace calendar;

namespace {

// Follows a price that is split between employees, from stored entries to a checked new amount.
// This fixture is the shared input: buildAllocationTargets turns its services and answers into
// targets, remainingForTarget subtracts the parts already given from the service price, and
// checkAllocationAmount and suggestedAllocationAmount work on what is left. Whole services and
// their answers draw on the same money, so a part given on one reduces what remains for the other.
// Tests address targets by position, so adding or reordering services here changes what those
// indexes mean.
const QVariantMap kReservation{
    {"services",
     QVariantList{QVariantMap{{"id", "s1"},
                              {"name", " Boja "},
                              {"price", "40,00"},
                              {"questionnaireAnswers", QVariantList{QVariantMap{{"question", "Dužina"},
                                                                                {"answer", "Duga"},
                                                                                {"extraPrice", 15},
                                                                                {"questionId", "q1"},
                                                                                {"answerId", "a1"}},
                                                                    QVariantMap{{"question", " "}, {"answer", ""}},
                                                                    QVariantMap{{"answer", "Pramenovi"}}}}},
                  QVariantMap{{"id", "s2"},
                              {"name", "Gratis"},
                              {"price", 0},
                              {"questionnaireAnswers", QVariantList{QVariantMap{{"answer", "X"}, {"extraPrice", 5}}}}},
                  QVariantMap{{"id", "s3"}, {"name", "Feniranje"}, {"price", 10}}}}};

// Leaves the answer fields unset, so the part belongs to the service as a whole.
ReservationWorkAllocation part(int service, double amount) {
    ReservationWorkAllocation a;
    a.employeeId = "e2";
    a.serviceIndex = service;
    a.amount = amount;
    return a;
}

}  // namespace

class TestWorkAllocation : public QObject {
    Q_OBJECT
private slots:
    void storedEntriesWithoutEmployeeServiceOrAmountAreDropped() {
        // The first entry is kept although its values are loosely typed: a padded id, a comma
        // decimal, a service index stored as 0.0 and an answer index stored as text. The others
        // fail in turn on a zero amount, an empty employee, a missing service index and not being
        // a map.
        const QVariantMap data{
            {"workAllocations", QVariantList{QVariantMap{{"employeeId", " e2 "},
                                                         {"amount", "12,5"},
                                                         {"serviceIndex", 0.0},
                                                         {"questionnaireAnswerIndex", "1"}},
                                             QVariantMap{{"employeeId", "e2"}, {"amount", 0}, {"serviceIndex", 0}},
                                             QVariantMap{{"employeeId", ""}, {"amount", 5}, {"serviceIndex", 0}},
                                             QVariantMap{{"employeeId", "e3"}, {"amount", 5}}, "x"}}};
        const auto stored = storedWorkAllocations(data);
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored[0].employeeId, QString("e2"));
        QCOMPARE(stored[0].amount, 12.5);
        // The entry stores no componentType, so it is read back as "service" even though it has an
        // answer index.
        QCOMPARE(stored[0].componentType, QString("service"));
        QCOMPARE(stored[0].questionnaireAnswerIndex, std::optional<int>(1));
        const QVariantMap written = stored[0].toMap();
        // Fields without a value are left out of the written map instead of being stored empty.
        QVERIFY(!written.contains("questionId"));
        QCOMPARE(written.value("questionnaireAnswerIndex").toLongLong(), qint64(1));
    }

    void targets() {
        // The free service s2 gives no targets, not even for its answer with an extra price of 5.
        // The blank answer is skipped, and an answer without a question is labelled by its own
        // text.
        const auto targets = buildAllocationTargets(kReservation);
        QStringList labels;
        for (const auto &t : targets) labels << t.label();
        QCOMPARE(labels,
                 (QStringList{QString::fromUtf8("Boja — cijela usluga"), QString::fromUtf8("Boja — Dužina: Duga"),
                              QString::fromUtf8("Boja — Pramenovi"), QString::fromUtf8("Feniranje — cijela usluga")}));
        QCOMPARE(targets[0].servicePrice, 40.0);
        // The key joins service index, component type, answer index, question id and answer id,
        // which tells apart two answers of one service.
        QCOMPARE(targets[1].key(), QString("0|questionnaire_answer|0|q1|a1"));
        // The index still counts the dropped s2, because it refers to the position in the
        // reservation's services and not among the targets.
        QCOMPARE(targets[3].serviceIndex, 2);
    }

    void amounts_data() {
        QTest::addColumn<QList<double>>("given");  // parts already on the first service
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("amount");  // 0: refused
        QTest::addColumn<QString>("error");
        QTest::newRow("comma decimal") << QList<double>{} << "12,5" << 12.5 << "";
        QTest::newRow("nothing left") << QList<double>{40.0} << "1" << 0.0 << "Za ovu uslugu je preostalo 0.00 KM.";
        // With 30 of 40 given, 10 remain. A typed 10.001 is accepted but cut to 10, so rounding
        // can never hand out more than the price; 10.002 is already refused.
        QTest::newRow("within the tolerance") << QList<double>{30.0} << "10,001" << 10.0 << "";
        QTest::newRow("above the tolerance")
            << QList<double>{30.0} << "10.002" << 0.0 << "Za ovu uslugu je preostalo 10.00 KM.";
        QTest::newRow("empty") << QList<double>{} << " " << 0.0 << QString::fromUtf8("Unesi iznos veći od 0.");
        QTest::newRow("zero") << QList<double>{} << "0" << 0.0 << QString::fromUtf8("Unesi iznos veći od 0.");
    }
    void amounts() {
        QFETCH(QList<double>, given);
        QFETCH(QString, typed);
        QFETCH(double, amount);
        QList<ReservationWorkAllocation> parts;
        for (double g : given) parts.append(part(0, g));
        // The parts lie on the whole service while the target is one of its answers. The price of
        // 40 is therefore the limit, not the answer's extra price of 15.
        const AllocationTarget answer = buildAllocationTargets(kReservation)[1];  // shares its service's money
        const AllocationAmountCheck check = checkAllocationAmount(typed, remainingForTarget(answer, parts));
        QCOMPARE(check.amount.value_or(0), amount);
        QTEST(check.error, "error");
    }

    void suggestion() {
        const auto targets = buildAllocationTargets(kReservation);
        // An answer suggests its extra price of 15, lowered to what remains: 10 when 10 is left,
        // 15 when 40 is left.
        QCOMPARE(suggestedAllocationAmount(targets[1], 10), 10.0);
        QCOMPARE(suggestedAllocationAmount(targets[1], 40), 15.0);
        QVERIFY(!(suggestedAllocationAmount(targets[1], -5) > 0));  // over-allocated: the field starts empty
        // A whole service has no extra price to propose, so nothing is suggested even with 40
        // left.
        QCOMPARE(suggestedAllocationAmount(targets[0], 40), 0.0);
        // 40 - 30 - 20 = -10: the result is not raised to zero, and the part on service 2 does not
        // count.
        QCOMPARE(remainingForTarget(targets[0], {part(0, 30), part(0, 20), part(2, 5)}), -10.0);
    }
};

ZD_REGISTER_TEST(TestWorkAllocation)
#include "tst_work_allocation.moc"
