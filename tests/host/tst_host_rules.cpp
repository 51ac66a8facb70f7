/*
 * Checks plain decision functions of the host against fixed inputs, creating no window: scaling a
 * rectangle to a monitor's DPI, choosing the title bar from a theme value and dropping the program
 * path from an argument list. Functions ending in _data fill rows that Qt Test feeds one by one to
 * the test of the same name, so column names and types must match its QFETCH lines.
 */
#include "host/host_rules.h"
#include "support/test_main.h"

#include <QtTest/QTest>

#include <optional>

// Test columns travel through QVariant, so both optional types must be declared to the meta-type
// system.
Q_DECLARE_METATYPE(std::optional<bool>)
Q_DECLARE_METATYPE(std::optional<std::uint32_t>)

// The decisions both hosts take from what the system reports.
class TstHostRules : public QObject {
    Q_OBJECT
private slots:
    void scalesTheWindowToTheMonitorDpi_data() {
        QTest::addColumn<unsigned>("dpi");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("144 DPI") << 144u << QRect(15, 15, 1920, 1080);
        QTest::newRow("120 DPI: 12.5 truncated") << 120u << QRect(12, 12, 1600, 900);
        QTest::newRow("96 DPI") << 96u << QRect(10, 10, 1280, 720);
        QTest::newRow("168 DPI: 17.5 truncated") << 168u << QRect(17, 17, 2240, 1260);
    }
    void scalesTheWindowToTheMonitorDpi() {
        QFETCH(unsigned, dpi);
        QFETCH(QRect, expected);
        const host::PixelRect got = host::scaleForDpi(10, 10, 1280, 720, dpi);
        QCOMPARE(QRect(got.x, got.y, got.width, got.height), expected);
    }

    // Toward zero, also left of and above the primary monitor.
    void truncatesNegativeOriginsTowardZero() {
        // The factor is 120 / 96 = 1.25: -10 gives -12.5 and must become -12, where rounding down
        // would give -13. The width 101 gives 126.25, so 126.
        const host::PixelRect got = host::scaleForDpi(-10, -3, 101, 1, 120);
        QCOMPARE(got, (host::PixelRect{-12, -3, 126, 1}));
    }

    void titleBarFollowsTheApplicationTheme_data() {
        QTest::addColumn<std::optional<std::uint32_t>>("appsUseLightTheme");
        QTest::addColumn<std::optional<bool>>("dark");
        QTest::newRow("0: dark applications") << std::optional<std::uint32_t>(0) << std::optional<bool>(true);
        QTest::newRow("1: light applications") << std::optional<std::uint32_t>(1) << std::optional<bool>(false);
        QTest::newRow("any other value: light") << std::optional<std::uint32_t>(7) << std::optional<bool>(false);
        // Empty in, empty out: this differs from false, which would ask for a light title bar.
        QTest::newRow("unreadable: left alone") << std::optional<std::uint32_t>() << std::optional<bool>();
    }
    void titleBarFollowsTheApplicationTheme() {
        QFETCH(std::optional<std::uint32_t>, appsUseLightTheme);
        QFETCH(std::optional<bool>, dark);
        QCOMPARE(host::darkTitleBarFor(appsUseLightTheme), dark);
    }

    void argumentsAreThoseAfterTheProgramPath() {
        using Args = std::vector<std::string>;
        QCOMPARE(host::argumentsAfterProgram({"C:\\Zentavo Desk\\zentavo-desk.exe", "a", "b c"}), (Args{"a", "b c"}));
        QCOMPARE(host::argumentsAfterProgram({"zentavo-desk"}), Args{});
        QCOMPARE(host::argumentsAfterProgram({}), Args{});
    }
};

ZD_REGISTER_TEST(TstHostRules)
#include "tst_host_rules.moc"
