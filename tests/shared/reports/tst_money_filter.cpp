/*
 * Checks how a money filter is written to and read from JSON, how payroll percents are looked up,
 * and how a reservation's amount is split in cents. The filter has two readers under test: the
 * stored one drops or repairs what it can't use, while the request one refuses the whole input.
 * Percents and shares run from tables of rows, with expected values worked out by hand. Amounts
 * are compared as whole cents, so the shares can be checked for an exact sum.
 */
#include "shared/reports/money_filter.h"
#include "shared/reports/payroll_map.h"
#include "shared/reports/reservation_amount.h"

#include "support/test_main.h"

#include <QtCore/QJsonDocument>
#include <QtTest/QTest>

using reporting::MoneyFilter;

// QtTest runs the private slots in the order declared; a slot ending in _data fills the table for
// the slot of the same name. The class has Q_OBJECT inside a .cpp, which is why the .moc is
// included at the end.
class TestMoneyFilter : public QObject {
    Q_OBJECT
private slots:
    // The stored text keeps the fixed reason order and code-unit id order, whatever the set's order.
    void writtenForm() {
        MoneyFilter f;
        f.done = true;
        f.cancelledReasons = {QStringLiteral("other"), QStringLiteral("client_cancel"), QStringLiteral("bogus")};
        // Code-unit order is neither numeric nor alphabetical for a locale: "emp_10" precedes
        // "emp_9" because '1' is below '9', and "Ä" (U+00C4) follows the ASCII letters. The quote
        // in the last id exercises the escaping.
        f.excludedEmployeeIds = {QStringLiteral("emp_9"), QStringLiteral("emp_10"), QStringLiteral("Ä\"q")};
        QCOMPARE(f.toJsonText(),
                 QStringLiteral("{\"version\":1,\"done\":true,\"noShow\":false,\"cancelledReasons\":[\"client_cancel\","
                                "\"other\"],\"excludedEmployeeIds\":[\"emp_10\",\"emp_9\",\"Ä\\\"q\"]}"));
        const QVariantMap map = f.toMap();
        QCOMPARE(map.value(QStringLiteral("cancelledReasons")).toStringList(),
                 (QStringList{QStringLiteral("client_cancel"), QStringLiteral("other")}));
        // QCOMPARE on the type id pins a 64-bit integer, the type Qt's JSON reader also yields for
        // whole numbers.
        QCOMPARE(map.value(QStringLiteral("version")).typeId(), int(QMetaType::LongLong));
        // The text reads back as the same selection (without the unknown reason).
        const QVariantMap back = QJsonDocument::fromJson(f.toJsonText().toUtf8()).toVariant().toMap();
        MoneyFilter expected = f;
        expected.cancelledReasons.remove(QStringLiteral("bogus"));
        QCOMPARE(MoneyFilter::fromStoredMap(back), expected);
        // The written form must satisfy the strict reader too, so a saved filter can be sent as a
        // request unchanged.
        QCOMPARE(MoneyFilter::fromRequest(back), std::optional<MoneyFilter>(expected));
    }

    void storedReading() {
        const QVariantMap stored = QJsonDocument::fromJson(
                                       R"({"done":"true","noShow":1,"cancelledReasons":["duplicate","DUPLICATE","word"],
                "excludedEmployeeIds":["  e1 ", "", 7]})")
                                       .toVariant()
                                       .toMap();
        // Lenient reading: the text "true" and the number 1 don't count as set flags, reasons
        // match case-sensitively, and ids are trimmed, with blank ones dropped and the number 7
        // kept as "7".
        const MoneyFilter f = MoneyFilter::fromStoredMap(stored);
        QVERIFY(!f.done);
        QVERIFY(!f.noShow);
        QCOMPARE(f.cancelledReasons, QSet<QString>{QStringLiteral("duplicate")});
        QCOMPARE(f.excludedEmployeeIds, (QSet<QString>{QStringLiteral("e1"), QStringLiteral("7")}));
        // Both flags are false here, so the lists alone are enough to make a selection.
        QVERIFY(f.hasSelection());
        QVERIFY(!MoneyFilter::fromStoredMap({}).hasSelection());
    }

    void requestReading_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("full")
            << R"({"version":1,"done":true,"noShow":false,"cancelledReasons":["other"],"excludedEmployeeIds":["a"]})"
            << true;
        // The lists may be left out, but the version may not, as the rows below show.
        QTest::newRow("lists absent") << R"({"version":1,"done":false,"noShow":true})" << true;
        QTest::newRow("version 2") << R"({"version":2,"done":true,"noShow":false})" << false;
        QTest::newRow("version missing") << R"({"done":true,"noShow":false})" << false;
        QTest::newRow("flag as text") << R"({"version":1,"done":"true","noShow":false})" << false;
        QTest::newRow("unknown reason") << R"({"version":1,"done":true,"noShow":false,"cancelledReasons":["x"]})"
                                        << false;
        QTest::newRow("reasons not a list")
            << R"({"version":1,"done":true,"noShow":false,"cancelledReasons":"other"})" << false;
        // Stricter than the stored reader, which turns a numeric id into text.
        QTest::newRow("id a number") << R"({"version":1,"done":true,"noShow":false,"excludedEmployeeIds":[3]})"
                                     << false;
        QTest::newRow("not a map") << R"([1])" << false;
    }
    void requestReading() {
        QFETCH(QString, json);
        QFETCH(bool, accepted);
        // A row's text must be well-formed JSON: a typo would give a null variant here, and the
        // row would no longer test the case it names.
        const QVariant v = QJsonDocument::fromJson(json.toUtf8()).toVariant();
        QCOMPARE(MoneyFilter::fromRequest(v).has_value(), accepted);
    }

    void payrollPercents() {
        const QVariantMap stored{{QStringLiteral(" cat "), 40}, {QStringLiteral("over"), 130.0},
                                 {QStringLiteral("zero"), 0},   {QStringLiteral("text"), QStringLiteral("30")},
                                 {QStringLiteral(""), 10},      {QStringLiteral("neg"), -5}};
        // Keys are trimmed and values above 100 are capped, so 130 becomes 100. Zero, negative and
        // text values leave no entry, nor does an empty key.
        const QMap<QString, double> m = reporting::parsePayrollMap(stored);
        QCOMPARE(m, (QMap<QString, double>{{QStringLiteral("cat"), 40.0}, {QStringLiteral("over"), 100.0}}));
        QVERIFY(reporting::parsePayrollMap(QStringLiteral("x")).isEmpty());
    }

    // A service's own percent, else its category's; a service without a category takes "other".
    void payPercentOfAService_data() {
        QTest::addColumn<QString>("serviceId");
        QTest::addColumn<QString>("categoryId");
        QTest::addColumn<double>("percent");
        QTest::newRow("own percent") << "s_dye"
                                     << "hair" << 50.0;
        QTest::newRow("category") << "s_cut"
                                  << "hair" << 40.0;
        QTest::newRow("no category: other") << "s_brow"
                                            << "" << 20.0;
        QTest::newRow("blank category: other") << "s_brow"
                                               << "  " << 20.0;
        // "other" stands in for a missing category, not for a category that has no percent:
        // "nails" gives 0, not 20.
        QTest::newRow("category without a percent") << "s_mani"
                                                    << "nails" << 0.0;
    }
    void payPercentOfAService() {
        QFETCH(QString, serviceId);
        QFETCH(QString, categoryId);
        const reporting::PayrollPercents p = reporting::PayrollPercents::fromEntry(
            {{"p", QVariantMap{{"hair", 40}, {"other", 20}}}, {"sp", QVariantMap{{"s_dye", 50}}}});
        QTEST(p.percentFor(serviceId, categoryId), "percent");
        // Without an "other" percent such a service earns nothing.
        const reporting::PayrollPercents none =
            reporting::PayrollPercents::fromEntry({{"p", QVariantMap{{"hair", 40}}}});
        QCOMPARE(none.percentFor("s_brow", ""), 0.0);
    }

    // The services' shares of a reservation's amount always add up to it, in proportion to their
    // own prices; what rounding leaves goes to the largest remainders (the earlier among equals).
    void serviceShares_data() {
        QTest::addColumn<QVariantMap>("reservation");
        // The rows spell out qint64(...) because QtTest requires the streamed type to match the
        // column's type exactly; a plain literal would be an int.
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QList<qint64>>("shares");
        const auto priced = [](const QVariant &price) { return QVariantMap{{"price", price}}; };
        QTest::newRow("no total: the prices")
            << QVariantMap{{"services", QVariantList{priced(12.5), priced("15,50 KM")}}} << qint64(2800)
            << QList<qint64>{1250, 1550};
        // The prices sum to 5250 cents. 5500 * 1250 / 5250 is 1309.52 and 5500 * 4000 / 5250 is
        // 4190.48; rounding down leaves one cent, which goes to the larger remainder, giving 1310
        // and 4190.
        QTest::newRow("extras spread over the services")
            << QVariantMap{{"totalPrice", 55}, {"services", QVariantList{priced(12.5), priced(40)}}} << qint64(5500)
            << QList<qint64>{1310, 4190};
        QTest::newRow("a text total") << QVariantMap{{"totalAmount", "52,49"},
                                                     {"services", QVariantList{priced(40), priced(9.99)}}}
                                      << qint64(5249) << QList<qint64>{4200, 1049};
        QTest::newRow("a service's total field before its price")
            << QVariantMap{{"services", QVariantList{QVariantMap{{"price", 10}, {"totalPrice", 14}}, priced(6)}}}
            << qint64(2000) << QList<qint64>{1400, 600};
        QTest::newRow("three equal remainders: the earlier first")
            << QVariantMap{{"total", 10}, {"services", QVariantList{priced(1), priced(1), priced(1)}}} << qint64(1000)
            << QList<qint64>{334, 333, 333};
        // A missing price and a price of 0 weigh the same, so there is no proportion to follow and
        // the 100 cents are halved.
        QTest::newRow("no prices: equal parts")
            << QVariantMap{{"total", 1}, {"services", QVariantList{QVariantMap{}, QVariantMap{{"price", 0}}}}}
            << qint64(100) << QList<qint64>{50, 50};
        QTest::newRow("a service without a price gets none")
            << QVariantMap{{"total", 30}, {"services", QVariantList{priced(10), QVariantMap{}}}} << qint64(3000)
            << QList<qint64>{3000, 0};
        QTest::newRow("nothing to share")
            << QVariantMap{{"services", QVariantList{QVariantMap{}}}} << qint64(0) << QList<qint64>{0};
        // The 7 takes no slot in the result, so positions in the shares follow the valid services,
        // not the raw list.
        QTest::newRow("entries that are no services are passed over")
            << QVariantMap{{"total", 9}, {"services", QVariantList{7, priced(3)}}} << qint64(900) << QList<qint64>{900};
        QTest::newRow("no services") << QVariantMap{{"total", 9}} << qint64(900) << QList<qint64>{};
    }
    void serviceShares() {
        QFETCH(QVariantMap, reservation);
        const reporting::ReservationCents money = reporting::reservationCents(reservation);
        QTEST(money.total, "total");
        QTEST(money.services, "shares");
        // Ties the split to the amount function, so the two can't drift apart on what a
        // reservation costs.
        QCOMPARE(money.total, reporting::toCents(reporting::reservationAmount(reservation)));
    }

    void cents_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<qint64>("cents");
        QTest::newRow("float noise") << 0.1 + 0.2 << qint64(30);
        // 1000.5 cents rounds up to 1001.
        QTest::newRow("half up") << 10.005 << qint64(1001);
        QTest::newRow("whole") << 45.0 << qint64(4500);
        QTest::newRow("negative") << -2.5 << qint64(-250);
    }
    void cents() {
        QFETCH(double, amount);
        QFETCH(qint64, cents);
        QCOMPARE(reporting::toCents(amount), cents);
    }
};

ZD_REGISTER_TEST(TestMoneyFilter)
#include "tst_money_filter.moc"
