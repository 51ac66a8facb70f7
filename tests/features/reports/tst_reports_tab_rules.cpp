// The reports tab's decisions without a screen: the route cascade, the menu by role and pay
// switch, the quick periods, the range picker's taps and cut, the months list, the runner's
// access and money filter rules, and the money filter's employee labels.
#include "core/auth/owner_doc.h"
#include "features/reports/months_picker_state.h"
#include "features/reports/report_employee_filter_option.h"
#include "features/reports/report_range_picker_state.h"
#include "features/reports/report_run_plan.h"
#include "features/reports/reports_home_rules.h"
#include "features/reports/reports_route_choice.h"
#include "features/settings/employees/employee_models.h"
#include "l10n/app_localizations.h"
#include "support/test_main.h"

#include <QtTest/QTest>

using namespace reports;
using reports::detail::MonthsPickerState;
using reports::detail::ReportRangePickerState;

namespace {

// The defaults describe a store that passes the flow and business checks, so a test names only the
// role it varies. The default path is the same business that key() uses, and the access rows
// depend on that match.
core::StoreContext store(const QString &role, const QString &flow = QStringLiteral("slots"),
                         const QString &path = QStringLiteral("business_sarajevo/salon_r")) {
    core::StoreContext s;
    s.businessPath = path;
    s.role = role;
    s.flow = flow;
    return s;
}

// One fixed week in March 2025 for the same business as store(). The dates are zero-padded
// year-month-day text, the form the months test also expects in a key.
ReportKey key(ReportType type = ReportType::overview) {
    return {base::BusinessPath::parse(QStringLiteral("business_sarajevo/salon_r")), type, QStringLiteral("2025-03-01"),
            QStringLiteral("2025-03-07")};
}

// Keeps the menu's order, so comparing the result with a list checks the position of the entries
// as well as their presence.
QList<ReportType> typesOf(const QList<ReportMenuItem> &menu) {
    QList<ReportType> out;
    for (const ReportMenuItem &i : menu) out << i.type;
    return out;
}

}  // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data fills the rows for the slot
// of the same name, which then runs once per row. Nothing is held in members, so the tests can't
// affect one another.
class TestReportsTabRules : public QObject {
    Q_OBJECT
private slots:
    void routeCascade_data() {
        // The enums travel as int, so they need no metatype registration to be stored in a column;
        // routeCascade() casts the state back.
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("role");  // "" = no store
        QTest::addColumn<QString>("flow");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        using K = ReportsRouteChoice::Kind;
        const int allowed = int(core::OwnerState::allowed);
        // The role and flow here would lead to Home on their own, so the row proves that being
        // signed out wins over a usable store.
        QTest::newRow("signed out") << int(core::OwnerState::signedOut) << "owner"
                                    << "slots" << int(K::NoAccess) << "Nisi prijavljen ili nemaš pristup.";
        QTest::newRow("no store") << allowed << ""
                                  << "slots" << int(K::NoStore) << "Izaberi lokaciju u Home.";
        // A plain employee is signed in and has a store, yet gets the same kind and text as
        // someone signed out.
        QTest::newRow("employee") << allowed << "employee"
                                  << "slots" << int(K::NoAccess) << "Nisi prijavljen ili nemaš pristup.";
        // The text column is empty because this kind carries its wording in message, which the
        // test body checks separately.
        QTest::newRow("tables flow") << allowed << "owner"
                                     << "tables" << int(K::FlowNotImplemented) << "";
        // The tab opens for this role even though its menu holds only the overview, as
        // menuByRoleAndPay() shows.
        QTest::newRow("employee_plus") << allowed << "employee_plus"
                                       << "slots" << int(K::Home) << "";
        QTest::newRow("owner") << allowed << "owner"
                               << "slots" << int(K::Home) << "";
    }
    void routeCascade() {
        QFETCH(int, state);
        QFETCH(QString, role);
        QFETCH(QString, flow);
        QFETCH(int, kind);
        QFETCH(QString, text);
        l10n::AppLocalizationsBs bs;
        // An empty role stands for no store at all, not for a store whose role is blank, so the
        // cascade receives an empty optional.
        const std::optional<core::StoreContext> s = role.isEmpty() ? std::nullopt : std::optional(store(role, flow));
        const ReportsRouteChoice c = ReportsRouteChoice::choose(core::OwnerState(state), s, bs);
        QCOMPARE(int(c.kind), kind);
        QCOMPARE(c.text, text);
        // The business is checked only for Home; the other kinds promise nothing about it here.
        if (c.kind == ReportsRouteChoice::Kind::Home) {
            QCOMPARE(c.business.path(), QStringLiteral("business_sarajevo/salon_r"));
        }
        if (c.kind == ReportsRouteChoice::Kind::FlowNotImplemented)
            QCOMPARE(c.message, QStringLiteral("Ovaj flow još nije implementiran."));
    }

    void menuByRoleAndPay() {
        // The complete menu in the order it must appear. A new or moved report type has to be
        // changed here too, because list comparison is sensitive to order.
        const QList<ReportType> all{ReportType::overview,      ReportType::reservations, ReportType::reservationDetails,
                                    ReportType::cancellations, ReportType::finance,      ReportType::employees,
                                    ReportType::payroll,       ReportType::services,     ReportType::clients,
                                    ReportType::months};
        QCOMPARE(typesOf(buildReportMenu(true)), all);
        // Derived by removal, so the test also demands that hiding payroll leaves the rest in the
        // same order.
        QList<ReportType> noPay = all;
        noPay.removeAll(ReportType::payroll);
        QCOMPARE(typesOf(ReportsHomeRules::menuFor(store("manager"), false)), noPay);
        // The pay switch is on here and still adds nothing: for this role the role limit decides.
        QCOMPARE(typesOf(ReportsHomeRules::menuFor(store("employee_plus"), true)),
                 QList<ReportType>{ReportType::overview});
        // The two cards have different limits: a manager sees the vacation card but not the money
        // filter settings, which the owner does see.
        QVERIFY(ReportsHomeRules::showsMoneyFilterSettings(store("owner")));
        QVERIFY(!ReportsHomeRules::showsMoneyFilterSettings(store("manager")));
        QVERIFY(ReportsHomeRules::showsVacationCard(store("manager")));
        QVERIFY(!ReportsHomeRules::showsVacationCard(store("employee_plus")));
    }

    void presets_data() {
        QTest::addColumn<int>("days");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        // 0 means today alone, 1 means yesterday alone, and the larger values mean that many days
        // ending today, with today counted.
        QTest::newRow("today") << 0 << QDate(2025, 3, 3) << QDate(2025, 3, 3) << QDate(2025, 3, 3);
        // Yesterday crosses a month end: 2025 is not a leap year, so the day before 1 March is 28
        // February.
        QTest::newRow("yesterday") << 1 << QDate(2025, 3, 1) << QDate(2025, 2, 28) << QDate(2025, 2, 28);
        // Today counts as one of the seven, so the start is six days back: 25 to 28 February is
        // four days and 1 to 3 March is three.
        QTest::newRow("7 days, common year") << 7 << QDate(2025, 3, 3) << QDate(2025, 2, 25) << QDate(2025, 3, 3);
        // The European clock change on 30 March 2025 falls inside this range. Counting calendar
        // days still gives 27 March to 2 April, whatever the length of that day in hours.
        QTest::newRow("7 days over the clock change")
            << 7 << QDate(2025, 4, 2) << QDate(2025, 3, 27) << QDate(2025, 4, 2);
        // 30 days with today included means going back 29, from 30 March to 1 March.
        QTest::newRow("30 days") << 30 << QDate(2025, 3, 30) << QDate(2025, 3, 1) << QDate(2025, 3, 30);
    }
    void presets() {
        QFETCH(int, days);
        QFETCH(QDate, today);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        const ReportRange r = ReportsHomeRules::desktopPresetRange(days, today);
        // The outer parentheses are needed because the preprocessor would otherwise split the
        // macro arguments at the comma inside the braces.
        QCOMPARE(r, (ReportRange{start, end}));
        // Checks the way back as well: the range a preset produces must be recognised as that
        // preset, while no range at all matches none.
        QVERIFY(ReportsHomeRules::matchesDesktopPreset(r, days, today));
        QVERIFY(!ReportsHomeRules::matchesDesktopPreset(std::nullopt, days, today));
    }

    void rangeTexts() {
        const ReportRange march{QDate(2025, 3, 1), QDate(2025, 3, 7)};
        // The last argument picks the language: false gives the Bosnian wording, true the English
        // one.
        QCOMPARE(ReportsHomeRules::rangeLabel(march, false), QStringLiteral("01.03.25 → 07.03.25"));
        QCOMPARE(ReportsHomeRules::rangeLabel(std::nullopt, true), QStringLiteral("No period selected"));
        // The months report ignores the range it is handed, since its period comes from the months
        // list.
        QCOMPARE(ReportsHomeRules::reportSubtitle(ReportType::months, march, false),
                 QStringLiteral("Odabir po mjesecima"));
        QCOMPARE(ReportsHomeRules::reportSubtitle(ReportType::finance, std::nullopt, false),
                 QStringLiteral("Izaberi period za ovaj izvještaj"));
    }

    // Taps on days: each row starts from a start (and maybe an end) and taps one day.
    void rangeTaps_data() {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");  // invalid: none
        QTest::addColumn<QDate>("tap");
        QTest::addColumn<QDate>("newStart");
        QTest::addColumn<QDate>("newEnd");
        // The earlier tap becomes the start and the old start, 10 March, becomes the end, so the
        // range is never reversed.
        QTest::newRow("before the start swaps")
            << QDate(2025, 3, 10) << QDate() << QDate(2025, 3, 5) << QDate(2025, 3, 5) << QDate(2025, 3, 10);
        // Both ends count: 1 to 31 May is exactly 31 days, the longest range that is kept whole.
        QTest::newRow("31 days accepted")
            << QDate(2025, 5, 1) << QDate() << QDate(2025, 5, 31) << QDate(2025, 5, 1) << QDate(2025, 5, 31);
        // One day too many moves the end, not the start: the tap on 1 June ends up as 31 May.
        QTest::newRow("32 days capped") << QDate(2025, 5, 1) << QDate() << QDate(2025, 6, 1) << QDate(2025, 5, 1)
                                        << QDate(2025, 5, 31);
        // Over the spring clock change 1 March to 1 April is 32 calendar days, not 31 of 24 hours.
        QTest::newRow("clock change capped")
            << QDate(2025, 3, 1) << QDate() << QDate(2025, 4, 1) << QDate(2025, 3, 1) << QDate(2025, 3, 31);
        // 22 days in October and 9 in November make 31. The extra hour of the autumn change must
        // not push this over the limit.
        QTest::newRow("autumn change 31 days")
            << QDate(2025, 10, 10) << QDate() << QDate(2025, 11, 9) << QDate(2025, 10, 10) << QDate(2025, 11, 9);
        // A second tap on the start closes a one-day range instead of clearing it.
        QTest::newRow("same day") << QDate(2025, 3, 4) << QDate() << QDate(2025, 3, 4) << QDate(2025, 3, 4)
                                  << QDate(2025, 3, 4);
        // With both ends set, the next tap drops them and begins a new range, so the expected end
        // is an invalid date.
        QTest::newRow("after a full range restarts")
            << QDate(2025, 3, 1) << QDate(2025, 3, 20) << QDate(2025, 3, 25) << QDate(2025, 3, 25) << QDate();
    }
    void rangeTaps() {
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(QDate, tap);
        QFETCH(QDate, newStart);
        QFETCH(QDate, newEnd);
        const std::optional<ReportRange> initial =
            end.isValid() ? std::optional(ReportRange{start, end}) : std::optional<ReportRange>();
        ReportRangePickerState state(initial, start);
        // A start without an end can't be passed in as a range, so it is made by a first tap. With
        // a full range this tap must be skipped, as it would start over before the tap under test.
        if (!end.isValid()) state.onDayTap(start);
        state.onDayTap(tap);
        // A missing date becomes an invalid QDate, which equals the invalid date in the row, so
        // one comparison covers both cases.
        QCOMPARE(state.start().value_or(QDate()), newStart);
        QCOMPARE(state.end().value_or(QDate()), newEnd);
    }

    void rangePickerSheetRules() {
        ReportRangePickerState fresh(std::nullopt, QDate(2025, 1, 15));
        QCOMPARE(fresh.statusText(false), QStringLiteral("Izaberi početni i završni datum"));
        QVERIFY(!fresh.result());
        // Going back from January must also lower the year.
        fresh.goPrevMonth();
        QCOMPARE(fresh.monthTitle(), QStringLiteral("Decembar 2024"));
        // June 2025 starts on a Sunday: six blanks; February 2027 starts on a Monday: four rows.
        ReportRangePickerState june(ReportRange{QDate(2025, 6, 3), QDate(2025, 6, 3)}, QDate(2025, 1, 1));
        const QList<QDate> cells = june.monthCells();
        // Weeks start on Monday, and the blanks are cells in the list, so 1 June sits at index 6.
        // The range also decides the month shown: the date passed beside it is in January.
        QCOMPARE(cells.indexOf(QDate(2025, 6, 1)), 6);
        // Six blanks and 30 days make 36 cells, so the last row has to be filled up with blanks
        // too.
        QCOMPARE(cells.size() % 7, 0);
        // 28 days starting on a Monday need no blanks at either end, so no empty row may be added.
        QCOMPARE(ReportRangePickerState(ReportRange{QDate(2027, 2, 1), QDate(2027, 2, 1)}, {}).monthCells().size(), 28);
        // A start without an end confirms as one day.
        ReportRangePickerState one(std::nullopt, QDate(2025, 3, 1));
        one.onDayTap(QDate(2025, 3, 7));
        QCOMPARE(one.statusText(false), QStringLiteral("Početak: 07.03.25"));
        QCOMPARE(*one.result(), (ReportRange{QDate(2025, 3, 7), QDate(2025, 3, 7)}));

        // The page's cut: 31 July back to 1 June is 61 days, cut to 1 June to 1 July.
        const auto cut = ReportRangePickerState::applyPicked({QDate(2025, 6, 1), QDate(2025, 7, 31)});
        QVERIFY(cut.cut);
        QCOMPARE(cut.range, (ReportRange{QDate(2025, 6, 1), QDate(2025, 7, 1)}));
        // Exactly 31 days with both ends counted, so the range passes uncut.
        const auto kept = ReportRangePickerState::applyPicked({QDate(2025, 3, 1), QDate(2025, 3, 31)});
        QVERIFY(!kept.cut);
        // 32 calendar days, but where clocks go forward on 30 March only 743 hours lie between the
        // two midnights. Dividing by 24 gives 30 whole days, and counting that way would miss the
        // cut.
        QVERIFY(ReportRangePickerState::applyPicked({QDate(2025, 3, 1), QDate(2025, 4, 1)}).cut);
    }

    void monthsList() {
        MonthsPickerState state(QDate(2025, 3, 14));
        // The month of the date passed in starts out selected; the day, here the 14th, plays no
        // part.
        QCOMPARE(state.buildSelectedYmSorted(), QStringList{"2025-03"});
        state.setSelected(2025, 3, false);
        QVERIFY(state.buildSelectedYmSorted().isEmpty());
        // Selected out of order and across two years on purpose. With the year first and the month
        // padded to two digits, text order is also time order.
        state.setSelected(2024, 12, true);
        state.setSelected(2025, 1, true);
        state.setSelected(2024, 11, true);
        QCOMPARE(state.buildSelectedYmSorted(), (QStringList{"2024-11", "2024-12", "2025-01"}));
        const ReportKey k = state.keyFor(base::BusinessPath::parse("business_sarajevo/salon_r"));
        QCOMPARE(k.business.path(), QStringLiteral("business_sarajevo/salon_r"));
        QCOMPARE(k.type, ReportType::months);
        // The key runs from the first day of the earliest selected month to the last day of the
        // latest one, here November 2024 to January 2025.
        QCOMPARE(k.startYmd, QStringLiteral("2024-11-01"));
        QCOMPARE(k.endYmd, QStringLiteral("2025-01-31"));
        // 2024 is a leap year and 2025 is not, so the last day must come from the calendar and not
        // from a fixed table of month lengths.
        QCOMPARE(MonthsPickerState::endOfMonthYmd("2024-02"), QStringLiteral("2024-02-29"));
        QCOMPARE(MonthsPickerState::endOfMonthYmd("2025-02"), QStringLiteral("2025-02-28"));
        state.clear();  // every year, not only the one shown
        QVERIFY(state.buildSelectedYmSorted().isEmpty());
    }

    void runnerAccess_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("report");
        QTest::addColumn<bool>("worker");
        // The same business that key() asks about; the rows with another path differ from it in
        // one part each.
        const QString own = QStringLiteral("business_sarajevo/salon_r");
        QTest::newRow("owner") << "owner" << own << true << true;
        QTest::newRow("manager") << "manager" << own << true << true;
        // The one role where the two answers differ: full reports are refused, the worker overview
        // is allowed.
        QTest::newRow("employee_plus") << "employee_plus" << own << false << true;
        QTest::newRow("employee") << "employee" << own << false << false;
        QTest::newRow("other business") << "owner"
                                        << "business_sarajevo/other" << false << false;
        // The salon part is identical and only the city differs, so the whole path has to be
        // compared, not just its last part.
        QTest::newRow("other city") << "owner"
                                    << "business_mostar/salon_r" << false << false;
    }
    void runnerAccess() {
        QFETCH(QString, role);
        QFETCH(QString, path);
        QFETCH(bool, report);
        QFETCH(bool, worker);
        const core::StoreContext s = store(role, "slots", path);
        QCOMPARE(ReportRunPlan::reportAllowed(s, key()), report);
        QCOMPARE(ReportRunPlan::workerOverviewAllowed(core::OwnerState::allowed, s, key()), worker);
        // Runs for every row, so an inactive state refuses even an owner whose store matches.
        QVERIFY(!ReportRunPlan::workerOverviewAllowed(core::OwnerState::inactive, s, key()));
        QVERIFY(!ReportRunPlan::reportAllowed(std::nullopt, key()));
    }

    void runnerMoneyFilter() {
        const QStringList overview{"overview"};
        const QStringList details{"reservation_details"};
        // With no sections given, the report type supplies its own single section; in the next
        // check a given list replaces it, although the key's type is overview.
        QCOMPARE(ReportRunPlan::sectionsFor(key(ReportType::reservationDetails), std::nullopt), details);
        QCOMPARE(ReportRunPlan::sectionsFor(key(), QStringList{"months"}), QStringList{"months"});
        // Overview and payroll need the filter only when the second argument is true, finance not
        // even then, and reservation details even when it is false.
        QVERIFY(!ReportRunPlan::needsMoneyFilter(overview, false));
        QVERIFY(ReportRunPlan::needsMoneyFilter(overview, true));
        QVERIFY(ReportRunPlan::needsMoneyFilter(QStringList{"payroll"}, true));
        QVERIFY(!ReportRunPlan::needsMoneyFilter(QStringList{"finance"}, true));
        QVERIFY(ReportRunPlan::needsMoneyFilter(details, false));
        // The default goes only with reservation details; a saved choice goes everywhere.
        const ReportMoneyFilterSelection fallback = ReportMoneyFilterSelection::legacyDefault(true);
        QVERIFY(!ReportRunPlan::moneyFilterToSend(overview, fallback));
        QCOMPARE(ReportRunPlan::moneyFilterToSend(details, fallback)->value("cancelledReasons").toStringList(),
                 QStringList{"other"});
        // A copy with only the flag changed, so the different answer for the same overview section
        // can come from nothing but isExplicit.
        ReportMoneyFilterSelection saved = fallback;
        saved.isExplicit = true;
        QVERIFY(ReportRunPlan::moneyFilterToSend(overview, saved));
    }

    void employeeOptionLabels() {
        // The employees are a map keyed by id inside the document. Only e2 sets isActive, so the
        // labels below also show that a missing value counts as active.
        const QList<settings::employees::Employee> employees = settings::employees::parseEmployeesFromDoc(
            {{"emps",
              QVariantMap{
                  {"e1", QVariantMap{{"displayName", "  Amra "}, {"firstName", "A"}, {"sortOrder", 1}}},
                  {"e2", QVariantMap{{"firstName", "Belma"}, {"lastName", "B"}, {"isActive", false}, {"sortOrder", 2}}},
                  {"e3", QVariantMap{{"displayName", ""}, {"sortOrder", 3}}}}}});
        const QList<ReportEmployeeFilterOption> options = ReportEmployeeFilterOption::listOf(employees);
        QCOMPARE(options.size(), 3);
        // The display name wins over the first name "A" and loses its surrounding spaces.
        QCOMPARE(options.at(0), (ReportEmployeeFilterOption{"e1", "Amra"}));
        // Without a display name the first and last names are joined, and an inactive employee
        // gets the suffix.
        QCOMPARE(options.at(1), (ReportEmployeeFilterOption{"e2", "Belma B (neaktivan)"}));
        // An empty display name counts as none, and with no other name the id is the label, so an
        // option is never blank.
        QCOMPARE(options.at(2), (ReportEmployeeFilterOption{"e3", "e3"}));
    }
};

// The moc include has to stay below the class: Q_OBJECT is used in a .cpp file here, so the
// generated code must be compiled where the class definition is visible.
ZD_REGISTER_TEST(TestReportsTabRules)
#include "tst_reports_tab_rules.moc"
