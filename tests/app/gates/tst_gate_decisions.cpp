/*
 * Checks the version, maintenance and update rules by calling the decision functions directly with
 * literal configuration maps, so no server takes part. Each _data method fills a table, and the
 * test of the same name runs once per row and compares the result with the row's expected columns.
 * The remaining tests check the contents of an update decision and the readers for build numbers
 * and digests.
 */
#include "gates_tests.h"

#include "app/owner_runtime_service.h"
#include "app/windows_update_service.h"
#include "support/test_main.h"

#include <QtTest/QTest>

using app::OwnerRuntimeDecision;
using app::OwnerRuntimeService;
using app::PackageInfo;
using app::WindowsUpdateDecision;
using app::WindowsUpdateService;

namespace {
const QString kSite = QStringLiteral("https://site.test");
// 64 lowercase hex digits, the length of a SHA-256 digest; the tests below derive their
// upper-case, grouped and broken variants from this form.
const QString kHash = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");
}  // namespace

class TstGateDecisions : public QObject {
    Q_OBJECT
private slots:
    void compareVersions_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("expected");
        QTest::newRow("missing parts count 0") << "1.4"
                                               << "1.4.0" << 0;
        // Compared as text, "1.10.0" would come before "1.9.5" because '1' sorts before '9'; as
        // numbers, 10 is above 9 in the second piece.
        QTest::newRow("numeric, not textual") << "1.10.0"
                                              << "1.9.5" << 1;
        QTest::newRow("below") << "1.9.5"
                               << "1.10.0" << -1;
        QTest::newRow("build metadata ignored") << "1.4.0+12"
                                                << "1.4.0+13" << 0;
        QTest::newRow("pre-release tag ignored") << "2.0.0-beta"
                                                 << "2.0.0" << 0;
        // The cut has to fall at the plus: dropping only what follows the minus would leave
        // "1.2+3".
        QTest::newRow("plus before minus") << "1.2+3-4"
                                           << "1.2" << 0;
        // "beta" becomes 0 and keeps its position, so the pieces are 0 and 2, the same as for
        // "0.2".
        QTest::newRow("non-number piece counts 0") << "beta.2"
                                                   << "0.2" << 0;
        QTest::newRow("empty is 0") << ""
                                    << "0.0.0" << 0;
        QTest::newRow("blanks around pieces") << " 1 . 2 "
                                              << "1.2" << 0;
        // The missing pieces of "1" count as 0, so the fourth piece decides, 1 against 0.
        QTest::newRow("longer list decides") << "1.0.0.1"
                                             << "1" << 1;
    }
    void compareVersions() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, expected);
        QCOMPARE(OwnerRuntimeDecision::compareVersions(a, b), expected);
        // Swapping the arguments must flip the sign, so each row also covers the opposite
        // direction; 0 stays 0.
        QCOMPARE(OwnerRuntimeDecision::compareVersions(b, a), -expected);
        // The update service has its own entry point for the comparison, and both must order a
        // pair of versions alike.
        QCOMPARE(WindowsUpdateService::compareVersions(a, b), expected);
    }

    void versionParts() {
        QCOMPARE(OwnerRuntimeDecision::parts(QStringLiteral("1.4.2+17")), (QList<qint64>{1, 4, 2}));
        QCOMPARE(OwnerRuntimeDecision::parts(QStringLiteral("2.0.0-beta")), (QList<qint64>{2, 0, 0}));
        // An empty version still gives one piece of 0, not an empty list.
        QCOMPARE(OwnerRuntimeDecision::parts(QString()), (QList<qint64>{0}));
        QCOMPARE(OwnerRuntimeDecision::parts(QStringLiteral("beta.2")), (QList<qint64>{0, 2}));
    }

    // What the maintenance gate makes of the server's answer.
    void runtimeDecision_data() {
        QTest::addColumn<QVariantMap>("answer");
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("blocked");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("updateRequired");
        // Takes a QVariant so that rows can hand in a minimum as text, as a number or as null.
        const auto min = [](QVariant v) { return QVariantMap{{QStringLiteral("minimumVersion"), v}}; };
        QTest::newRow("nothing") << QVariantMap() << "1.0.0" << false << "" << false;
        QTest::newRow("boolean true blocks")
            << QVariantMap{{"maintenanceBlocked", true}, {"maintenanceMessage", "  Radovi  "}} << "1.0.0" << true
            << "Radovi" << false;
        // Only a real boolean blocks; a text or a number that merely looks true leaves the desk
        // open.
        QTest::newRow("text true does not block")
            << QVariantMap{{"maintenanceBlocked", "true"}} << "1.0.0" << false << "" << false;
        QTest::newRow("number 1 does not block")
            << QVariantMap{{"maintenanceBlocked", qint64(1)}} << "1.0.0" << false << "" << false;
        // A null message becomes an empty text and does not lift the block.
        QTest::newRow("null message") << QVariantMap{{"maintenanceBlocked", true},
                                                     {"maintenanceMessage", QVariant::fromValue(nullptr)}}
                                      << "1.0.0" << true << "" << false;
        QTest::newRow("below minimum") << min("1.10.0") << "1.9.5" << false << "" << true;
        QTest::newRow("above minimum") << min("1.9.5") << "1.10.0" << false << "" << false;
        // Three rules meet here: blanks are trimmed, the missing third piece is 0 and "+99" is
        // ignored, so both sides are 1.4.0 and no update is required.
        QTest::newRow("equal to minimum") << min(" 1.4 ") << "1.4.0+99" << false << "" << false;
        // A blank minimum means there is none, so even a very low version passes.
        QTest::newRow("empty minimum") << min("   ") << "0.0.1" << false << "" << false;
        QTest::newRow("null minimum") << min(QVariant::fromValue(nullptr)) << "0.0.1" << false << "" << false;
        // The number 2 is read like the version "2", and 1.9 is below it.
        QTest::newRow("minimum as a number") << min(qint64(2)) << "1.9" << false << "" << true;
    }
    void runtimeDecision() {
        QFETCH(QVariantMap, answer);
        QFETCH(QString, current);
        const OwnerRuntimeDecision d = OwnerRuntimeService::decisionFrom(answer, current);
        // QTEST compares the value with the column of that name in the current row.
        QTEST(d.maintenanceBlocked, "blocked");
        QTEST(d.maintenanceMessage, "message");
        QTEST(d.updateRequired(), "updateRequired");
    }

    // The update decision: which minimum counts, and how version and build decide.
    void updateDecision_data() {
        QTest::addColumn<QVariantMap>("config");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("build");
        QTest::addColumn<bool>("required");
        // The base for rows whose minimum should count: a minimum applies only up to what is
        // released, here version 1.5.0 and build 150. Values passed to with() are added to it and
        // replace equal keys.
        const QVariantMap released{{"windowsOwnerReleasedVersion", "1.5.0"},
                                   {"windowsOwnerReleasedBuildNumber", qint64(150)}};
        const auto with = [&](QVariantMap extra) {
            QVariantMap m = released;
            m.insert(extra);
            return m;
        };
        QTest::newRow("missing document") << QVariantMap() << "1.0.0"
                                          << "1" << false;
        // The version decides first: 1.3.9 is below 1.4.0, so the high build 999 does not help.
        QTest::newRow("below minimum version") << with({{"windowsOwnerMinimumVersion", "1.4.0"}}) << "1.3.9"
                                               << "999" << true;
        // The reverse case: 1.4.1 is already above the minimum, so build 1 is never held against
        // 140.
        QTest::newRow("above minimum version, builds ignored")
            << with({{"windowsOwnerMinimumVersion", "1.4.0"}, {"windowsOwnerMinimumBuildNumber", qint64(140)}})
            << "1.4.1"
            << "1" << false;
        // Equal versions leave the decision to the builds, and 139 is below 140.
        QTest::newRow("equal version, lower build")
            << with({{"windowsOwnerMinimumVersion", "1.4.0"}, {"windowsOwnerMinimumBuildNumber", qint64(140)}})
            << "1.4.0"
            << "139" << true;
        QTest::newRow("equal version, same build")
            << with({{"windowsOwnerMinimumVersion", "1.4.0"}, {"windowsOwnerMinimumBuildNumber", qint64(140)}})
            << "1.4.0"
            << "140" << false;
        // The minimum 2.0.0 lies above the released 1.9.0, so it is dropped and 1.0.0 may go on,
        // although it is below both.
        QTest::newRow("minimum version ahead of the release is ignored")
            << QVariantMap{{"windowsOwnerMinimumVersion", "2.0.0"}, {"windowsOwnerReleasedVersion", "1.9.0"}} << "1.0.0"
            << "1" << false;
        QTest::newRow("minimum version without a release is ignored")
            << QVariantMap{{"windowsOwnerMinimumVersion", "2.0.0"}} << "1.0.0"
            << "1" << false;
        // Builds follow the same rule as versions: without a released build to measure it against,
        // the minimum has no effect.
        QTest::newRow("minimum build without a released build is ignored")
            << QVariantMap{{"windowsOwnerMinimumBuildNumber", qint64(120)}} << "1.0.0"
            << "1" << false;
        QTest::newRow("minimum build ahead of the released build is ignored")
            << QVariantMap{{"windowsOwnerMinimumBuildNumber", qint64(200)},
                           {"windowsOwnerReleasedBuildNumber", qint64(150)}}
            << "1.0.0"
            << "1" << false;
        // With no minimum version set, the high version 9.9.9 does not matter; build 119 is below
        // 120, and 120 is within the released 150.
        QTest::newRow("build alone decides") << QVariantMap{{"windowsOwnerMinimumBuildNumber", qint64(120)},
                                                            {"windowsOwnerReleasedBuildNumber", qint64(150)}}
                                             << "9.9.9"
                                             << "119" << true;
        QTest::newRow("latest stands in for released")
            << QVariantMap{{"windowsOwnerMinimumVersion", "1.2"}, {"windowsOwnerLatestVersion", "1.3"}} << "1.1"
            << "1" << true;
        // Builds may be stored as text or as a fraction: "120" reads as 120 and 150.9 as 150, so
        // the minimum is within the latest build and 119 falls short of it.
        QTest::newRow("latest build stands in for released build")
            << QVariantMap{{"windowsOwnerMinimumBuildNumber", "120"}, {"windowsOwnerLatestBuildNumber", 150.9}} << "1.0"
            << "119" << true;
        // A released version of blanks counts as missing; otherwise the minimum 1.2 would have no
        // release to stand on and be ignored.
        QTest::newRow("a blank released version reads latest") << QVariantMap{{"windowsOwnerMinimumVersion", "1.2"},
                                                                              {"windowsOwnerReleasedVersion", "  "},
                                                                              {"windowsOwnerLatestVersion", "1.3"}}
                                                               << "1.1"
                                                               << "1" << true;
        // Version 1.0.0 is below the minimum, so only the switch explains the missing decision.
        QTest::newRow("switched off") << with({{"windowsOwnerMinimumVersion", "1.4.0"},
                                               {"windowsOwnerUpdateEnabled", false}})
                                      << "1.0.0"
                                      << "1" << false;
        // As with the maintenance flag, only a real boolean counts, so the text "false" does not
        // switch the check off.
        QTest::newRow("text false keeps the check on")
            << with({{"windowsOwnerMinimumVersion", "1.4.0"}, {"windowsOwnerUpdateEnabled", "false"}}) << "1.0.0"
            << "1" << true;
        // "abc" counts as build 0, which is below the minimum of 1, so an unreadable build asks
        // for an update rather than passing.
        QTest::newRow("a build number that is not a number is 0")
            << with({{"windowsOwnerMinimumBuildNumber", qint64(1)}}) << "1.0.0"
            << "abc" << true;
    }
    void updateDecision() {
        QFETCH(QVariantMap, config);
        QFETCH(QString, version);
        QFETCH(QString, build);
        QFETCH(bool, required);
        const auto d = WindowsUpdateService::decide(config, PackageInfo{QStringLiteral("x"), version, build}, kSite);
        // A decision exists only when an update is required; an empty optional lets the desk go
        // on.
        QCOMPARE(d.has_value(), required);
    }

    // The addresses and the digest an update decision carries.
    void decisionContents() {
        QVariantMap config{{"windowsOwnerMinimumVersion", "2.0"}, {"windowsOwnerReleasedVersion", "2.0"}};
        auto d = WindowsUpdateService::decide(config, PackageInfo{{}, "1.0", "1"}, kSite);
        QVERIFY(d);
        // Without addresses in the configuration, both are built from the site passed in, and the
        // digest stays empty.
        QCOMPARE(*d, (WindowsUpdateDecision{kSite + "/preuzmi.html", kSite + "/downloads/Zentavo-Desk-Windows.exe",
                                            std::nullopt}));

        // The new keys join the versions set above, so an update is still required. Configured
        // addresses replace the built ones, with blanks around them trimmed, and the upper-case
        // digest comes back in lower case.
        config.insert({{"windowsOwnerDownloadUrl", " https://dl.test/page "},
                       {"windowsOwnerInstallerUrl", "https://dl.test/setup.exe"},
                       {"windowsOwnerInstallerSha256", kHash.toUpper()}});
        d = WindowsUpdateService::decide(config, PackageInfo{{}, "1.0", "1"}, kSite);
        QCOMPARE(*d, (WindowsUpdateDecision{"https://dl.test/page", "https://dl.test/setup.exe", kHash}));
    }

    void readers() {
        QCOMPARE(WindowsUpdateService::readInt(12.9), std::optional<qint64>(12));
        // Fractions are cut toward zero; rounding down would give -4.
        QCOMPARE(WindowsUpdateService::readInt(-3.5), std::optional<qint64>(-3));
        QCOMPARE(WindowsUpdateService::readInt(QStringLiteral(" 15 ")), std::optional<qint64>(15));
        // A text must be a whole number as it stands: the number 12.9 is cut to 12, but the text
        // "15.5" gives none.
        QCOMPARE(WindowsUpdateService::readInt(QStringLiteral("15.5")), std::nullopt);
        QCOMPARE(WindowsUpdateService::readInt(QVariant::fromValue(nullptr)), std::nullopt);
        QCOMPARE(WindowsUpdateService::readInt(true), std::nullopt);

        // Spaces, a tab and mixed case around the same 64 digits must all reduce to kHash.
        const QString grouped =
            QStringLiteral("  0123 4567 89AB CDEF\t0123456789abcdef0123456789abcdef0123456789ABCDEF ");
        QCOMPARE(WindowsUpdateService::readSha256(grouped), std::optional<QString>(kHash));
        // One digit short gives none, so a truncated digest is not passed on.
        QCOMPARE(WindowsUpdateService::readSha256(kHash.left(63)), std::nullopt);
        // The length is right here but "g" is no hex digit. replace() changes its string in place,
        // so it works on a copy of the constant.
        QCOMPARE(WindowsUpdateService::readSha256(QString(kHash).replace(0, 1, QStringLiteral("g"))), std::nullopt);
        QCOMPARE(WindowsUpdateService::readSha256(QVariant()), std::nullopt);
    }
};

ZD_REGISTER_TEST(TstGateDecisions)
#include "tst_gate_decisions.moc"
