// The availability editor's state and the closed days over the real backend: loading and
// keeping the draft, the weekly save with what it stores, refuses and keeps, the special shift
// of one date, and closed days added to and removed from every employee; and the texts, keys
// and dates they show and write.

#include "features/settings/termins/availability_day_rules.h"
#include "features/settings/termins/business_closed_days.h"
#include "features/settings/termins/employee_availability_page_state.h"
#include "platform/docs/model/value.h"
#include "platform/docs/model/write_builder.h"
#include "shared/base/app_error.h"
#include "shared/base/value_readers.h"
#include "support/await_task.h"
#include "support/test_cloud.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace testsupport;
using namespace settings::detail;

namespace {

const QString kCity = "business_banja_luka";
// One document holds the whole team, so "for all employees" is one write to it and a careless
// write can harm another employee's entry.
const QString kList = "business_banja_luka/alpha/employees/list";

// The shape shared by shifts, breaks and manual slots.
QVariantMap hm(const QString &start, const QString &end) { return {{"start", start}, {"end", end}}; }

std::shared_ptr<const l10n::AppLocalizations> bs() { return std::make_shared<l10n::AppLocalizationsBs>(); }

// Reads the store anew on each call, so the checks see what was written and not what a page state
// holds. The document has to exist.
QVariantMap emps(TestCloud &cloud) { return cloud.read(kList)->fields.value("emps").toMap(); }
// Looks the id up as one whole key, so "ana.k" finds the entry of that name. A missing entry, or
// one that is not a map, gives an empty map.
QVariantMap empOf(TestCloud &cloud, const QString &id) { return emps(cloud).value(id).toMap(); }

// Four different cases: e1 has no availability, e2 is inactive and has availability without days,
// e3 has a vacation on 1 May, and x is a string. By name the order is Ana, Mia, Zana, so e2 comes
// before e1. Neither e1 nor e3 has isActive, and the tests expect them to count as active.
void seedTeam(TestCloud &cloud) {
    cloud.seed(
        kList,
        {{"emps", QVariantMap{{"e1", QVariantMap{{"displayName", "Mia"}}},
                              {"e2", QVariantMap{{"displayName", "Ana"},
                                                 {"isActive", false},
                                                 {"availability", QVariantMap{{"days", QVariantMap{}}}}}},
                              {"e3", QVariantMap{{"displayName", "Zana"},
                                                 {"vacationsMap",
                                                  QVariantMap{{"2026-05-01", QVariantMap{{"type", "vacation"}}}}}}},
                              {"x", "not an employee"}}}});
}

// A state whose first snapshot has arrived.
std::unique_ptr<EmployeeAvailabilityPageState> loaded(docs::Firestore &db, const QString &initial = {}) {
    auto s = std::make_unique<EmployeeAvailabilityPageState>(
        db, bs(), base::BusinessPath::fromCityCollection("banja_luka", "alpha"), initial);
    // Waits for the screen to leave Loading, which also happens when there are no employees or
    // loading fails. A timeout gives null, so a test that can time out should check the pointer
    // before using it.
    if (!waitFor([&] { return s->screen() != EmployeeAvailabilityPageState::Screen::Loading; })) return nullptr;
    return s;
}

// Goes through milliseconds since the epoch, so the same local time gives the same stored instant.
QVariant ts(const QDateTime &t) { return QVariant::fromValue(docs::Timestamp::fromMillis(t.toMSecsSinceEpoch())); }

}  // namespace

// The tests go from pure helpers to the page state over a backend. Page tests seed the employee
// document, wait for a state to load, edit its draft and await a save; then they compare the store
// with the last message and the dirty flag. Changes by another device come through a second client
// or straight into the store.
class TestTerminsLogic : public QObject {
    Q_OBJECT
    std::unique_ptr<TestCloud> m_cloud;

private slots:
    // Qt Test calls this before each test function and each data row, so no row sees documents
    // left by another.
    void init() { m_cloud = std::make_unique<TestCloud>(); }
    // States are local to the test functions and are gone by now, so the cloud goes after the
    // objects that use it.
    void cleanup() { m_cloud.reset(); }

    void texts() {
        const l10n::AppLocalizationsEn en;
        const l10n::AppLocalizationsSr sr;
        const l10n::AppLocalizationsBs b;
        // Filled by hand so that the wording is tested apart from validateDay(); the Bosnian and
        // Serbian texts differ here in "smjene" and "smene".
        DayIssue outside;
        outside.kind = DayIssue::Kind::BreakOutside;
        outside.n = 1;
        outside.start = "09:00";
        outside.end = "17:00";
        QCOMPARE(issueText(outside, b), QString("Pauza #1: mora biti unutar smjene (09:00–17:00)."));
        QCOMPARE(issueText(outside, sr), QString("Pauza #1: mora biti unutar smene (09:00–17:00)."));
        // The second break starts at 12:15, before the first ends at 12:30. One message is
        // expected for the pair, not one for each break, and the missing shift adds none.
        const QStringList overlaps =
            validateDay(QVariantMap{{"enabled", true},
                                    {"periodMin", 30},
                                    {"breaks", QVariantList{hm("12:00", "12:30"), hm("12:15", "12:45")}}},
                        en);
        QCOMPARE(overlaps, QStringList{"Break #1 overlaps with Break #2."});
        QCOMPARE(validateDay(QVariantMap{{"enabled", true}, {"manual", true}}, b),
                 QStringList{"Manual mode: dodaj bar jedan slot."});
        // The slot count is handed in, not worked out by this function; 16 is what 09:00 to 17:00
        // gives, 480 minutes by 30.
        QCOMPARE(subtitleForDay(true, false, "09:00", "17:00", 30, 16, b),
                 QString("09:00–17:00 • 30 min • 16 slotova"));
        // A manual day shows just its count, so the empty times and the period of 30 leave no
        // trace in the text.
        QCOMPARE(subtitleForDay(true, true, "", "", 30, 2, en), QString("Manual slots • 2"));
        // Being off wins over being manual: the two slots are not mentioned.
        QCOMPARE(subtitleForDay(false, true, "", "", 30, 2, b), QString("Ne radi"));
        QCOMPARE(dayName("wed", sr), QString("Sreda"));
        // A key that is no weekday comes back unchanged instead of as an empty name.
        QCOMPARE(dayName("holiday", en), QString("holiday"));
    }

    void closedDayKeysAndDates_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QDate>("day");
        QTest::newRow("plain") << "2026-03-08" << QDate(2026, 3, 8);
        QTest::newRow("short parts") << "2026-3-8" << QDate(2026, 3, 8);
        // Parts out of range are carried on, not refused: February 2026 has 28 days, so the 30th
        // becomes 2 March, and month 13 below becomes January 2027.
        QTest::newRow("day carries over") << "2026-02-30" << QDate(2026, 3, 2);
        QTest::newRow("month carries over") << "2026-13-01" << QDate(2027, 1, 1);
        // An empty QDate in this column stands for a key that gives no date at all.
        QTest::newRow("a word") << "praznik" << QDate();
        QTest::newRow("two parts") << "2026-03" << QDate();
        QTest::newRow("not numbers") << "2026-03-xx" << QDate();
    }
    void closedDayKeysAndDates() {
        QFETCH(QString, key);
        QFETCH(QDate, day);
        // value_or turns "no date" into the null QDate of the data rows, so one comparison serves
        // both kinds of row.
        QCOMPARE(parseKeyToDate(key).value_or(QDate()), day);
    }

    void closedDayEntriesAreLocalMidnight() {
        QCOMPARE(dateKey(QDate(2026, 3, 8)), QString("2026-03-08"));
        QCOMPARE(fmtDate(QDate(2026, 3, 8)), QString("08.03.2026"));
        // The days the clocks change: the entry's instant is that day's local midnight.
        const auto utcOf = [](const QDate &d) {
            return closedDayEntry(d, "x").value("date").value<docs::Timestamp>().toDateTime().toUTC();
        };
        // At midnight on 29 March the clocks have not yet moved, so local time is UTC+1 and the
        // instant is 23:00 UTC the evening before. On 25 October midnight still has summer time,
        // UTC+2, which gives 22:00. The numbers hold for a Central European time zone.
        QCOMPARE(utcOf(QDate(2026, 3, 29)), QDateTime(QDate(2026, 3, 28), QTime(23, 0), Qt::UTC));
        QCOMPARE(utcOf(QDate(2026, 10, 25)), QDateTime(QDate(2026, 10, 24), QTime(22, 0), Qt::UTC));
        const QVariantMap e = closedDayEntry(QDate(2026, 3, 8), "Praznik");
        QCOMPARE(e.value("type").toString(), QString("closed"));
        // The entry carries the marker that the backend replaces with its own time, so there is no
        // clock value to compare before it is written.
        QCOMPARE(e.value("createdAt"), docs::FieldValue::serverTimestamp());
    }

    void closedDaysListing() {
        const QVariantMap data{
            {"emps",
             QVariantMap{
                 {"a", QVariantMap{{"vacationsMap",
                                    QVariantMap{{"2026-01-01", QVariantMap{{"type", "closed"}, {"reason", "Nova"}}},
                                                {"praznik", QVariantMap{{"type", "closed"}}},
                                                {"2026-02-01", QVariantMap{{"type", "vacation"}}}}}}},
                 {"b", QVariantMap{{"vacationsMap",
                                    QVariantMap{{"2026-01-01", QVariantMap{{"type", "closed"}, {"reason", "Druga"}}},
                                                {"2025-12-31", QVariantMap{{"type", "closed"}, {"reason", 7}}},
                                                {"2026-03-01", QVariantMap{{"type", "Closed"}}},
                                                {"aaa", QVariantMap{{"type", "closed"}}}}}}},
                 {"c", "not a map"},
                 {"d", QVariantMap{{"vacationsMap", "not a map"}}}}}};
        // Employees come in key order, so for 2026-01-01 the reason "Nova" of a wins over "Druga"
        // of b. The vacation and the type "Closed" are left out because the type has to match
        // exactly. A number as reason becomes text, a missing one stays empty, and c and d are
        // passed over.
        const QList<ClosedDayItem> rows = extractClosedDays(data);
        QStringList keys, reasons;
        for (const auto &r : rows) {
            keys << r.key;
            reasons << r.reason;
        }
        // One row per key with the first employee's reason; dated rows first, then by key.
        QCOMPARE(keys, (QStringList{"2025-12-31", "2026-01-01", "aaa", "praznik"}));
        QCOMPARE(reasons, (QStringList{"7", "Nova", "", ""}));
        // Unlike the listing, this takes the keys as they are: c is in it although its entry is
        // not a map.
        QCOMPARE(loadEmpIdsFromSnap(data), (QStringList{"a", "b", "c", "d"}));
        QVERIFY(extractClosedDays({}).isEmpty());
    }

    void closedDaysWrites() {
        seedTeam(*m_cloud);
        docs::Firestore &db = m_cloud->firestore();
        const docs::DocumentReference ref = db.doc(kList);
        await(applyClosedDayToAllEmployees(db, ref, QDate(2026, 5, 1), "Praznik rada"));
        // The closed day reaches the inactive e2 as well, takes the place of e3's vacation, and
        // turns the plain string under x into a map.
        for (const QString id : {"e1", "e2", "e3", "x"}) {
            const QVariantMap e = empOf(*m_cloud, id).value("vacationsMap").toMap().value("2026-05-01").toMap();
            QCOMPARE(e.value("type").toString(), QString("closed"));
            QCOMPARE(e.value("reason").toString(), QString("Praznik rada"));
            QVERIFY(docs::isTimestamp(e.value("createdAt")));
            QVERIFY(docs::isTimestamp(empOf(*m_cloud, id).value("updatedAt")));
        }
        // Adding the day writes into the employee's entry and leaves the other fields standing.
        QCOMPARE(empOf(*m_cloud, "e1").value("displayName").toString(), QString("Mia"));
        // Replacing the other kind of entry that stood there, as adding always does; then an
        // entry of another kind written under the same day by someone else survives deleting.
        m_cloud->commit({docs::Write{
            docs::Write::Kind::Update,
            kList,
            {{"emps", QVariantMap{{"e3", QVariantMap{{"vacationsMap",
                                                      QVariantMap{{"2026-05-01", QVariantMap{{"type", "sick"}}}}}}}}}},
            QList<docs::FieldPath>{docs::FieldPath{"emps", "e3", "vacationsMap", "2026-05-01"}},
            {},
            {}}});
        // Removal looks at the type of the entry and not just at its key: e1 loses the closed day,
        // while e3, whose entry is now "sick", keeps it.
        await(removeClosedDayFromAllEmployeesByKey(db, ref, "2026-05-01"));
        QVERIFY(!empOf(*m_cloud, "e1").value("vacationsMap").toMap().contains("2026-05-01"));
        QCOMPARE(
            empOf(*m_cloud, "e3").value("vacationsMap").toMap().value("2026-05-01").toMap().value("type").toString(),
            QString("sick"));
        QVERIFY(extractClosedDays(m_cloud->read(kList)->fields).isEmpty());
    }

    void closedDaysFailures() {
        docs::Firestore &db = m_cloud->firestore();
        const docs::DocumentReference ref = db.doc(kList);
        // Gives the error's text, or an empty string when the task succeeds, so that quiet success
        // and refusal can be compared in the same way.
        const auto textOf = [&](QCoro::Task<> task) {
            try {
                await(std::move(task));
            } catch (const std::exception &e) {
                return base::AppError::textOf(e);
            }
            return QString();
        };
        QCOMPARE(textOf(applyClosedDayToAllEmployees(db, ref, QDate(2026, 5, 1), "x")),
                 QString("Exception: employees/list ne postoji."));
        // Adding to a missing document is an error, but removing from it has nothing to do and
        // ends quietly. The same pair of outcomes is expected below for a document whose emps is
        // empty.
        QCOMPARE(textOf(removeClosedDayFromAllEmployeesByKey(db, ref, "2026-05-01")), QString());
        m_cloud->seed(kList, {{"emps", QVariantMap{}}});
        QCOMPARE(textOf(applyClosedDayToAllEmployees(db, ref, QDate(2026, 5, 1), "x")),
                 QString("Exception: Nema emps u employees/list dokumentu."));
        QCOMPARE(textOf(removeClosedDayFromAllEmployeesByKey(db, ref, "2026-05-01")), QString());
        QVERIFY(!m_cloud->read(kList)->fields.contains("updatedAt"));  // nothing was written
    }

    void selectionAndDraftLoading() {
        seedTeam(*m_cloud);
        auto s = loaded(m_cloud->firestore());
        QVERIFY(s);
        // Name order; the first one selected; "x" is no employee.
        QCOMPARE(s->entries().size(), 3);
        // Ana comes first by name although she is inactive; being inactive does not hide an
        // employee from this page.
        QCOMPARE(*s->empKey(), QString("e2"));
        // Stored without days: Monday to Saturday on.
        QCOMPARE(s->day("mon").value("enabled"), QVariant(true));
        s->chooseEmployee("e1");
        QCOMPARE(s->day("mon").value("enabled"), QVariant(false));  // never stored: all off
        // Filling the draft with defaults does not count as an edit.
        QVERIFY(!s->dirty());

        // An edit, then another device changes the same employee: the draft stays.
        s->setDayEnabled("mon", true);
        // Switching on a day without stored hours fills in a shift of 09:00 to 17:00 and a period
        // of 30, hence the 16 slots in the subtitle.
        QCOMPARE(s->day("mon").value("shift").toMap(), hm("09:00", "17:00"));
        QCOMPARE(subtitleForDayMap(s->day("mon"), *bs()), QString("09:00–17:00 • 30 min • 16 slotova"));
        auto other = m_cloud->newClient();
        // The new availability has no days, so a reload of the draft would switch Tuesday on. That
        // makes the check on Tuesday below tell a kept draft from a reloaded one.
        await(other->doc(kList).update(QVariantMap{{"emps.e1.availability", QVariantMap{{"days", QVariantMap{}}}},
                                                   {"emps.e1.displayName", "Mia B"}}));
        // The new name in the list shows that the snapshot has arrived; without this wait the
        // checks on the draft would pass before anything could have disturbed it. "Mia B" still
        // sorts second.
        QVERIFY(waitFor([&] { return employeeLabel(s->entries().at(1).second, "e1") == "Mia B"; }));
        QVERIFY(s->dirty());
        QCOMPARE(s->day("mon").value("enabled"), QVariant(true));
        QCOMPARE(s->day("tue").value("enabled"), QVariant(false));

        // Shown again with other inputs: the selection starts over, the special-shift fields stay.
        s->setSpecialDate(QDate(2026, 3, 5));
        s->setSpecialStart("07:15");
        // The city is given with its prefix here and without it in loaded(); both lead to the same
        // document.
        s->setInputs(base::BusinessPath::fromCityCollection("business_banja_luka", "alpha"), "e3");
        QVERIFY(waitFor([&] { return s->empKey() == QString("e3"); }));
        QVERIFY(!s->dirty());
        QVERIFY(s->expandedDays().isEmpty());
        QCOMPARE(s->specialDate(), std::optional<QDate>(QDate(2026, 3, 5)));

        // The preselected employee, and the fallback when it is gone.
        auto pre = loaded(m_cloud->firestore(), "e3");
        QCOMPARE(*pre->empKey(), QString("e3"));
        await(other->doc(kList).update(QVariantMap{{"emps.e3", docs::FieldValue::deleteField()}}));
        QVERIFY(waitFor([&] { return pre->entries().size() == 2; }));
        // With e3 gone the selection falls back to the first employee by name.
        QCOMPARE(*pre->empKey(), QString("e2"));
        // The draft names the employee it belongs to, so it must move together with the selection
        // or it would keep the deleted one's key.
        QCOMPARE(pre->draft().value("_empKey").toString(), QString("e2"));
    }

    void noEmployeesAndLoadError() {
        auto missing = loaded(m_cloud->firestore());
        // A missing document and an empty team, below, look the same to the user; neither is a
        // load error.
        QCOMPARE(missing->screen(), EmployeeAvailabilityPageState::Screen::NoEmployees);
        m_cloud->seed(kList, {{"emps", QVariantMap{}}});
        auto empty = loaded(m_cloud->firestore());
        QCOMPARE(empty->screen(), EmployeeAvailabilityPageState::Screen::NoEmployees);
        // Made directly and not through loaded(): the slash in the business id makes the path
        // unusable, so the error is there at once and there is no snapshot to wait for.
        auto bad = std::make_unique<EmployeeAvailabilityPageState>(
            m_cloud->firestore(), bs(), base::BusinessPath::fromCityCollection("business_x", "a/b"));
        QCOMPARE(bad->screen(), EmployeeAvailabilityPageState::Screen::LoadError);
    }

    void weeklySave() {
        // An employee key holding a "." is one entry, not a path into another.
        m_cloud->seed(kList, {{"emps", QVariantMap{{"ana.k", QVariantMap{{"displayName", "Ana"}, {"updatedAt", 5}}},
                                                   {"ana", QVariantMap{{"displayName", "Zed"}, {"k", 1}}}}}});
        // Had the key been joined into a dotted path, the save for "ana.k" would land in field k
        // of "ana", which the seed holds for exactly this check.
        auto s = loaded(m_cloud->firestore());
        QCOMPARE(*s->empKey(), QString("ana.k"));
        QSignalSpy messages(s.get(), &EmployeeAvailabilityPageState::message);
        // Three days, three stored forms: Monday keeps the default hours and gets a break, Tuesday
        // changes its end and period, Wednesday uses manual slots.
        s->setDayEnabled("mon", true);
        s->addBreak("mon");
        s->setDayEnabled("tue", true);
        // The flag picks the end of the shift, so Tuesday becomes 09:00 to 15:00.
        s->setShiftTime("tue", true, "15:00");
        s->setPeriod("tue", 45);
        s->setDayEnabled("wed", true);
        s->setDayManual("wed", true);
        // Added in the wrong order on purpose; the stored slots are expected sorted by start.
        s->addManualSlot("wed", "10:00", "10:30");
        s->addManualSlot("wed", "09:00", "09:30");
        QVERIFY(s->canSave());
        await(s->save());
        QCOMPARE(messages.last().at(0).toString(), QString("Sačuvano"));
        QVERIFY(!s->dirty());
        const QVariantMap stored = empOf(*m_cloud, "ana.k").value("availability").toMap();
        const QVariantMap off{{"enabled", false}};
        // The stored form leaves out what can be filled in again: Monday has no shift because it
        // still has the default hours, Tuesday has one because it differs, empty breaks are
        // absent, and a day that is off is just that flag. The draft's "_empKey" must not appear
        // either.
        const QVariantMap expected{
            {"days",
             QVariantMap{
                 {"mon",
                  QVariantMap{{"enabled", true}, {"periodMin", 30}, {"breaks", QVariantList{hm("12:00", "12:30")}}}},
                 {"tue", QVariantMap{{"enabled", true}, {"periodMin", 45}, {"shift", hm("09:00", "15:00")}}},
                 {"wed", QVariantMap{{"enabled", true},
                                     {"periodMin", 30},
                                     {"manual", true},
                                     {"slots", QVariantList{hm("09:00", "09:30"), hm("10:00", "10:30")}}}},
                 {"thu", off},
                 {"fri", off},
                 {"sat", off},
                 {"sun", off}}}};
        // Compares with the documents' own notion of equal values and prints the stored map on a
        // mismatch.
        QVERIFY2(docs::identicalValues(stored, expected), qPrintable(base::textForm(stored)));
        QCOMPARE(empOf(*m_cloud, "ana.k").value("updatedAt").toLongLong(), 5);  // the weekly save stamps nothing
        // The neighbour "ana" gained no field from the save.
        QCOMPARE(empOf(*m_cloud, "ana").keys(), (QStringList{"displayName", "k"}));

        // Refused while a day has a message: nothing written, still dirty.
        s->setDayManual("thu", true);
        s->setDayEnabled("thu", true);
        QVERIFY(s->hasErrors());
        QVERIFY(!s->canSave());
        const auto before = m_cloud->read(kList)->updateTime;
        // save() is called although canSave() is false, because it has to refuse by itself and say
        // why.
        await(s->save());
        QCOMPARE(messages.last().at(0).toString(), QString("Ne mogu sačuvati: ispravi greške."));
        // The document's update time would move with a write, so an equal time shows that none
        // took place.
        QCOMPARE(m_cloud->read(kList)->updateTime, before);
        QVERIFY(s->dirty());
        QVERIFY(!s->saving());

        // A failed write keeps the draft dirty so that it can be saved again.
        s->setDayManual("thu", false);
        QVERIFY(s->canSave());
        // With the backend stopped the write itself fails, after the draft has passed its own
        // checks.
        m_cloud->stop();
        await(s->save());
        // Just the start of the message is compared, since the rest comes from the failed write.
        QVERIFY(messages.last().at(0).toString().startsWith("Greška pri snimanju: "));
        QVERIFY(s->dirty());
        // Were the saving flag left on after a failure, the kept draft could not be sent again.
        QVERIFY(!s->saving());
        QCOMPARE(s->day("thu").value("enabled"), QVariant(true));
        m_cloud->start();
    }

    void weeklySaveKeepsOverridesWrittenElsewhere() {
        // Holds a timestamp on purpose: the override has to come through the weekly save with its
        // types unchanged, not just with equal-looking text.
        const QVariantMap mine{
            {"enabled", true}, {"periodMin", 30}, {"updatedAt", ts(QDateTime(QDate(2026, 1, 2), QTime(8, 0)))}};
        m_cloud->seed(
            kList,
            {{"emps",
              QVariantMap{{"e1", QVariantMap{{"displayName", "Mia"},
                                             {"availability",
                                              QVariantMap{{"days", QVariantMap{}},
                                                          {"dateOverrides", QVariantMap{{"2026-03-04", mine}}}}}}}}}});
        auto s = loaded(m_cloud->firestore());
        s->setDayEnabled("sun", true);
        // Another device writes a special shift after this draft was loaded.
        auto other = m_cloud->newClient();
        QList<QPair<docs::FieldPath, QVariant>> fields;
        fields.append({docs::FieldPath{"emps", "e1", "availability", "dateOverrides", "2026-03-05"},
                       QVariantMap{{"enabled", true}, {"periodMin", 20}}});
        // Awaited before the save, so the store already holds an override that was not there when
        // the draft was loaded. Writing back the draft's own set of overrides would erase it.
        await(other->doc(kList).update(fields));
        await(s->save());
        const QVariantMap overrides =
            empOf(*m_cloud, "e1").value("availability").toMap().value("dateOverrides").toMap();
        // Both dates are expected: the one loaded with the draft and the one written behind its
        // back.
        QCOMPARE(overrides.keys(), (QStringList{"2026-03-04", "2026-03-05"}));
        QVERIFY(docs::identicalValues(overrides.value("2026-03-04"), mine));
        QCOMPARE(empOf(*m_cloud, "e1")
                     .value("availability")
                     .toMap()
                     .value("days")
                     .toMap()
                     .value("sun")
                     .toMap()
                     .value("enabled"),
                 QVariant(true));
    }

    void specialShifts() {
        seedTeam(*m_cloud);
        auto s = loaded(m_cloud->firestore(), "e1");
        QSignalSpy messages(s.get(), &EmployeeAvailabilityPageState::message);
        QVERIFY(!s->canSaveSpecialShift());  // no date yet
        // A Thursday. Choosing the date fills the start and end from that weekday, so the hours
        // are set after the date in this test.
        s->setSpecialDate(QDate(2026, 3, 5));
        // e1 has no availability: the loading defaults of the Thursday.
        QCOMPARE(s->specialStart(), QString("09:00"));
        QCOMPARE(s->specialEnd(), QString("17:00"));
        s->setSpecialStart("14:00");
        s->setSpecialEnd("08:00");
        // 14:00 to 08:00 is refused; a special shift cannot run past midnight.
        QVERIFY(!s->canSaveSpecialShift());
        s->setSpecialStart("08:00");
        s->setSpecialEnd("14:00");
        s->setDayEnabled("mon", true);  // an unsaved weekly edit, dropped by the write
        QVERIFY(s->canSaveSpecialShift());
        await(s->saveSpecialShift(false));
        QCOMPARE(messages.last().at(0).toString(), QString("Posebna smjena je sačuvana za odabranog radnika."));
        const QVariantMap availability = empOf(*m_cloud, "e1").value("availability").toMap();
        // Only the override was written: the unsaved Monday did not slip in as "days".
        QCOMPARE(availability.keys(), QStringList{"dateOverrides"});
        QVariantMap written = availability.value("dateOverrides").toMap().value("2026-03-05").toMap();
        // The time of writing is checked for its type and taken out, so the remaining fields can
        // be compared exactly.
        QVERIFY(docs::isTimestamp(written.take("updatedAt")));
        QVERIFY(docs::identicalValues(written, QVariantMap{{"enabled", true},
                                                           {"manual", false},
                                                           {"periodMin", 30},
                                                           {"shift", hm("08:00", "14:00")},
                                                           {"breaks", QVariantList{}}}));
        // Unlike the weekly save, a special shift stamps both the employee and the document.
        QVERIFY(docs::isTimestamp(empOf(*m_cloud, "e1").value("updatedAt")));
        QVERIFY(docs::isTimestamp(m_cloud->read(kList)->fields.value("updatedAt")));
        // The draft came back from the document: no weekly edit, the override present.
        QVERIFY(!s->dirty());
        QVERIFY(s->hasSpecialOverride());

        // For all: only the active employees (e2 is not).
        s->setSpecialPeriodMin(45);
        await(s->saveSpecialShift(true));
        QCOMPARE(messages.last().at(0).toString(), QString("Posebna smjena je sačuvana za sve aktivne radnike."));
        // e2 is inactive and gets nothing, while e3, which has no isActive at all, counts as
        // active and gets the 45 minutes.
        QVERIFY(!empOf(*m_cloud, "e2").value("availability").toMap().contains("dateOverrides"));
        QCOMPARE(empOf(*m_cloud, "e3")
                     .value("availability")
                     .toMap()
                     .value("dateOverrides")
                     .toMap()
                     .value("2026-03-05")
                     .toMap()
                     .value("periodMin")
                     .toLongLong(),
                 45);
        // The string under x is passed over here, whereas adding a closed day turns it into a map.
        QCOMPARE(emps(*m_cloud).value("x").toString(), QString("not an employee"));

        // Removing for all reaches every employee, active or not.
        await(s->removeSpecialShift(true));
        QCOMPARE(messages.last().at(0).toString(), QString("Posebna smjena je uklonjena."));
        for (const QString id : {"e1", "e3"})
            QVERIFY(empOf(*m_cloud, id).value("availability").toMap().value("dateOverrides").toMap().isEmpty());
        // e2 had no override to lose, so its new stamp is the sign that removal reached it.
        QVERIFY(docs::isTimestamp(empOf(*m_cloud, "e2").value("updatedAt")));
        QVERIFY(!s->hasSpecialOverride());
    }

    // Another desk deletes the employee this page shows: its weekly save and its special
    // shifts are refused with a clear message, and no entry without a name comes back.
    void writesIntoADeletedEmployeeAreRefused_data() {
        // The column names the operation to start; the last choice in the test's condition takes
        // whatever is not one of the first three.
        QTest::addColumn<QString>("write");
        for (const char *write :
             {"weekly save", "special shift", "special shift for all", "special shift removed for all"})
            QTest::newRow(write) << QString(write);
    }
    void writesIntoADeletedEmployeeAreRefused() {
        QFETCH(QString, write);
        seedTeam(*m_cloud);
        auto s = loaded(m_cloud->firestore(), "e1");
        QSignalSpy messages(s.get(), &EmployeeAvailabilityPageState::message);
        // The draft and the date are both prepared for every row, so each operation has something
        // to write and cannot end early for lack of input.
        s->setDayEnabled("mon", true);
        s->setSpecialDate(QDate(2026, 3, 5));
        // Straight into the store, so that this page still shows e1 when it writes.
        const QList<QPair<docs::FieldPath, QVariant>> removal{
            {docs::FieldPath{"emps", "e1"}, docs::FieldValue::deleteField()}};
        // The deletion is not waited for in the page: nothing may let it catch up before the write
        // starts, or it would move on to another employee and the refusal would go untested.
        m_cloud->commit({docs::WriteBuilder::update(kList, removal)});
        QCoro::Task<> writing = write == "weekly save"             ? s->save()
                                : write == "special shift"         ? s->saveSpecialShift(false)
                                : write == "special shift for all" ? s->saveSpecialShift(true)
                                                                   : s->removeSpecialShift(true);
        await(std::move(writing));
        QCOMPARE(messages.last().at(0).toString(),
                 QString::fromUtf8("Greška pri snimanju: Zaposleni više ne postoji."));
        QVERIFY(!emps(*m_cloud).contains("e1"));
        // e3 still exists, yet the writes for all leave it alone too: one missing employee refuses
        // the whole write, so no half of the team is changed.
        QVERIFY(!empOf(*m_cloud, "e3").contains("availability"));
        QVERIFY(!empOf(*m_cloud, "e3").contains("updatedAt"));
    }

    void applyToAllWithNobodyActive() {
        m_cloud->seed(kList, {{"emps", QVariantMap{{"e1", QVariantMap{{"isActive", false}}}}}});
        auto s = loaded(m_cloud->firestore());
        QSignalSpy messages(s.get(), &EmployeeAvailabilityPageState::message);
        s->setSpecialDate(QDate(2026, 3, 5));
        await(s->saveSpecialShift(true));
        // With no active employee there is nothing to write, and the call ends without a message
        // and without a stamp on the document.
        QVERIFY(messages.isEmpty());
        QVERIFY(!m_cloud->read(kList)->fields.contains("updatedAt"));
    }

    void periodChoices() {
        QCOMPARE(EmployeeAvailabilityPageState::periodChoices(30), (QList<int>{5, 10, 15, 20, 30, 45, 60}));
        // A stored period outside the usual list is put in at its sorted place, so the choice can
        // show it; 30 above is already there and is not doubled.
        QCOMPARE(EmployeeAvailabilityPageState::periodChoices(25), (QList<int>{5, 10, 15, 20, 25, 30, 45, 60}));
    }
};

ZD_REGISTER_TEST(TestTerminsLogic)
#include "shared/base/business_path.h"
#include "tst_termins_logic.moc"
