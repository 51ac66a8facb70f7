// The PDF of an export read back with the poppler tools: pages, size, information, fonts and
// the texts of heads, feet, sections and cells.

#include "report_export_files.h"

#include "features/reports/slots_final/export/report_export_fonts.h"
#include "features/reports/slots_final/export/report_file_builder.h"
#include "shared/base/app_error.h"
#include "support/test_main.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>
#include <QtTest/QTest>

using namespace reports;
using namespace exporttest;

namespace {

// The fonts sit in a local static, so they are loaded on the first call and shared by the tests
// that build through here. Both faces go in with each document, regular before bold.
QByteArray pdfOf(const ReportExportData &data) {
    static const ReportExportFonts fonts = ReportExportFonts::load();
    return ReportFileBuilder::pdf(data, fonts.regular, fonts.bold);
}

// Takes the number after "Pages:" in the pdfinfo output. Without such a line the capture is empty
// and toInt gives 0, so the caller's comparison fails instead of the helper.
int pageCount(const QByteArray &pdf) {
    static const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
    return pages.match(poppler("pdfinfo", {}, pdf)).captured(1).toInt();
}

// One text per page. pdftotext ends a page with a form feed, so the split leaves an empty piece
// after the last one; it is dropped to make the list as long as the document. The -layout option
// keeps the cells of a table row on one text line, which the patterns that join neighbouring cells
// with \s+ need.
QStringList pageTexts(const QByteArray &pdf) {
    QStringList pages = poppler("pdftotext", {"-layout"}, pdf).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
    return pages;
}

// Eleven columns, so that the table has to be split by columns, and as many rows as the caller
// wants. The cells mix texts, integers and one real number. Days run from 01 to 28 and start
// again, padded to two digits: row 30 gives 30 % 28 + 1 = 3, written 2025-03-03.
ReportExportTable wideTable(int rows) {
    ReportExportTable t;
    t.title = QStringLiteral("Klijenti zaposlenih");
    t.headers = QStringList{"Zaposleni",  "Klijent",  "Email",  "Ukupno", "Završeno",          "Otkazano",
                            "Nije došao", "Odbijeno", "Prihod", "Plata",  "Posljednja posjeta"};
    for (int i = 0; i < rows; ++i)
        t.rows << ReportExportRow{QString("Radnik %1").arg(i),
                                  QString("Klijent %1").arg(i),
                                  QString("k%1@x.ba").arg(i),
                                  qint64(i),
                                  qint64(1),
                                  qint64(0),
                                  qint64(0),
                                  qint64(0),
                                  10.5,
                                  qint64(3),
                                  QString("2025-03-%1").arg(i % 28 + 1, 2, 10, QChar('0'))};
    return t;
}

}  // namespace

// The tests build a PDF in memory and let the poppler tools read it, so they check what a reader
// of the file gets and not the builder's inner state. sectionsOfAWideTable also looks at the split
// into sections before any page is drawn.
class TestReportPdf : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this slot first and skips the others when it fails, so a machine without the
    // tools reports one clear cause instead of a row of empty outputs.
    void initTestCase() {
        QVERIFY2(!QStandardPaths::findExecutable("pdfinfo").isEmpty(), "poppler-utils is missing (scripts/deps)");
    }

    // Page size, information, both faces embedded.
    void documentInformationAndFonts() {
        const QByteArray pdf =
            pdfOf(exportOf({{"Sažetak", {"Pokazatel", "Vrijednost"}, {{QString("Ukupan prihod"), 12.5}}}}));
        const QString info = poppler("pdfinfo", {}, pdf);
        QVERIFY2(info.contains(QRegularExpression("Title:\\s+Finansije\\n")), qPrintable(info));
        QVERIFY2(info.contains(QRegularExpression("Creator:\\s+Zentavo\\n")), qPrintable(info));
        // A4 landscape (the writer gives page sizes in whole points: 842 x 595).
        QVERIFY2(info.contains(QRegularExpression("Page size:\\s+842 x 595 pts \\(A4\\)")), qPrintable(info));
        // The time differs in every run, so the check asks just for some value after the label.
        QVERIFY(info.contains(QRegularExpression("CreationDate:\\s+\\S")));
        // The XMP metadata is a second place for the creator, apart from the information
        // dictionary read above, so it is checked on its own.
        const QString meta = poppler("pdfinfo", {"-meta"}, pdf);
        QVERIFY2(meta.contains(QRegularExpression("<dc:creator>\\s*<rdf:Seq>\\s*<rdf:li>Zentavo</rdf:li>")),
                 qPrintable(meta));
        const QString fonts = poppler("pdffonts", {}, pdf);
        // Keeps the font rows and drops the heading lines of the pdffonts table, which don't
        // contain the family name.
        const QStringList lines = fonts.split('\n').filter("Roboto");
        QStringList faces;
        for (const QString &line : lines) {
            const QStringList cols = line.simplified().split(' ');
            // An embedded subset carries a tag before its name, as in ABCDEF+Roboto-Bold. Taking
            // the part after the last plus gives Roboto-Bold, and a name without a tag stays
            // whole.
            faces << cols.first().section('+', -1);
            QVERIFY2(line.contains(QRegularExpression("Identity-H\\s+yes\\b")), qPrintable(fonts));  // embedded
        }
        // Subsets: the two faces as files are some 600 KB together.
        QVERIFY2(pdf.size() < 60000, qPrintable(QString::number(pdf.size())));
        // Neither the order of the fonts nor one entry per face is part of the check, so the names
        // are sorted and made unique before the comparison.
        faces.sort();
        faces.removeDuplicates();
        QCOMPARE(faces, QStringList({"Roboto-Bold", "Roboto-Regular"}));
    }

    // Heads and feet on every page, the table head repeated, cell texts.
    void pagesOfALongTable() {
        ReportExportTable t{"Prihod po danima", {"Datum", "Ukupno", "Završeno", "Napomena"}, {}};
        // A hundred rows are enough to run over the first page. The last column gets a default
        // cell to show how a missing value is printed.
        for (int i = 0; i < 100; ++i)
            t.rows << ReportExportRow{QString("2025-03-%1").arg(i % 28 + 1, 2, 10, QChar('0')), 12.0, qint64(12),
                                      ReportExportCell()};
        const ReportExportData data = exportOf({t, {"Prodaja magacina", {"Artikal", "Količina"}, {}}});
        const QByteArray pdf = pdfOf(data);
        const QStringList pages = pageTexts(pdf);
        const int n = pageCount(pdf);
        // A lower bound, since the exact number depends on row heights: at least two pages for the
        // hundred rows and one for the empty table.
        QVERIFY(n >= 3);
        // Also guards the loops below: a failed QCOMPARE leaves the test, so pages[i] is not read
        // past the end of the list.
        QCOMPARE(pages.size(), n);
        for (int i = 0; i < n; ++i) {
            const QString &page = pages[i];
            QVERIFY2(page.contains("Zentavo | Finansije"), qPrintable(page));
            QVERIFY(page.contains(QRegularExpression("2025-03-01 - 2025-03-31\\s+\\|\\s+Europe/Sarajevo")));
            QVERIFY(page.contains("Poslovnica: Salon Ruža"));
            // The page number has to be the last thing on the page, such as "1 / 3". The \b keeps
            // page 11 from passing as page 1.
            QVERIFY2(page.contains(QRegularExpression(QStringLiteral("\\b%1\\s*/\\s*%2\\s*$").arg(i + 1).arg(n))),
                     qPrintable(page));
        }
        // Stops before the last page, which belongs to the empty table and has no table head.
        for (int i = 0; i < n - 1; ++i)
            QVERIFY2(pages[i].contains(QRegularExpression("Datum\\s+Ukupno\\s+Završeno\\s+Napomena")),
                     qPrintable(pages[i]));
        QVERIFY(pages[0].contains("Prihod po danima"));
        // A section's title stands on its first page; a continued page repeats the column heads
        // but not the title.
        QVERIFY(!pages[1].contains("Prihod po danima"));
        // One row shows three cell forms: the real 12.0 as 12.00, the integer 12 as 12, and the
        // missing value as a dash.
        QVERIFY2(pages[0].contains(QRegularExpression("2025-03-01\\s+12\\.00\\s+12\\s+-")), qPrintable(pages[0]));
        // The empty table: its own page, the no-data line instead of a table.
        QVERIFY(pages.last().contains("Prodaja magacina"));
        QVERIFY(pages.last().contains("Nema podataka za odabrani period."));
        QVERIFY(!pages.last().contains("Artikal"));
        // The note belongs to the cancellations report, and this export is of another type.
        // cancellationsNoteAfterEverySection checks the opposite case.
        QVERIFY(!pages.join("").contains("Vrijednost otkazanih termina nije ostvareni prihod."));
    }

    // Eleven headers and 250 rows: two column groups of three row chunks, each on its own page.
    void sectionsOfAWideTable() {
        const ReportExportTable t = wideTable(250);
        const QList<detail::PdfSection> sections = detail::pdfSections(t);
        // The order is all row chunks of the first column group, then those of the second: indexes
        // 0 to 2 and 3 to 5.
        QCOMPARE(sections.size(), 6);
        QCOMPARE(sections[0].columns, QList<int>({0, 1, 2, 3, 4, 5, 6}));
        // Columns 0 and 1 are repeated in the second group, so that its rows can still be told
        // apart; 7 columns and 4 new ones make the eleven.
        QCOMPARE(sections[3].columns, QList<int>({0, 1, 7, 8, 9, 10}));
        // The third chunk takes what is left: rows 200 to 249, which is 50 of the 250.
        QCOMPARE(sections[2].firstRow, 200);
        QCOMPARE(sections[2].rowCount, 50);
        const QStringList pages = pageTexts(pdfOf(exportOf({t})));
        QCOMPARE(pages.filter("Klijenti zaposlenih").size(), 6);
        // The last header is in the second column group and "Email" is in the first, so a page
        // with both would mean that the groups had been mixed.
        const QStringList second = pages.filter("Posljednja posjeta");
        QVERIFY(!second.isEmpty());
        for (const QString &page : second) QVERIFY(!page.contains("Email"));
    }

    // Two tables give two pages, and the note must be on both. simplified() turns line breaks and
    // layout spacing into single blanks, so the check doesn't depend on where the sentence wraps.
    void cancellationsNoteAfterEverySection() {
        const ReportExportData data =
            exportOf({{"Razlozi", {"Razlog", "Broj"}, {{QString("Otkazao klijent"), qint64(2)}}},
                      {"Dnevni razlozi", {"Datum"}, {{QString("2025-03-03")}}}},
                     ReportType::cancellations);
        const QStringList pages = pageTexts(pdfOf(data));
        QCOMPARE(pages.size(), 2);
        for (const QString &page : pages)
            QVERIFY2(page.simplified().contains("Vrijednost otkazanih termina nije ostvareni prihod. Nedolasci su "
                                                "uključeni u ukupni zbir."),
                     qPrintable(page));
    }

    // A cell too long for one page is cut there with an ellipsis instead of failing.
    void rowTallerThanThePage() {
        QString words;
        for (int i = 0; i < 3000; ++i) words += QStringLiteral("riječ%1 ").arg(i);
        const ReportExportData data = exportOf(
            {{"Napomene", {"Klijent", "Napomena"}, {{QString("Amra"), words}, {QString("Belma"), QString("kratko")}}}});
        const QByteArray pdf = pdfOf(data);
        const QStringList pages = pageTexts(pdf);
        // Two pages, one for each row: the rest of the long text is dropped and not carried on to
        // further pages. That is also why the last word, riječ2999, is nowhere, while the row
        // after it still gets printed.
        QCOMPARE(pages.size(), 2);
        QVERIFY(pages[0].contains(QChar(0x2026)));
        QVERIFY(!pages.join("").contains("riječ2999"));
        QVERIFY(pages[1].contains("Belma"));
    }

    // In a worker thread as the export runs it.
    void buildsInAWorkerThread() {
        // The fonts are loaded in the test's thread before the worker starts, so that just the
        // building of the PDF runs there.
        const ReportExportFonts fonts = ReportExportFonts::load();
        const ReportExportData data = exportOf({wideTable(12)});
        QFuture<QByteArray> future = QtConcurrent::run(&ReportFileBuilder::pdf, data, fonts.regular, fonts.bold);
        // Waits for the worker to finish before the bytes are read.
        const QByteArray pdf = future.result();
        // Twelve rows fit one chunk, so the two column groups give two pages.
        QCOMPARE(pageCount(pdf), 2);
    }

    // One face is empty and the other is a single byte. The builder has to report this as an
    // AppError and not return a document without usable fonts.
    void fontsThatAreNoFonts() {
        const ReportExportData data = exportOf({{"Sažetak", {"Podaci"}, {}}});
        QVERIFY_THROWS_EXCEPTION(base::AppError, ReportFileBuilder::pdf(data, QByteArray(), QByteArray("x")));
    }
};

ZD_REGISTER_TEST(TestReportPdf)
#include "tst_report_pdf.moc"
