/*
 * Reads the reservations section into rows and derives the summary figures from them. The row
 * readers return nothing for a value that is not a map, and sectionRows drops those, so a list can
 * be shorter than its input. The totals are not stored: a call sums trendByDay afresh, and neither
 * the heat map nor the problem days take part.
 */
#include "features/reports/slots_final/reservations/reservations_models.h"

#include "features/reports/report_format.h"
#include "features/reports/report_values.h"
#include "features/reports/slots_final/section_rows.h"
#include "shared/base/value_readers.h"

namespace reports {

namespace {

// The field is a pointer to member, so one loop serves all five sums: &DayTrendRow::done adds up
// row.done. Without rows the sum is 0.
qint64 sumOf(const QList<DayTrendRow> &rows, qint64 DayTrendRow::*field) {
    qint64 sum = 0;
    for (const DayTrendRow &row : rows) sum += row.*field;
    return sum;
}

qint64 intOf(const QVariantMap &m, const char *key) { return readReportInt(m.value(QLatin1String(key))); }

}  // namespace

std::optional<DayTrendRow> DayTrendRow::fromAny(const QVariant &value) {
    const auto found = base::asMap(value);
    if (!found) return std::nullopt;
    const QVariantMap &m = *found;
    // The values are assigned by position and must follow the order in which the struct declares
    // its members. The counts share one type, so two swapped lines would still compile.
    return DayTrendRow{readReportText(m.value(QStringLiteral("day"))),
                       intOf(m, "total"),
                       intOf(m, "done"),
                       intOf(m, "cancelled"),
                       intOf(m, "no_show"),
                       intOf(m, "denied")};
}

std::optional<HeatCell> HeatCell::fromAny(const QVariant &value) {
    const auto found = base::asMap(value);
    if (!found) return std::nullopt;
    const QVariantMap &m = *found;
    return HeatCell{intOf(m, "dow"), intOf(m, "hour"), intOf(m, "total"), intOf(m, "done")};
}

DurationStats DurationStats::fromAny(const QVariantMap &m) {
    return DurationStats{intOf(m, "medianMin"), readReportDouble(m.value(QStringLiteral("avgMin")))};
}

std::optional<ProblemDayRow> ProblemDayRow::fromAny(const QVariant &value) {
    const auto found = base::asMap(value);
    if (!found) return std::nullopt;
    const QVariantMap &m = *found;
    return ProblemDayRow{readReportText(m.value(QStringLiteral("day"))), intOf(m, "problems"), intOf(m, "total")};
}

std::optional<ReservationsModel> ReservationsModel::fromAny(const QVariantMap &section) {
    ReservationsModel m;
    m.trendByDay = detail::sectionRows<DayTrendRow>(section.value(QStringLiteral("trendByDay")));
    m.heatmap = detail::sectionRows<HeatCell>(section.value(QStringLiteral("heatmap")));
    m.duration = DurationStats::fromAny(readReportMap(section.value(QStringLiteral("duration"))));
    m.problemDays = detail::sectionRows<ProblemDayRow>(section.value(QStringLiteral("problemDays")));
    // One list entry or one nonzero duration is enough to keep the model, so a single day row
    // whose counts are all 0 still counts as data.
    if (m.trendByDay.isEmpty() && m.heatmap.isEmpty() && m.problemDays.isEmpty() && m.duration.medianMin == 0 &&
        m.duration.avgMin == 0.0)
        return std::nullopt;
    return m;
}

qint64 ReservationsModel::total() const { return sumOf(trendByDay, &DayTrendRow::total); }
qint64 ReservationsModel::done() const { return sumOf(trendByDay, &DayTrendRow::done); }
qint64 ReservationsModel::cancelled() const { return sumOf(trendByDay, &DayTrendRow::cancelled); }
qint64 ReservationsModel::noShow() const { return sumOf(trendByDay, &DayTrendRow::noShow); }
qint64 ReservationsModel::denied() const { return sumOf(trendByDay, &DayTrendRow::denied); }

qint64 ReservationsModel::shownTotal() const { return qMax<qint64>(0, total()); }

QString ReservationsModel::successRateText() const {
    const qint64 t = shownTotal();
    // The check keeps the division away from zero. 7 done of 9 gives 77.77..., shown as "77.8%";
    // QString::number writes a decimal point in every locale.
    const double rate = t >= 1 ? double(done()) / double(t) * 100.0 : 0.0;
    return QString::number(rate, 'f', 1) + QLatin1Char('%');
}

QString fmtDayShort(const QString &day) { return fmtYmdShort(day); }

}  // namespace reports
