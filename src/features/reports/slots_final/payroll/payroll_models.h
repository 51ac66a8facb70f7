#pragma once

// The payroll section: the category columns and, per employee, work days, takings and pay in
// total and per category. Numbers keep their kind for the export.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <optional>

namespace reports {

struct PayrollCategoryMeta {
    QString name;
    static std::optional<PayrollCategoryMeta> fromAny(const QVariant &value);
};

struct PayrollCategoryValue {
    QString categoryName;
    QVariant revenue = qint64(0);
    QVariant payPercent = qint64(0);
    QVariant pay = qint64(0);
    bool mixedRates = false;
    static std::optional<PayrollCategoryValue> fromAny(const QVariant &value);
};

struct PayrollTotals {
    QVariant revenue = qint64(0);
    QVariant pay = qint64(0);
    static PayrollTotals fromAny(const QVariant &value);
};

struct PayrollEmployeeRow {
    QString employeeName;
    qint64 workDays = 0;  // only an integer (or its text) counts: 5.0 reads 0
    QList<PayrollCategoryValue> categories;
    PayrollTotals totals;
    static std::optional<PayrollEmployeeRow> fromAny(const QVariant &value);

    // The row's value for the header's i-th category; none past the row's own list (the cells
    // come from the row's list in its order, not matched by name).
    std::optional<PayrollCategoryValue> categoryAt(qsizetype index) const;
};

struct PayrollSectionData {
    QList<PayrollCategoryMeta> categories;
    QList<PayrollEmployeeRow> employees;
    static PayrollSectionData fromAny(const QVariant &value);
    bool isEmpty() const { return employees.isEmpty(); }
};

// "1200.00 KM", "1200.50 KM": money always with its cents.
QString fmtPayrollMoney(const QVariant &amount);
// "40%", "12.50%".
QString fmtPayrollPercent(const QVariant &percent);
// A category pay cell: "850.00 KM  (40%)", "1200.50 KM  (35.50% efekt.)".
QString payrollPayCellText(const PayrollCategoryValue &value);
// The employee cell: the name, or "Bez imena" when it is empty.
QString payrollEmployeeLabel(const PayrollEmployeeRow &row);
// The right part's column headers: the three totals, then "<name> promet" and "<name> plata".
QList<QString> payrollColumnHeaders(const PayrollSectionData &data);
// Their widths (92, 126, 132, then 118 and 132 per category).
QList<int> payrollColumnWidths(const PayrollSectionData &data);
// One body row's texts in the header's columns: a row with fewer categories leaves the rest
// empty, one with more drops the extra ones.
QList<QString> payrollRowTexts(const PayrollSectionData &data, const PayrollEmployeeRow &row);

}  // namespace reports
