// The report sections read into the models the report pages and the export show: each Part's
// lenient reading, the figures the pages derive, the heat map bins and the vacation report.

#include "features/reports/report_format.h"
#include "features/reports/slots_final/cancellations/cancellation_models.h"
#include "features/reports/slots_final/clients/clients_models.h"
#include "features/reports/slots_final/employees/employees_models.h"
#include "features/reports/slots_final/finance/finance_models.h"
#include "features/reports/slots_final/heat/report_heat_grid.h"
#include "features/reports/slots_final/months/months_models.h"
#include "features/reports/slots_final/overview/overview_models.h"
#include "features/reports/slots_final/payroll/payroll_models.h"
#include "features/reports/slots_final/reservation_details/reservation_details_models.h"
#include "features/reports/slots_final/reservations/reservations_models.h"
#include "features/reports/slots_final/services/services_models.h"
#include "features/reports/vacation_report.h"
#include "support/test_main.h"

#include <QtCore/QJsonDocument>
#include <QtTest/QTest>

using namespace reports;

namespace {

// JSON as the callable's answer decodes it: whole numbers as integers, others as doubles.
QVariantMap json(const char *text) {
    // A syntax error in a fixture ends the whole run through qFatal, because an empty map would
    // look like a valid "nothing sent" case.
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(text), &error);
    if (error.error != QJsonParseError::NoError) qFatal("bad test JSON: %s", text);
    // The text must hold an object at the top level. For an array, `object()` gives an empty map
    // without any error.
    return doc.object().toVariantMap();
}

// The id is the lower-cased name, so two employees whose names differ only in case would share an
// id. Apart from the vacation ranges, the schedule keeps its defaults.
calendar::EmployeeMini employee(const QString &name, qint64 sortOrder,
                                const QList<calendar::EmployeeDateRange> &ranges) {
    calendar::EmployeeMini e;
    e.id = name.toLower();
    e.displayName = name;
    e.sortOrder = sortOrder;
    e.schedule.vacationRanges = ranges;
    return e;
}

}  // namespace

// Qt Test runs each private slot as a test, and a slot ending in `_data` supplies the rows for the
// slot of the same name. Most tests take one path: JSON text becomes a variant map, a model's
// `fromAny` or `fromResponse` reads it, and the figures and texts derived from it are compared.
// Bad entries are mixed into the input on purpose, so the expected sizes also tell which ones are
// dropped.
class TestReportModels : public QObject {
    Q_OBJECT
private slots:
    // 12.109: which form is read, and the figures the view derives from it.
    void overviewForms_data() {
        // Each row must stream its values in this column order and with these exact types. QFETCH
        // and QTEST look a column up by name and stop the test on a type mismatch.
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<bool>("hasModel");
        QTest::addColumn<qint64>("shownTotal");
        QTest::addColumn<QString>("success");
        QTest::addColumn<qint64>("noShow");
        // The stored total of 0 gives way to the sum of the status counts, 2 + 2 = 4. The success
        // rate isn't worked out from them: 2 of 4 would be 50%, yet 0.0% is expected.
        QTest::newRow("newer, stored total 0")
            << QByteArray(R"({"totals":{"totalReservations":0},"status":{"done":2,"cancelled":2}})") << true
            << qint64(4) << "0.0%" << qint64(0);
        // Here the rate is derived: 3 done of 4 is 75.0%.
        QTest::newRow("older without a rate")
            << QByteArray(R"({"kpis":{"totalReservations":4,"done":3}})") << true << qint64(4) << "75.0%" << qint64(0);
        // A sent rate wins over the derived one, so 0.5 shows as 50.0% and not as 3 / 4.
        QTest::newRow("older with a rate")
            << QByteArray(R"({"kpis":{"totalReservations":4,"done":3,"successRate":0.5}})") << true << qint64(4)
            << "50.0%" << qint64(0);
        // `meta` alone is enough for a model, with every figure at zero. Compare the last row,
        // where an unknown key gives no model.
        QTest::newRow("only meta") << QByteArray(R"({"meta":{"x":1}})") << true << qint64(0) << "0.0%" << qint64(0);
        // The presence of the key decides, not its value. Once the newer form is chosen, `kpis` is
        // ignored and its 3 no-shows don't appear.
        QTest::newRow("topServices null selects the newer form")
            << QByteArray(R"({"topServices":null,"kpis":{"noShow":3}})") << true << qint64(0) << "0.0%" << qint64(0);
        // The shown total comes from the same spelling: 2, with the 9 left out of both figures.
        QTest::newRow("no_show read only in the newer form")
            << QByteArray(R"({"status":{"no_show":2,"noShow":9}})") << true << qint64(2) << "0.0%" << qint64(2);
        QTest::newRow("noShow read only in the older form")
            << QByteArray(R"({"kpis":{"no_show":2,"noShow":9}})") << true << qint64(9) << "0.0%" << qint64(9);
        // The figures in this row are only fillers, since the test returns before it compares
        // them.
        QTest::newRow("neither form") << QByteArray(R"({"foo":1})") << false << qint64(0) << "" << qint64(0);
    }
    void overviewForms() {
        QFETCH(QByteArray, section);
        QFETCH(bool, hasModel);
        const auto m = OverviewModel::fromAny(json(section.constData()));
        QCOMPARE(bool(m), hasModel);
        // Without a model there is nothing to dereference, so the row ends here as passed.
        if (!m) return;
        QTEST(m->shownTotal(), "shownTotal");
        QTEST(fmtSuccessRate(m->shownSuccessRate()), "success");
        QTEST(m->noShow, "noShow");
    }

    void overviewTopRows() {
        // A blank name turns into "-" and the bare 3 is skipped, which leaves three rows.
        // Quantities differ by type: the text "7" reads 7, the text "7.5" reads 0, and the number
        // 7.9 is cut to 7.
        const auto m = OverviewModel::fromAny(json(R"({"topServices":[
            {"serviceName":" ","qty":"7","revenue":1.5}, 3, {"qty":"7.5"}, {"serviceName":"Šišanje","qty":7.9}],
            "totals":{"revenueDoneWarehouse":0,"soldItemsQuantity":2}})"));
        QVERIFY(m);
        QCOMPARE(m->topServices.size(), 3);
        QCOMPARE(m->topServices[0].name, QStringLiteral("-"));
        QCOMPARE(m->topServices[0].count, 7);
        QCOMPARE(m->topServices[1].count, 0);
        QCOMPARE(m->topServices[2].count, 7);
        // Warehouse revenue is 0 here but 2 items were sold, and the sales still show. Totals that
        // carry neither key, as in the last check, don't show them.
        QVERIFY(m->showsWarehouseSales());
        QVERIFY(m->hasTopLists());
        QVERIFY(!OverviewModel::fromAny(json(R"({"totals":{"x":0}})"))->showsWarehouseSales());
    }

    // 12.113: readers, the no-model rule and the sums.
    void reservationsReading() {
        // Durations that are all zero count as no data, so no model is made. A single non-zero
        // average is enough for one, even with both lists empty.
        QVERIFY(!ReservationsModel::fromAny(json(R"({"duration":{"medianMin":0,"avgMin":0.0}})")));
        const auto onlyAvg = ReservationsModel::fromAny(json(R"({"duration":{"avgMin":42}})"));
        QVERIFY(onlyAvg);
        QVERIFY(onlyAvg->trendByDay.isEmpty() && onlyAvg->problemDays.isEmpty());
        // The total is 7 + (-1) = 6, as " -1 " is trimmed and read. Done is 0 + 2, because the
        // text "7.0" isn't a whole number, and cancelled is 2.9 cut to 2. The bare 4 is skipped,
        // and a heat map sent as text reads as an empty one.
        const auto m = ReservationsModel::fromAny(json(R"({"trendByDay":[
            {"day":"2025-03-07","total":"7","done":"7.0","cancelled":2.9}, 4,
            {"day":"2025-03-08","total":" -1 ","done":2}], "heatmap":"no"})"));
        QVERIFY(m);
        QCOMPARE(m->trendByDay.size(), 2);
        QCOMPARE(m->total(), 6);
        QCOMPARE(m->done(), 2);
        QCOMPARE(m->cancelled(), 2);
        // 2 done of 6 is 33.3%.
        QCOMPARE(m->successRateText(), QStringLiteral("33.3%"));
        QVERIFY(m->heatmap.isEmpty());
        QCOMPARE(fmtDayShort(QStringLiteral("2025-03-07")), QStringLiteral("07.03.25"));
        // A text without a day part comes back unchanged.
        QCOMPARE(fmtDayShort(QStringLiteral("2025-03")), QStringLiteral("2025-03"));
    }

    // 12.113 / 12.116: one binning for both maps.
    void heatBinning() {
        // The fields are weekday, hour, value and count. Weekday 1 is Sunday and goes to row 6,
        // while 2 is Monday and goes to row 0. Bands are three hours wide from 6 o'clock: hour 9
        // falls in (9 - 6) / 3 = 1, hours 21 and 23 both in 5.
        const QList<HeatInputCell> cells{{2, 21, 3, 1}, {2, 23, 4, 2}, {2, 5, 100, 0}, {3, 9, 2, 0},
                                         {3, 9, 14, 9}, {1, 6, 7, 0},  {8, 10, 50, 0}, {4, 12, 0, 0}};
        const ReportHeatGrid grid = ReportHeatGrid::bin(cells);
        QCOMPARE(grid.at(0, 5).value, 7.0);  // Monday 21 + 23
        // Counts add up across the hours of a band just as values do: 1 + 2. Only a repeat of the
        // same weekday and hour replaces the earlier cell, so Tuesday 9 is 14 and not 16.
        QCOMPARE(grid.at(0, 5).count, 3.0);
        QCOMPARE(grid.at(1, 1).value, 14.0);  // Tuesday 9: the later cell wins
        QCOMPARE(grid.at(6, 0).value, 7.0);   // Sunday last
        QCOMPARE(grid.scaleMax(), 14.0);      // hour 5 and weekday 8 nowhere
        // The hue follows the share of the largest bin: 14 / 14 gives 120, and 7 / 14 gives 60,
        // halfway.
        QCOMPARE(grid.colour(1, 1).hsvHue(), 120);
        QCOMPARE(grid.colour(0, 5).hsvHue(), 60);
        // Row 2, band 2 is the cell {4, 12, 0, 0}. A cell sent with zeros is as empty as one never
        // sent, and an empty bin has no valid colour, so callers must check before painting.
        QVERIFY(grid.isEmpty(2, 2));
        QVERIFY(!grid.colour(2, 2).isValid());
        // With no data the scale maximum is 1 and not 0, which keeps a division by it defined.
        const ReportHeatGrid none = ReportHeatGrid::bin({{2, 10, 0, 0}});
        QCOMPARE(none.scaleMax(), 1.0);
        for (int r = 0; r < ReportHeatGrid::kRows; ++r)
            for (int b = 0; b < ReportHeatGrid::kBands; ++b) QVERIFY(none.isEmpty(r, b));
        // The text colour depends on the background: dark on the colour of the full share, light
        // on that of share 0.
        QVERIFY(ReportHeatGrid::wantsDarkText(ReportHeatGrid::colourFor(1.0)));
        QVERIFY(!ReportHeatGrid::wantsDarkText(ReportHeatGrid::colourFor(0.0)));
        // Header and tooltip have separate label lists. The last band reads "21-24" in this header
        // but "21-00" in its tooltip, so one can't stand in for the other.
        const HeatGridConfig totals = HeatGridConfig::reservations();
        QCOMPARE(totals.headerLabels.last(), QStringLiteral("21-24"));
        QCOMPARE(totals.tooltip(totals.tooltipLabels.last(), grid.at(0, 5)),
                 QString::fromUtf8("bin=21-00 Ukupno=7 Uspješne=3"));
        const HeatGridConfig money = HeatGridConfig::finance();
        QCOMPARE(money.headerLabels.last(), QStringLiteral("21-00"));
        // Money keeps two decimals when there is a fraction and drops them for a whole amount, as
        // the 120 KM below shows.
        QCOMPARE(money.tooltip(QStringLiteral("09-12"), HeatBin{120.5, 2}),
                 QStringLiteral("bin=09-12 Zarada=120.50 KM Rezervacije=2"));
        QCOMPARE(money.text(HeatBin{120, 1}), QStringLiteral("120 KM"));
    }

    // 12.114
    void cancellationLabels_data() {
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("by");
        QTest::addColumn<QString>("label");
        // Who cancelled comes first: with "client" the stored reason is not shown, even if it is a
        // known label.
        QTest::newRow("client cancels") << "Dupla rezervacija"
                                        << "client"
                                        << "Otkazao klijent";
        QTest::newRow("client_cancel") << "client_cancel"
                                       << "owner"
                                       << "Otkazao klijent";
        // This code says only who cancelled, so it is labelled like a blank reason.
        QTest::newRow("owner_cancel") << "owner_cancel"
                                      << "owner"
                                      << "Bez razloga";
        QTest::newRow("blank") << "  "
                               << "owner"
                               << "Bez razloga";
        QTest::newRow("known label") << "Dupla rezervacija"
                                     << "owner"
                                     << "Dupla rezervacija";
        // A reason outside the known labels passes through as it was written.
        QTest::newRow("unknown label") << "Kiša"
                                       << "owner"
                                       << "Kiša";
        // Both codes are compared with their exact case, so neither capitalised value matches and
        // the reason shows as plain text.
        QTest::newRow("case counts") << "Client_cancel"
                                     << "Client"
                                     << "Client_cancel";
    }
    void cancellationLabels() {
        QFETCH(QString, reason);
        QFETCH(QString, by);
        QTEST(displayReason(reason, by), "label");
    }

    void cancellationStatusRows() {
        // "Kiša" is dropped despite its 5 cancellations, since it isn't one of the status labels.
        // "Drugo" goes because count and price are both 0, while "Neplanirano" stays on its price
        // of 15 alone. The row without a reason gets its label from `cancelledBy`.
        const auto m = CancellationReportModel::fromAny(json(R"({"summary":{"noShow":3,"noShowTotalPrice":30},
            "reasons":[{"reason":"Kiša","count":5,"totalPrice":50},{"reason":"Drugo","count":0,"totalPrice":0},
                       {"reason":"Neplanirano","count":0,"totalPrice":15},{"reason":"owner_cancel","count":1,"totalPrice":10},
                       {"cancelledBy":"client","count":2,"totalPrice":20},{"reason":"No-show","count":9,"totalPrice":90}]})"));
        const QList<CancellationStatusRow> rows = m.statusRows();
        QStringList labels;
        for (const auto &r : rows) labels << r.label;
        // The order follows neither price (30, 15, 20, 10) nor count (3, 0, 2, 1). The extra
        // parentheses keep the commas of the braced list inside one macro argument.
        QCOMPARE(labels, (QStringList{"No-show", "Neplanirano", "Otkazao klijent", "Bez razloga"}));
        QCOMPARE(rows[0].count, 3);  // the summary replaces what the rows gathered
        // Without no-shows in the summary the gathered label stays.
        const auto gathered =
            CancellationReportModel::fromAny(json(R"({"reasons":[{"reason":"No-show","count":9,"totalPrice":90}]})"));
        // `value(0)` gives a default row when the list is empty, so a regression fails the
        // comparison instead of reading out of bounds.
        QCOMPARE(gathered.statusRows().value(0).count, 9);
        QCOMPARE(CancellationReportModel::fromAny({}).statusRows().size(), 0);
    }

    void cancellationTree() {
        // Rows group by employee id, then category id, then reason. The third row has no names and
        // still joins e1 and "hair" through its ids. An empty employee id forms a group of its
        // own.
        const auto m = CancellationReportModel::fromAny(json(R"({"byEmployeeCategoryReason":[
            {"employeeId":"e1","employeeName":"Amra","categoryId":"hair","categoryName":"Kosa","reason":"Drugo","count":1,"totalPrice":10},
            {"employeeId":"e1","employeeName":"Druga","categoryId":"nails","categoryName":"Nokti","reason":"Kiša","count":0,"totalPrice":15},
            {"employeeId":"e1","categoryId":"hair","reason":"Drugo","count":2,"totalPrice":5},
            {"employeeId":"e2","employeeName":"Belma","count":0,"totalPrice":0},
            {"employeeId":"","employeeName":"Cana","count":1,"totalPrice":40}]})"));
        const QList<CancellationEmployeeGroup> groups = m.employeeGroups();
        QCOMPARE(groups.size(), 2);  // the empty row is skipped
        // Groups run from the highest price down: Cana's 40 comes before Amra's 10 + 15 + 5 = 30.
        QCOMPARE(groups[0].employeeName, QStringLiteral("Cana"));
        QCOMPARE(groups[1].employeeName, QStringLiteral("Amra"));  // the first row's name
        QCOMPARE(groups[1].totalPrice(), 30.0);
        QCOMPARE(groups[1].count(), 3);
        // Both categories come to 15 (10 + 5 and 15), so the order between them rests on ties
        // keeping their input order.
        QCOMPARE(groups[1].categories[0].categoryName, QStringLiteral("Kosa"));  // 15 KM each: first met first
        // The two "Drugo" rows of this category merge into one reason: 1 + 2 = 3.
        QCOMPARE(groups[1].categories[0].reasons[0].count, 3);
        QCOMPARE(groups[0].categories[0].categoryName, QStringLiteral("Bez kategorije"));
        // `no_show` wins over `noShow` when both are sent, and numbers sent as text are read. A
        // reason without a field of its own answers 0, as the last check shows.
        const auto day = CancellationDayRow::fromAny(
            json(R"({"no_show":2,"noShow":5,"duplicateBooking":"3","otherReasonTotalPrice":"4.5"})"));
        QCOMPARE(day->countForReason(QStringLiteral("No-show")), 2);
        QCOMPARE(day->countForReason(QStringLiteral("Dupla rezervacija")), 3);
        QCOMPARE(day->priceForReason(QStringLiteral("Drugo")), 4.5);
        QCOMPARE(day->countForReason(QStringLiteral("Kiša")), 0);
    }

    void amountsAndDays_data() {
        // The formatters run while the rows are built, so the test body only compares two strings.
        // The row name tells which formatter failed.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0") << formatCancellationAmount(0) << "0,00";
        QTest::newRow("1000") << formatCancellationAmount(1000) << "1.000,00";
        // Rounding has to come before grouping: 999.999 first becomes 1000.00 and only then gets
        // its thousands dot.
        QTest::newRow("999.999") << formatCancellationAmount(999.999) << "1.000,00";
        QTest::newRow("cancellations day") << formatCancellationDay("2025-03-07") << "07.03.25";
        // Month and day may come without a leading zero, and none is added.
        QTest::newRow("details date") << fmtDetailsDate("2025-3-7") << "7.3.2025.";
        QTest::newRow("details money") << fmtDetailsMoney(35) << "35.00 KM";
        QTest::newRow("finance 120") << fmtFinanceKm(120) << "120 KM";
        QTest::newRow("finance 120.5") << fmtFinanceKm(120.5) << "120.50 KM";
        // The cast picks the integer type that whole JSON numbers arrive in. Employee money shows
        // two decimals even then, unlike the finance amounts above.
        QTest::newRow("employees money") << fmtEmployeeMoney(qint64(150)) << "150.00 KM";
        QTest::newRow("employees day 150") << fmtEmployeeDayAmount(qint64(150)) << "150.00";
        QTest::newRow("employees day 0") << fmtEmployeeDayAmount(qint64(0)) << "0.00";
        QTest::newRow("employees day 99.5") << fmtEmployeeDayAmount(99.5) << "99.50";
        // Payroll amounts have no thousands separator, while the months page groups with a space.
        QTest::newRow("payroll 1234567") << fmtPayrollMoney(qint64(1234567)) << "1234567.00 KM";
        QTest::newRow("payroll 4.4") << fmtPayrollMoney(4.4) << "4.40 KM";
        QTest::newRow("months 1000.5") << fmtKm(1000.5) << "1 000.50 KM";
        QTest::newRow("months 999") << fmtKm(999) << "999 KM";
        // The minus sign must not count as a digit, or a three-digit amount would get a group
        // space after it.
        QTest::newRow("months negative") << fmtKm(-123) << "-123 KM";
        QTest::newRow("month 2025-3") << fmtYm("2025-3") << "3.25";
        // Without a dash there is no month to split off, so the text is returned as it came.
        QTest::newRow("month 202503") << fmtYm("202503") << "202503";
        QTest::newRow("client day with four parts") << fmtClientDay("2025-03-07-x") << "07.03.25";
    }
    void amountsAndDays() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }

    // 12.115
    void reservationDetails() {
        // A value of the wrong kind, such as a list or an invalid variant, gives an empty report
        // and not an error.
        QVERIFY(ReservationDetailsReport::fromAny(QVariantList{}).employees.isEmpty());
        QVERIFY(ReservationDetailsReport::fromAny(QVariant()).employees.isEmpty());
        // Missing and empty are different here. An absent employee name or a null client name gets
        // a fallback text, while an empty string is kept. The bare 5 is no employee and is
        // skipped.
        const auto r = ReservationDetailsReport::fromAny(json(R"({"employees":[{"reservations":[
            {"totalPrice":"12,5","services":[{"name":"A"},{},7],"clientName":null},
            {"totalPrice":"12.5","clientName":""}]}, {"employeeName":""}, 5]})"));
        QCOMPARE(r.employees.size(), 2);
        QCOMPARE(r.employees[0].employeeName, QStringLiteral("Bez radnika"));
        QCOMPARE(r.employees[1].employeeName, QString());
        const ReservationDetailsRow &first = r.employees[0].reservations[0];
        // A decimal comma isn't read in this report: "12,5" gives 0, and "12.5" in the next row
        // gives 12.5.
        QCOMPARE(first.totalPrice, 0.0);
        QCOMPARE(first.clientName, QStringLiteral("Gost"));
        // The service without a name still takes a place in the joined text, hence the trailing
        // comma. The bare 7 doesn't.
        QCOMPARE(first.servicesLabel(), QStringLiteral("A, "));
        QCOMPARE(r.employees[0].reservations[1].totalPrice, 12.5);
        QCOMPARE(r.employees[0].reservations[1].clientName, QString());
        QCOMPARE(r.employees[0].reservations[1].servicesLabel(), QStringLiteral("Bez usluge"));
        // Status codes are matched with exact case. "Done" is unknown, so it shows as its own text
        // in the `other` tone.
        QCOMPARE(reservationStatusChip("Done", {}).label, QStringLiteral("Done"));
        QCOMPARE(int(reservationStatusChip("Done", {}).tone), int(ReservationStatusTone::other));
        // A reason of spaces only counts as none. Otherwise it is trimmed and added after the
        // status.
        QCOMPARE(reservationStatusChip("cancelled", "   ").label, QStringLiteral("Otkazana"));
        QCOMPARE(reservationStatusChip("cancelled", " Drugo ").label, QString::fromUtf8("Otkazana • Drugo"));
    }

    // 12.116
    void financeSummary() {
        // The summary alone doesn't make the section non-empty.
        QVERIFY(FinanceSectionData::fromResponse(json(R"({"summary":{"totalRevenue":5}})")).isEmpty());
        // No summary is sent, so each figure is gathered from the lists: the day's 40 for revenue,
        // 2 + "3" = 5 done, and 2 items sold, with the "x" skipped. The warehouse's 5 stays a
        // separate figure and isn't added to the total of 40.
        const auto derived = FinanceSectionData::fromResponse(json(R"({
            "revenueByDay":[{"day":"2025-03-07","revenueDone":40,"warehouseRevenue":5}],
            "revenueByEmployee":[{"doneCount":2},{"doneCount":"3"}],
            "warehouseItems":[{"qty":2}, "x"]})"));
        QCOMPARE(derived.summary.totalRevenue, 40.0);
        QCOMPARE(derived.summary.servicesRevenue, 40.0);
        QCOMPARE(derived.summary.warehouseRevenue, 5.0);
        QCOMPARE(derived.summary.doneCount, 5);
        QCOMPARE(derived.summary.soldItemsQuantity, 2);
        QVERIFY(derived.summary.hasWarehouse);
        QCOMPARE(derived.warehouseItems.size(), 1);
        // The flag must be a real boolean, so the text "true" reads as false.
        const auto sent =
            FinanceSectionData::fromResponse(json(R"({"summary":{"hasWarehouse":"true"},"heatByHour":[{}]})"));
        QVERIFY(!sent.summary.hasWarehouse);
        QVERIFY(derived.revenueByDay[0].hasSales());
        QVERIFY(!RevenueByDayRow{}.hasSales());
    }

    // 12.117
    void employeesKinds() {
        // The "x" is skipped but the empty object is kept as an employee with default totals.
        // Counts cut a number (3.9 to 3), read whole text ("3"), and give 0 for text with a
        // fraction.
        const auto d = EmployeesSectionData::fromAny(json(R"({"employees":["x", {"employeeName":"A",
            "totals":{"done":3.9,"cancelled":"3.9","no_show":"3","revenueDone":150,"payrollDone":99.5}}, {}]})"));
        QCOMPARE(d.employees.size(), 2);
        const EmployeeTotals &t = d.employees[0].totals;
        QCOMPARE(t.done, 3);
        QCOMPARE(t.cancelled, 0);
        QCOMPARE(t.noShow, 3);
        // Amounts keep the type they arrived with, so whole and fractional values remain
        // distinguishable until they are formatted.
        QCOMPARE(t.revenueDone.typeId(), QMetaType::LongLong);
        QCOMPARE(t.payrollDone.typeId(), QMetaType::Double);
        // An amount that was never sent still formats as zero money.
        QCOMPARE(fmtEmployeeMoney(d.employees[1].totals.payrollDone), QStringLiteral("0.00 KM"));
        QVERIFY(EmployeesSectionData::fromAny(QVariantList{QVariantMap{}}).isEmpty());
    }

    // 12.118
    void payrollRows_data() {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<QVariant>("workDays");  // as built here: the JSON reader makes 5.0 a whole 5
        QTest::addColumn<QStringList>("texts");
        // Texts run: days, total turnover, total pay, then turnover and pay for each category of
        // the section. This row has one category against the section's two, so the last pair stays
        // blank. Mixed rates add the "efekt." mark to the percentage.
        QTest::newRow("whole work days, mixed rates")
            << QByteArray(R"({"workDays":5,"totals":{"revenueDone":1200.5,"payrollDone":420},
                "categories":[{"revenueDone":1200,"payrollDone":420,"payrollPercent":35,"mixedRates":true}]})")
            << QVariant(qint64(5))
            << QStringList{"5", "1200.50 KM", "420.00 KM", "1200.00 KM", "420.00 KM  (35% efekt.)", "", ""};
        // A double gives 0 days even when it is whole. Only a boolean true marks mixed rates. The
        // third category is beyond the two in the section and gets no column, and a fractional
        // percentage shows two decimals.
        QTest::newRow("5.0 days read 0, text true is not mixed")
            << QByteArray(R"({"categories":[{"payrollDone":850,"payrollPercent":40,"mixedRates":"true"},
                {"payrollPercent":12.5},{"payrollDone":1}]})")
            << QVariant(5.0)
            << QStringList{"0", "0.00 KM", "0.00 KM", "0.00 KM", "850.00 KM  (40%)", "0.00 KM", "0.00 KM  (12.50%)"};
        QTest::newRow("text days") << QByteArray("{}") << QVariant("5")
                                   << QStringList{"5", "0.00 KM", "0.00 KM", "", "", "", ""};
        // Text days must be a plain whole number: "5" reads 5, "5.0" reads 0.
        QTest::newRow("text 5.0 days") << QByteArray("{}") << QVariant("5.0")
                                       << QStringList{"0", "0.00 KM", "0.00 KM", "", "", "", ""};
    }
    void payrollRows() {
        QFETCH(QByteArray, row);
        // An empty `name` falls back to `categoryName`, which gives the "Nokti" headers.
        QVariantMap section = json(R"({"categories":[{"name":"Kosa"},{"name":"","categoryName":"Nokti"}]})");
        QFETCH(QVariant, workDays);
        QVariantMap employee = json(row.constData());
        // This replaces any `workDays` from the JSON, so the variant type chosen in the data row
        // reaches the reader unchanged.
        employee.insert(QStringLiteral("workDays"), workDays);
        section.insert(QStringLiteral("employees"), QVariantList{employee});
        const PayrollSectionData d = PayrollSectionData::fromAny(section);
        QCOMPARE(payrollColumnHeaders(d), (QList<QString>{"Radni dani", "Ukupno promet", "Ukupno plata", "Kosa promet",
                                                          "Kosa plata", "Nokti promet", "Nokti plata"}));
        // Headers, widths and texts must stay the same length and order: 3 fixed columns plus 2
        // for each category, here 7.
        QCOMPARE(payrollColumnWidths(d), (QList<int>{92, 126, 132, 118, 132, 118, 132}));
        QFETCH(QStringList, texts);
        QCOMPARE(payrollRowTexts(d, d.employees.first()), texts);
        QCOMPARE(payrollEmployeeLabel(d.employees.first()), QStringLiteral("Bez imena"));
    }

    // 12.119 / 12.120
    void servicesAndClients() {
        // The amount keys have opposite priority on the two levels: a service prefers `totalKm`
        // over `km` (12.5, not 1), a day prefers `km` over `totalKm` (1, not 9). Decimal commas
        // are read. Services with a missing, empty or non-text name are dropped, as is a day with
        // a blank date.
        const auto services = ServicesSectionData::fromAny(json(R"({"services":[
            {"serviceName":" Boja ","km":3,"byDay":[{"day":"2025-03-09","km":1,"totalKm":9},{"day":"2025-03-01","totalKm":"2,5"},{"day":" "}]},
            {"serviceName":"Šišanje","totalKm":"12,5","km":1}, {"serviceName":""}, {"serviceName":7}, {}, {"serviceName":"Nula"}]})"));
        QCOMPARE(services.rows.size(), 3);
        // Services are ordered by revenue from the top, 12.5, 3 and 0, while the days inside one
        // run by date.
        QCOMPARE(services.rows[0].serviceName, QStringLiteral("Šišanje"));
        QCOMPARE(services.rows[0].revenue, 12.5);
        QCOMPARE(services.rows[1].serviceName, QStringLiteral("Boja"));
        QCOMPARE(services.rows[1].days.size(), 2);
        QCOMPARE(services.rows[1].days[0].revenue, 2.5);
        QCOMPARE(services.rows[1].days[1].revenue, 1.0);
        QCOMPARE(services.grandTotalKm(), 15.5);
        // The key uses the trimmed name.
        QCOMPARE(serviceDaysKey(services.rows[1]), QStringLiteral("svc_days_Boja"));
        // Services may come as a direct list or one level deeper under the same key.
        QCOMPARE(ServicesSectionData::fromAny(json(R"({"services":{"services":[{"serviceName":"A"}]}})")).rows.size(),
                 1);
        QCOMPARE(ServicesSectionData::fromAny(json(R"({"services":[{"serviceName":"A"}]})")).rows.size(), 1);

        // Clients are read only from the nested form, unlike services: a direct list gives an
        // empty section.
        QVERIFY(ClientsSectionData::fromAny(json(R"({"clients":[{"clientName":"A"}]})")).isEmpty());
        // The name falls back to the email and then to the id, and an entry with none of them is
        // dropped. Revenue accepts a decimal comma, but the count "2.0" sent as text reads 0.
        const auto clients = ClientsSectionData::fromAny(json(R"({"clients":{"clients":[
            {"clientEmail":"a@b.ba","totals":{"no_show":2,"noShow":5,"done":2.9,"cancelled":"2.0","revenueDone":"45,5"}},
            {"clientId":"c9","totals":{"noShow":5,"revenueDone":"abc"}}, {}]}})"));
        QCOMPARE(clients.rows.size(), 2);
        QCOMPARE(clients.rows[0].name, QStringLiteral("a@b.ba"));
        QCOMPARE(clients.rows[0].totals.noShow, 2);
        QCOMPARE(clients.rows[0].totals.done, 2);
        QCOMPARE(clients.rows[0].totals.cancelled, 0);
        QCOMPARE(clients.rows[0].totals.revenue, 45.5);
        QCOMPARE(clients.rows[1].name, QStringLiteral("c9"));
        QCOMPARE(clients.rows[1].totals.noShow, 5);
        // The key takes the email when there is no client id.
        QCOMPARE(clientDaysKey(clients.rows[0]), QStringLiteral("client_days_a@b.ba"));
        QCOMPARE(clientDaysKey(clients.rows[1]), QStringLiteral("client_days_c9"));
    }

    // 12.121
    void months() {
        // Rows are sorted by the raw `ym` text, which puts the empty entry first and December 2024
        // before January 2025. Sorting the displayed "12.24" and "01.25" would get the years
        // wrong.
        const auto d = MonthsSectionData::fromAny(json(R"({"months":[{"ym":"2025-03","total":2.9,"revenueDone":"12,5"},
            {"ym":"2024-12","no_show":2,"noShow":5,"revenueDone":"12.5"},{"ym":"2025-01","total":"2.0"},{}]})"));
        QStringList order;
        for (const MonthRow &r : d.rows) order << fmtYm(r.ym);
        QCOMPARE(order, (QStringList{"", "12.24", "01.25", "03.25"}));
        // 2.9 is cut to 2 and the text "2.0" adds 0.
        QCOMPARE(d.grandTotal(), 2);
        QCOMPARE(d.grandNoShow(), 2);
        // Only "12.5" counts. The decimal comma in "12,5" isn't read here, unlike in services and
        // clients.
        QCOMPARE(d.grandRevenueDone(), 12.5);
        QCOMPARE(MonthsSectionData::fromAny(json(R"({"months":{"months":[{"ym":"2025-03"}]}})")).rows.size(), 1);
        QVERIFY(MonthsSectionData::fromAny(json(R"({"months":[]})")).isEmpty());
    }

    // 12.108
    void vacationRows() {
        using R = calendar::EmployeeDateRange;
        // The period for this date starts on 1 July, which is why alfa's range from 20 June is cut
        // to that day below.
        const VacationReportPeriod period = activeVacationReportPeriod(QDate(2026, 7, 1));
        const QList<calendar::EmployeeMini> employees{
            employee("Beta", 1, {R{QDate(2026, 8, 3), QDate(2026, 8, 8)}, R{QDate(2026, 8, 1), QDate(2026, 8, 5)}}),
            employee("alfa", 1, {R{QDate(2026, 6, 20), QDate(2026, 7, 10)}}),
            employee("Nula", 0, {R{QDate(2025, 8, 1), QDate(2025, 8, 9)}, R{QDate(2026, 8, 8), QDate(2026, 8, 9)}}),
        };
        const QList<VacationReportRow> rows = buildVacationReportRows(employees, period);
        QCOMPARE(rows.size(), 3);
        // Rows sort by `sortOrder` first, then by name without regard to case. A plain comparison
        // would put "Beta" before "alfa".
        QCOMPARE(rows[0].employee.displayName, QStringLiteral("Nula"));
        QCOMPARE(rows[0].ranges.size(), 1);  // the earlier year is left out
        QCOMPARE(rows[0].days, 0);           // a weekend only
        QCOMPARE(rows[1].employee.displayName, QStringLiteral("alfa"));
        QCOMPARE(vacationRangeLabel(rows[1].ranges[0]), QString::fromUtf8("01.07.2026. – 10.07.2026."));
        // 1 July 2026 is a Wednesday: three days that week and five in the next, without the
        // weekend.
        QCOMPARE(rows[1].days, 8);
        // The two ranges were given out of order and overlap, so they must be sorted and joined.
        // Otherwise 3 to 5 August would count twice.
        QCOMPARE(rows[2].ranges, (QList<R>{R{QDate(2026, 8, 1), QDate(2026, 8, 8)}}));
        const VacationReportSummary s = summarizeVacationRows(rows);
        // An employee whose leave covers no working day has a row but isn't counted as on leave:
        // "Nula" is left out here and included in the 3 below.
        QCOMPARE(s.employeesOnLeave, 2);
        QCOMPARE(s.employees, 3);
        QCOMPARE(s.days, 8 + 5);  // 1 to 8 August 2026 runs Saturday to Saturday
    }

    void vacationMerge_data() {
        QTest::addColumn<QList<calendar::EmployeeDateRange>>("ranges");
        QTest::addColumn<int>("merged");
        using R = calendar::EmployeeDateRange;
        // Ranges include both end days, so one that starts the day after another ends leaves no
        // gap.
        QTest::newRow("touching") << QList<R>{{QDate(2025, 8, 1), QDate(2025, 8, 5)},
                                              {QDate(2025, 8, 6), QDate(2025, 8, 9)}}
                                  << 1;
        // 6 August belongs to neither range, so they stay apart.
        QTest::newRow("a day apart") << QList<R>{{QDate(2025, 8, 1), QDate(2025, 8, 5)},
                                                 {QDate(2025, 8, 7), QDate(2025, 8, 9)}}
                                     << 2;
        // Across the autumn clock change the day after the 26th is 25 hours away: still touching.
        QTest::newRow("across the clock change")
            << QList<R>{{QDate(2025, 10, 20), QDate(2025, 10, 26)}, {QDate(2025, 10, 27), QDate(2025, 10, 31)}} << 1;
        // The joined range must keep the later end, 20 August, and not take the end of the range
        // that starts last.
        QTest::newRow("inside") << QList<R>{{QDate(2025, 8, 1), QDate(2025, 8, 20)},
                                            {QDate(2025, 8, 3), QDate(2025, 8, 4)}}
                                << 1;
    }
    void vacationMerge() {
        QFETCH(QList<calendar::EmployeeDateRange>, ranges);
        // The cast is needed because QTEST compares equal types only: the column is an int, while
        // a Qt 6 list size is wider.
        QTEST(int(detail::mergeRanges(ranges).size()), "merged");
    }

    void vacationWorkingDaysCount() {
        calendar::EmployeeSchedule plain;
        // Thursday 4 September to Tuesday 9 September 2025: Thu, Fri, Mon, Tue.
        QCOMPARE(vacationWorkingDays(plain, {QDate(2025, 9, 4), QDate(2025, 9, 9)}), 4);
        calendar::EmployeeSchedule closed = plain;
        // Closed days are held as ISO date texts. This one is the Friday of the range, which
        // leaves Thursday, Monday and Tuesday.
        closed.closedDays.insert(QStringLiteral("2025-09-05"));
        QCOMPARE(vacationWorkingDays(closed, {QDate(2025, 9, 4), QDate(2025, 9, 9)}), 3);
        // The range ends on 30 June, one day before the period begins, so clipping leaves nothing
        // and the result is empty.
        QVERIFY(
            !detail::clipRange({QDate(2025, 5, 1), QDate(2025, 6, 30)}, activeVacationReportPeriod(QDate(2025, 7, 1))));
    }
};

// The class has Q_OBJECT inside a .cpp file, so its moc output has to be included here, after the
// definition, or the meta-object code would be missing at link time.
ZD_REGISTER_TEST(TestReportModels)
#include "tst_report_models.moc"
