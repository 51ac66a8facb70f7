#pragma once

// Reading exported files back: the workbook through minizip's unzip API and QXmlStreamReader,
// the PDF through the poppler tools.

#include "features/reports/slots_final/export/report_export_data.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <optional>

namespace testsupport {
class TestCloud;
class TestContext;
}  // namespace testsupport

namespace exporttest {

// The entries of a zip archive in their stored order.
QList<QPair<QString, QByteArray>> unzipEntries(const QByteArray &zip);

struct SheetCell {
    QString ref;
    QString style;
    QString type;  // "inlineStr" or "" for a value cell
    QString text;  // the inline string as read, or the v element's text
    bool hasFormula = false;
};

struct SheetRow {
    int height = 0;
    QList<SheetCell> cells;
};

// A worksheet part as read by QXmlStreamReader.
struct Sheet {
    QMap<int, SheetRow> rows;
    QString autoFilter;
    QStringList merges;
    QMap<QString, QString> pane, pageSetup, margins, sheetPr;
    QList<QPair<int, QString>> colWidths;  // column number, width
    QString error;                         // the reader's error, "" when well-formed
};
Sheet readSheet(const QByteArray &xml);

// The sheet names of the workbook part.
QStringList workbookSheetNames(const QByteArray &workbookXml);

// A poppler tool's standard output for a PDF given as bytes ("" when the tool failed).
QString poppler(const QString &tool, const QStringList &arguments, const QByteArray &pdf);

// A small export with the given tables, key March 2025.
reports::ReportExportData exportOf(QList<reports::ReportExportTable> tables,
                                   reports::ReportType type = reports::ReportType::finance);

// The seeded week of a salon (ReportSeed::smallWeek) on a TestCloud, its owner signed in: the
// report function's answers as the details page holds them.
class SeededWeek {
public:
    SeededWeek();
    ~SeededWeek();
    bool signedIn() const { return m_signedIn; }
    testsupport::TestContext &context() { return *m_ctx; }
    // The key of the seeded salon for a type (2 to 8 March 2025 unless given).
    static reports::ReportKey keyOf(reports::ReportType type, const QString &start = QStringLiteral("2025-03-02"),
                                    const QString &end = QStringLiteral("2025-03-08"));
    // The report function's answer through the desk's controller.
    QVariantMap run(const reports::ReportKey &key, const QStringList &sections,
                    const std::optional<QStringList> &months = std::nullopt);

private:
    std::unique_ptr<testsupport::TestCloud> m_cloud;
    std::unique_ptr<testsupport::TestContext> m_ctx;
    bool m_signedIn = false;
};

}  // namespace exporttest
