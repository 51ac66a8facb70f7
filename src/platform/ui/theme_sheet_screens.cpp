#include "platform/ui/theme_sheet_screens.h"

#include "platform/ui/theme_sheet_states.h"
#include "platform/ui/theme_tokens.h"

#include <QtCore/QStringList>

namespace platform {

namespace {

// The report pages: their surfaces, cards (with the corners of their kind, a title band over
// each), a hairline between lines, tags, table cells and the section headers' texts.
// Frames: "reportsSurface" (the details frame, the runner's card, a section's box), "reportsBlock"
// and its band "reportsBlockBand", "reportsCard" (+ "Chip", "Cell", "Small", "Square" corners)
// and its band "reportsCardBand..." alike, "reportsLine". Labels: "reportsText",
// "reportsMutedText", "reportsAccentText" (the colour alone: the size is the caller's),
// "reportsShellTitle", "reportsSectionTitle", "reportsMutedSmall", "reportsFigure", "reportsTag", "reportsPill",
// "reportsCell" (+ "Strong", "Raised", "RaisedStrong"). Buttons: "reportsSectionToggle".
QString reportPages(const ThemeTokens &t) {
    QString s = t.fill(QStringLiteral(
        "QFrame[zdRole=\"reportsSurface\"] { background-color: {reportsSurface}; border: 1px solid {reportsBorder};"
        " border-radius: {cardRadius}px; }\n"
        "QFrame[zdRole=\"reportsBlock\"] { background-color: {reportsSurface}; border: 1px solid {reportsBorder};"
        " border-radius: {blockRadius}px; }\n"
        "QFrame[zdRole=\"reportsBlockBand\"] { background-color: {reportsSurface/0.45}; border: none;"
        " border-top-left-radius: {blockRadius}px; border-top-right-radius: {blockRadius}px; }\n"
        "QFrame[zdRole=\"reportsLine\"] { background-color: {reportsBorder}; border: none; }\n"
        "QLabel[zdRole=\"reportsText\"] { color: {onSurface}; }\n"
        "QLabel[zdRole=\"reportsMutedText\"] { color: {reportsMuted}; }\n"
        "QLabel[zdRole=\"reportsAccentText\"] { color: {primary}; }\n"
        "QLabel[zdRole=\"reportsShellTitle\"] { color: {onSurface}; font-size: {headlinePixelSize}px; font-weight: 800; }\n"
        "QLabel[zdRole=\"reportsSectionTitle\"] { color: {onSurface}; font-size: {subtitlePixelSize}px;"
        " font-weight: 900; }\n"
        "QLabel[zdRole=\"reportsMutedSmall\"] { color: {reportsMuted}; font-size: {smallPixelSize}px; }\n"
        "QLabel[zdRole=\"reportsFigure\"] { color: {onSurface}; font-size: {largeHeadlinePixelSize}px; font-weight: 800; }\n"
        "QLabel[zdRole=\"reportsTag\"] { background-color: {reportsRaised}; border: 1px solid {reportsBorder};"
        " border-radius: {panelRadius}px; padding: 4px 12px; color: {onSurface}; font-weight: 700; }\n"
        "QLabel[zdRole=\"reportsPill\"] { color: {onSurface}; background-color: {reportsRaised};"
        " border: 1px solid {reportsBorder}; border-radius: {panelRadius}px; padding: 4px 10px; font-weight: 800; }\n"
        "QLabel[zdRole=\"reportsCell\"], QLabel[zdRole=\"reportsCellStrong\"] { background-color: {reportsSurface};"
        " color: {onSurface}; border: 1px solid {reportsBorder}; padding: 10px; font-weight: 500; }\n"
        "QLabel[zdRole=\"reportsCellRaised\"], QLabel[zdRole=\"reportsCellRaisedStrong\"]"
        " { background-color: {reportsRaised}; color: {onSurface}; border: 1px solid {reportsBorder}; padding: 10px;"
        " font-weight: 500; }\n"
        "QLabel[zdRole=\"reportsCellStrong\"], QLabel[zdRole=\"reportsCellRaisedStrong\"] { font-weight: 800; }\n"
        "QPushButton[zdVariant=\"reportsSectionToggle\"], QPushButton[zdVariant=\"reportsSectionToggle\"]:hover,"
        " QPushButton[zdVariant=\"reportsSectionToggle\"]:pressed, QPushButton[zdVariant=\"reportsSectionToggle\"]:disabled"
        " { border: none; text-align: left; background: transparent; }\n"));
    // A card and its title band share their corners.
    const QList<std::pair<QString, QString>> corners = {{QString(), QStringLiteral("{tileRadius}")},
                                                        {QStringLiteral("Chip"), QStringLiteral("{chipRadius}")},
                                                        {QStringLiteral("Cell"), QStringLiteral("{cellRadius}")},
                                                        {QStringLiteral("Small"), QStringLiteral("{inputRadius}")},
                                                        {QStringLiteral("Square"), QStringLiteral("0")}};
    for (const auto &[suffix, radius] : corners)
        s += t.fill(
            QStringLiteral("QFrame[zdRole=\"reportsCard%1\"] { background-color: {reportsSurface};"
                           " border: 1px solid {reportsBorder}; border-radius: %2px; }\n"
                           "QFrame[zdRole=\"reportsCardBand%1\"] { background-color: {reportsRaised}; border: none;"
                           " border-top-left-radius: %2px; border-top-right-radius: %2px; }\n")
                .arg(suffix, radius));
    return s;
}

// The reports home and its pickers: the warm ground, tiles and boxes, the period chips (chosen:
// "selected" set), a pane's dividing edge, the pickers' frame (whose texts take the home's text
// colour), their day cells and month chips, and the texts.
// Widgets: "reportsHomeGround". Frames: "reportsTile", "reportsTileRaised", "reportsHomeBox",
// "reportsChip", "reportsHomeLeft", "reportsPicker". Labels: "reportsHomeTitle",
// "reportsHomeHeading", "reportsHomeHeadingLarge", "reportsHomeStrong", "reportsTileTitle",
// "reportsPresetOn", "reportsPresetOff", "reportsMutedStrong", "reportsMuted", "reportsMonthBox" (and
// "reportsMutedSmall" of the report pages). Buttons: "reportsConfirm", "reportsDay" (with
// "zdToday", "zdInRange", "zdEdge"), "reportsMonth" (chosen with zdSelected).
QString reportsHome(const ThemeTokens &t) {
    return t.fill(QStringLiteral(
        "QWidget[zdRole=\"reportsHomeGround\"] { background-color: {reportsHomePage}; }\n"
        "QFrame[zdRole=\"reportsTile\"] { background-color: {reportsHomeSurface}; border: 1px solid {reportsHomeBorder};"
        " border-radius: {paneRadius}px; }\n"
        "QFrame[zdRole=\"reportsTileRaised\"] { background-color: {reportsHomeRaised};"
        " border: 1px solid {reportsHomeBorder}; border-radius: {paneRadius}px; }\n"
        "QFrame[zdRole=\"reportsHomeBox\"] { background-color: {reportsHomeSurface}; border: 1px solid {reportsHomeBorder};"
        " border-radius: 18px; }\n"
        "QFrame[zdRole=\"reportsChip\"] { background-color: {reportsHomeRaised}; border: 1px solid {reportsHomeBorder};"
        " border-radius: 12px; }\n"
        "QFrame[zdRole=\"reportsChip\"][selected=\"true\"] { background-color: {reportsOrangeTint};"
        " border: 1px solid {reportsOrange/0.35}; }\n"
        "QFrame[zdRole=\"reportsHomeLeft\"] { border: none; border-right: 1px solid {reportsHomeBorder}; }\n"
        "QFrame[zdRole=\"reportsPicker\"] { background-color: {reportsHomeSurface}; border: 1px solid {reportsHomeBorder};"
        " border-radius: {cardRadius}px; }\n"
        "QFrame[zdRole=\"reportsPicker\"] QLabel { color: {reportsHomeText}; }\n"
        "QLabel[zdRole=\"reportsHomeTitle\"] { color: {reportsHomeText}; font-size: {largeHeadlinePixelSize}px;"
        " font-weight: 800; }\n"
        "QLabel[zdRole=\"reportsHomeHeading\"] { color: {reportsHomeText}; font-size: {subtitlePixelSize}px;"
        " font-weight: 900; }\n"
        "QLabel[zdRole=\"reportsHomeHeadingLarge\"] { color: {reportsHomeText}; font-size: {sheetTitlePixelSize}px;"
        " font-weight: 900; }\n"
        "QLabel[zdRole=\"reportsHomeStrong\"] { color: {reportsHomeText}; font-weight: 800; }\n"
        "QLabel[zdRole=\"reportsTileTitle\"] { color: {reportsHomeText}; font-weight: 800;"
        " font-size: {cardTitlePixelSize}px; }\n"
        "QLabel[zdRole=\"reportsPresetOn\"] { color: {reportsHomeText}; font-weight: 900; }\n"
        "QLabel[zdRole=\"reportsPresetOff\"] { color: {reportsMuted}; font-weight: 600; }\n"
        "QLabel[zdRole=\"reportsMutedStrong\"], QFrame[zdRole=\"reportsPicker\"] QLabel[zdRole=\"reportsMutedStrong\"]"
        " { color: {reportsMuted}; font-weight: 700; }\n"
        "QLabel[zdRole=\"reportsMuted\"], QFrame[zdRole=\"reportsPicker\"] QLabel[zdRole=\"reportsMuted\"]"
        " { color: {reportsMuted}; }\n"
        "QFrame[zdRole=\"reportsPicker\"] QLabel[zdRole=\"reportsMutedSmall\"] { color: {reportsMuted}; }\n"
        "QLabel[zdRole=\"reportsMonthBox\"] { background-color: {reportsHomeRaised}; border: 1px solid {reportsHomeBorder};"
        " border-radius: {chipRadius}px; padding: 3px 8px; color: {reportsHomeText}; font-weight: 700; }\n"
        "QPushButton[zdVariant=\"reportsConfirm\"], QPushButton[zdVariant=\"reportsConfirm\"]:hover,"
        " QPushButton[zdVariant=\"reportsConfirm\"]:pressed { background-color: {reportsOrange}; color: {onAccent};"
        " border: none; border-radius: {blockRadius}px; padding: 10px 18px; font-weight: 800; }\n"
        "QPushButton[zdVariant=\"reportsConfirm\"]:disabled { background-color: {reportsOrange/0.35};"
        " color: {onAccent/0.35}; border: none; border-radius: {blockRadius}px; padding: 10px 18px; font-weight: 800; }\n"
        "QPushButton[zdVariant=\"reportsDay\"], QPushButton[zdVariant=\"reportsDay\"]:hover,"
        " QPushButton[zdVariant=\"reportsDay\"]:pressed { background-color: transparent; border: 1px solid transparent;"
        " border-radius: {panelRadius}px; color: {reportsHomeText}; font-weight: 600; padding: 0; min-height: 40px;"
        " max-height: 40px; }\n"
        "QPushButton[zdVariant=\"reportsDay\"][zdToday=\"true\"] { border: 1px solid {reportsOrange/0.45}; }\n"
        "QPushButton[zdVariant=\"reportsDay\"][zdInRange=\"true\"] { background-color: {reportsOrangeTint};"
        " font-weight: 800; }\n"
        "QPushButton[zdVariant=\"reportsDay\"][zdEdge=\"true\"] { background-color: {reportsOrange};"
        " border: 1px solid {reportsOrange}; color: #ffffff; font-weight: 800; }\n"
        "QPushButton[zdVariant=\"reportsMonth\"], QPushButton[zdVariant=\"reportsMonth\"]:hover,"
        " QPushButton[zdVariant=\"reportsMonth\"]:pressed { background-color: {reportsHomeRaised};"
        " border: 1px solid {reportsHomeBorder}; border-radius: {panelRadius}px; color: {reportsHomeText};"
        " padding: 8px 10px; font-weight: 600; }\n"
        "QPushButton[zdVariant=\"reportsMonth\"][zdSelected=\"true\"] { background-color: {reportsOrangeTint};"
        " border: 1px solid {reportsOrange/0.35}; font-weight: 900; }\n"));
}

// The working-hours screens: an error box (its texts in the error colour), icon tiles (tinted
// with the accent or quiet), a glassy and a deleting tool button, the accent and time-field
// buttons, a hairline tile or block, a page's big title, a quiet box and a time chip.
// Frames: "terminErrorBox", "terminIconTile", "terminIconTileMuted", "terminOutlined". Tool
// buttons: "terminGlassButton", "terminDeleteAction". Buttons: "terminAccent", "terminTimeField".
// Labels: "terminPageTitle", "terminMutedBox"; labels and tool buttons: "terminChip".
QString termins(const ThemeTokens &t) {
    const bool dark = t.isDark();
    return t.fill(
        QStringLiteral(
            "QFrame[zdRole=\"terminErrorBox\"] { background: {sheetError/%1}; border: 1px solid {sheetError/%2};"
            " border-radius: {panelRadius}px; }\n"
            "QFrame[zdRole=\"terminErrorBox\"] QLabel { border: none; background: transparent; color: {error}; }\n"
            "QFrame[zdRole=\"terminIconTile\"] { background: {primary/0.16}; border: 1px solid {primary/0.35};"
            " border-radius: {tileRadius}px; }\n"
            "QFrame[zdRole=\"terminIconTileMuted\"] { background: {onSurfaceVariant/0.08};"
            " border: 1px solid {onSurfaceVariant/0.2}; border-radius: {tileRadius}px; }\n"
            "QFrame[zdRole=\"terminOutlined\"] { border: 1px solid {outline/0.35}; border-radius: {panelRadius}px; }\n"
            "QToolButton[zdRole=\"terminGlassButton\"] { border: 1px solid {outline/0.45}; border-radius: {panelRadius}px;"
            " background: {surface/0.6}; }\n"
            "QToolButton[zdRole=\"terminDeleteAction\"] { border: 1px solid {sheetError/0.35};"
            " border-radius: {tileRadius}px; background: {sheetError/0.12}; }\n"
            "QPushButton[zdVariant=\"terminAccent\"], QPushButton[zdVariant=\"terminAccent\"]:hover,"
            " QPushButton[zdVariant=\"terminAccent\"]:pressed { background: {primary}; color: {onAccent}; border: none;"
            " border-radius: 0px; padding: 8px 18px; font-weight: 700; }\n"
            "QPushButton[zdVariant=\"terminAccent\"]:disabled { background: {primary/0.35}; color: {onAccent/0.45};"
            " border: none; border-radius: 0px; padding: 8px 18px; font-weight: 700; }\n"
            "QPushButton[zdVariant=\"terminTimeField\"], QPushButton[zdVariant=\"terminTimeField\"]:hover,"
            " QPushButton[zdVariant=\"terminTimeField\"]:pressed, QPushButton[zdVariant=\"terminTimeField\"]:disabled"
            " { background: {inputFill}; border: 1px solid {inputBorder}; border-radius: {tileRadius}px; text-align: left; }\n"
            "QLabel[zdRole=\"terminPageTitle\"] { font-size: {displayPixelSize}px; font-weight: 900; color: {sheetText}; }\n"
            "QLabel[zdRole=\"terminMutedBox\"] { padding: 12px; border-radius: {tileRadius}px;"
            " background: {onSurfaceVariant/0.08}; }\n"
            "QLabel[zdRole=\"terminChip\"], QToolButton[zdRole=\"terminChip\"] { padding: 4px 8px;"
            " border-radius: {chipRadius}px; border: 1px solid {primary/0.35}; background: {primary/%3}; }\n")
            .arg(dark ? QStringLiteral("0.14") : QStringLiteral("0.1"),
                 dark ? QStringLiteral("0.4") : QStringLiteral("0.35"),
                 dark ? QStringLiteral("0.12") : QStringLiteral("0.08")));
}

// The settings screens and forms: quiet tiles, skeleton blocks, a tonal pill, a note, a choice
// chip (checked on the secondary container), the accent's icon boxes and hint, a state tag in
// the colour of its state, the settings list's tiles (chosen: "selected" set) with their icon
// boxes, a hairline panel on the low container, and inputs laid bare inside a framed shell.
// Frames: "rowTile", "skeletonBlock", "accentIconBox", "accentIconBoxSquare", "accentHint",
// "settingsTile", "settingsTileIcon", "settingsTileIconSelected", "outlinedLowPanel". Widgets:
// "statTile". Labels: "tonalPill", "noteBox", "stateTagWarning", "stateTagAccent",
// "stateTagSuccess". Tool buttons: "choiceChip", "cameraBadge" (30 across). Inputs: "bareInput",
// "bareInputPadded".
QString settingsScreens(const ThemeTokens &t) {
    const bool dark = t.isDark();
    QString s = t.fill(QStringLiteral(
        "QFrame[zdRole=\"rowTile\"] { background: {surfaceContainerLow}; border-radius: {tileRadius}px; }\n"
        "QWidget[zdRole=\"statTile\"] { background: {surfaceContainerHigh}; border-radius: {tileRadius}px; }\n"
        "QFrame[zdRole=\"skeletonBlock\"] { background: {surfaceContainerHighest}; border-radius: {blockRadius}px; }\n"
        "QLabel[zdRole=\"tonalPill\"] { background: {surfaceContainerHigh}; color: {onSurface};"
        " border-radius: {tileRadius}px; padding: 3px 10px; }\n"
        "QLabel[zdRole=\"noteBox\"] { background: {surfaceContainerHigh}; border-radius: {chipRadius}px; padding: 8px; }\n"
        "QToolButton[zdRole=\"choiceChip\"] { border: 1px solid {outline}; border-radius: {blockRadius}px;"
        " padding: 4px 12px; }\n"
        "QToolButton[zdRole=\"choiceChip\"]:checked { background: {secondaryContainer}; color: {onSecondaryContainer}; }\n"
        "QToolButton[zdRole=\"cameraBadge\"], QToolButton[zdRole=\"cameraBadge\"]:hover,"
        " QToolButton[zdRole=\"cameraBadge\"]:pressed { background: {surfaceContainerHighest}; border-radius: 15px; }\n"
        "QFrame[zdRole=\"accentIconBox\"] { background: {primary/0.14}; border: none; border-radius: {tileRadius}px; }\n"
        "QFrame[zdRole=\"accentIconBoxSquare\"] { background: {primary/0.14}; border: none; }\n"
        "QFrame[zdRole=\"accentHint\"] { border: 1px solid {primary/0.35}; background: {primary/0.08}; }\n"
        "QFrame[zdRole=\"outlinedLowPanel\"] { background: {surfaceContainerLow}; border: 1px solid {outlineVariant};"
        " border-radius: {panelRadius}px; }\n"
        "QFrame[zdRole=\"settingsTile\"][selected=\"true\"] { background: {primary/0.1}; border: 1px solid {primary/0.22};"
        " border-radius: {panelRadius}px; }\n"
        "QFrame[zdRole=\"settingsTileIconSelected\"] { background: {primary/0.16}; border: none;"
        " border-radius: {badgeRadius}px; }\n"));
    s += t.fill(
        dark ? QStringLiteral(
                   "QFrame[zdRole=\"settingsTile\"] { background: {surface}; border: 1px solid {divider/0.12};"
                   " border-radius: {panelRadius}px; }\n"
                   "QFrame[zdRole=\"settingsTileIcon\"] { background: {surfaceContainerHighest/0.48};"
                   " border: none; border-radius: {badgeRadius}px; }\n")
             : QStringLiteral("QFrame[zdRole=\"settingsTile\"] { background: {surface}; border: 1px solid {chipBorder};"
                              " border-radius: {panelRadius}px; }\n"
                              "QFrame[zdRole=\"settingsTileIcon\"] { background: {background}; border: none;"
                              " border-radius: {badgeRadius}px; }\n"));
    // A state tag: its text, a faint ground and a fainter frame, all in the state's colour.
    const QString tint = dark ? QStringLiteral("0.12") : QStringLiteral("0.1");
    for (const auto &[name, token] :
         QList<std::pair<QString, QString>>{{QStringLiteral("Warning"), QStringLiteral("warning")},
                                            {QStringLiteral("Accent"), QStringLiteral("primary")},
                                            {QStringLiteral("Success"), QStringLiteral("success")}})
        s += t.fill(QStringLiteral("QLabel[zdRole=\"stateTag%1\"] { color: {%2}; background: {%2/%3};"
                                   " border: 1px solid {%2/0.22}; border-radius: {tagRadius}px; padding: 3px 10px;"
                                   " font-weight: 700; }\n")
                        .arg(name, token, tint));
    // An input inside a framed shell: no frame or ground of its own in any state; the padded one
    // keeps 12 all round.
    QStringList bare, padded;
    for (const QString &type :
         {QStringLiteral("QLineEdit"), QStringLiteral("QTextEdit"), QStringLiteral("QPlainTextEdit"),
          QStringLiteral("QSpinBox"), QStringLiteral("QDoubleSpinBox")})
        for (const QString &state : {QString(), QStringLiteral(":focus"), QStringLiteral(":disabled")}) {
            // The role on the input, or on a row that holds it (an input with its unit).
            bare << QStringLiteral(
                        "%1[zdRole=\"bareInput\"]%2, %1[zdRole=\"bareInputPadded\"]%2,"
                        " *[zdRole=\"bareInput\"] %1%2")
                        .arg(type, state);
            padded << QStringLiteral("%1[zdRole=\"bareInputPadded\"]%2").arg(type, state);
        }
    s += bare.join(QStringLiteral(", ")) + QStringLiteral(" { border: none; background: transparent; }\n");
    s += padded.join(QStringLiteral(", ")) + QStringLiteral(" { padding: 12px; }\n");
    return s;
}

// The gallery: a figure's value, the count of shown pictures, the categories' chips (the chosen
// one in the accent: "zdSelected" set) with their delete cross, the new category's and the add
// buttons, and a tile's delete button and caption over its picture (32 across: round at 16).
// Labels: "galleryFigure", "galleryShownPill", "galleryCaption". Frames: "galleryChip". Buttons:
// "galleryChipButton", "galleryNewCategory", "galleryAdd". Tool buttons: "galleryChipDelete"
// (20 across), "galleryTrash".
QString galleryScreen(const ThemeTokens &t) {
    // Signs and captions over a picture: light on its dark veil in both looks.
    const QString onImage = t.isDark() ? QStringLiteral("{onSurface}") : QStringLiteral("{surfaceContainerLowest}");
    QString s = t.fill(
        QStringLiteral(
            "QLabel[zdRole=\"galleryFigure\"] { font-size: {largeHeadlinePixelSize}px; font-weight: 700;"
            " background: transparent; border: none; }\n"
            "QLabel[zdRole=\"galleryShownPill\"] { color: {primary}; background: {primary/0.14};"
            " border-radius: {tagRadius}px; padding: 3px 10px; font-weight: 600; }\n"
            "QLabel[zdRole=\"galleryCaption\"] { color: %1; background: {scrim/0.55};"
            " border-radius: {chipRadius}px; padding: 3px 8px; font-size: {smallPixelSize}px; }\n"
            "QFrame[zdRole=\"galleryChip\"] { background: {cardColor}; border: 1px solid {outlineVariant};"
            " border-radius: {categoryChipRadius}px; }\n"
            "QFrame[zdRole=\"galleryChip\"][zdSelected=\"true\"] { background: {primary}; border: 1px solid {primary}; }\n")
            .arg(onImage));
    s += t.fill(everyState(QStringLiteral("galleryChipButton")) +
                QStringLiteral(" { color: {onSurface}; border: none; background: transparent; padding: 4px 8px;"
                               " font-weight: 600; }\n") +
                everyState(QStringLiteral("galleryChipButton"), QStringLiteral("[zdSelected=\"true\"]")) +
                QStringLiteral(" { color: {onPrimary}; }\n"));
    s += t.fill(everyState(QStringLiteral("galleryNewCategory")) +
                QStringLiteral(" { color: {primary}; background: transparent; border: none; padding: 6px 10px;"
                               " font-weight: 600; }\n"));
    s += t.fill(
        everyState(QStringLiteral("galleryAdd")) +
        QStringLiteral(" { background: {primary}; color: {onPrimary}; border: none;"
                       " border-radius: {buttonRadius}px; font-weight: 700; font-size: {cardTitlePixelSize}px; }\n"
                       "QPushButton[zdRole=\"galleryAdd\"]:disabled { background: {primary/0.4}; }\n"));
    s += t.fill(everyToolState(QStringLiteral("galleryChipDelete")) +
                QStringLiteral(" { background: {error}; border: none; border-radius: 10px; }\n") +
                everyToolState(QStringLiteral("galleryTrash")) +
                QStringLiteral(" { background: {scrim/0.55}; border: none; border-radius: 16px; }\n"));
    return s;
}

// The tables' settings: the tables' tiles and their badges (an active table: "zdSelected" set),
// the shape buttons (the chosen one: "zdSelected"), the list's empty box, icon tiles and chips.
// Frames: "tableTile", "tableTileBadge", "accentTile" (an icon's tile tinted with the accent),
// "floorplansChip". Labels: "tableTileBadgeLabel", "tablesEmptyBox". Buttons: "tableShape".
QString tablesSettings(const ThemeTokens &t) {
    QString s = t.fill(QStringLiteral(
        "QFrame[zdRole=\"tableTile\"] { background: {surfaceContainerHighest/0.45}; border: 1px solid {divider/0.25};"
        " border-radius: {cardRadius}px; }\n"
        "QFrame[zdRole=\"tableTile\"][zdSelected=\"true\"] { background: {primary/0.10}; border: 1px solid {primary/0.35}; }\n"
        "QFrame[zdRole=\"tableTileBadge\"] { background: {onSurface/0.06}; border: 1px solid {divider/0.20};"
        " border-radius: {paneRadius}px; }\n"
        "QFrame[zdRole=\"tableTileBadge\"][zdSelected=\"true\"] { background: {primary/0.18};"
        " border: 1px solid {primary/0.35}; }\n"
        "QLabel[zdRole=\"tableTileBadgeLabel\"] { background: {surface}; border: 1px solid {outlineVariant};"
        " border-radius: {tileRadius}px; padding: 0 4px; font-size: {tinyPixelSize}px; font-weight: 800;"
        " color: {onSurface/0.75}; }\n"
        "QLabel[zdRole=\"tableTileBadgeLabel\"][zdSelected=\"true\"] { color: {primary}; }\n"
        "QFrame[zdRole=\"accentTile\"] { background: {primary/0.12}; border-radius: {panelRadius}px; }\n"
        "QFrame[zdRole=\"floorplansChip\"] { background: {onSurface/0.05}; border: 1px solid {outlineVariant};"
        " border-radius: {tagRadius}px; }\n"
        "QLabel[zdRole=\"tablesEmptyBox\"] { border: 1px solid {outlineVariant}; border-radius: {panelRadius}px;"
        " padding: 12px; }\n"));
    s += t.fill(everyState(QStringLiteral("tableShape"), QStringLiteral("[zdSelected=\"true\"]")) +
                QStringLiteral(" { background: {primary/0.12}; color: {primary}; border: 1px solid {primary};"
                               " font-weight: bold; }\n"));
    return s;
}

// The home screens' text fields: on the panels' surface (the reports' page colours), framed in
// their border, 10 inside at every state, the frame in the accent while focused and the text muted
// while disabled. Line, plain and rich text edits: "homeInput".
QString homeInputs(const ThemeTokens &t) {
    QString s;
    for (const char *kind : {"QLineEdit", "QPlainTextEdit", "QTextEdit"}) {
        const QString field = QStringLiteral("%1[zdRole=\"homeInput\"]").arg(QString::fromLatin1(kind));
        s += field + QStringLiteral(", ") + field + QStringLiteral(":focus, ") + field +
             QStringLiteral(
                 ":disabled { background: {reportsSurface}; color: {onSurface}; border: 1px solid"
                 " {reportsBorder}; border-radius: {inputRadius}px; padding: 10px; }\n") +
             field + QStringLiteral(":focus { border: 1px solid {primary}; }\n") + field +
             QStringLiteral(":disabled { color: {sheetMuted}; }\n");
    }
    return t.fill(s);
}

// The language sheet's choices: the chosen one's mark a filled circle in the accent (10 inside a
// frame of 2, so round at 7). Radio buttons: "languageChoice".
QString languageSheet(const ThemeTokens &t) {
    return t.fill(
        QStringLiteral("QRadioButton[zdRole=\"languageChoice\"] { color: {onSurface}; padding: 10px 4px; }\n"
                       "QRadioButton[zdRole=\"languageChoice\"]::indicator:checked { background: {primary};"
                       " border: 2px solid {primary}; border-radius: 7px; width: 10px; height: 10px; }\n"));
}

// The floor plan editor: its top bar, the tool rail (beside the canvas) or dock (under it), the
// mode hint on the inverse surface (its texts too), the canvas's control bar and its divider, the
// selection's tool bar (its tool buttons on the secondary container, faint while disabled), the
// round save button (44 across), the status dot (7 across: "zdMark" "dirty" or "saved"), the
// library's entries and the sheets' frame.
// Frames: "editorTopBar", "editorToolRail", "editorToolDock", "editorModeHint",
// "editorControlBar", "editorBarDivider", "editorContextToolbar", "editorSheetFrame". Tool buttons:
// "editorSaveIcon". Labels: "editorStatusDot". Buttons: "editorLibraryEntry".
QString floorplanEditor(const ThemeTokens &t) {
    const QString toolbarButton = QStringLiteral("QFrame[zdRole=\"editorContextToolbar\"] QToolButton");
    QString s = t.fill(QStringLiteral(
        "QFrame[zdRole=\"editorTopBar\"] { background: {appBarBackground}; border-bottom: 1px solid {outlineVariant}; }\n"
        "QFrame[zdRole=\"editorToolRail\"] { background: {surface}; border-right: 1px solid {outlineVariant}; }\n"
        "QFrame[zdRole=\"editorToolDock\"] { background: {surface}; border-top: 1px solid {outlineVariant}; }\n"
        "QFrame[zdRole=\"editorModeHint\"] { background: {inverseSurface}; border-radius: {paneRadius}px; }\n"
        "QFrame[zdRole=\"editorModeHint\"] QLabel { color: {onInverseSurface}; }\n"
        "QFrame[zdRole=\"editorControlBar\"] { background: {surfaceContainerLow}; border: 1px solid {outlineVariant};"
        " border-radius: {blockRadius}px; }\n"
        "QFrame[zdRole=\"editorBarDivider\"] { background: {outlineVariant}; }\n"
        "QFrame[zdRole=\"editorContextToolbar\"] { background: {surface}; border: 1px solid {outlineVariant};"
        " border-radius: {paneRadius}px; }\n"
        "QFrame[zdRole=\"editorSheetFrame\"] { background: {surface}; border-top-left-radius: {sheetRadius}px;"
        " border-top-right-radius: {sheetRadius}px; }\n"
        "QLabel[zdRole=\"editorStatusDot\"][zdMark=\"dirty\"] { background: {warning}; border-radius: 3px; }\n"
        "QLabel[zdRole=\"editorStatusDot\"][zdMark=\"saved\"] { background: {success}; border-radius: 3px; }\n"));
    s += t.fill(toolbarButton + QStringLiteral(", ") + toolbarButton + QStringLiteral(":hover, ") + toolbarButton +
                QStringLiteral(":pressed { background: {secondaryContainer}; border-radius: {tileRadius}px; }\n") +
                toolbarButton + QStringLiteral(":disabled { background: {secondaryContainer/0.4}; }\n"));
    s += t.fill(everyToolState(QStringLiteral("editorSaveIcon")) +
                QStringLiteral(" { background: {primary}; border-radius: 22px; }\n"
                               "QToolButton[zdRole=\"editorSaveIcon\"]:disabled { background: {onSurface/0.12}; }\n"));
    s += t.fill(everyState(QStringLiteral("editorLibraryEntry")) +
                QStringLiteral(" { background: {surfaceContainerLow}; border: 1px solid {outlineVariant};"
                               " border-radius: {blockRadius}px; text-align: left; }\n"));
    return s;
}

// The home screens' chips on the panels' palette (the reports' page colours): a review's figure,
// a granted feature, and the kinds of a reported problem (the chosen one in the warning colour:
// "zdSelected" set), and the home page's scrolled ground. Labels: "reviewMetric", "featureChip".
// Buttons: "issueCategory". Scroll areas: "homeScroll" (with its "homeScrollContent").
QString homeScreens(const ThemeTokens &t) {
    QString s = t.fill(QStringLiteral(
        "QScrollArea[zdRole=\"homeScroll\"], QScrollArea[zdRole=\"homeScroll\"] QWidget#homeScrollContent"
        " { background: {reportsPage}; }\n"
        "QLabel[zdRole=\"reviewMetric\"] { font-size: {smallPixelSize}px; color: {onSurface}; background: {reportsRaised};"
        " border: 1px solid {reportsBorder}; border-radius: {tileRadius}px; padding: 2px 8px; }\n"
        "QLabel[zdRole=\"featureChip\"] { font-size: {captionPixelSize}px; color: {onSurface};"
        " border: 1px solid {reportsBorder}; border-radius: {chipRadius}px; padding: 2px 6px; }\n"));
    s += t.fill(everyState(QStringLiteral("issueCategory")) +
                QStringLiteral(" { color: {onSurface}; border: 1px solid {reportsBorder}; background: transparent;"
                               " border-radius: {blockRadius}px; padding: 4px 12px; }\n") +
                everyState(QStringLiteral("issueCategory"), QStringLiteral("[zdSelected=\"true\"]")) +
                QStringLiteral(" { color: {warning}; border: 1px solid {warning}; background: {warning/0.12}; }\n"));
    return s;
}

// The pictures screens: a round tool button (38 across), info chips (highlighted in the accent),
// the empty state's round mark (64 across), an entry's icon badge, hairline frames on the page's
// ground, and the accent's filled and outlined buttons (room for a progress ring while busy:
// "zdBusy" set). Tool buttons: "picturesCircleButton". Labels: "picturesChip", "picturesChipOn".
// Frames: "picturesHeroCircle", "picturesBadge", "picturesBadgeOn", "outlinedGroundBlock",
// "outlinedGroundPanel". Buttons: "picturesFilled", "picturesOutlined".
QString picturesScreens(const ThemeTokens &t) {
    QString s = t.fill(QStringLiteral(
        "QToolButton[zdRole=\"picturesCircleButton\"], QToolButton[zdRole=\"picturesCircleButton\"]:hover,"
        " QToolButton[zdRole=\"picturesCircleButton\"]:pressed { background: {cardColor}; border: 1px solid {outlineVariant};"
        " border-radius: 19px; }\n"
        "QLabel[zdRole=\"picturesChip\"] { color: {onSurfaceVariant}; background: {cardColor}; border: 1px solid {outlineVariant};"
        " border-radius: {panelRadius}px; padding: 4px 10px; font-size: {smallPixelSize}px; font-weight: 600; }\n"
        "QLabel[zdRole=\"picturesChipOn\"] { color: {primary}; background: {primary/0.12}; border: 1px solid {primary/0.35};"
        " border-radius: {panelRadius}px; padding: 4px 10px; font-size: {smallPixelSize}px; font-weight: 600; }\n"
        "QFrame[zdRole=\"picturesHeroCircle\"] { background: {primary/0.14}; border-radius: 32px; border: none; }\n"
        "QFrame[zdRole=\"picturesBadge\"] { background: {cardColor}; border-radius: {panelRadius}px; border: none; }\n"
        "QFrame[zdRole=\"picturesBadgeOn\"] { background: {primary/0.14}; border-radius: {panelRadius}px; border: none; }\n"
        "QFrame[zdRole=\"outlinedGroundBlock\"] { background: {background}; border: 1px solid {outlineVariant};"
        " border-radius: {blockRadius}px; }\n"
        "QFrame[zdRole=\"outlinedGroundPanel\"] { background: {background}; border: 1px solid {outlineVariant};"
        " border-radius: {panelRadius}px; }\n"
        "QPushButton[zdVariant=\"picturesFilled\"], QPushButton[zdVariant=\"picturesFilled\"]:hover,"
        " QPushButton[zdVariant=\"picturesFilled\"]:pressed, QPushButton[zdVariant=\"picturesFilled\"]:disabled"
        " { background: {primary}; color: {onPrimary}; border: none; border-radius: {panelRadius}px; padding: 0 16px;"
        " font-weight: 600; }\n"
        "QPushButton[zdVariant=\"picturesFilled\"]:disabled { background: {primary/0.4}; }\n"
        "QPushButton[zdVariant=\"picturesOutlined\"], QPushButton[zdVariant=\"picturesOutlined\"]:hover,"
        " QPushButton[zdVariant=\"picturesOutlined\"]:pressed, QPushButton[zdVariant=\"picturesOutlined\"]:disabled"
        " { background: transparent; color: {primary}; border: 1px solid {primary/0.5}; border-radius: {panelRadius}px;"
        " padding: 0 16px; font-weight: 600; }\n"
        "QPushButton[zdVariant=\"picturesOutlined\"]:disabled { color: {onSurfaceVariant/0.5};"
        " border-color: {onSurfaceVariant/0.5}; }\n"
        "QPushButton[zdVariant=\"picturesFilled\"][zdBusy=\"true\"], QPushButton[zdVariant=\"picturesOutlined\"][zdBusy=\"true\"]"
        " { padding-left: 34px; }\n"));
    s += galleryScreen(t);
    return s;
}

// The shell and shared pieces: the card around the pages (square when it fills the window), the
// sidebar's rail, a list's drop line, a snack bar's text and action, a notification's round
// mark and unread dot, a sale sheet over a page, a rounded action button, a notice in the accent
// or the error colour, a person's initials, a heading in the text colour and a password field's
// bullets. Frames: "shellCard", "shellCardFull", "sidebarRail",
// "dropIndicator", "accentNotice". Widgets: "notificationAvatar" (40 across), "unreadDot" (10
// across), "saleSheet", "errorNotice". Labels: "snackbarText" ("snackbarErrorText" on a
// failure's bar), "initialsAvatar" (36 across), "headlineText". Buttons: "snackbarAction",
// "pill". Inputs: "password".
QString shellAndShared(const ThemeTokens &t) {
    return t.fill(QStringLiteral(
        "QFrame[zdRole=\"shellCard\"] { background-color: {surface}; border: 1px solid {divider};"
        " border-radius: {tileRadius}px; }\n"
        "QFrame[zdRole=\"shellCardFull\"] { background-color: {surface}; border: none; border-radius: 0px; }\n"
        "QFrame[zdRole=\"sidebarRail\"] { background-color: {cardColor}; border: 1px solid {divider};"
        " border-radius: {tileRadius}px; }\n"
        "QFrame[zdRole=\"dropIndicator\"] { background: {primary}; border: none; }\n"
        "QFrame[zdRole=\"accentNotice\"] { background-color: {primary/0.122}; border: 1px solid {primary/0.35};"
        " border-radius: {panelRadius}px; }\n"
        "QWidget[zdRole=\"notificationAvatar\"] { background: {primaryContainer}; border-radius: 20px; }\n"
        "QWidget[zdRole=\"unreadDot\"] { background: {primary}; border-radius: 5px; }\n"
        "QWidget[zdRole=\"saleSheet\"] { background-color: {surface}; border: none; border-radius: {formSheetRadius}px; }\n"
        "QLabel[zdRole=\"snackbarText\"] { color: {snackbarForeground}; }\n"
        "QLabel[zdRole=\"snackbarErrorText\"] { color: {onError}; }\n"
        "QPushButton[zdVariant=\"snackbarAction\"], QPushButton[zdVariant=\"snackbarAction\"]:pressed,"
        " QPushButton[zdVariant=\"snackbarAction\"]:disabled { background: transparent; color: {snackbarAction};"
        " padding: 8px 12px; border-radius: {popupRadius}px; min-height: 0px; font-weight: 500; }\n"
        "QPushButton[zdVariant=\"snackbarAction\"]:hover { background: {snackbarAction/0.094}; }\n"
        "QPushButton[zdVariant=\"pill\"] { border-radius: {pillButtonRadius}px; }\n"
        "QLineEdit[zdRole=\"password\"] { lineedit-password-character: 8226; }\n"
        "QLabel[zdRole=\"initialsAvatar\"] { border-radius: 18px; background: {primary/0.15}; color: {primary};"
        " font-weight: 700; }\n"
        "QWidget[zdRole=\"errorNotice\"] { background: {error/0.08}; border: 1px solid {error/0.35};"
        " border-radius: {chipRadius}px; }\n"
        "QLabel[zdRole=\"headlineText\"] { font-size: {headlinePixelSize}px; color: {onSurface}; }\n"));
}

// The client pages: cards on the sheets' grounds (plain, recessed, tinted with the accent; "Bare"
// with a frame that does not show), the count badge, the phone button (muted while blank), the
// accent, recessed and tonal buttons, the pages' grounds, and the clients list's panes. A frame
// or button gives its corners in pixels through "zdCorners".
// Frames: "clientsCard", "clientsSoft", "clientsAccent", "clientsSoftBare", "clientsAccentBare",
// "dividerCardPane", "skeletonBlockHigh". Labels: "clientsCount". Buttons: "clientsPhone",
// "clientsPhoneBlank", "clientsAccentButton", "clientsSoftButton", "clientsTonalButton". Widgets:
// "clientsPage", "clientsGradientPage". Lists: "clearList".
QString clientsScreens(const ThemeTokens &t) {
    const QString soft = t.isDark() ? QStringLiteral("0.12") : QStringLiteral("0.1");
    QString s = t.fill(
        QStringLiteral(
            "QFrame[zdRole=\"clientsCard\"] { background: {sheetCard}; border: 1px solid {sheetBorder}; }\n"
            "QFrame[zdRole=\"clientsSoft\"] { background: {sheetCardAlt}; border: 1px solid {sheetBorder}; }\n"
            "QFrame[zdRole=\"clientsAccent\"] { background: {primary/%1}; border: 1px solid {primary/0.35}; }\n"
            "QFrame[zdRole=\"clientsSoftBare\"] { background: {sheetCardAlt}; border: 1px solid transparent; }\n"
            "QFrame[zdRole=\"clientsAccentBare\"] { background: {primary/%1}; border: 1px solid transparent; }\n"
            "QLabel[zdRole=\"clientsCount\"] { color: {primary}; background: {primary/%1}; border: 1px solid {primary/0.35};"
            " border-radius: {badgeRadius}px; padding: 2px 8px; }\n"
            "QPushButton[zdVariant=\"clientsPhone\"], QPushButton[zdVariant=\"clientsPhone\"]:hover,"
            " QPushButton[zdVariant=\"clientsPhone\"]:pressed, QPushButton[zdVariant=\"clientsPhone\"]:disabled,"
            " QPushButton[zdVariant=\"clientsPhoneBlank\"], QPushButton[zdVariant=\"clientsPhoneBlank\"]:hover,"
            " QPushButton[zdVariant=\"clientsPhoneBlank\"]:pressed, QPushButton[zdVariant=\"clientsPhoneBlank\"]:disabled"
            " { border: 1px solid {sheetBorder}; padding: 6px 10px; color: {sheetText}; background: transparent;"
            " text-align: left; }\n"
            "QPushButton[zdVariant=\"clientsPhoneBlank\"], QPushButton[zdVariant=\"clientsPhoneBlank\"]:hover,"
            " QPushButton[zdVariant=\"clientsPhoneBlank\"]:pressed, QPushButton[zdVariant=\"clientsPhoneBlank\"]:disabled"
            " { color: {sheetMuted}; }\n"
            "QPushButton[zdVariant=\"clientsAccentButton\"], QPushButton[zdVariant=\"clientsAccentButton\"]:hover,"
            " QPushButton[zdVariant=\"clientsAccentButton\"]:pressed, QPushButton[zdVariant=\"clientsAccentButton\"]:disabled"
            " { background: {primary}; color: {onAccent}; border: none; border-radius: {blockRadius}px; padding: 0 16px;"
            " font-weight: 700; }\n"
            "QPushButton[zdVariant=\"clientsAccentButton\"]:disabled { background: {primary/0.35}; color: {onAccent/0.45}; }\n"
            "QPushButton[zdVariant=\"clientsSoftButton\"], QPushButton[zdVariant=\"clientsSoftButton\"]:hover,"
            " QPushButton[zdVariant=\"clientsSoftButton\"]:pressed, QPushButton[zdVariant=\"clientsSoftButton\"]:disabled"
            " { background: {sheetCardAlt}; border: 1px solid {sheetBorder}; border-radius: {panelRadius}px; padding: 0 14px;"
            " color: {sheetText}; }\n"
            "QPushButton[zdVariant=\"clientsSoftButton\"]:disabled { color: {sheetMuted}; }\n"
            "QPushButton[zdVariant=\"clientsTonalButton\"], QPushButton[zdVariant=\"clientsTonalButton\"]:hover,"
            " QPushButton[zdVariant=\"clientsTonalButton\"]:pressed, QPushButton[zdVariant=\"clientsTonalButton\"]:disabled"
            " { color: {primary}; background: {primary/%1}; border: none; border-radius: {chipRadius}px; padding: 3px 10px; }\n"
            "QWidget[zdRole=\"clientsPage\"] { background: {sheetBottom}; }\n"
            "QWidget[zdRole=\"clientsGradientPage\"] { background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
            " stop:0 {sheetTop}, stop:1 {sheetBottom}); }\n"
            "QFrame[zdRole=\"dividerCardPane\"] { background: {cardColor}; border: 1px solid {divider};"
            " border-radius: {paneRadius}px; }\n"
            "QFrame[zdRole=\"skeletonBlockHigh\"] { background: {surfaceContainerHigh}; border-radius: {blockRadius}px; }\n"
            "QListView[zdRole=\"clearList\"] { background: transparent; }\n")
            .arg(soft));
    for (const int radius : {0, 10, 12, 14, 16, 18, 20, 22, 24})
        s += QStringLiteral("*[zdCorners=\"%1\"] { border-radius: %1px; }\n").arg(radius);
    return s;
}

}  // namespace

QString screensStyleSheet(const ThemeTokens &tokens) {
    QString s;
    s += reportPages(tokens);
    s += reportsHome(tokens);
    s += termins(tokens);
    s += settingsScreens(tokens);
    s += picturesScreens(tokens);
    s += tablesSettings(tokens);
    s += floorplanEditor(tokens);
    s += languageSheet(tokens);
    s += homeInputs(tokens);
    s += homeScreens(tokens);
    s += shellAndShared(tokens);
    s += clientsScreens(tokens);
    return s;
}

}  // namespace platform
