/*
 * Paints a weekly grid of coloured squares and answers tooltip requests for them. One geometry
 * function places the squares for both painting and pointer lookup, so the two agree at whatever
 * width the widget has. The grid supplies the values and colours, and the config supplies the
 * labels and turns values into texts. Both are set at construction, so later repaints come from
 * resizing, exposure or a theme change.
 */
#include "features/reports/slots_final/views/report_heat_canvas.h"

#include "features/reports/reports_simple_ui.h"
#include "platform/ui/theme_tokens.h"

#include <QtGui/QHelpEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QToolTip>

namespace reports::detail {

ReportHeatCanvas::ReportHeatCanvas(ReportHeatGrid grid, HeatGridConfig config, int squareGap, QWidget *parent)
    : QWidget(parent), m_grid(std::move(grid)), m_config(std::move(config)), m_gap(squareGap) {
    setObjectName(QStringLiteral("reportHeatCanvas"));
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Colours and font size are read from the theme during painting, so a repaint is enough to
    // follow a theme switch.
    connect(&platform::ThemeTokens::changes(), &platform::ChangeNotifier::changed, this, qOverload<>(&QWidget::update));
}

QSize ReportHeatCanvas::sizeHint() const {
    // With six bands and seven weekdays this is 36 + 288 = 324 wide and 22 + 7 * 40 = 302 high,
    // including the gap under the last row.
    return {kLabelWidth + 6 * 48, kHeaderHeight + ReportHeatGrid::kRows * (kSquareHeight + kRowGap)};
}

// Squares may shrink to about 30 pixels per band, but the height stays, since the rows have a
// fixed height.
QSize ReportHeatCanvas::minimumSizeHint() const { return {kLabelWidth + 6 * 30, sizeHint().height()}; }

// Half the gap is taken from each inner edge and none from the outer ones. At width 336 with gap 4
// a band is 50 wide: band 0 spans 36 to 84 and band 1 spans 88 to 134. Multiplying the fractional
// width by the band keeps rounding errors from adding up across the row.
QRect ReportHeatCanvas::squareRect(int row, int band) const {
    const double bandWidth = double(width() - kLabelWidth) / ReportHeatGrid::kBands;
    const int left = kLabelWidth + int(band * bandWidth) + (band > 0 ? m_gap / 2 : 0);
    const int right = kLabelWidth + int((band + 1) * bandWidth) - (band < ReportHeatGrid::kBands - 1 ? m_gap / 2 : 0);
    return QRect(left, kHeaderHeight + row * (kSquareHeight + kRowGap), right - left, kSquareHeight);
}

QColor ReportHeatCanvas::fillOf(int row, int band) const {
    if (m_grid.isEmpty(row, band)) {
        const platform::ThemeTokens &t = platform::ThemeTokens::current();
        // A theme without a valid container colour falls back to the plain surface colour.
        const QColor neutral = t.surfaceContainerHighest.isValid() ? t.surfaceContainerHighest : t.surface;
        return platform::ThemeTokens::withAlpha(neutral, 0.35);
    }
    return m_grid.colour(row, band);
}

QString ReportHeatCanvas::tooltipAt(const QPoint &point) const {
    // Empty squares answer too, with whatever text the config makes for their value. A band
    // without a label passes an empty string, because value() tolerates a missing index.
    for (int r = 0; r < ReportHeatGrid::kRows; ++r)
        for (int b = 0; b < ReportHeatGrid::kBands; ++b)
            if (squareRect(r, b).contains(point))
                return m_config.tooltip(m_config.tooltipLabels.value(b), m_grid.at(r, b));
    return {};
}

bool ReportHeatCanvas::event(QEvent *event) {
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QString tip = tooltipAt(help->pos());
        // Over a gap or a label there is no text, so a tooltip left from the previous square is
        // taken away.
        if (tip.isEmpty()) QToolTip::hideText();
        // Escaped, so that the tooltip shows its text exactly, whatever it holds.
        else
            QToolTip::showText(help->globalPos(),
                               QStringLiteral("<p style='white-space:pre'>%1</p>").arg(tip.toHtmlEscaped()), this);
        return true;
    }
    return QWidget::event(event);
}

void ReportHeatCanvas::paintEvent(QPaintEvent *) {
    const ReportsSimpleUi ui = ReportsSimpleUi::of();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font = p.font();
    font.setPixelSize(platform::ThemeTokens::current().captionPixelSize);
    font.setWeight(QFont::DemiBold);
    p.setFont(font);
    p.setPen(ui.mutedText);
    for (int b = 0; b < ReportHeatGrid::kBands; ++b) {
        const QRect square = squareRect(0, b);
        p.drawText(QRect(square.left(), 0, square.width(), kHeaderHeight), Qt::AlignCenter,
                   m_config.headerLabels.value(b));
    }
    for (int r = 0; r < ReportHeatGrid::kRows; ++r) {
        // The squares' texts leave the font at its heaviest weight and the pen in their own
        // colour, so both are set again for each weekday label.
        font.setWeight(QFont::DemiBold);
        p.setFont(font);
        p.setPen(ui.mutedText);
        const QRect first = squareRect(r, 0);
        p.drawText(QRect(0, first.top(), kLabelWidth, first.height()), Qt::AlignVCenter | Qt::AlignLeft,
                   ReportHeatGrid::weekdayLabels().value(r));
        for (int b = 0; b < ReportHeatGrid::kBands; ++b) {
            const QRect square = squareRect(r, b);
            const QColor fill = fillOf(r, b);
            p.setPen(Qt::NoPen);
            p.setBrush(fill);
            p.drawRoundedRect(square, platform::ThemeTokens::current().cellRadius,
                              platform::ThemeTokens::current().cellRadius);
            // An empty square keeps its tint but gets no text; the check therefore comes after the
            // fill.
            if (m_grid.isEmpty(r, b)) continue;
            font.setWeight(QFont::Black);
            p.setFont(font);
            // The text colour follows the fill, so that it stays readable on light and dark
            // squares alike. Dark text is softened to 87 % opacity.
            QColor textColour = ReportHeatGrid::wantsDarkText(fill) ? QColor(Qt::black) : QColor(Qt::white);
            if (ReportHeatGrid::wantsDarkText(fill)) textColour.setAlphaF(0.87f);
            p.setPen(textColour);
            p.drawText(square, Qt::AlignCenter,
                       p.fontMetrics().elidedText(m_config.text(m_grid.at(r, b)), Qt::ElideRight, square.width() - 4));
        }
    }
}

}  // namespace reports::detail
