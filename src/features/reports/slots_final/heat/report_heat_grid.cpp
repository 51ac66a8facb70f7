/*
 * Sums hourly cells into a week of seven days by six three-hour bands, and gives the colours and
 * texts to show it. bin() fills the grid and sets its scale from the largest bin; fraction() and
 * colour() then read each bin against that scale. The two HeatGridConfig factories supply labels
 * and number formats for reservations and for takings.
 */
#include "features/reports/slots_final/heat/report_heat_grid.h"

#include "features/reports/report_format.h"

#include <QtCore/QHash>

#include <algorithm>
#include <cmath>

namespace reports {

namespace {

QList<QString> bandLabels(const QString &last) {
    return {QStringLiteral("06-09"), QStringLiteral("09-12"), QStringLiteral("12-15"),
            QStringLiteral("15-18"), QStringLiteral("18-21"), last};
}

// The cast drops the fraction instead of rounding: 2.9 becomes "2".
QString wholeText(double v) { return QString::number(qint64(v)); }

}  // namespace

HeatGridConfig HeatGridConfig::reservations() {
    HeatGridConfig c;
    c.headerLabels = bandLabels(QStringLiteral("21-24"));
    c.tooltipLabels = bandLabels(QStringLiteral("21-00"));
    c.text = [](const HeatBin &b) { return wholeText(b.value); };
    c.tooltip = [](const QString &label, const HeatBin &b) {
        return QStringLiteral("bin=%1 Ukupno=%2 Uspješne=%3").arg(label, wholeText(b.value), wholeText(b.count));
    };
    return c;
}

HeatGridConfig HeatGridConfig::finance() {
    HeatGridConfig c;
    c.headerLabels = bandLabels(QStringLiteral("21-00"));
    c.tooltipLabels = c.headerLabels;
    c.text = [](const HeatBin &b) { return fmtFixed2DropZeros(b.value) + QStringLiteral(" KM"); };
    c.tooltip = [](const QString &label, const HeatBin &b) {
        return QStringLiteral("bin=%1 Zarada=%2 KM Rezervacije=%3")
            .arg(label, fmtFixed2DropZeros(b.value), wholeText(b.count));
    };
    return c;
}

ReportHeatGrid ReportHeatGrid::bin(const QList<HeatInputCell> &cells) {
    // A later cell with the same weekday and hour replaces the earlier one and is not added to it:
    // values 10 and 15 for day 2, hour 9 give 15.
    QHash<QString, HeatInputCell> byKey;
    for (const HeatInputCell &c : cells) byKey.insert(QStringLiteral("%1_%2").arg(c.dow).arg(c.hour), c);
    ReportHeatGrid grid;
    for (const HeatInputCell &c : std::as_const(byKey)) {
        // Besides dropping cells outside the grid, this keeps both indexes below in range.
        if (c.dow < 1 || c.dow > 7 || c.hour < 6 || c.hour > 23) continue;
        const int row = int((c.dow + 5) % 7);  // 2 (Monday) -> 0 .. 1 (Sunday) -> 6
        // Hour 14 gives (14 - 6) / 3 = 2, the 12-15 band, and hour 23 gives 5, the last.
        HeatBin &b = grid.m_bins[row][(c.hour - 6) / 3];
        b.value += c.value;
        b.count += c.count;
    }
    double max = 0;
    for (const auto &row : grid.m_bins)
        for (const HeatBin &b : row) max = std::max(max, b.value);
    // A grid without positive values is scaled by 1, so fraction() does not divide by zero.
    grid.m_scaleMax = max > 0 ? max : 1;
    return grid;
}

double ReportHeatGrid::fraction(int row, int band) const {
    return std::clamp(at(row, band).value / m_scaleMax, 0.0, 1.0);
}

QColor ReportHeatGrid::colour(int row, int band) const {
    // The default QColor is invalid, which tells an empty bin apart from the red of fraction 0.
    if (isEmpty(row, band)) return {};
    return colourFor(fraction(row, band));
}

const QList<QString> &ReportHeatGrid::weekdayLabels() {
    static const QList<QString> labels{QStringLiteral("Pon"), QStringLiteral("Uto"), QStringLiteral("Sri"),
                                       QStringLiteral("Čet"), QStringLiteral("Pet"), QStringLiteral("Sub"),
                                       QStringLiteral("Ned")};
    return labels;
}

QColor ReportHeatGrid::colourFor(double fraction) {
    // The hue runs from red to green, and fromHsvF() takes it as a part of the full circle: 0.5
    // gives 60 / 360, which is yellow.
    return QColor::fromHsvF(float(120.0 * std::clamp(fraction, 0.0, 1.0) / 360.0), 0.75f, 0.9f, 0.95f);
}

// The WCAG formula: each channel is made linear, then weighted, giving 0 for black and 1 for
// white. Alpha is not taken into account.
double ReportHeatGrid::relativeLuminance(const QColor &colour) {
    const auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

}  // namespace reports
