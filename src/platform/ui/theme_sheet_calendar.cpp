#include "platform/ui/theme_sheet_calendar.h"

#include "platform/ui/theme_tokens.h"

namespace platform {

namespace {

// The manual booking sheet: its text styles, cards, tiles, inputs, tabs and buttons. A chosen
// tile, tab or chip carries zdSelected (platform::setButtonSelected), an input with an error
// zdError.
QString manualBookingRules(const ThemeTokens &t) {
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
    const QString errorBorder =
        ThemeTokens::css(ThemeTokens::withAlpha(t.sheetError, t.isDark() ? 64 / 255.0 : 51 / 255.0));
    s +=
        QStringLiteral("QLineEdit[zdRole=\"reserveInput\"][zdError=\"true\"] { border-color: %1; }\n").arg(errorBorder);
    s += t.fill(QStringLiteral("QLabel[zdRole=\"reserveErrorBox\"] { color: {sheetText}; background: %1;"
                               " border: 1px solid %2; border-radius: {blockRadius}px; padding: 12px; }\n"))
             .arg(errorFill, errorBorder);
    // Buttons keep one look at every state, as a screen's own sheet would hold them.
    const auto button = [](const QString &role) {
        const QString b = QStringLiteral("QPushButton[zdRole=\"%1\"]").arg(role);
        return b + QStringLiteral(", ") + b + QStringLiteral(":hover, ") + b + QStringLiteral(":pressed, ") + b +
               QStringLiteral(":disabled");
    };
    const auto chosen = [](const QString &role) {
        const QString b = QStringLiteral("QPushButton[zdRole=\"%1\"][zdSelected=\"true\"]").arg(role);
        return b + QStringLiteral(", ") + b + QStringLiteral(":hover, ") + b + QStringLiteral(":pressed, ") + b +
               QStringLiteral(":disabled");
    };
    s += t.fill(button(QStringLiteral("reserveTab")) +
                QStringLiteral(" { background: transparent; color: {sheetText}; border: 1px solid transparent;"
                               " border-radius: {blockRadius}px; padding: 9px; font-weight: 600; }\n") +
                chosen(QStringLiteral("reserveTab")) +
                QStringLiteral(" { background: {primary/0.18}; border-color: {primary}; font-weight: 800; }\n"));
    s += t.fill(button(QStringLiteral("reserveMode")) +
                QStringLiteral(" { background: {sheetCardAlt}; color: {sheetText}; border: 1px solid {sheetBorder};"
                               " border-radius: {panelRadius}px; padding: 7px; font-weight: 600; }\n") +
                chosen(QStringLiteral("reserveMode")) +
                QStringLiteral(" { background: {primary/0.18}; border-color: {primary}; font-weight: 800; }\n"));
    s += t.fill(button(QStringLiteral("reserveCancel")) +
                QStringLiteral(" { background: {sheetCard}; color: {sheetText}; border: 1px solid {sheetBorder};"
                               " border-radius: {blockRadius}px; padding: 11px; font-weight: 700; }\n"));
    s += t.fill(button(QStringLiteral("reserveAccent")) +
                QStringLiteral(" { background: {primary}; color: {onAccent}; border: none;"
                               " border-radius: {blockRadius}px; padding: 11px; font-weight: 800; }\n"
                               "QPushButton[zdRole=\"reserveAccent\"]:disabled { background: {sheetCardAlt};"
                               " color: {sheetMuted}; }\n"));
    return s;
}

}  // namespace

QString calendarStyleSheet(const ThemeTokens &tokens) { return manualBookingRules(tokens); }

}  // namespace platform
