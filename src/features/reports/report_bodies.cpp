#include "features/reports/report_bodies.h"

#include "core/app_context.h"
#include "features/reports/report_sections.h"
#include "features/reports/slots_final/export/report_export_button.h"
#include "l10n/app_localizations.h"
#include "platform/ui/placeholder_page.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace reports {

namespace {

QWidget *centredText(const QString &text, const QString &name) {
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *label = new QLabel(text);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    layout->addWidget(label);
    return page;
}

// Until a report's view is built: a page naming the view and the keys of what it would show.
QWidget *viewPlaceholder(core::AppContext &context, const QString &viewName, const QVariantMap &section) {
    const auto note = context.localizations()->isEnglish() ? platform::PlaceholderPage::NoteLanguage::English
                                                           : platform::PlaceholderPage::NoteLanguage::Bosnian;
    return new platform::PlaceholderPage(viewName, section.keys(), note);
}

QWidget *overviewBody(core::AppContext &context, const ReportKey &, const ReportsResponse &response) {
    const QVariantMap section = extractOverview(response);
    if (section.isEmpty())
        return centredText(context.localizations()->text(QStringLiteral("Podaci za pregled nisu dostupni."),
                                                         QStringLiteral("Overview data is not available.")),
                           QStringLiteral("reportNoData"));
    return viewPlaceholder(context, QStringLiteral("OverviewView"), section);
}

QWidget *reservationsBody(core::AppContext &context, const ReportKey &, const ReportsResponse &response) {
    const QVariantMap section = extractReservations(response);
    if (section.isEmpty())
        return centredText(context.localizations()->text(QStringLiteral("Podaci za rezervacije nisu dostupni."),
                                                         QStringLiteral("Reservations data is not available.")),
                           QStringLiteral("reportNoData"));
    return viewPlaceholder(context, QStringLiteral("ReservationsView"), section);
}

QWidget *reservationDetailsBody(core::AppContext &context, const ReportKey &, const ReportsResponse &response) {
    return viewPlaceholder(context, QStringLiteral("ReservationDetailsView"), extractReservationDetails(response));
}

QWidget *cancellationsBody(core::AppContext &context, const ReportKey &, const ReportsResponse &response) {
    return viewPlaceholder(context, QStringLiteral("ReportsCancellationsPage"), response);
}

QWidget *financeBody(core::AppContext &context, const ReportKey &, const ReportsResponse &response) {
    return viewPlaceholder(context, QStringLiteral("FinanceView"), response);
}

QWidget *employeesBody(core::AppContext &context, const ReportKey &, const ReportsResponse &response) {
    return viewPlaceholder(context, QStringLiteral("EmployeesView"), response);
}

QWidget *payrollBody(core::AppContext &context, const ReportKey &, const ReportsResponse &response) {
    return viewPlaceholder(context, QStringLiteral("PayrollView"), response);
}

QWidget *servicesBody(core::AppContext &context, const ReportKey &, const ReportsResponse &response) {
    return viewPlaceholder(context, QStringLiteral("ServicesView"), response);
}

QWidget *clientsBody(core::AppContext &context, const ReportKey &, const ReportsResponse &response) {
    return viewPlaceholder(context, QStringLiteral("ClientsView"), response);
}

QWidget *monthsBody(core::AppContext &context, const ReportKey &, const ReportsResponse &response) {
    return viewPlaceholder(context, QStringLiteral("MonthsView"), extractMonths(response).value_or(QVariantMap()));
}

}  // namespace

const QList<ReportBodyEntry> &reportBodyTable() {
    static const QList<ReportBodyEntry> table{
        {ReportType::overview, &overviewBody},
        {ReportType::reservations, &reservationsBody},
        {ReportType::reservationDetails, &reservationDetailsBody},
        {ReportType::cancellations, &cancellationsBody},
        {ReportType::finance, &financeBody},
        {ReportType::employees, &employeesBody},
        {ReportType::payroll, &payrollBody},
        {ReportType::services, &servicesBody},
        {ReportType::clients, &clientsBody},
        {ReportType::months, &monthsBody},
    };
    return table;
}

QWidget *bodyForType(core::AppContext &context, const ReportKey &key, const ReportsResponse &response) {
    for (const ReportBodyEntry &entry : reportBodyTable())
        if (entry.type == key.type) return entry.build(context, key, response);
    return viewPlaceholder(context, reportTypeName(key.type), response);
}

QWidget *reportExportAction(core::AppContext &context, const ReportKey &key, const QString &reportTitle,
                            const QString &storeName, const ReportsResponse &response) {
    return new ReportExportButton(context, key, reportTitle, storeName, QStringLiteral("Europe/Sarajevo"), response);
}

}  // namespace reports
