/*
 * Checks that the chosen look is stored and found again, that the applied style paints the token
 * colours, and that status colours stay readable in both looks. Every test starts with a fresh
 * settings folder, and a new ThemeManager takes its first look from the store, so building another
 * one stands in for a restart. The painting test applies a look, shows a sample page in a window
 * and compares single pixels with the tokens of that look. The last test replaces the store with
 * one that throws on writing, to see what state the manager is left in.
 */
#include "core/theme/app_theme.h"
#include "core/theme/apply_app_theme.h"
#include "core/theme/theme_manager.h"
#include "platform/desktop/settings_store.h"
#include "platform/ui/tonal_palette.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <stdexcept>

using namespace core;

namespace {

// A settings store whose disk is gone: every write fails.
class FailingStore : public platform::FileSettingsStore {
public:
    using FileSettingsStore::FileSettingsStore;
    // Only this write is overridden. Reading still goes to the file store, so a ThemeManager can
    // start normally and fail later, when it saves.
    void setBool(const QString &, bool) override { throw std::runtime_error("disk full"); }
};

// A small page with one widget for each colour under test. The page owns the rest through Qt
// parenting, so the raw pointers are valid as long as the SampleCard lives.
struct SampleCard {
    QWidget page;
    QFrame *card = nullptr;
    QLineEdit *input = nullptr;
    QPushButton *button = nullptr;
    QFrame *divider = nullptr;

    SampleCard() {
        page.setObjectName("samplePage");
        // The margins leave bare strips to sample: 24 pixels of page around the card and 20 pixels
        // of card around its contents. The button is left with about 440 - 48 - 40 = 352 pixels of
        // width.
        page.resize(440, 300);
        auto *outer = new QVBoxLayout(&page);
        outer->setContentsMargins(24, 24, 24, 24);
        card = new QFrame;
        card->setObjectName("sampleCard");
        card->setProperty("zdRole", "card");
        outer->addWidget(card);
        auto *layout = new QVBoxLayout(card);
        layout->setContentsMargins(20, 20, 20, 20);
        auto *title = new QLabel(QStringLiteral("Salon Ružica"));
        title->setProperty("zdRole", "title");
        auto *subtitle = new QLabel(QStringLiteral("Ferhadija 12, Sarajevo"));
        subtitle->setProperty("zdRole", "subtitle");
        divider = new QFrame;
        divider->setProperty("zdRole", "divider");
        input = new QLineEdit;
        input->setObjectName("sampleInput");
        input->setPlaceholderText(QStringLiteral("Ime klijenta"));
        button = new QPushButton(QStringLiteral("Sačuvaj"));
        button->setObjectName("sampleButton");
        // Adding a widget to the layout makes the card its parent, and the list order is the order
        // from top to bottom.
        for (QWidget *w : std::initializer_list<QWidget *>{title, subtitle, divider, input, button})
            layout->addWidget(w);
    }
};

// Reads the colour at a point given in the widget's own coordinates. The image must be a grab of
// the whole window, and its pixels are device pixels: at a ratio of 2 the window point (4, 4) is
// read at (8, 8).
QRgb pixelAt(const QImage &image, const QWidget *w, QPoint local) {
    const QPoint p = w->mapTo(w->window(), local) * image.devicePixelRatio();
    return image.pixel(p);
}

}  // namespace

class TstCoreTheme : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;

private slots:
    // Runs before each test function and each data row. Replacing m_dir deletes the previous
    // folder, so a look saved by one test is not found by the next.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        platform::SettingsStore::useFolder(m_dir->path());
    }

    void firstStartIsDarkAndToggleIsKept() {
        ThemeManager theme;
        QVERIFY(theme.isDark());
        QSignalSpy changed(&theme, &ThemeManager::changed);
        theme.toggleTheme();
        QVERIFY(!theme.isDark());
        QCOMPARE(changed.size(), 1);
        // The optional tells a stored false from a key that was never written, so this proves that
        // the light choice was saved.
        QCOMPARE(platform::SettingsStore::instance().getBool("owner_dark_mode"), std::optional<bool>(false));

        // The first look is dark when nothing is stored, so a light start here can only come from
        // the saved value.
        ThemeManager nextRun;
        QVERIFY(!nextRun.isDark());
        nextRun.setDark(true);
        ThemeManager third;
        QVERIFY(third.isDark());
    }

    // The rows come from a shared helper and have to supply the bool column "dark" that the test
    // fetches.
    void themedSampleCard_data() { testsupport::addLookRows(); }
    void themedSampleCard() {
        QFETCH(bool, dark);
        // Applying a look also changes the current tokens, which are shared by the whole process,
        // so this has to come before the comparison below.
        applyAppTheme(dark);
        const platform::ThemeTokens tokens = AppTheme::forDark(dark);
        QCOMPARE(platform::ThemeTokens::current().background, tokens.background);

        SampleCard sample;
        sample.page.show();
        // The sampled points are worked out from widget sizes, which the layout settles when the
        // page is shown.
        QVERIFY(QTest::qWaitForWindowExposed(&sample.page));
        const QImage image = sample.page.grab().toImage();
        // The look is part of the file name, so the dark and the light picture do not overwrite
        // each other.
        const QString file =
            QDir(testsupport::outputDir()).filePath(QStringLiteral("app_theme_%1.png").arg(dark ? "dark" : "light"));
        QVERIFY(image.save(file));

        QCOMPARE(pixelAt(image, &sample.page, {4, 4}), tokens.background.rgba());
        // Eight pixels in from the left lies within the card's 20 pixel margin, so no child widget
        // covers the point.
        QCOMPARE(pixelAt(image, sample.card, {8, sample.card->height() / 2}), tokens.cardColor.rgba());
        // Four pixels in at half height keeps clear of the corners and of the label in the middle.
        QCOMPARE(pixelAt(image, sample.button, {4, sample.button->height() / 2}), AppTheme::accent().rgba());
        // The placeholder text starts at the left, so the fill is read near the right end.
        QCOMPARE(pixelAt(image, sample.input, {sample.input->width() - 24, sample.input->height() / 2}),
                 tokens.inputFill.rgba());
        // Row 0 exists however thin the divider is.
        QCOMPARE(pixelAt(image, sample.divider, {sample.divider->width() / 2, 0}), tokens.divider.rgba());
        // The two looks differ where the table says.
        QVERIFY(AppTheme::dark().background != AppTheme::light().background);
    }

    void stateAndStatusColoursReadInTheDarkAsInTheLight() {
        // A status pill's text and a state's mark sit on the page or a card: in the dark look each
        // must stand out at least as well as in the light one (the blocked status was near-black
        // on the dark page).
        using Role = QColor platform::ThemeTokens::*;
        // Pointers to members let one list read the same role from the light and from the dark
        // tokens.
        const std::pair<const char *, Role> roles[] = {{"success", &platform::ThemeTokens::success},
                                                       {"warning", &platform::ThemeTokens::warning},
                                                       {"error", &platform::ThemeTokens::error},
                                                       {"confirmed", &platform::ThemeTokens::statusConfirmed},
                                                       {"pending", &platform::ThemeTokens::statusPending},
                                                       {"blocked", &platform::ThemeTokens::statusBlocked},
                                                       {"done", &platform::ThemeTokens::statusDone},
                                                       {"no-show", &platform::ThemeTokens::statusNoShow},
                                                       {"cancelled", &platform::ThemeTokens::statusCancelled}};
        const platform::ThemeTokens light = AppTheme::light();
        const platform::ThemeTokens dark = AppTheme::dark();
        // A token may be translucent, so it is first blended over the surface below it. For one
        // channel, 1.0 at alpha 0.5 over 0.2 gives 0.2 + 0.8 * 0.5 = 0.6. The contrast is then
        // taken between two opaque colours.
        auto contrastOn = [](QColor colour, const QColor &under) {
            colour = QColor::fromRgbF(under.redF() + (colour.redF() - under.redF()) * colour.alphaF(),
                                      under.greenF() + (colour.greenF() - under.greenF()) * colour.alphaF(),
                                      under.blueF() + (colour.blueF() - under.blueF()) * colour.alphaF());
            return platform::TonalPalette::contrast(colour, under);
        };
        for (const auto &[name, role] : roles)
            for (auto under : {&platform::ThemeTokens::background, &platform::ThemeTokens::cardColor}) {
                const double inLight = contrastOn(light.*role, light.*under);
                const double inDark = contrastOn(dark.*role, dark.*under);
                // The dark look has to reach the light look's contrast, but never more than 3.0.
                // With 2.4 in the light, 2.4 is enough in the dark; with 5.0 in the light, 3.0 is
                // enough.
                QVERIFY2(inDark >= std::min(3.0, inLight),
                         qPrintable(QStringLiteral("%1: %2 in the dark, %3 in the light")
                                        .arg(QLatin1String(name))
                                        .arg(inDark)
                                        .arg(inLight)));
            }
        for (const platform::ThemeTokens &t : {light, dark})
            QVERIFY(platform::TonalPalette::contrast(t.onAccent, t.primary) >= 4.5);
    }

    // When saving throws, the manager already holds the new look and keeps it, the exception
    // passes through setDark, and changed is not emitted.
    void failedWriteKeepsTheValueAndReachesTheCaller() {
        // Nothing is stored in the fresh folder, so the manager starts dark and setDark(false) is
        // a real change that has to be written.
        platform::SettingsStore::setInstance(std::make_unique<FailingStore>(m_dir->filePath("settings.ini")));
        ThemeManager theme;
        QSignalSpy changed(&theme, &ThemeManager::changed);
        // Keeps the exception beyond the catch block, so the checks run after it. Any type of
        // exception is accepted.
        std::exception_ptr failure;
        try {
            theme.setDark(false);
        } catch (...) {
            failure = std::current_exception();
        }
        QVERIFY(failure);
        QVERIFY(!theme.isDark());
        QCOMPARE(changed.size(), 0);
    }
};

ZD_REGISTER_TEST(TstCoreTheme)
#include "tst_core_theme.moc"
