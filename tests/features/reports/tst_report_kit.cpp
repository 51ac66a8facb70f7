// The report pages' shared pieces without a screen: the palettes by brightness, the day and
// amount texts, and the lenient readers of the function's answers.
#include "features/reports/report_format.h"
#include "features/reports/report_values.h"
#include "features/reports/reports_simple_ui.h"
#include "support/test_main.h"

#include <QtTest/QTest>

#include <limits>

using namespace reports;

namespace {

// Makes a variant that holds a 64-bit integer. A bare literal would be stored as int, a different
// type from the LongLong that the tests on number kinds compare with.
QVariant i64(qint64 v) { return QVariant::fromValue<qint64>(v); }

}  // namespace

// Plain functions are tested here with values in and values out. Where several functions share a
// table, a text column named kind picks the one to call, and the last branch takes the remaining
// kind.
class TestReportKit : public QObject {
    Q_OBJECT
private slots:
    void palettesFollowBrightness() {
        // Both themes come from the same seed, so a difference between the palettes is due to the
        // brightness.
        const auto light =
            platform::ThemeTokens::fromSeed(platform::ThemeTokens::defaultSeed(), platform::Brightness::Light);
        const auto dark =
            platform::ThemeTokens::fromSeed(platform::ThemeTokens::defaultSeed(), platform::Brightness::Dark);
        QCOMPARE(ReportsSimpleUi::of(dark).surface, QColor::fromRgba(0xFF171D25));
        QCOMPARE(ReportsSimpleUi::of(light).surface, QColor::fromRgba(0xFFFFFFFF));
        // The accent and the text follow the theme's own colours, while the surface is a fixed
        // colour for each brightness.
        QCOMPARE(ReportsSimpleUi::of(dark).accent, dark.primary);
        QCOMPARE(ReportsSimpleUi::of(light).text, light.onSurface);
        QCOMPARE(detail::ReportsUi::of(dark).border, QColor::fromRgba(0x0FFFFFFF));
        QCOMPARE(detail::ReportsUi::of(light).accentTint.alpha(), 0x26);

        // A theme without a body text colour: the palette's own.
        platform::ThemeTokens bare;
        // Before the brightness is changed, the bare theme gets the dark text meant for a light
        // page; the same theme set to dark gets the light one.
        QCOMPARE(ReportsSimpleUi::of(bare).text, QColor::fromRgba(0xFF11131A));
        bare.brightness = platform::Brightness::Dark;
        QCOMPARE(ReportsSimpleUi::of(bare).text, QColor::fromRgba(0xFFF5F7FA));
    }

    void dayTexts_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("short") << "short"
                               << "2025-03-07"
                               << "07.03.25";
        // The short form needs exactly three parts; with fewer or more the text comes back
        // unchanged.
        QTest::newRow("short two parts") << "short"
                                         << "2025-3"
                                         << "2025-3";
        QTest::newRow("short empty") << "short"
                                     << ""
                                     << "";
        // The year is too short to give two digits, so the whole text is left alone. The yearEnd
        // kind takes what there is and gives 07.03.5.
        QTest::newRow("short one-char year") << "short"
                                             << "5-03-07"
                                             << "5-03-07";
        QTest::newRow("short four parts") << "short"
                                          << "2025-03-07-x"
                                          << "2025-03-07-x";
        QTest::newRow("year end") << "yearEnd"
                                  << "2025-03-07"
                                  << "07.03.25";
        QTest::newRow("year end one char") << "yearEnd"
                                           << "5-03-07"
                                           << "07.03.5";
        // Uses the first three parts and ignores the rest, where the short kind refuses a text
        // with four.
        QTest::newRow("first three") << "firstThree"
                                     << "2025-03-07-x"
                                     << "07.03.25";
        QTest::newRow("first three short") << "firstThree"
                                           << "2025-03"
                                           << "2025-03";
        QTest::newRow("dotted") << "dotted"
                                << "2025-03-07"
                                << "07.03.2025.";
        QTest::newRow("dotted other") << "dotted"
                                      << "x"
                                      << "x";
        QTest::newRow("reversed") << "reversed"
                                  << "2025-03-07"
                                  << "07.03.2025";
        // Turns round however many parts there are, so a month without a day works as well.
        QTest::newRow("reversed two") << "reversed"
                                      << "2025-03"
                                      << "03.2025";
        QTest::newRow("month") << "ym"
                               << "2025-03"
                               << "03.25";
        // A month text must have exactly two parts, so a full date passes through unchanged.
        QTest::newRow("month three parts") << "ym"
                                           << "2025-03-01"
                                           << "2025-03-01";
    }
    void dayTexts() {
        QFETCH(QString, kind);
        QFETCH(QString, in);
        QFETCH(QString, out);
        QString got;
        if (kind == "short") got = fmtYmdShort(in);
        else if (kind == "yearEnd") got = fmtYmdShortFromYearEnd(in);
        else if (kind == "firstThree") got = fmtYmdShortFirstThree(in);
        else if (kind == "dotted") got = fmtYmdDotted(in);
        else if (kind == "reversed") got = fmtYmdReversed(in);
        else got = fmtYm(in);
        QCOMPARE(got, out);
    }

    void dates() {
        QCOMPARE(fmtDtShort(QDate(2025, 3, 7)), QStringLiteral("07.03.25"));
        // The year is cut to its last two digits, also for one with three: 987 gives 87.
        QCOMPARE(fmtDtShort(QDate(987, 12, 31)), QStringLiteral("31.12.87"));
        QCOMPARE(fmtDateDotted(QDate(2025, 7, 1)), QStringLiteral("01.07.2025."));
    }

    void amounts_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("out");
        QTest::newRow("km2") << "km2" << 12.5 << "12.50 KM";
        QTest::newRow("km2 rounding") << "km2" << 1.005 << "1.00 KM";  // the double is below 1.005
        QTest::newRow("whole") << "whole" << 150.0 << "150";
        QTest::newRow("not whole") << "whole" << 99.5 << "99.50";
        // Whether the number is whole is decided on the value itself, before rounding. 120.001
        // isn't whole, so it keeps its decimals even though they come out as zeros.
        QTest::newRow("nearly whole") << "whole" << 120.001 << "120.00";
        // Here the rounded text decides: 120.00 ends in zeros, so they are dropped. This is the
        // one difference from the whole kind for the same value.
        QTest::newRow("drop zeros") << "drop" << 120.001 << "120";
        QTest::newRow("drop zeros kept") << "drop" << 120.5 << "120.50";
        // Blanks are set after every three digits, counted from the right of the whole part; the
        // decimals are not grouped.
        QTest::newRow("grouped") << "grouped" << 1234567.5 << "1 234 567.50 KM";
        QTest::newRow("grouped thousand") << "grouped" << 1000.0 << "1 000 KM";
        QTest::newRow("grouped small") << "grouped" << 999.0 << "999 KM";
        // The sign doesn't count as a digit and stays in front of the first group.
        QTest::newRow("grouped negative") << "grouped" << -1234.0 << "-1 234 KM";
        QTest::newRow("de zero") << "de" << 0.0 << "0,00";
        QTest::newRow("de thousands") << "de" << 1500.0 << "1.500,00";
        // Rounding has to come before grouping: 999.999 becomes 1000.00 and needs a separator that
        // its three whole digits wouldn't get.
        QTest::newRow("de carries") << "de" << 999.999 << "1.000,00";
        QTest::newRow("de million") << "de" << 1000000.5 << "1.000.000,50";
        QTest::newRow("comma") << "comma" << 12.5 << "12,50 KM";
        QTest::newRow("comma no grouping") << "comma" << 1234.0 << "1234,00 KM";
    }
    void amounts() {
        QFETCH(QString, kind);
        QFETCH(double, value);
        QFETCH(QString, out);
        QString got;
        if (kind == "km2") got = fmtKm2(value);
        else if (kind == "whole") got = fmtWholeOrFixed2(value);
        else if (kind == "drop") got = fmtFixed2DropZeros(value);
        else if (kind == "grouped") got = fmtKmGrouped(value);
        else if (kind == "de") got = fmtAmountDe(value);
        else got = fmtKmComma(value);
        QCOMPARE(got, out);
    }

    // The common rule and the variants: integers from "12", "12.0" and 12.7; amounts from "12,5".
    void lenientNumbers_data() {
        // Each value is read in four ways: as an integer by the common rule and by the payroll
        // rule, and as an amount without and with the decimal comma.
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<qint64>("common");
        QTest::addColumn<qint64>("payroll");
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("amountWithComma");
        QTest::newRow("integer") << QVariant(i64(12)) << qint64(12) << qint64(12) << 12.0 << 12.0;
        // The common rule cuts towards zero, so 12.7 gives 12 and -2.5 gives -2. The payroll rule
        // takes no real number at all, not even the whole 5.0, and gives 0.
        QTest::newRow("decimal") << QVariant(12.7) << qint64(12) << qint64(0) << 12.7 << 12.7;
        QTest::newRow("whole decimal") << QVariant(5.0) << qint64(5) << qint64(0) << 5.0 << 5.0;
        QTest::newRow("negative decimal") << QVariant(-2.5) << qint64(-2) << qint64(0) << -2.5 << -2.5;
        QTest::newRow("text") << QVariant("12") << qint64(12) << qint64(12) << 12.0 << 12.0;
        QTest::newRow("text blanks sign") << QVariant(" -12 ") << qint64(-12) << qint64(-12) << -12.0 << -12.0;
        // For integers a text must itself be an integer, so "12.0" gives 0 under both rules,
        // though the number 12.0 would be cut to 12. As an amount it reads as 12.
        QTest::newRow("decimal text") << QVariant("12.0") << qint64(0) << qint64(0) << 12.0 << 12.0;
        // A comma counts as the decimal sign only with the option; otherwise the text isn't a
        // number and gives 0.
        QTest::newRow("comma text") << QVariant("12,5") << qint64(0) << qint64(0) << 0.0 << 12.5;
        QTest::newRow("word") << QVariant("abc") << qint64(0) << qint64(0) << 0.0 << 0.0;
        // Qt can parse this text as a real number, so the result must also be checked for being
        // finite.
        QTest::newRow("not a number text") << QVariant("NaN") << qint64(0) << qint64(0) << 0.0 << 0.0;
        // A variant would convert true to 1. The readers don't count it as a number.
        QTest::newRow("bool") << QVariant(true) << qint64(0) << qint64(0) << 0.0 << 0.0;
        QTest::newRow("missing") << QVariant() << qint64(0) << qint64(0) << 0.0 << 0.0;
        QTest::newRow("map") << QVariant(QVariantMap{{"a", 1}}) << qint64(0) << qint64(0) << 0.0 << 0.0;
        // Infinity has no integer value and would spoil every sum it enters, so it reads as 0.
        QTest::newRow("infinite") << QVariant(std::numeric_limits<double>::infinity()) << qint64(0) << qint64(0) << 0.0
                                  << 0.0;
    }
    void lenientNumbers() {
        QFETCH(QVariant, value);
        QFETCH(qint64, common);
        QFETCH(qint64, payroll);
        QFETCH(double, amount);
        QFETCH(double, amountWithComma);
        QCOMPARE(readReportInt(value), common);
        QCOMPARE(readReportInt(value, ReadOptions{.truncateDecimals = false}), payroll);
        QCOMPARE(readReportDouble(value), amount);
        QCOMPARE(readReportDouble(value, ReadOptions{.decimalComma = true}), amountWithComma);
    }

    void lenientKindsTextsAndMaps() {
        // Numbers keep their kind: a stored 5 is not 5.0.
        QCOMPARE(readReportNumber(i64(5)).typeId(), QMetaType::LongLong);
        QCOMPARE(readReportNumber(5.0).typeId(), QMetaType::Double);
        // Text gets its kind from how it is written: "7" becomes an integer and "7.5" a real
        // number. Text that is no number gives 0.
        QCOMPARE(readReportNumber("7").typeId(), QMetaType::LongLong);
        QCOMPARE(readReportNumber("7.5").toDouble(), 7.5);
        QCOMPARE(readReportNumber("x").toLongLong(), 0);

        QCOMPARE(readReportText(QVariant()), QString());
        // The text of a real number keeps its decimal, so 12.0 and the integer 12 stay distinct.
        QCOMPARE(readReportText(12.0), QStringLiteral("12.0"));
        QCOMPARE(readReportText(i64(12)), QStringLiteral("12"));
        QCOMPARE(readReportText(" a "), QStringLiteral(" a "));
        QCOMPARE(readReportText(" a ", ReadOptions{.trimText = true}), QStringLiteral("a"));
        // With textOnly a number is treated as if there were no text and is not converted.
        QCOMPARE(readReportText(i64(3), ReadOptions{.textOnly = true}), QString());
        // The fallback replaces a missing or null value. An empty text that is present counts as
        // an answer and is kept, as the last of these checks shows.
        QCOMPARE(readReportText(QVariant(), QStringLiteral("Gost")), QStringLiteral("Gost"));
        QCOMPARE(readReportText(QVariant::fromValue(nullptr), QStringLiteral("Gost")), QStringLiteral("Gost"));
        QCOMPARE(readReportText(QString(""), QStringLiteral("Gost")), QString(""));

        QVERIFY(readReportTrue(true));
        // Just a real boolean counts as true; the word "true" and the number 1 don't.
        QVERIFY(!readReportTrue("true"));
        QVERIFY(!readReportTrue(i64(1)));
        QVERIFY(readReportMap("x").isEmpty());
        // List entries that aren't maps are left out and not turned into empty maps, so one of the
        // three remains.
        QCOMPARE(readReportMaps(QVariantList{QVariantMap{{"a", 1}}, "x", 3}).size(), 1);
    }
};

ZD_REGISTER_TEST(TestReportKit)
#include "tst_report_kit.moc"
