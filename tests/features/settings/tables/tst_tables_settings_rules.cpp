// The tables settings screens' rules without a screen: opening ranges merged, override rules
// ordered, day, time and chip texts per language, the rule sheet's times, the zone name and
// table input checks, the locations' focus and delete targets, and the zone edited in memory.

#include "features/settings/tables/tables_settings_rules.h"
#include "features/settings/tables/zone_schedule_rules.h"
#include "support/test_main.h"

#include <QtTest/QTest>

using namespace settings::tables;

namespace {

using Ranges = QList<TimeRange>;

// Calls the rule functions behind the settings screens directly, with plain values and no cloud,
// and compares their results mostly through data rows. Times are minutes from midnight, so 600 is
// 10:00 and 1440 the end of the day, and days are numbers from 1 for Monday to 7 for Sunday.
// Checks that return an optional text are compared through value_or, so an empty expected text
// stands for accepted input. The last test applies a series of edits to one ZoneScheduleEdit,
// where each step builds on the state the step before left.
FloorplanScheduleRule rule(const QString &id, bool enabled, QList<qint64> days, qint64 start) {
    FloorplanScheduleRule r;
    r.id = id;
    r.enabled = enabled;
    r.days = std::move(days);
    r.startMin = start;
    r.endMin = start + 60;
    return r;
}

}  // namespace

// Registers the list type under this name with Qt's meta type system, which addColumn and QFETCH
// use to store and check a column's values.
Q_DECLARE_METATYPE(Ranges)

class TestTablesSettingsRules : public QObject {
    Q_OBJECT
private slots:
    void normalizeRanges_data() {
        QTest::addColumn<Ranges>("in");
        QTest::addColumn<Ranges>("out");
        // The input comes unsorted. After sorting, 600-720 ends exactly where 720-840 starts, and
        // that is enough to join them into 600-840.
        QTest::newRow("touching ranges join") << Ranges{{720, 840}, {600, 720}} << Ranges{{600, 840}};
        QTest::newRow("apart stay, sorted") << Ranges{{630, 660}, {540, 600}} << Ranges{{540, 600}, {630, 660}};
        // Sorted by start, 480-610 meets 600-900 and grows to 900. 700-800 then lies inside it,
        // and its earlier end must not pull the result back to 800.
        QTest::newRow("overlap keeps the later end")
            << Ranges{{600, 900}, {700, 800}, {480, 610}} << Ranges{{480, 900}};
        QTest::newRow("empty") << Ranges{} << Ranges{};
    }
    void normalizeRanges() {
        QFETCH(Ranges, in);
        QFETCH(Ranges, out);
        QCOMPARE(zone_schedule::normalizeRanges(in), out);
    }

    void sortRules() {
        // Enabled rules come first, then those that name more days, then the later start. d and e
        // (two days, 1080) precede c (two days, 540), b has one day, and the disabled a is last. d
        // and e tie and keep the order in which they were given.
        const auto sorted =
            zone_schedule::sortRules({rule("a", false, {}, 0), rule("b", true, {1}, 0), rule("c", true, {1, 2}, 540),
                                      rule("d", true, {1, 2}, 1080), rule("e", true, {1, 2}, 1080)});
        QStringList ids;
        for (const auto &r : sorted) ids << r.id;
        QCOMPARE(ids, (QStringList{"d", "e", "c", "b", "a"}));
    }

    void labels_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QList<qint64>>("days");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("wednesday");
        QTest::newRow("bs") << int(Language::Bs) << QList<qint64>{1, 3, 7} << "Pon, Sri, Ned"
                            << "Sri";
        // A day number outside the week has no name and shows as the number itself, here 9.
        QTest::newRow("sr says Sre") << int(Language::Sr) << QList<qint64>{3, 9} << "Sre, 9"
                                     << "Sre";
        QTest::newRow("sr-Latn as bs") << int(Language::SrLatn) << QList<qint64>{3} << "Sri"
                                       << "Sri";
        QTest::newRow("en") << int(Language::En) << QList<qint64>{4, 5} << "Thu, Fri"
                            << "Wed";
        // An empty day list stands for the whole week, not for no day at all.
        QTest::newRow("every day") << int(Language::Bs) << QList<qint64>{} << "Svaki dan"
                                   << "Sri";
        QTest::newRow("every day, en") << int(Language::En) << QList<qint64>{} << "Every day"
                                       << "Wed";
    }
    void labels() {
        QFETCH(int, language);
        QFETCH(QList<qint64>, days);
        QFETCH(QString, label);
        QFETCH(QString, wednesday);
        QCOMPARE(zone_schedule::daysLabel(days, Language(language)), label);
        // dayLabel takes the text key of a weekday, unlike daysLabel with its numbers. A key it
        // does not know comes back unchanged, as the next check shows.
        QCOMPARE(zone_schedule::dayLabel("wed", Language(language)), wednesday);
        QCOMPARE(zone_schedule::dayLabel("holiday", Language(language)), QStringLiteral("holiday"));
    }

    void times_data() {
        QTest::addColumn<qint64>("minutes");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("sheet");
        // QTime cannot hold 24:00, so the minute value 1440 has to be mapped to 23:59 for the
        // picker while the texts still say 24:00.
        QTest::addColumn<QTime>("picker");
        QTest::newRow("08:00") << qint64(480) << "08:00"
                               << "08:00" << QTime(8, 0);
        QTest::newRow("23:59") << qint64(1439) << "23:59"
                               << "23:59" << QTime(23, 59);
        // The day's end reads the same on the page and in the sheet; the picker opens before it.
        QTest::newRow("day's end") << qint64(1440) << "24:00"
                                   << "24:00" << QTime(23, 59);
        QTest::newRow("21:00") << qint64(1260) << "21:00"
                               << "21:00" << QTime(21, 0);
    }
    void times() {
        QFETCH(qint64, minutes);
        QFETCH(QString, page);
        QFETCH(QString, sheet);
        QFETCH(QTime, picker);
        QCOMPARE(zone_schedule::fmtMin(minutes), page);
        QCOMPARE(rule_sheet::hhmm(minutes), sheet);
        QCOMPARE(rule_sheet::pickerTime(minutes), picker);
    }

    void zoneName_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("blank") << "   "
                               << "Unesi naziv.";
        // The length counts after trimming: " A " is three characters but one letter, so it is too
        // short, while " Ab " in the next row passes.
        QTest::newRow("one letter") << " A "
                                    << "Naziv je prekratak.";
        QTest::newRow("two letters") << " Ab "
                                     << "";
    }
    void zoneName() {
        QFETCH(QString, text);
        QFETCH(QString, error);
        QCOMPARE(zoneNameError(text).value_or(QString()), error);
    }

    void tableInput_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("min");
        QTest::addColumn<QString>("max");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("error");
        QTest::newRow("blank label") << "  "
                                     << "2"
                                     << "4" << int(Language::Bs) << "Unesi oznaku ili broj stola, npr. 1 ili A1.";
        QTest::newRow("blank label, sr") << ""
                                         << "2"
                                         << "4" << int(Language::Sr)
                                         << "Unesi oznaku ili broj stola, na primer 1 ili A1.";
        // An empty field is an error and is not read as 0, although a typed 0 is accepted.
        QTest::newRow("empty minimum") << "A1"
                                       << ""
                                       << "4" << int(Language::Bs)
                                       << QString::fromUtf8("Min gostiju mora biti broj 0 ili veći.");
        QTest::newRow("negative maximum")
            << "A1"
            << "2"
            << "-1" << int(Language::En) << "Maximum guests must be a number of 0 or more.";
        QTest::newRow("not a number") << "A1"
                                      << "2"
                                      << "x" << int(Language::Bs)
                                      << QString::fromUtf8("Max gostiju mora biti broj 0 ili veći.");
        QTest::newRow("max below min") << "A1"
                                       << "6"
                                       << "4" << int(Language::Bs)
                                       << QString::fromUtf8("Max gostiju ne može biti manji od min gostiju.");
        // Zero is allowed for both numbers, and equal values pass: the maximum is refused when it
        // is below the minimum, not when it matches it.
        QTest::newRow("zero and zero") << "A1"
                                       << "0"
                                       << "0" << int(Language::Bs) << "";
        QTest::newRow("blanks around numbers") << "A1"
                                               << " 2 "
                                               << " 2 " << int(Language::Bs) << "";
    }
    void tableInput() {
        QFETCH(QString, label);
        QFETCH(QString, min);
        QFETCH(QString, max);
        QFETCH(int, language);
        QFETCH(QString, error);
        QCOMPARE(table_editor::validate(label, min, max, Language(language)).value_or(QString()), error);
    }

    void locationsFocusAndTargets() {
        const QStringList names{"Sala", "Terasa", "Bašta"};
        // The name is trimmed and matched without regard to case, but the result carries the
        // list's own spelling. The other names keep their order behind it.
        QCOMPARE(locations::focusFirst(names, " bašta "), (QStringList{"Bašta", "Sala", "Terasa"}));
        QCOMPARE(locations::focusFirst(names, "Sala"), names);
        // A name that is not in the list leaves the order as it was.
        QCOMPARE(locations::focusFirst(names, "nema"), names);
        // The deleted name in any case is never a target.
        QCOMPARE(locations::deleteTargets({"Sala", "TERASA ", "Bašta"}, "terasa"), (QStringList{"Sala", "Bašta"}));
    }

    void listChips_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("rules");
        QTest::addColumn<QString>("defaults");
        QTest::addColumn<QString>("tables");
        QTest::newRow("bs") << int(Language::Bs) << "Override: 3"
                            << "Default: Sala"
                            << "5 stolova";
        QTest::newRow("en") << int(Language::En) << "Overrides: 3"
                            << "Default: Sala"
                            << "5 tables";
        QTest::newRow("sr") << int(Language::Sr) << "Pravila: 3"
                            << "Podrazumevani: Sala"
                            << "5 stolova";
        QTest::newRow("sr-Latn") << int(Language::SrLatn) << "Pravila: 3"
                                 << "Podrazumijevani: Sala"
                                 << "5 stolova";
    }
    void listChips() {
        QFETCH(int, language);
        QFETCH(QString, rules);
        QFETCH(QString, defaults);
        QFETCH(QString, tables);
        QCOMPARE(floorplans_list::rulesChip(3, Language(language)).value_or(QString()), rules);
        // No rules means no chip at all, not a chip that says 0.
        QVERIFY(!floorplans_list::rulesChip(0, Language(language)));
        QCOMPARE(floorplans_list::defaultChip("Sala", Language(language)), defaults);
        QCOMPARE(floorplans_list::tablesChip(5, Language(language)), tables);
        FloorplanMini sala;
        sala.id = "fp1";
        sala.name = "Sala";
        const QList<FloorplanMini> plans{sala};
        // An id without a plan and no id at all both give an empty name, so the caller needs no
        // check of its own before the lookup.
        QCOMPARE(floorplans_list::findFloorplanName(plans, QStringLiteral("gone")), QString());
        QCOMPARE(floorplans_list::findFloorplanName(plans, std::nullopt), QString());
    }

    void zoneEditedInMemory() {
        ZoneDocRepo zone;
        zone.id = "z1";
        // The key "keep" means nothing to the editor. It is here to show that an edit leaves
        // stored keys it does not use in place.
        zone.schedule = {{"defaultFloorplanId", "fp1"}, {"keep", "me"}};
        zone.weeklySchedule = WeeklySchedule::fromMap(QVariantMap{
            {"mon", QVariantMap{{"enabled", true},
                                {"ranges", QVariantList{QVariantMap{{"startMin", 720}, {"endMin", 840}}}}}}});
        ZoneScheduleEdit edit(zone);
        QCOMPARE(edit.defaultFloorplanId(), std::optional<QString>("fp1"));
        // "(nije izabran)" stores null and leaves the other keys alone; the rules list appears.
        edit.setDefaultFloorplanId(std::nullopt);
        QVERIFY(edit.zone().schedule.value("defaultFloorplanId").isNull());
        QCOMPARE(edit.zone().schedule.value("keep"), QVariant("me"));
        QCOMPARE(edit.zone().schedule.value("rules"), QVariant(QVariantList()));

        QVERIFY(edit.addRange("mon", {600, 720}));
        // The new 600-720 touches the stored 720-840, so the day holds one joined range and not
        // two.
        QCOMPARE(edit.day("mon").ranges, (Ranges{{600, 840}}));
        QVERIFY(!edit.addRange("mon", {1320, 480}));  // a start after its end adds nothing
        QVERIFY(!edit.addRange("mon", {600, 600}));
        // Monday has a single range at this point, so index 3 is out of range: the call returns
        // false and changes nothing.
        QVERIFY(!edit.deleteRange("mon", 3));
        QVERIFY(edit.deleteRange("mon", 0));
        QVERIFY(edit.day("mon").enabled);  // the last range gone, the day stays open
        QVERIFY(edit.day("mon").ranges.isEmpty());
        // Sunday was not stored: closed; a range opens it.
        QVERIFY(!edit.day("sun").enabled);
        QVERIFY(edit.addRange("sun", {600, 660}));
        QVERIFY(edit.day("sun").enabled);
        edit.setDayEnabled("sun", false);
        edit.setDayEnabled("sun", true);
        QVERIFY(edit.day("sun").enabled);
        // Switching the day off and on again does not bring back the range added above.
        QVERIFY(edit.day("sun").ranges.isEmpty());

        edit.addRule(rule("r1", false, {}, 0));
        edit.addRule(rule("r2", true, {1}, 0));
        // The list is kept sorted as rules are added: r2 came second but is enabled, so it moves
        // ahead of the disabled r1.
        QCOMPARE(edit.rules().first().id, QStringLiteral("r2"));
        QVERIFY(!edit.replaceRule(5, rule("x", true, {}, 0)));
        // Indexes refer to the sorted list, so 0 is r2 here. Index 5 above is refused because
        // there are two rules.
        QVERIFY(edit.deleteRule(0));
        QCOMPARE(edit.rules().size(), 1);
    }
};

ZD_REGISTER_TEST(TestTablesSettingsRules)
#include "tst_tables_settings_rules.moc"
