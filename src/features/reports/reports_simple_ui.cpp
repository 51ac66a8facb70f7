#include "features/reports/reports_simple_ui.h"

namespace reports {

namespace {

QColor argb(QRgb c) { return QColor::fromRgba(c); }

}  // namespace

ReportsSimpleUi ReportsSimpleUi::of(const platform::ThemeTokens &tokens) {
    const bool dark = tokens.isDark();
    ReportsSimpleUi ui;
    ui.dark = dark;
    ui.pageBackground = argb(dark ? 0xFF0F141B : 0xFFF4F5F7);
    ui.surface = argb(dark ? 0xFF171D25 : 0xFFFFFFFF);
    ui.raisedSurface = argb(dark ? 0xFF11161D : 0xFFF8F9FB);
    ui.border = argb(dark ? 0xFF273241 : 0xFFE1E7EF);
    ui.accent = tokens.primary;
    // The theme's body text colour, where the theme has one.
    ui.text = tokens.onSurface.isValid() ? tokens.onSurface : argb(dark ? 0xFFF5F7FA : 0xFF11131A);
    ui.mutedText = argb(dark ? 0xFFB7BDC9 : 0xFF6B7280);
    return ui;
}

namespace detail {

ReportsUi ReportsUi::of(const platform::ThemeTokens &tokens) {
    const bool dark = tokens.isDark();
    ReportsUi ui;
    ui.dark = dark;
    ui.pageBackground = argb(dark ? 0xFF11131A : 0xFFF0E8DC);
    ui.surface = argb(dark ? 0xFF171922 : 0xFFFFFBF6);
    ui.raisedSurface = argb(dark ? 0xFF1D202A : 0xFFF4EDE2);
    ui.border = dark ? argb(0x0FFFFFFF) : argb(0xFFE0D2BF);  // white at 6 %
    ui.accent = argb(0xFFFF9800);
    ui.accentTint = argb(0x26FF9800);
    ui.text = argb(dark ? 0xFFF5F7FA : 0xFF111827);
    ui.mutedText = argb(dark ? 0xFFB7BDC9 : 0xFF6B7280);
    return ui;
}

}  // namespace detail

}  // namespace reports
