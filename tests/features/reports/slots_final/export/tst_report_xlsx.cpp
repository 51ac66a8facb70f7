// The workbook of an export, unzipped and read back: its parts, sheet names, cells, row heights,
// filter, merges, pane and page setup.

#include "report_export_files.h"

#include "features/reports/slots_final/export/report_file_builder.h"
#include "support/test_main.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QXmlStreamReader>
#include <QtTest/QTest>

using namespace reports;
using namespace exporttest;

// Ties the cell type to Qt's meta types, through which cells_data stores its values and cells
// fetches them. The macro specialises a Qt template, so it stands at global scope and gives the
// full name.
Q_DECLARE_METATYPE(reports::ReportExportCell)

namespace {

ReportExportTable table(const QString &title, QStringList headers, QList<ReportExportRow> rows = {}) {
    return {title, std::move(headers), std::move(rows)};
}

// Unzips the whole workbook on each call and returns the content of the named part. A missing part
// gives empty bytes, so the contains checks on it fail.
QByteArray entry(const QByteArray &xlsx, const QString &name) {
    for (const auto &[n, content] : unzipEntries(xlsx))
        if (n == name) return content;
    return {};
}

// Puts t after the tables in before, builds the workbook and reads back sheet n. The number counts
// from 1, so a caller with one table in front has to pass 2 to get the sheet of t.
Sheet sheetOf(const ReportExportTable &t, int n = 1, QList<ReportExportTable> before = {}) {
    before.append(t);
    return readSheet(
        entry(ReportFileBuilder::xlsx(exportOf(before)), QStringLiteral("xl/worksheets/sheet%1.xml").arg(n)));
}

// Strips the letters from the reference to find the row, C6 giving row 6, then compares whole
// references within that row. The result is null if the sheet has no such cell.
const SheetCell *cellAt(const Sheet &s, const QString &ref) {
    const int row = QString(ref).remove(QRegularExpression(QStringLiteral("^[A-Z]+"))).toInt();
    for (const SheetCell &c : s.rows.value(row).cells)
        if (c.ref == ref) return &c;
    return nullptr;
}

}  // namespace

// The tests write a workbook, unzip it and read the XML again. A slot whose name ends in _data
// fills the table of cases for the slot of the same name without the ending, which Qt Test then
// runs once for each row.
class TestReportXlsx : public QObject {
    Q_OBJECT

private slots:
    // The parts in their order, each a well-formed UTF-8 document with the standalone declaration.
    void packageParts() {
        const QByteArray xlsx = ReportFileBuilder::xlsx(
            exportOf({table("Sažetak", {"Pokazatel", "Vrijednost"}, {{QString("Ukupan prihod"), 12.5}}),
                      table("Prihod po danima", {"Datum"})}));
        const auto entries = unzipEntries(xlsx);
        QStringList names;
        for (const auto &[name, content] : entries) {
            names << name;
            QVERIFY2(content.startsWith(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"),
                     qPrintable(name));
            // A fault in the XML shows up only when the reader gets to it, so the part is read to
            // the end. atEnd() is also true after an error, so the loop stops there and hasError()
            // tells the two apart.
            QXmlStreamReader reader(content);
            while (!reader.atEnd()) reader.readNext();
            QVERIFY2(!reader.hasError(), qPrintable(name + ": " + reader.errorString()));
        }
        // The list is in archive order, so this checks the sequence of the parts as well as their
        // presence.
        QCOMPARE(names, QStringList({"[Content_Types].xml", "_rels/.rels", "xl/worksheets/sheet1.xml",
                                     "xl/worksheets/sheet2.xml", "xl/workbook.xml", "xl/_rels/workbook.xml.rels",
                                     "xl/styles.xml"}));
        const QByteArray types = entry(xlsx, "[Content_Types].xml");
        QVERIFY(types.contains(R"(PartName="/xl/worksheets/sheet2.xml")"));
        // A sheet is found through a chain: the workbook names the id rId2, and the relations map
        // that id to the file sheet2.xml. The content types must list the same file. If one of the
        // three is out of step, the sheet can't be opened.
        const QByteArray rels = entry(xlsx, "xl/_rels/workbook.xml.rels");
        QVERIFY(rels.contains(R"(Id="rId2")") && rels.contains(R"(Target="worksheets/sheet2.xml")"));
        // The styles use a word as their id, so it can't clash with the rId numbers however many
        // sheets there are.
        QVERIFY(rels.contains(R"(Id="styles")"));
        const QByteArray workbook = entry(xlsx, "xl/workbook.xml");
        QVERIFY(workbook.contains(R"(sheetId="2" r:id="rId2")"));
        const QByteArray styles = entry(xlsx, "xl/styles.xml");
        // Cells refer to these four formats by position, 0 to 3. Changing their order changes the
        // look of cells whose style number stays the same, and the style checks below rely on it.
        QVERIFY(styles.contains(R"(<cellXfs count="4">)"));
        QVERIFY(styles.contains(R"(<xf numFmtId="4" fontId="0")"));
        QVERIFY(styles.contains(R"(<fgColor rgb="FF234E52"/>)"));
    }

    void sheetNames_data() {
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("names");
        // Each forbidden character becomes a blank and is not removed, hence the two blanks after
        // "Klijenti": one from the colon and one that was there.
        QTest::newRow("colon and space, slash")
            << QStringList{"Klijenti: svi", "A/B"} << QStringList{"Klijenti  svi", "A B"};
        QTest::newRow("all forbidden") << QStringList{"[a]*?\\"} << QStringList{" a    "};
        // With one letter added the titles have 30 characters and differ in the last one only.
        // After the cut to 27 they are equal, so the second needs a suffix. The cut leaves four
        // characters for it below the limit of 31.
        const QString thirty = QStringLiteral("Zaposleni po danima i kategor");  // 29
        QTest::newRow("cut to 27, then a second cut name")
            << QStringList{thirty + "a", thirty + "b"} << QStringList{thirty.left(27), thirty.left(27) + "_2"};
        // The suffix is the position of the sheet, not a count of equal names: the second
        // "Klijenti" is the third sheet and becomes Klijenti_3.
        QTest::newRow("third of the same")
            << QStringList{"Klijenti", "Usluge", "Klijenti"} << QStringList{"Klijenti", "Usluge", "Klijenti_3"};
        // Names that differ only in case count as equal, but the written name keeps the case of
        // its title.
        QTest::newRow("the same but for case")
            << QStringList{"Klijenti", "KLIJENTI"} << QStringList{"Klijenti", "KLIJENTI_2"};
        // The third sheet would be X_3, but the first one has that name, so the number goes up
        // until a free name is found: X_4.
        QTest::newRow("suffixed name already taken") << QStringList{"X_3", "X", "X"} << QStringList{"X_3", "X", "X_4"};
        // The second sheet takes X_2 before the third title is seen. That title is then itself a
        // duplicate and gets its own position added: X_2_3.
        QTest::newRow("suffixed name taken later") << QStringList{"X", "X", "X_2"} << QStringList{"X", "X_2", "X_2_3"};
        QTest::newRow("escaped in the workbook") << QStringList{"A & <B>"} << QStringList{"A & <B>"};
    }
    void sheetNames() {
        QFETCH(QStringList, titles);
        QFETCH(QStringList, names);
        QList<ReportExportTable> tables;
        // The sheets have the same content, so the title is all that differs between them.
        for (const QString &t : titles) tables << table(t, {"A"}, {{QString("x")}});
        const QByteArray workbook = entry(ReportFileBuilder::xlsx(exportOf(tables)), "xl/workbook.xml");
        QCOMPARE(workbookSheetNames(workbook), names);
        // Spreadsheet programs accept at most 31 characters in a sheet name, suffix included.
        for (const QString &name : workbookSheetNames(workbook)) QVERIFY(name.size() <= 31);
    }

    // Rows 1 to 6, and a table without rows: the no-data line 40 high, no filter.
    void headRowsAndEmptyTable() {
        const Sheet s = sheetOf(table("Prihod po danima", {"Datum", "Usluge", "Magacin"}));
        QVERIFY2(s.error.isEmpty(), qPrintable(s.error));
        // Rows 1 to 4 hold the report title, period, time zone and branch, row 5 the table's title
        // and row 6 its column heads. Data therefore begins in row 7, which the other tests count
        // on.
        const QList<QPair<QString, QString>> expected{
            {"A1", "Finansije"},      {"A2", "Period"},           {"B2", "2025-03-01 - 2025-03-31"},
            {"A3", "Vremenska zona"}, {"B3", "Europe/Sarajevo"},  {"A4", "Poslovnica"},
            {"B4", "Salon Ruža"},     {"A5", "Prihod po danima"}, {"C6", "Magacin"}};
        for (const auto &[ref, text] : expected) {
            const SheetCell *c = cellAt(s, ref);
            QVERIFY2(c, qPrintable(ref));
            QCOMPARE(c->text, text);
            QCOMPARE(c->type, QStringLiteral("inlineStr"));
        }
        // Style 1 marks the two titles, 2 the column heads, and 0 is plain text.
        QCOMPARE(cellAt(s, "A1")->style, QStringLiteral("1"));
        QCOMPARE(cellAt(s, "A5")->style, QStringLiteral("1"));
        QCOMPARE(cellAt(s, "B6")->style, QStringLiteral("2"));
        QCOMPARE(cellAt(s, "B2")->style, QStringLiteral("0"));
        for (int r = 1; r <= 5; ++r) QCOMPARE(s.rows.value(r).height, 30);
        QCOMPARE(s.rows.value(6).height, 34);
        QCOMPARE(cellAt(s, "A7")->text, QStringLiteral("Nema podataka za odabrani period."));
        QCOMPARE(s.rows.value(7).height, 40);
        // The no-data line in row 7 is the last row; nothing follows it.
        QCOMPARE(s.rows.size(), 7);
        QVERIFY(s.autoFilter.isEmpty());
        // The two title rows are merged over the width of the table, here three columns, so up to
        // C.
        QCOMPARE(s.merges, QStringList({"A1:C1", "A5:C5"}));
    }

    // With a single column a merge would cover one cell, so none is written. There is no filter
    // either, because the table has no rows.
    void oneHeaderNoMerges() {
        const Sheet s = sheetOf(table("Sažetak", {"Podaci"}));
        QVERIFY(s.merges.isEmpty());
        QVERIFY(s.autoFilter.isEmpty());
    }

    void cells_data() {
        QTest::addColumn<ReportExportCell>("value");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("style");
        QTest::addColumn<QString>("text");
        // An empty type means that the cell is written as a number; texts are marked inlineStr.
        QTest::newRow("integer") << ReportExportCell(qint64(12)) << ""
                                 << "0"
                                 << "12";
        // A real number keeps its own style and its decimal even when it is whole, so 12.0 doesn't
        // turn into the integer 12.
        QTest::newRow("whole real") << ReportExportCell(12.0) << ""
                                    << "3"
                                    << "12.0";
        QTest::newRow("real") << ReportExportCell(74.8) << ""
                              << "3"
                              << "74.8";
        QTest::newRow("negative integer") << ReportExportCell(qint64(-3)) << ""
                                          << "0"
                                          << "-3";
        // A number cell can't hold infinity, so the value is written as text.
        QTest::newRow("not finite") << ReportExportCell(qInf()) << "inlineStr"
                                    << "0"
                                    << "inf";
        // A missing value still gets a cell, with an empty text in it; cells would fail if B7 were
        // left out.
        QTest::newRow("absent") << ReportExportCell() << "inlineStr"
                                << "0"
                                << "";
        QTest::newRow("markup") << ReportExportCell(QString("A&B <c> \"d\" 'e'")) << "inlineStr"
                                << "0"
                                << "A&B <c> \"d\" 'e'";
        // Text that begins with an equals sign must stay text. The hasFormula check in cells makes
        // sure that it isn't stored as a formula.
        QTest::newRow("formula-like text") << ReportExportCell(QString("=HYPERLINK(\"http://x\")")) << "inlineStr"
                                           << "0"
                                           << "=HYPERLINK(\"http://x\")";
        // The literal is split after \x01 because a hex escape takes all hex digits that follow:
        // \x01b would be read as one character. XML 1.0 allows tab and line feed but not the other
        // controls used here.
        QTest::newRow("controls removed, tab and line feed kept") << ReportExportCell(QString("a\x01"
                                                                                              "b\x1F\tc\nd\x0B"))
                                                                  << "inlineStr"
                                                                  << "0"
                                                                  << "ab\tc\nd";
        // XML allows neither U+FFFE and U+FFFF nor half a surrogate pair. The emoji at the end is
        // a full pair and has to survive, so surrogates can't simply be dropped one by one.
        QTest::newRow("non-characters and lone surrogates removed")
            << ReportExportCell(QStringLiteral("x\uFFFEy\uFFFF") + QChar(0xD800) + "z" + QChar(0xDC00) +
                                QStringLiteral("\U0001F600"))
            << "inlineStr"
            << "0" << QStringLiteral("xyz\U0001F600");
        // XML 1.0 does allow the range from U+0080 to U+009F, so these characters stay in the
        // text.
        QTest::newRow("C1 controls kept") << ReportExportCell(QStringLiteral("a\u0080b\u009Fc")) << "inlineStr"
                                          << "0" << QStringLiteral("a\u0080b\u009Fc");
    }
    void cells() {
        QFETCH(ReportExportCell, value);
        QFETCH(QString, type);
        QFETCH(QString, style);
        QFETCH(QString, text);
        const Sheet s = sheetOf(table("T", {"Naziv", "Vrijednost"}, {{QString("x"), value}}));
        QVERIFY2(s.error.isEmpty(), qPrintable(s.error));
        // The value is in the second column of the first data row, hence B7.
        const SheetCell *c = cellAt(s, "B7");
        QVERIFY(c);
        QCOMPARE(c->type, type);
        QCOMPARE(c->style, style);
        QCOMPARE(c->text, text);
        QVERIFY(!c->hasFormula);
    }

    // In the raw XML: & and < escaped, > as the writer writes it.
    void escapingInTheRawXml() {
        const QByteArray xlsx = ReportFileBuilder::xlsx(exportOf({table("T", {"A"}, {{QString("&<x>]]>")}})}));
        // Looks at the bytes themselves, since an XML reader would undo the escaping and hide the
        // difference.
        const QByteArray sheet = entry(xlsx, "xl/worksheets/sheet1.xml");
        QVERIFY(sheet.contains("&amp;&lt;x&gt;]]&gt;"));
    }

    void rowHeights_data() {
        QTest::addColumn<QStringList>("headers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("height");
        const QStringList h{"Naziv", "Datum", "Email klijenta"};
        QTest::newRow("short") << h << "abc" << 1 << 30;
        // The text is split at line feeds and each piece is wrapped on its own: 1 line, then 50 /
        // 20 rounded up to 3, then 1. Five lines at 16 each plus 8 give 88.
        QTest::newRow("1 + 3 + 1 lines, 20 a line") << h << ("a\n" + QString(50, 'x') + "\nb") << 1 << 88;
        // 56 characters fill exactly two lines of 28, and no third is counted: 2 * 16 + 8 = 40.
        QTest::newRow("first column, 28 a line") << h << QString(56, 'x') << 0 << 40;
        // One character more than two full lines starts a third: 3 * 16 + 8 = 56.
        QTest::newRow("Email column, 28 a line") << h << QString(57, 'x') << 2 << 56;
        // 800 characters make 40 lines, which would be 648 high, so the upper limit applies.
        QTest::newRow("at most 409") << h << QString(20 * 40, 'x') << 1 << 409;
    }
    void rowHeights() {
        QFETCH(QStringList, headers);
        QFETCH(QString, text);
        QFETCH(int, column);
        QFETCH(int, height);
        // The other cells are empty, so the height comes from the one under test.
        ReportExportRow row(headers.size(), ReportExportCell(QString()));
        row[column] = text;
        const Sheet s = sheetOf(table("T", headers, {row}));
        QCOMPARE(s.rows.value(7).height, height);
    }

    void layoutOfASheetWithRows() {
        QList<ReportExportRow> rows;
        for (int i = 0; i < 5; ++i) rows << ReportExportRow{QString("r%1").arg(i), qint64(i), double(i)};
        // Reads the second sheet of two, so the layout is checked on a sheet that isn't the first.
        const Sheet s = sheetOf(table("Klijenti", {"Naziv", "Klijent", "Broj"}, rows), 2,
                                {table("Sažetak", {"Pokazatel"}, {{QString("x")}})});
        // From the head in row 6 to the last of five data rows: 6 + 5 = 11.
        QCOMPARE(s.autoFilter, QStringLiteral("A6:C11"));
        QCOMPARE(s.merges, QStringList({"A1:C1", "A5:C5"}));
        QCOMPARE(s.rows.size(), 11);
        // Rows 1 to 6 stay in view while scrolling, so the movable part has to start at A7. The
        // two values must change together if the head gets more rows.
        QCOMPARE(s.pane.value("ySplit"), QStringLiteral("6"));
        QCOMPARE(s.pane.value("topLeftCell"), QStringLiteral("A7"));
        QCOMPARE(s.pane.value("activePane"), QStringLiteral("bottomLeft"));
        QCOMPARE(s.pane.value("state"), QStringLiteral("frozen"));
        // The fit settings of the page setup take effect only with this flag. One page wide and 0
        // high means that the height may take as many pages as needed.
        QCOMPARE(s.sheetPr.value("fitToPage"), QStringLiteral("1"));
        QCOMPARE(s.pageSetup.value("orientation"), QStringLiteral("landscape"));
        QCOMPARE(s.pageSetup.value("paperSize"), QStringLiteral("9"));
        QCOMPARE(s.pageSetup.value("fitToWidth"), QStringLiteral("1"));
        QCOMPARE(s.pageSetup.value("fitToHeight"), QStringLiteral("0"));
        QCOMPARE(s.margins.value("left"), QStringLiteral("0.4"));
        QCOMPARE(s.margins.value("top"), QStringLiteral("0.5"));
        QCOMPARE(s.margins.value("footer"), QStringLiteral("0.2"));
        // Columns count from 1 here. The first column and "Klijent" are wide, "Broj" has the
        // ordinary width.
        const QList<QPair<int, QString>> widths{{1, "32"}, {2, "32"}, {3, "23"}};
        QCOMPARE(s.colWidths, widths);
    }

    // Letters work like base 26 without a zero: after Z at 25 comes AA at 26. There are 26 + 26 *
    // 26 = 702 names of one or two letters, so index 701 is ZZ and 702 is the first with three.
    void columnLetters_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("letters");
        QTest::newRow("0") << 0 << "A";
        QTest::newRow("25") << 25 << "Z";
        QTest::newRow("26") << 26 << "AA";
        QTest::newRow("27") << 27 << "AB";
        QTest::newRow("701") << 701 << "ZZ";
        QTest::newRow("702") << 702 << "AAA";
    }
    void columnLetters() {
        QFETCH(int, index);
        QFETCH(QString, letters);
        QCOMPARE(detail::column(index), letters);
    }
};

ZD_REGISTER_TEST(TestReportXlsx)
#include "tst_report_xlsx.moc"
