/*
 * Builds the complete token sets of the dark and light looks, and the small colour groups for
 * panels and day figures. Both looks start from base(), which seeds a scheme from the accent and
 * the brightness and then sets what they share; dark() and light() write their own colours over
 * that. The last assignment wins, and a token nobody assigns keeps its seeded value.
 */
#include "core/theme/app_theme.h"

namespace core {

namespace {

// Takes 0xAARRGGBB and keeps the alpha byte, which the QColor constructor from a QRgb would
// ignore; the translucent borders and hatches below depend on it.
QColor argb(QRgb c) { return QColor::fromRgba(c); }

// What both looks share; the colours that differ are set by the caller.
platform::ThemeTokens base(platform::Brightness brightness) {
    // Must come first, since it fills the whole set; the brightness matters only here, through the
    // seeded values.
    platform::ThemeTokens t = platform::ThemeTokens::fromSeed(AppTheme::accent(), brightness);
    t.primary = AppTheme::accent();
    t.secondary = AppTheme::accent();
    // onPrimary stays the seeded scheme's: it is the text colour of filled buttons.
    t.focusBorder = AppTheme::accent();
    t.focusBorderWidth = 2;  // 1.6 logical pixels, drawn on whole pixels
    t.buttonBackground = AppTheme::accent();
    // Copies onPrimary as it is now; a look that sets onPrimary after base() must set this one as
    // well.
    t.buttonForeground = t.onPrimary;
    t.buttonRadius = 16;
    t.buttonPaddingH = 16;
    t.buttonPaddingV = 14;
    t.buttonWeight = 800;
    t.inputRadius = 16;
    t.inputPadding = 14;
    t.cardRadius = 18;
    t.titlePixelSize = 18;
    t.titleWeight = 800;
    t.snackbarBackground = argb(0xFF1E1E1E);
    t.snackbarForeground = argb(0xFFFFFFFF);
    t.snackbarAction = AppTheme::accent();
    t.onAccent = argb(0xFF111111);  // the screens put near-black on the orange accent
    t.snackbarRadius = 14;
    return t;
}

}  // namespace

platform::ThemeTokens AppTheme::dark() {
    platform::ThemeTokens t = base(platform::Brightness::Dark);
    t.surface = argb(0xFF121216);
    t.background = argb(0xFF0F0F12);
    // Same colour as the page, in both looks, so the bar shows no edge against it.
    t.appBarBackground = argb(0xFF0F0F12);
    t.appBarForeground = argb(0xFFEDEDED);
    t.inputFill = argb(0xFF16161A);
    t.inputBorder = argb(0xFF2A2A31);
    t.cardColor = argb(0xFF16161A);
    t.divider = argb(0xFF2A2A31);
    t.timelineChip = argb(0xFF222B36);
    t.timelineLanes = argb(0xFF1A212A);
    // In both looks working time is lighter than off hours, so the two stay distinguishable the
    // same way round.
    t.timelineWorking = argb(0xFF27313D);
    t.timelineOffHours = argb(0xFF151B22);
    t.timelineFrame = argb(0xFF313D4B);
    t.timelineLines = argb(0xFF2C3642);
    t.timelineLabel = argb(0xFFB7BDC9);
    t.chipBorder = argb(0xFF313D4B);
    t.chipFill = argb(0xFF202833);
    t.chipSelectedBorder = argb(0xFFD89A34);
    t.chipSelectedFill = argb(0xFF352816);
    t.mutedText = argb(0xFF9DA6B5);
    t.sheetTop = argb(0xFF0B0B0F);
    t.sheetBottom = argb(0xFF11131A);
    t.sheetCard = argb(0xFF171922);
    t.sheetCardAlt = argb(0xFF1D202A);
    t.sheetText = argb(0xFFF5F7FA);
    t.sheetMuted = argb(0xFFB7BDC9);
    // Alpha 0x14 is 20 of 255, about 8 % white, so the border lightens whatever it is drawn on;
    // the light look uses black at the same alpha.
    t.sheetBorder = argb(0x14FFFFFF);
    t.sheetInput = argb(0xFF151821);
    t.sheetError = argb(0xFFFF6B6B);
    t.sheetTextSecondary = argb(0xFFD0D5DD);
    t.hatch = argb(0x57FFC247);  // 34 %
    return t;
}

platform::ThemeTokens AppTheme::light() {
    platform::ThemeTokens t = base(platform::Brightness::Light);
    t.cardColor = t.surface;  // the seeded scheme's surface, before the look's own white
    t.surface = argb(0xFFFFFFFF);
    t.background = argb(0xFFF6F6F7);
    t.appBarBackground = argb(0xFFF6F6F7);
    t.appBarForeground = argb(0xFF111111);
    t.inputFill = argb(0xFFFFFFFF);
    t.inputBorder = argb(0xFFE6E6E8);
    t.divider = argb(0xFFEAEAEA);
    t.timelineChip = argb(0xFFE7ECF2);
    t.timelineLanes = argb(0xFFEEF2F6);
    t.timelineWorking = argb(0xFFFFFFFF);
    t.timelineOffHours = argb(0xFFDDE2E8);
    t.timelineFrame = argb(0xFFD7DEE7);
    t.timelineLines = argb(0xFFD7DEE7);
    t.timelineLabel = argb(0xFF6B7280);
    t.chipBorder = argb(0xFFE0D2BF);
    t.chipFill = argb(0xFFFFFBF6);
    t.chipSelectedBorder = argb(0xFFE5A43B);
    t.chipSelectedFill = argb(0xFFF6E8D2);
    t.mutedText = argb(0xFF6B7280);
    t.sheetTop = argb(0xFFF7F8FB);
    t.sheetBottom = argb(0xFFF1F3F8);
    t.sheetCard = argb(0xFFFFFFFF);
    t.sheetCardAlt = argb(0xFFF7F8FC);
    t.sheetText = argb(0xFF111827);
    t.sheetMuted = argb(0xFF6B7280);
    t.sheetBorder = argb(0x14000000);
    t.sheetInput = argb(0xFFF8FAFC);
    t.sheetError = argb(0xFFD92D20);
    t.sheetTextSecondary = argb(0xFF4B5563);
    t.hatch = argb(0x3DC76A00);  // 24 %
    return t;
}

// Values follow the field order of PanelColors: background, surface, mutedSurface, border. In both
// looks the muted panel lies between page and panel in brightness.
PanelColors AppTheme::panels(bool isDark) {
    if (isDark) return {argb(0xFF0F141B), argb(0xFF171D25), argb(0xFF11161D), argb(0xFF273241)};
    return {argb(0xFFF4F5F7), argb(0xFFFFFFFF), argb(0xFFF8F9FB), argb(0xFFE1E7EF)};
}

// Orange, blue and green, in the order pending, confirmed, done.
OverviewFigureColors AppTheme::overviewFigures() { return {argb(0xFFEF6C00), argb(0xFF1565C0), argb(0xFF2E7D32)}; }

}  // namespace core
