#pragma once

// The weekly heat maps of the reservations and finance reports: cells by weekday and hour binned
// into seven weekday rows (Monday first) and six three-hour bands from 06 to 24, each band
// coloured from red (quiet) to green (the busiest). One binning, two configurations; the canvas
// that paints it is a view of its own.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtGui/QColor>

#include <array>
#include <functional>

namespace reports {

// One weekday's hour as the server sends it: `value` scales the colour (reservations, or
// takings), `count` is carried for the tooltip.
struct HeatInputCell {
    qint64 dow = 0;  // 1 = Sunday .. 7 = Saturday
    qint64 hour = 0;
    double value = 0;
    double count = 0;
};

// One band of one weekday: the summed cells of its three hours.
struct HeatBin {
    double value = 0;
    double count = 0;
};
// The reservations report bins totals (value) and done ones (count) ...
using AggCell = HeatBin;
// ... the finance report takings (value) and reservations (count).
using FinAggCell = HeatBin;

struct HeatGridConfig {
    QList<QString> headerLabels;   // six
    QList<QString> tooltipLabels;  // six
    // The text in a band with a value above 0, and the tooltip of a band.
    std::function<QString(const HeatBin &)> text;
    std::function<QString(const QString &label, const HeatBin &)> tooltip;

    // Totals: header "21-24", tooltip "bin=21-00 Ukupno=<total> Uspješne=<done>".
    static HeatGridConfig reservations();
    // Takings: tooltip "bin=<band> Zarada=<KM> Rezervacije=<count>", text in KM.
    static HeatGridConfig finance();
};

class ReportHeatGrid {
public:
    static constexpr int kRows = 7;
    static constexpr int kBands = 6;

    // The later of two cells with the same weekday and hour wins; hours 0-5, hours outside 0-23
    // and weekdays outside 1-7 are left out.
    static ReportHeatGrid bin(const QList<HeatInputCell> &cells);

    const HeatBin &at(int row, int band) const { return m_bins[row][band]; }
    // The largest band value, or 1 when none is above 0.
    double scaleMax() const { return m_scaleMax; }
    // The band's share of the maximum, 0..1.
    double fraction(int row, int band) const;
    bool isEmpty(int row, int band) const { return !(at(row, band).value > 0); }
    // The band's colour (none for an empty band, which takes the neutral tint).
    QColor colour(int row, int band) const;

    static const QList<QString> &weekdayLabels();  // "Pon" .. "Ned"
    // HSV hue 120 x t, saturation 0.75, value 0.9, alpha 0.95.
    static QColor colourFor(double fraction);
    // WCAG relative luminance of a colour (alpha ignored).
    static double relativeLuminance(const QColor &colour);
    // Whether text on the colour is drawn dark (luminance above 0.55) rather than light.
    static bool wantsDarkText(const QColor &colour) { return relativeLuminance(colour) > 0.55; }

private:
    std::array<std::array<HeatBin, kBands>, kRows> m_bins{};
    double m_scaleMax = 1;
};

}  // namespace reports
