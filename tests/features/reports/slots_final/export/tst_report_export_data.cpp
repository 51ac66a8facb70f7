// An export's tables from the report function's answers on the seeded week (titles, headers and
// the kind of every number), and the reading rules on small answers of their own.

#include "report_export_files.h"

#include "features/reports/slots_final/export/report_export_data.h"
#include "features/reports/slots_final/export/report_file_builder.h"
#include "support/test_main.h"

#include <QtTest/QTest>

using namespace reports;
using namespace testsupport;

// Lets a row be stored in a QVariant, which QTest needs for a data column of this type. It stands
// outside the unnamed namespace because the macro specializes a template at global scope.
Q_DECLARE_METATYPE(reports::ReportExportRow)

namespace {

using Cell = ReportExportCell;
// These three fix the kind of an expected cell. A cell is a variant, so i(1) and r(1) hold
// different alternatives although the number is the same, and the tests depend on that difference.
Cell i(qint64 v) { return Cell(v); }
Cell r(double v) { return Cell(v); }
// The literal is decoded as UTF-8, which keeps letters such as Š intact.
Cell t(const char *v) { return Cell(QString::fromUtf8(v)); }

ReportKey keyOf(ReportType type, const QString &start = QStringLiteral("2025-03-02"),
                const QString &end = QStringLiteral("2025-03-08")) {
    return exporttest::SeededWeek::keyOf(type, start, end);
}

QStringList titlesOf(const ReportExportData &d) {
    QStringList titles;
    for (const ReportExportTable &table : d.tables) titles << table.title;
    return titles;
}

// Returns the first table with that title, or null. The pointer leads into the given data, so it
// is good only while that data lives and its tables stay unchanged.
const ReportExportTable *tableOf(const ReportExportData &d, const QString &title) {
    for (const ReportExportTable &table : d.tables)
        if (table.title == title) return &table;
    return nullptr;
}

// Puts the kind in front of each number, so that comparing two strings also compares the kinds. A
// text cell followed by the real number 12 reads "Ukupan prihod | real 12.0", and an integer 4
// reads "int 4".
QString show(const ReportExportRow &row) {
    QStringList parts;
    for (const Cell &c : row) {
        const char *kind = std::holds_alternative<qint64>(c)   ? "int "
                           : std::holds_alternative<double>(c) ? "real "
                                                               : "";
        parts << kind + detail::cellText(c);
    }
    return parts.join(QStringLiteral(" | "));
}

}  // namespace

// The first test sends a request for each of its rows to the function behind the seeded week. The
// others build their answers by hand or call the helpers directly, so they need no particular
// seed.
class TestReportExportData : public QObject {
    Q_OBJECT
    std::unique_ptr<exporttest::SeededWeek> m_week;

private slots:
    void initTestCase() {
        m_week = std::make_unique<exporttest::SeededWeek>();
        QVERIFY(m_week->signedIn());
    }
    void cleanupTestCase() { m_week.reset(); }

    // Every type from the function's answer: the tables in order (empty ones gone), the headers
    // of one table and one of its rows with the kinds of its cells.
    void tablesOfEveryType_data() {
        // Each row names a report type, the section to ask for, the titles expected in order, and
        // then one table with its headers, a row index counted from 0 and that row's cells.
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("headers");
        QTest::addColumn<int>("rowIndex");
        QTest::addColumn<ReportExportRow>("row");
        // The summary tables checked here share these two headers, so a row index selects one
        // indicator.
        const QStringList summary{"Pokazatel", "Vrijednost"};
        QTest::newRow("overview") << int(ReportType::overview) << "overview"
                                  << QStringList{"Sažetak", "Najbolji zaposleni", "Najtraženije usluge",
                                                 "Prodaja magacina"}
                                  << "Sažetak" << summary << 9 << ReportExportRow{t("Uspješnost (%)"), r(37.5)};
        QTest::newRow("overview, a top row")
            << int(ReportType::overview) << "overview"
            << QStringList{"Sažetak", "Najbolji zaposleni", "Najtraženije usluge", "Prodaja magacina"}
            << "Najbolji zaposleni" << QStringList{"Zaposleni", "Završeno", "Prihod"} << 0
            << ReportExportRow{t("Amra"), i(1), r(30.3)};
        // The weekday is expected as a name and the hour as an integer, so the first two cells
        // differ in kind although both place the row in time.
        QTest::newRow("reservations") << int(ReportType::reservations) << "reservations"
                                      << QStringList{"Sažetak", "Rezervacije po danima", "Rezervacije po satima",
                                                     "Problematični dani"}
                                      << "Rezervacije po satima"
                                      << QStringList{"Dan u sedmici", "Sat", "Ukupno", "Završeno"} << 2
                                      << ReportExportRow{t("Ponedjeljak"), i(9), i(1), i(0)};
        QTest::newRow("reservations, summary")
            << int(ReportType::reservations) << "reservations"
            << QStringList{"Sažetak", "Rezervacije po danima", "Rezervacije po satima", "Problematični dani"}
            << "Sažetak" << summary << 5 << ReportExportRow{t("Prosječno trajanje (min)"), r(43.13)};
        // Several services of one reservation share a single cell, joined by a comma, with the
        // total price of them in the next one. The status is expected as its label, not as the raw
        // code.
        QTest::newRow("reservation details")
            << int(ReportType::reservationDetails) << "reservation_details" << QStringList{"Detalji rezervacija"}
            << "Detalji rezervacija"
            << QStringList{"Zaposleni", "Datum", "Vrijeme", "Klijent", "Usluge", "Ukupna cijena", "Status"} << 0
            << ReportExportRow{t("Amra"), t("2025-03-02"), t("09:00"), t("Amela"), t("Šišanje, Farbanje"),
                               r(30.3),   t("Završena")};
        const QStringList cancellations{"Sažetak", "Razlozi", "Zaposleni i kategorije", "Otkazivanja po danima",
                                        "Dnevni razlozi"};
        QTest::newRow("cancellations, share") << int(ReportType::cancellations) << "cancellations" << cancellations
                                              << "Sažetak" << summary << 7 << ReportExportRow{t("Udio (%)"), r(37.5)};
        // The reason is expected as "Drugo" here, while the daily table in the next row uses fixed
        // labels such as "Ostalo".
        QTest::newRow("cancellations, breakdown with the raw reason")
            << int(ReportType::cancellations) << "cancellations" << cancellations << "Zaposleni i kategorije"
            << QStringList{"Zaposleni", "Kategorija", "Razlog", "Broj", "Vrijednost termina"} << 0
            << ReportExportRow{t("Belma"), t("Kosa"), t("Drugo"), i(1), r(20.2)};
        // The daily table has seven rows per day, one for each reason, so 7 + 3 skips 2 March and
        // lands on the fourth reason of 3 March. The order of the reasons is checked in
        // cancellationDayWithoutCancellations, where "Ostalo" has index 3.
        QTest::newRow("cancellations, the day's reasons")
            << int(ReportType::cancellations) << "cancellations" << cancellations << "Dnevni razlozi"
            << QStringList{"Datum", "Razlog", "Broj", "Vrijednost termina"} << 7 + 3
            << ReportExportRow{t("2025-03-03"), t("Ostalo"), i(1), r(20.2)};
        const QStringList finance{
            "Sažetak",          "Prihod po danima",      "Prihod po zaposlenima", "Prihod po uslugama",
            "Prodaja magacina", "Prihod po intervalima", "Prihod po satima"};
        // Services and stock add up to the day's total: 45.8 + 18.9 = 64.7. The counts behind them
        // are integers, the amounts real.
        QTest::newRow("finance") << int(ReportType::finance) << "finance" << finance << "Prihod po danima"
                                 << QStringList{"Datum", "Usluge", "Magacin", "Ukupno", "Završeno", "Prodana količina"}
                                 << 0 << ReportExportRow{t("2025-03-02"), r(45.8), r(18.9), r(64.7), i(2), i(3)};
        QTest::newRow("finance, by hour") << int(ReportType::finance) << "finance" << finance << "Prihod po satima"
                                          << QStringList{"Dan u sedmici", "Sat", "Količina", "Prihod"} << 2
                                          << ReportExportRow{t("Subota"), i(13), i(1), r(10.1)};
        const QStringList employees{"Zaposleni", "Zaposleni po danima", "Klijenti zaposlenih"};
        // The four status counts need not reach the total. Here 1 + 1 + 1 + 0 gives 3 of 4
        // reservations, so a status without a column of its own still counts in the first number.
        QTest::newRow("employees") << int(ReportType::employees) << "employees" << employees << "Zaposleni"
                                   << QStringList{"Zaposleni",  "Ukupno",   "Završeno", "Otkazano",
                                                  "Nije došao", "Odbijeno", "Prihod",   "Plata"}
                                   << 0 << ReportExportRow{t("Amra"), i(4), i(1), i(1), i(1), i(0), r(30.3), r(14.14)};
        // The amounts are written as r(0), which show renders as "real 0.0". An integer zero would
        // read "int 0" and fail, even though the value is equal. The row also shows that a day
        // without completed work is still listed.
        QTest::newRow("employees, a whole amount is money with cents")
            << int(ReportType::employees) << "employees" << employees << "Zaposleni po danima"
            << QStringList{"Zaposleni", "Datum", "Završeno", "Otkazano", "Nije došao", "Odbijeno", "Prihod", "Plata"}
            << 1 << ReportExportRow{t("Amra"), t("2025-03-03"), i(0), i(0), i(1), i(0), r(0), r(0)};
        QTest::newRow("employees, clients")
            << int(ReportType::employees) << "employees" << employees << "Klijenti zaposlenih"
            << QStringList{"Zaposleni",  "Klijent",  "Email",  "Ukupno", "Završeno",          "Otkazano",
                           "Nije došao", "Odbijeno", "Prihod", "Plata",  "Posljednja posjeta"}
            << 0 << ReportExportRow{t("Amra"), t("Amela"), t("amela@example.ba"), i(2), i(1), i(0), i(0), i(0),
                                    r(30.3),   r(14.14),   t("2025-03-08")};
        QTest::newRow("payroll") << int(ReportType::payroll) << "payroll"
                                 << QStringList{"Plata", "Plata po kategorijama"} << "Plata"
                                 << QStringList{"Zaposleni", "Radni dani", "Prihod", "Plata"} << 0
                                 << ReportExportRow{t("Amra"), i(1), r(30.3), r(14.14)};
        // The percentage is an integer while the amounts are real: 30 percent of 10.1 is the 3.03
        // in the last cell.
        QTest::newRow("payroll, categories")
            << int(ReportType::payroll) << "payroll" << QStringList{"Plata", "Plata po kategorijama"}
            << "Plata po kategorijama" << QStringList{"Zaposleni", "Kategorija", "Prihod", "Procenat (%)", "Plata"} << 2
            << ReportExportRow{t("Belma"), t("Kosa"), r(10.1), i(30), r(3.03)};
        QTest::newRow("services") << int(ReportType::services) << "services"
                                  << QStringList{"Sažetak", "Usluge", "Usluge po danima"} << "Usluge po danima"
                                  << QStringList{"Usluga", "Datum", "Prihod"} << 2
                                  << ReportExportRow{t("Šišanje"), t("2025-03-08"), r(10.1)};
        QTest::newRow("clients") << int(ReportType::clients) << "clients"
                                 << QStringList{"Sažetak", "Klijenti", "Klijenti po danima"} << "Klijenti"
                                 << QStringList{"Klijent",  "Email",      "Ukupno",   "Završeno",
                                                "Otkazano", "Nije došao", "Odbijeno", "Prihod"}
                                 << 0
                                 << ReportExportRow{t("Amela"), t("amela@example.ba"), i(2), i(1), i(0), i(0), i(0),
                                                    r(30.3)};
        // The revenue is given as r(66) because a whole amount has to stay a real number. As with
        // the employees, the statuses cover only part of the total: 4 + 2 + 1 + 1 is 8 of 9.
        QTest::newRow("months") << int(ReportType::months) << "months" << QStringList{"Sažetak", "Mjeseci"} << "Mjeseci"
                                << QStringList{"Mjesec",     "Ukupno",   "Završeno", "Otkazano",
                                               "Nije došao", "Odbijeno", "Prihod"}
                                << 0 << ReportExportRow{t("2025-03"), i(9), i(4), i(2), i(1), i(1), r(66)};
    }
    // Asks the real function for one section, turns the answer into tables and checks the outline
    // first, then the single row. The checks go from coarse to fine, so the first failure tells
    // how far the answer matched.
    void tablesOfEveryType() {
        QFETCH(int, type);
        QFETCH(QString, section);
        QFETCH(QStringList, titles);
        QFETCH(QString, table);
        QFETCH(QStringList, headers);
        QFETCH(int, rowIndex);
        QFETCH(ReportExportRow, row);
        const bool months = ReportType(type) == ReportType::months;
        // The months report gets the whole of March, the other types the seeded week.
        const ReportKey key = months ? keyOf(ReportType::months, "2025-03-01", "2025-03-31") : keyOf(ReportType(type));
        std::optional<QStringList> picked;
        // Only the months report names its months. For the rest the optional stays empty, which is
        // different from passing an empty list.
        if (months) picked = QStringList{"2025-03"};
        const QVariantMap raw = m_week->run(key, {section}, picked);
        const ReportExportData data = ReportExportData::fromRaw("Izvještaj", "Salon R", key, raw);
        QCOMPARE(titlesOf(data), titles);
        QCOMPARE(data.timezone, QStringLiteral("Europe/Sarajevo"));
        const ReportExportTable *found = tableOf(data, table);
        // A failed QVERIFY leaves the function, so the pointer is not used below when the table is
        // missing.
        QVERIFY(found);
        QCOMPARE(found->headers, headers);
        // Each row has to be as wide as the header, also those that are not compared cell by cell.
        for (const ReportExportRow &each : found->rows) QCOMPARE(each.size(), headers.size());
        // Has to come before the access by index, which must stay inside the list.
        QVERIFY(rowIndex < found->rows.size());
        // Compared as text, so a failure prints both rows in readable form with the kinds of their
        // numbers.
        QCOMPARE(show(found->rows[rowIndex]), show(row));
    }

    // Tidying and the fallbacks, on answers of their own.
    void tidying_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariantMap>("raw");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("firstHeaders");
        // The expected rows joined by line breaks, with an empty string for a table that has
        // headers only.
        QTest::addColumn<QString>("firstRows");  // the first table's rows, shown
        // The tables for services and for days have nothing to show and are dropped. The summary
        // stays, with its missing total exported as a real 0.0.
        QTest::newRow("services without rows: only the summary")
            << int(ReportType::services) << QVariantMap{{"services", QVariantMap{{"services", QVariantList()}}}}
            << QStringList{"Sažetak"} << QStringList{"Pokazatel", "Vrijednost"} << "Ukupan prihod | real 0.0";
        // Here the table for categories goes and the main one stays although it is empty, so the
        // export still has one table, with its usual headers.
        QTest::newRow("payroll without employees: one empty table")
            << int(ReportType::payroll) << QVariantMap{{"payroll", QVariantMap{{"employees", QVariantList()}}}}
            << QStringList{"Plata"} << QStringList{"Zaposleni", "Radni dani", "Prihod", "Plata"} << "";
        // An empty section leaves no indicators to list. The summary then consists of the single
        // header "Podaci" and no rows.
        QTest::newRow("reservations without data")
            << int(ReportType::reservations) << QVariantMap{{"reservations", QVariantMap()}} << QStringList{"Sažetak"}
            << QStringList{"Podaci"} << "";
        // The answer has neither an overview map nor the keys of the older form, and ends in the
        // same placeholder table.
        QTest::newRow("overview in neither form") << int(ReportType::overview) << QVariantMap{{"x", 1}}
                                                  << QStringList{"Sažetak"} << QStringList{"Podaci"} << "";
    }
    void tidying() {
        QFETCH(int, type);
        QFETCH(QVariantMap, raw);
        QFETCH(QStringList, titles);
        QFETCH(QStringList, firstHeaders);
        QFETCH(QString, firstRows);
        const ReportExportData data = ReportExportData::fromRaw("T", "S", keyOf(ReportType(type)), raw);
        // Comes before the calls to first() below. The expected lists are not empty, so a match
        // guarantees that there is a first table.
        QCOMPARE(titlesOf(data), titles);
        QCOMPARE(data.tables.first().headers, firstHeaders);
        QStringList rows;
        for (const ReportExportRow &row : data.tables.first().rows) rows << show(row);
        QCOMPARE(rows.join('\n'), firstRows);
    }

    // The older overview form without a rate exports 0 (the screen shows done of total); an
    // "overview" that is no map is read from the whole answer.
    void overviewForms() {
        // The value under "overview" is a list, so the numbers have to come from the keys beside
        // it.
        const QVariantMap older{{"overview", QVariantList()},
                                {"kpis", QVariantMap{{"totalReservations", 4}, {"done", 3}}},
                                {"revenueTotal", 12}};
        const ReportExportData data = ReportExportData::fromRaw("T", "S", keyOf(ReportType::overview), older);
        QCOMPARE(titlesOf(data), QStringList{"Sažetak"});
        QCOMPARE(show(data.tables[0].rows[0]), QStringLiteral("Ukupno rezervacija | int 4"));
        // The total was given as the integer 12 and has to come out as money, hence real 12.0.
        QCOMPARE(show(data.tables[0].rows[5]), QStringLiteral("Ukupan prihod | real 12.0"));
        // Three of four done would make 75, but the rate is not worked out from the counts:
        // without a rate in the answer the row holds 0.
        QCOMPARE(show(data.tables[0].rows[9]), QStringLiteral("Uspješnost (%) | real 0.0"));
    }

    void cancellationDayWithoutCancellations() {
        // The day has a total of 2 but no reasons of its own, which is the case where the zero
        // rows have to be filled in.
        const QVariantMap raw{
            {"cancellations",
             QVariantMap{{"summary", QVariantMap{{"totalReservations", 2}}},
                         {"byDay", QVariantList{QVariantMap{{"day", "2025-03-04"}, {"totalReservations", 2}}}}}}};
        const ReportExportData data = ReportExportData::fromRaw("T", "S", keyOf(ReportType::cancellations), raw);
        const ReportExportTable *daily = tableOf(data, "Dnevni razlozi");
        QVERIFY(daily);
        QStringList labels;
        for (const ReportExportRow &row : daily->rows) {
            // Cell 1 is the reason's label, and cells 2 and 3 are its count and value. Cell 0
            // holds the day and is not compared.
            labels << detail::cellText(row[1]);
            QCOMPARE(show(ReportExportRow{row[2], row[3]}), QStringLiteral("int 0 | real 0.0"));
        }
        // All seven reasons have to appear, in this order, even for a day without cancellations.
        // The index 7 + 3 in tablesOfEveryType_data rests on both the count and the order.
        QCOMPARE(labels, QStringList({"Dupla rezervacija", "Neplanirano", "Radnik nedostupan", "Ostalo",
                                      "Otkazao klijent", "Bez razloga", "Nije došao"}));
    }

    void weekdays_data() {
        // The column type has to be exactly the one QFETCH asks for below, hence the explicit
        // qint64 around each number.
        QTest::addColumn<qint64>("dow");
        QTest::addColumn<QString>("name");
        // The numbering starts with Sunday as 1 and ends with Saturday as 7, so 5 is Thursday.
        QTest::newRow("1") << qint64(1) << "Nedjelja";
        QTest::newRow("5") << qint64(5) << "Četvrtak";
        QTest::newRow("7") << qint64(7) << "Subota";
        // A number outside 1 to 7 is returned as its digits, here just below the range and in the
        // next row just above it.
        QTest::newRow("0") << qint64(0) << "0";
        QTest::newRow("8") << qint64(8) << "8";
    }
    void weekdays() {
        QFETCH(qint64, dow);
        QFETCH(QString, name);
        QCOMPARE(detail::weekday(dow), name);
    }

    void statusLabels_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("label");
        // The reason is ignored for a completed reservation, even when there is one.
        QTest::newRow("done") << "done"
                              << "x"
                              << "Završena";
        // The reason is trimmed before it is appended: "  Bolest " becomes "Bolest" behind the
        // dot.
        QTest::newRow("cancelled with a reason") << "cancelled"
                                                 << "  Bolest "
                                                 << "Otkazana • Bolest";
        // After trimming nothing is left, so the label stands alone, without a dangling separator.
        QTest::newRow("cancelled, blank reason") << "cancelled"
                                                 << "   "
                                                 << "Otkazana";
        QTest::newRow("no-show") << "no_show"
                                 << ""
                                 << "Nije došao";
        QTest::newRow("denied") << "denied"
                                << ""
                                << "Odbijena";
        // The match is case sensitive. An unknown status is passed through as it is, and its
        // reason is not added.
        QTest::newRow("capital C unchanged") << "Cancelled"
                                             << "Bolest"
                                             << "Cancelled";
        // The leading space makes this a different status from "done", and it is kept in the
        // result, so the status itself is not trimmed.
        QTest::newRow("unknown") << " done"
                                 << ""
                                 << " done";
    }
    void statusLabels() {
        QFETCH(QString, status);
        QFETCH(QString, reason);
        QFETCH(QString, label);
        QCOMPARE(detail::reservationStatusLabel(status, reason), label);
    }

    void fileNameAndRange() {
        ReportExportData data;
        data.key = keyOf(ReportType::months, "2025-03-01", "2025-03-31");
        // The name comes without an ending. The formats add their own, as the suggested names in
        // the button's tests show.
        QCOMPARE(data.filename(), QStringLiteral("Zentavo_months_2025-03-01_2025-03-31"));
        QCOMPARE(data.range(), QStringLiteral("2025-03-01 - 2025-03-31"));
        data.key.type = ReportType::reservationDetails;
        // The name uses the type's camel case spelling, not the section's "reservation_details".
        // Both results are computed from the key, so changing its type on the same object is
        // enough.
        QCOMPARE(data.filename(), QStringLiteral("Zentavo_reservationDetails_2025-03-01_2025-03-31"));
    }
};

// The moc include that follows is needed because the Q_OBJECT class is declared in this source
// file and not in a header.
ZD_REGISTER_TEST(TestReportExportData)
#include "tst_report_export_data.moc"
