/*
 * Chooses and builds the widget that shows a report response. bodyForType() looks the key's type
 * up in a table of builder functions and calls the match, or falls back to a placeholder page.
 * Some builders cut their own section out of the response first, while others hand the whole
 * response to their page. The widgets are created without a parent, so whoever asks for one has to
 * put it into a layout or give it a parent.
 */
#include "features/reports/report_bodies.h"

#include "core/app_context.h"
#include "features/reports/report_sections.h"
#include "features/reports/slots_final/cancellations/reports_cancellations_page.h"
#include "features/reports/slots_final/clients/reports_clients_page.h"
#include "features/reports/slots_final/employees/reports_employees_page.h"
#include "features/reports/slots_final/export/report_export_button.h"
#include "features/reports/slots_final/finance/reports_finance_page.h"
#include "features/reports/slots_final/months/reports_months_page.h"
#include "features/reports/slots_final/overview/overview_report_view.h"
#include "features/reports/slots_final/payroll/reports_payroll_page.h"
#include "features/reports/slots_final/reservation_details/reservation_details_report_view.h"
#include "features/reports/slots_final/reservations/reservations_report_view.h"
#include "features/reports/slots_final/services/reports_services_page.h"
#include "l10n/app_localizations.h"
#include "platform/ui/placeholder_page.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace reports {

namespace {

// The name goes to the label, not to the page around it, so a lookup by object name finds the text
// itself. Plain text format keeps any markup in the text from being interpreted.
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
    // The note's language is settled when the page is built and does not follow a later change.
    const auto note = context.localizations()->isEnglish() ? platform::PlaceholderPage::NoteLanguage::English
                                                           : platform::PlaceholderPage::NoteLanguage::Bosnian;
    // Only the keys are passed on, not the values. bodyForType() gives the whole response as the
    // section, so the page then lists the response's top-level keys.
    return new platform::PlaceholderPage(viewName, section.keys(), note);
}

// Two cases end in the same message: the response has no overview section, or it has one that
// cannot be read as a model. The view is built only from a complete model, so it needs no empty
// state for these cases.
QWidget *overviewBody(core::AppContext &context, const ReportKey &, const ReportsResponse &response) {
    const QVariantMap section = extractOverview(response);
    if (section.isEmpty())
        return centredText(context.localizations()->text(QStringLiteral("Podaci za pregled nisu dostupni."),
                                                         QStringLiteral("Overview data is not available.")),
                           QStringLiteral("reportNoData"));
    // The result may hold no model, so it must be tested before it is dereferenced for the view.
    const auto model = OverviewModel::fromAny(section);
    if (!model)
        return centredText(context.localizations()->text(QStringLiteral("Podaci za pregled nisu dostupni."),
                                                         QStringLiteral("Overview data is not available.")),
                           QStringLiteral("reportNoData"));
    return new OverviewReportView(context, *model);
}

// Works like overviewBody(): a missing section and an unreadable one both give the "not available"
// text under the same object name, reportNoData.
QWidget *reservationsBody(core::AppContext &context, const ReportKey &, const ReportsResponse &response) {
    const QVariantMap section = extractReservations(response);
    if (section.isEmpty())
        return centredText(context.localizations()->text(QStringLiteral("Podaci za rezervacije nisu dostupni."),
                                                         QStringLiteral("Reservations data is not available.")),
                           QStringLiteral("reportNoData"));
    const auto model = ReservationsModel::fromAny(section);
    if (!model)
        return centredText(context.localizations()->text(QStringLiteral("Podaci za rezervacije nisu dostupni."),
                                                         QStringLiteral("Reservations data is not available.")),
                           QStringLiteral("reportNoData"));
    return new ReservationsReportView(context, *model);
}

// Unlike the two builders above, this one has no message of its own. Whatever fromAny() makes of
// the section goes to the view, also when the section is empty.
QWidget *reservationDetailsBody(core::AppContext &context, const ReportKey &, const ReportsResponse &response) {
    return new ReservationDetailsReportView(context,
                                            ReservationDetailsReport::fromAny(extractReservationDetails(response)));
}

// This page and those for finance, employees, payroll, services and clients take the whole
// response, so finding their section and dealing with a missing one is left to them.
QWidget *cancellationsBody(core::AppContext &context, const ReportKey &, const ReportsResponse &response) {
    return new ReportsCancellationsPage(context, response);
}

QWidget *financeBody(core::AppContext &context, const ReportKey &, const ReportsResponse &response) {
    return new ReportsFinancePage(context, response);
}

QWidget *employeesBody(core::AppContext &context, const ReportKey &, const ReportsResponse &response) {
    return new ReportsEmployeesPage(context, response);
}

QWidget *payrollBody(core::AppContext &context, const ReportKey &, const ReportsResponse &response) {
    return new ReportsPayrollPage(context, response);
}

QWidget *servicesBody(core::AppContext &context, const ReportKey &, const ReportsResponse &response) {
    return new ReportsServicesPage(context, response);
}

QWidget *clientsBody(core::AppContext &context, const ReportKey &, const ReportsResponse &response) {
    return new ReportsClientsPage(context, response);
}

// Only the extracted months section is handed over, so this page cannot see the rest of the
// response.
QWidget *monthsBody(core::AppContext &context, const ReportKey &, const ReportsResponse &response) {
    return new ReportsMonthsPage(context, extractMonths(response));
}

}  // namespace

// The table is built on the first call and shared afterwards, so the reference stays valid. All
// builders have the same signature, including the key they do not read, because one function
// pointer type has to fit them all. A new report type needs its line here, or it gets the
// placeholder.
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
    // The first match wins, so a second line for the same type would have no effect. The order of
    // the lines does not matter otherwise.
    for (const ReportBodyEntry &entry : reportBodyTable())
        if (entry.type == key.type) return entry.build(context, key, response);
    return viewPlaceholder(context, reportTypeName(key.type), response);
}

// Hands the export button everything it works with, including a fixed time zone name that does not
// depend on the device's own zone.
QWidget *reportExportAction(core::AppContext &context, const ReportKey &key, const QString &reportTitle,
                            const QString &storeName, const ReportsResponse &response) {
    return new ReportExportButton(context, key, reportTitle, storeName, QStringLiteral("Europe/Sarajevo"), response);
}

}  // namespace reports
