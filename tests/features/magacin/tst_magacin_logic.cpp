// The warehouse's readers, keys, price texts, the write plans of sales and rollbacks as pure
// functions of the documents read, and the check's rules.
#include "features/magacin/magacin_cart.h"
#include "features/magacin/magacin_models.h"
#include "features/magacin/magacin_sale_plans.h"
#include "platform/docs/model/field_path.h"
#include "platform/docs/model/value.h"
#include "shared/base/app_error.h"
#include "support/test_main.h"

#include <QtTest/QTest>

#include <cmath>
#include <ctime>

using namespace magacin;
using namespace magacin::detail;

namespace {

// Wraps a whole number as a 64-bit integer variant, the type the expected counts are written in; a
// bare literal such as 4 would make an int variant instead.
QVariant i64(qint64 v) { return QVariant::fromValue<qint64>(v); }

// Runs the call and returns the message of the AppError it throws, or an empty string when it
// throws none. An AppError without text would therefore look like success, and any other exception
// passes through and fails the running test.
QString failureOf(const std::function<void()> &f) {
    try {
        f();
    } catch (const base::AppError &e) {
        return e.message();
    }
    return {};
}

// The value at a dotted path of a nested map (test data has no dotted ids).
QVariant at(const QVariantMap &m, const QString &dotted) {
    return docs::valueAt(m, docs::FieldPath(dotted.split('.')));
}

// A server timestamp has no value of its own yet, so the tests can only check for the marker's
// kind. The first test of s covers ordinary values, which are no marker at all.
bool isServerTime(const QVariant &v) {
    const auto s = docs::asSentinel(v);
    return s && s->kind == docs::FieldValue::Kind::ServerTimestamp;
}

// Builds a warehouse document from items, keyed by item key. The counter "ni" is simply the number
// of items passed, which equals the highest id only when the ids run 1, 2, 3 without gaps.
QVariantMap itemsDoc(std::initializer_list<WarehouseItem> items) {
    QVariantMap i;
    for (const WarehouseItem &it : items) i.insert(it.key, it.toMap());
    return {{"ni", i64(qint64(items.size()))}, {"i", i}};
}

// The key is the decimal text of the id, so item(13, ...) has key "13" and the two cannot disagree
// in the test data.
WarehouseItem item(qint64 id, const QString &name, qint64 q, double p) { return {QString::number(id), id, name, q, p}; }

// Sets TZ for one scope, so local dates are those of that zone.
struct ZoneScope {
    QByteArray old;
    bool had;
    // qgetenv gives an empty array both for an unset and for an empty TZ, so a separate flag
    // records whether the variable existed and the destructor can restore exactly that state.
    explicit ZoneScope(const char *zone) : old(qgetenv("TZ")), had(qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", zone);
        // The C library keeps the zone it has already read, so tzset must follow the change of TZ
        // for local time conversions to pick it up.
        tzset();
    }
    ~ZoneScope() {
        if (had) qputenv("TZ", old);
        else qunsetenv("TZ");
        // Without this second tzset the tests that run later could keep computing local dates in
        // the scope's zone although TZ itself is restored.
        tzset();
    }
};

}  // namespace

class TestMagacinRecords : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs the slot of the same name without "_data" once for each row here. QFETCH and
    // QTEST find their values by column name, so a renamed column must be renamed in both places.
    void itemReader_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariantMap>("map");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("quantity");
        QTest::addColumn<double>("price");
        // The number in the key, 12, beats the stored id 7, and the name loses its outer blanks.
        QTest::newRow("key wins over id")
            << "12" << QVariantMap{{"id", i64(7)}, {"n", " Gel "}, {"q", i64(3)}, {"p", 4.5}} << qint64(12) << "Gel"
            << qint64(3) << 4.5;
        QTest::newRow("no number, no id") << "abc" << QVariantMap{{"n", "X"}} << qint64(0) << "X" << qint64(0) << 0.0;
        // The key "abc" is no number, so the stored id is used. Fractions are cut, not rounded:
        // 7.9 becomes 7 and 2.7 becomes 2.
        QTest::newRow("id truncated") << "abc" << QVariantMap{{"id", 7.9}, {"q", 2.7}} << qint64(7) << "" << qint64(2)
                                      << 0.0;
        QTest::newRow("empty map") << "5" << QVariantMap{} << qint64(5) << "" << qint64(0) << 0.0;
        QTest::newRow("integer price") << "5" << QVariantMap{{"p", i64(3)}} << qint64(5) << "" << qint64(0) << 3.0;
    }
    void itemReader() {
        QFETCH(QString, key);
        QFETCH(QVariantMap, map);
        const WarehouseItem it = WarehouseItem::fromCompactMap(key, map);
        QCOMPARE(it.key, key);
        QTEST(it.id, "id");
        QTEST(it.name, "name");
        QTEST(it.quantity, "quantity");
        QTEST(it.priceBam, "price");
    }

    // Missing fields get defaults, but a field that is present with the wrong type must stop the
    // read. Even the text "5" is refused as a quantity instead of being converted.
    void wrongTypesFailTheRead() {
        QVERIFY(!failureOf([] { WarehouseItem::fromCompactMap("1", {{"n", i64(5)}}); }).isEmpty());
        QVERIFY(!failureOf([] { WarehouseItem::fromCompactMap("1", {{"q", "5"}}); }).isEmpty());
        QVERIFY(!failureOf([] { MagacinSaleHistoryEntry::fromMap({{"totalPriceBam", "1"}}, "d", "s"); }).isEmpty());
        QVERIFY(
            !failureOf([] {
                 // The check reaches into the single lines: a boolean quantity inside item "1"
                 // fails the whole entry.
                 MagacinSaleHistoryEntry::fromMap({{"items", QVariantMap{{"1", QVariantMap{{"q", true}}}}}}, "d", "s");
             }).isEmpty());
        // saleType is read whatever it holds.
        QVERIFY(failureOf([] { MagacinSaleHistoryEntry::fromMap({{"saleType", i64(3)}}, "d", "s"); }).isEmpty());
    }

    void entryReader() {
        // Line "1" has no "q" or "ops", so it reads as quantity 0 and one operation. Entry "2" is
        // not a map and is skipped without failing the read, which leaves one line.
        const QVariantMap lines{{"1", QVariantMap{{"n", " Gel "}, {"p", 9.0}}}, {"2", "not a map"}};
        const auto e = MagacinSaleHistoryEntry::fromMap(
            {{"items", lines}, {"active", "false"}, {"saleType", "reservation "}, {"monthKey", " 2024-03 "}},
            "2024-03-05", "s1");
        // An entry without a stored operation count stands for one operation, not zero.
        QCOMPARE(e.operationCount, qint64(1));
        QCOMPARE(e.lines.size(), 1);
        QCOMPARE(e.lines[0].ops, qint64(1));
        QCOMPARE(e.lines[0].quantity, qint64(0));
        QCOMPARE(e.lines[0].name, QStringLiteral("Gel"));
        QVERIFY(e.active);  // only the boolean false marks a rolled-back sale
        QCOMPARE(e.type, MagacinSaleType::reservation);
        QCOMPARE(e.monthKey, QStringLiteral("2024-03"));
        QVERIFY(!e.soldAtStored);

        // The sale type is trimmed but compared with its case: "reservation " above is a
        // reservation, while "Reservation" falls back to manual. Items held as a list instead of a
        // map give no lines.
        const auto m = MagacinSaleHistoryEntry::fromMap(
            {{"saleType", "Reservation"}, {"active", false}, {"items", QVariantList{1, 2}}}, "d", "s");
        QCOMPARE(m.type, MagacinSaleType::manual);
        QVERIFY(!m.active);
        QVERIFY(m.lines.isEmpty());
    }

    void keysFollowTheLocalDate() {
        const QDateTime late(QDate(2024, 3, 5), QTime(23, 30));
        QCOMPARE(salesHistoryDayDocId(late), QStringLiteral("2024-03-05"));
        QCOMPARE(monthKey(late), QStringLiteral("2024-03"));
        QCOMPARE(dayKey(late), QStringLiteral("05"));
        // A year below 1000 shows that the two keys are formatted differently: the day id pads the
        // year to four digits, the month key does not. Code must not assume that the month key is
        // always the start of the day id.
        const QDateTime early(QDate(999, 1, 2), QTime(8, 0));
        QCOMPARE(salesHistoryDayDocId(early), QStringLiteral("0999-01-02"));
        QCOMPARE(monthKey(early), QStringLiteral("999-01"));
        QCOMPARE(reservationSaleDocId("r.1"), QStringLiteral("reservation_r.1"));
    }

    void keysInSarajevo() {
        // The zone is fixed because the expected dates below depend on it; on a machine running in
        // UTC the same moment would still belong to the fifth.
        ZoneScope zone("Europe/Sarajevo");
        // 00:30 on the sixth in Sarajevo is 23:30 UTC on the fifth.
        const QDateTime sold = QDateTime(QDate(2024, 3, 5), QTime(23, 30), Qt::UTC).toLocalTime();
        QCOMPARE(sold.time(), QTime(0, 30));
        QCOMPARE(salesHistoryDayDocId(sold), QStringLiteral("2024-03-06"));
        QCOMPARE(dayKey(sold), QStringLiteral("06"));
        // A time held in UTC is still keyed by the local date.
        QCOMPARE(salesHistoryDayDocId(QDateTime(QDate(2024, 3, 5), QTime(23, 30), Qt::UTC)),
                 QStringLiteral("2024-03-06"));
    }

    // The rows use NaN to mean that the text must be refused, since zero is itself a valid price.
    // Both a decimal comma and surrounding blanks are accepted.
    void prices_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("price");  // NaN: refused
        const double no = std::nan("");
        QTest::newRow("comma") << "12,5" << 12.5;
        QTest::newRow("blanks") << " 3 " << 3.0;
        QTest::newRow("zero") << "0" << 0.0;
        QTest::newRow("empty") << "" << no;
        QTest::newRow("negative") << "-1" << no;
        QTest::newRow("letters") << "abc" << no;
        QTest::newRow("thousands and comma") << "1.234,5" << no;
        // Text conversion to double can accept "inf" and "nan", so these rows make sure that such
        // values never count as a price.
        QTest::newRow("infinity") << "inf" << no;
        QTest::newRow("nan") << "nan" << no;
    }
    void prices() {
        QFETCH(QString, text);
        QFETCH(double, price);
        // Both parsers go through the same rows and have to agree. The fallback -99 is the
        // expected price of no row, so a wrongly refused text shows up as a mismatch.
        for (const auto &parsed : {parsePriceBam(text), parseCartPrice(text)}) {
            if (std::isnan(price)) QVERIFY2(!parsed, qPrintable(text));
            else QCOMPARE(parsed.value_or(-99), price);
        }
        // Output has two decimals and a decimal point, although input may use a comma.
        QCOMPARE(money(12.5), QStringLiteral("12.50 BAM"));
        QCOMPARE(money(11.4), QStringLiteral("11.40 BAM"));
    }
};

// Each plan is computed from plain maps, so the tests need no store. The fixed sale time in m_keys
// yields month "2024-03" and day "05", which is why those keys appear throughout the input and the
// expected paths. Writes that come as lists of paths and values are expanded into nested maps
// before they are checked.
class TestMagacinPlans : public QObject {
    Q_OBJECT
    const SaleKeys m_keys = SaleKeys::of(QDateTime(QDate(2024, 3, 5), QTime(10, 15)));

private slots:
    void expandDotted() {
        // The qualified name is required: inside this class a plain expandDotted would find the
        // test slot of that name, not the function under test. The same holds for the other tests
        // of the class.
        const QVariantMap m = magacin::detail::expandDotted(
            {{{"u"}, 1}, {{"i", "7", "q"}, 2}, {{"x"}, 3}, {{"x", "y"}, 4}, {{"s", "a.b", "q"}, 5}});
        QCOMPARE(m.value("u").toInt(), 1);
        QCOMPARE(m.value("i").toMap().value("7").toMap().value("q").toInt(), 2);
        QCOMPARE(m.value("x").toMap().value("y").toInt(), 4);  // the earlier leaf gave way to a map
        QCOMPARE(m.value("s").toMap().value("a.b").toMap().value("q").toInt(), 5);  // a dotted id stays one key
        QCOMPARE(readNestedMap(m, {"i", "7"}).value("q").toInt(), 2);
        // A path that ends on something other than a map, here the number at "u", reads as an
        // empty map and not as an error.
        QVERIFY(readNestedMap(m, {"u"}).isEmpty());
        // Numbers are cut to whole ones, 2.9 to 2, and text counts as 0. This is more lenient than
        // the record readers, which fail on a number stored as text.
        QCOMPARE(nestedNumber({{"a", QVariantMap{{"b", 2.9}}}}, {"a", "b"}), qint64(2));
        QCOMPARE(nestedNumber({{"a", "5"}}, {"a"}), qint64(0));
    }

    void lineMerging_data() {
        QTest::addColumn<QList<MagacinSaleLine>>("lines");
        QTest::addColumn<qint64>("quantity");
        QTest::addColumn<double>("amount");
        // Lines of one item are merged and share one price: the override of 4.5 covers all five
        // pieces, 5 × 4.5 = 22.5, and not just the three it came with.
        QTest::newRow("later override") << QList<MagacinSaleLine>{{"1", 2, {}}, {"1", 3, 4.5}} << qint64(5) << 22.5;
        // A later line without an override does not clear the earlier one, so the order of the two
        // lines makes no difference to the total.
        QTest::newRow("override kept") << QList<MagacinSaleLine>{{"1", 2, 4.5}, {"1", 3, {}}} << qint64(5) << 22.5;
        // Lines with a quantity of zero or less are dropped together with their override. The
        // 100.0 therefore has no effect, and two pieces at the item's own 10.0 make 20.0.
        QTest::newRow("zero lines dropped")
            << QList<MagacinSaleLine>{{"1", 0, 100.0}, {"1", 2, {}}, {"1", -1, {}}} << qint64(2) << 20.0;
    }
    void lineMerging() {
        QFETCH(QList<MagacinSaleLine>, lines);
        const QList<PreparedLine> merged = prepareLines(lines);
        QCOMPARE(merged.size(), 1);
        // The item costs 10.0 and has a stock of 9, enough for every row, so the totals depend
        // only on how the lines were merged.
        const auto plan = buildManualSalePlan(merged, m_keys, "s", itemsDoc({item(1, "Gel", 9, 10.0)}), {}, false);
        QTEST(plan.result.totalQuantity, "quantity");
        QTEST(plan.result.totalPriceBam, "amount");
    }

    void lineFailures() {
        QCOMPARE(failureOf([] { prepareLines({{"1", 0, {}}}); }), QStringLiteral("Prodaja ne sadrzi nijedan artikal."));
        const QVariantMap items = itemsDoc({item(1, "Gel", 2, 1.0)});
        QCOMPARE(failureOf([&] {
                     buildManualSalePlan(prepareLines({{"9", 1, {}}}), m_keys, "s", items, {}, false);
                 }),
                 QStringLiteral("Artikal 9 nije pronadjen."));
        // Either line alone would fit the stock of 2, but together they ask for 3. The stock check
        // has to see merged quantities, or a split sale could oversell the item.
        QCOMPARE(failureOf([&] {
                     buildManualSalePlan(prepareLines({{"1", 2, {}}, {"1", 1, {}}}), m_keys, "s", items, {}, false);
                 }),
                 QStringLiteral("Nema dovoljno stanja za Gel."));
    }

    void manualSaleMaps() {
        const QVariantMap items = itemsDoc({item(1, "Gel", 10, 3.2), item(2, "Sampon", 4, 5.0)});
        // The day "05" deliberately lacks "tp" and "tmc", and its item "1" lacks "p" and "mc", so
        // the plan has to start those sums from zero.
        const QVariantMap monthly{
            {"tq", i64(4)},
            {"tp", 10.0},
            {"tmc", i64(2)},
            {"trc", i64(7)},
            {"d",
             QVariantMap{{"05", QVariantMap{{"tq", i64(1)},
                                            {"trc", i64(3)},
                                            {"i", QVariantMap{{"1", QVariantMap{{"q", i64(1)}, {"rc", i64(3)}}}}}}}}}};
        const auto plan =
            buildManualSalePlan(prepareLines({{"1", 2, {}}, {"2", 1, {}}}), m_keys, "sale1", items, monthly, false);
        // Two pieces at 3.2 and one at 5.0 make 6.4 + 5.0 = 11.4 for 3 pieces.
        QCOMPARE(plan.result, (MagacinSaleResult{3, 11.4}));
        const QVariantMap w = magacin::detail::expandDotted(plan.warehouseWrite);
        QCOMPARE(at(w, "i.1.q"), i64(8));
        QCOMPARE(at(w, "i.2.q"), i64(3));
        QVERIFY(isServerTime(w.value("u")));
        QCOMPARE(w.value("i").toMap().value("1").toMap().keys(), QStringList{"q"});  // a sale writes only the stock

        const QVariantMap m = magacin::detail::expandDotted(plan.monthlyWrite);
        // The plan writes finished sums, not increments: 4 + 3 = 7 pieces and 10.0 + 11.4 = 21.4.
        // A manual sale raises "tmc" from 2 to 3 and carries "trc" over at 7. Because the sums
        // rest on the document that was read, the plan is only right for that state of it.
        QCOMPARE(at(m, "tq"), i64(7));
        QCOMPARE(at(m, "tp").toDouble(), 21.4);
        QCOMPARE(at(m, "tmc"), i64(3));
        QCOMPARE(at(m, "trc"), i64(7));
        // The day adds up on its own, separately from the month: 1 + 3 = 4 pieces, and an amount
        // that starts at zero and becomes 11.4.
        QCOMPARE(at(m, "d.05.tq"), i64(4));
        QCOMPARE(at(m, "d.05.tp").toDouble(), 11.4);
        QCOMPARE(at(m, "d.05.tmc"), i64(1));
        QCOMPARE(at(m, "d.05.trc"), i64(3));
        // Item "1" goes from 1 to 3 pieces and keeps its "rc" of 3, while "mc" counts this sale
        // once, not once per piece.
        QCOMPARE(at(m, "d.05.i.1.q"), i64(3));
        QCOMPARE(at(m, "d.05.i.1.p").toDouble(), 6.4);
        QCOMPARE(at(m, "d.05.i.1.mc"), i64(1));
        QCOMPARE(at(m, "d.05.i.1.rc"), i64(3));
        QCOMPARE(at(m, "d.05.i.2.n").toString(), QStringLiteral("Sampon"));
        QCOMPARE(at(m, "m").toString(), QStringLiteral("2024-03"));
        QCOMPARE(docs::asTimestamp(at(m, "u"))->toMillis(), m_keys.soldAt.toMSecsSinceEpoch());  // the sale time

        // Unlike the other two writes, the day write is already nested, so it is read without
        // expandDotted. The entry sits under the sale id.
        const QVariantMap e = at(plan.dayWrite, "sales.sale1").toMap();
        QCOMPARE(e.value("saleType").toString(), QStringLiteral("manual"));
        QCOMPARE(e.value("totalQuantity"), i64(3));
        QCOMPARE(e.value("totalPriceBam").toDouble(), 11.4);
        QCOMPARE(e.value("operationCount"), i64(1));
        QCOMPARE(at(e, "items.1.p").toDouble(), 6.4);
        QCOMPARE(at(e, "items.1.ops"), i64(1));
        QCOMPARE(e.value("dayKey").toString(), QStringLiteral("05"));
        QVERIFY(isServerTime(e.value("createdAt")));
        QVERIFY(isServerTime(plan.dayWrite.value("createdAt")));
        // The last argument tells the builder that the day document already exists. Then the
        // document's own "createdAt" is left out, since writing it again would overwrite the time
        // of the day's first sale.
        QVERIFY(!buildManualSalePlan(prepareLines({{"1", 1, {}}}), m_keys, "s", items, {}, true)
                     .dayWrite.contains("createdAt"));
    }

    // A reservation can be sold in several steps that all add to one entry and one sale summary.
    // Two pieces of item "2" for 16.0 are already booked; this step adds one piece of item "1" at
    // 3.0 and one of item "2" at the override 7.0, which makes 10.0.
    void reservationSaleAccumulates() {
        const QVariantMap items = itemsDoc({item(1, "Gel", 10, 3.0), item(2, "Vosak", 10, 8.0)});
        const QVariantMap reservation{
            {"status", " Confirmed "},
            {"sale", QVariantMap{{"tq", i64(2)},
                                 {"tp", 16.0},
                                 {"saleHistoryDayId", "2024-03-04"},
                                 {"i", QVariantMap{{"2", QVariantMap{{"q", i64(2)}, {"p", 16.0}}}}}}}};
        const QVariantMap day{
            {"sales",
             QVariantMap{
                 {"reservation_r1",
                  QVariantMap{
                      {"saleType", "reservation"},
                      {"active", true},
                      {"totalQuantity", i64(2)},
                      {"totalPriceBam", 16.0},
                      {"operationCount", i64(1)},
                      {"items", QVariantMap{{"2", QVariantMap{{"q", i64(2)}, {"p", 16.0}, {"ops", i64(1)}}}}}}}}}};
        const auto plan = buildReservationSalePlan(prepareLines({{"1", 1, {}}, {"2", 1, 7.0}}), m_keys,
                                                   "reservation_r1", "r1", "business_x/b/reservations_slots/r1",
                                                   QString(), items, {}, reservation, day, true);
        QCOMPARE(plan.result, (MagacinSaleResult{2, 10.0}));  // this operation alone
        QVERIFY(!plan.replaceEntry);
        const QVariantMap e = at(plan.dayWrite, "sales.reservation_r1").toMap();
        // The entry holds the sum over both steps: 1 + 1 operations, 2 + 2 pieces and 16.0 + 10.0
        // = 26.0. The plan's result reports just this step.
        QCOMPARE(e.value("operationCount"), i64(2));
        QCOMPARE(e.value("totalQuantity"), i64(4));
        QCOMPARE(e.value("totalPriceBam").toDouble(), 26.0);
        QCOMPARE(at(e, "items.2.q"), i64(3));
        // Operations are counted per item too: item "2" was part of both steps, item "1" only of
        // the second.
        QCOMPARE(at(e, "items.2.ops"), i64(2));
        QCOMPARE(at(e, "items.1.ops"), i64(1));
        // An entry that is being extended keeps its first creation time, so the write must not
        // carry a new one.
        QVERIFY(!e.contains("createdAt"));
        // An employee id given as QString() is stored as empty text, while the {} passed for the
        // second plan below is stored as null. The two cases must stay distinct.
        QCOMPARE(e.value("employeeId").toString(), QString(""));
        QVERIFY(!docs::isNull(e.value("employeeId")));
        const QVariantMap r = magacin::detail::expandDotted(plan.reservationWrite);
        QCOMPARE(at(r, "sale.tq"), i64(4));
        QCOMPARE(at(r, "sale.tp").toDouble(), 26.0);
        // Item "2" had 16.0 booked and gains one piece at 7.0, which gives 23.0.
        QCOMPARE(at(r, "sale.i.2.p").toDouble(), 23.0);
        // The stored reservation has just the single day id of the fourth. The list takes that id
        // over and appends the fifth, so both days stay reachable, while the single field moves on
        // to the latest day.
        QCOMPARE(at(r, "sale.saleHistoryDayIds").toList(), (QVariantList{"2024-03-04", "2024-03-05"}));
        QCOMPARE(at(r, "sale.saleHistoryDayId").toString(), QStringLiteral("2024-03-05"));
        const QVariantMap m = magacin::detail::expandDotted(plan.monthlyWrite);
        // A reservation sale raises "trc" and leaves "tmc" at zero, the reverse of a manual sale.
        // With an empty monthly document both start from nothing.
        QCOMPARE(at(m, "trc"), i64(1));
        QCOMPARE(at(m, "tmc"), i64(0));
        QCOMPARE(at(m, "d.05.i.1.rc"), i64(1));

        // A rolled-back entry of the day starts afresh.
        QVariantMap rolled = day;
        // Merging changes just the "active" flag; the old counts stay in the entry, so the checks
        // below would notice if the plan added to them.
        rolled = mergedInto(rolled, magacin::detail::expandDotted({{{"sales", "reservation_r1", "active"}, false}}));
        const auto fresh = buildReservationSalePlan(prepareLines({{"1", 1, {}}}), m_keys, "reservation_r1", "r1", "p",
                                                    {}, items, {}, {{"status", "pending"}}, rolled, true);
        // The replace flag tells the writer to put the new entry in place of the old one. A merge
        // would leave item "2" of the rolled-back sale behind, because the new entry does not
        // mention it.
        QVERIFY(fresh.replaceEntry);
        const QVariantMap f = at(fresh.dayWrite, "sales.reservation_r1").toMap();
        // Had the old entry been extended, this would be 2 operations and 3 pieces. A fresh entry
        // also gets its own creation time.
        QCOMPARE(f.value("operationCount"), i64(1));
        QCOMPARE(f.value("totalQuantity"), i64(1));
        QVERIFY(f.contains("createdAt"));
        QVERIFY(docs::isNull(f.value("employeeId")));
    }

    void reservationStatus_data() {
        QTest::addColumn<QVariant>("status");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("confirmed with blanks") << QVariant(" Confirmed ") << true;
        QTest::newRow("pending") << QVariant("PENDING") << true;
        QTest::newRow("done") << QVariant("done") << false;
        QTest::newRow("cancelled") << QVariant("cancelled") << false;
        QTest::newRow("missing") << QVariant() << false;
    }
    void reservationStatus() {
        QFETCH(QVariant, status);
        QFETCH(bool, allowed);
        QVariantMap reservation;
        // The row with an invalid variant stands for a reservation without any status, so the key
        // is left out entirely.
        if (status.isValid()) reservation.insert("status", status);
        // Over the stock: the status speaks first.
        const QString failure = failureOf([&] {
            // Five pieces are asked of a stock of 1, so each row fails and the message shows which
            // check spoke. An allowed status gets as far as the stock error, and a refused one
            // never does.
            buildReservationSalePlan(prepareLines({{"1", 5, {}}}), m_keys, "s", "r", "p", {},
                                     itemsDoc({item(1, "Gel", 1, 1)}), {}, reservation, {}, false);
        });
        QCOMPARE(failure, allowed ? QStringLiteral("Nema dovoljno stanja za Gel.")
                                  : QStringLiteral("Prodaja je dozvoljena samo za aktivnu rezervaciju."));
    }

    void rollbackClampsAndRestores() {
        MagacinSaleHistoryEntry entry;
        entry.type = MagacinSaleType::manual;
        entry.dayId = "2024-03-05";
        entry.monthKey = "2024-03";
        entry.dayKey = "05";
        entry.totalQuantity = 5;
        entry.totalPriceBam = 50;
        entry.operationCount = 1;
        // Each line holds item id, name, quantity, amount and operations. Item "1" is still in the
        // warehouse, while item "9" is not and has to be rebuilt from what the sale recorded.
        entry.lines = {{"1", "Gel", 2, 20, 1}, {"9", "Stari", 3, 30, 1}};
        const QVariantMap items{{"ni", i64(4)}, {"i", QVariantMap{{"1", item(1, "Gel", 1, 10).toMap()}}}};
        const QVariantMap monthly{
            {"tq", i64(3)},
            {"tp", 100.0},
            {"tmc", i64(1)},
            {"trc", i64(2)},
            {"d",
             QVariantMap{
                 {"05",
                  QVariantMap{{"tq", i64(9)},
                              {"tp", 10.0},
                              {"tmc", i64(4)},
                              {"i", QVariantMap{{"1", QVariantMap{{"q", i64(1)}, {"p", 40.0}, {"mc", i64(1)}}}}}}}}}};
        // The month and the day hold deliberately inconsistent totals, some smaller than the sale
        // being taken back, so that the limit at zero is tested at each level.
        const auto plan = buildRollbackPlan(monthly, entry, items);
        const QVariantMap w = magacin::detail::expandDotted(plan.warehouseWrite);
        // The stock of 1 gets its 2 pieces back. For an item that still exists the name is not
        // written, so a rename made since the sale survives the rollback.
        QCOMPARE(at(w, "i.1.q"), i64(3));
        QVERIFY(!w.value("i").toMap().value("1").toMap().contains("n"));
        // The missing item returns with the 3 sold pieces as its stock. Its unit price is derived
        // from the line, 30 / 3 = 10.0, because the sale stores just the amount.
        QCOMPARE(at(w, "i.9.q"), i64(3));
        QCOMPARE(at(w, "i.9.id"), i64(9));
        QCOMPARE(at(w, "i.9.n").toString(), QStringLiteral("Stari"));
        QCOMPARE(at(w, "i.9.p").toDouble(), 10.0);
        QCOMPARE(at(w, "ni"), i64(9));  // the restored id is not issued again
        const QVariantMap m = magacin::detail::expandDotted(plan.monthlyWrite);
        // Sums stop at zero: 3 - 5 gives 0 and not -2, while the amount goes normally from 100 to
        // 50. As the entry is a manual sale, "tmc" drops and "trc" is not written at all.
        QCOMPARE(at(m, "tq"), i64(0));
        QCOMPARE(at(m, "tp").toDouble(), 50.0);
        QCOMPARE(at(m, "tmc"), i64(0));
        QVERIFY(!m.contains("trc"));
        // The day is limited separately from the month: its pieces go from 9 to 4, but its amount
        // of 10 less 50 stops at 0.
        QCOMPARE(at(m, "d.05.tq"), i64(4));
        QCOMPARE(at(m, "d.05.tp").toDouble(), 0.0);
        QCOMPARE(at(m, "d.05.tmc"), i64(3));
        // Item "1" had 1 piece booked and 2 are taken off, hence 0, while its amount goes from 40
        // to 20. Item "9" is absent from the day and also ends at 0 instead of turning negative.
        QCOMPARE(at(m, "d.05.i.1.q"), i64(0));
        QCOMPARE(at(m, "d.05.i.1.p").toDouble(), 20.0);
        QCOMPARE(at(m, "d.05.i.9.mc"), i64(0));
        QVERIFY(!m.contains("m"));
        // A rollback stamps the month with the server's time, whereas a sale stamps it with the
        // sale time.
        QVERIFY(isServerTime(m.value("u")));

        // An item that is still there leaves the counter alone.
        entry.lines = {{"1", "Gel", 2, 20, 1}};
        QVERIFY(!magacin::detail::expandDotted(buildRollbackPlan(monthly, entry, items).warehouseWrite).contains("ni"));
    }

    // The keys are taken from the first source available: the stored month and day keys, then the
    // stored sale time, then the day id. The test adds the sources from weakest to strongest, each
    // with a different date, so each step shows the stronger one winning.
    void rollbackKeysFallBack() {
        MagacinSaleHistoryEntry e;
        e.dayId = "2024-02-29";
        QCOMPARE(rollbackMonthKey(e), QStringLiteral("2024-02"));
        QCOMPARE(rollbackDayKey(e), QStringLiteral("29"));
        e.soldAt = QDateTime(QDate(2024, 1, 7), QTime(9, 0));
        e.soldAtStored = true;
        QCOMPARE(rollbackMonthKey(e), QStringLiteral("2024-01"));
        QCOMPARE(rollbackDayKey(e), QStringLiteral("07"));
        e.monthKey = "2023-12";
        e.dayKey = "31";
        QCOMPARE(rollbackMonthKey(e), QStringLiteral("2023-12"));
        QCOMPARE(rollbackDayKey(e), QStringLiteral("31"));
    }
};

class TestMagacinCart : public QObject {
    Q_OBJECT
private slots:
    // Each row runs steps on a cart over items 1 (stock 3, 10.0) and 2 (stock 0, 5.0):
    //   add:K   plus:K   minus:K   stock:K=N   price:K=P (the item's own price)   unit:K=P (override)
    // and compares the check lines ("key×qty@unit", by id) and the header totals.
    void rules_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("lines");
        QTest::addColumn<qint64>("headerQuantity");
        QTest::addColumn<double>("headerTotal");
        QTest::newRow("no stock, no entry") << QStringList{"add:2", "plus:2"} << "" << qint64(0) << 0.0;
        QTest::newRow("add stops at the stock")
            << QStringList{"add:1", "add:1", "add:1", "add:1", "plus:1"} << "1×3@10" << qint64(3) << 30.0;
        // Taking the last piece away removes the whole entry, so adding the item again starts at
        // its own price of 10 and not at the earlier 4.
        QTest::newRow("minus at 1 drops the override")
            << QStringList{"add:1", "unit:1=4", "minus:1", "add:1"} << "1×1@10" << qint64(1) << 10.0;
        QTest::newRow("override survives quantity changes")
            << QStringList{"add:1", "unit:1=4", "plus:1"} << "1×2@4" << qint64(2) << 8.0;
        QTest::newRow("stock gone, minus removes")
            << QStringList{"add:1", "add:1", "stock:1=0", "minus:1"} << "" << qint64(0) << 0.0;
        // The step from 3 would give 2, but the stock is down to 1, so the quantity lands on 1.
        QTest::newRow("stock fell, minus clamps")
            << QStringList{"add:1", "add:1", "add:1", "stock:1=1", "minus:1"} << "1×1@10" << qint64(1) << 10.0;
        // Check lines use the item's current price, 12, while the header totals still rest on the
        // item as it was at the last cart change, 10. The next row shows that any quantity change
        // brings them together: 2 × 12 = 24.
        QTest::newRow("stale header after a price change")
            << QStringList{"add:1", "price:1=12"} << "1×1@12" << qint64(1) << 10.0;
        QTest::newRow("header follows at the next change")
            << QStringList{"add:1", "price:1=12", "plus:1"} << "1×2@12" << qint64(2) << 24.0;
        // An override is kept even when it equals the item's price at that moment. After the price
        // moves to 12 the line stays at 10, so an equal price must not be treated as no override.
        QTest::newRow("same price is an override")
            << QStringList{"add:1", "unit:1=10", "price:1=12"} << "1×1@10" << qint64(1) << 10.0;
        QTest::newRow("zero price") << QStringList{"add:1", "unit:1=0"} << "1×1@0" << qint64(1) << 0.0;
        QTest::newRow("plus without entry adds one") << QStringList{"plus:1"} << "1×1@10" << qint64(1) << 10.0;
        QTest::newRow("minus without entry") << QStringList{"minus:1"} << "" << qint64(0) << 0.0;
        QTest::newRow("ordered by id") << QStringList{"stock:2=5", "add:2", "add:1"} << "1×1@10 2×1@5" << qint64(2)
                                       << 15.0;
    }
    void rules() {
        QFETCH(QStringList, steps);
        QList<WarehouseItem> items{item(1, "Gel", 3, 10.0), item(2, "Vosak", 0, 5.0)};
        // Returns a reference into the list, so the stock and price steps change the item that
        // later steps and checkLines see. qFatal ends the program, which is why no return follows
        // it.
        auto find = [&](const QString &key) -> WarehouseItem & {
            for (WarehouseItem &i : items)
                if (i.key == key) return i;
            qFatal("no item");
        };
        Cart cart;
        for (const QString &step : steps) {
            // "unit:1=4" splits into operation "unit", key "1" and value 4. Steps without "=" get
            // the value 0, which they do not use.
            const QString op = step.section(':', 0, 0);
            const QString key = step.section(':', 1).section('=', 0, 0);
            const double value = step.section('=', 1).toDouble();
            if (op == "add") addToCart(cart, find(key));
            else if (op == "plus") changeCartQty(cart, find(key), 1);
            else if (op == "minus") changeCartQty(cart, find(key), -1);
            else if (op == "stock") find(key).quantity = qint64(value);
            else if (op == "price") find(key).priceBam = value;
            else if (op == "unit") setCartUnitPrice(cart, key, value);
        }
        QStringList shown;
        // The check is built from the cart together with the current items, whereas the two header
        // totals below take the cart alone. Number formatting drops a trailing ".0", hence "10" in
        // the expected lines.
        for (const CartEntry &l : checkLines(cart, items))
            shown << QStringLiteral("%1×%2@%3").arg(l.item.key).arg(l.quantity).arg(l.unitPriceBam());
        QTEST(shown.join(' '), "lines");
        QTEST(cartTotalQuantity(cart), "headerQuantity");
        QTEST(cartTotalBam(cart), "headerTotal");
    }

    void lineBindsToLatestOrKeepsItsOwn() {
        Cart cart;
        addToCart(cart, item(1, "Gel", 3, 10.0));
        // An item missing from the current list does not lose its line: the copy kept in the cart
        // fills in. When the list has the item, its latest name wins.
        QCOMPARE(checkLines(cart, {}).first().item.name, QStringLiteral("Gel"));
        QCOMPARE(checkLines(cart, {item(1, "Gel novi", 3, 10.0)}).first().item.name, QStringLiteral("Gel novi"));
        const QList<MagacinSaleLine> sale = saleLines(checkLines(cart, {}));
        QCOMPARE(sale.size(), 1);
        QCOMPARE(sale[0].itemId, QStringLiteral("1"));
        // A line without an override passes none on to the sale, so the sale plan uses the price
        // in the warehouse document instead of the one seen in the cart.
        QVERIFY(!sale[0].unitPriceBamOverride);
    }

    void search() {
        const QList<WarehouseItem> items{item(1, QString::fromUtf8("Šampon"), 1, 1), item(2, "Gel", 1, 1),
                                         item(13, "Vosak", 1, 1)};
        // Case is ignored for letters outside ASCII as well: "ŠAM" finds "Šampon". A search of
        // blanks alone filters nothing.
        QCOMPARE(filterItems(items, QString::fromUtf8("ŠAM")).size(), 1);
        QCOMPARE(filterItems(items, "   ").size(), 3);
        QCOMPARE(filterItems(items, "13").size(), 0);  // names only
    }
};

ZD_REGISTER_TEST(TestMagacinRecords)
ZD_REGISTER_TEST(TestMagacinPlans)
ZD_REGISTER_TEST(TestMagacinCart)

#include "tst_magacin_logic.moc"
