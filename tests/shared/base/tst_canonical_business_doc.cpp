/*
 * Checks how a business document, held as a QVariantMap, is read under its short keys and its long
 * ones, and how working hours and reservation rules are written back in short form. Most tests are
 * tables: a _data slot lists documents with the expected result, and the slot of the same name
 * fetches one row and calls the static readers. The fall-back rule differs from reader to reader,
 * so the rows pin down for each one whether a blank, null, false or mistyped short value ends the
 * search. The two build tests also feed the written map back into the readers, so both directions
 * have to agree. No state is shared between tests; each document is built on the spot.
 */
#include "platform/docs/model/value.h"
#include "shared/base/canonical_business_doc.h"
#include "support/test_main.h"

#include <QtTest/QTest>

using base::CanonicalBusinessDoc;
namespace features = base::business_features;

namespace {

// Fixes the stored type to qint64. A bare literal would make an int variant, and the metaType
// comparison in buildReservationRules tells the two apart.
QVariant i64(qint64 v) { return QVariant::fromValue<qint64>(v); }
QVariant ts(qint64 s) { return QVariant::fromValue(docs::Timestamp(s, 0)); }
// Puts the rules under "rr", the map the rule readers look in first, so a row lists only the rule
// keys it is about.
QVariantMap rules(const QVariantMap &rr) { return {{"rr", rr}}; }

// The shape readWorkingHours returns for an open day. The same shape is the input of
// buildCanonicalWorkingHours, so one helper serves both directions.
QVariantMap dayOpen(const QString &start, const QString &end) {
    return {{"open", true}, {"start", start}, {"end", end}};
}
// A closed day keeps its start and end keys with null values. Whole maps are compared, so a day
// without those keys would not match.
QVariantMap dayClosed() { return {{"open", false}, {"start", docs::nullValue()}, {"end", docs::nullValue()}}; }

}  // namespace

// Qt Test finds the tests through the private slots. A slot with a _data partner runs once per
// row, and columns are fetched by name, so the names in QFETCH must match those in addColumn.
class TstCanonicalBusinessDoc : public QObject {
    Q_OBJECT
private slots:
    void texts_data() {
        QTest::addColumn<QVariantMap>("doc");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("address");
        QTest::newRow("short key wins") << QVariantMap{{"n", "Salon A"}, {"name", "Old"}, {"ad", " Ulica 1 "}}
                                        << "Salon A"
                                        << "Ulica 1";
        // Text is trimmed before it is judged: "   " becomes empty and counts as missing, so
        // "name" is used and comes out as "Salon B" without its blanks.
        QTest::newRow("blank short key falls back to the long one")
            << QVariantMap{{"n", "   "}, {"name", "  Salon B "}, {"address", "Trg 2"}} << "Salon B"
            << "Trg 2";
        QTest::newRow("null short key falls back") << QVariantMap{{"n", docs::nullValue()}, {"name", "C"}} << "C"
                                                   << "";
        QTest::newRow("both missing") << QVariantMap{} << ""
                                      << "";
        // Numbers are turned into text, not rejected: the integer 42 gives "42" and the double 1.5
        // gives "1.5".
        QTest::newRow("number stored as name reads as its text") << QVariantMap{{"n", i64(42)}, {"ad", 1.5}} << "42"
                                                                 << "1.5";
    }
    void texts() {
        QFETCH(QVariantMap, doc);
        QFETCH(QString, name);
        QFETCH(QString, address);
        QCOMPARE(CanonicalBusinessDoc::readName(doc), name);
        QCOMPARE(CanonicalBusinessDoc::readAddress(doc), address);
    }

    void everyTextReaderUsesItsOwnKeys() {
        // Each value is different from the others, so a reader that looked under another field's
        // key would return the wrong text and fail.
        const QVariantMap shortDoc{{"n", "n"},   {"f", "slots"}, {"c", "c"},   {"cd", "cd"}, {"d", "d"},
                                   {"ad", "ad"}, {"em", "em"},   {"ph", "ph"}, {"lg", "lg"}};
        const QVariantMap longDoc{
            {"name", "n"},        {"flow", "slots"}, {"category", "c"}, {"categoryDisplayName", "cd"},
            {"description", "d"}, {"address", "ad"}, {"email", "em"},   {"phone", "ph"},
            {"logoUrl", "lg"}};
        // Both documents must give the same nine results, which ties each short key to its long
        // partner.
        for (const QVariantMap &doc : {shortDoc, longDoc}) {
            QCOMPARE(CanonicalBusinessDoc::readName(doc), QStringLiteral("n"));
            QCOMPARE(CanonicalBusinessDoc::readFlow(doc), QStringLiteral("slots"));
            QCOMPARE(CanonicalBusinessDoc::readCategorySlug(doc), QStringLiteral("c"));
            QCOMPARE(CanonicalBusinessDoc::readCategoryDisplayName(doc), QStringLiteral("cd"));
            QCOMPARE(CanonicalBusinessDoc::readDescription(doc), QStringLiteral("d"));
            QCOMPARE(CanonicalBusinessDoc::readAddress(doc), QStringLiteral("ad"));
            QCOMPARE(CanonicalBusinessDoc::readEmail(doc), QStringLiteral("em"));
            QCOMPARE(CanonicalBusinessDoc::readPhone(doc), QStringLiteral("ph"));
            QCOMPARE(CanonicalBusinessDoc::readLogoUrl(doc), QStringLiteral("lg"));
        }
    }

    void active_data() {
        QTest::addColumn<QVariantMap>("doc");
        QTest::addColumn<bool>("active");
        QTest::newRow("missing") << QVariantMap{} << false;
        QTest::newRow("true") << QVariantMap{{"a", true}} << true;
        // Flag texts are trimmed and compared without regard to case, so " DA " counts as on.
        QTest::newRow("da, any case and blanks") << QVariantMap{{"a", " DA "}} << true;
        QTest::newRow("yes") << QVariantMap{{"a", "Yes"}} << true;
        QTest::newRow("text 1") << QVariantMap{{"a", "1"}} << true;
        QTest::newRow("text 0") << QVariantMap{{"a", "0"}} << false;
        QTest::newRow("non-zero number") << QVariantMap{{"a", i64(2)}} << true;
        QTest::newRow("zero double") << QVariantMap{{"a", 0.0}} << false;
        // The number is tested against zero as a double. Cutting 0.5 down to an integer first
        // would give 0 and switch the business off.
        QTest::newRow("fractional double") << QVariantMap{{"a", 0.5}} << true;
        QTest::newRow("other text") << QVariantMap{{"a", "ne"}} << false;
        // A short key that is present ends the search even when it is false. The rule flags
        // further down behave differently: there a long true still counts.
        QTest::newRow("short key present decides") << QVariantMap{{"a", false}, {"active", true}} << false;
        QTest::newRow("long key when short is missing") << QVariantMap{{"active", "true"}} << true;
        // A value that is neither boolean, number nor text reads as off, even though the timestamp
        // holds a non-zero 5.
        QTest::newRow("timestamp is not a flag") << QVariantMap{{"a", ts(5)}} << false;
    }
    void active() {
        QFETCH(QVariantMap, doc);
        QFETCH(bool, active);
        QCOMPARE(CanonicalBusinessDoc::readActive(doc), active);
    }

    void listsJoinKeepOrderAndDropRepeats() {
        // Lists are joined short key first. Here "a", " b " and "" give a and b after trimming and
        // dropping the blank, then the second list adds only c, because b is a repeat and null is
        // skipped.
        const QVariantMap doc{{"sl", QVariantList{"a", " b ", ""}},
                              {"slideshowImages", QVariantList{"b", "c", docs::nullValue()}},
                              {"bf", "not a list"},
                              {"businessFCMs", QVariantList{"t1"}},
                              {"ownerFcms", QVariantList{"t2", "t1"}},
                              {"ownerFCMs", QVariantList{"t3"}},
                              {"fcmTokens", QVariantList{"t4", "t3"}}};
        QCOMPARE(CanonicalBusinessDoc::readSlideshowImages(doc), (QStringList{"a", "b", "c"}));
        // The text under "bf" is passed over without stopping the join. The other keys follow in
        // order: t1, then t2 with its t1 dropped, then t3, then t4 with its t3 dropped.
        QCOMPARE(CanonicalBusinessDoc::readBusinessFcms(doc), (QStringList{"t1", "t2", "t3", "t4"}));
        QCOMPARE(CanonicalBusinessDoc::readSlideshowImages({}), QStringList());
    }

    void geo_data() {
        QTest::addColumn<QVariantMap>("doc");
        QTest::addColumn<QVariant>("lat");  // invalid = none
        QTest::addColumn<QVariant>("lng");
        QTest::newRow("list of numbers") << QVariantMap{{"gp", QVariantList{43.85, i64(18)}}} << QVariant(43.85)
                                         << QVariant(18.0);
        QTest::newRow("list of numeric texts")
            << QVariantMap{{"gp", QVariantList{" 43.5 ", "-18.25"}}} << QVariant(43.5) << QVariant(-18.25);
        // The two coordinates are parsed separately. "43,5" fails and leaves the latitude empty,
        // while "18" still gives a longitude, so callers must check both.
        QTest::newRow("decimal comma is not a number here")
            << QVariantMap{{"gp", QVariantList{"43,5", "18"}}} << QVariant() << QVariant(18.0);
        // A list with fewer than two elements is dropped as a whole: 1.0 is not kept as the
        // latitude, and both values come from "geo", where numeric text such as "3" is accepted
        // too.
        QTest::newRow("one element falls back to geo")
            << QVariantMap{{"gp", QVariantList{1.0}}, {"geo", QVariantMap{{"lat", 2.0}, {"lng", "3"}}}} << QVariant(2.0)
            << QVariant(3.0);
        QTest::newRow("geo not a map") << QVariantMap{{"geo", "x"}} << QVariant() << QVariant();
        QTest::newRow("nothing") << QVariantMap{} << QVariant() << QVariant();
    }
    void geo() {
        QFETCH(QVariantMap, doc);
        QFETCH(QVariant, lat);
        QFETCH(QVariant, lng);
        const auto geo = CanonicalBusinessDoc::readGeo(doc);
        // Presence is compared before the values. QCOMPARE leaves the function on a mismatch, so
        // the dereferences below are reached only when the optional holds a value.
        QCOMPARE(geo.lat.has_value(), lat.isValid());
        QCOMPARE(geo.lng.has_value(), lng.isValid());
        if (lat.isValid()) QCOMPARE(*geo.lat, lat.toDouble());
        if (lng.isValid()) QCOMPARE(*geo.lng, lng.toDouble());
    }

    void social() {
        // The result has all four keys even for an empty document, with empty text for what is
        // missing, so a caller need not test for a key.
        const QVariantMap expectEmpty{{"instagram", ""}, {"facebook", ""}, {"website", ""}, {"tiktok", ""}};
        QCOMPARE(CanonicalBusinessDoc::readSocial({}), expectEmpty);
        const QVariantMap doc{
            {"so", QVariantMap{{"ig", " @a "}, {"facebook", "fb.com/b"}, {"wb", ""}, {"website", "w"}}},
            {"social", QVariantMap{{"tiktok", "ignored: so is a map"}}}};
        // Inside "so" each network falls back on its own: the blank "wb" gives way to "website".
        // The map itself does not mix with "social", so tiktok stays empty although "social" has a
        // value.
        const QVariantMap expect{{"instagram", "@a"}, {"facebook", "fb.com/b"}, {"website", "w"}, {"tiktok", ""}};
        QCOMPARE(CanonicalBusinessDoc::readSocial(doc), expect);
        // Only a "so" that is not a map lets "social" be read, and the short inner key "tt" is
        // understood there as well.
        const QVariantMap legacy{{"so", "broken"}, {"social", QVariantMap{{"tt", "@t"}}}};
        QCOMPARE(CanonicalBusinessDoc::readSocial(legacy).value("tiktok").toString(), QStringLiteral("@t"));
    }

    void workingHours_data() {
        QTest::addColumn<QVariantMap>("doc");
        QTest::addColumn<QVariantMap>("expected");
        // A list of two texts is an open day, and 0 or false a closed one. A map without "open" is
        // closed but keeps its start, with empty text for the missing end. The one-element list
        // and the text "closed" say nothing usable, so those days are left out of the result
        // instead of being reported closed.
        QTest::newRow("short forms") << QVariantMap{{"wh", QVariantMap{{"mo", QVariantList{"09:00", "17:00"}},
                                                                       {"tu", i64(0)},
                                                                       {"we", QVariantMap{{"start", "10:00"}}},
                                                                       {"th", QVariantList{"08:00"}},
                                                                       {"fr", false},
                                                                       {"sa", "closed"}}}}
                                     << QVariantMap{
                                            {"mon", dayOpen("09:00", "17:00")},
                                            {"tue", dayClosed()},
                                            {"wed", QVariantMap{{"open", false}, {"start", "10:00"}, {"end", ""}}},
                                            {"fri", dayClosed()}};
        // A null short day key counts as missing, so "mon" is read. A double zero closes a day
        // just as the integer does.
        QTest::newRow("long day key when the short one is missing or null")
            << QVariantMap{{"wh",
                            QVariantMap{{"mo", docs::nullValue()},
                                        {"mon", QVariantMap{{"open", "da"}, {"start", "07:00"}, {"end", "12:00"}}},
                                        {"sun", 0.0}}}}
            << QVariantMap{{"mon", dayOpen("07:00", "12:00")}, {"sun", dayClosed()}};
        QTest::newRow("legacy workingHours with long day keys")
            << QVariantMap{{"workingHours",
                            QVariantMap{{"tue", QVariantMap{{"open", true}, {"start", "09:00"}, {"end", "15:00"}}}}}}
            << QVariantMap{{"tue", dayOpen("09:00", "15:00")}};
        // The two maps are not merged: once "wh" is a map, the Tuesday held in "workingHours" does
        // not appear.
        QTest::newRow("short map present wins over legacy")
            << QVariantMap{{"wh", QVariantMap{{"mo", i64(0)}}}, {"workingHours", QVariantMap{{"tue", i64(0)}}}}
            << QVariantMap{{"mon", dayClosed()}};
        QTest::newRow("nothing") << QVariantMap{} << QVariantMap{};
    }
    void workingHours() {
        QFETCH(QVariantMap, doc);
        QFETCH(QVariantMap, expected);
        // Comparing whole maps also proves that unusable days are absent, which looking up single
        // days could miss.
        QCOMPARE(CanonicalBusinessDoc::readWorkingHours(doc), expected);
    }

    void featureSwitches_data() {
        QTest::addColumn<QVariantMap>("doc");
        QTest::addColumn<QString>("shortKey");
        QTest::addColumn<QStringList>("aliases");
        QTest::addColumn<bool>("enabled");
        const QStringList sg = features::segmentedServicesAliases();
        QTest::newRow("short key on") << QVariantMap{{"ft", QVariantMap{{"sg", true}}}} << "sg" << sg << true;
        // Being present is enough for the short key to decide. An empty text reads as off and the
        // alias that is on is not consulted, unlike in the text readers, where a blank falls back.
        QTest::newRow("short key decides even when empty")
            << QVariantMap{{"ft", QVariantMap{{"sg", ""}, {"segmentedServices", true}}}} << "sg" << sg << false;
        QTest::newRow("short key off hides a top-level alias")
            << QVariantMap{{"ft", QVariantMap{{"py", false}}}, {"pay", true}} << "py" << features::payAliases()
            << false;
        QTest::newRow("legacy features map")
            << QVariantMap{{"features", QVariantMap{{"eq", "yes"}}}} << "eq" << features::equipmentAliases() << true;
        // Aliases do not decide the way the short key does: one that is off lets the search go on,
        // so the later alias at the top level, stored as 1, turns the switch on.
        QTest::newRow("alias off, later alias on")
            << QVariantMap{{"ft", QVariantMap{{"equipment", false}}}, {"pribor_enabled", i64(1)}} << "eq"
            << features::equipmentAliases() << true;
        QTest::newRow("misspelt alias at top level") << QVariantMap{{"segmenetedServices", "da"}} << "sg" << sg << true;
        QTest::newRow("aliases are matched with their case")
            << QVariantMap{{"ft", QVariantMap{{"SegmentedServices", true}}}} << "sg" << sg << false;
        // The answer depends on the alias list the caller passes. The same misspelt key turns "sg"
        // on with the full list in the row for the top-level alias, but not with this one.
        QTest::newRow("duration edit list lacks the misspelt aliases")
            << QVariantMap{{"segmenetedServices", true}} << "sg" << features::segmentedDurationEditAliases() << false;
        QTest::newRow("rules screen chat list has only chat")
            << QVariantMap{{"hasChat", true}} << "ch" << features::rulesScreenChatAliases() << false;
        // The same document as in the row before, with the opposite result, so the two chat lists
        // cannot be swapped for one another.
        QTest::newRow("calendar chat list has hasChat")
            << QVariantMap{{"hasChat", true}} << "ch" << features::calendarChatAliases() << true;
        QTest::newRow("nothing") << QVariantMap{} << "wg" << features::waitingListAliases() << false;
    }
    void featureSwitches() {
        QFETCH(QVariantMap, doc);
        QFETCH(QString, shortKey);
        QFETCH(QStringList, aliases);
        QFETCH(bool, enabled);
        QCOMPARE(CanonicalBusinessDoc::featureEnabled(doc, shortKey, aliases), enabled);
    }

    // Every alias of every store switch turns its switch on, inside "ft" and at the top level,
    // and turns no other switch on. The aliases are spelt out here as stored documents hold them.
    void everyStoreSwitchAlias() {
        // Literal texts are used on purpose in place of the lists from business_features: an alias
        // dropped there would vanish from both sides of the check and go unnoticed.
        const QList<std::pair<QString, QStringList>> stored{
            {"sg",
             {"segmentedservices", "segmentedServices", "segmented_services", "segmenetedservices",
              "segmenetedServices", "segmeneted_services"}},
            {"ss", {"selectiveServices", "selective_services", "selectiveservices"}},
            {"py", {"pay", "payEnabled", "pay_enabled"}},
            {"io", {"includeOthers", "include_others"}},
            {"iv", {"inventory", "inventoryEnabled", "inventory_enabled"}},
            {"eq", {"equipment", "equipmentEnabled", "equipment_enabled", "pribor", "priborEnabled", "pribor_enabled"}},
            {"dE", {"dualEmployee", "dualEmployeeEnabled", "dual_employee"}},
            {"mS", {"manualServices", "manualServicesEnabled", "manual_services"}},
            {"mg", {"magacin", "magacinEnabled", "magacin_enabled"}},
            {"cn", {"consultations", "consultationsEnabled", "consultations_enabled"}},
            {"sD", {"serviceOnDemand", "service_on_demand", "serviceondemand"}},
            {"zc",
             {"healthCard", "healthCards", "healthCardEnabled", "healthCardsEnabled", "health_card", "health_cards"}},
            {"wa", {"workAllocationEnabled", "serviceWorkAllocationEnabled"}},
            {"nG", {"noGuest", "noGuestEnabled"}},
        };
        // The keys here must cover those in stored. A switch missing from this table would never
        // be the one expected on, and its aliases would pass without their own switch being tried.
        const QHash<QString, QStringList> lists{
            {"sg", features::segmentedServicesAliases()},
            {"ss", features::selectiveServicesAliases()},
            {"py", features::payAliases()},
            {"io", features::includeOthersAliases()},
            {"iv", features::inventoryAliases()},
            {"eq", features::equipmentAliases()},
            {"dE", features::dualEmployeeAliases()},
            {"mS", features::manualServicesAliases()},
            {"mg", features::magacinAliases()},
            {"cn", features::consultationsAliases()},
            {"sD", features::serviceOnDemandAliases()},
            {"zc", features::healthCardAliases()},
            {"wa", features::workAllocationAliases()},
            {"nG", features::noGuestAliases()},
        };
        for (const auto &[key, aliases] : stored) {
            for (const QString &alias : aliases) {
                // The value is a boolean inside "ft" and the text "true" at the top level, so both
                // stored forms of a flag are covered.
                const QVariantMap inFt{{"ft", QVariantMap{{alias, true}}}};
                const QVariantMap atTop{{alias, "true"}};
                // Each alias is tried against all 14 switches: its own must be on and the other 13
                // off, which catches an alias that has slipped into two lists.
                for (auto other = lists.cbegin(); other != lists.cend(); ++other) {
                    const bool expected = other.key() == key;
                    QVERIFY2(CanonicalBusinessDoc::featureEnabled(inFt, other.key(), other.value()) == expected,
                             qPrintable(alias + " -> " + other.key()));
                    QVERIFY2(CanonicalBusinessDoc::featureEnabled(atTop, other.key(), other.value()) == expected,
                             qPrintable(alias + " (top) -> " + other.key()));
                }
            }
        }
    }

    void ruleFlags_data() {
        QTest::addColumn<QVariantMap>("doc");
        QTest::addColumn<bool>("autoAccept");
        QTest::addColumn<bool>("allowCancel");
        QTest::addColumn<bool>("multiSlot");
        QTest::addColumn<bool>("allowMultipleServices");
        // With no rules at all, three flags are off, but allowing multiple services is on.
        QTest::newRow("defaults") << QVariantMap{} << false << false << false << true;
        // For these three flags a true under either key wins: "aa" false with "autoAccept" true
        // gives true, and "mu" as "0" with "multiSlot" as 1 does too.
        QTest::newRow("short false does not hide long true") << rules({{"aa", false},
                                                                       {"autoAccept", true},
                                                                       {"ac", false},
                                                                       {"allowCancel", "da"},
                                                                       {"mu", "0"},
                                                                       {"multiSlot", i64(1)}})
                                                             << true << true << true << true;
        // "ms" follows another rule than the three flags above: a value that is present and not
        // null decides, so false beats the long true.
        QTest::newRow("ms false beats long true")
            << rules({{"ms", false}, {"allowMultipleServices", true}}) << false << false << false << false;
        QTest::newRow("ms null falls to long")
            << rules({{"ms", docs::nullValue()}, {"allowMultipleServices", "no"}}) << false << false << false << false;
        // The default of true applies only when no value is found. A text that is not understood
        // counts as a value and reads as off.
        QTest::newRow("ms other text is false") << rules({{"ms", "maybe"}}) << false << false << false << false;
        QTest::newRow("legacy reservationRules")
            << QVariantMap{{"reservationRules", QVariantMap{{"autoAccept", true}}}} << true << false << false << true;
    }
    void ruleFlags() {
        QFETCH(QVariantMap, doc);
        QFETCH(bool, autoAccept);
        QFETCH(bool, allowCancel);
        QFETCH(bool, multiSlot);
        QFETCH(bool, allowMultipleServices);
        QCOMPARE(CanonicalBusinessDoc::readAutoAccept(doc), autoAccept);
        QCOMPARE(CanonicalBusinessDoc::readAllowCancel(doc), allowCancel);
        QCOMPARE(CanonicalBusinessDoc::readMultiSlot(doc), multiSlot);
        QCOMPARE(CanonicalBusinessDoc::readAllowMultipleServices(doc), allowMultipleServices);
    }

    void ruleNumbers_data() {
        QTest::addColumn<QVariantMap>("doc");
        QTest::addColumn<qint64>("cancelDeadline");
        QTest::addColumn<qint64>("maxDaysAhead");
        QTest::addColumn<qint64>("minLead");
        QTest::addColumn<QVariant>("threshold");  // invalid = none
        // The deadline defaults to 24 and the two other numbers to 0, while the threshold has no
        // default and is reported as absent.
        QTest::newRow("defaults") << QVariantMap{} << qint64(24) << qint64(0) << qint64(0) << QVariant();
        QTest::newRow("text 12") << rules({{"cb", "12"}, {"md", " 30 "}, {"ml", i64(90)}, {"mt", "50"}}) << qint64(12)
                                 << qint64(30) << qint64(90) << QVariant(qint64(50));
        // Doubles are cut towards zero: 12.9 gives 12 and -3.7 gives -3, where rounding down would
        // give -4. A threshold of 0.5 becomes a present 0, which is not the same as none.
        QTest::newRow("double truncates") << rules({{"cb", 12.9}, {"md", -3.7}, {"mt", 0.5}}) << qint64(12)
                                          << qint64(-3) << qint64(0) << QVariant(qint64(0));
        // Only a double is truncated. The text "12.5" is not an integer, so the search moves on to
        // the long key and finds 6.
        QTest::newRow("decimal text falls through to the long key")
            << rules({{"cb", "12.5"}, {"cancelDeadlineHours", "6"}}) << qint64(6) << qint64(0) << qint64(0)
            << QVariant();
        QTest::newRow("decimal text and nothing else gives the default")
            << rules({{"cb", "12.5"}}) << qint64(24) << qint64(0) << qint64(0) << QVariant();
        // The deadline alone is shown with a third place to look: "x" under "rr" is unusable, so
        // the 48 at the top of the document is taken before the default of 24.
        QTest::newRow("top-level deadline is the last fall-back")
            << QVariantMap{{"rr", QVariantMap{{"cb", "x"}}}, {"cancelDeadlineHours", i64(48)}} << qint64(48)
            << qint64(0) << qint64(0) << QVariant();
        QTest::newRow("long keys") << rules({{"maxDaysAheadDays", "14"},
                                             {"minLeadTimeMin", i64(15)},
                                             {"multiSlotThreshold", i64(70)}})
                                   << qint64(24) << qint64(14) << qint64(15) << QVariant(qint64(70));
        // Neither value can be converted to an integer, and a plain cast would be undefined
        // behaviour in C++, so both must count as missing.
        QTest::newRow("not-a-number double is not an integer")
            << rules({{"cb", qQNaN()}, {"mt", qInf()}}) << qint64(24) << qint64(0) << qint64(0) << QVariant();
        // QVariant itself would convert true to 1. The reader has to look at the stored type, or
        // this row would give one day ahead instead of 0.
        QTest::newRow("a boolean is not an integer")
            << rules({{"md", true}}) << qint64(24) << qint64(0) << qint64(0) << QVariant();
    }
    void ruleNumbers() {
        QFETCH(QVariantMap, doc);
        QFETCH(qint64, cancelDeadline);
        QFETCH(qint64, maxDaysAhead);
        QFETCH(qint64, minLead);
        QFETCH(QVariant, threshold);
        QCOMPARE(CanonicalBusinessDoc::readCancelDeadlineHours(doc), cancelDeadline);
        QCOMPARE(CanonicalBusinessDoc::readMaxDaysAhead(doc), maxDaysAhead);
        QCOMPARE(CanonicalBusinessDoc::readMinLeadTimeMin(doc), minLead);
        const auto t = CanonicalBusinessDoc::readMultiSlotThreshold(doc);
        QCOMPARE(t.has_value(), threshold.isValid());
        if (t) QCOMPARE(*t, threshold.toLongLong());
    }

    void buildWorkingHours() {
        // One day for each case: complete, without a start, closed but still holding hours, not a
        // map, and open given as text.
        const QVariantMap days{
            {"mon", dayOpen("09:00", "17:00")},
            {"tue", QVariantMap{{"open", true}, {"end", "12:00"}}},
            {"wed", QVariantMap{{"open", false}, {"start", "09:00"}, {"end", "17:00"}}},
            {"thu", "not a map"},
            {"fri", QVariantMap{{"open", "da"}, {"start", "08:00"}, {"end", "14:00"}}},
        };
        // Tuesday keeps an empty text for its missing start so that the list still has two
        // elements. Wednesday's hours are discarded for a plain 0, and Thursday is not written at
        // all.
        const QVariantMap expected{
            {"mo", QVariantList{"09:00", "17:00"}},
            {"tu", QVariantList{"", "12:00"}},
            {"we", i64(0)},
            {"fr", QVariantList{"08:00", "14:00"}},
        };
        const QVariantMap wh = CanonicalBusinessDoc::buildCanonicalWorkingHours(days);
        QCOMPARE(wh, expected);
        // Numeric variants of different types can compare equal, so the comparison above would
        // also accept a zero stored as a double.
        QVERIFY(docs::isInteger(wh.value("we")));

        // What is written reads back as it was meant.
        const QVariantMap back = CanonicalBusinessDoc::readWorkingHours({{"wh", wh}});
        QCOMPARE(back.value("mon"), QVariant(dayOpen("09:00", "17:00")));
        // Closing a day loses its hours for good: Wednesday went in with 09:00 to 17:00 and comes
        // back with nulls.
        QCOMPARE(back.value("wed"), QVariant(dayClosed()));
        QVERIFY(!back.contains("thu"));
    }

    void buildReservationRules_data() {
        QTest::addColumn<int>("variant");
        QTest::addColumn<QVariantMap>("expected");
        const QVariant del = docs::FieldValue::deleteField();
        const QVariant now = docs::FieldValue::serverTimestamp();
        QTest::newRow("deadline and threshold apply")
            << 0 << QVariantMap{{"aa", true}, {"ac", true},    {"ms", false},   {"mu", true},    {"v", i64(1)},
                                {"ua", now},  {"ml", i64(30)}, {"md", i64(60)}, {"cb", i64(12)}, {"mt", i64(50)}};
        // The input does hold 12 and 50, but with the flags off they are replaced by the delete
        // marker. The unset numbers for "ml" and "md" are treated differently: their keys are
        // simply left out.
        QTest::newRow("flags off delete deadline and threshold")
            << 1 << QVariantMap{{"aa", false}, {"ac", false}, {"ms", true}, {"mu", false},
                                {"v", i64(1)}, {"ua", now},   {"cb", del},  {"mt", del}};
        // A flag that is on but has no number must not keep an old one, so the delete marker is
        // written here as well.
        QTest::newRow("flags on without values delete too")
            << 2 << QVariantMap{{"aa", false}, {"ac", true}, {"ms", true}, {"mu", true},
                                {"v", i64(1)}, {"ua", now},  {"cb", del},  {"mt", del}};
    }
    void buildReservationRules() {
        QFETCH(int, variant);
        QFETCH(QVariantMap, expected);
        // Variants 1 and 2 set only what they are about and rely on the defaults of this struct,
        // which include multiple services being allowed.
        CanonicalBusinessDoc::ReservationRulesInput in;
        if (variant == 0) {
            in.autoAccept = true;
            in.allowCancel = true;
            in.allowMultipleServices = false;
            in.multiSlot = true;
            in.cancelDeadlineHours = 12;
            in.maxDaysAhead = 60;
            in.minLeadTimeMin = 30;
            in.multiSlotThreshold = 50;
        } else if (variant == 1) {
            in.cancelDeadlineHours = 12;  // allow-cancel and multi-slot are off
            in.multiSlotThreshold = 50;
        } else {
            in.allowCancel = true;
            in.multiSlot = true;
        }
        const QVariantMap rr = CanonicalBusinessDoc::buildCanonicalReservationRules(in);
        // The loop below walks only the expected keys, so this line is what catches a surplus one.
        // A QVariantMap is sorted by key, so the order in which entries were added does not
        // matter.
        QCOMPARE(rr.keys(), expected.keys());
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            QVERIFY2(rr.value(it.key()) == it.value(), qPrintable(it.key()));
            // Equality between numeric variants can hold across types, so the stored type is
            // compared separately: an int 12 in place of a qint64 would pass the line above.
            QCOMPARE(rr.value(it.key()).metaType(), it.value().metaType());
        }
        if (variant == 0) {
            // What is written reads back the same.
            const QVariantMap doc{{"rr", rr}};
            QCOMPARE(CanonicalBusinessDoc::readCancelDeadlineHours(doc), qint64(12));
            QCOMPARE(CanonicalBusinessDoc::readAllowMultipleServices(doc), false);
            QCOMPARE(CanonicalBusinessDoc::readMultiSlotThreshold(doc), std::optional<qint64>(50));
        }
    }
};

// Q_OBJECT is used in a .cpp file here, so the .moc file has to be included after the class, or
// the meta-object code would be missing when linking.
ZD_REGISTER_TEST(TstCanonicalBusinessDoc)
#include "tst_canonical_business_doc.moc"
