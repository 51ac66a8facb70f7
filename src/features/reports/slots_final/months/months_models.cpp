/*
 * Turns the loosely typed months section into MonthRow values and adds them up. The section reader
 * finds the list, passes each entry to the row reader, drops entries that are not maps, and sorts
 * what is left. The grand figures are summed from the rows on each call, so there is no stored
 * total to keep in step when rows change.
 */
#include "features/reports/slots_final/months/months_models.h"

#include "features/reports/report_format.h"
#include "features/reports/report_values.h"
#include "shared/base/value_readers.h"

#include <algorithm>

namespace reports {

namespace {

qint64 countOf(const QVariant &v) { return readReportInt(v); }
qint64 countOf(const QVariantMap &m, const char *key) { return countOf(m.value(QLatin1String(key))); }

// The member pointer picks which count to add, so one loop serves the five integer sums; takings
// are a double and have their own loop.
qint64 sumOf(const QList<MonthRow> &rows, qint64 MonthRow::*field) {
    qint64 sum = 0;
    for (const MonthRow &r : rows) sum += r.*field;
    return sum;
}

}  // namespace

std::optional<MonthRow> MonthRow::fromAny(const QVariant &value) {
    const auto m = base::asMap(value);
    if (!m) return std::nullopt;
    return MonthRow{readReportText(m->value(QStringLiteral("ym"))),
                    countOf(*m, "total"),
                    countOf(*m, "done"),
                    countOf(*m, "cancelled"),
                    countOf(base::firstNonNull(*m, {"no_show", "noShow"})),
                    countOf(*m, "denied"),
                    readReportDouble(m->value(QStringLiteral("revenueDone")))};
}

MonthsSectionData MonthsSectionData::fromAny(const QVariantMap &map) {
    // Handles both {"months": [...]} and {"months": {"months": [...]}}: a non-empty inner map
    // means the list sits one level deeper.
    const QVariantMap inner = readReportMap(map.value(QStringLiteral("months")));
    const QVariant list = inner.isEmpty() ? map.value(QStringLiteral("months")) : inner.value(QStringLiteral("months"));
    MonthsSectionData d;
    for (const QVariant &v : readReportList(list))
        if (auto row = MonthRow::fromAny(v)) d.rows << *row;
    // Text order equals date order only while months are zero-padded: "2025-09" sorts before
    // "2025-10", but "2025-9" would sort after it. Rows with the same month are not merged; they
    // keep their arrival order and both count in the sums.
    std::stable_sort(d.rows.begin(), d.rows.end(), [](const MonthRow &a, const MonthRow &b) { return a.ym < b.ym; });
    return d;
}

qint64 MonthsSectionData::grandTotal() const { return sumOf(rows, &MonthRow::total); }
qint64 MonthsSectionData::grandDone() const { return sumOf(rows, &MonthRow::done); }
qint64 MonthsSectionData::grandCancelled() const { return sumOf(rows, &MonthRow::cancelled); }
qint64 MonthsSectionData::grandNoShow() const { return sumOf(rows, &MonthRow::noShow); }
qint64 MonthsSectionData::grandDenied() const { return sumOf(rows, &MonthRow::denied); }

double MonthsSectionData::grandRevenueDone() const {
    double sum = 0;
    for (const MonthRow &r : rows) sum += r.revenueDone;
    return sum;
}

QString fmtKm(double amount) { return fmtKmGrouped(amount); }

}  // namespace reports
