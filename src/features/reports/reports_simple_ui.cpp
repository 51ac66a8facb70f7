/*
 * Copies the report colours out of the theme tokens into two flat palettes, which have only the
 * dark flag and the muted text colour from the same source. The result is a plain value tied to no
 * theme: a caller that keeps it keeps the old colours after a switch and has to call of again.
 */
#include "features/reports/reports_simple_ui.h"

namespace reports {

ReportsSimpleUi ReportsSimpleUi::of(const platform::ThemeTokens &tokens) {
    ReportsSimpleUi ui;
    ui.dark = tokens.isDark();
    ui.pageBackground = tokens.reportsPage;
    ui.surface = tokens.reportsSurface;
    ui.raisedSurface = tokens.reportsRaised;
    ui.border = tokens.reportsBorder;
    ui.accent = tokens.primary;
    // The theme's body text colour, where the theme has one.
    ui.text = tokens.onSurface.isValid() ? tokens.onSurface : QColor::fromRgba(ui.dark ? 0xFFF5F7FA : 0xFF11131A);
    ui.mutedText = tokens.reportsMuted;
    return ui;
}

namespace detail {

ReportsUi ReportsUi::of(const platform::ThemeTokens &tokens) {
    ReportsUi ui;
    ui.dark = tokens.isDark();
    ui.pageBackground = tokens.reportsHomePage;
    ui.surface = tokens.reportsHomeSurface;
    ui.raisedSurface = tokens.reportsHomeRaised;
    ui.border = tokens.reportsHomeBorder;
    ui.accent = tokens.reportsOrange;
    ui.accentTint = tokens.reportsOrangeTint;
    ui.text = tokens.reportsHomeText;
    ui.mutedText = tokens.reportsMuted;
    return ui;
}

}  // namespace detail

}  // namespace reports
