/*
 * Builds the Qt style sheet text for the calendar's booking, reservation, chat and side panel
 * widgets out of one ThemeTokens value. Each rule function writes templates in which {name} stands
 * for a token and {name/0.18} for that colour at an opacity, lets fill() put the values in, and
 * returns plain text; calendarStyleSheet() joins the pieces in a fixed order. Widgets are matched
 * by dynamic properties, zdRole above all, with zdSelected, zdTone, zdError, zdMark and zdDensity
 * choosing a variant. The functions keep no state, so a change of tokens means building the text
 * again. The side panel also scales its font sizes by density, through sidePanelPixelSize().
 */
#include "platform/ui/theme_sheet_calendar.h"

#include "platform/ui/theme_sheet_states.h"
#include "platform/ui/theme_tokens.h"

#include <QtGui/QColor>

#include <algorithm>
#include <cmath>
#include <utility>

namespace platform {

namespace {

// The manual booking sheet: its text styles, cards, tiles, inputs, tabs and buttons. A chosen
// tile, tab or chip carries zdSelected (platform::setButtonSelected), an input with an error
// zdError.
QString manualBookingRules(const ThemeTokens &t) {
    // Both input roles share the first input rule, and reserveInput then adds only its weight. The
    // zdSelected rules carry one attribute selector more than the plain ones, so they win whatever
    // the order, and they set just the background and border colour: the 1px frame and the corners
    // still come from the plain rule. Qt does not look at property selectors again when a property
    // changes on a widget already polished, so code that changes one must have the widget polished
    // again.
    QString s = t.fill(QStringLiteral(
        "QLabel[zdRole=\"reserveTitle\"] { color: {sheetText}; font-size: {figurePixelSize}px; font-weight: 900;"
        " background: transparent; }\n"
        "QLabel[zdRole=\"reserveCardTitle\"] { color: {sheetText}; font-size: {cardTitlePixelSize}px;"
        " font-weight: 800; background: transparent; }\n"
        "QLabel[zdRole=\"reserveStrong\"] { color: {sheetText}; font-size: {fontPixelSize}px; font-weight: 800;"
        " background: transparent; }\n"
        "QLabel[zdRole=\"reserveChipTitle\"] { color: {sheetText}; font-size: {notePixelSize}px; font-weight: 800;"
        " background: transparent; }\n"
        "QLabel[zdRole=\"reserveNotice\"] { color: {sheetText}; font-size: {notePixelSize}px; font-weight: 600;"
        " background: transparent; }\n"
        "QLabel[zdRole=\"reserveBody\"] { color: {sheetMuted}; font-size: {notePixelSize}px; font-weight: 500;"
        " background: transparent; }\n"
        "QLabel[zdRole=\"reserveCaption\"] { color: {sheetMuted}; font-size: {smallPixelSize}px; font-weight: 600;"
        " background: transparent; }\n"
        "QLabel[zdRole=\"reserveSmall\"] { color: {sheetMuted}; font-size: {smallPixelSize}px; font-weight: 500;"
        " background: transparent; }\n"
        "QLabel[zdRole=\"reserveMark\"] { color: {sheetMuted}; font-size: {smallPixelSize}px; font-weight: 700;"
        " background: transparent; }\n"
        "QLabel[zdRole=\"reserveMarkOn\"] { color: {primary}; font-size: {smallPixelSize}px; font-weight: 700;"
        " background: transparent; }\n"
        "QLabel[zdRole=\"reserveError\"] { color: {sheetError}; font-size: {smallPixelSize}px; font-weight: 600;"
        " background: transparent; }\n"
        "QLabel[zdRole=\"reserveEffect\"] { color: {sheetText}; font-size: {smallPixelSize}px; font-weight: 700;"
        " background: transparent; border: 1px solid {sheetBorder}; border-radius: {chipRadius}px;"
        " padding: 2px 6px; }\n"
        "QLabel[zdRole=\"reserveIcon\"] { background: transparent; }\n"
        "QLabel[zdRole=\"reserveAccentIcon\"] { background: {primary/0.141}; border-radius: {blockRadius}px; }\n"
        "QLabel[zdRole=\"reserveSummary\"] { background: {primary/0.157}; color: {sheetText};"
        " border-radius: {panelRadius}px; padding: 6px 12px; font-weight: 800; }\n"
        "QLabel[zdRole=\"reserveCounter\"] { background: {primary/0.18}; border-radius: {tileRadius}px;"
        " padding: 4px 10px; font-weight: 800; }\n"
        "QLabel[zdRole=\"reserveQuestion\"] { background: {primary/0.18}; border-radius: {panelRadius}px;"
        " padding: 10px; font-weight: 700; }\n"
        "QLabel[zdRole=\"generatedSummary\"] { background: {surfaceContainerHigh}; border-radius: {panelRadius}px;"
        " padding: 10px; font-weight: 700; }\n"
        "QFrame[zdRole=\"reserveHandle\"] { background: {sheetText/0.16}; border-radius: 2px; }\n"
        "QFrame[zdRole=\"reserveCard\"] { background: {sheetCard}; border: 1px solid {sheetBorder};"
        " border-radius: {cardRadius}px; }\n"
        "QFrame[zdRole=\"reserveChip\"] { background: {sheetCardAlt}; border: 1px solid {primary};"
        " border-radius: {blockRadius}px; }\n"
        "QFrame[zdRole=\"reserveTile\"] { background: {sheetCard}; border: 1px solid {sheetBorder};"
        " border-radius: {blockRadius}px; }\n"
        "QFrame[zdRole=\"reserveTile\"][zdSelected=\"true\"] { background: {primary/0.118}; border-color: {primary}; }\n"
        "QFrame[zdRole=\"reserveRow\"] { background: {sheetCard}; border: 1px solid {sheetBorder};"
        " border-radius: {panelRadius}px; }\n"
        "QFrame[zdRole=\"reserveRow\"][zdSelected=\"true\"] { background: {primary/0.118}; border-color: {primary}; }\n"
        "QFrame[zdRole=\"reserveAnswer\"] { background: {primary/0}; border: 1px solid {sheetBorder};"
        " border-radius: {panelRadius}px; }\n"
        "QFrame[zdRole=\"reserveAnswer\"][zdSelected=\"true\"] { background: {primary/0.133}; border-color: {primary}; }\n"
        "QFrame[zdRole=\"generatedRow\"] { background: {primary/0}; border: 1px solid {outlineVariant};"
        " border-radius: {panelRadius}px; }\n"
        "QFrame[zdRole=\"generatedRow\"][zdSelected=\"true\"] { background: {primary/0.118}; border-color: {primary}; }\n"
        "QLineEdit[zdRole=\"reserveField\"], QPlainTextEdit[zdRole=\"reserveField\"],"
        " QLineEdit[zdRole=\"reserveInput\"] { background: {sheetInput}; color: {sheetText};"
        " border: 1px solid {sheetBorder}; border-radius: {blockRadius}px; padding: 8px; font-size: {fontPixelSize}px; }\n"
        "QLineEdit[zdRole=\"reserveInput\"] { font-weight: 500; }\n"));
    // The error tints are a little stronger in the dark look, where a faint red is lost.
    const QString errorFill =
        ThemeTokens::css(ThemeTokens::withAlpha(t.sheetError, t.isDark() ? 25 / 255.0 : 20 / 255.0));
    // The opacities are 64/255 (about 0.25) in the dark look and 51/255 (0.2) in the light one,
    // against about 0.1 and 0.08 for the fill, so the frame stays clearly stronger than the ground
    // it surrounds. They depend on the look, while an opacity inside a placeholder is fixed text;
    // that is why these colours are computed here and passed in through arg().
    const QString errorBorder =
        ThemeTokens::css(ThemeTokens::withAlpha(t.sheetError, t.isDark() ? 64 / 255.0 : 51 / 255.0));
    // Only the border's colour changes, so an input keeps its size when an error appears or goes.
    // There is no token in this rule, hence no fill(). The second attribute selector lets it
    // outweigh the plain reserveInput rule.
    s +=
        QStringLiteral("QLineEdit[zdRole=\"reserveInput\"][zdError=\"true\"] { border-color: %1; }\n").arg(errorBorder);
    // fill() runs first and leaves %1 and %2 standing, then arg() puts in the two finished
    // colours. The two-argument form replaces both markers in one pass, so text from the first
    // value is never searched for the second marker.
    s += t.fill(QStringLiteral("QLabel[zdRole=\"reserveErrorBox\"] { color: {sheetText}; background: %1;"
                               " border: 1px solid %2; border-radius: {blockRadius}px; padding: 12px; }\n"))
             .arg(errorFill, errorBorder);
    // everyState() supplies the selectors in front of the braces; its second argument narrows
    // them, here to the chosen tab. The plain tab already has a 1px border, though transparent, so
    // choosing it only has to colour the border. With no border in the plain rule, border-color
    // alone would show nothing, and adding a border on choice would shift the tab's content by a
    // pixel.
    s += t.fill(everyState(QStringLiteral("reserveTab")) +
                QStringLiteral(" { background: transparent; color: {sheetText}; border: 1px solid transparent;"
                               " border-radius: {blockRadius}px; padding: 9px; font-weight: 600; }\n") +
                everyState(QStringLiteral("reserveTab"), QStringLiteral("[zdSelected=\"true\"]")) +
                QStringLiteral(" { background: {primary/0.18}; border-color: {primary}; font-weight: 800; }\n"));
    // The same pair as for the tabs, but with a visible frame while not chosen. Only colours and
    // weight differ in the chosen rule; corners and padding are inherited from the plain one, so a
    // change to them belongs there.
    s += t.fill(everyState(QStringLiteral("reserveMode")) +
                QStringLiteral(" { background: {sheetCardAlt}; color: {sheetText}; border: 1px solid {sheetBorder};"
                               " border-radius: {panelRadius}px; padding: 7px; font-weight: 600; }\n") +
                everyState(QStringLiteral("reserveMode"), QStringLiteral("[zdSelected=\"true\"]")) +
                QStringLiteral(" { background: {primary/0.18}; border-color: {primary}; font-weight: 800; }\n"));
    s += t.fill(everyState(QStringLiteral("reserveCancel")) +
                QStringLiteral(" { background: {sheetCard}; color: {sheetText}; border: 1px solid {sheetBorder};"
                               " border-radius: {blockRadius}px; padding: 11px; font-weight: 700; }\n"));
    // The disabled rule comes after the general one because, between rules of equal weight, Qt
    // takes the later. It changes only the two colours; corners, padding and weight still come
    // from the general rule.
    s += t.fill(everyState(QStringLiteral("reserveAccent")) +
                QStringLiteral(" { background: {primary}; color: {onAccent}; border: none;"
                               " border-radius: {blockRadius}px; padding: 11px; font-weight: 800; }\n"
                               "QPushButton[zdRole=\"reserveAccent\"]:disabled { background: {sheetCardAlt};"
                               " color: {sheetMuted}; }\n"));
    return s;
}

// The text styles of the reservation pages: a size and weight by role, the colour by "zdTone"
// (a token's name), so that the two combine freely.
QString textRules(const ThemeTokens &t) {
    // These rules set no colour and no background, which is what lets a role combine with a
    // zdTone: the two rules weigh the same, and any property set in both would be decided by their
    // order. A colour added here would be overridden by the tone rules below.
    QString s = t.fill(QStringLiteral(
        "QLabel[zdRole=\"note\"] { font-size: {notePixelSize}px; }\n"
        "QLabel[zdRole=\"noteMedium\"] { font-size: {notePixelSize}px; font-weight: 500; }\n"
        "QLabel[zdRole=\"noteSemibold\"] { font-size: {notePixelSize}px; font-weight: 600; }\n"
        "QLabel[zdRole=\"noteBold\"] { font-size: {notePixelSize}px; font-weight: 700; }\n"
        "QLabel[zdRole=\"bodyText\"] { font-size: {fontPixelSize}px; }\n"
        "QLabel[zdRole=\"bodyMedium\"] { font-size: {fontPixelSize}px; font-weight: 500; }\n"
        "QLabel[zdRole=\"bodyBold\"] { font-size: {fontPixelSize}px; font-weight: 700; }\n"
        "QLabel[zdRole=\"bodyBlack\"] { font-size: {fontPixelSize}px; font-weight: 900; }\n"
        "QLabel[zdRole=\"smallBold\"] { font-size: {smallPixelSize}px; font-weight: 700; }\n"
        "QLabel[zdRole=\"figureTitle\"] { font-size: {figurePixelSize}px; font-weight: 800; }\n"
        "QLabel[zdRole=\"figureBold\"] { font-size: {figurePixelSize}px; font-weight: 700; }\n"
        "QLabel[zdRole=\"headlineBold\"] { font-size: {headlinePixelSize}px; font-weight: 700; }\n"
        "QLabel[zdRole=\"dialogTitleSemibold\"] { font-size: {dialogTitlePixelSize}px; font-weight: 600; }\n"
        "QLabel[zdRole=\"cardTitleSemibold\"] { font-size: {cardTitlePixelSize}px; font-weight: 600; }\n"));
    // Each entry must be the exact name of a token, because it serves both as the property's value
    // and as the placeholder. A label whose zdTone is not listed gets no colour from this loop;
    // the status tones and the chat bubble tones have rules of their own further down.
    for (const char *tone : {"sheetText", "sheetMuted", "primary", "negative", "onBadge", "danger", "onSurface",
                             "onSurfaceVariant", "mutedText", "error"}) {
        const QString name = QString::fromLatin1(tone);
        // Here arg() has to run before fill(), the reverse of the error box above, since the
        // marker sits inside a placeholder. For "primary" the template first becomes
        // QLabel[zdTone="primary"] { color: {primary}; ... }, and only then can fill() find a
        // token name in the braces. One arg() call replaces both occurrences of %1.
        s += t.fill(QStringLiteral("QLabel[zdTone=\"%1\"] { color: {%1}; background: transparent; }\n").arg(name));
    }
    return s;
}

// The reservation details page: its ground, cards, tiles, rules, pills and buttons.
QString detailsRules(const ThemeTokens &t) {
    // A hairline too faint to read as a button's frame gives way to the secondary text colour.
    const QString buttonFrame = ThemeTokens::css(t.sheetBorder.alpha() < 40 ? t.sheetMuted : t.sheetBorder);
    // A thin veil of white on the dark look or black on the light one, at 0.08, so the frame shows
    // against the card in either. It is a computed colour rather than a token, so it enters the
    // sheet through arg().
    const QString segmentFrame =
        ThemeTokens::css(ThemeTokens::withAlpha(t.isDark() ? QColor(Qt::white) : QColor(Qt::black), 0.08));
    // The page's gradient runs from top to bottom: x stays at 0 while y goes from 0 to 1, in
    // fractions of the widget's own box, so it stretches with the page. %1 occurs once, in the
    // segment card's frame, and is filled in after the tokens.
    QString s =
        t
            .fill(QStringLiteral(
                "QWidget[zdRole=\"detailsPage\"] { background: qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 {sheetTop},"
                "stop:1 {sheetBottom}); }\n"
                "QWidget[zdRole=\"detailsClear\"] { background: transparent; }\n"
                "QFrame[zdRole=\"detailsCard\"] { background: {sheetCard}; border: 1px solid {sheetBorder};"
                " border-radius: {cardRadius}px; }\n"
                "QFrame[zdRole=\"detailsHeroCard\"] { background: {sheetCard}; border: 1px solid {sheetBorder};"
                " border-radius: 22px; }\n"
                "QFrame[zdRole=\"detailsPanel\"] { background: {sheetCard}; border: 1px solid {sheetBorder};"
                " border-radius: {panelRadius}px; }\n"
                "QFrame[zdRole=\"detailsCardAlt\"] { background: {sheetCardAlt}; border: 1px solid {sheetBorder};"
                " border-radius: {panelRadius}px; }\n"
                "QFrame[zdRole=\"detailsSegmentCard\"] { background: {sheetCardAlt}; border: 1px solid %1;"
                " border-radius: {blockRadius}px; }\n"
                "QFrame[zdRole=\"detailsIconTile\"] { background: {sheetCardAlt}; border-radius: {panelRadius}px; }\n"
                "QFrame[zdRole=\"detailsErrorIcon\"] { background: {primary/0.12}; border: 1px solid {primary/0.28};"
                " border-radius: {blockRadius}px; }\n"
                "QFrame[zdRole=\"detailsRule\"] { background: {sheetBorder}; }\n"
                "QFrame[zdRole=\"detailsRuleStrong\"] { background: {sheetText}; }\n"
                "QLabel[zdRole=\"detailsBadge\"] { color: {onBadge}; background: {negative}; border-radius: {badgeRadius}px;"
                " padding: 1px 7px; font-size: {captionPixelSize}px; font-weight: 800; }\n"
                "QLabel[zdRole=\"detailsKindActive\"] { color: {primary}; background: {primary/0.12};"
                " border-radius: {badgeRadius}px; padding: 2px 8px; font-size: {captionPixelSize}px; font-weight: 800; }\n"
                "QLabel[zdRole=\"detailsKindPassive\"] { color: {sheetMuted}; background: {sheetMuted/0.12};"
                " border-radius: {badgeRadius}px; padding: 2px 8px; font-size: {captionPixelSize}px; font-weight: 800; }\n"))
            .arg(segmentFrame);
    // The text is a literal black, not a token, so unlike the status actions further down, which
    // use onAccent, it stays the same in both looks.
    s += t.fill(everyState(QStringLiteral("detailsFilledButton")) +
                QStringLiteral(" { background: {primary}; color: black; border: none; border-radius: {panelRadius}px;"
                               " padding: 10px 14px; font-weight: 700; }\n"));
    // The frame is the colour chosen at the top of the function: a sheetBorder with an alpha of 39
    // is replaced by sheetMuted, one of 40 is kept. As a finished colour it goes in through arg(),
    // after fill() has dealt with the tokens.
    s += t.fill(everyState(QStringLiteral("detailsOutlinedButton")) +
                QStringLiteral(" { background: transparent; color: {sheetText}; border: 1px solid %1;"
                               " border-radius: {panelRadius}px; padding: 8px 12px; font-weight: 600; }\n"))
             .arg(buttonFrame);
    s += t.fill(everyState(QStringLiteral("detailsBack")) +
                QStringLiteral(" { background: {sheetCard}; border: 1px solid {sheetBorder};"
                               " border-radius: {panelRadius}px; }\n"));
    // A button made to read as a link: without border, ground and padding, its text starts exactly
    // at the button's left edge and lines up with labels above and below it.
    s += t.fill(everyState(QStringLiteral("detailsClientLink")) +
                QStringLiteral(" { color: {primary}; text-decoration: underline; font-size: {headlinePixelSize}px;"
                               " font-weight: 800; border: none; background: transparent; text-align: left;"
                               " padding: 0px; }\n"));
    // The status actions: by kind while open, muted once closed.
    const auto action = [&t](const QString &role, const QString &look) {
        // The look is joined in before fill() runs, so it may use placeholders too. It must end
        // with a semicolon, because the shared corners, weight and size follow directly in the
        // same braces; without it, the last declaration of the look and border-radius would run
        // together into one that cannot be parsed.
        return t.fill(everyState(role) + QStringLiteral(" { ") + look +
                      QStringLiteral(" border-radius: {blockRadius}px; font-weight: 800;"
                                     " font-size: {cardTitlePixelSize}px; }\n"));
    };
    // Each state of an action is a role of its own, not a :disabled variant, so a button changes
    // its look by being given another zdRole. The five roles share corners, weight and font size
    // through the helper and differ in colours and border alone.
    s += action(QStringLiteral("detailsActionPrimary"),
                QStringLiteral("background: {primary}; color: {onAccent}; border: none;"));
    s += action(QStringLiteral("detailsActionSecondary"),
                QStringLiteral("background: {sheetCardAlt}; color: {sheetText}; border: 1px solid {sheetBorder};"));
    // The ground and text are a matched pair of tokens, while the frame is the danger colour at
    // 0.4. Changing one of the pair without the other can cost the text its contrast.
    s += action(QStringLiteral("detailsActionDanger"),
                QStringLiteral("background: {dangerFill}; color: {onDangerFill}; border: 1px solid {danger/0.4};"));
    // The muted look of a framed action: the 1px border is the same as on the secondary one, so
    // closing an action does not change its size.
    s += action(QStringLiteral("detailsActionOff"),
                QStringLiteral("background: {sheetCardAlt}; color: {sheetMuted}; border: 1px solid {sheetBorder};"));
    // The primary action has no border when open, so its muted look has none either; using
    // detailsActionOff for it would add a pixel on each side.
    s += action(QStringLiteral("detailsActionPrimaryOff"),
                QStringLiteral("background: {sheetCardAlt}; color: {sheetMuted}; border: none;"));
    // A reservation's status as a pill in the colour of its status ("zdTone": the status's token):
    // on the details page's hero card, and on a row of the overview (fully framed).
    s +=
        t.fill(QStringLiteral("QLabel[zdRole=\"detailsStatusPill\"] { border-radius: {tagRadius}px; padding: 4px 10px;"
                              " font-size: {captionPixelSize}px; font-weight: 800; }\n"
                              "QLabel[zdRole=\"overviewStatusPill\"] { border-radius: {tileRadius}px; padding: 3px 8px;"
                              " font-size: {captionPixelSize}px; font-weight: 800; }\n"));
    // With "statusDone", every %1 becomes statusDone, giving a text of {statusDone}, a ground of
    // {statusDone/0.14} and a frame of {statusDone/0.35} on the hero card or the full colour in
    // the overview; fill() then resolves these. Both attributes are needed in the selector, so a
    // pill whose zdTone is not one of these six keeps the shape and type from the rules above but
    // gets no colour or frame here. A new status needs an entry here and a token of the same name.
    for (const char *status :
         {"statusConfirmed", "statusPending", "statusBlocked", "statusDone", "statusNoShow", "statusCancelled"})
        s += t.fill(QStringLiteral("QLabel[zdRole=\"detailsStatusPill\"][zdTone=\"%1\"] { color: {%1};"
                                   " background: {%1/0.14}; border: 1px solid {%1/0.35}; }\n"
                                   "QLabel[zdRole=\"overviewStatusPill\"][zdTone=\"%1\"] { color: {%1};"
                                   " background: {%1/0.14}; border: 1px solid {%1}; }\n")
                        .arg(QString::fromLatin1(status)));
    return s;
}

// The reservations overview: its filter button, tabs, error banner, day counts and rows (its
// ground and cards are the details page's).
QString overviewRules(const ThemeTokens &t) {
    // The banner lays its colour at 0.12 under a frame of the same colour at full strength, so the
    // ground stays quiet enough for text. The count's radius is tied to its size: a badge that
    // grows from 22 to 26 pixels needs 13 here to stay round.
    QString s = t.fill(QStringLiteral(
        "QFrame[zdRole=\"overviewErrorBanner\"] { background: {danger/0.12}; border: 1px solid {danger};"
        " border-radius: {panelRadius}px; }\n"
        "QFrame[zdRole=\"overviewRow\"] { background: {sheetCard}; border: 1px solid {sheetBorder};"
        " border-radius: {blockRadius}px; }\n"
        // A round count, 22 pixels across.
        "QLabel[zdRole=\"overviewCount\"] { background: {primary}; color: {onAccent}; border-radius: 11px;"
        " font-size: {captionPixelSize}px; font-weight: 800; }\n"));
    s += t.fill(everyState(QStringLiteral("overviewFilter")) +
                QStringLiteral(" { background: {sheetCardAlt}; border: 1px solid {sheetBorder};"
                               " border-radius: {panelRadius}px; }\n"));
    // The chosen tab replaces the ground, the border's colour and the weight only. Since the
    // border's width and the padding stay put, the tab's frame does not jump; the heavier text can
    // still be wider, so the width should leave room for it.
    s += t.fill(everyState(QStringLiteral("overviewTab")) +
                QStringLiteral(" { background: {sheetCard}; color: {sheetText}; border: 1px solid {sheetBorder};"
                               " border-radius: {blockRadius}px; padding: 10px; font-weight: 500; }\n") +
                everyState(QStringLiteral("overviewTab"), QStringLiteral("[zdSelected=\"true\"]")) +
                QStringLiteral(" { background: {primary/0.157}; border-color: {primary}; font-weight: 800; }\n"));
    return s;
}

// The owner's chat with a client: bubbles, the day pill, the composer and its buttons, and the
// round buttons laid over a photo.
QString chatRules(const ThemeTokens &t) {
    // The two bubble tones are written here and not in the list in textRules() because they are
    // fixed colours, with no token name to put into a placeholder. They are used with zdTone in
    // the same way, so they combine with the size roles.
    QString s = t.fill(QStringLiteral(
        // The text on the owner's own bubble, white on the primary colour in both looks.
        "QLabel[zdTone=\"onOwnBubble\"] { color: #ffffff; background: transparent; }\n"
        "QLabel[zdTone=\"onOwnBubbleSoft\"] { color: rgba(255, 255, 255, 0.7); background: transparent; }\n"
        "QFrame[zdRole=\"chatBubbleOwn\"] { background: {primary}; border-radius: {paneRadius}px; }\n"
        "QFrame[zdRole=\"chatBubble\"] { background: {surfaceContainerHighest}; border-radius: {paneRadius}px;"
        " border: 1px solid {outlineVariant/0.25}; }\n"
        "QFrame[zdRole=\"chatDatePill\"] { background: {surfaceContainerHighest}; border: 1px solid"
        " {outlineVariant/0.35}; border-radius: {dayPillRadius}px; }\n"
        "QTextEdit[zdRole=\"chatInput\"] { background: {inputFill}; color: {onSurface}; border: 1px solid"
        " {inputBorder}; border-radius: {inputRadius}px; padding: 6px 10px; }\n"
        "QPushButton[zdRole=\"chatSheetAction\"] { text-align: left; padding: 12px 16px; border: none; }\n"));
    // Round, so the radius is half the button: 40 across over a photo, 22 on a picked image.
    s += t.fill(everyToolState(QStringLiteral("chatViewerClose")) +
                QStringLiteral(" { background: {shadow/0.42}; border: none; border-radius: 20px; }\n") +
                everyToolState(QStringLiteral("chatRemoveImage")) +
                QStringLiteral(" { background: {shadow/0.7}; border: none; border-radius: 11px; }\n"));
    // When disabled, only the ground changes, to surfaceVariant; the text keeps onPrimary from the
    // rule above. The selector is spelled out because this rule is meant for that one state.
    s +=
        t.fill(everyState(QStringLiteral("chatFilledButton")) +
               QStringLiteral(" { background: {primary}; color: {onPrimary}; border: none;"
                              " border-radius: {pillButtonRadius}px; padding: 7px 14px; font-weight: 600; }\n"
                              "QPushButton[zdRole=\"chatFilledButton\"]:disabled { background: {surfaceVariant}; }\n"));
    // The vertical padding is 6px against the filled button's 7px because the border adds 1px on
    // each side: 6 + 1 equals 7 + 0, so the two are equally high side by side. Changing the
    // border's width or either padding alone breaks that.
    s += t.fill(everyState(QStringLiteral("chatOutlinedButton")) +
                QStringLiteral(" { background: transparent; color: {primary}; border: 1px solid {outline};"
                               " border-radius: {pillButtonRadius}px; padding: 6px 14px; font-weight: 600; }\n"));
    s += t.fill(everyState(QStringLiteral("chatTextButton")) +
                QStringLiteral(" { background: transparent; color: {primary}; border: none; padding: 6px 10px;"
                               " font-weight: 600; }\n"));
    // The send button is round: 44 across.
    s += t.fill(everyState(QStringLiteral("chatSend")) +
                QStringLiteral(" { background: {primary}; border: none; border-radius: 22px; }\n"
                               "QPushButton[zdRole=\"chatSend\"]:disabled { background: {surfaceVariant}; }\n"));
    return s;
}

// The small sheets and dialogs of a reservation: the approval queue, the choice of an employee,
// the segment plan and a flow's confirmation.
QString dialogRules(const ThemeTokens &t) {
    // The card sets a frame but no background, so whatever lies beneath shows through. The divider
    // is the opposite, a ground and no size: its thickness has to come from the widget.
    QString s = t.fill(QStringLiteral(
        "QFrame[zdRole=\"approvalCard\"] { border: 1px solid {outline/0.35}; border-radius: {blockRadius}px; }\n"
        "QFrame[zdRole=\"actionDivider\"] { background: {outline/0.25}; }\n"));
    // palette(text) is Qt's own style sheet syntax and not a placeholder: fill() has nothing to
    // replace there, and Qt takes the colour from the palette when it applies the sheet. It
    // follows the theme only as long as the palette is set from the same tokens, as applyTheme()
    // promises.
    s += t.fill(everyState(QStringLiteral("approvalLegacy")) +
                QStringLiteral(" { text-align: left; padding: 10px 16px; background: transparent; border: none;"
                               " color: palette(text); }\n"));
    s += t.fill(everyState(QStringLiteral("approvalReject")) +
                QStringLiteral(" { background: transparent; color: palette(text); border: 1px solid {outline/0.6};"
                               " border-radius: {buttonRadius}px; padding: 8px; font-weight: 700; }\n"));
    // The disabled ground is the outline colour at 0.3, so the button fades into the card; the
    // text colour and the shape are still those of the general rule.
    s += t.fill(everyState(QStringLiteral("approvalApprove")) +
                QStringLiteral(" { background: {primary}; color: {onAccent}; border: none;"
                               " border-radius: {buttonRadius}px; padding: 8px; font-weight: 700; }\n"
                               "QPushButton[zdRole=\"approvalApprove\"]:disabled { background: {outline/0.3}; }\n"));
    s += t.fill(everyState(QStringLiteral("actionChoiceRow")) +
                QStringLiteral(" { text-align: left; border: none; background: transparent; padding: 10px 4px;"
                               " font-size: {fontPixelSize}px; }\n"));
    s += t.fill(everyState(QStringLiteral("flowConfirm")) +
                QStringLiteral(" { background: {primary}; color: {onAccent}; border: none;"
                               " border-radius: {pillButtonRadius}px; padding: 8px 20px; font-weight: 700; }\n"));
    // The chosen row recolours the border and tints the ground. Being one attribute selector more
    // specific, it overrides the transparent ground of the plain row, and the padding and
    // alignment remain.
    s += t.fill(everyState(QStringLiteral("planRow")) +
                QStringLiteral(" { text-align: left; padding: 8px 10px; border-radius: {tileRadius}px;"
                               " border: 1px solid {outline/0.35}; background: transparent; color: palette(text);"
                               " font-weight: 500; }\n") +
                everyState(QStringLiteral("planRow"), QStringLiteral("[zdSelected=\"true\"]")) +
                QStringLiteral(" { border-color: {primary}; background: {primary/0.14}; }\n"));
    return s;
}

// The day's side panel and timeline: the panel's frame, its cards (a small one with tighter
// corners) and entries in the panel's faint hairline, its rules (a strong one above a total), and
// the timeline's frame (square while it fills the window). Frames: "sidePanelFrame",
// "sidePanelEntry", "panelCard", "panelCardSmall", "panelRule", "panelRuleStrong", "timelineArea",
// "timelineAreaSquare". The dot under a day's chip ("dayChipDot", 5 high): "zdMark" is
// "reservations", "today" or "both" (a blend of the two), none for a plain day.
QString dayPanelRules(const ThemeTokens &t) {
    // The second panelCard rule must stay below the first: both weigh the same, so the later
    // tileRadius replaces chipRadius for the card, while the entry keeps chipRadius. In the other
    // order, the card would take the entry's corners. The dot's three rules each require a zdMark,
    // so a plain day's dot gets no ground from here. For "both" the blend runs from left to right,
    // from primary to positive, as x goes from 0 to 1 and y stays at 0.
    QString s = t.fill(QStringLiteral(
        "QFrame[zdRole=\"sidePanelFrame\"] { background: {cardColor}; border: 1px solid {panelOutline};"
        " border-radius: {chipRadius}px; }\n"
        "QFrame[zdRole=\"sidePanelEntry\"], QFrame[zdRole=\"panelCard\"] { background: transparent;"
        " border: 1px solid {panelOutline}; border-radius: {chipRadius}px; }\n"
        "QFrame[zdRole=\"panelCard\"] { border-radius: {tileRadius}px; }\n"
        "QFrame[zdRole=\"panelCardSmall\"] { background: transparent; border: 1px solid {panelOutline};"
        " border-radius: 8px; }\n"
        "QFrame[zdRole=\"panelRule\"] { background: {panelOutline}; border: none; }\n"
        "QFrame[zdRole=\"panelRuleStrong\"] { background: {onSurface}; border: none; }\n"
        "QFrame[zdRole=\"timelineArea\"] { border: 1px solid {outlineVariant}; border-radius: {chipRadius}px; }\n"
        "QFrame[zdRole=\"timelineAreaSquare\"] { border: 1px solid {outlineVariant}; border-radius: 0px; }\n"
        "QLabel[zdRole=\"dayChipDot\"][zdMark=\"reservations\"] { background: {positive}; border-radius: 2px; }\n"
        "QLabel[zdRole=\"dayChipDot\"][zdMark=\"today\"] { background: {primary}; border-radius: 2px; }\n"
        "QLabel[zdRole=\"dayChipDot\"][zdMark=\"both\"] { border-radius: 2px;"
        " background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 {primary}, stop:1 {positive}); }\n"));
    return s;
}

// The side panel's own type, at each density: its title, an entry's unread count, a segment's kind
// (active in the accent, passive muted), its buttons (outlined, or filled with the accent), the
// list's tabs (the chosen one in the accent's tint, "zdSelected") and the details' text buttons:
// back to the list, the client's name (underlined) and the segments' header. Labels:
// "sidePanelTitle", "sidePanelBadge", "panelKindActive", "panelKindPassive". Buttons:
// "panelButton", "panelButtonFilled", "sideTab", "sideBackToList", "sideDetailsClient",
// "sideSegmentsHeader".
QString sidePanelTypeRules(const ThemeTokens &t) {
    // The same idea as the details page's segment frame, at 0.2 instead of 0.08: white on the dark
    // look, black on the light one, so that the outline still reads as a button's edge.
    const QString buttonFrame =
        ThemeTokens::css(ThemeTokens::withAlpha(t.isDark() ? QColor(Qt::white) : QColor(Qt::black), 0.2));
    // Kept as text, not as a number, because it is pasted into a placeholder before fill() runs:
    // {primary/%1} becomes {primary/0.14} in the dark look and {primary/0.1} in the light one.
    const QString chosenTint = t.isDark() ? QStringLiteral("0.14") : QStringLiteral("0.1");
    QString s;
    // The whole set of rules is written twice, once per density, and told apart by the zdDensity
    // value. A widget matches one pass at most, so the order of the two does not matter, but a
    // widget without zdDensity matches neither and gets none of this styling.
    for (const bool dense : {true, false}) {
        // An attribute selector, [zdDensity="dense"] or [zdDensity="roomy"], to be appended to a
        // role's selector with no space: a space would make it match a descendant of the widget
        // instead of the widget itself.
        const QString density =
            QStringLiteral("[zdDensity=\"%1\"]").arg(dense ? QStringLiteral("dense") : QStringLiteral("roomy"));
        // Builds, for instance, QLabel[zdRole="sidePanelTitle"][zdDensity="dense"]. It covers
        // labels alone; the buttons get their selectors from everyState(), with the density as the
        // second argument.
        const auto label = [&](const char *role) {
            return QStringLiteral("QLabel[zdRole=\"%1\"]").arg(QString::fromLatin1(role)) + density;
        };
        // Takes the size before scaling and returns the scaled one as text for arg(). The sizes in
        // the calls below are therefore not the pixels on screen: 14 comes out as 11 when dense
        // (11.2) and 12 when roomy (12.32).
        const auto px = [dense](int size) { return QString::number(sidePanelPixelSize(size, dense)); };
        // 16 gives 13px dense (12.8) and 14px roomy (14.08). In all these statements arg() belongs
        // to the literal just before it, not to the whole sum, so markers are replaced in the
        // declarations only and the selector is left alone.
        s += label("sidePanelTitle") +
             QStringLiteral(" { color: {onSurface}; font-size: %1px; font-weight: 800; }\n").arg(px(16));
        s += label("sidePanelBadge") +
             QStringLiteral(
                 " { background: {primary}; color: {onPrimary}; border-radius: {badgeRadius}px;"
                 " padding: 1px 7px; font-size: %1px; font-weight: 800; }\n")
                 .arg(px(12));
        // The second string of each pair is a token's name, put inside the braces: the active kind
        // gets {primary} on {primary/0.12}, the passive one {mutedText} on {mutedText/0.12}.
        // std::pair deduces const char * for the literals, so the two pairs have one type in spite
        // of their different lengths, as the braced list requires. 11 becomes 9px dense and 10px
        // roomy.
        for (const auto &[role, tint] :
             {std::pair{"panelKindActive", "primary"}, std::pair{"panelKindPassive", "mutedText"}})
            s += label(role) + QStringLiteral(
                                   " { color: {%1}; background: {%1/0.12}; border-radius: {badgeRadius}px;"
                                   " padding: 2px 8px; font-size: %2px; font-weight: 800; }\n")
                                   .arg(QString::fromLatin1(tint), px(11));
        // %3 repeats the density in the handwritten disabled selector. It keeps that rule to its
        // own pass and as specific as the selectors above it; without the density it would carry
        // one attribute less and could lose to them. When disabled only the text fades, to
        // mutedText at 0.6.
        s += everyState(QStringLiteral("panelButton"), density) +
             QStringLiteral(
                 " { background: transparent; color: {onSurface}; border: 1px solid %1;"
                 " border-radius: {chipRadius}px; padding: 6px 10px; font-size: %2px; font-weight: 600; }\n"
                 "QPushButton[zdRole=\"panelButton\"]%3:disabled { color: {mutedText/0.6}; }\n")
                 .arg(buttonFrame, px(14), density);
        // The padding is a pixel more than the outlined button's, above and below, because there
        // is no border here: 7 + 0 equals 6 + 1. The font size and weight are equal too, so the
        // two buttons come out equally high.
        s += everyState(QStringLiteral("panelButtonFilled"), density) +
             QStringLiteral(
                 " { background: {primary}; color: {onPrimary}; border: none; border-radius: {chipRadius}px;"
                 " padding: 7px 10px; font-size: %1px; font-weight: 600; }\n")
                 .arg(px(14));
        s += everyState(QStringLiteral("sideTab"), density) +
             QStringLiteral(
                 " { background: {timelineWorking}; border: 1px solid {timelineFrame}; color: {onSurface};"
                 " border-radius: {chipRadius}px; padding: 6px 4px; font-size: %1px; font-weight: 800; }\n")
                 .arg(px(13));
        // The density and the selected state are both in the qualifier, which makes this rule more
        // specific than the plain tab's. Font size, padding and corners are not repeated and come
        // from there.
        s += everyState(QStringLiteral("sideTab"), density + QStringLiteral("[zdSelected=\"true\"]")) +
             QStringLiteral(" { background: {primary/%1}; border: 1px solid {primary/0.35}; color: {primary}; }\n")
                 .arg(chosenTint);
        // A shared template for the three text buttons: %1 is a token's name, %2 the alignment, %3
        // the size, %4 the weight and %5 the padding. arg() returns a new string, so the template
        // can be used again unchanged.
        const QString textButton = QStringLiteral(
            " { background: transparent; border: none; color: {%1}; text-align: %2;"
            " font-size: %3px; font-weight: %4; padding: %5; }\n");
        s += everyState(QStringLiteral("sideBackToList"), density) +
             textButton.arg(QStringLiteral("primary"), QStringLiteral("left"), px(14), QStringLiteral("600"),
                            QStringLiteral("4px 0"));
        // The template has no place for a text decoration, so the underline follows as a second
        // rule with the same selectors; Qt merges the two, since they set different properties.
        // The size 20 becomes 16px dense and 18px roomy (17.6).
        s += everyState(QStringLiteral("sideDetailsClient"), density) +
             textButton.arg(QStringLiteral("primary"), QStringLiteral("left"), px(20), QStringLiteral("900"),
                            QStringLiteral("0")) +
             everyState(QStringLiteral("sideDetailsClient"), density) +
             QStringLiteral(" { text-decoration: underline; }\n");
        // Aligned to the right where the two buttons above are aligned to the left, and in the
        // ordinary text colour instead of the accent.
        s += everyState(QStringLiteral("sideSegmentsHeader"), density) +
             textButton.arg(QStringLiteral("onSurface"), QStringLiteral("right"), px(14), QStringLiteral("800"),
                            QStringLiteral("4px 0"));
    }
    // One fill() for both passes, and it has to be last: until the arg() calls are done, braces
    // such as {%1} hold a marker and not a token's name.
    return t.fill(s);
}

// The resources editor's field rows: bare, the one being dragged lifted onto the high container
// ("dragging" set), and the accent's line where it will land (3 high). Frames: "resourceFieldRow",
// "resourceDropIndicator".
QString resourcesRules(const ThemeTokens &t) {
    // "dragging" has no zd prefix, so code that sets it must use that exact property name. The
    // dragged rule changes the ground alone; the corners come from the bare row, where they cannot
    // be seen because the ground is transparent.
    return t.fill(QStringLiteral(
        "QFrame[zdRole=\"resourceFieldRow\"] { background: transparent; border: none; border-radius: {chipRadius}px; }\n"
        "QFrame[zdRole=\"resourceFieldRow\"][dragging=\"true\"] { background: {surfaceContainerHigh}; }\n"
        "QFrame[zdRole=\"resourceDropIndicator\"] { background: {primary}; border: none; border-radius: 1px; }\n"));
}

// A chat's row in the hub: its round mark in the accent's tint (44 across, 2 inside its frame) and
// the unread count over it (18 high).
QString hubRules(const ThemeTokens &t) {
    // The margin lies outside the painted ground, so a 44 pixel frame leaves 44 - 2 * 2 = 40
    // pixels of mark, and half of that is the radius of 20. Frame, margin and radius must change
    // together or the mark stops being round. The badge follows the same sum: 18 high, radius 9.
    return t.fill(QStringLiteral(
        "QFrame[zdRole=\"hubChatAvatar\"] { background: {primary/0.142}; border-radius: 20px; margin: 2px; }\n"
        "QLabel[zdRole=\"hubChatBadge\"] { background: {negative}; color: {onBadge}; border-radius: 9px;"
        " font-size: {tinyPixelSize}px; font-weight: 700; }\n"));
}

// The sheet of clients to call: a day's heading and a call's time in the accent's tint (48 across,
// round).
QString manualCallsRules(const ThemeTokens &t) {
    // The radius is half of the 48 pixels the time takes up, so it must follow that size. The two
    // role names are spelled differently, manualCallsDay and manualCallTime, and a selector
    // matches only the exact value.
    return t.fill(QStringLiteral(
        "QLabel[zdRole=\"manualCallsDay\"] { font-weight: 700; margin-top: 6px; }\n"
        "QLabel[zdRole=\"manualCallTime\"] { background: {primary/0.142}; color: {primary}; border-radius: 24px;"
        " font-weight: 700; }\n"));
}

// The employees filter's mark: the accent at an eighth (31 of 255) behind its icon.
QString filterRules(const ThemeTokens &t) {
    // An opacity is written as a decimal fraction, so 31/255 = 0.1216 is rounded to 0.122, which
    // multiplied by 255 gives 31 again.
    return t.fill(QStringLiteral(
        "QLabel[zdRole=\"employeesFilterMark\"] { background: {primary/0.122}; border-radius: {panelRadius}px; }\n"));
}

// The move page's footer: on the page's ground under a hairline.
QString movePageRules(const ThemeTokens &t) {
    // The order of the two border declarations matters: "border: none" clears all four sides, then
    // border-top puts one back. The other way round, the hairline would be cleared as well.
    return t.fill(
        QStringLiteral("QFrame[zdRole=\"moveFooter\"] { background: {background}; border: none;"
                       " border-top: 1px solid {divider}; }\n"));
}

// A table's reservations: each on a quiet card, its status and guests in pills (the status small);
// the floor plan's message under the plan, in the error colour when loading failed ("zdError").
QString daySheetRules(const ThemeTokens &t) {
    // The pills share one rule and the small one then overrides only its font size, so the padding
    // and corners stay alike. Card and pill both tint with onSurface, 0.03 and 0.06, and a pill on
    // a card adds its tint to the card's. The floor plan's message has a rule only for zdError
    // "true"; otherwise it keeps its inherited colour.
    return t.fill(QStringLiteral(
        "QFrame[zdRole=\"tableReservationCard\"] { background: {onSurface/0.03}; border-radius: {paneRadius}px; }\n"
        "QLabel[zdRole=\"tableReservationPill\"], QLabel[zdRole=\"tableReservationPillSmall\"]"
        " { background: {onSurface/0.06}; border-radius: {panelRadius}px; padding: 6px 10px; font-weight: 900; }\n"
        "QLabel[zdRole=\"tableReservationPillSmall\"] { font-size: {smallPixelSize}px; }\n"
        "QLabel[zdRole=\"tablesViewportMessage\"][zdError=\"true\"] { color: {error}; }\n"));
}

}  // namespace

// Both densities shrink the nominal size, "roomy" included: 100 becomes 80 dense and 88 roomy, so
// no density shows the sizes as they are written in the rules.
double sidePanelScale(bool dense) { return dense ? 0.8 : 0.88; }

// Rounds to the nearest pixel and never goes below 8, so small type stays legible: 12 becomes 10
// dense (9.6) and 11 roomy (10.56), while 9 dense comes to 7.2, rounds to 7 and is raised to 8. A
// size of zero or less also yields 8. Sizes near the floor can therefore come out equal in both
// densities.
int sidePanelPixelSize(int size, bool dense) { return std::max(8, int(std::lround(size * sidePanelScale(dense)))); }

// The order is part of the result, since of two equally specific rules the later wins. textRules()
// comes after manualBookingRules(), so a zdTone on a booking label replaces the role's own colour
// and also its background with a transparent one; roles in later sections, such as detailsBadge,
// keep their own instead. Moving a section can thus change how labels with both properties look.
// Each piece ends its last rule with a line break, so they join without a separator. The token
// values are written into the text, so new tokens need a new call.
QString calendarStyleSheet(const ThemeTokens &tokens) {
    return manualBookingRules(tokens) + textRules(tokens) + detailsRules(tokens) + overviewRules(tokens) +
           chatRules(tokens) + dialogRules(tokens) + daySheetRules(tokens) + dayPanelRules(tokens) +
           sidePanelTypeRules(tokens) + movePageRules(tokens) + resourcesRules(tokens) + hubRules(tokens) +
           manualCallsRules(tokens) + filterRules(tokens);
}

}  // namespace platform
