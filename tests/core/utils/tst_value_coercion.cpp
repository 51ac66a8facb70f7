/*
 * Checks how loosely typed document values become numbers, maps and text, and how the document
 * helper treats order lists, version stamps and merging writes. Integers and floating-point
 * numbers are kept apart throughout, so the number tests compare the kind of a result as well as
 * its value. Input that cannot be converted gives no value and not a zero. Most tests are plain
 * calls; the merge test alone sets up a test cloud, seeds a document, writes through the helper
 * and reads the stored fields back.
 */
#include "core/utils/firestore_doc_helper.h"
#include "core/utils/value_coercion.h"
#include "platform/docs/document_reference.h"
#include "platform/docs/model/value.h"
#include "shared/base/value_readers.h"
#include "support/await_task.h"
#include "support/test_cloud.h"
#include "support/test_main.h"

#include <cmath>

using namespace core;

namespace {
// A bare 7 would make a 32-bit variant, so this fixes the 64-bit kind that the integer results are
// compared with.
QVariant i64(qint64 v) { return QVariant::fromValue<qint64>(v); }
}  // namespace

class TstValueCoercion : public QObject {
    Q_OBJECT
private slots:
    // expected: invalid = none; qint64 = an integer result; double = a floating-point result.
    void number_data() {
        QTest::addColumn<QVariant>("input");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("integer stays integer") << i64(7) << i64(7);
        QTest::newRow("int (32 bit) is an integer") << QVariant(int(7)) << i64(7);
        QTest::newRow("double stays double") << QVariant(2.5) << QVariant(2.5);
        // The kind follows the input and not the value: 3.0 is not turned into the integer 3.
        QTest::newRow("whole double stays double") << QVariant(3.0) << QVariant(3.0);
        // Blanks at the ends are dropped and the comma is read as a decimal point.
        QTest::newRow("decimal comma with blanks") << QVariant(" 12,5 ") << QVariant(12.5);
        QTest::newRow("integer text") << QVariant("42") << i64(42);
        QTest::newRow("signed integer text") << QVariant("-3") << i64(-3);
        QTest::newRow("decimal point text") << QVariant("-3.7") << QVariant(-3.7);
        QTest::newRow("exponent") << QVariant("1e3") << QVariant(1000.0);
        // Grouped digits are not understood. With the comma read as a point the text would have
        // two of them, so there is no number.
        QTest::newRow("thousands separator and comma") << QVariant("1.000,50") << QVariant();
        QTest::newRow("empty text") << QVariant("") << QVariant();
        QTest::newRow("blank text") << QVariant("   ") << QVariant();
        QTest::newRow("words") << QVariant("12 kom") << QVariant();
        // The text is beyond the largest 64-bit integer, about 9.22e18, so it is kept as a double,
        // which is less exact.
        QTest::newRow("integer too large becomes double") << QVariant("99999999999999999999") << QVariant(1e20);
        // A boolean is not counted as 1 or 0.
        QTest::newRow("boolean") << QVariant(true) << QVariant();
        QTest::newRow("null") << docs::nullValue() << QVariant();
        QTest::newRow("absent") << QVariant() << QVariant();
        QTest::newRow("list") << QVariant(QVariantList{i64(1)}) << QVariant();
        QTest::newRow("map") << QVariant(QVariantMap{{"a", i64(1)}}) << QVariant();
        QTest::newRow("timestamp") << QVariant::fromValue(docs::Timestamp(10, 0)) << QVariant();
    }
    void number() {
        QFETCH(QVariant, input);
        QFETCH(QVariant, expected);
        const QVariant n = firestoreNumber(input);
        QCOMPARE(n.isValid(), expected.isValid());
        if (!expected.isValid()) return;
        // The kind is compared before the value, because 3 and 3.0 would be equal once both were
        // read as doubles.
        QCOMPARE(docs::isInteger(n), docs::isInteger(expected));
        if (docs::isInteger(expected)) QCOMPARE(n.toLongLong(), expected.toLongLong());
        else QCOMPARE(n.toDouble(), expected.toDouble());
    }

    void integerAndDouble_data() {
        QTest::addColumn<QVariant>("input");
        QTest::addColumn<QVariant>("asInt");     // invalid = none
        QTest::addColumn<QVariant>("asDouble");  // invalid = none
        // The integer reading cuts the fraction off: 12.9 gives 12 and not 13, while the double
        // reading keeps it.
        QTest::newRow("text 12,9 truncates") << QVariant("12,9") << i64(12) << QVariant(12.9);
        QTest::newRow("text -3.7 truncates toward zero") << QVariant("-3.7") << i64(-3) << QVariant(-3.7);
        QTest::newRow("integer 7") << i64(7) << i64(7) << QVariant(7.0);
        QTest::newRow("integer 3 as double") << i64(3) << i64(3) << QVariant(3.0);
        // The text is accepted as a floating-point value, but no integer can stand for it. The
        // same holds for infinity in the next row.
        QTest::newRow("not a number text") << QVariant("NaN") << QVariant() << QVariant(qQNaN());
        QTest::newRow("infinite double") << QVariant(qInf()) << QVariant() << QVariant(qInf());
        // 1e19 does not fit into 64 bits, so the integer reading gives nothing and not a wrapped
        // or clamped number.
        QTest::newRow("double beyond 64 bits") << QVariant(1e19) << QVariant() << QVariant(1e19);
        QTest::newRow("boolean") << QVariant(false) << QVariant() << QVariant();
    }
    void integerAndDouble() {
        QFETCH(QVariant, input);
        QFETCH(QVariant, asInt);
        QFETCH(QVariant, asDouble);
        const auto i = firestoreInt(input);
        QCOMPARE(i.has_value(), asInt.isValid());
        if (i) QCOMPARE(*i, asInt.toLongLong());
        const auto d = firestoreDouble(input);
        QCOMPARE(d.has_value(), asDouble.isValid());
        // NaN is unequal even to itself, so it is recognised with isnan.
        if (d && std::isnan(asDouble.toDouble())) QVERIFY(std::isnan(*d));
        else if (d) QCOMPARE(*d, asDouble.toDouble());
    }

    void stringMap() {
        // Anything that is not a map gives no value, which a caller can tell from an empty map.
        QCOMPARE(firestoreStringMap(QVariantList{i64(1)}), std::nullopt);
        QCOMPARE(firestoreStringMap(QVariant("x")), std::nullopt);
        QCOMPARE(firestoreStringMap(QVariant()), std::nullopt);
        const QVariantMap m{{"1", "one"}, {"b", QVariantMap{{"c", true}}}};
        QCOMPARE(firestoreStringMap(m), std::optional<QVariantMap>(m));
        // A map built in memory with a hash reads the same.
        const QVariantHash h{{"1", "one"}, {"b", QVariantMap{{"c", true}}}};
        QCOMPARE(firestoreStringMap(h), std::optional<QVariantMap>(m));
    }

    void orderLists() {
        const QVariantMap map{{"a", 1}, {"b", 2}, {"c", 3}};
        // The wanted order decides first: b, then a. The unknown x and the second b are dropped,
        // and c, which the order lacks, is added at the end.
        QCOMPARE(FirestoreDocHelper::cleanupOrder(map, {"b", "x", "a", "b"}), (QStringList{"b", "a", "c"}));
        // With no wanted order the keys come in the map's own sorted order.
        QCOMPARE(FirestoreDocHelper::cleanupOrder(map, {}), (QStringList{"a", "b", "c"}));
        QCOMPARE(FirestoreDocHelper::cleanupOrder({}, {"a"}), QStringList());

        const QStringList order{"a", "b"};
        QStringList same = FirestoreDocHelper::ensureInOrder(order, "a");
        QCOMPARE(same, order);
        same.append("z");  // a new list: the caller's list is not touched
        QCOMPARE(order, (QStringList{"a", "b"}));
        // An id that is missing goes to the end, and one already present, as above, changes
        // nothing.
        QCOMPARE(FirestoreDocHelper::ensureInOrder(order, "c"), (QStringList{"a", "b", "c"}));
        // Every occurrence is removed, not just the first.
        QCOMPARE(FirestoreDocHelper::removeFromOrder({"a", "b", "a"}, "a"), QStringList{"b"});
    }

    void metaUpdateStampsVersionAndServerTime() {
        const QVariantMap meta = FirestoreDocHelper::metaUpdate();
        QCOMPARE(meta.keys(), (QStringList{"updatedAt", "version"}));
        QVERIFY(docs::isInteger(meta.value("version")));
        QCOMPARE(meta.value("version").toLongLong(), 1);
        // The field holds a marker that the server replaces with its own time on writing, so the
        // client's clock plays no part.
        QCOMPARE(meta.value("updatedAt"), docs::FieldValue::serverTimestamp());
    }

    void setMergeKeepsWhatTheMapLeavesOut() {
        testsupport::TestCloud cloud;
        const QString path = QStringLiteral("business_a/b/tables/t1");
        // The seed holds a text, a nested map and a list, because a merge treats each of them
        // differently.
        cloud.seed(path, {{"name", "Terasa"},
                          {"layout", QVariantMap{{"w", i64(10)}, {"h", i64(5)}}},
                          {"order", QVariantList{"x", "y"}}});
        docs::Firestore &db = cloud.firestore();
        // Nested maps are merged field by field, so w stays 10 while h goes from 5 to 7. Lists are
        // replaced whole: [x, y] becomes [z]. The name is not in the written map and stays.
        testsupport::await(FirestoreDocHelper::setMerge(
            db.doc(path), {{"layout", QVariantMap{{"h", i64(7)}}}, {"order", QVariantList{"z"}}}));
        // The write was awaited above, so this reads the merged state.
        const QVariantMap merged = cloud.read(path)->fields;
        QCOMPARE(merged.value("name"), QVariant("Terasa"));
        QCOMPARE(merged.value("layout"), QVariant(QVariantMap{{"w", i64(10)}, {"h", i64(7)}}));
        QCOMPARE(merged.value("order"), QVariant(QVariantList{"z"}));

        // A missing document is created.
        testsupport::await(FirestoreDocHelper::setMerge(db.doc("business_a/b/tables/t2"), {{"name", "Bašta"}}));
        QCOMPARE(cloud.read("business_a/b/tables/t2")->fields, (QVariantMap{{"name", "Bašta"}}));
    }

    void textForm_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        // An absent value and a stored null look the same as text: both are empty.
        QTest::newRow("absent") << QVariant() << "";
        QTest::newRow("null") << docs::nullValue() << "";
        QTest::newRow("integer") << i64(-12) << "-12";
        // The .0 keeps the kind visible, as the integer 12 would be written "12".
        QTest::newRow("whole double keeps .0") << QVariant(12.0) << "12.0";
        QTest::newRow("double") << QVariant(0.1) << "0.1";
        QTest::newRow("bool") << QVariant(false) << "false";
        // Texts inside lists and maps stand without quotes, so this form is for reading and cannot
        // be parsed back as JSON.
        QTest::newRow("list") << QVariant(QVariantList{"a", i64(1)}) << "[a, 1]";
        QTest::newRow("map") << QVariant(QVariantMap{{"k", true}}) << "{k: true}";
    }
    void textForm() {
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QCOMPARE(base::textForm(value), text);
    }
};

ZD_REGISTER_TEST(TstValueCoercion)
#include "tst_value_coercion.moc"
