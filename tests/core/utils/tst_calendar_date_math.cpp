/*
 * Checks the distance between two dates in calendar days, and the strip of days shown for a month.
 * Both work on local dates and not on blocks of 24 hours, which is why many rows cross a clock
 * change. The rows mean something only in a zone with summer time, so the first test confirms that
 * the zone is in force.
 */
#include "core/utils/calendar_date_math.h"
#include "support/test_main.h"

using namespace core;

namespace {
// Builds a local time. The default of 10:00 is well away from the hours at which the clocks
// change.
QDateTime at(int y, int m, int d, int h = 10, int min = 0) { return QDateTime(QDate(y, m, d), QTime(h, min)); }
}  // namespace

// The executable runs in Europe/Sarajevo: summer time starts on 2025-03-30 and ends on 2025-10-26.
class TstCalendarDateMath : public QObject {
    Q_OBJECT
private slots:
    // Two calendar days are 48 hours, less the hour lost on 30 March.
    void zoneHasDaylightSaving() { QCOMPARE(at(2025, 3, 29, 0).secsTo(at(2025, 3, 31, 0)), qint64(47 * 3600)); }

    void dayDifference_data() {
        QTest::addColumn<QDateTime>("a");
        QTest::addColumn<QDateTime>("b");
        QTest::addColumn<int>("days");
        // Whole 24-hour blocks would give 47 / 24 = 1 here, while the calendar says 2.
        QTest::newRow("over the spring change (47 hours)") << at(2025, 3, 29, 0) << at(2025, 3, 31, 0) << 2;
        QTest::newRow("over the autumn change (25 hours)") << at(2025, 10, 26, 0) << at(2025, 10, 27, 0) << 1;
        // Only the dates count, so two minutes of clock time make a full day of difference.
        QTest::newRow("a minute apart across midnight") << at(2025, 5, 1, 23, 59) << at(2025, 5, 2, 0, 1) << 1;
        QTest::newRow("same day") << at(2025, 5, 1, 0) << at(2025, 5, 1, 23, 59) << 0;
        // This also crosses the spring change: 95 hours back would be cut to -3 days, not -4.
        QTest::newRow("backwards") << at(2025, 4, 2) << at(2025, 3, 29) << -4;
        QTest::newRow("over a leap day") << at(2024, 2, 28) << at(2024, 3, 1) << 2;
    }
    void dayDifference() {
        QFETCH(QDateTime, a);
        QFETCH(QDateTime, b);
        QFETCH(int, days);
        QCOMPARE(calendarDayDifference(a, b), days);
        QCOMPARE(calendarDayDifference(a.date(), b.date()), days);
    }

    // The month may be given by any day in it, and the strip starts no earlier than today.
    void strip_data() {
        QTest::addColumn<QDate>("month");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");  // invalid = no days
        QTest::newRow("today's month on the 19th ends with the month")
            << QDate(2025, 9, 5) << at(2025, 9, 19) << QDate(2025, 9, 19) << QDate(2025, 9, 30);
        // From the 20th on, the strip runs to the end of the next month: 11 days of September and
        // 31 of October. A day earlier it is only the 12 days from the 19th to the 30th.
        QTest::newRow("today's month on the 20th reaches into the next")
            << QDate(2025, 9, 1) << at(2025, 9, 20) << QDate(2025, 9, 20) << QDate(2025, 10, 31);
        // The late date of now does not matter here, as only today's own month is extended.
        QTest::newRow("a future month is whole")
            << QDate(2025, 11, 17) << at(2025, 9, 25) << QDate(2025, 11, 1) << QDate(2025, 11, 30);
        // At midnight on 1 September, August is already past.
        QTest::newRow("a past month is empty") << QDate(2025, 8, 31) << at(2025, 9, 1, 0, 0) << QDate() << QDate();
        QTest::newRow("December reaches into January")
            << QDate(2025, 12, 1) << at(2025, 12, 24) << QDate(2025, 12, 24) << QDate(2026, 1, 31);
        QTest::newRow("over the spring change")
            << QDate(2025, 3, 1) << at(2025, 3, 20, 23, 30) << QDate(2025, 3, 20) << QDate(2025, 4, 30);
        QTest::newRow("over the autumn change")
            << QDate(2025, 10, 1) << at(2025, 10, 25) << QDate(2025, 10, 25) << QDate(2025, 11, 30);
    }
    void strip() {
        QFETCH(QDate, month);
        QFETCH(QDateTime, now);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        const QList<QDate> days = calendarVisibleDayStrip(month, now);
        if (!first.isValid()) {
            QVERIFY(days.isEmpty());
            return;
        }
        QCOMPARE(days.first(), first);
        QCOMPARE(days.last(), last);
        // Both ends belong to the strip: from the 19th to the 30th is 11 steps but 12 days.
        QCOMPARE(days.size(), first.daysTo(last) + 1);
        for (qsizetype i = 1; i < days.size(); ++i) QCOMPARE(days.at(i - 1).addDays(1), days.at(i));
    }

    // "Today" is the local date of now, also when now is given in another zone.
    void todayIsTheLocalDate() {
        const QDateTime utcLateEvening(QDate(2025, 9, 19), QTime(22, 30), Qt::UTC);  // 00:30 on the 20th here
        // Taking the UTC date would start the strip on the 19th and end it with September, so both
        // checks below would fail.
        const QList<QDate> days = calendarVisibleDayStrip(QDate(2025, 9, 1), utcLateEvening);
        QCOMPARE(days.first(), QDate(2025, 9, 20));
        QCOMPARE(days.last(), QDate(2025, 10, 31));
    }
};

ZD_REGISTER_TEST(TstCalendarDateMath)
#include "tst_calendar_date_math.moc"
