// The reports' logic on the real backend: the request map, the controller's runs and failures,
// and the money filter kept in the local settings.

#include "cloud/functions/function_test_kit.h"

#include "features/reports/report_money_filter.h"
#include "features/reports/reports_controller.h"
#include "features/reports/vacation_report_period.h"
#include "platform/desktop/settings_store.h"
#include "platform/docs/model/write_builder.h"
#include "shared/base/app_error.h"
#include "support/report_seed.h"
#include "support/test_main.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace reports;
using testsupport::ReportSeed;

namespace {

// The week from 2 to 8 March 2025, which holds the eight seeded reservations. failureIsPassedOn
// takes this key and changes its end to get a period the server refuses.
ReportKey weekKey(ReportType type = ReportType::overview) {
    return {base::BusinessPath::parse(QStringLiteral("business_sarajevo/salon_r")), type, QStringLiteral("2025-03-02"),
            QStringLiteral("2025-03-08")};
}

}  // namespace

// One backend with one signed-in user serves all the slots. everyRunAsksTheServer counts on
// finding exactly eight reservations, so a slot that adds data has to take it away again.
class TestReportsLogic : public QObject {
    Q_OBJECT
    std::unique_ptr<testkit::Backend> m_backend;

private slots:
    // The user is added with access to the seeded salon before the sign-in, as the runs below ask
    // for that salon's data.
    void initTestCase() {
        m_backend = std::make_unique<testkit::Backend>();
        m_backend->cloud().seedAll(ReportSeed::smallWeek());
        m_backend->addUser(QStringLiteral("vlasnik"), {ReportSeed::kBusiness});
        m_backend->signIn(QStringLiteral("vlasnik"));
    }
    void cleanupTestCase() { m_backend.reset(); }

    // Months and filter are held as QVariant so that a row can tell "not given" (invalid) from
    // "given but empty"; a plain QStringList could not. The expected keys may be listed in any
    // order, since request() sorts them.
    void request_data() {
        QTest::addColumn<QStringList>("sections");
        QTest::addColumn<QVariant>("months");  // invalid: none given
        QTest::addColumn<QVariant>("filter");
        QTest::addColumn<QStringList>("keys");
        const QStringList six{"businessId", "cityCollection", "endDate", "sections", "startDate", "tz"};
        QTest::newRow("six keys") << QStringList{"overview"} << QVariant() << QVariant() << six;
        // An empty list is given here and must be treated like none: the same six keys, with no
        // "months" among them.
        QTest::newRow("empty months omitted") << QStringList{"months"} << QVariant(QStringList()) << QVariant() << six;
        QTest::newRow("months sent") << QStringList{"months"} << QVariant(QStringList{"2025-01", "2025-02"})
                                     << QVariant() << (six + QStringList{"months"});
        QTest::newRow("filter sent") << QStringList{"payroll"} << QVariant()
                                     << QVariant(ReportMoneyFilterSelection::legacyDefault(true).requestPayload())
                                     << (six + QStringList{"moneyFilter"});
        // The leading space, the unknown "x" and the second spelling of overview go out as they
        // are. The request neither trims, filters nor removes repeats.
        QTest::newRow("sections verbatim")
            << QStringList{" Overview", "x", "overview"} << QVariant() << QVariant() << six;
    }
    void request() {
        QFETCH(QStringList, sections);
        QFETCH(QVariant, months);
        QFETCH(QVariant, filter);
        QFETCH(QStringList, keys);
        // An invalid variant leaves the optional without a value, while an empty list fills it
        // with an empty list. That difference is what the "empty months omitted" row depends on.
        std::optional<QStringList> m;
        if (months.isValid()) m = months.toStringList();
        std::optional<QVariantMap> f;
        if (filter.isValid()) f = filter.toMap();
        const QVariantMap r = ReportsRequest::build(weekKey(), sections, m, f);
        // QVariantMap returns its keys in ascending order, so the expected list is sorted to
        // match. "months", appended after "tz" in the data, moves between "endDate" and
        // "sections".
        QStringList sorted = keys;
        sorted.sort();
        QCOMPARE(r.keys(), sorted);
        QCOMPARE(r.value("tz").toString(), QStringLiteral("Europe/Sarajevo"));
        QCOMPARE(r.value("sections").toStringList(), sections);
        QCOMPARE(r.value("cityCollection").toString(), QStringLiteral("business_sarajevo"));
        QCOMPARE(r.value("startDate").toString(), QStringLiteral("2025-03-02"));
        if (m && !m->isEmpty()) QCOMPARE(r.value("months").toStringList(), *m);
        if (f) QCOMPARE(r.value("moneyFilter").toMap(), *f);
    }

    // Every run asks the server: a reservation added between two runs shows in the second.
    void everyRunAsksTheServer() {
        // The controller sends changed twice in each run, hence 2 after the first and 4 after the
        // second. A second run answered from memory would still report eight reservations.
        ReportsController controller;
        QSignalSpy notified(&controller, &ReportsController::changed);
        const QStringList sections{"overview"};
        const auto first = testkit::run(controller.runReport(weekKey(), sections));
        QVERIFY2(first.ok(), qPrintable(first.errorText()));
        QCOMPARE(notified.count(), 2);
        // A missing level in the answer gives an empty map and finally 0, so an answer without
        // totals fails the comparison instead of breaking the test.
        const auto total = [](const ReportsResponse &r) {
            return r.value("overview").toMap().value("totals").toMap().value("totalReservations").toInt();
        };
        QCOMPARE(total(*first.value), 8);
        // A copy of the first seeded document under a new id. It carries the same date and so
        // falls in the same week, which takes the total from 8 to 9.
        QVariantMap extra = ReportSeed::smallWeek().first().second;
        m_backend->cloud().seed(ReportSeed::kBusiness + "/reservations_slots/extra", extra);
        const auto second = testkit::run(controller.runReport(weekKey(), sections));
        QVERIFY(second.ok());
        QCOMPARE(total(*second.value), 9);
        QCOMPARE(notified.count(), 4);
        QVERIFY(controller.lastFailure().isEmpty());
        // Takes the extra reservation out again, so the shared salon is back to its eight.
        m_backend->cloud().commit({docs::WriteBuilder::remove(ReportSeed::kBusiness + "/reservations_slots/extra")});
    }

    // The server's message reaches the caller unchanged; the controller keeps it and says so twice.
    void failureIsPassedOn() {
        ReportsController controller;
        QSignalSpy notified(&controller, &ReportsController::changed);
        // 2 March to 30 April is 60 days, counting both ends. The server turns it down and names
        // the "endDate" field in its message.
        ReportKey key = weekKey();
        key.endYmd = QStringLiteral("2025-04-30");
        const auto out = testkit::run(controller.runReport(key, {"overview"}));
        QVERIFY(!out.ok());
        // The failure has to arrive as an AppError and not as some other type, because its text is
        // read through textOf(). The same text, with its "Exception: " prefix, must be what the
        // controller keeps.
        const auto error = out.errorAs<base::AppError>();
        QVERIFY(error);
        const QString shown = QString::fromUtf8("Exception: Neispravan zahtjev: polje \"endDate\" nije ispravno.");
        QCOMPARE(base::AppError::textOf(*error), shown);
        QCOMPARE(controller.lastFailure(), shown);
        QCOMPARE(notified.count(), 2);
    }

    // The expected values follow one rule: a stored text that is blank, is not a JSON object or
    // selects nothing counts as no choice at all. The default is then used, and includeOthers
    // decides whether it carries the reason "other".
    void moneyFilterLoad_data() {
        QTest::addColumn<QVariant>("stored");  // invalid: nothing stored
        QTest::addColumn<bool>("includeOthers");
        QTest::addColumn<bool>("isExplicit");
        QTest::addColumn<QStringList>("reasons");
        QTest::newRow("nothing, others in pay") << QVariant() << true << false << QStringList{"other"};
        QTest::newRow("nothing") << QVariant() << false << false << QStringList();
        QTest::newRow("blank") << QVariant("  ") << true << false << QStringList{"other"};
        QTest::newRow("not JSON") << QVariant("{nope") << false << false << QStringList();
        QTest::newRow("a list") << QVariant("[1]") << false << false << QStringList();
        // Readable JSON, yet nothing in it is selected, so it falls back to the default like a
        // missing entry and is not explicit.
        QTest::newRow("nothing selected") << QVariant(R"({"done":false,"noShow":false,"cancelledReasons":[]})") << true
                                          << false << QStringList{"other"};
        // Three stored reasons come back as one: the two spellings of duplicate are folded
        // together and the unknown "x" is dropped. includeOthers is true here but adds no "other",
        // since a stored choice wins over the default.
        QTest::newRow("stored reasons") << QVariant(
                                               R"({"done":false,"cancelledReasons":["duplicate","DUPLICATE","x"]})")
                                        << true << true << QStringList{"duplicate"};
    }
    void moneyFilterLoad() {
        QFETCH(QVariant, stored);
        QFETCH(bool, includeOthers);
        QFETCH(bool, isExplicit);
        QFETCH(QStringList, reasons);
        // The row's name is part of the path, so each row has its own storage entry and the rows
        // with nothing stored cannot read what an earlier row wrote.
        const QString path = QStringLiteral("business_sarajevo/load_") + QTest::currentDataTag();
        if (stored.isValid())
            platform::SettingsStore::instance().setString(ReportMoneyFilterPreferences::storageKey(path),
                                                          stored.toString());
        const ReportMoneyFilterSelection s = ReportMoneyFilterPreferences::load(path, includeOthers);
        QCOMPARE(s.isExplicit, isExplicit);
        QCOMPARE(s.requestPayload().value("cancelledReasons").toStringList(), reasons);
        // The default counts finished reservations, while the one explicit row stores
        // "done":false. That is why done is expected to be the opposite of isExplicit in all the
        // rows.
        QCOMPARE(s.filter.done, !isExplicit);
    }

    // A round trip through the settings store: the filter read back must equal the one saved, and
    // be marked explicit. The load passes true for the others, which must not add anything to a
    // stored choice.
    void moneyFilterSave() {
        const QString path = QStringLiteral("business_sarajevo/save_me");
        ReportMoneyFilterSelection chosen;
        chosen.isExplicit = true;
        chosen.filter.noShow = true;
        chosen.filter.excludedEmployeeIds = {"emp_9", "emp_10"};
        ReportMoneyFilterPreferences::save(path + "  ", chosen);  // the same entry as without the spaces
        const ReportMoneyFilterSelection back = ReportMoneyFilterPreferences::load(path, true);
        QVERIFY(back.isExplicit);
        QCOMPARE(back.filter, chosen.filter);
        // The ids are kept as a set without an order, so the request sorts them to come out the
        // same each time. They sort as text: "emp_10" stands before "emp_9" because '1' comes
        // before '9'.
        QCOMPARE(back.requestPayload().value("excludedEmployeeIds").toStringList(), (QStringList{"emp_10", "emp_9"}));

        // Nothing selected: nothing written, the earlier choice stays.
        ReportMoneyFilterPreferences::save(path, ReportMoneyFilterSelection{true, {}});
        QCOMPARE(ReportMoneyFilterPreferences::load(path, true).filter, chosen.filter);
    }

    // The period runs from 1 July to 30 June. 30 June 2026 is the last day of the one begun in
    // 2025, the next day opens a new one, and 1 January still belongs to the year before.
    void vacationPeriod_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("label");
        QTest::newRow("30 June") << QDate(2026, 6, 30) << QString::fromUtf8("01.07.2025. – 30.06.2026.");
        QTest::newRow("1 July") << QDate(2026, 7, 1) << QString::fromUtf8("01.07.2026. – 30.06.2027.");
        QTest::newRow("1 January") << QDate(2026, 1, 1) << QString::fromUtf8("01.07.2025. – 30.06.2026.");
    }
    void vacationPeriod() {
        QFETCH(QDate, date);
        QFETCH(QString, label);
        QCOMPARE(vacationReportPeriodLabel(activeVacationReportPeriod(date)), label);
    }
};

ZD_REGISTER_TEST(TestReportsLogic)
#include "tst_reports_logic.moc"
