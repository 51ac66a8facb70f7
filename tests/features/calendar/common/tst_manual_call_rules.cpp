// Which reservations the manual calls list holds, and which day it calls about.

#include "features/calendar/common/manual_call_rules.h"
#include "support/test_main.h"

#include <QtCore/QTimeZone>
#include <QtTest/QTest>

using namespace calendar;

// Runs tables of inputs through two free functions, shouldShowInManualCalls for a reservation's
// stored fields and manualCallTargetDay for a moment in time. Each slot ending in _data fills the
// rows, and the slot of the same name then runs once per row, fetching its columns by name, so
// column names must match in both. No backend, clock override or shared state is involved, so rows
// can be added or reordered freely.
class TestManualCallRules : public QObject {
    Q_OBJECT
private slots:
    void listed_data();
    void listed();
    void targetDay_data();
    void targetDay();
};

void TestManualCallRules::listed_data() {
    QTest::addColumn<QVariantMap>("data");
    QTest::addColumn<bool>("listed");
    const QVariantMap owner{{"clientUid", "u1"}, {"bookingSource", "owner_app"}};
    // The map is taken by value, so each row changes its own copy and the shared owner map stays
    // without a token.
    auto with = [](QVariantMap m, const QString &key, const QVariant &v) {
        m.insert(key, v);
        return m;
    };
    // A clientId made of blanks counts as no account, and that alone lists the reservation, even
    // with a token present.
    QTest::newRow("no account, client's own booking with a token")
        << QVariantMap{{"clientId", "  "}, {"bookingSource", "client_app"}, {"clientFCM", "tok"}} << true;
    QTest::newRow("client's own booking from an account, no token")
        << QVariantMap{{"userId", "u1"}, {"bookingSource", "client_app"}} << false;
    QTest::newRow("owner's booking, token missing") << owner << true;
    QTest::newRow("owner's booking, blank token") << with(owner, "clientFCM", " ") << true;
    QTest::newRow("owner's booking, empty list") << with(owner, "clientFCM", QVariantList{}) << true;
    // Blankness is judged through nested maps and lists: no leaf here holds text, so it equals a
    // missing token.
    QTest::newRow("owner's booking, blank map")
        << with(owner, "clientFCM", QVariantMap{{"a", ""}, {"b", QVariantList{" "}}}) << true;
    QTest::newRow("owner's booking, one token among blanks")
        << with(owner, "clientFCM", QVariantList{"", " ", "tok"}) << false;
    QTest::newRow("owner's booking, token nested in a map")
        << with(owner, "clientFCM", QVariantMap{{"d", QVariantList{"tok"}}}) << false;
    // If the source were compared as written, this row would look like a client's own booking from
    // an account and drop out of the list.
    QTest::newRow("source in capitals with blanks")
        << QVariantMap{{"clientId", "c1"}, {"bookingSource", " OWNER_APP "}} << true;
}

void TestManualCallRules::listed() {
    QFETCH(QVariantMap, data);
    QFETCH(bool, listed);
    QCOMPARE(shouldShowInManualCalls(data), listed);
}

// Days are counted on the calendar: the days the clocks change (30 March and 26 October 2025 in
// Sarajevo) are 23 and 25 hours long, and late evening still gives the next date.
void TestManualCallRules::targetDay_data() {
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QDate>("day");
    QTest::newRow("Thursday") << QDateTime(QDate(2025, 3, 13), QTime(8, 0)) << QDate(2025, 3, 14);
    // The weekend is skipped: Friday the 14th gives Monday the 17th.
    QTest::newRow("Friday") << QDateTime(QDate(2025, 3, 14), QTime(8, 0)) << QDate(2025, 3, 17);
    // Adding 48 hours to Saturday 23:30 would land on Tuesday 00:30, because that Sunday has only
    // 23 hours.
    QTest::newRow("Saturday before spring clock change")
        << QDateTime(QDate(2025, 3, 29), QTime(23, 30)) << QDate(2025, 3, 31);
    QTest::newRow("Sunday of the spring clock change")
        << QDateTime(QDate(2025, 3, 30), QTime(23, 59)) << QDate(2025, 3, 31);
    QTest::newRow("Saturday before autumn clock change")
        << QDateTime(QDate(2025, 10, 25), QTime(23, 30)) << QDate(2025, 10, 27);
    QTest::newRow("Thursday 31 December") << QDateTime(QDate(2026, 12, 31), QTime(18, 0)) << QDate(2027, 1, 1);
    // 23:30 UTC on Thursday is already 00:30 on Friday in Sarajevo, so the answer is Monday, not
    // Friday. The row needs a local time zone ahead of UTC.
    QTest::newRow("an instant given in UTC")
        << QDateTime(QDate(2025, 3, 13), QTime(23, 30), QTimeZone::utc()) << QDate(2025, 3, 17);
}

void TestManualCallRules::targetDay() {
    QFETCH(QDateTime, now);
    QFETCH(QDate, day);
    QCOMPARE(manualCallTargetDay(now), day);
}

ZD_REGISTER_TEST(TestManualCallRules)
#include "tst_manual_call_rules.moc"
