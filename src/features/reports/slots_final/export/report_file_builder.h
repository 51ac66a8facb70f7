#pragma once

#include "features/reports/slots_final/export/report_export_data.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace reports {

// Writes an export as file bytes: an XLSX workbook with one sheet per table, or an A4 landscape
// PDF. Pure and reentrant (no widget, file, setting or document), so that the export runs it in a
// worker thread; a failure is thrown as base::AppError.
class ReportFileBuilder {
public:
    static QByteArray xlsx(const ReportExportData &data);
    // `regularTtf` and `boldTtf` are TrueType files; both are embedded (as subsets).
    static QByteArray pdf(const ReportExportData &data, const QByteArray &regularTtf, const QByteArray &boldTtf);
};

namespace detail {
// Spreadsheet column letters of a 0-based index: 0 A, 25 Z, 26 AA, 701 ZZ, 702 AAA.
QString column(int index);
// The text without the characters XML 1.0 cannot hold (C0 controls but tab, line feed and
// carriage return; U+FFFE, U+FFFF; unpaired surrogates). The XML writer escapes the rest.
QString escape(const QString &text);
// One sheet name per table title: []:*?/\ become spaces, cut to 27; a name already taken
// (spreadsheet programs compare them without case) gets "_" and its 1-based position, and is
// tested again, at most 31 characters.
QStringList sheetNames(const QStringList &titles);
// The spreadsheet's text of a cell ("12", "12.0", the text, "" for an absent value).
QString cellText(const ReportExportCell &cell);
// The PDF's text of a cell ("12", "12.00", the text, "-" for an absent value).
QString pdfCellText(const ReportExportCell &cell);
// The PDF's sections: for each column group, the row chunks of at most 100 rows.
struct PdfSection {
    QList<int> columns;  // 0-based
    int firstRow = 0;
    int rowCount = 0;
};
QList<PdfSection> pdfSections(const ReportExportTable &table);
}  // namespace detail

}  // namespace reports
