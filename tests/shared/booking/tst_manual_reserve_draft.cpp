// The values of a manual booking: derived totals and flags of the draft, the answer rule, the
// stored service entry.

#include "platform/docs/model/value.h"
#include "shared/booking/manual_reserve_draft.h"
#include "support/test_main.h"

#include <QtTest/QTest>

using namespace booking;

namespace {

// Checks what a manual booking derives from its picks: flags and totals over the services, the
// effect of chosen answers on minutes and price, and the map that is stored. Small builders make
// the picks, and withQuestionnaire supplies the service whose questions the answer, copy and map
// tests share. Each test changes its own copy, so order does not matter. The stored map is
// compared by value and by type, which is why whole numbers are wrapped here as 64-bit integers.
QVariant i64Draft(qint64 v) { return QVariant::fromValue<qint64>(v); }

// The name equals the id, and the other fields keep their defaults. The tests rely on one of
// those: affectsDuration starts as true.
ServicePick service(const QString &id, int minutes, int price) {
    ServicePick p;
    p.id = id;
    p.name = id;
    p.durationMin = minutes;
    p.price = price;
    return p;
}

// The name is the id in upper case, so a map that mixed up the two fields would not match.
ServiceSegmentPick draftSegment(const QString &id, const QString &kind, int minutes, int position) {
    ServiceSegmentPick s;
    s.id = id;
    s.name = id.toUpper();
    s.kind = kind;
    s.durationMin = minutes;
    s.position = position;
    return s;
}

// The values are given by position and must follow the field order of the struct. An answer
// without a target is later stored with an explicit null.
ServiceQuestionAnswerPick answer(const QString &id, int minutes, double money,
                                 std::optional<QString> target = std::nullopt) {
    return {id, QStringLiteral("answer ") + id, minutes, money, std::move(target)};
}

// A service with one single-choice question (a1 +10 min +2.5, a2 -5 min -0.5) and one
// multiple-choice question (b1 +15 min, b2 +0 min +4).
ServicePick withQuestionnaire() {
    ServicePick p = service(QStringLiteral("s1"), 30, 10);
    // The two flags are set by position and have the same type, so exchanging those fields in the
    // struct would still compile and silently swap their meaning.
    ServiceQuestionPick q1{
        QStringLiteral("q1"),
        QStringLiteral("Length?"),
        true,
        false,
        {answer(QStringLiteral("a1"), 10, 2.5, QStringLiteral("seg1")), answer(QStringLiteral("a2"), -5, -0.5)}};
    ServiceQuestionPick q2{QStringLiteral("q2"),
                           QStringLiteral("Extras?"),
                           false,
                           true,
                           {answer(QStringLiteral("b1"), 15, 0), answer(QStringLiteral("b2"), 0, 4)}};
    p.questions = {q1, q2};
    return p;
}

using Answers = QMap<QString, QStringList>;

}  // namespace

// The alias hides the comma in the map type, which the macro would take as a separator between
// arguments. The declaration lets the type serve as a test column and has to stand outside any
// namespace.
Q_DECLARE_METATYPE(Answers)

class TestManualReserveDraft : public QObject {
    Q_OBJECT
private slots:
    void draftFlags();
    void draftTotalsAndEquipment();
    void resolvedPick_data();
    void resolvedPick();
    void copyWith();
    void reservationMapOfFullPick();
    void reservationMapLeavesOutWhatIsEmpty();
    void loyalty_data();
    void loyalty();
};

// A service counts as segmented only when the flag is set and at least one segment exists. The
// "single" questions also require that it is the only service in the draft.
void TestManualReserveDraft::draftFlags() {
    ServicePick segmentedNoSegments = service(QStringLiteral("s"), 30, 10);
    segmentedNoSegments.segmentedEnabled = true;
    ServicePick segmented = segmentedNoSegments;
    segmented.segments = {draftSegment(QStringLiteral("a"), QStringLiteral("active"), 30, 0)};
    ServicePick dual = service(QStringLiteral("d"), 60, 20);
    dual.dualEmployee = true;

    QVERIFY(!segmentedNoSegments.isSegmented());
    QVERIFY(!(ManualReserveDraft{{segmentedNoSegments}}.hasSingleSegmentedService()));
    QVERIFY((ManualReserveDraft{{segmented}}.hasSingleSegmentedService()));
    // The draft gets a name of its own because a comma inside bare braces would split the argument
    // of QVERIFY.
    const ManualReserveDraft twoWithSegmented{{segmented, service(QStringLiteral("x"), 10, 1)}};
    QVERIFY(!twoWithSegmented.hasSingleSegmentedService());
    QVERIFY((ManualReserveDraft{{dual}}.hasSingleDualEmployeeService()));
    const ManualReserveDraft twoWithDual{{dual, service(QStringLiteral("x"), 10, 1)}};
    QVERIFY(!twoWithDual.hasSingleDualEmployeeService());

    QVERIFY(draftSegment(QStringLiteral("a"), QStringLiteral("active"), 5, 0).isActiveKind());
    // The kind is compared with its case, so "Active" is not active.
    QVERIFY(!draftSegment(QStringLiteral("a"), QStringLiteral("Active"), 5, 0).isActiveKind());
    QVERIFY(!draftSegment(QStringLiteral("p"), QStringLiteral("passive"), 5, 0).isActiveKind());
}

void TestManualReserveDraft::draftTotalsAndEquipment() {
    ServicePick a = service(QStringLiteral("a"), 30, 10);
    a.equipment = {{QStringLiteral("chair"), 2}, {QStringLiteral("lamp"), 1}};
    ServicePick b = service(QStringLiteral("b"), 45, 7);
    b.affectsDuration = false;  // adds its price, not its minutes
    b.equipment = {{QStringLiteral("dryer"), 3}, {QStringLiteral("chair"), 4}};
    const ManualReserveDraft draft{{a, b}};

    // Both prices count, 10 + 7 = 17, although the second service does not affect the duration.
    QCOMPARE(draft.totalPrice(), 17);
    // 30 and not 75: the 45 minutes of the second service are left out.
    QCOMPARE(draft.totalDurationMin(), 30);
    // The later service's value stands; an id keeps the place where it first appeared.
    const EquipmentCapacities expected{
        {QStringLiteral("chair"), 4}, {QStringLiteral("lamp"), 1}, {QStringLiteral("dryer"), 3}};
    // "chair" is asked for with 2 and then with 4; the result is 4, not the sum 6. The order of
    // the entries is part of the comparison.
    QCOMPARE(draft.equipmentCapacitiesById(), expected);
}

// The base is 30 minutes at price 10. Chosen answers add their minutes and money, and the price is
// then rounded to a whole number, with halves going away from zero.
void TestManualReserveDraft::resolvedPick_data() {
    QTest::addColumn<Answers>("answers");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<int>("price");
    QTest::newRow("nothing chosen") << Answers{} << 30 << 10;
    // 30 + 10 = 40 minutes; 10 + 2.5 = 12.5, which becomes 13.
    QTest::newRow("10 + 2.5 rounds to 13") << Answers{{"q1", {"a1"}}} << 40 << 13;
    // Answers may also subtract: 30 - 5 = 25 minutes, and 9.5 becomes 10.
    QTest::newRow("10 - 0.5 rounds away from zero to 10") << Answers{{"q1", {"a2"}}} << 25 << 10;
    // 30 + 10 + 15 + 0 = 55 minutes; 10 + 2.5 + 0 + 4 = 16.5, which becomes 17.
    QTest::newRow("several answers add up") << Answers{{"q1", {"a1"}}, {"q2", {"b1", "b2"}}} << 55 << 17;
    // "a1" does exist, but under "q1". An answer is looked up only within its own question, so
    // naming it under "q9" has no effect.
    QTest::newRow("unknown answer and question add nothing") << Answers{{"q1", {"zz"}}, {"q9", {"a1"}}} << 30 << 10;
}

void TestManualReserveDraft::resolvedPick() {
    QFETCH(Answers, answers);
    ServicePick base = withQuestionnaire();
    // The flag is set against its default to show that it is carried over. The pick's own minutes
    // still change with the answers, since the flag matters only when a draft is totalled.
    base.affectsDuration = false;
    base.segmentedEnabled = true;
    base.segments = {draftSegment(QStringLiteral("seg1"), QStringLiteral("active"), 30, 0)};

    const ServicePick r = resolvedServicePick(base, answers);
    QTEST(r.durationMin, "minutes");
    QTEST(r.price, "price");
    QCOMPARE(r.selectedAnswerIdsByQuestion, answers);  // stored as given, unknown ids included
    QCOMPARE(r.affectsDuration, false);
    // An answer's target segment changes no segment's minutes.
    QCOMPARE(r.segments.first().durationMin, 30);
    QCOMPARE(r.id, base.id);
    QCOMPARE(r.questions.size(), 2);
}

void TestManualReserveDraft::copyWith() {
    ServicePick base = withQuestionnaire();
    base.equipment = {{QStringLiteral("chair"), 2}};
    base.categoryId = QStringLiteral("cat");

    // A copy without changes must produce the same stored map as its source.
    const ServicePick same = base.copyWith();
    QCOMPARE(same.toReservationMap(), base.toReservationMap());
    QCOMPARE(same.affectsDuration, base.affectsDuration);

    // Only the named fields change. Designated initialisers must follow the order in which the
    // struct declares its fields, or the call does not compile.
    const ServicePick changed = base.copyWith({.durationMin = 90, .affectsDuration = false});
    QCOMPARE(changed.durationMin, 90);
    QCOMPARE(changed.affectsDuration, false);
    QCOMPARE(changed.price, base.price);
    QCOMPARE(changed.equipment, base.equipment);
    QCOMPARE(changed.categoryId, QStringLiteral("cat"));
    QCOMPARE(base.durationMin, 30);  // the original is untouched
}

void TestManualReserveDraft::reservationMapOfFullPick() {
    ServicePick p = withQuestionnaire();
    p.categoryId = QStringLiteral("hair");
    p.categoryName = QStringLiteral("Kosa");
    p.dualEmployee = true;
    p.segmentedEnabled = true;
    p.segments = {draftSegment(QStringLiteral("wash"), QStringLiteral("active"), 15, 0),
                  draftSegment(QStringLiteral("wait"), QStringLiteral("passive"), 20, 1)};
    // The stored isActive flag is separate from the kind, so it is set by hand; the first segment
    // keeps the default true.
    p.segments[1].isActive = false;
    p.equipment = {{QStringLiteral("chair"), 2}};
    // Chosen in another order than the question lists them, plus an answer no longer offered.
    p.selectedAnswerIdsByQuestion = {
        {QStringLiteral("q1"), {QStringLiteral("a1")}},
        {QStringLiteral("q2"), {QStringLiteral("b2"), QStringLiteral("gone"), QStringLiteral("b1")}}};

    // The chosen ids are stored in the order of choice, but the answer entries follow the order of
    // the question, so "b1" comes before "b2". "gone" stays among the ids and gets no entry. The
    // minutes and price remain 30 and 10: writing the map does not add the answers, which is the
    // work of resolvedServicePick.
    const QVariantMap expected{
        {"id", "s1"},
        {"name", "s1"},
        {"categoryId", "hair"},
        {"categoryName", "Kosa"},
        {"durationMin", i64Draft(30)},
        {"price", i64Draft(10)},
        {"affectsDuration", true},
        {"dualEmployee", true},
        {"selectedAnswerIdsByQuestion",
         QVariantMap{{"q1", QVariantList{"a1"}}, {"q2", QVariantList{"b2", "gone", "b1"}}}},
        {"questionnaireAnswers",
         QVariantList{
             QVariantMap{{"questionId", "q1"},
                         {"question", "Length?"},
                         {"answerId", "a1"},
                         {"answer", "answer a1"},
                         {"extraDurationMin", i64Draft(10)},
                         {"extraPrice", 2.5},
                         {"targetSegmentId", "seg1"}},
             QVariantMap{{"questionId", "q2"},
                         {"question", "Extras?"},
                         {"answerId", "b1"},
                         {"answer", "answer b1"},
                         {"extraDurationMin", i64Draft(15)},
                         {"extraPrice", 0.0},
                         {"targetSegmentId", docs::nullValue()}},
             QVariantMap{{"questionId", "q2"},
                         {"question", "Extras?"},
                         {"answerId", "b2"},
                         {"answer", "answer b2"},
                         {"extraDurationMin", i64Draft(0)},
                         {"extraPrice", 4.0},
                         {"targetSegmentId", docs::nullValue()}},
         }},
        {"segmentedEnabled", true},
        {"equipment", QVariantMap{{"chair", i64Draft(2)}}},
        {"segments",
         QVariantList{
             QVariantMap{{"id", "wash"},
                         {"name", "WASH"},
                         {"kind", "active"},
                         {"durationMin", i64Draft(15)},
                         {"position", i64Draft(0)},
                         {"isActive", true}},
             QVariantMap{{"id", "wait"},
                         {"name", "WAIT"},
                         {"kind", "passive"},
                         {"durationMin", i64Draft(20)},
                         {"position", i64Draft(1)},
                         {"isActive", false}},
         }},
    };
    const QVariantMap got = p.toReservationMap();
    // The loop below visits only the expected keys, so this check is what catches an extra one.
    // QMap returns its keys sorted, which makes the two lists comparable.
    QCOMPARE(got.keys(), expected.keys());
    // Comparing key by key lets a failure name the field that differs.
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QVERIFY2(docs::identicalValues(got.value(it.key()), it.value()), qPrintable(it.key()));
}

void TestManualReserveDraft::reservationMapLeavesOutWhatIsEmpty() {
    ServicePick p = withQuestionnaire();
    // These keys are written even for a plain pick, with an unset category included. dualEmployee,
    // equipment, segments and the answers appear only when there is something to store. The list
    // is in sorted order because keys() returns it that way.
    const QStringList always{"affectsDuration", "categoryId",      "categoryName", "durationMin", "id", "name",
                             "price",           "segmentedEnabled"};
    QCOMPARE(p.toReservationMap().keys(), always);

    // A choice that matches no offered answer keeps the map but writes no answer entry.
    p.selectedAnswerIdsByQuestion = {{QStringLiteral("q1"), {QStringLiteral("gone")}}};
    QStringList withMap = always;
    withMap << "selectedAnswerIdsByQuestion";
    // Sorting keeps the list in the order of keys() wherever the added name falls.
    withMap.sort();
    QCOMPARE(p.toReservationMap().keys(), withMap);
}

// Loyalty exists when there is a tag that is not blank, a percentage above zero or a balance. One
// of them is enough.
void TestManualReserveDraft::loyalty_data() {
    QTest::addColumn<QVariant>("percentage");
    QTest::addColumn<QVariant>("total");
    QTest::addColumn<QString>("tag");  // "-": none
    QTest::addColumn<bool>("hasLoyalty");
    QTest::newRow("nothing") << QVariant() << QVariant() << "-" << false;
    QTest::newRow("tag alone") << QVariant() << QVariant() << "standard" << true;
    QTest::newRow("blank tag") << QVariant() << QVariant() << "  " << false;
    // A stored percentage of 0 gives no loyalty, so having a value is not enough.
    QTest::newRow("percentage 0 without tag") << QVariant(0.0) << QVariant() << "-" << false;
    QTest::newRow("percentage") << QVariant(5.0) << QVariant() << "-" << true;
    QTest::newRow("balance") << QVariant() << QVariant(0.5) << "-" << true;
}

void TestManualReserveDraft::loyalty() {
    QFETCH(QVariant, percentage);
    QFETCH(QVariant, total);
    QFETCH(QString, tag);
    ExistingClientPick c;
    c.key = QStringLiteral("ana@example.com");
    c.name = QStringLiteral("Ana");
    // An invalid column value leaves the field untouched, so the row tests a client without that
    // value and not one with 0.
    if (percentage.isValid()) c.loyaltyPercentage = percentage.toDouble();
    if (total.isValid()) c.loyaltyTotal = total.toDouble();
    // The "-" marks a client without a tag, because a tag made of blanks is a case of its own in
    // the table.
    if (tag != QLatin1String("-")) c.tag = tag;
    QTEST(c.hasLoyalty(), "hasLoyalty");
}

ZD_REGISTER_TEST(TestManualReserveDraft)
#include "tst_manual_reserve_draft.moc"
