#pragma once

#include "features/reports/report_key.h"
#include "features/reports/slots_final/export/report_export_data.h"

#include <QtCore/QVariantMap>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

class QStackedLayout;

namespace core {
class AppContext;
}
namespace platform {
class CircularProgress;
class PopupMenuButton;
}  // namespace platform

namespace reports {

enum class ReportExportFormat { pdf, excel };

// The export action in the app bar of a report's details page: a menu of the two formats, then
// the save dialog, the file built in a worker thread, written, and a snack bar with the outcome.
class ReportExportButton : public QWidget {
    Q_OBJECT
public:
    ReportExportButton(core::AppContext &ctx, ReportKey reportKey, QString title, QString locationName,
                       QString timezone, QVariantMap raw, QWidget *parent = nullptr);

    bool isBusy() const { return m_busy; }

    // One export in the given format; does nothing while another runs. Ends when the export has
    // ended in any way (saved, cancelled, failed, or the button gone).
    QCoro::Task<> exportReport(ReportExportFormat format);

signals:
    void busyChanged(bool busy);

private:
    void setBusy(bool busy);

    core::AppContext &m_ctx;
    ReportKey m_reportKey;
    QString m_title;
    QString m_locationName;
    QString m_timezone;
    QVariantMap m_raw;
    bool m_busy = false;
    QStackedLayout *m_stack;
    platform::PopupMenuButton *m_menu;
    platform::CircularProgress *m_progress;
};

namespace detail {
// What the worker runs for a PDF.
QByteArray buildPdf(const ReportExportData &data, const QByteArray &regularTtf, const QByteArray &boldTtf);
}  // namespace detail

}  // namespace reports
