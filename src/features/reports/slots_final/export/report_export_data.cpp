/*
 * Turns a raw report response into titled tables of typed cells that the file writers can use
 * without knowing the report models. fromRaw picks the section for the report type, and addTables
 * hands it to the matching builder, which parses it with that report's model and adds its tables
 * to a shared Tables collector. The collector then drops empty tables and makes sure that at least
 * one remains. Nested model data is flattened, so child rows repeat the name or day they belong
 * to. In each table the cells of a row must follow the order of its headers, since nothing here
 * checks that they match.
 */
#include "features/reports/slots_final/export/report_export_data.h"

#include "features/reports/slots_final/cancellations/cancellation_models.h"
#include "features/reports/slots_final/clients/clients_models.h"
#include "features/reports/slots_final/employees/employees_models.h"
#include "features/reports/slots_final/finance/finance_models.h"
#include "features/reports/slots_final/months/months_models.h"
#include "features/reports/slots_final/overview/overview_models.h"
#include "features/reports/slots_final/payroll/payroll_models.h"
#include "features/reports/slots_final/reservation_details/reservation_details_models.h"
#include "features/reports/slots_final/reservations/reservations_models.h"
#include "features/reports/slots_final/services/services_models.h"

#include <algorithm>
#include <tuple>

namespace reports {

namespace {

// The section a model reads: the response's value under the report's type name when that is a
// map, otherwise the whole response.
QVariantMap sectionOf(const QVariantMap &raw, ReportType type) {
    // A missing key gives an invalid QVariant, which matches neither type below and so falls
    // through to the whole response.
    const QVariant value = raw.value(reportTypeName(type));
    if (value.typeId() == QMetaType::QVariantMap) return value.toMap();
    // The builders take a QVariantMap, so a hash is copied over entry by entry.
    if (value.typeId() == QMetaType::QVariantHash) {
        QVariantMap copy;
        const QVariantHash hash = value.toHash();
        for (auto it = hash.cbegin(); it != hash.cend(); ++it) copy.insert(it.key(), it.value());
        return copy;
    }
    return raw;
}

// Collects tables in the order they are added, which is the order they are exported in. Builders
// may add empty tables freely, because tidied decides which of them stay.
class Tables {
public:
    void add(const QString &title, const QStringList &headers, QList<ReportExportRow> rows) {
        m_tables.append({title, headers, std::move(rows)});
    }

    // Empty tables go when another has rows; else only the first stays; never none.
    QList<ReportExportTable> tidied() const {
        // Works on a copy, so the collected tables stay unchanged.
        QList<ReportExportTable> tables = m_tables;
        const bool anyRows =
            std::any_of(tables.cbegin(), tables.cend(), [](const auto &t) { return !t.rows.isEmpty(); });
        // With 0, 4 and 0 rows only the middle table is left. With 0 and 0 rows the first one
        // stays, so the export still shows its headers.
        if (anyRows) tables.removeIf([](const ReportExportTable &t) { return t.rows.isEmpty(); });
        else if (tables.size() > 1) tables = tables.mid(0, 1);
        if (tables.isEmpty()) tables.append({QStringLiteral("Sažetak"), {QStringLiteral("Podaci")}, {}});
        return tables;
    }

private:
    QList<ReportExportTable> m_tables;
};

using Cell = ReportExportCell;

// These three fix the kind of a cell by name: num widens to qint64 and real to double, so the kind
// does not depend on the exact numeric type of a model field.
Cell num(qint64 v) { return Cell(v); }
Cell real(double v) { return Cell(v); }
Cell text(const QString &v) { return Cell(v); }

// A model value of the kind it holds: an integer stays an integer, a real a real.
Cell kindOf(const QVariant &v) {
    // An absent or null value becomes an empty cell rather than 0 or empty text. Types not listed,
    // such as a bool, are exported as their text.
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::Long: return Cell(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: return Cell(v.toDouble());
    case QMetaType::QString: return Cell(v.toString());
    case QMetaType::UnknownType:
    case QMetaType::Nullptr: return Cell();
    default: return Cell(v.toString());
    }
}

// Money as a real number whatever kind the answer gave it (a whole 12 is 12.0), so that both
// writers show it with its cents beside the amounts that have them; the model keeps the kind.
Cell money(const QVariant &v) {
    // Only numbers are turned into doubles. Everything else goes through kindOf, so a missing
    // amount stays an empty cell and does not appear as 0.0, and an amount given as text stays
    // text.
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::Double:
    case QMetaType::Float: return Cell(v.toDouble());
    default: return kindOf(v);
    }
}

// The five status headings in the order total, done, cancelled, no-show, denied. Rows placed under
// them must list their counts in the same order; changing it here means changing the reservations,
// employees, clients and months builders too. Tables without a total column spell out their
// headings instead.
const QStringList &statusColumns() {
    static const QStringList columns{QStringLiteral("Ukupno"), QStringLiteral("Završeno"), QStringLiteral("Otkazano"),
                                     QStringLiteral("Nije došao"), QStringLiteral("Odbijeno")};
    return columns;
}

// Title and headers shared by the summary tables, whose rows are a label and one value.
const QString kSummary = QStringLiteral("Sažetak");
const QStringList kSummaryHeaders{QStringLiteral("Pokazatel"), QStringLiteral("Vrijednost")};

// Serves employees, services and warehouse items alike, because all three rankings use TopRow. The
// caller supplies the headings for name, count and amount.
QList<ReportExportRow> topRows(const QList<TopRow> &rows) {
    QList<ReportExportRow> out;
    for (const TopRow &r : rows) out.append({text(r.name), num(r.count), real(r.amount)});
    return out;
}

void addOverview(Tables &t, const QVariantMap &s) {
    const std::optional<OverviewModel> m = OverviewModel::fromAny(s);
    // Without a model no table is added, and tidied puts in its placeholder.
    if (!m) return;
    // The success rate is held as a fraction and exported as a percentage, so 0.85 becomes 85. A
    // rate that is not set is exported as 0. These fixed rows also mean the summary is never
    // empty, so tidied keeps it and drops the rankings that have no rows.
    t.add(kSummary, kSummaryHeaders,
          {{text(QStringLiteral("Ukupno rezervacija")), num(m->totalReservations)},
           {text(QStringLiteral("Završeno")), num(m->done)},
           {text(QStringLiteral("Otkazano")), num(m->cancelled)},
           {text(QStringLiteral("Nije došao")), num(m->noShow)},
           {text(QStringLiteral("Odbijeno")), num(m->denied)},
           {text(QStringLiteral("Ukupan prihod")), real(m->revenueDone)},
           {text(QStringLiteral("Prihod od usluga")), real(m->revenueDoneReservations)},
           {text(QStringLiteral("Prihod od magacina")), real(m->revenueDoneWarehouse)},
           {text(QStringLiteral("Prodana količina")), num(m->soldItemsQuantity)},
           {text(QStringLiteral("Uspješnost (%)")), real(m->successRate.value_or(0) * 100)}});
    // The rankings keep the order the model gives them; nothing is sorted here.
    t.add(QStringLiteral("Najbolji zaposleni"),
          {QStringLiteral("Zaposleni"), QStringLiteral("Završeno"), QStringLiteral("Prihod")},
          topRows(m->topEmployees));
    t.add(QStringLiteral("Najtraženije usluge"),
          {QStringLiteral("Usluga"), QStringLiteral("Količina"), QStringLiteral("Prihod")}, topRows(m->topServices));
    t.add(QStringLiteral("Prodaja magacina"),
          {QStringLiteral("Artikal"), QStringLiteral("Količina"), QStringLiteral("Prihod")},
          topRows(m->topWarehouseItems));
}

// Builds a summary, then one table each for days, hours of the week and problem days. As in
// addOverview, a section that gives no model adds nothing.
void addReservations(Tables &t, const QVariantMap &s) {
    const std::optional<ReservationsModel> m = ReservationsModel::fromAny(s);
    if (!m) return;
    // The counts come from methods of the model while the two durations are read from its fields.
    // The average is exported as a real number and the median as an integer.
    t.add(kSummary, kSummaryHeaders,
          {{text(QStringLiteral("Ukupno")), num(m->total())},
           {text(QStringLiteral("Završeno")), num(m->done())},
           {text(QStringLiteral("Otkazano")), num(m->cancelled())},
           {text(QStringLiteral("Nije došao")), num(m->noShow())},
           {text(QStringLiteral("Odbijeno")), num(m->denied())},
           {text(QStringLiteral("Prosječno trajanje (min)")), real(m->duration.avgMin)},
           {text(QStringLiteral("Medijan trajanja (min)")), num(m->duration.medianMin)}});
    // Six cells a row: the date, then the five counts in the order of statusColumns.
    QList<ReportExportRow> days;
    for (const DayTrendRow &r : m->trendByDay)
        days.append({text(r.day), num(r.total), num(r.done), num(r.cancelled), num(r.noShow), num(r.denied)});
    t.add(QStringLiteral("Rezervacije po danima"), QStringList{QStringLiteral("Datum")} + statusColumns(), days);
    // The heatmap grid becomes a plain list with one row per cell. A cell with dow 2 and hour 14
    // starts with Ponedjeljak and 14.
    QList<ReportExportRow> heat;
    for (const HeatCell &c : m->heatmap)
        heat.append({text(detail::weekday(c.dow)), num(c.hour), num(c.total), num(c.done)});
    t.add(
        QStringLiteral("Rezervacije po satima"),
        {QStringLiteral("Dan u sedmici"), QStringLiteral("Sat"), QStringLiteral("Ukupno"), QStringLiteral("Završeno")},
        heat);
    QList<ReportExportRow> problems;
    for (const ProblemDayRow &r : m->problemDays) problems.append({text(r.day), num(r.problems), num(r.total)});
    t.add(QStringLiteral("Problematični dani"),
          {QStringLiteral("Datum"), QStringLiteral("Problematične"), QStringLiteral("Ukupno")}, problems);
}

// Adds a single table and no summary, so a report without reservations is exported as this table's
// headers alone.
void addReservationDetails(Tables &t, const QVariantMap &s) {
    const ReservationDetailsReport m = ReservationDetailsReport::fromAny(QVariant(s));
    QList<ReportExportRow> rows;
    // Two nested levels become one list: the employee's name is repeated on each of their
    // reservations, and an employee without reservations leaves no row.
    for (const ReservationDetailsEmployee &e : m.employees)
        for (const ReservationDetailsRow &r : e.reservations)
            rows.append({text(e.employeeName), text(r.date), text(r.time), text(r.clientName), text(r.servicesLabel()),
                         real(r.totalPrice), text(detail::reservationStatusLabel(r.status, r.cancelReason))});
    t.add(QStringLiteral("Detalji rezervacija"),
          {QStringLiteral("Zaposleni"), QStringLiteral("Datum"), QStringLiteral("Vrijeme"), QStringLiteral("Klijent"),
           QStringLiteral("Usluge"), QStringLiteral("Ukupna cijena"), QStringLiteral("Status")},
          rows);
}

void addCancellations(Tables &t, const QVariantMap &s) {
    const CancellationReportModel m = CancellationReportModel::fromAny(s);
    // The casts avoid integer division: 3 affected of 12 gives 25, where whole numbers would give
    // 0. With no reservations the share is 0 instead of a division by zero.
    const double share = m.totalReservations > 0 ? double(m.affected) / double(m.totalReservations) * 100 : 0.0;
    t.add(kSummary, kSummaryHeaders,
          {{text(QStringLiteral("Ukupno rezervacija")), num(m.totalReservations)},
           {text(QStringLiteral("Otkazano")), num(m.cancelled)},
           {text(QStringLiteral("Nije došao")), num(m.noShow)},
           {text(QStringLiteral("Ukupno otkazano i nedolazaka")), num(m.affected)},
           {text(QStringLiteral("Vrijednost otkazanih termina")), real(m.cancelledTotalPrice)},
           {text(QStringLiteral("Vrijednost nedolazaka")), real(m.noShowTotalPrice)},
           {text(QStringLiteral("Ukupna vrijednost pogođenih termina")), real(m.affectedTotalPrice)},
           {text(QStringLiteral("Udio (%)")), real(share)}});
    // Headings used by the reasons, breakdown and daily reasons tables, so that the three read the
    // same.
    const QString count = QStringLiteral("Broj");
    const QString value = QStringLiteral("Vrijednost termina");
    QList<ReportExportRow> reasons;
    // statusRows supplies both the labels and their order, so this table names no reasons itself.
    for (const CancellationStatusRow &r : m.statusRows())
        reasons.append({text(r.label), num(r.count), real(r.totalPrice)});
    t.add(QStringLiteral("Razlozi"), {QStringLiteral("Razlog"), count, value}, reasons);
    QList<ReportExportRow> breakdown;
    for (const CancellationBreakdownRow &r : m.breakdown)
        breakdown.append(
            {text(r.employeeName), text(r.categoryName), text(r.reason), num(r.count), real(r.totalPrice)});
    t.add(QStringLiteral("Zaposleni i kategorije"),
          {QStringLiteral("Zaposleni"), QStringLiteral("Kategorija"), QStringLiteral("Razlog"), count, value},
          breakdown);
    QList<ReportExportRow> days;
    QList<ReportExportRow> dayReasons;
    // One pass fills two tables: a wide row of totals for the day, and a long list with one row
    // per reason.
    for (const CancellationDayRow &d : m.byDay) {
        days.append({text(d.day), num(d.totalReservations), num(d.cancelled), num(d.noShow), num(d.affected),
                     real(d.cancelledTotalPrice), real(d.noShowTotalPrice), real(d.affectedTotalPrice)});
        // Each day yields seven rows, including reasons with a count of 0, so 30 days give 210
        // rows. No-shows are listed as a reason here and also have their own columns in the daily
        // totals.
        const QList<std::tuple<QString, qint64, double>> seven{
            {QStringLiteral("Dupla rezervacija"), d.duplicateBooking, d.duplicateBookingTotalPrice},
            {QStringLiteral("Neplanirano"), d.unexpected, d.unexpectedTotalPrice},
            {QStringLiteral("Radnik nedostupan"), d.employeeUnavailable, d.employeeUnavailableTotalPrice},
            {QStringLiteral("Ostalo"), d.otherReason, d.otherReasonTotalPrice},
            {QStringLiteral("Otkazao klijent"), d.cancelledByClient, d.cancelledByClientTotalPrice},
            {QStringLiteral("Bez razloga"), d.withoutReason, d.withoutReasonTotalPrice},
            {QStringLiteral("Nije došao"), d.noShow, d.noShowTotalPrice}};
        for (const auto &[label, n, price] : seven) dayReasons.append({text(d.day), text(label), num(n), real(price)});
    }
    t.add(QStringLiteral("Otkazivanja po danima"),
          {QStringLiteral("Datum"), QStringLiteral("Ukupno rezervacija"), QStringLiteral("Otkazano"),
           QStringLiteral("Nije došao"), QStringLiteral("Pogođeno"), QStringLiteral("Vrijednost otkazanih"),
           QStringLiteral("Vrijednost nedolazaka"), QStringLiteral("Ukupna vrijednost")},
          days);
    t.add(QStringLiteral("Dnevni razlozi"), {QStringLiteral("Datum"), QStringLiteral("Razlog"), count, value},
          dayReasons);
}

// Flattens the finance section into a summary and six breakdowns. Amounts here go through real and
// not money, so they are exported as doubles in each table.
void addFinance(Tables &t, const QVariantMap &s) {
    const FinanceSectionData m = FinanceSectionData::fromResponse(s);
    t.add(kSummary, kSummaryHeaders,
          {{text(QStringLiteral("Ukupan prihod")), real(m.summary.totalRevenue)},
           {text(QStringLiteral("Prihod od usluga")), real(m.summary.servicesRevenue)},
           {text(QStringLiteral("Prihod od magacina")), real(m.summary.warehouseRevenue)},
           {text(QStringLiteral("Završeno")), num(m.summary.doneCount)},
           {text(QStringLiteral("Prodana količina")), num(m.summary.soldItemsQuantity)}});
    // Headings shared by the breakdowns below.
    const QString revenue = QStringLiteral("Prihod");
    const QString qty = QStringLiteral("Količina");
    // The order is services, warehouse and total revenue, followed by the two counts, as in the
    // headers.
    QList<ReportExportRow> days;
    for (const RevenueByDayRow &r : m.revenueByDay)
        days.append({text(r.day), real(r.servicesRevenue), real(r.warehouseRevenue), real(r.totalRevenue),
                     num(r.doneCount), num(r.soldItemsQuantity)});
    t.add(QStringLiteral("Prihod po danima"),
          {QStringLiteral("Datum"), QStringLiteral("Usluge"), QStringLiteral("Magacin"), QStringLiteral("Ukupno"),
           QStringLiteral("Završeno"), QStringLiteral("Prodana količina")},
          days);
    QList<ReportExportRow> employees;
    for (const RevenueByEmployeeRow &r : m.revenueByEmployee)
        employees.append({text(r.employeeName), num(r.doneCount), real(r.revenueDone)});
    t.add(QStringLiteral("Prihod po zaposlenima"), {QStringLiteral("Zaposleni"), QStringLiteral("Završeno"), revenue},
          employees);
    QList<ReportExportRow> services;
    for (const RevenueByServiceRow &r : m.revenueByService)
        services.append({text(r.serviceName), num(r.qty), real(r.revenue)});
    t.add(QStringLiteral("Prihod po uslugama"), {QStringLiteral("Usluga"), qty, revenue}, services);
    QList<ReportExportRow> items;
    for (const WarehouseItemRevenueRow &r : m.warehouseItems)
        items.append({text(r.itemName), num(r.qty), real(r.revenue)});
    t.add(QStringLiteral("Prodaja magacina"), {QStringLiteral("Artikal"), qty, revenue}, items);
    // Day and interval are exported as the model's own text, unlike the hourly table below, which
    // turns a weekday number into a name.
    QList<ReportExportRow> buckets;
    for (const Heatmap3hCell &c : m.heatmap3h)
        buckets.append({text(c.day), text(c.bucket), num(c.qty), real(c.revenue)});
    t.add(QStringLiteral("Prihod po intervalima"), {QStringLiteral("Datum"), QStringLiteral("Interval"), qty, revenue},
          buckets);
    // Uses the same weekday numbering as the reservations heatmap, through detail::weekday.
    QList<ReportExportRow> hours;
    for (const FinanceHeatCell &c : m.heatByHour)
        hours.append({text(detail::weekday(c.dow)), num(c.hour), num(c.qty), real(c.revenue)});
    t.add(QStringLiteral("Prihod po satima"), {QStringLiteral("Dan u sedmici"), QStringLiteral("Sat"), qty, revenue},
          hours);
}

// Builds totals, days and clients in one walk over the employees. There is no summary table, so
// with no employees only the headers of the first table are exported.
void addEmployees(Tables &t, const QVariantMap &s) {
    const EmployeesSectionData m = EmployeesSectionData::fromAny(QVariant(s));
    const QString revenue = QStringLiteral("Prihod");
    const QString pay = QStringLiteral("Plata");
    QList<ReportExportRow> totals, days, clients;
    for (const EmployeeReportRow &e : m.employees) {
        const EmployeeTotals &x = e.totals;
        // Eight cells: the name, five counts in statusColumns order, then revenue and pay. Both
        // amounts pass through money, so a whole 12 is exported as 12.0 and a missing amount as an
        // empty cell.
        totals.append({text(e.employeeName), num(x.totalReservations), num(x.done), num(x.cancelled), num(x.noShow),
                       num(x.denied), money(x.revenueDone), money(x.payrollDone)});
        // Day rows carry no total, which is why their table writes out its headings and does not
        // use statusColumns.
        for (const EmployeeDayRow &d : e.byDay)
            days.append({text(e.employeeName), text(d.day), num(d.done), num(d.cancelled), num(d.noShow), num(d.denied),
                         money(d.revenueDone), money(d.payrollDone)});
        for (const EmployeeClientRow &c : e.clients)
            clients.append({text(e.employeeName), text(c.clientName), text(c.clientEmail), num(c.total), num(c.done),
                            num(c.cancelled), num(c.noShow), num(c.denied), money(c.revenueDone), money(c.payrollDone),
                            text(c.lastVisitDay)});
    }
    t.add(QStringLiteral("Zaposleni"),
          QStringList{QStringLiteral("Zaposleni")} + statusColumns() + QStringList{revenue, pay}, totals);
    t.add(QStringLiteral("Zaposleni po danima"),
          {QStringLiteral("Zaposleni"), QStringLiteral("Datum"), QStringLiteral("Završeno"), QStringLiteral("Otkazano"),
           QStringLiteral("Nije došao"), QStringLiteral("Odbijeno"), revenue, pay},
          days);
    // Three identifying columns, five counts and three closing columns make the eleven cells of a
    // client row. A client seen by two employees appears once under each of them.
    t.add(QStringLiteral("Klijenti zaposlenih"),
          QStringList{QStringLiteral("Zaposleni"), QStringLiteral("Klijent"), QStringLiteral("Email")} +
              statusColumns() + QStringList{revenue, pay, QStringLiteral("Posljednja posjeta")},
          clients);
}

// Adds one row per employee and one per employee and category. Like addEmployees it has no
// summary, so an empty payroll keeps only the first table's headers.
void addPayroll(Tables &t, const QVariantMap &s) {
    const PayrollSectionData m = PayrollSectionData::fromAny(QVariant(s));
    QList<ReportExportRow> rows, categories;
    for (const PayrollEmployeeRow &e : m.employees) {
        rows.append({text(e.employeeName), num(e.workDays), money(e.totals.revenue), money(e.totals.pay)});
        // The percentage goes through kindOf and keeps its kind: a whole 40 stays the integer 40
        // and 37.5 stays real. The amounts around it go through money and become doubles.
        for (const PayrollCategoryValue &c : e.categories)
            categories.append(
                {text(e.employeeName), text(c.categoryName), money(c.revenue), kindOf(c.payPercent), money(c.pay)});
    }
    t.add(
        QStringLiteral("Plata"),
        {QStringLiteral("Zaposleni"), QStringLiteral("Radni dani"), QStringLiteral("Prihod"), QStringLiteral("Plata")},
        rows);
    t.add(QStringLiteral("Plata po kategorijama"),
          {QStringLiteral("Zaposleni"), QStringLiteral("Kategorija"), QStringLiteral("Prihod"),
           QStringLiteral("Procenat (%)"), QStringLiteral("Plata")},
          categories);
}

void addServices(Tables &t, const QVariantMap &s) {
    // The section is wrapped again under its own name before parsing, whereas addPayroll passes
    // the bare section. The clients and months builders do the same with their names.
    const ServicesSectionData m = ServicesSectionData::fromAny(QVariantMap{{QStringLiteral("services"), s}});
    // This one row is present even when no services are, so tidied then leaves the summary alone
    // in the export.
    t.add(kSummary, kSummaryHeaders, {{text(QStringLiteral("Ukupan prihod")), real(m.grandTotalKm())}});
    QList<ReportExportRow> rows, days;
    // Daily revenue goes to a second table, with the service name repeated on each day.
    for (const ServiceRow &r : m.rows) {
        rows.append({text(r.serviceName), real(r.revenue)});
        for (const ServiceDayRow &d : r.days) days.append({text(r.serviceName), text(d.day), real(d.revenue)});
    }
    t.add(QStringLiteral("Usluge"), {QStringLiteral("Usluga"), QStringLiteral("Prihod")}, rows);
    t.add(QStringLiteral("Usluge po danima"),
          {QStringLiteral("Usluga"), QStringLiteral("Datum"), QStringLiteral("Prihod")}, days);
}

// Follows the shape of addServices: a one-row summary, a table of totals and a table of days, with
// the status counts added.
void addClients(Tables &t, const QVariantMap &s) {
    const ClientsSectionData m = ClientsSectionData::fromAny(QVariantMap{{QStringLiteral("clients"), s}});
    t.add(kSummary, kSummaryHeaders, {{text(QStringLiteral("Ukupan prihod")), real(m.grandTotalKm())}});
    QList<ReportExportRow> rows, days;
    for (const ClientRow &r : m.rows) {
        const ClientTotals &x = r.totals;
        // Here the model's reservations field fills the total column that opens the statusColumns
        // headings.
        rows.append({text(r.name), text(r.email), num(x.reservations), num(x.done), num(x.cancelled), num(x.noShow),
                     num(x.denied), real(x.revenue)});
        // The e-mail appears only in the totals table; day rows are tied to a client by name.
        for (const ClientDayRow &d : r.days)
            days.append({text(r.name), text(d.day), num(d.done), num(d.cancelled), num(d.noShow), num(d.denied),
                         real(d.revenue)});
    }
    t.add(QStringLiteral("Klijenti"),
          QStringList{QStringLiteral("Klijent"), QStringLiteral("Email")} + statusColumns() +
              QStringList{QStringLiteral("Prihod")},
          rows);
    t.add(QStringLiteral("Klijenti po danima"),
          {QStringLiteral("Klijent"), QStringLiteral("Datum"), QStringLiteral("Završeno"), QStringLiteral("Otkazano"),
           QStringLiteral("Nije došao"), QStringLiteral("Odbijeno"), QStringLiteral("Prihod")},
          days);
}

// The summary takes the model's grand totals and does not add up the rows itself; the second table
// then has one row per month.
void addMonths(Tables &t, const QVariantMap &s) {
    const MonthsSectionData m = MonthsSectionData::fromAny(QVariantMap{{QStringLiteral("months"), s}});
    t.add(kSummary, kSummaryHeaders,
          {{text(QStringLiteral("Ukupno rezervacija")), num(m.grandTotal())},
           {text(QStringLiteral("Završeno")), num(m.grandDone())},
           {text(QStringLiteral("Otkazano")), num(m.grandCancelled())},
           {text(QStringLiteral("Nije došao")), num(m.grandNoShow())},
           {text(QStringLiteral("Odbijeno")), num(m.grandDenied())},
           {text(QStringLiteral("Prihod")), real(m.grandRevenueDone())}});
    QList<ReportExportRow> rows;
    // Seven cells: the month, the five counts in statusColumns order, and the revenue.
    for (const MonthRow &r : m.rows)
        rows.append({text(r.ym), num(r.total), num(r.done), num(r.cancelled), num(r.noShow), num(r.denied),
                     real(r.revenueDone)});
    t.add(QStringLiteral("Mjeseci"),
          QStringList{QStringLiteral("Mjesec")} + statusColumns() + QStringList{QStringLiteral("Prihod")}, rows);
}

// There is no default, so a compiler can warn about a report type that has no case. Such a type
// would add no tables and be exported as the placeholder from tidied.
void addTables(Tables &tables, ReportType type, const QVariantMap &section) {
    switch (type) {
    case ReportType::overview: addOverview(tables, section); break;
    case ReportType::reservations: addReservations(tables, section); break;
    case ReportType::reservationDetails: addReservationDetails(tables, section); break;
    case ReportType::cancellations: addCancellations(tables, section); break;
    case ReportType::finance: addFinance(tables, section); break;
    case ReportType::employees: addEmployees(tables, section); break;
    case ReportType::payroll: addPayroll(tables, section); break;
    case ReportType::services: addServices(tables, section); break;
    case ReportType::clients: addClients(tables, section); break;
    case ReportType::months: addMonths(tables, section); break;
    }
}

}  // namespace

ReportExportData ReportExportData::fromRaw(const QString &title, const QString &locationName, const ReportKey &key,
                                           const QVariantMap &raw) {
    Tables tables;
    // key.type selects both the section and the builder, so the two agree.
    addTables(tables, key.type, sectionOf(raw, key.type));
    ReportExportData data;
    data.title = title;
    data.locationName = locationName;
    // The key is kept whole because filename and range read its type and dates later.
    data.key = key;
    data.tables = tables.tidied();
    return data;
}

// Gives the name without an extension; the export button appends the dot and the extension.
// Passing the three values to one arg call fills the places in a single pass, so a percent sign in
// a value is not taken for another place.
QString ReportExportData::filename() const {
    return QStringLiteral("Zentavo_%1_%2_%3").arg(reportTypeName(key.type), key.startYmd, key.endYmd);
}

QString ReportExportData::range() const { return key.startYmd + QStringLiteral(" - ") + key.endYmd; }

namespace detail {

QString weekday(qint64 dow) {
    // The list starts with Sunday, so the order of the names defines the numbering that the
    // callers rely on.
    static const QStringList names{QStringLiteral("Nedjelja"), QStringLiteral("Ponedjeljak"), QStringLiteral("Utorak"),
                                   QStringLiteral("Srijeda"),  QStringLiteral("Četvrtak"),    QStringLiteral("Petak"),
                                   QStringLiteral("Subota")};
    // Days count from 1: 1 gives Nedjelja and 7 gives Subota. A number outside that range is
    // returned as digits, so 0 gives "0" and the row is still exported.
    if (dow >= 1 && dow <= 7) return names[int(dow - 1)];
    return QString::number(dow);
}

QString reservationStatusLabel(const QString &status, const QString &cancelReason) {
    // A status that is not recognised keeps its raw text as the label.
    QString label = status;
    if (status == QLatin1String("done")) label = QStringLiteral("Završena");
    else if (status == QLatin1String("cancelled")) label = QStringLiteral("Otkazana");
    else if (status == QLatin1String("no_show")) label = QStringLiteral("Nije došao");
    else if (status == QLatin1String("denied")) label = QStringLiteral("Odbijena");
    // Trimmed first, so a reason of spaces alone adds no dangling separator.
    const QString reason = cancelReason.trimmed();
    // Only a cancelled reservation shows its reason: "cancelled" with " bolest " gives "Otkazana •
    // bolest", while a reason on a reservation with another status is ignored.
    if (status == QLatin1String("cancelled") && !reason.isEmpty()) label += QStringLiteral(" • ") + reason;
    return label;
}

}  // namespace detail

}  // namespace reports
