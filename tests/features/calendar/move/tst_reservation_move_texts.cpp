// The move page's texts that are built from data: the lines of a move's equipment plan and the
// dates of its header and summary.

#include "features/calendar/move/reservation_move_controller.h"
#include "support/test_main.h"

#include <QtTest/QTest>

using calendar::ReservationMoveController;

class TestReservationMoveTexts : public QObject {
    Q_OBJECT
private slots:
    // Each row holds a plan and the lines expected from it. The test function lays every plan from
    // 09:00, so an offset of 30 minutes reads as 09:30.
    void equipmentPlanLines_data() {
        QTest::addColumn<QVariantList>("plan");
        QTest::addColumn<QStringList>("lines");
        const QString dash = QString::fromUtf8("–");
        const QString dot = QString::fromUtf8("  •  ");
        // The entries stand in reverse order, so the expected lines show sorting by orderIndex.
        // Laser has no startOffsetMin and starts at 09:00, an offset of 0. Unit index 1 is printed
        // as #2.
        QTest::newRow("by order, unit counted from 1")
            << QVariantList{QVariantMap{{"orderIndex", qint64(1)},
                                        {"serviceNameSnapshot", "Masaža"},
                                        {"startOffsetMin", qint64(30)},
                                        {"endOffsetMin", qint64(45)},
                                        {"equipmentId", "stolica"},
                                        {"equipmentUnitIndex", qint64(0)}},
                            QVariantMap{{"orderIndex", qint64(0)},
                                        {"serviceNameSnapshot", "Laser"},
                                        {"endOffsetMin", qint64(30)},
                                        {"equipmentId", "laser"},
                                        {"equipmentUnitIndex", qint64(1)}}}
            << QStringList{"09:00" + dash + "09:30  Laser" + dot + "laser #2",
                           "09:30" + dash + "09:45  Masaža" + dot + "stolica #1"};
        // Fractions are cut, not rounded: 15.9 gives 09:15 and 35.5 gives 09:35. A missing end
        // repeats the start, a missing name leaves just the two spaces after the times, and an
        // empty equipmentId adds no dot.
        QTest::newRow("no equipment, no end, fractional minutes")
            << QVariantList{QVariantMap{{"serviceNameSnapshot", "Savjet"}, {"startOffsetMin", 15.9}},
                            QVariantMap{{"startOffsetMin", qint64(20)}, {"endOffsetMin", 35.5}, {"equipmentId", ""}}}
            << QStringList{"09:15" + dash + "09:15  Savjet", "09:20" + dash + "09:35  "};
        // The string "x" yields no line and does not stop the entry after it. Without a unit index
        // the item is printed without a # number.
        QTest::newRow("equipment without a unit, entries that are no maps")
            << QVariantList{"x", QVariantMap{{"endOffsetMin", qint64(60)}, {"equipmentId", "fen"}}}
            << QStringList{"09:00" + dash + "10:00  " + dot + "fen"};
    }
    void equipmentPlanLines() {
        // Qt Test calls this function once for each row of the _data slot with the same name. The
        // names fetched must match the columns added there.
        QFETCH(QVariantList, plan);
        QFETCH(QStringList, lines);
        QCOMPARE(ReservationMoveController::equipmentPlanLines(QDateTime(QDate(2026, 3, 5), QTime(9, 0)), plan), lines);
    }

    void displayDate() { QCOMPARE(ReservationMoveController::displayDate(QDate(2026, 3, 5)), QString("05.03.2026.")); }
};

ZD_REGISTER_TEST(TestReservationMoveTexts)
#include "tst_reservation_move_texts.moc"
