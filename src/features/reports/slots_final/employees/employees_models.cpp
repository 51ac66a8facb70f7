/*
 * Reads the employees section into rows of totals, days and clients. Each row parser accepts any
 * map and gives nullopt for everything else, and detail::sectionRows applies it to a whole list.
 * Counts become integers, while amounts stay QVariant until one of the two formatters at the end
 * turns them into text. Rows are not sorted here.
 */
#include "features/reports/slots_final/employees/employees_models.h"

#include "features/reports/report_format.h"
#include "features/reports/report_values.h"
#include "features/reports/slots_final/section_rows.h"
#include "shared/base/value_readers.h"

namespace reports {

namespace {

qint64 intOf(const QVariantMap &m, const char *key) { return readReportInt(m.value(QLatin1String(key))); }
QVariant amountOf(const QVariantMap &m, const char *key) { return readReportNumber(m.value(QLatin1String(key))); }
QString textOf(const QVariantMap &m, const char *key) { return readReportText(m.value(QLatin1String(key))); }

}  // namespace

// Gives a value rather than an optional, so an employee row does not depend on its totals being
// there.
EmployeeTotals EmployeeTotals::fromAny(const QVariant &value) {
    const QVariantMap m = readReportMap(value);
    return {intOf(m, "totalReservations"), intOf(m, "done"),   intOf(m, "cancelled"),
            intOf(m, "no_show"),           intOf(m, "denied"), amountOf(m, "revenueDone"),
            amountOf(m, "payrollDone")};
}

std::optional<EmployeeDayRow> EmployeeDayRow::fromAny(const QVariant &value) {
    const auto m = base::asMap(value);
    // Being a map is the only condition: no field is checked, so an entry without a day still
    // makes a row and counts in the number of days shown.
    if (!m) return std::nullopt;
    // Filled by position; the four counts share a type, so a changed order would compile and show
    // under the wrong heading.
    return EmployeeDayRow{textOf(*m, "day"),          intOf(*m, "done"),   intOf(*m, "cancelled"),
                          intOf(*m, "no_show"),       intOf(*m, "denied"), amountOf(*m, "revenueDone"),
                          amountOf(*m, "payrollDone")};
}

std::optional<EmployeeClientRow> EmployeeClientRow::fromAny(const QVariant &value) {
    const auto m = base::asMap(value);
    if (!m) return std::nullopt;
    return EmployeeClientRow{textOf(*m, "clientName"),  textOf(*m, "clientEmail"),   intOf(*m, "total"),
                             intOf(*m, "done"),         intOf(*m, "cancelled"),      intOf(*m, "no_show"),
                             intOf(*m, "denied"),       amountOf(*m, "revenueDone"), amountOf(*m, "payrollDone"),
                             textOf(*m, "lastVisitDay")};
}

std::optional<EmployeeReportRow> EmployeeReportRow::fromAny(const QVariant &value) {
    const auto m = base::asMap(value);
    if (!m) return std::nullopt;
    // The totals are read from the response as sent and are not checked against the day or client
    // rows.
    return EmployeeReportRow{textOf(*m, "employeeName"), EmployeeTotals::fromAny(m->value(QStringLiteral("totals"))),
                             detail::sectionRows<EmployeeDayRow>(m->value(QStringLiteral("byDay"))),
                             detail::sectionRows<EmployeeClientRow>(m->value(QStringLiteral("clients")))};
}

EmployeesSectionData EmployeesSectionData::fromAny(const QVariant &value) {
    // Expects the section itself, not the whole response: the caller passes the value under
    // "employees", and the list is looked up under the same key inside it.
    return {detail::sectionRows<EmployeeReportRow>(readReportMap(value).value(QStringLiteral("employees")))};
}

QString fmtEmployeeMoney(const QVariant &amount) { return fmtKm2(amount.toDouble()); }

QString fmtEmployeeDayAmount(const QVariant &amount) { return fmtFixed2(amount.toDouble()); }

}  // namespace reports
