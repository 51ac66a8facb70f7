/*
 * Derives the application's whole colour theme from one seed colour and a brightness, and turns it
 * into a QPalette and a Qt style sheet. fromSeed() computes the colour fields; palette() and
 * styleSheet() read them, and styleSheet() passes its larger templates through fill(), which puts
 * token values in place of names in braces. css() is the step through which the colours reach the
 * sheet text. One theme is current for the process: setCurrent() overwrites it and then tells the
 * listeners of changes(), so whoever reads current() in a listener finds the new values. Building
 * a theme does not install it, and installing one does not by itself apply the palette or the
 * sheet.
 */
#include "platform/ui/theme_tokens.h"

#include "platform/ui/theme_sheet_calendar.h"
#include "platform/ui/theme_sheet_screens.h"
#include "platform/ui/tonal_palette.h"

#include <QtCore/QHash>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// `top` laid over `bottom` at `alpha`: the flat colour of a translucent state layer.
QColor blend(const QColor &bottom, const QColor &top, double alpha) {
    // Linear between the two channels: alpha 0 gives the bottom, 1 gives the top. White under
    // black at 0.12 gives 1 + (0 - 1) * 0.12 = 0.88, about 224 of 255.
    auto mix = [alpha](double b, double t) { return b + (t - b) * alpha; };
    // The result is opaque whatever alpha the two colours carry, since only their red, green and
    // blue are read. Callers that want the layer to stay see-through use withAlpha() instead.
    return QColor::fromRgbF(float(mix(bottom.redF(), top.redF())), float(mix(bottom.greenF(), top.greenF())),
                            float(mix(bottom.blueF(), top.blueF())));
}

// Hands out a writable reference to the one theme of the process. It stays in the unnamed
// namespace so that other code has to go through setCurrent(), which also notifies; a write made
// directly here would leave the listeners showing the old look.
ThemeTokens &currentSlot() {
    // Built on the first call, so current() works before anyone has called setCurrent() and does
    // not depend on the order in which static objects of different sources are set up. Until then
    // the theme is the default seed in the light look.
    static ThemeTokens tokens = ThemeTokens::fromSeed(ThemeTokens::defaultSeed(), Brightness::Light);
    return tokens;
}

}  // namespace

// Turns the seed into six tonal palettes and picks a tone from them for each role, one tone for
// the light look and another for the dark. Brightness, seed and colours are set here; radii,
// paddings, font sizes and weights keep what a default-constructed ThemeTokens holds. The same
// seed and brightness give the same colours, so a switch between light and dark is a second call
// with the stored seed.
ThemeTokens ThemeTokens::fromSeed(const QColor &seed, Brightness brightness) {
    const double hue = TonalPalette::hueOf(seed);
    const double chroma = TonalPalette::chromaOf(seed);
    // The chroma has a floor of 48, so a greyish seed still yields a primary colour that stands
    // out: a seed of chroma 5 is raised to 48, one of 90 stays at 90. This is the one palette in
    // which the seed's own chroma counts; the others take just its hue, or nothing from it.
    const TonalPalette p(hue, std::max(chroma, 48.0));
    const TonalPalette s(hue, 16);
    // The tertiary hue lies 60 degrees further round the colour circle. The remainder keeps it
    // within a full turn: a hue of 330 becomes 390 and then 30.
    const TonalPalette t(std::fmod(hue + 60.0, 360.0), 24);
    // The two neutral palettes carry a trace of the seed's hue, so surfaces and outlines look
    // related to the primary colour without reading as coloured. The second has twice the chroma
    // and serves surfaceVariant, the text on it and the outlines.
    const TonalPalette n(hue, 4);
    const TonalPalette nv(hue, 8);
    // The error hue comes from a fixed red and not from the seed, so errors stay red under a green
    // or blue theme.
    const TonalPalette e(TonalPalette::hueOf(QColor(0xB3, 0x26, 0x1E)), 84);
    const bool dark = brightness == Brightness::Dark;
    // Takes the light tone first and the dark tone second, and the calls below depend on that
    // order. Tones run from 0, black, to 100, white, so the contrast of a pair can be judged from
    // the distance between its tones.
    auto pick = [dark](const TonalPalette &pal, double light, double darkTone) {
        return pal.tone(dark ? darkTone : light);
    };

    ThemeTokens k;
    k.brightness = brightness;
    k.seed = seed;
    // A colour and its "on" partner must be changed together, as text is drawn in one over the
    // other. Here they are 60 tones apart in both looks: 40 under 100 in the light one, 80 under
    // 20 in the dark one. The containers keep 80 tones in the light look (90 and 10) and 60 in the
    // dark (30 and 90).
    k.primary = pick(p, 40, 80);
    k.onPrimary = pick(p, 100, 20);
    k.primaryContainer = pick(p, 90, 30);
    k.onPrimaryContainer = pick(p, 10, 90);
    k.secondary = pick(s, 40, 80);
    k.onSecondary = pick(s, 100, 20);
    k.secondaryContainer = pick(s, 90, 30);
    k.onSecondaryContainer = pick(s, 10, 90);
    k.tertiary = pick(t, 40, 80);
    k.onTertiary = pick(t, 100, 20);
    k.tertiaryContainer = pick(t, 90, 30);
    k.onTertiaryContainer = pick(t, 10, 90);
    k.error = pick(e, 40, 80);
    k.onError = pick(e, 100, 20);
    k.errorContainer = pick(e, 90, 30);
    k.onErrorContainer = pick(e, 10, 90);
    // Surfaces are very light or very dark, and the text on them takes the far end: 98 with 10 in
    // the light look, 6 with 90 in the dark.
    k.surface = pick(n, 98, 6);
    k.onSurface = pick(n, 10, 90);
    k.surfaceVariant = pick(nv, 90, 30);
    k.onSurfaceVariant = pick(nv, 30, 80);
    // The five container steps move away from the surface in opposite directions. In the light
    // look they darken from 100 to 90, in the dark look they lighten from 4 to 22, so a "higher"
    // container stands out more in both. Keep the tones in order when changing one, or a raised
    // panel may sink into the ground it lies on.
    k.surfaceContainerLowest = pick(n, 100, 4);
    k.surfaceContainerLow = pick(n, 96, 10);
    k.surfaceContainer = pick(n, 94, 12);
    k.surfaceContainerHigh = pick(n, 92, 17);
    k.surfaceContainerHighest = pick(n, 90, 22);
    // The inverse colours borrow from the opposite look: a dark ground of tone 20 on a light theme
    // and a light one of tone 90 on a dark theme. inversePrimary swaps the two tones of primary
    // for the same reason, so that it can be read on that ground.
    k.inverseSurface = pick(n, 20, 90);
    k.onInverseSurface = pick(n, 95, 20);
    k.inversePrimary = pick(p, 80, 40);
    // The outline stands well clear of the surface, the variant much less so: in the light look 50
    // and 80 against a surface of 98, in the dark 60 and 30 against 6. Frames that must be noticed
    // take the first, hairlines the second.
    k.outline = pick(nv, 50, 60);
    k.outlineVariant = pick(nv, 80, 30);
    // Both are opaque black in either look. Whoever draws with them sets the strength, for example
    // "{scrim/0.4}" in a template; plain "{scrim}" covers what is beneath it.
    k.shadow = QColor(0, 0, 0);
    k.scrim = QColor(0, 0, 0);

    // From here on the fields name places in the interface and copy a colour picked above, so
    // these lines have to follow the picks. They are copies, not links: changing surface on a
    // finished theme leaves background, appBarBackground and sheetTop as they were.
    k.background = k.surface;
    k.appBarBackground = k.surface;
    k.appBarForeground = k.onSurface;
    k.cardColor = k.surfaceContainerLow;
    k.inputFill = k.surfaceContainerHighest;
    k.inputBorder = k.outline;
    k.focusBorder = k.primary;
    k.divider = k.outlineVariant;
    k.buttonBackground = k.primary;
    k.buttonForeground = k.onPrimary;
    k.snackbarBackground = k.inverseSurface;
    k.snackbarForeground = k.onInverseSurface;
    k.snackbarAction = k.inversePrimary;
    k.onAccent = k.onPrimary;
    k.timelineChip = k.surfaceContainerHigh;
    k.timelineLanes = k.surfaceContainerLow;
    // Working hours take the lowest container and off hours the middle one. In the light look that
    // makes working time the brighter of the two (100 against 94), in the dark look the darker (4
    // against 12), so code that draws on them should not assume which one is lighter.
    k.timelineWorking = k.surfaceContainerLowest;
    k.timelineOffHours = k.surfaceContainer;
    k.timelineFrame = k.outlineVariant;
    k.timelineLines = k.outlineVariant;
    k.timelineLabel = k.onSurfaceVariant;
    // A faint veil of white or black and not a palette tone, so the outline shows on whatever
    // ground the panel has. Being translucent, it reaches the style sheet as an rgba() value.
    k.panelOutline = dark ? withAlpha(Qt::white, 0.07) : withAlpha(Qt::black, 0.08);
    k.chipBorder = k.outlineVariant;
    k.chipFill = k.surfaceContainerLowest;
    k.chipSelectedBorder = k.primary;
    k.chipSelectedFill = k.primaryContainer;
    k.mutedText = k.onSurfaceVariant;
    k.sheetTop = k.surface;
    k.sheetBottom = k.surfaceContainerLow;
    k.sheetCard = k.surfaceContainerLowest;
    k.sheetCardAlt = k.surfaceContainerLow;
    k.sheetText = k.onSurface;
    k.sheetMuted = k.onSurfaceVariant;
    // The text colour at 8 %, which is dark on the light look and light on the dark one without a
    // separate choice.
    k.sheetBorder = withAlpha(k.onSurface, 0.08);
    k.sheetInput = k.surfaceContainerLow;
    k.sheetError = k.error;
    k.sheetTextSecondary = k.onSurfaceVariant;
    k.hatch = withAlpha(k.tertiary, 0.3);

    // Fixed hues, as people know them (green is done well, red went wrong); the dark look takes
    // lighter tones of the same hues so that they read on near-black.
    auto pair = [dark](QRgb light, QRgb darkTone) { return QColor::fromRgba(dark ? darkTone : light); };
    // The values are written as alpha, red, green, blue, and fromRgba() keeps the alpha, which the
    // QColor constructor for a QRgb would drop. That matters for the translucent entries below.
    // None of these colours depends on the seed.
    k.success = pair(0xFF178A55, 0xFF44C27D);
    k.warning = pair(0xFFB76A00, 0xFFFFB547);
    k.statusConfirmed = pair(0xFF4CAF50, 0xFF66BB6A);
    k.statusPending = pair(0xFFEF6C00, 0xFFFFA040);
    // Black at alpha 0xDD in the light look, 221 of 255, so css() writes it as rgba(0, 0, 0,
    // 0.867) and the ground shows through slightly. The dark look has an opaque grey.
    k.statusBlocked = pair(0xDD000000, 0xFFB0B6C0);
    k.statusDone = pair(0xFF1976D2, 0xFF64B5F6);
    k.statusNoShow = pair(0xFFD32F2F, 0xFFEF5350);
    k.statusCancelled = pair(0xFF616161, 0xFF9E9E9E);
    // These two are the same in both looks, unlike success and negative's neighbours in the status
    // group, so they have to be readable on a light and on a dark ground alike.
    k.positive = QColor::fromRgba(0xFF16A34A);
    k.negative = QColor::fromRgba(0xFFDC2626);
    k.onBadge = QColor(Qt::white);
    // An opaque grey in the light look; in the dark one white at alpha 0x1A, 26 of 255 or about 10
    // %, which lightens whatever ground the track lies on.
    k.track = pair(0xFFE5E7EB, 0x1AFFFFFF);
    k.danger = pair(0xFFB44C4C, 0xFFE07A7A);
    k.dangerFill = QColor::fromRgba(0xFF3A2022);
    k.onDangerFill = QColor::fromRgba(0xFFF5F7FA);
    // The backdrop is black at 210 of 255, about 82 %, in both looks, and the colour on it is
    // white in both, so the pair does not change with a theme switch.
    k.mediaBackdrop = QColor::fromRgba(0xD2000000);
    k.onMediaBackdrop = QColor(Qt::white);
    // Holds the same two reds as statusNoShow but is a field of its own, so a change to one does
    // not carry over to the other.
    k.selectedOutline = pair(0xFFD32F2F, 0xFFEF5350);
    k.tagVip = pair(0xFFD4AF37, 0xFFFFD700);
    k.tagRisk = QColor::fromRgba(0xFFB07A3A);
    k.reportsPage = pair(0xFFF4F5F7, 0xFF0F141B);
    k.reportsSurface = pair(0xFFFFFFFF, 0xFF171D25);
    k.reportsRaised = pair(0xFFF8F9FB, 0xFF11161D);
    k.reportsBorder = pair(0xFFE1E7EF, 0xFF273241);
    k.reportsMuted = pair(0xFF6B7280, 0xFFB7BDC9);
    k.reportsHomePage = pair(0xFFF0E8DC, 0xFF11131A);
    k.reportsHomeSurface = pair(0xFFFFFBF6, 0xFF171922);
    k.reportsHomeRaised = pair(0xFFF4EDE2, 0xFF1D202A);
    k.reportsHomeBorder = pair(0xFFE0D2BF, 0x0FFFFFFF);  // white at 6 % on the dark look
    k.reportsHomeText = pair(0xFF111827, 0xFFF5F7FA);
    k.reportsOrange = QColor::fromRgba(0xFFFF9800);
    k.reportsOrangeTint = QColor::fromRgba(0x26FF9800);  // the orange at about 15 %
    return k;
}

// A negative alpha means "use the colour's own"; zero or more replaces it. An opaque colour with
// no alpha given becomes the short form, "#178a55" for instance. Anything else is written as
// rgba() with three significant digits, because the short form has no place for alpha and would
// make a translucent colour solid.
QString ThemeTokens::css(const QColor &c, double alpha) {
    if (alpha < 0 && c.alpha() == 255) return c.name(QColor::HexRgb);
    const double a = alpha < 0 ? c.alphaF() : alpha;
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(a, 0, 'g', 3);
}

// Replaces the alpha and does not multiply it: a colour at 0.08 given 0.5 ends at 0.5. The colour
// arrives by value, so the caller's token keeps its own alpha.
QColor ThemeTokens::withAlpha(QColor c, double alpha) {
    c.setAlphaF(float(alpha));
    return c;
}

// Copies the template and replaces "{name}" by a colour or number and "{name/alpha}" by a colour
// at that strength. Names must match exactly, without spaces inside the braces. Whatever is not
// recognised is left in the text as it stands, with no warning, since a style sheet's own blocks
// use the same braces; a misspelt name therefore shows up as a rule that Qt cannot read.
QString ThemeTokens::fill(const QString &styleTemplate) const {
    // Maps template names to this theme's values, rebuilt on each call so that it matches the
    // fields at that moment. A new field of ThemeTokens can be used in a template only after it
    // has an entry here or in the table of numbers below.
    const QHash<QString, QColor> colors = {
        {QStringLiteral("primary"), primary},
        {QStringLiteral("onPrimary"), onPrimary},
        {QStringLiteral("primaryContainer"), primaryContainer},
        {QStringLiteral("onPrimaryContainer"), onPrimaryContainer},
        {QStringLiteral("secondary"), secondary},
        {QStringLiteral("secondaryContainer"), secondaryContainer},
        {QStringLiteral("onSecondaryContainer"), onSecondaryContainer},
        {QStringLiteral("tertiary"), tertiary},
        {QStringLiteral("error"), error},
        {QStringLiteral("onError"), onError},
        {QStringLiteral("errorContainer"), errorContainer},
        {QStringLiteral("onErrorContainer"), onErrorContainer},
        {QStringLiteral("surface"), surface},
        {QStringLiteral("onSurface"), onSurface},
        {QStringLiteral("surfaceVariant"), surfaceVariant},
        {QStringLiteral("onSurfaceVariant"), onSurfaceVariant},
        {QStringLiteral("surfaceContainerLowest"), surfaceContainerLowest},
        {QStringLiteral("surfaceContainerLow"), surfaceContainerLow},
        {QStringLiteral("surfaceContainer"), surfaceContainer},
        {QStringLiteral("surfaceContainerHigh"), surfaceContainerHigh},
        {QStringLiteral("surfaceContainerHighest"), surfaceContainerHighest},
        {QStringLiteral("outline"), outline},
        {QStringLiteral("outlineVariant"), outlineVariant},
        {QStringLiteral("background"), background},
        {QStringLiteral("panelOutline"), panelOutline},
        {QStringLiteral("appBarBackground"), appBarBackground},
        {QStringLiteral("inverseSurface"), inverseSurface},
        {QStringLiteral("onInverseSurface"), onInverseSurface},
        {QStringLiteral("timelineWorking"), timelineWorking},
        {QStringLiteral("timelineFrame"), timelineFrame},
        {QStringLiteral("cardColor"), cardColor},
        {QStringLiteral("inputFill"), inputFill},
        {QStringLiteral("inputBorder"), inputBorder},
        {QStringLiteral("divider"), divider},
        {QStringLiteral("onAccent"), onAccent},
        {QStringLiteral("success"), success},
        {QStringLiteral("warning"), warning},
        {QStringLiteral("statusConfirmed"), statusConfirmed},
        {QStringLiteral("statusPending"), statusPending},
        {QStringLiteral("statusBlocked"), statusBlocked},
        {QStringLiteral("statusDone"), statusDone},
        {QStringLiteral("statusNoShow"), statusNoShow},
        {QStringLiteral("statusCancelled"), statusCancelled},
        {QStringLiteral("positive"), positive},
        {QStringLiteral("negative"), negative},
        {QStringLiteral("onBadge"), onBadge},
        {QStringLiteral("track"), track},
        {QStringLiteral("chipBorder"), chipBorder},
        {QStringLiteral("chipFill"), chipFill},
        {QStringLiteral("chipSelectedBorder"), chipSelectedBorder},
        {QStringLiteral("chipSelectedFill"), chipSelectedFill},
        {QStringLiteral("mutedText"), mutedText},
        {QStringLiteral("danger"), danger},
        {QStringLiteral("dangerFill"), dangerFill},
        {QStringLiteral("onDangerFill"), onDangerFill},
        {QStringLiteral("sheetTextSecondary"), sheetTextSecondary},
        {QStringLiteral("hatch"), hatch},
        {QStringLiteral("sheetTop"), sheetTop},
        {QStringLiteral("sheetBottom"), sheetBottom},
        {QStringLiteral("sheetCard"), sheetCard},
        {QStringLiteral("sheetCardAlt"), sheetCardAlt},
        {QStringLiteral("sheetText"), sheetText},
        {QStringLiteral("sheetMuted"), sheetMuted},
        {QStringLiteral("sheetBorder"), sheetBorder},
        {QStringLiteral("sheetInput"), sheetInput},
        {QStringLiteral("sheetError"), sheetError},
        {QStringLiteral("mediaBackdrop"), mediaBackdrop},
        {QStringLiteral("onMediaBackdrop"), onMediaBackdrop},
        {QStringLiteral("selectedOutline"), selectedOutline},
        {QStringLiteral("tagVip"), tagVip},
        {QStringLiteral("tagRisk"), tagRisk},
        {QStringLiteral("shadow"), shadow},
        {QStringLiteral("scrim"), scrim},
        {QStringLiteral("snackbarForeground"), snackbarForeground},
        {QStringLiteral("snackbarAction"), snackbarAction},
        {QStringLiteral("reportsPage"), reportsPage},
        {QStringLiteral("reportsSurface"), reportsSurface},
        {QStringLiteral("reportsRaised"), reportsRaised},
        {QStringLiteral("reportsBorder"), reportsBorder},
        {QStringLiteral("reportsMuted"), reportsMuted},
        {QStringLiteral("reportsHomePage"), reportsHomePage},
        {QStringLiteral("reportsHomeSurface"), reportsHomeSurface},
        {QStringLiteral("reportsHomeRaised"), reportsHomeRaised},
        {QStringLiteral("reportsHomeBorder"), reportsHomeBorder},
        {QStringLiteral("reportsHomeText"), reportsHomeText},
        {QStringLiteral("reportsOrange"), reportsOrange},
        {QStringLiteral("reportsOrangeTint"), reportsOrangeTint},
    };
    // Numbers are inserted bare, so the template supplies the unit: "{cardRadius}px" for a length,
    // but "{titleWeight}" alone for a weight. Colours are looked up first, so a name present in
    // both tables would come out as the colour.
    const QHash<QString, int> numbers = {
        {QStringLiteral("cardRadius"), cardRadius},
        {QStringLiteral("inputRadius"), inputRadius},
        {QStringLiteral("buttonRadius"), buttonRadius},
        {QStringLiteral("dialogRadius"), dialogRadius},
        {QStringLiteral("sheetRadius"), sheetRadius},
        {QStringLiteral("snackbarRadius"), snackbarRadius},
        {QStringLiteral("chipRadius"), chipRadius},
        {QStringLiteral("tileRadius"), tileRadius},
        {QStringLiteral("panelRadius"), panelRadius},
        {QStringLiteral("blockRadius"), blockRadius},
        {QStringLiteral("paneRadius"), paneRadius},
        {QStringLiteral("popupRadius"), popupRadius},
        {QStringLiteral("formSheetRadius"), formSheetRadius},
        {QStringLiteral("pillButtonRadius"), pillButtonRadius},
        {QStringLiteral("badgeRadius"), badgeRadius},
        {QStringLiteral("tagRadius"), tagRadius},
        {QStringLiteral("dayPillRadius"), dayPillRadius},
        {QStringLiteral("categoryChipRadius"), categoryChipRadius},
        {QStringLiteral("mediaRadius"), mediaRadius},
        {QStringLiteral("cellRadius"), cellRadius},
        {QStringLiteral("fontPixelSize"), fontPixelSize},
        {QStringLiteral("titlePixelSize"), titlePixelSize},
        {QStringLiteral("captionPixelSize"), captionPixelSize},
        {QStringLiteral("smallPixelSize"), smallPixelSize},
        {QStringLiteral("headlinePixelSize"), headlinePixelSize},
        {QStringLiteral("microPixelSize"), microPixelSize},
        {QStringLiteral("tinyPixelSize"), tinyPixelSize},
        {QStringLiteral("notePixelSize"), notePixelSize},
        {QStringLiteral("cardTitlePixelSize"), cardTitlePixelSize},
        {QStringLiteral("subtitlePixelSize"), subtitlePixelSize},
        {QStringLiteral("dialogTitlePixelSize"), dialogTitlePixelSize},
        {QStringLiteral("sheetTitlePixelSize"), sheetTitlePixelSize},
        {QStringLiteral("bannerTitlePixelSize"), bannerTitlePixelSize},
        {QStringLiteral("largeHeadlinePixelSize"), largeHeadlinePixelSize},
        {QStringLiteral("figurePixelSize"), figurePixelSize},
        {QStringLiteral("displayPixelSize"), displayPixelSize},
        {QStringLiteral("titleWeight"), titleWeight},
        {QStringLiteral("buttonWeight"), buttonWeight},
        {QStringLiteral("buttonPaddingV"), buttonPaddingV},
    };
    QString out;
    out.reserve(styleTemplate.size() + 64);
    qsizetype i = 0;
    // One pass from left to right, and every turn either ends the loop or moves i past the brace
    // just found, so it stops on any input. Inserted values are not scanned again.
    while (i < styleTemplate.size()) {
        const qsizetype open = styleTemplate.indexOf(QLatin1Char('{'), i);
        // No brace is left: the rest, closing braces of blocks included, is copied in one go.
        if (open < 0) {
            out += styleTemplate.mid(i);
            break;
        }
        out += styleTemplate.mid(i, open - i);
        // Looks ahead to tell a block from a placeholder. In "QLabel { color: {error}; }" the
        // first brace meets another opening brace before a closing one, so it is a block; the
        // second meets its closing brace first, so "error" is tried as a name.
        const qsizetype close = styleTemplate.indexOf(QLatin1Char('}'), open + 1);
        const qsizetype nextOpen = styleTemplate.indexOf(QLatin1Char('{'), open + 1);
        // A selector's block ("QLabel { ... }") is no placeholder: it is copied as it stands.
        if (close < 0 || (nextOpen >= 0 && nextOpen < close)) {
            // Only the brace itself is consumed, so the placeholders inside the block are still
            // found on the following turns.
            out += QLatin1Char('{');
            i = open + 1;
            continue;
        }
        // The text between the braces may still be a block without placeholders. In "QLabel {
        // font-weight: 700; }" the key is " font-weight: 700; ", which is in neither table, and
        // the last branch below puts the brace back.
        const QString key = styleTemplate.mid(open + 1, close - open - 1);
        const qsizetype slash = key.indexOf(QLatin1Char('/'));
        const QString name = slash < 0 ? key : key.left(slash);
        // Without a slash there is no alpha to go wrong, so the flag starts true and css() gets
        // -1, the colour's own alpha. With a slash the flag depends on the number: "outline/0.5"
        // gives the outline at half strength, while "outline/half" fails and stays in the text as
        // written.
        bool alphaOk = slash < 0;
        const double alpha = slash < 0 ? -1 : key.mid(slash + 1).toDouble(&alphaOk);
        if (colors.contains(name) && alphaOk) {
            out += css(colors.value(name), alpha);
            i = close + 1;
        } else if (slash < 0 && numbers.contains(name)) {
            out += QString::number(numbers.value(name));
            i = close + 1;
        } else {
            // Neither a colour nor a number, and that includes a number with a slash such as
            // "{cardRadius/2}", as no arithmetic is done. The brace is copied and the scan goes on
            // right behind it, which keeps ordinary blocks intact.
            out += QLatin1Char('{');
            i = open + 1;
        }
    }
    return out;
}

// Gives the same theme to whatever is painted from the palette and not from the style sheet. The
// sheet also relies on it where it says palette(text), as the quiet button does, so the palette
// and the sheet should be applied from the same tokens.
QPalette ThemeTokens::palette() const {
    QPalette pal;
    // Active and Inactive get the same colour, so a window does not change its look when it loses
    // the focus. Disabled is set on its own, as the two other groups do not supply it.
    auto set = [&pal](QPalette::ColorRole role, const QColor &active, const QColor &disabled) {
        pal.setColor(QPalette::Active, role, active);
        pal.setColor(QPalette::Inactive, role, active);
        pal.setColor(QPalette::Disabled, role, disabled);
    };
    // The disabled shades are mixed flat against the surface, so they come out opaque.
    // styleSheet() uses the same 0.38 for disabled text but as true transparency, which takes on
    // the ground beneath; on a ground other than the surface the two can differ a little.
    const QColor disabledText = blend(surface, onSurface, 0.38);
    set(QPalette::Window, background, background);
    set(QPalette::WindowText, onSurface, disabledText);
    set(QPalette::Base, inputFill, blend(inputFill, onSurface, 0.04));
    set(QPalette::AlternateBase, surfaceContainerLow, surfaceContainerLow);
    set(QPalette::Text, onSurface, disabledText);
    set(QPalette::PlaceholderText, onSurfaceVariant, disabledText);
    set(QPalette::Button, surfaceContainerHigh, blend(surface, onSurface, 0.12));
    set(QPalette::ButtonText, onSurface, disabledText);
    set(QPalette::BrightText, error, error);
    set(QPalette::Highlight, primary, blend(surface, onSurface, 0.12));
    set(QPalette::HighlightedText, onPrimary, disabledText);
    set(QPalette::Link, primary, disabledText);
    set(QPalette::LinkVisited, tertiary, disabledText);
    set(QPalette::ToolTipBase, inverseSurface, inverseSurface);
    set(QPalette::ToolTipText, onInverseSurface, onInverseSurface);
    set(QPalette::Light, surfaceContainerLowest, surfaceContainerLowest);
    set(QPalette::Midlight, surfaceContainerHigh, surfaceContainerHigh);
    set(QPalette::Mid, outlineVariant, outlineVariant);
    set(QPalette::Dark, outline, outline);
    set(QPalette::Shadow, shadow, shadow);
    return pal;
}

// Builds the complete sheet as one string, from this object's tokens and not from current(), so a
// theme can be rendered before it is installed. Order matters: when two selectors weigh the same,
// Qt lets the later rule win, and a state such as :hover weighs as much as a property such as
// [zdVariant]. General rules therefore come first, variants and roles after them. The text is
// fixed once built, so a theme switch needs a new call.
QString ThemeTokens::styleSheet() const {
    // The state layers stay translucent, so one value works over any ground a widget stands on.
    // Filled buttons cannot use them that way, because the layer would replace the fill instead of
    // lying over it; they take blend() of fill and text colour below.
    const QColor disabledFill = withAlpha(onSurface, 0.12);
    const QColor disabledText = withAlpha(onSurface, 0.38);
    const QColor hoverLayer = withAlpha(onSurface, 0.08);
    const QColor pressLayer = withAlpha(onSurface, 0.12);
    const QColor primaryHover = withAlpha(primary, 0.08);
    const QColor primaryPress = withAlpha(primary, 0.12);
    const int padV = std::max(0, inputPadding - 1);  // one pixel of the padding is the frame
    // The focused frame is thicker, so the padding shrinks by the same amount and the text does
    // not jump. With a padding of 12 and a focus frame of 2, the sums are 11 + 1 and 10 + 2. The
    // vertical paddings each lose 4 more and keep the same balance. The floor of zero avoids
    // negative paddings, but once it takes effect the sums no longer match.
    const int focusPad = std::max(0, inputPadding - focusBorderWidth);

    QString s;
    s += QStringLiteral(
             "QToolTip { background-color: %1; color: %2; border: none; padding: 4px 8px;"
             " border-radius: %3px; }\n")
             .arg(css(inverseSurface), css(onInverseSurface), QString::number(popupRadius));

    // Buttons: filled by default, other looks through zdVariant.
    s += QStringLiteral(
             "QPushButton { background-color: %1; color: %2; border: none; border-radius: %3px;"
             " padding: %4px %5px; font-weight: %6; min-height: 20px; }\n"
             "QPushButton:hover { background-color: %7; }\n"
             "QPushButton:pressed { background-color: %8; }\n"
             "QPushButton:disabled { background-color: %9; color: %10; }\n")
             .arg(css(buttonBackground), css(buttonForeground), QString::number(buttonRadius),
                  QString::number(buttonPaddingV), QString::number(buttonPaddingH), QString::number(buttonWeight),
                  css(blend(buttonBackground, buttonForeground, 0.08)),
                  css(blend(buttonBackground, buttonForeground, 0.12)), css(disabledFill), css(disabledText));
    // A variant has to restate its disabled colours: its base rule weighs the same as the plain
    // QPushButton:disabled and comes later, so it would otherwise keep the enabled colours. For
    // the same reason the plain pressed fill does not reach a tonal button, which has no pressed
    // rule of its own and keeps its hover tint while the pointer is on it.
    s += QStringLiteral(
             "QPushButton[zdVariant=\"tonal\"] { background-color: %1; color: %2; }\n"
             "QPushButton[zdVariant=\"tonal\"]:hover { background-color: %3; }\n"
             "QPushButton[zdVariant=\"tonal\"]:disabled { background-color: %4; color: %5; }\n")
             .arg(css(secondaryContainer), css(onSecondaryContainer),
                  css(blend(secondaryContainer, onSecondaryContainer, 0.08)), css(disabledFill), css(disabledText));
    // The one pixel frame is taken off the padding on each side, so an outlined button is as large
    // as a filled one: a padding of 10 becomes 9 plus 1. The values go into a single arg() call,
    // which needs strings, hence QString::number(), and fills the places in one pass.
    s += QStringLiteral(
             "QPushButton[zdVariant=\"outlined\"] { background-color: transparent; color: %1;"
             " border: 1px solid %2; padding: %3px %4px; }\n"
             "QPushButton[zdVariant=\"outlined\"]:hover { background-color: %5; }\n"
             "QPushButton[zdVariant=\"outlined\"]:pressed { background-color: %6; }\n"
             "QPushButton[zdVariant=\"outlined\"]:disabled { background-color: transparent; color: %7;"
             " border-color: %8; }\n")
             .arg(css(primary), css(outline), QString::number(std::max(0, buttonPaddingV - 1)),
                  QString::number(std::max(0, buttonPaddingH - 1)), css(primaryHover), css(primaryPress),
                  css(disabledText), css(disabledFill));
    // The outlined shape in the error colour, with the same pixel taken off the padding. %1 serves
    // both the text and the frame, so the two cannot drift apart; places may be used more than
    // once, and the arguments follow the numbers, not the order of appearance.
    s += QStringLiteral(
             "QPushButton[zdVariant=\"danger\"] { background-color: transparent; color: %1;"
             " border: 1px solid %1; padding: %2px %3px; }\n"
             "QPushButton[zdVariant=\"danger\"]:hover { background-color: %4; }\n"
             "QPushButton[zdVariant=\"danger\"]:disabled { background-color: transparent; color: %5;"
             " border-color: %6; }\n")
             .arg(css(error), QString::number(std::max(0, buttonPaddingV - 1)),
                  QString::number(std::max(0, buttonPaddingH - 1)), css(withAlpha(error, 0.08)), css(disabledText),
                  css(disabledFill));
    // No frame here, so the vertical padding is used whole. The sides are a fixed 12 pixels
    // instead of buttonPaddingH, as in the plain text look below, which lets the two line up when
    // they stand together.
    s += QStringLiteral(
             "QPushButton[zdVariant=\"dangerText\"] { background-color: transparent; color: %1; padding: %2px 12px; }\n"
             "QPushButton[zdVariant=\"dangerText\"]:hover { background-color: %3; }\n"
             "QPushButton[zdVariant=\"dangerText\"]:disabled { background-color: transparent; color: %4; }\n")
             .arg(css(error), QString::number(buttonPaddingV), css(withAlpha(error, 0.08)), css(disabledText));
    s += QStringLiteral(
             "QPushButton[zdVariant=\"text\"] { background-color: transparent; color: %1;"
             " padding: %2px 12px; }\n"
             "QPushButton[zdVariant=\"text\"]:hover { background-color: %3; }\n"
             "QPushButton[zdVariant=\"text\"]:pressed { background-color: %4; }\n"
             "QPushButton[zdVariant=\"text\"]:disabled { background-color: transparent; color: %5; }\n")
             .arg(css(primary), QString::number(buttonPaddingV), css(primaryHover), css(primaryPress),
                  css(disabledText));
    // The hover and press layers are translucent and thus suit a tool button on any bar or card.
    // The radius makes a circle of a 36 pixel button, for example an icon of 24 with 6 of padding
    // on each side. The menu indicator is hidden, so a button that opens a menu has to say so by
    // its icon or text.
    s += QStringLiteral(
             "QToolButton { background-color: transparent; color: %1; border: none; border-radius: 18px;"
             " padding: 6px; }\n"
             "QToolButton:hover { background-color: %2; }\n"
             "QToolButton:pressed { background-color: %3; }\n"
             "QToolButton:disabled { color: %4; }\n"
             "QToolButton::menu-indicator { image: none; width: 0px; }\n")
             .arg(css(onSurfaceVariant), css(hoverLayer), css(pressLayer), css(disabledText));

    // Inputs: filled, framed, the frame in the focus colour while focused.
    s += QStringLiteral(
             "QLineEdit, QTextEdit, QPlainTextEdit, QSpinBox, QDoubleSpinBox, QDateEdit, QTimeEdit,"
             " QComboBox { background-color: %1; color: %2; border: 1px solid %3; border-radius: %4px;"
             " padding: %5px %6px; selection-background-color: %7; selection-color: %8; }\n"
             "QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QSpinBox:focus,"
             " QDoubleSpinBox:focus, QDateEdit:focus, QTimeEdit:focus, QComboBox:focus"
             " { border: %9px solid %10; padding: %11px %12px; }\n"
             "QLineEdit:disabled, QTextEdit:disabled, QPlainTextEdit:disabled, QSpinBox:disabled,"
             " QComboBox:disabled { color: %13; border-color: %14; }\n"
             "QComboBox QAbstractItemView { background-color: %15; color: %2; border: 1px solid %16;"
             " selection-background-color: %17; selection-color: %2; outline: none; }\n")
             .arg(css(inputFill), css(onSurface), css(inputBorder), QString::number(inputRadius),
                  QString::number(std::max(0, padV - 4)), QString::number(padV), css(primaryContainer),
                  css(onPrimaryContainer), QString::number(focusBorderWidth), css(focusBorder),
                  QString::number(std::max(0, focusPad - 4)), QString::number(focusPad), css(disabledText),
                  css(disabledFill), css(surfaceContainer), css(outlineVariant), css(hoverLayer));

    // Menus and lists.
    s += QStringLiteral(
             "QMenu { background-color: %1; color: %2; border: 1px solid %3; border-radius: %7px;"
             " padding: 8px 0px; }\n"
             "QMenu::item { padding: 14px 24px 14px 16px; min-height: 20px; }\n"
             "QMenu::item:selected { background-color: %4; }\n"
             "QMenu::item:disabled { color: %5; }\n"
             "QMenu::separator { height: 1px; background: %6; margin: 8px 0px; }\n"
             // A menu of tall entries (the store switcher's): 48 high, the text in the middle.
             "QMenu[zdRole=\"tallMenu\"]::item { min-height: 48px; padding-top: 0px; padding-bottom: 0px; }\n")
             .arg(css(surfaceContainer), css(onSurface), css(outlineVariant), css(hoverLayer), css(disabledText),
                  css(divider), QString::number(popupRadius));

    // Scroll bars: thin, rounded, out of the way.
    s += QStringLiteral(
             "QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }\n"
             "QScrollBar:horizontal { background: transparent; height: 10px; margin: 2px; }\n"
             "QScrollBar::handle:vertical, QScrollBar::handle:horizontal { background: %1; border-radius: 3px;"
             " min-height: 24px; min-width: 24px; }\n"
             "QScrollBar::handle:hover { background: %2; }\n"
             "QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; }\n"
             "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }\n"
             "QScrollArea { background: transparent; border: none; }\n")
             .arg(css(withAlpha(onSurfaceVariant, 0.35)), css(withAlpha(onSurfaceVariant, 0.6)));

    // Surfaces by role.
    s += QStringLiteral(
             "QFrame[zdRole=\"card\"] { background-color: %1; border: none; border-radius: %2px; }\n"
             "QFrame[zdRole=\"outlinedCard\"] { background-color: %1; border: 1px solid %3; border-radius: %2px; }\n"
             "QFrame[zdRole=\"dialog\"] { background-color: %4; border: none; border-radius: %5px; }\n"
             "QFrame[zdRole=\"sheet\"] { background-color: %6; border: none; border-top-left-radius: %7px;"
             " border-top-right-radius: %7px; }\n"
             "QFrame[zdRole=\"sheetFull\"] { background-color: %6; border: none; border-top-left-radius: %7px;"
             " border-top-right-radius: %7px; }\n"
             "QFrame[zdRole=\"divider\"] { background-color: %8; border: none; max-height: 1px; min-height: 1px; }\n"
             "QFrame[zdRole=\"appBar\"] { background-color: %9; border: none; }\n")
             .arg(css(cardColor), QString::number(cardRadius), css(outlineVariant), css(surfaceContainerHigh),
                  QString::number(dialogRadius), css(surfaceContainerLow), QString::number(sheetRadius), css(divider),
                  css(appBarBackground));
    // Label looks are chosen by the zdRole property. A role that names no colour leaves the
    // label's colour to the palette or to another rule. Qt does not restyle a widget by itself
    // when such a property changes after the sheet has been applied, so code that changes a role
    // later has to have the widget polished again.
    s += QStringLiteral(
             "QLabel[zdRole=\"title\"] { color: %1; font-size: %2px; font-weight: %3; }\n"
             "QLabel[zdRole=\"appBarTitle\"] { color: %4; font-size: %2px; font-weight: %3; }\n"
             "QLabel[zdRole=\"subtitle\"] { color: %5; }\n"
             "QLabel[zdRole=\"error\"] { color: %6; }\n")
             .arg(css(onSurface), QString::number(titlePixelSize), QString::number(titleWeight), css(appBarForeground),
                  css(onSurfaceVariant), css(error));
    // Text looks that many screens share: headings of sheets, sections and pages, hints, emphasis.
    s += fill(QStringLiteral(
        "QLabel[zdRole=\"hint\"] { color: {onSurfaceVariant}; font-size: {smallPixelSize}px; }\n"
        "QLabel[zdRole=\"strong\"] { font-weight: 700; }\n"
        "QLabel[zdRole=\"semibold\"] { font-weight: 600; }\n"
        "QLabel[zdRole=\"heavy\"] { font-weight: 800; }\n"
        "QLabel[zdRole=\"dialogTitle\"] { font-size: {dialogTitlePixelSize}px; font-weight: 700; }\n"
        "QLabel[zdRole=\"sectionTitle\"] { font-size: {subtitlePixelSize}px; font-weight: 800; }\n"
        "QLabel[zdRole=\"sheetTitle\"] { font-size: {sheetTitlePixelSize}px; font-weight: 800; }\n"
        "QLabel[zdRole=\"sheetHeading\"] { font-size: {sheetTitlePixelSize}px; font-weight: 900; }\n"
        "QLabel[zdRole=\"headline\"] { font-size: {headlinePixelSize}px; font-weight: 800; }\n"
        "QLabel[zdRole=\"small\"] { font-size: {smallPixelSize}px; }\n"
        "QLabel[zdRole=\"hintStrong\"] { color: {onSurfaceVariant}; font-size: {smallPixelSize}px; font-weight: 700; }\n"
        "QLabel[zdRole=\"errorStrong\"] { color: {error}; font-weight: 600; }\n"
        "QLabel[zdRole=\"cardTitle\"] { font-size: {cardTitlePixelSize}px; font-weight: 800; }\n"
        "QLabel[zdRole=\"subheading\"] { font-size: {subtitlePixelSize}px; font-weight: 700; }\n"
        "QLabel[zdRole=\"paneTitle\"] { font-size: {sheetTitlePixelSize}px; font-weight: 700; }\n"
        "QLabel[zdRole=\"largeHeadline\"] { font-size: {largeHeadlinePixelSize}px; font-weight: 800; }\n"
        "QLabel[zdRole=\"largeHeading\"] { font-size: {largeHeadlinePixelSize}px; font-weight: 900; }\n"
        "QLabel[zdRole=\"sheetTitleSize\"] { font-size: {sheetTitlePixelSize}px; }\n"
        "QLabel[zdRole=\"sectionHeading\"] { font-size: {subtitlePixelSize}px; font-weight: 900; }\n"
        "QLabel[zdRole=\"cardHeading\"] { font-size: {cardTitlePixelSize}px; font-weight: 900; }\n"
        "QLabel[zdRole=\"sectionCardTitle\"] { font-size: {cardTitlePixelSize}px; font-weight: 700; }\n"
        "QLabel[zdRole=\"bannerTitle\"] { font-size: {bannerTitlePixelSize}px; font-weight: 800; }\n"
        "QLabel[zdRole=\"figureHeading\"] { font-size: {figurePixelSize}px; font-weight: 900; }\n"
        "QLabel[zdRole=\"softHint\"] { color: {onSurface/0.7}; font-size: {smallPixelSize}px; }\n"
        "QLabel[zdRole=\"entryHint\"] { color: {onSurface/0.64}; font-size: {smallPixelSize}px; }\n"
        "QLabel[zdRole=\"errorSmall\"] { color: {error}; font-size: {smallPixelSize}px; }\n"
        "QLabel[zdRole=\"body\"] { color: {onSurface}; }\n"
        "QLabel[zdRole=\"sectionText\"] { color: {onSurface}; font-size: {subtitlePixelSize}px; }\n"
        "QLabel[zdRole=\"headlineSize\"] { font-size: {headlinePixelSize}px; }\n"
        "QLabel[zdRole=\"caption\"] { font-size: {captionPixelSize}px; }\n"
        "QLabel[zdRole=\"smallMedium\"] { font-size: {smallPixelSize}px; font-weight: 500; }\n"
        "QLabel[zdRole=\"smallSemibold\"] { font-size: {smallPixelSize}px; font-weight: 600; }\n"
        "QLabel[zdRole=\"bodyHeavy\"] { font-size: {fontPixelSize}px; font-weight: 800; }\n"
        "QLabel[zdRole=\"dialogHeading\"] { font-size: {dialogTitlePixelSize}px; font-weight: 800; }\n"
        "QLabel[zdRole=\"headlineHeading\"] { font-size: {headlinePixelSize}px; font-weight: 900; }\n"
        "QLabel[zdRole=\"accent\"] { color: {primary}; }\n"
        "QLabel[zdRole=\"accentStrong\"] { color: {primary}; font-weight: 700; }\n"
        "QLabel[zdRole=\"soft\"] { color: {onSurface/0.7}; }\n"
        "QLabel[zdRole=\"tileHint\"] { color: {onSurface/0.75}; font-size: {smallPixelSize}px; }\n"
        "QLabel[zdRole=\"sheetErrorStrong\"] { color: {sheetError}; font-weight: 600; }\n"));
    // Secondary text of the sheets and quiet panels (the home page's and the pages it opens).
    s += fill(QStringLiteral(
        "QLabel[zdRole=\"sheetMuted\"] { color: {sheetMuted}; }\n"
        "QLabel[zdRole=\"sheetMutedSmall\"] { color: {sheetMuted}; font-size: {smallPixelSize}px; }\n"
        "QLabel[zdRole=\"sheetMutedCaption\"] { color: {sheetMuted}; font-size: {captionPixelSize}px; }\n"
        "QLabel[zdRole=\"sheetMutedNote\"] { color: {sheetMuted}; font-size: {notePixelSize}px; }\n"));
    // A frame in the hairline colour around a section, with the corners of its kind; on the card
    // colour, the surface, an input's ground, or alone.
    s += fill(QStringLiteral(
        "QFrame[zdRole=\"outlined\"] { border: 1px solid {outlineVariant}; }\n"
        "QFrame[zdRole=\"outlinedCardPanel\"] { background-color: {cardColor}; border: 1px solid {outlineVariant};"
        " border-radius: {panelRadius}px; }\n"
        "QFrame[zdRole=\"outlinedCardBlock\"] { background-color: {cardColor}; border: 1px solid {outlineVariant};"
        " border-radius: {blockRadius}px; }\n"
        "QFrame[zdRole=\"outlinedCardPane\"] { background-color: {cardColor}; border: 1px solid {outlineVariant};"
        " border-radius: {paneRadius}px; }\n"
        "QFrame[zdRole=\"outlinedSurfaceBlock\"] { background-color: {surface}; border: 1px solid {outlineVariant};"
        " border-radius: {blockRadius}px; }\n"
        "QFrame[zdRole=\"outlinedSurfacePane\"] { background-color: {surface}; border: 1px solid {outlineVariant};"
        " border-radius: {paneRadius}px; }\n"
        "QFrame[zdRole=\"outlinedFieldPanel\"] { background-color: {surfaceContainerHighest};"
        " border: 1px solid {outlineVariant}; border-radius: {panelRadius}px; }\n"
        "QFrame[zdRole=\"outlinedFieldBlock\"] { background-color: {surfaceContainerHighest};"
        " border: 1px solid {outlineVariant}; border-radius: {blockRadius}px; }\n"
        "QFrame[zdRole=\"outlinedPanel\"] { border: 1px solid {outlineVariant}; border-radius: {panelRadius}px; }\n"
        "QFrame[zdRole=\"outlinedBlock\"] { border: 1px solid {outlineVariant}; border-radius: {blockRadius}px; }\n"
        "QFrame[zdRole=\"outlinedPane\"] { border: 1px solid {outlineVariant}; border-radius: {paneRadius}px; }\n"));
    // A count or length on the secondary container, beside a heading.
    s += fill(QStringLiteral(
        "QLabel[zdRole=\"secondaryChip\"] { background: {secondaryContainer}; border-radius: {tileRadius}px;"
        " padding: 2px 10px; }\n"));
    // The tinted square behind an entry's icon.
    s += fill(QStringLiteral(
        "QFrame[zdRole=\"containerTile\"] { background-color: {primaryContainer}; border-radius: {panelRadius}px; }\n"));
    // A form's sheet laid over a page: the surface, its top corners rounded.
    s += fill(QStringLiteral(
        "QWidget[zdRole=\"formSheet\"] { background: {surface}; border-top-left-radius: {formSheetRadius}px;"
        " border-top-right-radius: {formSheetRadius}px; }\n"));
    // A sheet's grab handle (4 or 5 pixels high, so half of that rounds its ends) in the hairline
    // colour, in the outline at half strength, or in the muted text colour at 40 %; and a divider
    // in the sheets' own hairline colour (the line's height is the caller's).
    s += fill(QStringLiteral(
        "QFrame[zdRole=\"sheetHandle\"] { background: {outlineVariant}; border-radius: 2px; }\n"
        "QFrame[zdRole=\"sheetHandleSoft\"] { background: {outline/0.5}; border-radius: 2px; }\n"
        "QFrame[zdRole=\"sheetHandleMuted\"] { background: {onSurfaceVariant/0.4}; border-radius: 2px; }\n"
        "QFrame[zdRole=\"sheetDivider\"] { background: {sheetBorder}; }\n"));
    // Buttons of a list in a sheet: the text look, left-aligned (in the error colour for what
    // deletes); a deleting button framed in the error colour, on no ground at any state; an
    // outlined chip while it is the chosen one (platform::setButtonSelected); and a
    // quiet button in the text colour that never tints, at any state.
    s += fill(QStringLiteral(
        "QPushButton[zdVariant=\"menuRow\"], QPushButton[zdVariant=\"menuRowDanger\"] { background-color: transparent;"
        " color: {primary}; padding: {buttonPaddingV}px 12px; text-align: left; }\n"
        "QPushButton[zdVariant=\"menuRow\"]:hover, QPushButton[zdVariant=\"menuRowDanger\"]:hover"
        " { background-color: {primary/0.08}; }\n"
        "QPushButton[zdVariant=\"menuRow\"]:pressed, QPushButton[zdVariant=\"menuRowDanger\"]:pressed"
        " { background-color: {primary/0.12}; }\n"
        "QPushButton[zdVariant=\"menuRow\"]:disabled, QPushButton[zdVariant=\"menuRowDanger\"]:disabled"
        " { background-color: transparent; color: {onSurface/0.38}; }\n"
        "QPushButton[zdVariant=\"menuRowDanger\"], QPushButton[zdVariant=\"menuRowDanger\"]:disabled"
        " { color: {error}; }\n"
        "QPushButton[zdVariant=\"outlined\"][zdSelected=\"true\"], QPushButton[zdVariant=\"outlined\"][zdSelected=\"true\"]:hover,"
        " QPushButton[zdVariant=\"outlined\"][zdSelected=\"true\"]:pressed,"
        " QPushButton[zdVariant=\"outlined\"][zdSelected=\"true\"]:disabled { background: {primary/0.14}; color: {primary};"
        " border: 1px solid {primary}; font-weight: bold; }\n"
        "QPushButton[zdVariant=\"dangerOutlined\"], QPushButton[zdVariant=\"dangerOutlined\"]:hover,"
        " QPushButton[zdVariant=\"dangerOutlined\"]:pressed, QPushButton[zdVariant=\"dangerOutlined\"]:disabled"
        " { color: {error}; border: 1px solid {error}; border-radius: {panelRadius}px; background: transparent; }\n"
        "QPushButton[zdVariant=\"dangerOutlined\"]:disabled { color: {outlineVariant}; border-color: {outlineVariant}; }\n"
        "QPushButton[zdVariant=\"quiet\"], QPushButton[zdVariant=\"quiet\"]:hover, QPushButton[zdVariant=\"quiet\"]:pressed,"
        " QPushButton[zdVariant=\"quiet\"]:disabled { background: transparent; border: none; color: palette(text);"
        " padding: 6px 8px; font-weight: 600; }\n"));
    // A scroll area that lets its parent's ground show through, its content included.
    s += QStringLiteral(
        "QScrollArea[zdRole=\"clear\"], QScrollArea[zdRole=\"clear\"] > QWidget > QWidget"
        " { background: transparent; }\n");
    // The calendar's rules and then the screens' come last, so at equal weight they win over the
    // general ones above, and the screens' win over the calendar's. Both receive this object,
    // which keeps the entire sheet on one theme. Neither may call styleSheet() on it, as that
    // would recurse without end.
    s += calendarStyleSheet(*this);
    s += screensStyleSheet(*this);
    return s;
}

// The reference stays valid for the life of the process and shows the new values after a switch,
// because setCurrent() assigns into the same object. A copied colour or a finished style sheet
// does not follow and has to be fetched again.
const ThemeTokens &ThemeTokens::current() { return currentSlot(); }

// The theme is stored before the listeners run, so they read the new one through current(). There
// is no comparison with the old theme: setting an equal one notifies as well. A listener that
// calls setCurrent() itself starts another round from within this one.
void ThemeTokens::setCurrent(const ThemeTokens &tokens) {
    currentSlot() = tokens;
    changes().notifyListeners();
}

// One notifier for the process, made on first use. It is kept apart from the tokens because those
// are copied and overwritten as plain values, and the registered listeners must outlast each
// switch.
ChangeNotifier &ThemeTokens::changes() {
    static ChangeNotifier notifier;
    return notifier;
}

}  // namespace platform
