#pragma once

// The reservations section: outcomes per day, reservations by weekday and hour, durations and the
// days with many problem outcomes. The view sums the day rows; the export reads the same rows.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantMap>

#include <optional>

namespace reports {

struct DayTrendRow {
    QString day;
    qint64 total = 0, done = 0, cancelled = 0, noShow = 0, denied = 0;
    static std::optional<DayTrendRow> fromAny(const QVariant &value);
};

struct HeatCell {
    qint64 dow = 0;  // 1 = Sunday .. 7 = Saturday
    qint64 hour = 0;
    qint64 total = 0, done = 0;
    static std::optional<HeatCell> fromAny(const QVariant &value);
};

struct DurationStats {
    qint64 medianMin = 0;
    double avgMin = 0;
    static DurationStats fromAny(const QVariantMap &map);
};

struct ProblemDayRow {
    QString day;
    qint64 problems = 0, total = 0;
    static std::optional<ProblemDayRow> fromAny(const QVariant &value);
};

struct ReservationsModel {
    QList<DayTrendRow> trendByDay;
    QList<HeatCell> heatmap;
    DurationStats duration;
    QList<ProblemDayRow> problemDays;

    // None when the three lists are empty and the durations are zero.
    static std::optional<ReservationsModel> fromAny(const QVariantMap &section);

    // Sums over the day rows.
    qint64 total() const;
    qint64 done() const;
    qint64 cancelled() const;
    qint64 noShow() const;
    qint64 denied() const;
    // The total as shown: 0 when the sum is not positive.
    qint64 shownTotal() const;
    // done of the shown total as "66.7%" ("0.0%" without reservations).
    QString successRateText() const;
};

// "2025-03-07" -> "07.03.25"; other texts unchanged.
QString fmtDayShort(const QString &day);

}  // namespace reports
