/*
 * Reads the payroll section into category columns and employee rows, then turns them into the
 * headers, widths and texts of a table. Reading goes from the section down to employees, their
 * categories and their totals; amounts stay variants and become doubles only when formatted. The
 * three table functions work separately but describe the same columns, so a change to the column
 * layout has to be made in all of them.
 */
#include "features/reports/slots_final/payroll/payroll_models.h"

#include "features/reports/report_format.h"
#include "features/reports/report_values.h"
#include "features/reports/slots_final/section_rows.h"
#include "shared/base/value_readers.h"

namespace reports {

namespace {

// Used for work days only: with truncation off, a decimal value is not cut down to a whole number
// of days.
ReadOptions wholeOnly() {
    ReadOptions o;
    o.truncateDecimals = false;
    return o;
}

QString textOf(const QVariantMap &m, const char *key) { return readReportText(m.value(QLatin1String(key))); }
// Returns a variant rather than a double, so that the number's kind survives for the export.
QVariant numberOf(const QVariantMap &m, const char *key) { return readReportNumber(m.value(QLatin1String(key))); }

}  // namespace

std::optional<PayrollCategoryMeta> PayrollCategoryMeta::fromAny(const QVariant &value) {
    const auto m = base::asMap(value);
    if (!m) return std::nullopt;
    // "name" wins when both keys are filled; "categoryName" is read only when it is empty.
    const QString name = textOf(*m, "name");
    return PayrollCategoryMeta{name.isEmpty() ? textOf(*m, "categoryName") : name};
}

std::optional<PayrollCategoryValue> PayrollCategoryValue::fromAny(const QVariant &value) {
    const auto m = base::asMap(value);
    if (!m) return std::nullopt;
    return PayrollCategoryValue{textOf(*m, "categoryName"), numberOf(*m, "revenueDone"), numberOf(*m, "payrollPercent"),
                                numberOf(*m, "payrollDone"), readReportTrue(m->value(QStringLiteral("mixedRates")))};
}

// Not optional, unlike the row readers: an employee without usable totals is still kept as a row.
PayrollTotals PayrollTotals::fromAny(const QVariant &value) {
    const QVariantMap m = readReportMap(value);
    return {numberOf(m, "revenueDone"), numberOf(m, "payrollDone")};
}

std::optional<PayrollEmployeeRow> PayrollEmployeeRow::fromAny(const QVariant &value) {
    const auto m = base::asMap(value);
    if (!m) return std::nullopt;
    return PayrollEmployeeRow{textOf(*m, "employeeName"),
                              readReportInt(m->value(QStringLiteral("workDays")), wholeOnly()),
                              detail::sectionRows<PayrollCategoryValue>(m->value(QStringLiteral("categories"))),
                              PayrollTotals::fromAny(m->value(QStringLiteral("totals")))};
}

// Returns a copy, and none for a negative index as well as for one past the end, so callers can
// walk the section's categories without checking the row's length.
std::optional<PayrollCategoryValue> PayrollEmployeeRow::categoryAt(qsizetype index) const {
    if (index < 0 || index >= categories.size()) return std::nullopt;
    return categories.at(index);
}

PayrollSectionData PayrollSectionData::fromAny(const QVariant &value) {
    const QVariantMap m = readReportMap(value);
    return {detail::sectionRows<PayrollCategoryMeta>(m.value(QStringLiteral("categories"))),
            detail::sectionRows<PayrollEmployeeRow>(m.value(QStringLiteral("employees")))};
}

QString fmtPayrollMoney(const QVariant &amount) { return fmtKm2(amount.toDouble()); }

QString fmtPayrollPercent(const QVariant &percent) { return fmtWholeOrFixed2(percent.toDouble()) + QLatin1Char('%'); }

// The closing bracket is part of both endings, so the mixed-rates mark lands inside the brackets.
QString payrollPayCellText(const PayrollCategoryValue &value) {
    return fmtPayrollMoney(value.pay) + QStringLiteral("  (") + fmtPayrollPercent(value.payPercent) +
           (value.mixedRates ? QStringLiteral(" efekt.)") : QStringLiteral(")"));
}

QString payrollEmployeeLabel(const PayrollEmployeeRow &row) {
    return row.employeeName.isEmpty() ? QStringLiteral("Bez imena") : row.employeeName;
}

// Three fixed columns come first, then two per category, takings before pay: two categories make 3
// + 2 x 2 = 7 columns. payrollColumnWidths and payrollRowTexts must keep this count and order.
QList<QString> payrollColumnHeaders(const PayrollSectionData &data) {
    QList<QString> headers{QStringLiteral("Radni dani"), QStringLiteral("Ukupno promet"),
                           QStringLiteral("Ukupno plata")};
    for (const PayrollCategoryMeta &c : data.categories)
        headers << c.name + QStringLiteral(" promet") << c.name + QStringLiteral(" plata");
    return headers;
}

QList<int> payrollColumnWidths(const PayrollSectionData &data) {
    QList<int> widths{92, 126, 132};
    for (qsizetype i = 0; i < data.categories.size(); ++i) widths << 118 << 132;
    return widths;
}

QList<QString> payrollRowTexts(const PayrollSectionData &data, const PayrollEmployeeRow &row) {
    QList<QString> texts{QString::number(row.workDays), fmtPayrollMoney(row.totals.revenue),
                         fmtPayrollMoney(row.totals.pay)};
    // Runs over the section's categories, not the row's, so each row has as many texts as there
    // are headers. With three categories and a row holding two, the last pair is empty and the row
    // still has 9 texts. Values are paired by position, so a row's list must follow the section's
    // category order.
    for (qsizetype i = 0; i < data.categories.size(); ++i) {
        if (const auto value = row.categoryAt(i))
            texts << fmtPayrollMoney(value->revenue) << payrollPayCellText(*value);
        else texts << QString() << QString();
    }
    return texts;
}

}  // namespace reports
