/*
 * Tests how stored service catalogue maps become typed objects, how those are copied and written
 * back, and how reservation inventory entries are built from them. Most table-driven tests feed a
 * raw map to a fromMap reader, then compare either the parsed fields, the map that toMap gives
 * back, or the path carried by a CatalogTypeError. Two policies run through the tables: some keys
 * quietly fall back to a default when their value has the wrong kind, while others refuse the
 * whole document. Later tests check copyWith, document paths, one read through a test cloud store,
 * and clock-based ids. The state that outlives a test is the clock override, which is reset after
 * each one.
 */
#include "features/settings/services/catalog_ids.h"
#include "features/settings/services/reservation_inventory_entry.h"
#include "features/settings/services/services_firestore_paths.h"
#include "features/settings/services/services_inventory_doc.h"
#include "features/settings/services/services_list_doc.h"
#include "platform/desktop/clock.h"
#include "platform/docs/model/value.h"
#include "support/await_task.h"
#include "support/test_cloud.h"
#include "support/test_main.h"

#include <QtTest/QTest>

#include <cmath>

using namespace settings;

namespace {

// An explicitly stored null, as opposed to a key that is missing. Rows use it to show that the two
// read alike.
QVariant null() { return docs::nullValue(); }

// Equality that keeps integers, real numbers and null apart, which QVariant's own == does not.
QString differences(const QVariant &a, const QVariant &b, const QString &at = QStringLiteral("$")) {
    // The docs checks run first so that null, integers and real numbers get names of their own;
    // other values go by their Qt type name, which also ends up in the failure text.
    auto kind = [](const QVariant &v) -> QString {
        if (docs::isNull(v)) return QStringLiteral("null");
        if (docs::isInteger(v)) return QStringLiteral("int");
        if (docs::isDouble(v)) return QStringLiteral("double");
        return QString::fromLatin1(v.metaType().name());
    };
    // Kinds are compared before values at each level, so an integer 20 against 20.0 stops here
    // with "$: int vs double". Past this line both sides have the same kind, which the map and
    // list branches rely on.
    if (kind(a) != kind(b)) return QStringLiteral("%1: %2 vs %3").arg(at, kind(a), kind(b));
    if (a.typeId() == QMetaType::QVariantMap) {
        const QVariantMap x = a.toMap(), y = b.toMap();
        // QMap returns its keys sorted, so unequal lists mean unequal key sets. This has to come
        // before the loop, where y.value() on a missing key would give an invalid QVariant instead
        // of reporting the missing key.
        if (x.keys() != y.keys())
            return QStringLiteral("%1: keys %2 vs %3").arg(at, x.keys().join(','), y.keys().join(','));
        // The recursion extends the path as it descends, so a mismatch deep inside reads like
        // "$.segments[0].kind". The first difference found is returned and the rest are not looked
        // at.
        for (auto it = x.cbegin(); it != x.cend(); ++it) {
            const QString d = differences(it.value(), y.value(it.key()), at + '.' + it.key());
            if (!d.isEmpty()) return d;
        }
        return {};
    }
    // Lists are compared element by element, so order matters. The size check keeps y.at(i) in
    // range.
    if (a.typeId() == QMetaType::QVariantList) {
        const QVariantList x = a.toList(), y = b.toList();
        if (x.size() != y.size()) return QStringLiteral("%1: %2 vs %3 elements").arg(at).arg(x.size()).arg(y.size());
        for (int i = 0; i < x.size(); ++i) {
            const QString d = differences(x.at(i), y.at(i), QStringLiteral("%1[%2]").arg(at).arg(i));
            if (!d.isEmpty()) return d;
        }
        return {};
    }
    // The kinds already match, so a null on one side means a null on both, and that counts as
    // equal without asking QVariant's ==.
    if (docs::isNull(a) || a == b) return {};
    return QStringLiteral("%1: %2 vs %3").arg(at, a.toString(), b.toString());
}

// A macro and not a function because QVERIFY2 returns from the function it stands in: used
// directly in a test slot, a mismatch ends that test. The text is held in d_ so that qPrintable's
// pointer stays valid while it is used. An expected value spelled as a braced map needs its own
// parentheses, since the preprocessor splits arguments at commas inside braces.
#define COMPARE_VALUES(actual, expected)                                      \
    do {                                                                      \
        const QString d_ = differences(QVariant(actual), QVariant(expected)); \
        QVERIFY2(d_.isEmpty(), qPrintable(d_));                               \
    } while (0)

// Wraps one entry as a list document with the single service "s1". The entry normally carries no
// id, so the reader has to take it from the key, and expected error paths start with
// "services.s1".
QVariantMap serviceDoc(const QVariantMap &entry) { return {{"services", QVariantMap{{"s1", entry}}}}; }

}  // namespace

// Qt Test runs each private slot as a test. A slot whose name has a "_data" twin runs once per row
// that the twin adds, so renaming one without the other cuts the test off from its table.
class TstServicesModels : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after each test function and each data row. Resetting the clock here
    // keeps the fixed time of the id test from reaching whatever runs next, even when that test
    // fails halfway.
    void cleanup() { platform::Clock::setNowForTesting({}); }

    // A stored service entry read and written again gives the sparse map of what differs from
    // the defaults: older key names come back under their current names, values of the wrong
    // kind for lenient keys fall back to the defaults.
    void serviceEntryReadsToItsSparseForm_data() {
        // "entry" is the map as stored, "written" the map expected from toMap. Each row must
        // stream its two values in the order of these columns, and the QFETCH names must match
        // them.
        QTest::addColumn<QVariantMap>("entry");
        QTest::addColumn<QVariantMap>("written");

        // The id is also missing from the written map: it is the key under which the entry is
        // filed, not part of the entry.
        QTest::newRow("only a name: every default")
            << QVariantMap{{"name", "Šišanje"}} << QVariantMap{{"name", "Šišanje"}};
        // The name is the exception to the sparse form: it is written even when empty, so a null
        // name comes back as "". A null isActive reads as true, its default, and is therefore left
        // out.
        QTest::newRow("nulls read as absent")
            << QVariantMap{{"name", null()},       {"price", null()},       {"isActive", null()},
                           {"categoryId", null()}, {"durationMin", null()}, {"description", null()}}
            << QVariantMap{{"name", ""}};
        QTest::newRow("inventory is the older details flag")
            << QVariantMap{{"name", "a"}, {"inventory", true}} << QVariantMap{{"name", "a"}, {"detailsEnabled", true}};
        // These spellings are read but not written back, so one read and write moves an entry to
        // the current key names.
        QTest::newRow("older flag names") << QVariantMap{{"name", "a"},
                                                         {"service_on_demand", true},
                                                         {"requiresHealthCard", true},
                                                         {"dual_employee", true},
                                                         {"manualService", true}}
                                          << QVariantMap{{"name", "a"},
                                                         {"serviceOnDemand", true},
                                                         {"healthCardRequired", true},
                                                         {"dualEmployee", true},
                                                         {"manualOnly", true}};
        // manualOnly has three older spellings, manualService, manual_only and manual_service.
        // Each gets its own map so that one working alias cannot hide a broken one.
        QTest::newRow("manual_only") << QVariantMap{{"name", "a"}, {"manual_only", true}}
                                     << QVariantMap{{"name", "a"}, {"manualOnly", true}};
        QTest::newRow("manual_service") << QVariantMap{{"name", "a"}, {"manual_service", true}}
                                        << QVariantMap{{"name", "a"}, {"manualOnly", true}};
        // The text "true", the integer 1 and "yes" all read as false here without an error. That
        // differs from isActive, where a text refuses the whole document. The stored false equals
        // the default and so is not written.
        QTest::newRow("flags count only when exactly true") << QVariantMap{{"name", "a"},
                                                                           {"questionnaireEnabled", "true"},
                                                                           {"segmentedEnabled", 1},
                                                                           {"consultationRequired", "yes"},
                                                                           {"dualEmployee", false}}
                                                            << QVariantMap{{"name", "a"}};
        // These two flags default to true, so it takes a real boolean false to turn them off. The
        // text "false" is not a boolean, reads as the default and disappears from the written map.
        QTest::newRow("show flags: a text reads true, false is kept")
            << QVariantMap{{"name", "a"}, {"showPrice", "false"}, {"showDuration", false}}
            << QVariantMap{{"name", "a"}, {"showDuration", false}};
        // The null under equipmentIds passes the search on to priborIds, which wins, so "r" under
        // resourceIds is not used. From the list, " p1 " becomes "p1", the empty text and the null
        // are dropped, and the integer 7 becomes the text "7".
        QTest::newRow("equipment ids: first non-null key, trimmed, blanks dropped")
            << QVariantMap{{"name", "a"},
                           {"equipmentIds", null()},
                           {"priborIds", QVariantList{" p1 ", "", null(), qint64(7)}},
                           {"resourceIds", QVariantList{"r"}}}
            << QVariantMap{{"name", "a"}, {"equipmentIds", QVariantList{"p1", "7"}}};
        // Only null or a missing key moves the search on. A text under equipmentIds is not null,
        // so it ends the search with an empty result and the "x" under priborIds is ignored.
        QTest::newRow("equipment ids that are not a list read empty, older keys not tried")
            << QVariantMap{{"name", "a"}, {"equipmentIds", "p1"}, {"priborIds", QVariantList{"x"}}}
            << QVariantMap{{"name", "a"}};
        // 2.9 becomes 2 and 45.7 becomes 45, cut and not rounded. The stored integer price 20
        // comes back as the real number 20.0, a change of kind that plain QVariant equality would
        // let through.
        QTest::newRow("numbers: whole keys truncated, price a real number")
            << QVariantMap{{"name", "a"}, {"position", 2.9}, {"durationMin", 45.7}, {"price", qint64(20)}}
            << QVariantMap{{"name", "a"}, {"position", qint64(2)}, {"durationMin", qint64(45)}, {"price", 20.0}};
        QTest::newRow("description written trimmed") << QVariantMap{{"name", "a"}, {"description", "  Opis  "}}
                                                     << QVariantMap{{"name", "a"}, {"description", "Opis"}};
        // Trimming leaves nothing of this text, and an empty description is treated like one that
        // was not given.
        QTest::newRow("blank description not written")
            << QVariantMap{{"name", "a"}, {"description", "   "}} << QVariantMap{{"name", "a"}};
        // Trimming serves only as the test for blank here: " c1 " passes and keeps its spaces,
        // while "  " is left out. Description, by contrast, is stored trimmed.
        QTest::newRow("category kept as stored, blank category not written")
            << QVariantMap{{"name", "a"}, {"categoryId", " c1 "}, {"categoryName", "  "}}
            << QVariantMap{{"name", "a"}, {"categoryId", " c1 "}};
        // " sr-Latn " and its text are both trimmed, while the blank "en" and the null "de" fall
        // away. The text under categoryNameLocalized reads as an empty map, so the key is not
        // written and no error is raised.
        QTest::newRow("localised names: blank texts dropped, tags and texts trimmed, not a map reads empty")
            << QVariantMap{{"name", "a"},
                           {"nameLocalized", QVariantMap{{" sr-Latn ", " Šišanje "}, {"en", "  "}, {"de", null()}}},
                           {"categoryNameLocalized", "Kosa"}}
            << QVariantMap{{"name", "a"}, {"nameLocalized", QVariantMap{{"sr-Latn", "Šišanje"}}}};
        QTest::newRow("inactive") << QVariantMap{{"name", "a"}, {"isActive", false}}
                                  << QVariantMap{{"name", "a"}, {"isActive", false}};
        // Four elements are dropped: duration 0, no duration, an empty id, and a text that is no
        // map. For the two that stay, " PASSIVE " becomes "passive" and the unknown "other"
        // becomes "active"; the kind is written even when it is the default. The duration 30.5 is
        // cut to 30, and position appears only for s2, the one that has it.
        QTest::newRow("segments: without id or positive duration dropped, kind normalised")
            << QVariantMap{{"name", "a"},
                           {"segments",
                            QVariantList{QVariantMap{{"id", "s0"}, {"name", "Nula"}, {"durationMin", qint64(0)}},
                                         QVariantMap{{"id", "s-"}, {"name", "Bez trajanja"}},
                                         QVariantMap{{"id", ""}, {"durationMin", qint64(10)}}, "not a map",
                                         QVariantMap{{"id", " s1 "},
                                                     {"name", " Boja "},
                                                     {"kind", " PASSIVE "},
                                                     {"durationMin", 30.5},
                                                     {"isActive", false}},
                                         QVariantMap{{"id", "s2"},
                                                     {"name", "Pranje"},
                                                     {"kind", "other"},
                                                     {"durationMin", qint64(10)},
                                                     {"position", qint64(1)}}}}}
            << QVariantMap{{"name", "a"},
                           {"segments", QVariantList{QVariantMap{{"id", "s1"},
                                                                 {"name", "Boja"},
                                                                 {"kind", "passive"},
                                                                 {"durationMin", qint64(30)},
                                                                 {"isActive", false}},
                                                     QVariantMap{{"id", "s2"},
                                                                 {"name", "Pranje"},
                                                                 {"kind", "active"},
                                                                 {"durationMin", qint64(10)},
                                                                 {"position", qint64(1)}}}}};
        // q0 goes because its text is blank. q1 becomes a text question through "Text", so its
        // allowMultiple is not written, and "no" is not a boolean false, so the question stays
        // visible. Its answers list is written although empty. In q2, 15.9 minutes becomes 15 and
        // the price 5 becomes 5.0, while a2 loses its blank target and its zero price, leaving
        // just id and text.
        QTest::newRow("questionnaire: text question, answers, untitled entries dropped")
            << QVariantMap{{"name", "a"},
                           {"questionnaireEnabled", true},
                           {"questionnaire",
                            QVariantList{
                                QVariantMap{{"id", "q0"}, {"text", "  "}},
                                QVariantMap{{"id", " q1 "},
                                            {"text", " Napomena "},
                                            {"inputType", "Text"},
                                            {"allowMultiple", true},
                                            {"questionVisible", "no"}},
                                QVariantMap{{"id", "q2"},
                                            {"text", "Dužina"},
                                            {"allowMultiple", true},
                                            {"questionVisible", false},
                                            {"description", " opis "},
                                            {"answers", QVariantList{QVariantMap{{"id", "a0"}, {"text", ""}},
                                                                     QVariantMap{{"id", "a1"},
                                                                                 {"text", "Duga"},
                                                                                 {"extraDurationMin", 15.9},
                                                                                 {"extraPrice", qint64(5)},
                                                                                 {"targetSegmentId", " s1 "},
                                                                                 {"requiresDetails", true},
                                                                                 {"detailsPrompt", " Koliko? "}},
                                                                     QVariantMap{{"id", "a2"},
                                                                                 {"text", "Kratka"},
                                                                                 {"targetSegmentId", "  "},
                                                                                 {"extraPrice", qint64(0)}}}}}}}}
            << QVariantMap{
                   {"name", "a"},
                   {"questionnaireEnabled", true},
                   {"questionnaire",
                    QVariantList{
                        QVariantMap{
                            {"id", "q1"}, {"text", "Napomena"}, {"inputType", "text"}, {"answers", QVariantList{}}},
                        QVariantMap{{"id", "q2"},
                                    {"text", "Dužina"},
                                    {"allowMultiple", true},
                                    {"questionVisible", false},
                                    {"description", "opis"},
                                    {"answers", QVariantList{QVariantMap{{"id", "a1"},
                                                                         {"text", "Duga"},
                                                                         {"extraDurationMin", qint64(15)},
                                                                         {"extraPrice", 5.0},
                                                                         {"targetSegmentId", "s1"},
                                                                         {"requiresDetails", true},
                                                                         {"detailsPrompt", "Koliko?"}},
                                                             QVariantMap{{"id", "a2"}, {"text", "Kratka"}}}}}}}};
        // f0 falls for its blank label. In f1, " SELECT " becomes "select", and of its options
        // only o1 stays, as o2 has no label and "x" is no map. f2 stores no type and is written
        // with "text"; its blank source id and its missing options are left out.
        QTest::newRow("resource fields: type lower-cased, options without label dropped")
            << QVariantMap{{"name", "a"},
                           {"detailsEnabled", true},
                           {"resourceFields",
                            QVariantList{
                                QVariantMap{{"id", "f0"}, {"label", " "}},
                                QVariantMap{{"id", " f1 "},
                                            {"label", " Boja "},
                                            {"type", " SELECT "},
                                            {"sourceInventoryId", " inv1 "},
                                            {"position", qint64(3)},
                                            {"options", QVariantList{QVariantMap{{"id", "o1"}, {"label", " Crna "}},
                                                                     QVariantMap{{"id", "o2"}, {"label", ""}}, "x"}}},
                                QVariantMap{{"id", "f2"}, {"label", "Napomena"}, {"sourceInventoryId", "  "}}}}}
            << QVariantMap{
                   {"name", "a"},
                   {"detailsEnabled", true},
                   {"resourceFields",
                    QVariantList{QVariantMap{{"id", "f1"},
                                             {"label", "Boja"},
                                             {"type", "select"},
                                             {"sourceInventoryId", "inv1"},
                                             {"position", qint64(3)},
                                             {"options", QVariantList{QVariantMap{{"id", "o1"}, {"label", "Crna"}}}}},
                                 QVariantMap{{"id", "f2"}, {"label", "Napomena"}, {"type", "text"}}}}};
    }
    // Goes through the whole document reader and not ServiceItem::fromMap alone, so the fallback
    // of the id to the map key is covered by each row.
    void serviceEntryReadsToItsSparseForm() {
        QFETCH(QVariantMap, entry);
        QFETCH(QVariantMap, written);
        const ServicesListDoc doc = ServicesListDoc::fromMap(serviceDoc(entry));
        // value() on a missing key would return a default-built item, and the later comparisons
        // would then fail with a misleading message.
        QVERIFY(doc.services.contains("s1"));
        const ServiceItem item = doc.services.value("s1");
        QCOMPARE(item.id, QStringLiteral("s1"));
        COMPARE_VALUES(item.toMap(), written);
        // What is written reads back to the same written form.
        QVariantMap again = item.toMap();
        // toMap leaves the id out, and the document reader that normally supplies it from the key
        // is not involved here, so it is put back by hand.
        again.insert("id", "s1");
        COMPARE_VALUES(ServiceItem::fromMap(again).toMap(), written);
    }

    // Checks the fields themselves, since the sparse written form only shows that a value equals
    // its default, not what that default is.
    void defaultsOfABareService() {
        const ServiceItem s = ServicesListDoc::fromMap(serviceDoc({{"name", "x"}})).services.value("s1");
        // These five are unset, not zero: a service without a price differs from one that costs 0.
        QVERIFY(!s.categoryId && !s.categoryName && !s.durationMin && !s.price && !s.position);
        // The three flags that start as true. A reader that treated a missing key as false would
        // hide prices and durations and deactivate such services.
        QVERIFY(s.showPrice && s.showDuration && s.isActive);
        QVERIFY(!s.questionnaireEnabled && !s.segmentedEnabled && !s.detailsEnabled && !s.consultationRequired &&
                !s.serviceOnDemand && !s.healthCardRequired && !s.dualEmployee && !s.manualOnly);
        QVERIFY(s.questionnaire.isEmpty() && s.segments.isEmpty() && s.resourceFields.isEmpty() &&
                s.equipmentIds.isEmpty());
    }

    // One value of the wrong kind under a key of fixed kind refuses the whole document, and the
    // error says where it is.
    void wrongKindFailsTheWholeDocument_data() {
        // "path" is the expected location of the bad value: map keys joined with dots and list
        // positions in brackets, counted in the stored list.
        QTest::addColumn<QVariantMap>("doc");
        QTest::addColumn<QString>("path");
        // Lays the bad value over an entry that is otherwise valid, so nothing else can cause the
        // failure. insert() replaces an existing key, which is what lets the "name as number" row
        // override the name set here.
        auto svc = [](const QVariantMap &extra) {
            QVariantMap e{{"name", "a"}};
            for (auto it = extra.cbegin(); it != extra.cend(); ++it) e.insert(it.key(), it.value());
            return serviceDoc(e);
        };
        QTest::newRow("service isActive as text") << svc({{"isActive", "false"}}) << "services.s1.isActive";
        QTest::newRow("price as text") << svc({{"price", "12"}}) << "services.s1.price";
        QTest::newRow("name as number") << svc({{"name", qint64(5)}}) << "services.s1.name";
        QTest::newRow("categoryId as number") << svc({{"categoryId", qint64(1)}}) << "services.s1.categoryId";
        // NaN is a real number, so its kind would do, but it cannot be cut to a whole number as
        // 45.7 can. It is refused at the same path as a value of the wrong kind.
        QTest::newRow("duration without a whole part")
            << svc({{"durationMin", std::nan("")}}) << "services.s1.durationMin";
        // The id and the positive duration matter: without them this would be a segment that the
        // reader drops, and the row would no longer be about the kind. An unknown text such as
        // "other" is accepted as "active", but a boolean is refused.
        QTest::newRow("segment kind")
            << svc({{"segments", QVariantList{QVariantMap{{"id", "x"}, {"durationMin", qint64(5)}, {"kind", true}}}}})
            << "services.s1.segments[0].kind";
        QTest::newRow("segment isActive")
            << svc({{"segments",
                     QVariantList{QVariantMap{{"id", "x"}, {"durationMin", qint64(5)}, {"isActive", "no"}}}}})
            << "services.s1.segments[0].isActive";
        QTest::newRow("question inputType")
            << svc({{"questionnaire", QVariantList{QVariantMap{{"id", "q"}, {"text", "t"}, {"inputType", qint64(1)}}}}})
            << "services.s1.questionnaire[0].inputType";
        // The bad price sits two lists deep, and the expected path carries an index for each list.
        QTest::newRow("answer extraPrice")
            << svc({{"questionnaire",
                     QVariantList{QVariantMap{
                         {"id", "q"},
                         {"text", "t"},
                         {"answers", QVariantList{QVariantMap{{"id", "a"}, {"text", "t"}, {"extraPrice", "5"}}}}}}}})
            << "services.s1.questionnaire[0].answers[0].extraPrice";
        QTest::newRow("answer targetSegmentId")
            << svc({{"questionnaire",
                     QVariantList{QVariantMap{
                         {"id", "q"},
                         {"text", "t"},
                         {"answers",
                          QVariantList{QVariantMap{{"id", "a"}, {"text", "t"}, {"targetSegmentId", qint64(2)}}}}}}}})
            << "services.s1.questionnaire[0].answers[0].targetSegmentId";
        // An option that is not a map is skipped, but one that is a map with a numeric label
        // refuses the document.
        QTest::newRow("option label")
            << svc({{"resourceFields",
                     QVariantList{
                         QVariantMap{{"id", "f"},
                                     {"label", "l"},
                                     {"options", QVariantList{QVariantMap{{"id", "o"}, {"label", qint64(3)}}}}}}}})
            << "services.s1.resourceFields[0].options[0].label";
        QTest::newRow("sourceInventoryId")
            << svc({{"resourceFields",
                     QVariantList{QVariantMap{{"id", "f"}, {"label", "l"}, {"sourceInventoryId", qint64(1)}}}}})
            << "services.s1.resourceFields[0].sourceInventoryId";
        QTest::newRow("category name") << QVariantMap{{"categories",
                                                       QVariantMap{{"c1", QVariantMap{{"name", qint64(1)}}}}}}
                                       << "categories.c1.name";
        // The integer 0 does not stand in for false; the flag has to be a boolean.
        QTest::newRow("category isActive")
            << QVariantMap{{"categories", QVariantMap{{"c1", QVariantMap{{"name", "K"}, {"isActive", qint64(0)}}}}}}
            << "categories.c1.isActive";
        // The path names the key the value was read from, so it says "pribor" even though the
        // entries end up in the equipment map.
        QTest::newRow("equipment capacity under the older key")
            << QVariantMap{{"pribor", QVariantMap{{"e1", QVariantMap{{"name", "Fen"}, {"capacity", "2"}}}}}}
            << "pribor.e1.capacity";
        // A field at the top of the document has a path of just its own key.
        QTest::newRow("version") << QVariantMap{{"version", "1"}} << "version";
    }
    // QFAIL inside the try block covers the case where no exception comes. Just CatalogTypeError
    // is caught, so another exception type does not pass for the expected one.
    void wrongKindFailsTheWholeDocument() {
        QFETCH(QVariantMap, doc);
        QFETCH(QString, path);
        try {
            ServicesListDoc::fromMap(doc);
            QFAIL("the document was read");
        } catch (const CatalogTypeError &e) {
            QCOMPARE(e.path(), path);
            // The message is checked for containing the path, not for its full wording, so the
            // text can be rephrased without breaking the rows.
            QVERIFY(e.text().contains(path));
        }
    }

    void listDocEntries() {
        const docs::Timestamp ts(1767225600, 123000000);
        const QVariantMap data{
            {"version", qint64(1)},
            {"updatedAt", QVariant::fromValue(ts)},
            {"categories",
             QVariantMap{
                 {"c1", QVariantMap{{"name", " Kosa "}, {"position", 1.8}, {"createdAt", QVariant::fromValue(ts)}}},
                 {"c2", QVariantMap{{"id", "other"}, {"name", "Nokti"}, {"isActive", false}}},
                 {"c3", QVariantMap{{"id", ""}, {"name", ""}}},
                 {"text", "not an entry"},
                 {"empty", QVariantMap{}}}},
            {"equipment",
             QVariantMap{
                 {"e0", QVariantMap{{"name", "Nula"}, {"capacity", qint64(0)}}},
                 {"e1", QVariantMap{{"name", "Mnogo"}, {"capacity", qint64(1500)}}},
                 {"e2", QVariantMap{{"id", " e2x "}, {"name", " Fen "}, {"capacity", 2.7}, {"position", qint64(4)}}},
                 {"e3", QVariantMap{{"name", "Bez kapaciteta"}}},
                 {"blank", QVariantMap{{"name", "   "}}}}}};
        const ServicesListDoc doc = ServicesListDoc::fromMap(data);
        // The expected value comes from the timestamp's own conversion, so the comparison does not
        // depend on how that conversion treats fractions or time zones.
        QCOMPARE(doc.updatedAt, ts.toDateTime());

        // "text" is skipped as it is no map, and "empty" because its map holds nothing. c3 stays
        // although its name is blank: categories are not filtered by name.
        QCOMPARE(doc.categories.keys(), (QStringList{"c1", "c2", "c3"}));
        const ServiceCategory c1 = doc.categories.value("c1");
        QCOMPARE(c1.id, QStringLiteral("c1"));
        QCOMPARE(c1.name, QStringLiteral(" Kosa "));  // category names are kept as stored
        // The stored 1.8 is cut to 1, as with the whole-number keys of services.
        QCOMPARE(c1.position, 1);
        QVERIFY(c1.isActive);
        QCOMPARE(c1.createdAt, ts.toDateTime());
        // Filed under its key, even with another stored id.
        QCOMPARE(doc.categories.value("c2").id, QStringLiteral("other"));
        QVERIFY(!doc.categories.value("c2").isActive);
        // An empty stored id counts as missing here and gives way to the key, whereas the
        // non-empty "other" of c2 takes precedence over its key.
        QCOMPARE(doc.categories.value("c3").id, QStringLiteral("c3"));

        // Unlike a category, equipment with a blank name is dropped, which is why "blank" is not
        // among the keys.
        QCOMPARE(doc.equipment.keys(), (QStringList{"e0", "e1", "e2", "e3"}));
        // Capacity is held within 1 to 999: 0 is raised to 1 and 1500 lowered to 999. A real
        // number is cut first, so 2.7 gives 2, and a missing capacity counts as 1.
        QCOMPARE(doc.equipment.value("e0").capacity, 1);
        QCOMPARE(doc.equipment.value("e1").capacity, 999);
        QCOMPARE(doc.equipment.value("e2").capacity, 2);
        // The stored " e2x " is trimmed and kept as the id, while the entry is still looked up
        // under its map key "e2".
        QCOMPARE(doc.equipment.value("e2").id, QStringLiteral("e2x"));
        QCOMPARE(doc.equipment.value("e2").name, QStringLiteral("Fen"));
        QCOMPARE(doc.equipment.value("e2").position, 4);
        QCOMPARE(doc.equipment.value("e3").capacity, 1);

        // An empty map is a valid document and equals a default-built one, so version and
        // updatedAt are not required.
        QCOMPARE(ServicesListDoc::fromMap({}), ServicesListDoc());
    }

    // The keys are tried in the order equipment, pribor, resources. The first one that is present
    // and not null supplies all the equipment; the maps are not merged.
    void equipmentComesFromTheFirstNonNullKey_data() {
        QTest::addColumn<QVariantMap>("doc");
        QTest::addColumn<QStringList>("ids");
        const QVariantMap fen{{"fen", QVariantMap{{"name", "Fen"}}}};
        const QVariantMap lampa{{"lampa", QVariantMap{{"name", "Lampa"}}}};
        QTest::newRow("pribor without equipment")
            << QVariantMap{{"pribor", fen}, {"resources", lampa}} << QStringList{"fen"};
        QTest::newRow("equipment null, then resources")
            << QVariantMap{{"equipment", null()}, {"resources", lampa}} << QStringList{"lampa"};
        // An empty map is a value, not an absence. Falling through to pribor here would bring back
        // equipment from the older key after the last item had been removed.
        QTest::newRow("an empty equipment map still wins")
            << QVariantMap{{"equipment", QVariantMap{}}, {"pribor", fen}} << QStringList{};
        // A text in place of the whole map raises no error and ends the search, in contrast to a
        // wrong kind inside an entry, such as a text capacity.
        QTest::newRow("equipment that is not a map wins and reads empty")
            << QVariantMap{{"equipment", "x"}, {"pribor", fen}} << QStringList{};
    }
    void equipmentComesFromTheFirstNonNullKey() {
        QFETCH(QVariantMap, doc);
        QFETCH(QStringList, ids);
        QCOMPARE(ServicesListDoc::fromMap(doc).equipment.keys(), ids);
    }

    void serviceItemCopyWith() {
        ServiceItem s;
        s.id = "s1";
        s.name = "Šišanje";
        s.categoryId = "c1";
        s.categoryName = "Kosa";
        s.categoryNameLocalized = {{"sr-Latn", "Kosa"}};
        s.durationMin = 30;
        s.price = 15;
        s.createdAt = QDateTime::fromMSecsSinceEpoch(1000);

        // clearCategory wins over the categoryId given beside it: "c2" is ignored, and the
        // category name and its localised names go along with the id. The designated initialisers
        // must follow the order in which the options are declared.
        const ServiceItem cleared =
            s.copyWith({.categoryId = "c2", .clearCategory = true, .clearDuration = true, .name = "Novo"});
        QVERIFY(!cleared.categoryId && !cleared.categoryName && cleared.categoryNameLocalized.isEmpty());
        QVERIFY(!cleared.durationMin);
        QCOMPARE(cleared.price, 15.0);  // an unset option keeps the value
        QCOMPARE(cleared.name, QStringLiteral("Novo"));
        QCOMPARE(cleared.id, s.id);
        QCOMPARE(cleared.createdAt, s.createdAt);

        // Starts again from s and not from the cleared copy, so it also shows that copyWith leaves
        // its source as it was.
        const ServiceItem priced = s.copyWith({.durationMin = 45, .price = 20.5});
        QCOMPARE(priced.durationMin, 45);
        QCOMPARE(priced.price, 20.5);
        QCOMPARE(priced.categoryId, s.categoryId);
        // Price has a clear flag of its own, because an option left unset already means "keep".
        QVERIFY(!s.copyWith({.clearPrice = true}).price);
        // With no options given the copy must equal the original in every field that takes part in
        // ==, which would catch such a field being forgotten in copyWith.
        QCOMPARE(s.copyWith({}), s);
    }

    // A target segment is kept when not given, cleared by none, replaced by a segment id.
    void answerCopyTellsNotGivenFromNone_data() {
        // The table holds a code and not the options themselves, because "not given" means leaving
        // the field out of the initialiser, which the slot has to spell out as separate calls.
        QTest::addColumn<int>("change");  // 0 not given, 1 none, 2 another segment
        QTest::addColumn<std::optional<QString>>("expected");
        QTest::newRow("not given keeps") << 0 << std::optional<QString>("seg1");
        QTest::newRow("none clears") << 1 << std::optional<QString>();
        QTest::newRow("a segment replaces") << 2 << std::optional<QString>("seg2");
    }
    void answerCopyTellsNotGivenFromNone() {
        QFETCH(int, change);
        QFETCH(std::optional<QString>, expected);
        ServiceQuestionAnswer a;
        a.id = "a1";
        a.text = "DA";
        a.requiresDetails = true;
        a.detailsPrompt = "Koji?";
        a.extraDurationMin = 10;
        a.extraPrice = 2.5;
        a.targetSegmentId = "seg1";
        // With the source at "seg1", leaving targetSegmentId out keeps it, naming it with
        // std::nullopt clears it, and naming "seg2" replaces it. Since std::nullopt is a real
        // instruction here, a caller that passes on an empty optional removes the target. The text
        // changes in all three cases, which shows that each call did make a changed copy.
        const ServiceQuestionAnswer copy = change == 0 ? a.copyWith({.text = "NE"})
                                           : change == 1
                                               ? a.copyWith({.targetSegmentId = std::nullopt, .text = "NE"})
                                               : a.copyWith({.targetSegmentId = QString("seg2"), .text = "NE"});
        QCOMPARE(copy.targetSegmentId, expected);
        QCOMPARE(copy.text, QString("NE"));
        QCOMPARE(copy.id, a.id);
        QCOMPARE(copy.detailsPrompt, a.detailsPrompt);
        QCOMPARE(copy.extraDurationMin, 10);
        QCOMPARE(copy.extraPrice, 2.5);
    }

    void questionAndFieldCopies() {
        ServiceQuestion q;
        q.id = "q1";
        q.text = "Alergije?";
        q.description = "Opis";
        q.allowMultiple = true;
        // Builds the answers with the list reader instead of by hand, so they have the shape that
        // stored answers get.
        q.answers = detail::answerList(QVariantList{QVariantMap{{"id", "a1"}, {"text", "DA"}}});
        const ServiceQuestion copy = q.copyWith({.inputType = ServiceQuestion::kText, .questionVisible = false});
        QCOMPARE(copy.id, q.id);
        QVERIFY(copy.isTextQuestion() && !copy.questionVisible);
        QCOMPARE(copy.answers, q.answers);
        QCOMPARE(copy.description, q.description);
        // Changing the type to text does not reset this flag in the copy, although a text question
        // that is read and written again loses it, as the questionnaire row shows.
        QVERIFY(copy.allowMultiple);
        // An empty list that is given replaces the answers; it is not taken for "not given".
        QCOMPARE(q.copyWith({.answers = QList<ServiceQuestionAnswer>()}).answers.size(), 0);
        QCOMPARE(q.copyWith({}), q);

        // Read from a map so that the type passes through the same clean-up as stored data: "
        // SELECT " has to become "select" for isSelect() to hold.
        ServiceResourceField f =
            ServiceResourceField::fromMap({{"id", "boja"},
                                           {"label", "Boja"},
                                           {"type", " SELECT "},
                                           {"position", 3},
                                           {"options", QVariantList{QVariantMap{{"id", "o1"}, {"label", "Crna"}}}}});
        QVERIFY(f.isSelect());
        // The copy takes a new id and records "boja", the id of the field it came from, as its
        // source. Position 0 is a given value like any other and must replace the 3, not be read
        // as unset.
        const ServiceResourceField copied =
            f.copyWith({.id = "tpl_1", .position = 0, .sourceInventoryId = QString("boja")});
        QCOMPARE(copied.id, QString("tpl_1"));
        QCOMPARE(copied.position, 0);
        QCOMPARE(copied.sourceInventoryId, std::optional<QString>("boja"));
        // The options come along with the copy, so the new field can be filled in without looking
        // up the one it was made from.
        QCOMPARE(copied.options, f.options);
        QCOMPARE(copied.label, f.label);
        QVERIFY(!f.copyWith({.type = QString("text")}).isSelect());
        QCOMPARE(f.copyWith({}), f);
    }

    void inventoryDocReads() {
        // std::nullopt in place of the data reads as an empty inventory and raises no error.
        QCOMPARE(ServicesInventoryDoc::fromMap(std::nullopt), ServicesInventoryDoc());
        const QVariantMap data{
            {"version", qint64(1)},
            {"items",
             QVariantMap{{"boja", QVariantMap{{"label", " Boja "},
                                              {"type", "SELECT"},
                                              {"position", qint64(0)},
                                              {"sourceInventoryId", "boja"},
                                              {"options", QVariantList{QVariantMap{{"id", "o1"}, {"label", "Crna"}}}}}},
                         {"blank", QVariantMap{{"id", "blank"}, {"label", "  "}}},
                         {"text", "skipped"}}},
            {"templates",
             QVariantMap{
                 {"s1",
                  QVariantMap{{"serviceName", " Farbanje "},
                              {"fields", QVariantList{QVariantMap{{"id", "f1"}, {"label", "Boja"}, {"type", "select"}},
                                                      QVariantMap{{"id", "f2"}}}}}},
                 {"s2", QVariantMap{{"serviceId", " "}}}}}};
        const ServicesInventoryDoc doc = ServicesInventoryDoc::fromMap(data);
        // "blank" is dropped for its empty label even though it has an id, and "text" because it
        // is no map.
        QCOMPARE(doc.items.keys(), QStringList{"boja"});
        const ServiceResourceField boja = doc.items.value("boja");
        // The stored item carries no id, so this one comes from its key.
        QCOMPARE(boja.id, QStringLiteral("boja"));
        QCOMPARE(boja.label, QStringLiteral("Boja"));
        QCOMPARE(boja.type, QStringLiteral("select"));
        QCOMPARE(boja.options.size(), 1);
        QCOMPARE(boja.sourceInventoryId, QStringLiteral("boja"));

        // A blank id is not a missing one: it is kept, trims to nothing, and the template is dropped.
        QCOMPARE(doc.templates.keys(), QStringList{"s1"});
        const ServiceTemplate t = doc.templates.value("s1");
        // s1 stores no serviceId, and a missing one is taken from the key.
        QCOMPARE(t.serviceId, QStringLiteral("s1"));
        QCOMPARE(t.serviceName, QStringLiteral("Farbanje"));
        // f2 has an id but no label and is dropped, the same rule as for resource fields inside a
        // service.
        QCOMPARE(t.fields.size(), 1);
        // Values that were not stored stay unset, so a missing position can be told from a stored
        // 0.
        QVERIFY(!t.fields.first().sourceInventoryId && !t.fields.first().position);
    }

    // The inventory reader reports errors the same way as the list reader, with paths that start
    // at "items" or "templates". The entries carry the labels they need to be kept, so the bad
    // value is what the reader trips over.
    void inventoryDocWrongKind_data() {
        QTest::addColumn<QVariantMap>("doc");
        QTest::addColumn<QString>("path");
        QTest::newRow("item position") << QVariantMap{{"items", QVariantMap{{"x", QVariantMap{{"label", "X"},
                                                                                              {"position", "1"}}}}}}
                                       << "items.x.position";
        QTest::newRow("template name") << QVariantMap{{"templates",
                                                       QVariantMap{{"s1", QVariantMap{{"serviceName", qint64(5)}}}}}}
                                       << "templates.s1.serviceName";
        QTest::newRow("template field type")
            << QVariantMap{{"templates",
                            QVariantMap{
                                {"s1", QVariantMap{{"fields", QVariantList{QVariantMap{
                                                                  {"id", "f"}, {"label", "l"}, {"type", false}}}}}}}}}
            << "templates.s1.fields[0].type";
        QTest::newRow("version") << QVariantMap{{"version", true}} << "version";
    }
    void inventoryDocWrongKind() {
        QFETCH(QVariantMap, doc);
        QFETCH(QString, path);
        try {
            ServicesInventoryDoc::fromMap(doc);
            QFAIL("the document was read");
        } catch (const CatalogTypeError &e) {
            QCOMPARE(e.path(), path);
        }
    }

    void reservationFieldValueMapForms() {
        ServiceResourceField select;
        select.id = "boja";
        select.label = "Boja";
        select.type = "select";
        select.sourceInventoryId = "inv-boja";
        select.options = {{"o1", "Crna"}, {"o2", "Smeđa"}};
        // The value takes over the definition of the field, including its options, and starts with
        // nothing chosen or typed. Holding its own options means it can be shown without going
        // back to the template.
        const auto v = ReservationInventoryFieldValue::fromTemplate(select);
        QCOMPARE(v.options, select.options);
        QVERIFY(!v.selectedOptionId && !v.selectedOptionLabel && !v.position);
        // The typed text starts empty and not unset, which is why it is written as "" below while
        // the other missing values are written as null.
        QCOMPARE(v.textValue, QString());

        // Unset values are written as null; an empty source id is left out.
        COMPARE_VALUES(v.toMap(), (QVariantMap{{"id", "boja"},
                                               {"label", "Boja"},
                                               {"type", "select"},
                                               {"sourceInventoryId", "inv-boja"},
                                               {"position", null()},
                                               {"options", QVariantList{QVariantMap{{"id", "o1"}, {"label", "Crna"}},
                                                                        QVariantMap{{"id", "o2"}, {"label", "Smeđa"}}}},
                                               {"selectedOptionId", null()},
                                               {"selectedOptionLabel", null()},
                                               {"textValue", ""}}));
        ReservationInventoryFieldValue noSource = v;
        noSource.sourceInventoryId = QString();
        // The source id is the one key that is left out when empty. The remaining keys keep their
        // place in the map even without a value.
        QVERIFY(!noSource.toMap().contains("sourceInventoryId"));
        noSource.sourceInventoryId = QStringLiteral(" ");  // not trimmed before the test
        QCOMPARE(noSource.toMap().value("sourceInventoryId").toString(), QStringLiteral(" "));

        // copyWith keeps what it is not given; a selection is never cleared to none.
        const auto chosen = v.copyWith({.selectedOptionId = "o2", .selectedOptionLabel = "Smeđa"});
        // Starts from the copy that already has a selection, to show that typing a text does not
        // undo the choice.
        const auto typed = chosen.copyWith({.textValue = "napomena"});
        QCOMPARE(typed.selectedOptionId, QStringLiteral("o2"));
        QCOMPARE(typed.textValue, QStringLiteral("napomena"));
        // Here std::nullopt means the same as leaving the option out, so "o2" stays.
        // ServiceQuestionAnswer::copyWith reads it the other way, as an order to clear.
        QCOMPARE(typed.copyWith({.selectedOptionId = std::nullopt}).selectedOptionId, QStringLiteral("o2"));
        QCOMPARE(typed.copyWith({.position = 4}).position, 4);

        // Read back: texts trimmed, type lower-cased, position truncated.
        QVariantMap stored = typed.toMap();
        // The clean map is overwritten with untidy values, so that the checks below test what the
        // reader does and not what the writer produced.
        stored.insert("textValue", "  napomena  ");
        stored.insert("type", " Select ");
        stored.insert("position", 2.6);
        const auto read = ReservationInventoryFieldValue::fromMap(stored);
        QCOMPARE(read.textValue, QStringLiteral("napomena"));
        QCOMPARE(read.type, QStringLiteral("select"));
        // 2.6 is cut to 2, where rounding would give 3.
        QCOMPARE(read.position, 2);
        QCOMPARE(read.selectedOptionLabel, QStringLiteral("Smeđa"));

        // The round trip uses position 0 on purpose: it has to come back as 0 and not as unset.
        const ReservationInventoryEntry entry{"s1", "Farbanje", {typed.copyWith({.position = 0})}};
        QCOMPARE(ReservationInventoryEntry::fromMap(entry.toMap()), entry);
        // Of the three fields "x" has no label and "y" is no map, so just "f" remains. The service
        // id is trimmed to "s1".
        const auto dropped = ReservationInventoryEntry::fromMap(
            {{"serviceId", " s1 "},
             {"fields", QVariantList{QVariantMap{{"id", "x"}}, "y", QVariantMap{{"id", "f"}, {"label", "L"}}}}});
        QCOMPARE(dropped.serviceId, QStringLiteral("s1"));
        QCOMPARE(dropped.fields.size(), 1);
        // The reader is lenient about whole fields that are incomplete, but a number where the
        // typed text belongs raises an error instead of being turned into text.
        QVERIFY_THROWS_EXCEPTION(CatalogTypeError, ReservationInventoryFieldValue::fromMap({{"textValue", qint64(3)}}));
    }

    void reservationEntriesFromTemplatesOrStored() {
        // Two templates: "farbanje" has a name and two fields, "pranje" has neither. The service
        // "bez" below has no template at all, so the three cases can be told apart.
        const ServicesInventoryDoc inventory = ServicesInventoryDoc::fromMap(QVariantMap{
            {"templates",
             QVariantMap{
                 {"farbanje",
                  QVariantMap{{"serviceName", "Farbanje (šablon)"},
                              {"fields", QVariantList{QVariantMap{{"id", "f1"},
                                                                  {"label", "Boja"},
                                                                  {"type", "select"},
                                                                  {"options", QVariantList{QVariantMap{
                                                                                  {"id", "o"}, {"label", "Crna"}}}}},
                                                      QVariantMap{{"id", "f2"}, {"label", "Napomena"}}}}}},
                 {"pranje", QVariantMap{{"serviceName", ""}, {"fields", QVariantList{}}}}}}});
        // Six services, of which three yield entries. "sisanje" is left out because its flag is
        // the text "true" and not a boolean, the next for its blank id, and the last because it is
        // no map.
        const QVariantList services{QVariantMap{{"id", " farbanje "}, {"name", "Farbanje"}, {"inventory", true}},
                                    QVariantMap{{"id", "pranje"}, {"name", "Pranje kose"}, {"inventory", true}},
                                    QVariantMap{{"id", "bez"}, {"name", "Bez šablona"}, {"inventory", true}},
                                    QVariantMap{{"id", "sisanje"}, {"name", "Šišanje"}, {"inventory", "true"}},
                                    QVariantMap{{"id", "  "}, {"name", "Bez id"}, {"inventory", true}},
                                    "not a map"};

        const QVariantMap fresh{{"services", services}, {"inventory", QVariantList{}}};
        // An empty stored list counts as nothing stored, so the result is unset and the entries
        // have to come from the templates.
        QVERIFY(!storedReservationInventory(fresh));
        const auto entries = reservationInventoryFromTemplates(fresh, inventory);
        // The entries follow the order of the services list, which the checks by position below
        // depend on.
        QCOMPARE(entries.size(), 3);
        // " farbanje " is trimmed before the lookup; with the spaces it would not match the
        // template's key.
        QCOMPARE(entries.at(0).serviceId, QStringLiteral("farbanje"));
        // The template's name takes precedence over the name held in the reservation.
        QCOMPARE(entries.at(0).serviceName, QStringLiteral("Farbanje (šablon)"));
        QCOMPARE(entries.at(0).fields.size(), 2);
        QCOMPARE(entries.at(0).fields.at(0).options.size(), 1);
        QCOMPARE(entries.at(1).serviceName, QStringLiteral("Pranje kose"));  // the template has no name
        // A service without a template still gets an entry, just without fields, so it is not lost
        // from the reservation.
        QCOMPARE(entries.at(2).serviceId, QStringLiteral("bez"));
        QVERIFY(entries.at(2).fields.isEmpty());

        // Once the reservation holds entries, they are what counts.
        const QVariantMap update = reservationInventoryUpdate({entries.at(2)});
        // updatedAt holds a placeholder that the server replaces with its own time on writing.
        // There is no time to compare yet, so the test looks at the kind of placeholder.
        QVERIFY(docs::isSentinel(update.value("updatedAt")));
        QCOMPARE(docs::asSentinel(update.value("updatedAt"))->kind, docs::FieldValue::Kind::ServerTimestamp);
        // Just the inventory value is carried over to imitate the saved reservation, as the
        // placeholder is an instruction for a write and not data that would be read back.
        const QVariantMap saved{{"services", services}, {"inventory", update.value("inventory")}};
        const auto stored = storedReservationInventory(saved);
        // Must come before the dereference below, which is undefined on an unset optional.
        QVERIFY(stored);
        // The templates would give three entries for these same services, but the single stored
        // one is returned as it is. An entry without fields also survives being written and read.
        QCOMPARE(*stored, QList<ReservationInventoryEntry>{entries.at(2)});
    }

    void documentPaths() {
        using P = ServicesFirestorePaths;
        // The city is appended as given, with no check for an empty one, so the caller has to
        // supply a usable city.
        QCOMPARE(P::cityCollection(""), QStringLiteral("business_"));
        QCOMPARE(P::cityCollection(" sarajevo"), QStringLiteral("business_ sarajevo"));  // not trimmed
        QCOMPARE(P::servicesListPathString(base::BusinessPath::fromParts("sarajevo", "b1")),
                 QStringLiteral("business_sarajevo/b1/services/list"));
        QCOMPARE(P::servicesInventoryDocPath(base::BusinessPath::fromParts("mostar", "b1")),
                 QStringLiteral("business_mostar/b1/services/inventory"));
        QCOMPARE(P::servicesTranslationsDocPath(base::BusinessPath::fromParts("mostar", "b1")),
                 QStringLiteral("business_mostar/b1/services/translations"));
        QCOMPARE(P::servicesHealthCardDocPath(base::BusinessPath::fromParts("mostar", "b1")),
                 QStringLiteral("business_mostar/b1/services/healthCard"));
    }

    // The references name the same documents as the paths, and what the store returns (integers
    // as integers, times as timestamps) parses as the written map does.
    void storedListReadsBackThroughItsReference() {
        testsupport::TestCloud cloud;
        const QVariantMap written = serviceDoc({{"name", "Šišanje"}, {"durationMinutes", 30}, {"price", 12.5}});
        // Seeds through the path helper and reads through the reference helper, so the snapshot
        // exists only if both name the same document.
        cloud.seed(ServicesFirestorePaths::servicesListDocPath(base::BusinessPath::fromParts("sarajevo", "b1")),
                   written);
        const auto ref = ServicesFirestorePaths::servicesListDocRef(base::BusinessPath::fromParts("sarajevo", "b1"),
                                                                    cloud.firestore());
        QCOMPARE(ref.path(), QStringLiteral("business_sarajevo/b1/services/list"));
        // Source::Server asks the store itself and not a local cache; await holds the test until
        // the read has finished.
        const docs::DocumentSnapshot snap = testsupport::await(ref.get(docs::Source::Server));
        QVERIFY(snap.exists());
        // Compares the parsed documents and not the raw maps, since the store may hand a number
        // back in another type than the one it was given.
        QCOMPARE(ServicesListDoc::fromMap(snap.data()), ServicesListDoc::fromMap(written));
        // The business document is the parent of the services collection, so its path is the first
        // two segments of the list path.
        QCOMPARE(
            ServicesFirestorePaths::businessDocRef(base::BusinessPath::fromParts("sarajevo", "b1"), cloud.firestore())
                .path(),
            QStringLiteral("business_sarajevo/b1"));
    }

    void deviceIdsFollowTheClockAndNeverRepeat() {
        const QDateTime t = QDateTime::fromMSecsSinceEpoch(4102444800123LL);  // later than any id made before
        // The clock stands still for both calls below, so two ids asked for at the same instant
        // are tested without depending on how fast the test runs.
        platform::Clock::setNowForTesting([t] { return t; });
        // The number is the time in microseconds: 4102444800123 ms times 1000 is 4102444800123000.
        QCOMPARE(deviceMicrosId("manual_"), QStringLiteral("manual_4102444800123000"));
        // The time has not moved, so the number goes one up to end in 001. That happens although
        // the prefix differs, which shows that the last number is shared by all prefixes and not
        // counted for each.
        QCOMPARE(deviceMicrosId("q_"), QStringLiteral("q_4102444800123001"));
    }
};

// Q_OBJECT is used in a .cpp file here, so the generated .moc file is included at the end, after
// the class it refers to is complete.
ZD_REGISTER_TEST(TstServicesModels)
#include "shared/base/business_path.h"
#include "tst_services_models.moc"
