#include "shared/reports/money_filter.h"
#include "shared/reports/payroll_map.h"
#include "shared/reports/reservation_amount.h"

#include "support/test_main.h"

#include <QtCore/QJsonDocument>
#include <QtTest/QTest>

using reporting::MoneyFilter;

class TestMoneyFilter : public QObject {
    Q_OBJECT
private slots:
    // The stored text keeps the fixed reason order and code-unit id order, whatever the set's order.
    void writtenForm() {
        MoneyFilter f;
        f.done = true;
        f.cancelledReasons = {QStringLiteral("other"), QStringLiteral("client_cancel"), QStringLiteral("bogus")};
        f.excludedEmployeeIds = {QStringLiteral("emp_9"), QStringLiteral("emp_10"), QStringLiteral("Ä\"q")};
        QCOMPARE(f.toJsonText(),
                 QStringLiteral("{\"version\":1,\"done\":true,\"noShow\":false,\"cancelledReasons\":[\"client_cancel\","
                                "\"other\"],\"excludedEmployeeIds\":[\"emp_10\",\"emp_9\",\"Ä\\\"q\"]}"));
        const QVariantMap map = f.toMap();
        QCOMPARE(map.value(QStringLiteral("cancelledReasons")).toStringList(),
                 (QStringList{QStringLiteral("client_cancel"), QStringLiteral("other")}));
        QCOMPARE(map.value(QStringLiteral("version")).typeId(), int(QMetaType::LongLong));
        // The text reads back as the same selection (without the unknown reason).
        const QVariantMap back = QJsonDocument::fromJson(f.toJsonText().toUtf8()).toVariant().toMap();
        MoneyFilter expected = f;
        expected.cancelledReasons.remove(QStringLiteral("bogus"));
        QCOMPARE(MoneyFilter::fromStoredMap(back), expected);
        QCOMPARE(MoneyFilter::fromRequest(back), std::optional<MoneyFilter>(expected));
    }

    void storedReading() {
        const QVariantMap stored = QJsonDocument::fromJson(
                                       R"({"done":"true","noShow":1,"cancelledReasons":["duplicate","DUPLICATE","word"],
                "excludedEmployeeIds":["  e1 ", "", 7]})")
                                       .toVariant()
                                       .toMap();
        const MoneyFilter f = MoneyFilter::fromStoredMap(stored);
        QVERIFY(!f.done);
        QVERIFY(!f.noShow);
        QCOMPARE(f.cancelledReasons, QSet<QString>{QStringLiteral("duplicate")});
        QCOMPARE(f.excludedEmployeeIds, (QSet<QString>{QStringLiteral("e1"), QStringLiteral("7")}));
        QVERIFY(f.hasSelection());
        QVERIFY(!MoneyFilter::fromStoredMap({}).hasSelection());
    }

    void requestReading_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("full")
            << R"({"version":1,"done":true,"noShow":false,"cancelledReasons":["other"],"excludedEmployeeIds":["a"]})"
            << true;
        QTest::newRow("lists absent") << R"({"version":1,"done":false,"noShow":true})" << true;
        QTest::newRow("version 2") << R"({"version":2,"done":true,"noShow":false})" << false;
        QTest::newRow("version missing") << R"({"done":true,"noShow":false})" << false;
        QTest::newRow("flag as text") << R"({"version":1,"done":"true","noShow":false})" << false;
        QTest::newRow("unknown reason") << R"({"version":1,"done":true,"noShow":false,"cancelledReasons":["x"]})"
                                        << false;
        QTest::newRow("reasons not a list")
            << R"({"version":1,"done":true,"noShow":false,"cancelledReasons":"other"})" << false;
        QTest::newRow("id a number") << R"({"version":1,"done":true,"noShow":false,"excludedEmployeeIds":[3]})"
                                     << false;
        QTest::newRow("not a map") << R"([1])" << false;
    }
    void requestReading() {
        QFETCH(QString, json);
        QFETCH(bool, accepted);
        const QVariant v = QJsonDocument::fromJson(json.toUtf8()).toVariant();
        QCOMPARE(MoneyFilter::fromRequest(v).has_value(), accepted);
    }

    void payrollPercents() {
        const QVariantMap stored{{QStringLiteral(" cat "), 40}, {QStringLiteral("over"), 130.0},
                                 {QStringLiteral("zero"), 0},   {QStringLiteral("text"), QStringLiteral("30")},
                                 {QStringLiteral(""), 10},      {QStringLiteral("neg"), -5}};
        const QMap<QString, double> m = reporting::parsePayrollMap(stored);
        QCOMPARE(m, (QMap<QString, double>{{QStringLiteral("cat"), 40.0}, {QStringLiteral("over"), 100.0}}));
        QVERIFY(reporting::parsePayrollMap(QStringLiteral("x")).isEmpty());
    }

    void cents_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<qint64>("cents");
        QTest::newRow("float noise") << 0.1 + 0.2 << qint64(30);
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
