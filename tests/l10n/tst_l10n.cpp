/*
 * Checks which language a locale leads to and which text that language yields. The table-driven
 * tests pair a data slot with a test slot of the same name, and Qt Test runs the latter once per
 * row. Direct lookup and resolution of a preference list are tested separately because they treat
 * Serbian differently; resolution feeds its result back into lookup, so the two must agree on
 * every locale that resolution returns.
 */
#include "l10n/app_localizations.h"
#include "shared/base/app_error.h"
#include "support/test_main.h"

#include <QtTest/QTest>

using namespace base;
using namespace l10n;
using Language = AppLocalizations::Language;

// Qt Test keeps table cells by meta type, so the enum needs one to serve as a column. The macro
// must stand at global scope, hence the fully qualified name.
Q_DECLARE_METATYPE(l10n::AppLocalizations::Language)

class TstL10n : public QObject {
    Q_OBJECT
private slots:
    void lookup_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<Language>("language");
        // Script, not country, separates the two Serbian variants: Latin gives SrLatn, while plain
        // "sr" and Cyrillic with Montenegro both give Sr.
        QTest::newRow("sr with Latn script")
            << QLocale(QLocale::Serbian, QLocale::LatinScript, QLocale::Serbia) << Language::SrLatn;
        QTest::newRow("sr alone") << QLocale("sr") << Language::Sr;
        QTest::newRow("sr Cyrillic") << QLocale(QLocale::Serbian, QLocale::CyrillicScript, QLocale::Montenegro)
                                     << Language::Sr;
        QTest::newRow("bs") << QLocale("bs") << Language::Bs;
        QTest::newRow("en") << QLocale("en") << Language::En;
        QTest::newRow("en with a country") << QLocale("en_GB") << Language::En;
        QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << Language::En;
    }
    void lookup() {
        QFETCH(QLocale, locale);
        QFETCH(Language, language);
        const auto l10n = lookupAppLocalizations(locale);
        // Stops the row on a null result before the next line dereferences it.
        QVERIFY(l10n);
        QCOMPARE(l10n->language(), language);
        QVERIFY(detail::AppLocalizationsDelegate().isSupported(locale));
    }

    void unsupportedLocaleFails() {
        QVERIFY(!detail::AppLocalizationsDelegate().isSupported(QLocale("de")));
        try {
            lookupAppLocalizations(QLocale("de_DE"));
            QFAIL("an unsupported locale must fail");
        } catch (const AppError &e) {
            // Only the start of the message is compared, so its ending may change, but the locale
            // must appear as "de_DE", country included.
            QVERIFY(e.message().startsWith("AppLocalizations.delegate failed to load unsupported locale \"de_DE\""));
        }
    }

    void resolution_data() {
        QTest::addColumn<QList<QLocale>>("preferred");
        QTest::addColumn<Language>("language");
        QTest::newRow("German system shows Bosnian") << QList<QLocale>{QLocale("de_DE")} << Language::Bs;
        QTest::newRow("C locale shows Bosnian") << QList<QLocale>{QLocale::c()} << Language::Bs;
        QTest::newRow("nothing shows Bosnian") << QList<QLocale>{} << Language::Bs;
        // Lookup alone turns plain "sr" into Sr, so resolution has to return a different locale
        // for "sr_RS" to end at SrLatn.
        QTest::newRow("any Serbian is Latin") << QList<QLocale>{QLocale("sr_RS")} << Language::SrLatn;
        QTest::newRow("Serbian Cyrillic is Latin too")
            << QList<QLocale>{QLocale(QLocale::Serbian, QLocale::CyrillicScript, QLocale::Serbia)} << Language::SrLatn;
        // Order of preference decides: "de" is skipped as unsupported, "en_US" matches as English,
        // and "bs" is never chosen although it is supported too.
        QTest::newRow("English with a country") << QList<QLocale>{QLocale("en_AU")} << Language::En;
        QTest::newRow("first supported of the list")
            << QList<QLocale>{QLocale("de"), QLocale("en_US"), QLocale("bs")} << Language::En;
        QTest::newRow("Bosnian") << QList<QLocale>{QLocale("bs_BA")} << Language::Bs;
    }
    void resolution() {
        QFETCH(QList<QLocale>, preferred);
        QFETCH(Language, language);
        const QLocale resolved = resolveAppLocale(preferred);
        QCOMPARE(lookupAppLocalizations(resolved)->language(), language);
    }

    void textsPerLanguage() {
        // Serbian and Bosnian differ here on purpose: Latin Serbian must fall back to "Cijena",
        // and a fallback to "Cena" would fail the test.
        const AppLocalizations::Texts t{.bs = "Cijena", .en = "Price", .sr = "Cena", .srLatn = ""};
        QCOMPARE(AppLocalizationsBs().text(t), QStringLiteral("Cijena"));
        QCOMPARE(AppLocalizationsEn().text(t), QStringLiteral("Price"));
        QCOMPARE(AppLocalizationsSr().text(t), QStringLiteral("Cena"));
        QCOMPARE(AppLocalizationsSrLatn().text(t), QStringLiteral("Cijena"));  // no text of its own
        QCOMPARE(AppLocalizationsSr().text("Sačuvaj", "Save"), QStringLiteral("Sačuvaj"));
        QCOMPARE(AppLocalizationsEn().text("Sačuvaj", "Save"), QStringLiteral("Save"));
        QCOMPARE(AppLocalizationsEn().text("Prodaja", ""), QStringLiteral("Prodaja"));  // Bosnian only
    }
};

ZD_REGISTER_TEST(TstL10n)
#include "tst_l10n.moc"
