// The segment length editor's rules: the editing step, the plan after a change and the lengths
// it offers.

#include "features/calendar/details/segment_plan_editor.h"
#include "support/test_main.h"

#include <QtTest/QTest>

using namespace calendar;

namespace {

// Exercises the arithmetic behind changing segment lengths: inferring a step in minutes from
// reservation data and current lengths, previewing a plan after one segment changes, and keeping a
// length within the allowed range. The helper places a segment by its offset and length in minutes
// from a fixed 9:00, so expected times can be worked out as plain minute sums. The three parts are
// tested apart from each other, and no step relies on an earlier one.
SegmentPlanEditorItem item(int index, int startMin, int lengthMin) {
    const QDateTime base(QDate(2026, 3, 5), QTime(9, 0));
    SegmentPlanEditorItem i;
    i.index = index;
    i.segmentName = QStringLiteral("S%1").arg(index);
    i.start = base.addSecs(qint64(startMin) * 60);
    i.end = i.start.addSecs(qint64(lengthMin) * 60);
    return i;
}

}  // namespace

class TestSegmentPlanEditor : public QObject {
    Q_OBJECT
private slots:
    void step_data() {
        QTest::addColumn<QVariantMap>("data");
        QTest::addColumn<QList<int>>("lengths");
        QTest::addColumn<int>("step");
        // 15 divides the period 30, the slot minutes 15 and 30 and both lengths 45 and 30, so it
        // fits the whole plan. The last two keys do not have the three-part form with an hh:mm
        // time.
        QTest::newRow("period, keys and lengths")
            << QVariantMap{{"periodMin", qint64(30)},
                           {"usedSlotKeys", QVariantList{"e1|2026-03-05|10:00", "e1|2026-03-05|10:15",
                                                         "e2|2026-03-06|10:30", "bad|10:45", "e1|d|1045"}}}
            << QList<int>{45, 30} << 15;
        // A period and a length of zero say nothing about the step, so the default of 5 minutes
        // applies.
        QTest::newRow("nothing usable") << QVariantMap{{"periodMin", qint64(0)}} << QList<int>{0} << 5;
        QTest::newRow("period as whole-number text") << QVariantMap{{"slotPeriodMin", "20"}} << QList<int>{} << 20;
        QTest::newRow("decimal text ignored") << QVariantMap{{"slotPeriodMin", "20.5"}} << QList<int>{} << 5;
        QTest::newRow("real number truncated") << QVariantMap{{"snapMinutes", 20.7}} << QList<int>{} << 20;
    }
    void step() {
        QFETCH(QVariantMap, data);
        QFETCH(QList<int>, lengths);
        QList<SegmentPlanEditorItem> items;
        int at = 0;
        for (int i = 0; i < lengths.size(); ++i) {
            // Segments are laid end to end: lengths 45 and 30 start at minutes 0 and 45.
            items.append(item(i, at, lengths[i]));
            at += lengths[i];
        }
        QTEST(inferSegmentEditPeriodMin(data, items), "step");
    }

    void previewMovesLaterSegments() {
        // A 10-minute gap separates the first two segments. Growing the middle one from 20 to 45
        // adds 25 minutes, which moves the last start from minute 60 to 85 and leaves its length
        // alone.
        const QList<SegmentPlanEditorItem> items{item(0, 0, 30), item(1, 40, 20), item(2, 60, 15)};
        const auto longer = previewSegmentDurationChange(items, 45, 1);
        QCOMPARE(longer[0].end, items[0].end);
        QCOMPARE(longer[1].start, items[1].start);
        QCOMPARE(longer[1].lengthMin(), 45);
        QCOMPARE(longer[2].start, items[2].start.addSecs(25 * 60));  // the gap stays
        QCOMPARE(longer[2].lengthMin(), 15);
        const auto last = previewSegmentDurationChange(items, 5, 2);
        QCOMPARE(last[2].end, items[2].start.addSecs(5 * 60));
        // A length of zero and an index outside the plan both leave the plan as it was.
        QCOMPARE(previewSegmentDurationChange(items, 0, 1)[1].end, items[1].end);
        QCOMPARE(previewSegmentDurationChange(items, 50, 9)[1].end, items[1].end);
    }

    // Every length offered is a multiple of the step: 720 itself only when the step divides it.
    void lengthRange_data() {
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("to");
        // The step is applied first and the result clamped after it: 800 + 15 and 800 - 15 both
        // come back to 720, and 15 - 15 = 0 is raised to one step.
        QTest::newRow("plus caps at 720") << 15 << 800 << 1 << 720;
        QTest::newRow("minus from above 720") << 15 << 800 << -1 << 720;
        QTest::newRow("minus never below a step") << 15 << 15 << -1 << 15;
        // 102 steps of 7 make 714, and one more would be 721, past the limit.
        QTest::newRow("step 7 caps at 714") << 7 << 714 << 1 << 714;
    }
    void lengthRange() {
        QFETCH(int, step);
        QFETCH(int, from);
        QFETCH(int, direction);
        const SegmentLengthRange r = segmentLengthRange(step);
        QTEST(r.clamp(from + direction * r.step), "to");
    }

    void stepAboveTheLimitEditsNothing() {
        // One step of 800 already exceeds 720, so no multiple fits and even a length of 900 cannot
        // be shortened. A step of 0 falls back to 5.
        const SegmentLengthRange r = segmentLengthRange(800);
        QVERIFY(!r.editable());
        QVERIFY(!r.canShorten(900));
        QCOMPARE(segmentLengthRange(0).step, 5);
    }
};

ZD_REGISTER_TEST(TestSegmentPlanEditor)
#include "tst_segment_plan_editor.moc"
