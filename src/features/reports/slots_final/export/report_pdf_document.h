#pragma once

#include "features/reports/slots_final/export/report_export_data.h"

#include <QtCore/QByteArray>

namespace reports::detail {

// The PDF of an export: every page laid out first, then painted, so that each footer knows the
// number of pages. Runs on any thread (the fonts are registered from their bytes).
class ReportPdfDocument {
public:
    ReportPdfDocument(const ReportExportData &data, QByteArray regularTtf, QByteArray boldTtf);
    QByteArray render();

private:
    const ReportExportData &m_data;
    QByteArray m_regularTtf;
    QByteArray m_boldTtf;
};

}  // namespace reports::detail
