#pragma once

#include "platform/ui/change_notifier.h"

#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QPalette>

namespace platform {

enum class Brightness { Light, Dark };

// Everything a screen or a custom painter needs to know about the look: Material 3 colour roles
// seeded from one colour, the application's own surfaces (which default to those roles), shapes
// and type. A plain value: build one with fromSeed(), override what the application's design
// asks for, then apply it (platform::applyTheme in theme.h) or read ThemeTokens::current().
struct ThemeTokens {
    Brightness brightness = Brightness::Light;
    QColor seed;

    // Material 3 colour roles.
    QColor primary, onPrimary, primaryContainer, onPrimaryContainer;
    QColor secondary, onSecondary, secondaryContainer, onSecondaryContainer;
    QColor tertiary, onTertiary, tertiaryContainer, onTertiaryContainer;
    QColor error, onError, errorContainer, onErrorContainer;
    QColor surface, onSurface, surfaceVariant, onSurfaceVariant;
    QColor surfaceContainerLowest, surfaceContainerLow, surfaceContainer, surfaceContainerHigh, surfaceContainerHighest;
    QColor inverseSurface, onInverseSurface, inversePrimary;
    QColor outline, outlineVariant, shadow, scrim;

    // The application's surfaces.
    QColor background;  // behind pages
    QColor appBarBackground;
    QColor appBarForeground;  // app bar title and icons
    QColor cardColor;
    QColor inputFill;
    QColor inputBorder;
    QColor focusBorder;  // the frame of the input that has the focus
    QColor divider;
    QColor buttonBackground;  // filled buttons
    QColor buttonForeground;
    QColor snackbarBackground;
    QColor snackbarForeground;
    QColor snackbarAction;
    QColor onAccent;  // text and icons on a fill of the primary colour in a screen's own controls

    // States: a success or warning text or mark (error is above), readable on the background.
    QColor success, warning;
    // Reservation statuses, each readable on its look's background and as a pill's text.
    QColor statusConfirmed, statusPending, statusBlocked, statusDone, statusNoShow, statusCancelled;

    // A painted day timeline: hour chips, the lanes' ground, working and off hours, the frame,
    // hour lines and the hour labels.
    QColor timelineChip, timelineLanes, timelineWorking, timelineOffHours, timelineFrame, timelineLines, timelineLabel;
    // The hairline of the day's side panel, its cards and its entries: faint, as the panel is dense.
    QColor panelOutline;

    // Counts and badges: a good and a bad count's fill, the text on them, and a meter's empty track.
    QColor positive, negative, onBadge, track;
    // A day or option chip at rest and chosen: its frame and its fill.
    QColor chipBorder, chipFill, chipSelectedBorder, chipSelectedFill;
    // Secondary text of the dense panels (the day's side panel, cards on a page).
    QColor mutedText;
    // A destructive action or a failed load, quieter than the error role's alerts; the deep fill
    // of a destructive button and its text.
    QColor danger, dangerFill, onDangerFill;
    // The full-page sheets and detail pages (manual booking, reservation and client details): their
    // ground from top to bottom, a card and a recessed card, text, secondary text, a hairline frame,
    // an input's fill and the error colour their tints are made from; a text colour between text
    // and secondary text (a card's second line), and the hatching of a manual or imported
    // reservation's card.
    QColor sheetTop, sheetBottom, sheetCard, sheetCardAlt, sheetText, sheetMuted, sheetBorder, sheetInput, sheetError,
        sheetTextSecondary, hatch;
    // Behind a photo shown whole, and the controls laid on it (both looks).
    QColor mediaBackdrop, onMediaBackdrop;
    // The frame of the selected card on a painted timeline.
    QColor selectedOutline;
    // A client's "VIP" and "risk" tags (the blocked tag is the error role).
    QColor tagVip, tagRisk;
    // The reports' own grounds. The report pages: cards on a cool grey, raised bands, hairlines
    // and secondary text (the last shared with the reports home); the reports home and its
    // pickers: a warm paper look, its text, and an orange accent alone and as a tint.
    QColor reportsPage, reportsSurface, reportsRaised, reportsBorder, reportsMuted;
    QColor reportsHomePage, reportsHomeSurface, reportsHomeRaised, reportsHomeBorder, reportsHomeText, reportsOrange,
        reportsOrangeTint;

    // Shapes (logical pixels).
    int cardRadius = 12;
    int inputRadius = 4;
    int buttonRadius = 20;
    int dialogRadius = 28;
    int sheetRadius = 28;
    int snackbarRadius = 4;
    // The smaller shapes of a screen's own controls: chips, tiles, panels and blocks.
    int chipRadius = 8;
    int tileRadius = 10;
    int panelRadius = 12;
    int blockRadius = 14;
    int paneRadius = 16;          // a page's panes, floating bars and large tiles, chat bubbles
    int popupRadius = 4;          // tool tips, menus and a snack bar's action
    int formSheetRadius = 24;     // a sheet of a form or a sale laid over a page
    int pillButtonRadius = 18;    // a screen's own rounded action buttons
    int badgeRadius = 9;          // a count or mark beside a line, an entry's small icon box
    int tagRadius = 11;           // a status or filter tag around one line of text
    int dayPillRadius = 13;       // the day between the messages of a chat
    int categoryChipRadius = 17;  // a category chip in a row of filters
    int mediaRadius = 20;         // a photo shown whole
    int cellRadius = 6;           // a cell of a painted grid (a heat map)
    int inputPadding = 14;
    int focusBorderWidth = 2;
    int buttonPaddingH = 24;
    int buttonPaddingV = 10;

    // Type (pixel sizes, weights on the 100..900 scale).
    QString fontFamily = QStringLiteral("Roboto");
    int fontPixelSize = 14;
    int titlePixelSize = 22;
    int captionPixelSize = 11;   // badges, hints
    int smallPixelSize = 12;     // secondary lines
    int headlinePixelSize = 20;  // a page's own heading
    // The steps between and around them, each named after what it sets.
    int microPixelSize = 9;           // a dense day header's weekday
    int tinyPixelSize = 10;           // counts on dense badges, a day header's weekday, compact hours
    int notePixelSize = 13;           // hints and notes under a line
    int cardTitlePixelSize = 15;      // a card's, row's or tile's title; a day's number
    int subtitlePixelSize = 16;       // a section's heading, the month or year over a grid
    int dialogTitlePixelSize = 17;    // a small dialog's or picker's title
    int sheetTitlePixelSize = 18;     // a sheet's or pane's title
    int bannerTitlePixelSize = 19;    // the title beside a section's large icon tile
    int largeHeadlinePixelSize = 22;  // a large sheet's title, a card's leading figure
    int figurePixelSize = 24;         // an overview's figures, a form's heading
    int displayPixelSize = 26;        // a page's big heading
    int titleWeight = 400;
    int buttonWeight = 500;

    bool isDark() const { return brightness == Brightness::Dark; }

    // A complete scheme from one seed colour: primary, secondary and tertiary families from the
    // seed's hue, neutral surfaces with a trace of it, the standard error family; the
    // application's surfaces set to their usual roles.
    static ThemeTokens fromSeed(const QColor &seed, Brightness brightness);

    // The widget palette of these tokens (every colour group, disabled colours included).
    QPalette palette() const;
    // The application style sheet: buttons, inputs, cards, menus, tool tips, scroll bars and the
    // roles set with the dynamic properties "zdVariant" (buttons) and "zdRole" (frames, labels,
    // scroll areas; platform::setRole in decorations.h). Labels: "title", "appBarTitle",
    // "subtitle" (secondary text), "error", "hint", "strong", "semibold", "heavy", "dialogTitle",
    // "sectionTitle", "sheetTitle", "sheetHeading", "headline", "small", "hintStrong",
    // "errorStrong", "cardTitle", "subheading", "paneTitle", "largeHeadline", "largeHeading",
    // "sheetTitleSize" (the size alone), "sectionHeading", "cardHeading", "sectionCardTitle",
    // "bannerTitle", "figureHeading", "softHint", "entryHint", "errorSmall", and in the sheets'
    // secondary colour "sheetMuted", "sheetMutedSmall", "sheetMutedCaption". Frames: "card",
    // "outlinedCard" (and with other corners "outlinedCardPanel", "outlinedCardBlock",
    // "outlinedCardPane"), "dialog", "sheet", "sheetFull", "divider", "appBar", and a hairline
    // frame alone: "outlined", "outlinedPanel", "outlinedBlock", "outlinedPane". Scroll areas:
    // "clear". The screens' own shared looks follow (platform::screensStyleSheet).
    QString styleSheet() const;

    // `c` as a style-sheet colour: "#rrggbb", or "rgba(r, g, b, a)" when it is translucent or
    // `alpha` (0..1) is given.
    static QString css(const QColor &c, double alpha = -1);
    // `c` with its alpha set to `alpha` (0..1).
    static QColor withAlpha(QColor c, double alpha);
    // A style sheet from a template whose placeholders name roles: "{primary}", "{onSurface}",
    // "{primary/0.14}" (the role at that opacity), "{cardRadius}", "{fontPixelSize}", ... An
    // unknown name stays as written, so a typo shows in the sheet instead of passing silently.
    QString fill(const QString &styleTemplate) const;

    // The tokens in use (light tokens of the default seed until something is applied). One set
    // per process, as the application's palette and style sheet are.
    static const ThemeTokens &current();
    // Replaces the tokens in use and notifies changes(); applyTheme() calls it.
    static void setCurrent(const ThemeTokens &tokens);
    // Notifies after every setCurrent(): custom painters repaint.
    static ChangeNotifier &changes();

    // The seed used before any theme is applied.
    static QColor defaultSeed() { return QColor(0x67, 0x50, 0xA4); }
};

}  // namespace platform
