/*
 * Shows an export menu and runs one export at a time as a coroutine. A menu choice starts
 * exportReport, which turns the raw response into tables, asks for a path, builds the bytes in a
 * worker and then writes them. The worker gets copies and returns either bytes or a caught
 * exception, so it needs nothing from the widget. The busy flag picks the visible page of the
 * stack and turns away a second export. After each wait the coroutine checks that the button still
 * exists before going on.
 */
#include "features/reports/slots_final/export/report_export_button.h"

#include "core/app_context.h"
#include "features/reports/slots_final/export/report_export_fonts.h"
#include "features/reports/slots_final/export/report_file_builder.h"
#include "platform/desktop/file_dialogs.h"
#include "platform/tasks/task_failures.h"
#include "platform/ui/controls.h"
#include "platform/ui/icon.h"
#include "platform/ui/popup_menu_button.h"
#include "platform/ui/snackbar.h"
#include "shared/base/app_error.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QDebug>
#include <QtCore/QSaveFile>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedLayout>

#include <QCoro/QCoroFuture>

namespace reports {

namespace {

const QString kSavedPrefix = QStringLiteral("Izvještaj je spremljen: ");
const QString kFailed = QStringLiteral("Izvoz nije uspio. Provjeri pristup odabranoj lokaciji i pokušaj ponovo.");
constexpr int kFailedSnackMs = 4000;

struct FormatInfo {
    QString extension;
    QString typeLabel;
};

// A format other than PDF gets the Excel values. The extension ends the suggested file name and is
// also the one given to the dialog.
FormatInfo infoOf(ReportExportFormat format) {
    if (format == ReportExportFormat::pdf) return {QStringLiteral("pdf"), QStringLiteral("PDF")};
    return {QStringLiteral("xlsx"), QStringLiteral("Excel")};
}

// Carries one outcome out of the worker: error stays null on success, and when it is set, bytes is
// left empty.
struct BytesOrError {
    QByteArray bytes;
    std::exception_ptr error;
};

// The worker's body: plain values in, the file's bytes (or what went wrong) out.
BytesOrError buildCaught(ReportExportFormat format, ReportExportData data, ReportExportFonts fonts) {
    BytesOrError out;
    try {
        out.bytes = format == ReportExportFormat::pdf ? detail::buildPdf(data, fonts.regular, fonts.bold)
                                                      : ReportFileBuilder::xlsx(data);
    } catch (...) {
        // Kept for exportReport to rethrow, where the step text and the snack bar are at hand.
        out.error = std::current_exception();
    }
    return out;
}

// The chosen file is replaced only once the new one is complete.
void writeFile(const QString &path, const QByteArray &bytes) {
    QSaveFile file(path);
    // The checks run in order: open, a write of the full length, then commit, which puts the new
    // file in place. A failure before commit leaves an existing file as it was, because QSaveFile
    // writes to a temporary one.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw base::AppError(QStringLiteral("%1: %2").arg(path, file.errorString()));
}

}  // namespace

namespace detail {

QByteArray buildPdf(const ReportExportData &data, const QByteArray &regularTtf, const QByteArray &boldTtf) {
    return ReportFileBuilder::pdf(data, regularTtf, boldTtf);
}

}  // namespace detail

ReportExportButton::ReportExportButton(core::AppContext &ctx, ReportKey reportKey, QString title, QString locationName,
                                       QString timezone, QVariantMap raw, QWidget *parent)
    : QWidget(parent),
      m_ctx(ctx),
      m_reportKey(std::move(reportKey)),
      m_title(std::move(title)),
      m_locationName(std::move(locationName)),
      m_timezone(std::move(timezone)),
      m_raw(std::move(raw)) {
    setObjectName(QStringLiteral("reportExportButton"));
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);

    m_menu = new platform::PopupMenuButton;
    m_menu->setObjectName(QStringLiteral("reportExportMenu"));
    m_menu->setToolTip(QStringLiteral("Izvoz izvještaja"));
    auto *face = new QWidget;
    // Mouse events skip the face and its children and go to the menu button beneath.
    face->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *row = new QHBoxLayout(face);
    row->setContentsMargins(8, 4, 10, 4);
    row->setSpacing(6);
    row->addWidget(new platform::Icon(QStringLiteral("download"), 20));
    auto *label = new QLabel(QStringLiteral("Izvoz"));
    label->setObjectName(QStringLiteral("reportExportLabel"));
    row->addWidget(label);
    m_menu->setFace(face);
    platform::PopupMenuButton::Item pdf;
    // The enum travels as an int, and the selected handler casts it back to ReportExportFormat.
    pdf.value = int(ReportExportFormat::pdf);
    pdf.text = QStringLiteral("PDF (.pdf)");
    pdf.icon = QStringLiteral("picture_as_pdf");
    pdf.objectName = QStringLiteral("reportExportPdf");
    platform::PopupMenuButton::Item excel;
    excel.value = int(ReportExportFormat::excel);
    excel.text = QStringLiteral("Excel (.xlsx)");
    excel.icon = QStringLiteral("table_chart");
    excel.objectName = QStringLiteral("reportExportExcel");
    m_menu->setItems({pdf, excel});
    connect(m_menu, &platform::PopupMenuButton::selected, this, [this](const QVariant &value) {
        platform::startDetached(exportReport(ReportExportFormat(value.toInt())), QStringLiteral("Report export"));
    });
    // Added first, so this is index 0 and the busy page below is index 1; setBusy relies on that
    // order.
    m_stack->addWidget(m_menu);

    auto *busy = new QWidget;
    auto *busyRow = new QHBoxLayout(busy);
    busyRow->setContentsMargins(8, 4, 8, 4);
    m_progress = new platform::CircularProgress(20);
    m_progress->setObjectName(QStringLiteral("reportExportProgress"));
    m_progress->setAccessibleName(QStringLiteral("Priprema izvještaja"));
    busyRow->addWidget(m_progress, 0, Qt::AlignCenter);
    m_stack->addWidget(busy);
}

void ReportExportButton::setBusy(bool busy) {
    // Keeps busyChanged to real changes, so listeners get no repeats.
    if (m_busy == busy) return;
    m_busy = busy;
    m_stack->setCurrentIndex(busy ? 1 : 0);
    emit busyChanged(busy);
}

QCoro::Task<> ReportExportButton::exportReport(ReportExportFormat format) {
    if (m_busy) co_return;
    setBusy(true);
    // The button can be destroyed during a co_await. This pointer then turns null, and no member
    // may be touched from there on.
    QPointer<ReportExportButton> self(this);
    QString step = QStringLiteral("building the export data");
    try {
        const ReportExportData data = ReportExportData::fromRaw(m_title, m_locationName, m_reportKey, m_raw);
        const FormatInfo info = infoOf(format);
        const QString suggested = data.filename() + QLatin1Char('.') + info.extension;
        const QStringList extensions{info.extension};
        step = QStringLiteral("choosing where to save");
        auto choosing = platform::FileDialogs::instance().saveLocation(this, suggested, info.typeLabel, extensions);
        const std::optional<QString> path = co_await std::move(choosing);
        if (!self) co_return;
        // No path means the dialog was cancelled: the menu comes back without a message.
        if (!path) {
            setBusy(false);
            co_return;
        }
        ReportExportFonts fonts;
        // Only the PDF builder takes fonts; for Excel they stay empty and are not read.
        if (format == ReportExportFormat::pdf) {
            step = QStringLiteral("loading the fonts");
            fonts = ReportExportFonts::load();
        }
        step = QStringLiteral("building the file");
        // QtConcurrent::run copies its arguments, so the worker shares no locals with this
        // coroutine.
        QFuture<BytesOrError> work = QtConcurrent::run(&buildCaught, format, data, fonts);
        const BytesOrError built = co_await work;
        // With the button gone, the built bytes are dropped and no file is written.
        if (!self) co_return;
        if (built.error) std::rethrow_exception(built.error);
        step = QStringLiteral("writing the file");
        writeFile(*path, built.bytes);
        platform::Snackbar::show(this, kSavedPrefix + *path);
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Report export failed: ") + base::AppError::textOf(e) +
                                  QStringLiteral("\n(while ") + step + QLatin1Char(')');
        if (self) platform::Snackbar::show(this, kFailed, kFailedSnackMs);
    }
    if (self) setBusy(false);
}

}  // namespace reports
