// The readers of the floor plans document: their defaults for absent keys and their type errors
// for values of the wrong kind, as one table each.

#include "features/settings/tables/floorplan_models.h"
#include "platform/docs/model/value.h"
#include "shared/base/app_error.h"
#include "support/test_main.h"

#include <QtTest/QTest>

using namespace settings::tables;

namespace {

// Feeds hand-made maps to the readers of zones, rules and plans and compares the results. A zone
// is flattened into one line of text, so that a single column can hold its expected fields and
// whole week. Two outcomes are kept apart: some values of the wrong kind quietly become a default
// or are dropped, while others must raise an AppError, and those are in the typeErrors table.
QVariantMap range(qint64 a, qint64 b) { return {{QStringLiteral("startMin"), a}, {QStringLiteral("endMin"), b}}; }

// Writes the days in the order days() gives them, for example "mon:on 600-700; tue:off". Ranges
// are printed for closed days as well, so a closed day that kept its ranges would not pass for an
// empty one.
QString week(const WeeklySchedule &w) {
    QStringList parts;
    for (const auto &d : w.days()) {
        QStringList ranges;
        for (const TimeRange &r : d.second.ranges) ranges << QStringLiteral("%1-%2").arg(r.startMin).arg(r.endMin);
        parts << QStringLiteral("%1:%2%3").arg(
            d.first, d.second.enabled ? QStringLiteral("on") : QStringLiteral("off"),
            ranges.isEmpty() ? QString() : QLatin1Char(' ') + ranges.join(QLatin1Char(',')));
    }
    return parts.join(QStringLiteral("; "));
}

// Compared as text with what week() returns, so spacing and separators must match it exactly.
// Friday and Saturday differ from the other open days.
const QString kDefaultWeek = QStringLiteral(
    "mon:on 480-1320; tue:on 480-1320; wed:on 480-1320; thu:on 480-1320; fri:on 480-1380; sat:on 540-1380; sun:off");

}  // namespace

class TestFloorplanModels : public QObject {
    Q_OBJECT
private slots:
    void zoneReads_data() {
        QTest::addColumn<QVariantMap>("zone");
        QTest::addColumn<QString>("expected");  // name|active|order|default|rules|week
        const QString all = kDefaultWeek;
        // Read from the left: empty name, active, no order, no default plan, 0 rules, then the
        // week.
        QTest::newRow("empty zone: defaults") << QVariantMap() << QStringLiteral("|1|none|none|0|") + all;
        // A week of the wrong kind counts as absent and gives the default week, without an error.
        QTest::newRow("week not a map") << QVariantMap{{QStringLiteral("weeklySchedule"), QStringLiteral("x")}}
                                        << QStringLiteral("|1|none|none|0|") + all;
        // Once the week is a map the defaults no longer apply: the six days it does not name are
        // closed.
        QTest::newRow("only monday stored")
            << QVariantMap{{QStringLiteral("weeklySchedule"),
                            QVariantMap{{QStringLiteral("mon"),
                                         QVariantMap{{QStringLiteral("enabled"), true},
                                                     {QStringLiteral("ranges"), QVariantList{range(600, 700)}}}}}}}
            << QStringLiteral("|1|none|none|0|mon:on 600-700; tue:off; wed:off; thu:off; fri:off; sat:off; sun:off");
        // The text "true" is not converted to a bool, so Monday stays closed.
        QTest::newRow("enabled as text is closed")
            << QVariantMap{{QStringLiteral("weeklySchedule"),
                            QVariantMap{{QStringLiteral("mon"),
                                         QVariantMap{{QStringLiteral("enabled"), QStringLiteral("true")}}}}}}
            << QStringLiteral("|1|none|none|0|mon:off; tue:off; wed:off; thu:off; fri:off; sat:off; sun:off");
        // 2.7 is cut to 2, not rounded to 3. The blank id is empty once trimmed and so counts as
        // none, and the rules are counted whatever they are: 1 and "x" make 2.
        QTest::newRow("inactive, order 2.7, blank default, rules of any kind")
            << QVariantMap{{QStringLiteral("name"), QStringLiteral("Bašta")},
                           {QStringLiteral("active"), false},
                           {QStringLiteral("order"), 2.7},
                           {QStringLiteral("schedule"),
                            QVariantMap{{QStringLiteral("defaultFloorplanId"), QStringLiteral("  ")},
                                        {QStringLiteral("rules"), QVariantList{1, QStringLiteral("x")}}}}}
            << QStringLiteral("Bašta|0|2|none|2|") + all;
        // Text is not parsed as a number, so "3" leaves the order unset.
        QTest::newRow("order as text, default trimmed")
            << QVariantMap{{QStringLiteral("order"), QStringLiteral("3")},
                           {QStringLiteral("schedule"),
                            QVariantMap{{QStringLiteral("defaultFloorplanId"), QStringLiteral(" fp_1 ")}}}}
            << QStringLiteral("|1|none|fp_1|0|") + all;
    }
    void zoneReads() {
        QFETCH(QVariantMap, zone);
        QFETCH(QString, expected);
        const ZoneMiniDoc z = ZoneMiniDoc::fromMap(QStringLiteral("z"), zone);
        const QString got = QStringList{z.name,
                                        z.active ? QStringLiteral("1") : QStringLiteral("0"),
                                        z.order ? QString::number(*z.order) : QStringLiteral("none"),
                                        z.defaultFloorplanId.value_or(QStringLiteral("none")),
                                        QString::number(z.rulesCount),
                                        week(z.weeklySchedule)}
                                .join(QLatin1Char('|'));
        QCOMPARE(got, expected);
        // The editing view reads the same way and writes all seven days back; a missing order as 0.
        const QVariantMap written = ZoneDocRepo::fromMap(QStringLiteral("z"), zone).toMap();
        // Holds for the row with only Monday stored too: closed days are written, not left out.
        QCOMPARE(written.value(QStringLiteral("weeklySchedule")).toMap().size(), 7);
        QCOMPARE(written.value(QStringLiteral("order")).toLongLong(), z.order.value_or(0));
    }

    void ruleAndPlanReads() {
        const FloorplanScheduleRule rule =
            FloorplanScheduleRule::fromMap({{QStringLiteral("days"), QVariantList{qint64(1), 3.9, QStringLiteral("5")}},
                                            {QStringLiteral("startMin"), QStringLiteral("600")}});
        // 1 stays, 3.9 is cut to 3 and the text "5" is dropped without an error.
        QCOMPARE(rule.days, (QList<qint64>{1, 3}));
        // Here text falls back to 0, while TimeRange raises an error for text in endMin.
        QCOMPARE(rule.startMin, 0);
        QVERIFY(rule.enabled);
        // An absent flag means enabled, but the text "true" means disabled.
        QVERIFY(!FloorplanScheduleRule::fromMap({{QStringLiteral("enabled"), QStringLiteral("true")}}).enabled);

        QCOMPARE(floorplanTypeFromString(QStringLiteral("OUTDOOR")), FloorplanType::Outdoor);
        // Case is ignored but the leading space is not trimmed, and the unrecognised name becomes
        // Indoor.
        QCOMPARE(floorplanTypeFromString(QStringLiteral(" outdoor")), FloorplanType::Indoor);
        // Only the first entry counts as a table: here the case of the type matters, and the bare
        // text is passed over without an error.
        const QVariantList elements{QVariantMap{{QStringLiteral("type"), QStringLiteral("table")}},
                                    QVariantMap{{QStringLiteral("type"), QStringLiteral("wall")}},
                                    QVariantMap{{QStringLiteral("type"), QStringLiteral("TABLE")}},
                                    QStringLiteral("table")};
        const FloorplanMiniDoc plan =
            FloorplanMiniDoc::fromMap(QStringLiteral("fp"), {{QStringLiteral("elements"), elements}});
        QCOMPARE(plan.tableCount, 1);
        QVERIFY(plan.active);
        QVERIFY(!plan.updatedAt);
        const FloorplanDoc doc = FloorplanDoc::fromMap({});
        QCOMPARE(doc.type, QStringLiteral("indoor"));
        QCOMPARE(doc.world.value(QStringLiteral("w")).toLongLong(), 1200);
        QCOMPARE(doc.world.value(QStringLiteral("h")).toLongLong(), 2000);
    }

    void typeErrors_data() {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QVariantMap>("map");
        // A fraction is an error in a range, while a zone's order and a rule's days are cut to
        // whole numbers.
        QTest::newRow("range start as double")
            << QStringLiteral("range") << QVariantMap{{QStringLiteral("startMin"), 1.5}};
        QTest::newRow("range end as text")
            << QStringLiteral("range") << QVariantMap{{QStringLiteral("endMin"), QStringLiteral("9")}};
        QTest::newRow("day ranges not a list")
            << QStringLiteral("day") << QVariantMap{{QStringLiteral("ranges"), QVariantMap()}};
        QTest::newRow("rule days not a list")
            << QStringLiteral("rule") << QVariantMap{{QStringLiteral("days"), qint64(1)}};
        QTest::newRow("zone default not text")
            << QStringLiteral("zone")
            << QVariantMap{
                   {QStringLiteral("schedule"), QVariantMap{{QStringLiteral("defaultFloorplanId"), qint64(4)}}}};
        QTest::newRow("zone rules not a list")
            << QStringLiteral("zone")
            << QVariantMap{{QStringLiteral("schedule"), QVariantMap{{QStringLiteral("rules"), QVariantMap()}}}};
        // A week that is not a map is forgiven, but a bad day inside one must fail the whole zone.
        QTest::newRow("zone week day with bad ranges")
            << QStringLiteral("zone")
            << QVariantMap{{QStringLiteral("weeklySchedule"),
                            QVariantMap{{QStringLiteral("sun"), QVariantMap{{QStringLiteral("ranges"), qint64(1)}}}}}};
        QTest::newRow("plan elements not a list")
            << QStringLiteral("mini") << QVariantMap{{QStringLiteral("elements"), QVariantMap()}};
        QTest::newRow("plan updatedAt as text")
            << QStringLiteral("mini") << QVariantMap{{QStringLiteral("updatedAt"), QStringLiteral("today")}};
        // Even an empty list is refused where a map belongs, just as an empty map is for the
        // elements.
        QTest::newRow("doc grid not a map")
            << QStringLiteral("doc") << QVariantMap{{QStringLiteral("grid"), QVariantList()}};
        QTest::newRow("doc world not a map")
            << QStringLiteral("doc") << QVariantMap{{QStringLiteral("world"), qint64(3)}};
        QTest::newRow("doc elements not a list")
            << QStringLiteral("doc") << QVariantMap{{QStringLiteral("elements"), QStringLiteral("x")}};
    }
    void typeErrors() {
        QFETCH(QString, reader);
        QFETCH(QVariantMap, map);
        bool failed = false;
        try {
            // The reader column picks the call. A name that matches none of these calls nothing,
            // so failed stays false and the row fails instead of passing by accident.
            if (reader == QLatin1String("range")) TimeRange::fromMap(map);
            if (reader == QLatin1String("day")) DaySchedule::fromMap(map);
            if (reader == QLatin1String("rule")) FloorplanScheduleRule::fromMap(map);
            if (reader == QLatin1String("zone")) ZoneMiniDoc::fromMap(QStringLiteral("z"), map);
            if (reader == QLatin1String("mini")) FloorplanMiniDoc::fromMap(QStringLiteral("fp"), map);
            if (reader == QLatin1String("doc")) FloorplanDoc::fromMap(map);
        } catch (const base::AppError &e) {
            failed = true;
            // The start of the message is checked as well, so an AppError raised for another
            // reason does not pass.
            QVERIFY(e.message().startsWith(QStringLiteral("Neispravan zapis tlocrta")));
        }
        QVERIFY(failed);
    }
};

ZD_REGISTER_TEST(TestFloorplanModels)
#include "tst_floorplan_models.moc"
