
/*
 * Tests the theme from seed colour to drawn pixel. ThemeTokens::fromSeed() derives a token set,
 * which is checked on its own for contrast, tone, hue and template filling. Later tests hand such
 * a set to applyTheme(), put a role, tone or variant on real widgets, and read back the font, the
 * palette or a grabbed picture. Expected looks are mostly written as token names and resolved
 * through fill(), so one data row serves both brightnesses. applyTheme() changes the whole
 * application, so a test that switches themes has to think of the tests that run after it; many
 * restore the default light theme through a scope guard.
 */
#include "platform/ui/decorations.h"
#include "platform/ui/icon.h"
#include "platform/ui/icon_font.h"
#include "platform/ui/text_labels.h"
#include "platform/ui/theme.h"
#include "platform/ui/theme_sheet_calendar.h"
#include "platform/ui/tonal_palette.h"
#include "support/demo_page.h"
#include "support/test_main.h"
#include "support/ui_test_helpers.h"

#include <QtCore/QScopeGuard>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <cstdlib>

using platform::Brightness;
using platform::ThemeTokens;
using platform::TonalPalette;

// Test data columns hold their values by meta type, so the enum must be known to Qt before
// addColumn and QFETCH can use it. The macro specialises a Qt template and therefore stands
// outside the anonymous namespace.
Q_DECLARE_METATYPE(Brightness)

namespace {

// Counts the pixels whose red, green and blue differences from c add up to less than the
// tolerance. With the default of 40, a pixel 13 off in each channel counts (39), while one off by
// 14, 13 and 13 does not (40). Alpha is not compared. The result is a number of image pixels, so
// callers set it against the size of the same image.
int pixelsNear(const QImage &img, const QColor &c, int tolerance = 40) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor p = img.pixelColor(x, y);
            if (std::abs(p.red() - c.red()) + std::abs(p.green() - c.green()) + std::abs(p.blue() - c.blue()) <
                tolerance)
                ++n;
        }
    return n;
}

}  // namespace

// QTest runs the private slots in the order they are declared, and calls a slot ending in _data
// first to fill the table for the slot of the same name. There is no init() or cleanup() slot, so
// the applied theme carries over from one test, and from one data row, to the next unless the test
// puts it back.
class TstTheme : public QObject {
    Q_OBJECT
private slots:
    // Crosses five seeds with the two brightnesses, ten rows in all. Grey is there for the edge
    // case of a seed without a usable hue: its red, green and blue are equal, so the hue check in
    // the test is passed over.
    void schemeFromSeedIsReadableInBothModes_data() {
        QTest::addColumn<QColor>("seed");
        QTest::addColumn<Brightness>("brightness");
        // The first pair is spelled out because it fixes the element type of the list; the bare
        // braces after it convert to that type. Without it the loop could not deduce what it
        // iterates over.
        for (const auto &[name, rgb] : {std::pair{"orange", 0xFF9800},
                                        {"purple", 0x6750A4},
                                        {"blue", 0x1976D2},
                                        {"green", 0x43A047},
                                        {"grey", 0x808080}}) {
            // The QRgb cast picks the QColor constructor that takes a packed colour. That
            // constructor ignores the top byte, so values written without an alpha part, such as
            // 0xFF9800, still give an opaque colour.
            QTest::newRow(qPrintable(QStringLiteral("%1 light").arg(name))) << QColor(QRgb(rgb)) << Brightness::Light;
            QTest::newRow(qPrintable(QStringLiteral("%1 dark").arg(name))) << QColor(QRgb(rgb)) << Brightness::Dark;
        }
    }
    // Works on the token object alone: nothing is applied to the application. It first measures
    // text against ground, then the order of the surface tones, then how close the primary colour
    // stays to the seed.
    void schemeFromSeedIsReadableInBothModes() {
        QFETCH(QColor, seed);
        QFETCH(Brightness, brightness);
        const ThemeTokens t = ThemeTokens::fromSeed(seed, brightness);
        const bool dark = brightness == Brightness::Dark;
        QCOMPARE(t.isDark(), dark);

        // Every "on" colour is legible on the colour it sits on.
        const std::pair<QColor, QColor> pairs[] = {{t.onPrimary, t.primary},
                                                   {t.onPrimaryContainer, t.primaryContainer},
                                                   {t.onSecondary, t.secondary},
                                                   {t.onSecondaryContainer, t.secondaryContainer},
                                                   {t.onError, t.error},
                                                   {t.onErrorContainer, t.errorContainer},
                                                   {t.onSurface, t.surface},
                                                   {t.onSurfaceVariant, t.surfaceVariant},
                                                   {t.onInverseSurface, t.inverseSurface},
                                                   {t.buttonForeground, t.buttonBackground},
                                                   {t.snackbarForeground, t.snackbarBackground}};
        // All pairs share one limit, a contrast ratio of 4.5, the buttons and the snackbar
        // included. On failure the message gives both colours and the ratio reached, as a row
        // covers eleven pairs and its name alone would not tell which one fell short. A new text
        // colour and its ground belong in the list above.
        for (const auto &[fg, bg] : pairs)
            QVERIFY2(TonalPalette::contrast(fg, bg) >= 4.5,
                     qPrintable(fg.name() + " on " + bg.name() + " contrast " +
                                QString::number(TonalPalette::contrast(fg, bg))));

        // Light schemes are light surfaces with dark text, dark schemes the reverse; surface
        // containers step away from the surface in order.
        const double surface = TonalPalette::toneOf(t.surface);
        // Higher tones are lighter. The limits leave a wide gap between ground and text: a light
        // surface above 90 carries text below 20, a dark surface below 15 carries text above 80.
        QVERIFY(dark ? surface < 15 : surface > 90);
        QVERIFY(dark ? TonalPalette::toneOf(t.onSurface) > 80 : TonalPalette::toneOf(t.onSurface) < 20);
        const double low = TonalPalette::toneOf(t.surfaceContainerLow);
        const double high = TonalPalette::toneOf(t.surfaceContainerHighest);
        // Containers grow lighter with their level in a dark scheme and darker in a light one.
        // Just the low and the highest level are compared, and strictly, so two equal tones fail.
        QVERIFY(dark ? low < high : low > high);

        // The primary colour keeps the seed's hue at the tone of its mode.
        QVERIFY(std::abs(TonalPalette::toneOf(t.primary) - (dark ? 80 : 40)) < 1.5);
        // A seed with almost no chroma has no stable hue: a tiny difference between channels would
        // swing the angle widely. The comparison is therefore made only for clearly coloured
        // seeds.
        if (TonalPalette::chromaOf(seed) > 10) {
            double dh = std::abs(TonalPalette::hueOf(t.primary) - TonalPalette::hueOf(seed));
            // Hue is an angle, so the shorter way round the circle counts. Hues of 359 and 2
            // differ by 357 at first, and min(357, 3) makes that 3, which is within the limit of
            // 4.
            dh = std::min(dh, 360 - dh);
            QVERIFY2(dh < 4, qPrintable(QString::number(dh)));
        }
    }

    // Rows pair a template with the exact text that fill() must return. The expected text is put
    // together here from a token set with the same seed and brightness as the one in the test; if
    // either is changed, both places must change together.
    void styleTemplatesTakeTheirValuesFromTheTokens_data() {
        QTest::addColumn<QString>("styleTemplate");
        QTest::addColumn<QString>("expected");
        ThemeTokens t = ThemeTokens::fromSeed(QColor(0xFF9800), Brightness::Dark);
        const QString primary = t.primary.name();
        QTest::newRow("role") << "color: {primary};"
                              << "color: " + primary + ";";
        // A name followed by a slash and a number becomes an rgba() value made of the token's
        // channels, with the opacity carried over as written.
        QTest::newRow("role at an opacity") << "background: {primary/0.14};"
                                            << QStringLiteral("background: rgba(%1, %2, %3, 0.14);")
                                                   .arg(t.primary.red())
                                                   .arg(t.primary.green())
                                                   .arg(t.primary.blue());
        // The braces of a style sheet block must survive while the placeholders inside them are
        // replaced. The unit is not part of the token: {buttonRadius} gives a bare number and the
        // template adds the px.
        QTest::newRow("inside a selector's block")
            << "QPushButton#ok { color: {onSurface}; border-radius: {buttonRadius}px; }"
            << "QPushButton#ok { color: " + t.onSurface.name() + "; border-radius: " + QString::number(t.buttonRadius) +
                   "px; }";
        // A name that is no token is left in place, braces included, rather than turned into empty
        // text. The test of the whole style sheet further down depends on this to find leftovers.
        QTest::newRow("unknown name stays") << "QLabel { color: {nosuch}; }"
                                            << "QLabel { color: {nosuch}; }";
        // The token exists here but the opacity is not a number, so the whole placeholder stays,
        // not just the part after the slash.
        QTest::newRow("bad opacity stays") << "color: {primary/x};"
                                           << "color: {primary/x};";
    }
    void styleTemplatesTakeTheirValuesFromTheTokens() {
        QFETCH(QString, styleTemplate);
        QFETCH(QString, expected);
        const ThemeTokens t = ThemeTokens::fromSeed(QColor(0xFF9800), Brightness::Dark);
        QCOMPARE(t.fill(styleTemplate), expected);
    }

    // Bounds the disabled text from both sides: it must be weaker than the active text, yet not
    // vanish into the window colour.
    void paletteKeepsDisabledTextFainter() {
        for (Brightness b : {Brightness::Light, Brightness::Dark}) {
            const ThemeTokens t = ThemeTokens::fromSeed(QColor(0xFF9800), b);
            const QPalette pal = t.palette();
            // The window colour is taken from the active group for both measurements, so the two
            // ratios differ by the text colour alone and can be compared directly.
            const QColor base = pal.color(QPalette::Active, QPalette::Window);
            const double active = TonalPalette::contrast(pal.color(QPalette::Active, QPalette::WindowText), base);
            const double disabled = TonalPalette::contrast(pal.color(QPalette::Disabled, QPalette::WindowText), base);
            QVERIFY(active >= 7);
            QVERIFY(disabled < active);
            QVERIFY(disabled > 1.5);  // faint, still visible
        }
    }

    // Follows one token set through applyTheme() to its effects: a single change signal, the
    // current tokens, the application palette and finally painted buttons. The spy and the warning
    // trap have to be in place before the call, since both record only what happens after they are
    // set up.
    void applyingSetsStyleSheetPaletteAndCurrentTokens() {
        ThemeTokens t = ThemeTokens::fromSeed(QColor(0xFF9800), Brightness::Dark);
        // The override is made after fromSeed() and before applyTheme(). Reading it back from
        // current() shows that the set is taken as given and not derived anew from its seed.
        t.buttonBackground = QColor(0xFF9800);  // what an application override looks like
        QSignalSpy changed(&ThemeTokens::changes(), &platform::ChangeNotifier::changed);
        // From here to the end of this test, a Qt warning that mentions a style sheet fails it.
        // The optional space and the ignored case let the pattern match both "stylesheet" and
        // "Style sheet".
        QTest::failOnWarning(
            QRegularExpression(QStringLiteral("style ?sheet"), QRegularExpression::CaseInsensitiveOption));
        platform::applyTheme(t);
        // Exactly one signal per applied theme. Listeners may restyle on each one, so a second
        // signal for the same call would make them do their work twice.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(ThemeTokens::current().buttonBackground, QColor(0xFF9800));
        QCOMPARE(QApplication::palette().color(QPalette::Window), t.background);

        // The style sheet reaches real widgets: a filled button shows the button colour, a text
        // button none, and both parse (a broken sheet warns and styles nothing).
        QWidget page;
        page.setAutoFillBackground(true);
        auto *layout = new QVBoxLayout(&page);
        auto *filled = new QPushButton(QStringLiteral("Sačuvaj"));
        auto *text = new QPushButton(QStringLiteral("Odustani"));
        // Set before the button is first shown. Selectors on a dynamic property are evaluated when
        // the widget is polished, and a later change would not restyle it by itself.
        text->setProperty("zdVariant", QStringLiteral("text"));
        layout->addWidget(filled);
        layout->addWidget(text);
        page.resize(240, 140);
        page.show();
        // The pictures are taken once the window is on screen, when the widgets have been polished
        // and the layout has given them their final sizes.
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        const QImage filledImg = filled->grab().toImage();
        const QImage textImg = text->grab().toImage();
        // Taken from the picture and not from the widget, so that it counts the same pixels as
        // pixelsNear(), also on a scaled display. For a picture of 100 by 30, the filled button
        // needs more than 1000 pixels in the button colour and the text button must stay below
        // 150. The generous margins leave room for the label, the padding and the rounded corners.
        const int area = filledImg.width() * filledImg.height();
        QVERIFY(pixelsNear(filledImg, t.buttonBackground) > area / 3);
        QVERIFY(pixelsNear(textImg, t.buttonBackground) < area / 20);
        QVERIFY(pixelsNear(textImg, t.primary) > 0);  // its label
    }

    // Every placeholder of the application style sheet names a token: an unknown one stays in the
    // sheet as written and silently drops its rule (a role's ground or padding never shows).
    void styleSheetNamesOnlyKnownTokens() {
        // Needs no applied theme, as the sheet is built from the token object. Both brightnesses
        // are looked at, since each produces its own sheet.
        for (const Brightness brightness : {Brightness::Light, Brightness::Dark}) {
            const QString sheet = ThemeTokens::fromSeed(QColor(0xFF9800), brightness).styleSheet();
            // Finds a brace followed at once by a letter and closed after nothing but letters,
            // digits, slashes and dots. So "{nosuch}" and "{primary/x}" are found, whereas an
            // ordinary block such as "{ color: red; }" is not, because of its spaces and colon.
            // The match stops at the first hit, which is the one the failure message shows.
            const QRegularExpressionMatch left =
                QRegularExpression(QStringLiteral("\\{[A-Za-z][A-Za-z0-9/.]*\\}")).match(sheet);
            QVERIFY2(!left.hasMatch(), qPrintable(left.captured()));
        }
    }

    // A shared look set by role reaches the label at once (its font can be measured right
    // away) and follows a later theme without the screen setting anything again.
    void rolesStyleLabelsAndFollowTheTheme_data() {
        // A row states the look of a role as token names and not as values, so the same row is
        // checked against the light and the dark tokens. An empty name means that the role leaves
        // that property at the ordinary text's value. The weight has no such default and is
        // written out, 400 being the normal weight.
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("colour");     // a token's name, "" = the text colour
        QTest::addColumn<QString>("pixelSize");  // a token's name, "" = the text size
        QTest::addColumn<int>("weight");
        QTest::newRow("subtitle") << "subtitle"
                                  << "onSurfaceVariant"
                                  << "" << 400;
        QTest::newRow("error") << "error"
                               << "error"
                               << "" << 400;
        QTest::newRow("hint") << "hint"
                              << "onSurfaceVariant"
                              << "smallPixelSize" << 400;
        QTest::newRow("strong") << "strong"
                                << ""
                                << "" << 700;
        QTest::newRow("dialogTitle") << "dialogTitle"
                                     << ""
                                     << "dialogTitlePixelSize" << 700;
        QTest::newRow("sectionTitle") << "sectionTitle"
                                      << ""
                                      << "subtitlePixelSize" << 800;
        QTest::newRow("sheetTitle") << "sheetTitle"
                                    << ""
                                    << "sheetTitlePixelSize" << 800;
        QTest::newRow("sheetHeading") << "sheetHeading"
                                      << ""
                                      << "sheetTitlePixelSize" << 900;
        QTest::newRow("headline") << "headline"
                                  << ""
                                  << "headlinePixelSize" << 800;
        QTest::newRow("small") << "small"
                               << ""
                               << "smallPixelSize" << 400;
        QTest::newRow("hintStrong") << "hintStrong"
                                    << "onSurfaceVariant"
                                    << "smallPixelSize" << 700;
        QTest::newRow("errorStrong") << "errorStrong"
                                     << "error"
                                     << "" << 600;
        QTest::newRow("cardTitle") << "cardTitle"
                                   << ""
                                   << "cardTitlePixelSize" << 800;
        QTest::newRow("subheading") << "subheading"
                                    << ""
                                    << "subtitlePixelSize" << 700;
        QTest::newRow("paneTitle") << "paneTitle"
                                   << ""
                                   << "sheetTitlePixelSize" << 700;
        QTest::newRow("largeHeadline") << "largeHeadline"
                                       << ""
                                       << "largeHeadlinePixelSize" << 800;
        QTest::newRow("largeHeading") << "largeHeading"
                                      << ""
                                      << "largeHeadlinePixelSize" << 900;
        QTest::newRow("heavy") << "heavy"
                               << ""
                               << "" << 800;
        QTest::newRow("semibold") << "semibold"
                                  << ""
                                  << "" << 600;
        QTest::newRow("sheetTitleSize") << "sheetTitleSize"
                                        << ""
                                        << "sheetTitlePixelSize" << 400;
        QTest::newRow("sectionHeading") << "sectionHeading"
                                        << ""
                                        << "subtitlePixelSize" << 900;
        QTest::newRow("cardHeading") << "cardHeading"
                                     << ""
                                     << "cardTitlePixelSize" << 900;
        QTest::newRow("sectionCardTitle") << "sectionCardTitle"
                                          << ""
                                          << "cardTitlePixelSize" << 700;
        QTest::newRow("bannerTitle") << "bannerTitle"
                                     << ""
                                     << "bannerTitlePixelSize" << 800;
        QTest::newRow("figureHeading") << "figureHeading"
                                       << ""
                                       << "figurePixelSize" << 900;
        // The number after the slash is an opacity. The expected colour is then the token with
        // that alpha, not a colour already mixed with the ground.
        QTest::newRow("softHint") << "softHint"
                                  << "onSurface/0.7"
                                  << "smallPixelSize" << 400;
        QTest::newRow("entryHint") << "entryHint"
                                   << "onSurface/0.64"
                                   << "smallPixelSize" << 400;
        QTest::newRow("errorSmall") << "errorSmall"
                                    << "error"
                                    << "smallPixelSize" << 400;
        QTest::newRow("sheetMuted") << "sheetMuted"
                                    << "sheetMuted"
                                    << "" << 400;
        QTest::newRow("sheetMutedSmall") << "sheetMutedSmall"
                                         << "sheetMuted"
                                         << "smallPixelSize" << 400;
        QTest::newRow("sheetMutedCaption") << "sheetMutedCaption"
                                           << "sheetMuted"
                                           << "captionPixelSize" << 400;
        QTest::newRow("sheetMutedNote") << "sheetMutedNote"
                                        << "sheetMuted"
                                        << "notePixelSize" << 400;
        QTest::newRow("body") << "body"
                              << "onSurface"
                              << "" << 400;
        QTest::newRow("sectionText") << "sectionText"
                                     << "onSurface"
                                     << "subtitlePixelSize" << 400;
        QTest::newRow("headlineSize") << "headlineSize"
                                      << ""
                                      << "headlinePixelSize" << 400;
        QTest::newRow("caption") << "caption"
                                 << ""
                                 << "captionPixelSize" << 400;
        QTest::newRow("smallMedium") << "smallMedium"
                                     << ""
                                     << "smallPixelSize" << 500;
        QTest::newRow("smallSemibold") << "smallSemibold"
                                       << ""
                                       << "smallPixelSize" << 600;
        // Naming fontPixelSize leads to the same expected size as an empty column, which falls
        // back to that token. For this label the row thus expects the same look as "heavy".
        QTest::newRow("bodyHeavy") << "bodyHeavy"
                                   << ""
                                   << "fontPixelSize" << 800;
        QTest::newRow("dialogHeading") << "dialogHeading"
                                       << ""
                                       << "dialogTitlePixelSize" << 800;
        QTest::newRow("headlineHeading") << "headlineHeading"
                                         << ""
                                         << "headlinePixelSize" << 900;
        QTest::newRow("accent") << "accent"
                                << "primary"
                                << "" << 400;
        QTest::newRow("accentStrong") << "accentStrong"
                                      << "primary"
                                      << "" << 700;
        QTest::newRow("soft") << "soft"
                              << "onSurface/0.7"
                              << "" << 400;
        QTest::newRow("tileHint") << "tileHint"
                                  << "onSurface/0.75"
                                  << "smallPixelSize" << 400;
        QTest::newRow("sheetErrorStrong") << "sheetErrorStrong"
                                          << "sheetError"
                                          << "" << 600;
        // Expects the ordinary text colour, size and weight: the role must leave the label's type
        // alone. What it may do to the ground is not looked at by this test.
        QTest::newRow("secondaryChip") << "secondaryChip"
                                       << ""
                                       << "" << 400;
        QTest::newRow("reportsHomeTitle") << "reportsHomeTitle"
                                          << "reportsHomeText"
                                          << "largeHeadlinePixelSize" << 800;
        QTest::newRow("reportsTileTitle") << "reportsTileTitle"
                                          << "reportsHomeText"
                                          << "cardTitlePixelSize" << 800;
        QTest::newRow("reportsPresetOff") << "reportsPresetOff"
                                          << "reportsMuted"
                                          << "" << 600;
        QTest::newRow("reportsMutedStrong") << "reportsMutedStrong"
                                            << "reportsMuted"
                                            << "" << 700;
        QTest::newRow("reportsSectionTitle") << "reportsSectionTitle"
                                             << "onSurface"
                                             << "subtitlePixelSize" << 900;
        QTest::newRow("reportsMutedSmall") << "reportsMutedSmall"
                                           << "reportsMuted"
                                           << "smallPixelSize" << 400;
        QTest::newRow("reportsFigure") << "reportsFigure"
                                       << "onSurface"
                                       << "largeHeadlinePixelSize" << 800;
        QTest::newRow("reportsCellStrong") << "reportsCellStrong"
                                           << "onSurface"
                                           << "" << 800;
        QTest::newRow("reserveTitle") << "reserveTitle"
                                      << "sheetText"
                                      << "figurePixelSize" << 900;
        QTest::newRow("reserveCardTitle") << "reserveCardTitle"
                                          << "sheetText"
                                          << "cardTitlePixelSize" << 800;
        QTest::newRow("reserveStrong") << "reserveStrong"
                                       << "sheetText"
                                       << "fontPixelSize" << 800;
        QTest::newRow("reserveChipTitle") << "reserveChipTitle"
                                          << "sheetText"
                                          << "notePixelSize" << 800;
        QTest::newRow("reserveNotice") << "reserveNotice"
                                       << "sheetText"
                                       << "notePixelSize" << 600;
        QTest::newRow("reserveBody") << "reserveBody"
                                     << "sheetMuted"
                                     << "notePixelSize" << 500;
        QTest::newRow("reserveCaption") << "reserveCaption"
                                        << "sheetMuted"
                                        << "smallPixelSize" << 600;
        QTest::newRow("reserveSmall") << "reserveSmall"
                                      << "sheetMuted"
                                      << "smallPixelSize" << 500;
        QTest::newRow("reserveMark") << "reserveMark"
                                     << "sheetMuted"
                                     << "smallPixelSize" << 700;
        QTest::newRow("reserveMarkOn") << "reserveMarkOn"
                                       << "primary"
                                       << "smallPixelSize" << 700;
        QTest::newRow("reserveError") << "reserveError"
                                      << "sheetError"
                                      << "smallPixelSize" << 600;
        QTest::newRow("reserveEffect") << "reserveEffect"
                                       << "sheetText"
                                       << "smallPixelSize" << 700;
        QTest::newRow("reserveSummary") << "reserveSummary"
                                        << "sheetText"
                                        << "" << 800;
        QTest::newRow("reserveCounter") << "reserveCounter"
                                        << ""
                                        << "" << 800;
        QTest::newRow("reserveQuestion") << "reserveQuestion"
                                         << ""
                                         << "" << 700;
        QTest::newRow("generatedSummary") << "generatedSummary"
                                          << ""
                                          << "" << 700;
        QTest::newRow("note") << "note"
                              << ""
                              << "notePixelSize" << 400;
        QTest::newRow("noteMedium") << "noteMedium"
                                    << ""
                                    << "notePixelSize" << 500;
        QTest::newRow("noteSemibold") << "noteSemibold"
                                      << ""
                                      << "notePixelSize" << 600;
        QTest::newRow("noteBold") << "noteBold"
                                  << ""
                                  << "notePixelSize" << 700;
        QTest::newRow("bodyText") << "bodyText"
                                  << ""
                                  << "fontPixelSize" << 400;
        QTest::newRow("bodyMedium") << "bodyMedium"
                                    << ""
                                    << "fontPixelSize" << 500;
        QTest::newRow("bodyBold") << "bodyBold"
                                  << ""
                                  << "fontPixelSize" << 700;
        QTest::newRow("bodyBlack") << "bodyBlack"
                                   << ""
                                   << "fontPixelSize" << 900;
        QTest::newRow("smallBold") << "smallBold"
                                   << ""
                                   << "smallPixelSize" << 700;
        QTest::newRow("figureTitle") << "figureTitle"
                                     << ""
                                     << "figurePixelSize" << 800;
        QTest::newRow("headlineBold") << "headlineBold"
                                      << ""
                                      << "headlinePixelSize" << 700;
        QTest::newRow("figureBold") << "figureBold"
                                    << ""
                                    << "figurePixelSize" << 700;
        QTest::newRow("dialogTitleSemibold") << "dialogTitleSemibold"
                                             << ""
                                             << "dialogTitlePixelSize" << 600;
        QTest::newRow("cardTitleSemibold") << "cardTitleSemibold"
                                           << ""
                                           << "cardTitlePixelSize" << 600;
        QTest::newRow("galleryFigure") << "galleryFigure"
                                       << ""
                                       << "largeHeadlinePixelSize" << 700;
        QTest::newRow("galleryShownPill") << "galleryShownPill"
                                          << "primary"
                                          << "" << 600;
        QTest::newRow("reviewMetric") << "reviewMetric"
                                      << "onSurface"
                                      << "smallPixelSize" << 400;
        QTest::newRow("featureChip") << "featureChip"
                                     << "onSurface"
                                     << "captionPixelSize" << 400;
        QTest::newRow("tableTileBadgeLabel") << "tableTileBadgeLabel"
                                             << "onSurface/0.75"
                                             << "tinyPixelSize" << 800;
        QTest::newRow("hubChatBadge") << "hubChatBadge"
                                      << "onBadge"
                                      << "tinyPixelSize" << 700;
        QTest::newRow("manualCallTime") << "manualCallTime"
                                        << "primary"
                                        << "" << 700;
        QTest::newRow("detailsBadge") << "detailsBadge"
                                      << "onBadge"
                                      << "captionPixelSize" << 800;
        QTest::newRow("detailsKindActive") << "detailsKindActive"
                                           << "primary"
                                           << "captionPixelSize" << 800;
        QTest::newRow("detailsKindPassive") << "detailsKindPassive"
                                            << "sheetMuted"
                                            << "captionPixelSize" << 800;
        // No colour is named for the two table reservation roles, so the label must keep the
        // palette's text colour in both themes; what the role sets is the weight, and in the small
        // one the size as well.
        QTest::newRow("tableReservationPill") << "tableReservationPill"
                                              << ""
                                              << "" << 900;
        QTest::newRow("tableReservationPillSmall") << "tableReservationPillSmall"
                                                   << ""
                                                   << "smallPixelSize" << 900;
    }
    // Takes one label through its life: the role is set under the light theme, the font is read at
    // once, the colour is read when the page is shown, and both are read again after a switch to
    // dark with nothing done to the label in between.
    void rolesStyleLabelsAndFollowTheTheme() {
        QFETCH(QString, role);
        QFETCH(QString, colour);
        QFETCH(QString, pixelSize);
        QFETCH(int, weight);
        const ThemeTokens light = ThemeTokens::fromSeed(QColor(0xFF9800), Brightness::Light);
        const ThemeTokens dark = ThemeTokens::fromSeed(QColor(0xFF9800), Brightness::Dark);
        // Runs however the slot is left, also when a failed check returns early, so the dark theme
        // does not leak into later tests. It is declared before the page, and locals are destroyed
        // in reverse order, so the page is already gone when the default theme is applied.
        const auto backToDefault = qScopeGuard(
            [] { platform::applyTheme(ThemeTokens::fromSeed(ThemeTokens::defaultSeed(), Brightness::Light)); });
        // Resolves one token by name by filling a template that holds nothing else. A misspelt
        // name comes back with its braces, which toInt() turns into 0, so a wrong size name in a
        // row shows up as a failed comparison.
        const auto token = [](const ThemeTokens &t, const QString &name) {
            return t.fill(QLatin1Char('{') + name + QLatin1Char('}'));
        };
        // Without a name, the expected colour is the text colour of the palette built from the
        // same tokens, which is what an unstyled label would use.
        const auto expectedColour = [&](const ThemeTokens &t) {
            if (colour.isEmpty()) return t.palette().color(QPalette::WindowText);
            const QStringList nameAndAlpha = colour.split(QLatin1Char('/'));  // "onSurface/0.7"
            QColor c(token(t, nameAndAlpha.first()));
            // The opacity becomes an alpha from 0 to 255: for "onSurface/0.64" that is 163.2,
            // rounded to 163.
            if (nameAndAlpha.size() == 2) c.setAlpha(qRound(nameAndAlpha.last().toDouble() * 255));
            return c;
        };
        // The style sheet rounds a translucent colour's alpha its own way: one step either side.
        const auto sameColour = [](const QColor &a, const QColor &b) {
            // rgb() leaves the alpha out, so the colour channels must match exactly and the
            // tolerance applies to the alpha alone: 162 against 163 passes, 161 against 163 does
            // not.
            return a.rgb() == b.rgb() && std::abs(a.alpha() - b.alpha()) <= 1;
        };
        // Taken from the light tokens and used again after the switch to dark. This holds the two
        // themes to the same type sizes: a change of brightness must not alter the layout of a
        // screen.
        const int expectedSize = pixelSize.isEmpty() ? light.fontPixelSize : token(light, pixelSize).toInt();
        platform::applyTheme(light);
        QWidget page;
        auto *layout = new QVBoxLayout(&page);
        auto *label = new QLabel(QStringLiteral("Radno vrijeme"));
        layout->addWidget(label);
        platform::setRole(label, role);
        // Read before show(), the point at which Qt would normally polish the label. Screens that
        // measure text while they are being built rely on the font being right this early.
        QCOMPARE(label->font().pixelSize(), expectedSize);
        QCOMPARE(label->font().weight(), weight);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QVERIFY2(sameColour(label->palette().color(QPalette::WindowText), expectedColour(light)),
                 qPrintable(label->palette().color(QPalette::WindowText).name(QColor::HexArgb)));

        platform::applyTheme(dark);
        QVERIFY2(sameColour(label->palette().color(QPalette::WindowText), expectedColour(dark)),
                 qPrintable(label->palette().color(QPalette::WindowText).name(QColor::HexArgb)));
        QCOMPARE(label->font().pixelSize(), expectedSize);
    }

    // The day panel's type takes its size from the panel's density: the same role is smaller in the
    // dense panel, and keeps its weight at both.
    void sidePanelTypeFollowsItsDensity_data() {
        // Sizes are plain numbers here, not token names, because the side panel scales them
        // itself. The button column says which kind of widget carries the role, since a style
        // sheet rule may be tied to the widget's class.
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("button");
        QTest::addColumn<int>("size");  // before the density's scale
        QTest::addColumn<int>("weight");
        QTest::newRow("title") << "sidePanelTitle" << false << 16 << 800;
        QTest::newRow("badge") << "sidePanelBadge" << false << 12 << 800;
        QTest::newRow("segment kind") << "panelKindPassive" << false << 11 << 800;
        QTest::newRow("button") << "panelButton" << true << 14 << 600;
        QTest::newRow("filled button") << "panelButtonFilled" << true << 14 << 600;
        QTest::newRow("tab") << "sideTab" << true << 13 << 800;
        QTest::newRow("client") << "sideDetailsClient" << true << 20 << 900;
        QTest::newRow("segments header") << "sideSegmentsHeader" << true << 14 << 800;
    }
    // Applies no theme of its own and runs under whichever one is current. The expected size comes
    // from sidePanelPixelSize(), so the test checks that the sheet and that function agree, not
    // what the scale is.
    void sidePanelTypeFollowsItsDensity() {
        QFETCH(QString, role);
        QFETCH(bool, button);
        QFETCH(int, size);
        QFETCH(int, weight);
        QWidget page;
        auto *layout = new QVBoxLayout(&page);
        // A new widget is made for each density, so neither check can be met by a font left over
        // from the other one.
        for (const bool dense : {true, false}) {
            // A QPushButton pointer and a QLabel pointer have no common type for the conditional.
            // Casting one side to QWidget lets the other convert by itself.
            QWidget *w = button ? static_cast<QWidget *>(new QPushButton(QStringLiteral("Potvrdi")))
                                : new QLabel(QStringLiteral("Rezervacije"));
            layout->addWidget(w);
            // The density goes on before the role. The font depends on both, and it is read
            // straight after setRole(), so the density must be known by then.
            w->setProperty("zdDensity", dense ? QStringLiteral("dense") : QStringLiteral("roomy"));
            platform::setRole(w, role);
            QCOMPARE(w->font().pixelSize(), platform::sidePanelPixelSize(size, dense));
            QCOMPARE(w->font().weight(), weight);
        }
        // Strictly smaller, for the smallest size of 11 too, where rounding to whole pixels could
        // otherwise make the two densities look the same.
        QVERIFY(platform::sidePanelPixelSize(size, true) < platform::sidePanelPixelSize(size, false));
    }

    // A label's colour by tone (a token's name) combines with any type role and follows a switch.
    void tonesColourLabelsAndFollowTheTheme_data() {
        // The tone is the name of a token and also serves as the name of the row, so a failure
        // names the colour at fault.
        QTest::addColumn<QString>("tone");
        for (const char *tone : {"sheetText", "sheetMuted", "primary", "negative", "onBadge", "danger", "onSurface",
                                 "onSurfaceVariant", "error"})
            QTest::newRow(tone) << QString::fromLatin1(tone);
    }
    // Splits the look in two: size and weight must come from the role, the colour from the zdTone
    // property. Neither may disturb the other, before or after a switch.
    void tonesColourLabelsAndFollowTheTheme() {
        QFETCH(QString, tone);
        const ThemeTokens light = ThemeTokens::fromSeed(QColor(0xFF9800), Brightness::Light);
        const ThemeTokens dark = ThemeTokens::fromSeed(QColor(0xFF9800), Brightness::Dark);
        const auto backToDefault = qScopeGuard(
            [] { platform::applyTheme(ThemeTokens::fromSeed(ThemeTokens::defaultSeed(), Brightness::Light)); });
        platform::applyTheme(light);
        QWidget page;
        auto *layout = new QVBoxLayout(&page);
        auto *label = new QLabel(QStringLiteral("Radno vrijeme"));
        layout->addWidget(label);
        label->setProperty("zdTone", tone);
        // noteBold sets no colour of its own, as its row in the role table shows, so the tone has
        // nothing to compete with. It is set after the tone, so both are in place when the label
        // is styled.
        platform::setRole(label, QStringLiteral("noteBold"));
        QCOMPARE(label->font().pixelSize(), light.notePixelSize);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // The first pass applies the light theme a second time: applying the same tokens again
        // must leave the label's look as it was.
        for (const ThemeTokens *t : {&light, &dark}) {
            platform::applyTheme(*t);
            const QColor wanted(t->fill(QLatin1Char('{') + tone + QLatin1Char('}')));
            QCOMPARE(label->palette().color(QPalette::WindowText).rgb(), wanted.rgb());
            QCOMPARE(label->font().weight(), 700);
        }
    }

    // A plain label takes its type by role and its colour by tone from the application sheet, both
    // again after a switch; a colour of its own given through the palette holds over a role's type.
    void plainLabelsTakeTheirLookFromTheSheet() {
        // Compares three labels on one page: one with role and tone, one with a role that brings
        // its own colour, and one with a role plus a fixed colour. After a switch the first two
        // must change with the theme and the third must keep its colour.
        const ThemeTokens light = ThemeTokens::fromSeed(QColor(0xFF9800), Brightness::Light);
        const ThemeTokens dark = ThemeTokens::fromSeed(QColor(0xFF9800), Brightness::Dark);
        const auto backToDefault = qScopeGuard(
            [] { platform::applyTheme(ThemeTokens::fromSeed(ThemeTokens::defaultSeed(), Brightness::Light)); });
        platform::applyTheme(light);
        QWidget page;
        auto *layout = new QVBoxLayout(&page);
        // The text contains markup on purpose. A QLabel left to detect the format would take it
        // for rich text and show a bold name; the check for Qt::PlainText below makes sure that
        // the tags are shown as typed, which matters for names that users enter.
        QLabel *title = platform::plainLabel(QStringLiteral("<b>Ana</b>"), QStringLiteral("title"),
                                             QStringLiteral("figureHeading"), QStringLiteral("onSurface"));
        // The empty second argument leaves the label without an object name. No tone is given
        // either, because this role already names its colour, sheetMuted.
        QLabel *muted = platform::plainLabel(QStringLiteral("Danas"), {}, QStringLiteral("sheetMutedSmall"));
        const QColor own(0xEF6C00);
        // The role chosen here sets size and weight but no colour. The tint can therefore hold
        // while the font still follows the sheet.
        QLabel *figure =
            platform::tintLabel(platform::plainLabel(QStringLiteral("3"), {}, QStringLiteral("figureHeading")), own);
        for (QLabel *l : {title, muted, figure}) layout->addWidget(l);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCOMPARE(title->textFormat(), Qt::PlainText);
        QCOMPARE(title->objectName(), QStringLiteral("title"));
        // Sizes and colours are read from the token set just applied, so the checks hold even if
        // the two sets were to differ in size.
        for (const ThemeTokens *t : {&light, &dark}) {
            platform::applyTheme(*t);
            QCOMPARE(title->font().pixelSize(), t->figurePixelSize);
            QCOMPARE(title->font().weight(), 900);
            QCOMPARE(title->palette().color(QPalette::WindowText).rgb(), t->onSurface.rgb());
            QCOMPARE(muted->font().pixelSize(), t->smallPixelSize);
            QCOMPARE(muted->palette().color(QPalette::WindowText).rgb(), t->sheetMuted.rgb());
            QCOMPARE(figure->font().pixelSize(), t->figurePixelSize);
            QCOMPARE(figure->palette().color(QPalette::WindowText).rgb(), own.rgb());
        }
        // Guards the checks above against passing for nothing. If the light and dark sheetMuted
        // were equal, a label that never followed the switch would go unnoticed.
        QVERIFY(light.sheetMuted.rgb() != dark.sheetMuted.rgb());
    }

    // A reservation's status pill takes its status's colour by tone, again after a switch.
    void statusPillsTakeTheirStatusColour_data() {
        // Covers two pill roles and two statuses, one with an opaque and one with a translucent
        // colour, so that a lost alpha would show.
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("tone");
        QTest::newRow("details, confirmed") << "detailsStatusPill"
                                            << "statusConfirmed";
        QTest::newRow("overview, blocked (translucent)") << "overviewStatusPill"
                                                         << "statusBlocked";
    }
    // Unlike the label tests above, the role is set again after each applyTheme(), and the page is
    // never shown. The colour and the font must be right as soon as setRole() returns.
    void statusPillsTakeTheirStatusColour() {
        QFETCH(QString, role);
        QFETCH(QString, tone);
        const auto backToDefault = qScopeGuard(
            [] { platform::applyTheme(ThemeTokens::fromSeed(ThemeTokens::defaultSeed(), Brightness::Light)); });
        QWidget page;
        auto *layout = new QVBoxLayout(&page);
        auto *pill = new QLabel(QStringLiteral("POTVRĐENA"));
        layout->addWidget(pill);
        pill->setProperty("zdTone", tone);
        for (const Brightness b : {Brightness::Light, Brightness::Dark}) {
            const ThemeTokens t = ThemeTokens::fromSeed(QColor(0xFF9800), b);
            platform::applyTheme(t);
            platform::setRole(pill, role);
            // Chooses between just two tokens: whatever is not statusConfirmed is compared with
            // statusBlocked. A row with another tone needs its own case here.
            const QColor wanted = tone == QLatin1String("statusConfirmed") ? t.statusConfirmed : t.statusBlocked;
            // rgba() includes the alpha, which the translucent status needs. It must match exactly
            // here, without the one step of tolerance that the role test allows.
            QCOMPARE(pill->palette().color(QPalette::WindowText).rgba(), wanted.rgba());
            QCOMPARE(pill->font().pixelSize(), t.captionPixelSize);
            QCOMPARE(pill->font().weight(), 800);
        }
    }

    // A scroll area given the clear look shows its parent's ground through its content, also
    // when the content was polished before the role was set.
    void clearScrollAreaShowsItsParentsGround() {
        // The order of the steps is what matters here: the content is put into the scroll area and
        // polished first, and the role comes after that. Setting the role must therefore reach
        // back to a child that has already been styled.
        QWidget page;
        page.resize(200, 160);
        auto *layout = new QVBoxLayout(&page);
        auto *scroll = new QScrollArea;
        auto *content = new QWidget;
        scroll->setWidgetResizable(true);
        scroll->setWidget(content);  // shows, and so polishes, the content
        layout->addWidget(scroll);
        // Checks the starting point and not the result. Should the content no longer be polished
        // at this stage, the test would pass without covering the case it is written for.
        QVERIFY(content->testAttribute(Qt::WA_WState_Polished));
        // The content has a visible ground of its own to begin with, so the zero alpha at the end
        // can be put down to the role.
        QVERIFY(content->palette().color(content->backgroundRole()).alpha() > 0);
        platform::setRole(scroll, QStringLiteral("clear"));
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // QScrollArea::setWidget() makes its content fill its background. The parent can thus show
        // through only if the colour used for that filling is fully transparent.
        QCOMPARE(content->palette().color(content->backgroundRole()).alpha(), 0);
    }

    // A hairline frame by role (alone or on the card colour): drawn in the theme's hairline colour
    // (again after a switch), with square corners or those of its kind.
    void outlinedFramesByRole_data() {
        // Rows give a role and the token of its corner radius. The line colour is not a column
        // because it is the same outlineVariant for every role listed.
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("radius");  // a token's name, "" = square corners
        QTest::newRow("outlined") << "outlined"
                                  << "";
        QTest::newRow("outlinedPanel") << "outlinedPanel"
                                       << "panelRadius";
        QTest::newRow("outlinedBlock") << "outlinedBlock"
                                       << "blockRadius";
        QTest::newRow("outlinedPane") << "outlinedPane"
                                      << "paneRadius";
        QTest::newRow("outlinedCardPanel") << "outlinedCardPanel"
                                           << "panelRadius";
        QTest::newRow("outlinedCardBlock") << "outlinedCardBlock"
                                           << "blockRadius";
        QTest::newRow("outlinedCardPane") << "outlinedCardPane"
                                          << "paneRadius";
        QTest::newRow("outlinedSurfaceBlock") << "outlinedSurfaceBlock"
                                              << "blockRadius";
        QTest::newRow("outlinedSurfacePane") << "outlinedSurfacePane"
                                             << "paneRadius";
        QTest::newRow("outlinedFieldPanel") << "outlinedFieldPanel"
                                            << "panelRadius";
        QTest::newRow("outlinedFieldBlock") << "outlinedFieldBlock"
                                            << "blockRadius";
        QTest::newRow("outlinedLowPanel") << "outlinedLowPanel"
                                          << "panelRadius";
        QTest::newRow("outlinedGroundBlock") << "outlinedGroundBlock"
                                             << "blockRadius";
        QTest::newRow("outlinedGroundPanel") << "outlinedGroundPanel"
                                             << "panelRadius";
        // The two chips have radius tokens of their own, apart from the panel, block and pane
        // radii used by the rows above.
        QTest::newRow("galleryChip") << "galleryChip"
                                     << "categoryChipRadius";
        QTest::newRow("floorplansChip") << "floorplansChip"
                                        << "tagRadius";
    }
    // Draws each frame alone at a fixed size and samples single pixels on its edge. The ground
    // inside the frame is not sampled, so roles that differ just in their ground get the same
    // checks.
    void outlinedFramesByRole() {
        QFETCH(QString, role);
        QFETCH(QString, radius);
        const ThemeTokens light = ThemeTokens::fromSeed(QColor(0xFF9800), Brightness::Light);
        const ThemeTokens dark = ThemeTokens::fromSeed(QColor(0xFF9800), Brightness::Dark);
        const auto backToDefault = qScopeGuard(
            [] { platform::applyTheme(ThemeTokens::fromSeed(ThemeTokens::defaultSeed(), Brightness::Light)); });
        // A radius below 4 might still paint the corner pixel in the line colour, and the corner
        // check would then say little. The same line catches a misspelt token, whose text converts
        // to 0.
        QVERIFY(radius.isEmpty() || light.fill(QLatin1Char('{') + radius + QLatin1Char('}')).toInt() >= 4);
        platform::applyTheme(light);
        QWidget page;
        auto *layout = new QVBoxLayout(&page);
        auto *frame = new QFrame;
        // The size fixes the points sampled below: with 120 by 60, x 60 and y 30 are halfway along
        // the edges, well away from the corners. Change them together.
        frame->setFixedSize(120, 60);
        layout->addWidget(frame);
        platform::setRole(frame, role);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        for (const ThemeTokens *t : {&light, &dark}) {
            platform::applyTheme(*t);
            const QImage picture = frame->grab().toImage();
            // The left and the top edge are each read at their middle, where the line is straight
            // whatever the radius. The corner pixel after them must have the line colour exactly
            // when the row names no radius, so the check fails both for a square corner that
            // should be round and for a round one that should be square.
            QCOMPARE(picture.pixelColor(0, 30).rgb(), t->outlineVariant.rgb());
            QCOMPARE(picture.pixelColor(60, 0).rgb(), t->outlineVariant.rgb());
            // A rounded corner leaves its outermost pixel to the ground.
            QCOMPARE(picture.pixelColor(0, 0).rgb() == t->outlineVariant.rgb(), radius.isEmpty());
        }
    }

    // A button look that stands in for a screen's own sheet keeps its ground and text colour when
    // it is disabled: the application's rules for that state must not reach it.
    void buttonLooksHoldInEveryState_data() {
        // The columns give the look, the chosen and enabled state, and the two colours to be seen.
        // A ground with a slash is translucent and must be mixed with the page colour before it is
        // compared; the text is looked up as a plain token.
        QTest::addColumn<QString>("variant");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QString>("state");   // "" or "disabled"
        QTest::addColumn<QString>("ground");  // a token (with an opacity over the page), "" = the page's
        QTest::addColumn<QString>("text");    // a token
        QTest::newRow("quiet disabled") << "quiet" << false << "disabled"
                                        << ""
                                        << "onSurface";
        QTest::newRow("deleting menu row") << "menuRowDanger" << false << ""
                                           << ""
                                           << "error";
        QTest::newRow("deleting menu row disabled") << "menuRowDanger" << false << "disabled"
                                                    << ""
                                                    << "error";
        // Here the disabled text is expected in the outline's colour, while the deleting menu row
        // keeps its error colour. What must hold is the look's own rule for the state, which may
        // itself differ from its enabled look.
        QTest::newRow("deleting outlined disabled") << "dangerOutlined" << false << "disabled"
                                                    << ""
                                                    << "outlineVariant";
        // The next rows show one variant in three conditions. A chosen chip has a tinted ground,
        // keeps it when disabled, and a chip that is not chosen shows the page instead; the text
        // stays primary throughout.
        QTest::newRow("chosen chip") << "outlined" << true << ""
                                     << "primary/0.14"
                                     << "primary";
        QTest::newRow("chosen chip disabled") << "outlined" << true << "disabled"
                                              << "primary/0.14"
                                              << "primary";
        QTest::newRow("chip not chosen") << "outlined" << false << ""
                                         << ""
                                         << "primary";
        QTest::newRow("month chosen") << "reportsMonth" << true << ""
                                      << "reportsOrange/0.149"
                                      << "reportsHomeText";
        QTest::newRow("month not chosen") << "reportsMonth" << false << ""
                                          << "reportsHomeRaised"
                                          << "reportsHomeText";
        QTest::newRow("period confirmed") << "reportsConfirm" << false << ""
                                          << "reportsOrange"
                                          << "onAccent";
        QTest::newRow("working hours accent") << "terminAccent" << false << ""
                                              << "primary"
                                              << "onAccent";
        // Only the ground is faded when this look is disabled: primary at 0.4 over the page, while
        // the text must still appear in the full onPrimary colour.
        QTest::newRow("picture action disabled") << "picturesFilled" << false << "disabled"
                                                 << "primary/0.4"
                                                 << "onPrimary";
        QTest::newRow("client phone") << "clientsPhone" << false << ""
                                      << ""
                                      << "sheetText";
        // A prefix of five characters marks looks that are set by role. The test cuts it off, so
        // this row calls setRole() with "reserveTab"; names without it go to setButtonVariant().
        QTest::newRow("booking tab") << "role:reserveTab" << false << ""
                                     << ""
                                     << "sheetText";
        QTest::newRow("booking tab chosen") << "role:reserveTab" << true << ""
                                            << "primary/0.18"
                                            << "sheetText";
        QTest::newRow("booking mode") << "role:reserveMode" << false << ""
                                      << "sheetCardAlt"
                                      << "sheetText";
        QTest::newRow("booking mode chosen") << "role:reserveMode" << true << ""
                                             << "primary/0.18"
                                             << "sheetText";
        QTest::newRow("booking save") << "role:reserveAccent" << false << ""
                                      << "primary"
                                      << "onAccent";
        // This look does change when disabled, from primary to sheetCardAlt, and the text to
        // sheetMuted. The row makes sure that these colours come through and not the general ones
        // for disabled buttons.
        QTest::newRow("booking save disabled") << "role:reserveAccent" << false << "disabled"
                                               << "sheetCardAlt"
                                               << "sheetMuted";
        QTest::newRow("booking cancel disabled") << "role:reserveCancel" << false << "disabled"
                                                 << "sheetCard"
                                                 << "sheetText";
        QTest::newRow("gallery add disabled") << "role:galleryAdd" << false << "disabled"
                                              << "primary/0.4"
                                              << "onPrimary";
        QTest::newRow("problem kind chosen") << "role:issueCategory" << true << ""
                                             << "warning/0.12"
                                             << "warning";
        QTest::newRow("problem kind") << "role:issueCategory" << false << ""
                                      << ""
                                      << "onSurface";
        // Chosen and disabled at once: the tint of the chosen state must win over the general rule
        // for disabled buttons.
        QTest::newRow("table shape chosen disabled") << "role:tableShape" << true << "disabled"
                                                     << "primary/0.12"
                                                     << "primary";
    }
    // Builds the page anew under each brightness, puts the button into the state of the row, and
    // judges the picture: one pixel for the ground, and a search through the button's area for the
    // text colour.
    void buttonLooksHoldInEveryState() {
        QFETCH(QString, variant);
        QFETCH(bool, selected);
        QFETCH(QString, state);
        QFETCH(QString, ground);
        QFETCH(QString, text);
        const auto backToDefault = qScopeGuard(
            [] { platform::applyTheme(ThemeTokens::fromSeed(ThemeTokens::defaultSeed(), Brightness::Light)); });
        for (const Brightness brightness : {Brightness::Light, Brightness::Dark}) {
            const ThemeTokens t = ThemeTokens::fromSeed(QColor(0xFF9800), brightness);
            platform::applyTheme(t);
            // A token, or a token at an opacity laid over the page's ground.
            const auto colour = [&t](const QString &name) {
                // No name means that the button has no ground of its own, so the page's colour
                // must be seen through it.
                if (name.isEmpty()) return t.background;
                const QStringList nameAndAlpha = name.split(QLatin1Char('/'));
                const QColor c(t.fill(QLatin1Char('{') + nameAndAlpha.first() + QLatin1Char('}')));
                if (nameAndAlpha.size() == 1) return c;
                const double a = nameAndAlpha.last().toDouble();
                const QColor &under = t.background;
                // Ordinary mixing of a translucent colour over an opaque one, channel by channel.
                // With an opacity of 0.14, a channel of 100 over a page channel of 250 gives 250 *
                // 0.86 + 100 * 0.14 = 229.
                return QColor::fromRgbF(under.redF() * (1 - a) + c.redF() * a,
                                        under.greenF() * (1 - a) + c.greenF() * a,
                                        under.blueF() * (1 - a) + c.blueF() * a);
            };
            QWidget page;
            // Makes the page paint its window colour, which applyTheme() sets to the background
            // token. The mixed colours above assume exactly that ground under the button.
            page.setAutoFillBackground(true);
            auto *layout = new QVBoxLayout(&page);
            auto *button = new QPushButton(QStringLiteral("Obriši uslugu"));
            layout->addWidget(button);
            // "role:<name>": a screen's own button look given by role instead of a variant.
            if (variant.startsWith(QLatin1String("role:"))) platform::setRole(button, variant.mid(5));
            else platform::setButtonVariant(button, variant);
            platform::setButtonSelected(button, selected);
            // Any state other than "disabled" leaves the button enabled, so the empty column means
            // the normal state.
            button->setEnabled(state != QLatin1String("disabled"));
            page.resize(260, 90);
            page.show();
            QVERIFY(QTest::qWaitForWindowExposed(&page));
            // The page is grabbed and not the button, because a translucent or missing ground has
            // its final colour only where it lies over the page.
            const QImage picture = page.grab().toImage();
            // The button is a direct child of the page, so its geometry is already in the
            // coordinates of the page's picture.
            const QRect box = button->geometry();
            // Inside the frame, halfway down (clear of the rounded corners), before any text.
            const QColor seen = picture.pixelColor(box.left() + 4, box.center().y());
            const QColor wanted = colour(ground);
            // The differences of the three channels may add up to 6, two steps in each. This
            // covers the rounding in the mix above and in the painting, but not a ground from
            // another rule.
            QVERIFY2(std::abs(seen.red() - wanted.red()) + std::abs(seen.green() - wanted.green()) +
                             std::abs(seen.blue() - wanted.blue()) <=
                         6,
                     qPrintable(seen.name() + QStringLiteral(" against ") + wanted.name()));
            // One pixel is enough, since smoothed letters have few pixels in the pure text colour.
            // The tolerance is tighter than the default of 40, so a faded text colour is less
            // likely to pass for the expected one.
            QVERIFY(pixelsNear(picture.copy(box), colour(text), 24) > 0);
        }
    }

    // Besides real names, with and without an underscore, the rows try a name that no icon has and
    // an empty one. Both must be reported as unknown and draw nothing.
    void iconsAreDrawnByLigatureName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("known");
        QTest::newRow("home") << "home" << true;
        QTest::newRow("bar_chart") << "bar_chart" << true;
        QTest::newRow("calendar_month") << "calendar_month" << true;
        QTest::newRow("storefront") << "storefront" << true;
        QTest::newRow("notifications") << "notifications" << true;
        QTest::newRow("unknown name") << "surely_not_an_icon" << false;
        QTest::newRow("empty") << "" << false;
    }
    // First asks IconFont whether it knows the name, then draws the icon and counts its pixels.
    // The lookup and the drawing must agree.
    void iconsAreDrawnByLigatureName() {
        QFETCH(QString, name);
        QFETCH(bool, known);
        // Checked first and with its own message: without the font, the rows with real names would
        // fail in ways that look like wrong names.
        QVERIFY2(platform::IconFont::ensureLoaded(), "the Material icon font must be installed");
        QCOMPARE(platform::IconFont::has(name), known);

        platform::Icon icon(name, 32);
        icon.setColor(QColor(0xE5, 0x39, 0x35));
        QCOMPARE(icon.sizeHint(), QSize(32, 32));
        // The icon is rendered into a picture of exactly its own size, prefilled with white. No
        // window is shown, so the picture holds nothing but the ground and the icon.
        QImage img(32, 32, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::white);
        icon.render(&img);
        // The wider tolerance of 60 takes in slightly smoothed edges, yet stays far from the white
        // ground, whose channels differ from this red by 426 in total. A known icon needs more
        // than 32 * 32 / 8 = 128 such pixels, and an unknown one must have none.
        const int red = pixelsNear(img, QColor(0xE5, 0x39, 0x35), 60);
        // A real icon covers a good part of its box in one solid shape; the letters of an
        // unknown name would be thin strokes, and are not drawn at all.
        if (known) QVERIFY2(red > 32 * 32 / 8, qPrintable(QString::number(red)));
        else QCOMPARE(red, 0);
    }

    void demoPageInLightAndDark() {
        // The look, for a reviewer's eye: demo_light.png and demo_dark.png in the test output.
        for (Brightness b : {Brightness::Light, Brightness::Dark}) {
            // The helper returns the path of the saved picture; an empty path means that saving
            // failed and ends the test.
            const QString path = testsupport::saveDemoPictures(b);
            QVERIFY2(!path.isEmpty(), "the demo picture could not be saved");
            // Loads the file again instead of relying on the path. A file that cannot be read
            // gives a null image of width 0, so this fails for a missing or broken picture as well
            // as for one that is too narrow.
            QVERIFY(QImage(path).width() >= 1000);
        }
        // Puts the default light theme back after both pictures, so that whatever runs next in
        // this process starts from it.
        platform::applyTheme(ThemeTokens::fromSeed(ThemeTokens::defaultSeed(), Brightness::Light));
    }
};

// The moc output is included after this line because the Q_OBJECT class is defined in a source
// file and not in a header. Without it the class's meta-object, through which QTest finds the
// slots, would be undefined when linking.
ZD_REGISTER_TEST(TstTheme)
#include "tst_theme.moc"
