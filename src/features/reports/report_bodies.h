#pragma once

// The details page's view of each report type, as one table: a report view plugs in by its own
// line in report_bodies.cpp. A builder gets the whole response and reads its own part of it
// (report_sections.h).

#include "features/reports/report_key.h"
#include "features/reports/reports_request.h"

#include <QtCore/QList>

class QWidget;

namespace core {
class AppContext;
}  // namespace core

namespace reports {

using ReportBodyBuilder = QWidget *(*)(core::AppContext &context, const ReportKey &key,
                                       const ReportsResponse &response);

struct ReportBodyEntry {
    ReportType type;
    ReportBodyBuilder build;
};

const QList<ReportBodyEntry> &reportBodyTable();

// The view for the key's type; a plain page naming the type when the table has no entry.
QWidget *bodyForType(core::AppContext &context, const ReportKey &key, const ReportsResponse &response);

// The details page's app bar action for exporting the report (ReportExportButton).
QWidget *reportExportAction(core::AppContext &context, const ReportKey &key, const QString &reportTitle,
                            const QString &storeName, const ReportsResponse &response);

}  // namespace reports
