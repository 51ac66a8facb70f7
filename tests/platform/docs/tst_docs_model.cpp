// The document model on its own: writes, field paths, the REST codec and query semantics.
#include "platform/docs/model/docs_error.h"
#include "platform/docs/model/rest_codec.h"
#include "platform/docs/model/structured_query.h"
#include "platform/docs/model/write.h"
#include "platform/docs/model/write_builder.h"
#include "write_cases.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QTimeZone>
#include <QtTest/QTest>

#include <cmath>
#include <limits>

using namespace docs;

namespace {

const QString kRoot = RestCodec::databaseRoot("p");

Write buildWrite(const writecases::Case &c, const QString &path) {
    switch (c.op) {
    case writecases::Op::Set: return WriteBuilder::set(path, c.data);
    case writecases::Op::Merge: return WriteBuilder::merge(path, c.data);
    case writecases::Op::UpdateDotted: return WriteBuilder::update(path, c.data);
    case writecases::Op::UpdatePaths: return WriteBuilder::update(path, c.paths);
    case writecases::Op::Remove: return WriteBuilder::remove(path);
    }
    return {};
}

QString show(const QVariant &v) { return QString::fromUtf8(QJsonDocument(RestCodec::encodeValue(v)).toJson(QJsonDocument::Compact)); }

Document doc(const QString &path, QVariantMap fields) { return Document{path, std::move(fields), {}, {}}; }

}  // namespace

class TstDocsModel : public QObject {
    Q_OBJECT
private slots:
    void writeSemantics_data() {
        QTest::addColumn<int>("index");
        const auto all = writecases::cases();
        for (int n = 0; n < all.size(); ++n) QTest::newRow(all[n].name) << n;
    }
    // Each write is applied as built and again after a trip through the wire format.
    void writeSemantics() {
        QFETCH(int, index);
        const writecases::Case c = writecases::cases().at(index);
        const QString path = QStringLiteral("c/d");
        const Timestamp created(1000, 0), commit(2000, 5000);
        std::optional<Document> before;
        if (c.before) before = Document{path, *c.before, created, created};
        try {
            const Write w = buildWrite(c, path);
            QString error;
            const auto decoded = RestCodec::decodeWrite(RestCodec::encodeWrite(w, kRoot), kRoot, &error);
            QVERIFY2(decoded, qPrintable(error));
            QVERIFY2(*decoded == w, qPrintable(QJsonDocument(RestCodec::encodeWrite(w, kRoot)).toJson()));
            const WriteOutcome out = applyWrite(before, *decoded, QVariant::fromValue(commit), commit);
            QVERIFY2(c.error.isEmpty(), qPrintable("expected " + c.error));
            QCOMPARE(out.document.has_value(), c.after.has_value());
            if (c.after) {
                const QVariant expected = writecases::resolve(*c.after, QVariant::fromValue(commit));
                QVERIFY2(identicalValues(out.document->fields, expected),
                         qPrintable(show(out.document->fields) + " != " + show(expected)));
                QCOMPARE(out.document->updateTime, commit);
                QCOMPARE(out.document->createTime, before ? created : commit);
            }
        } catch (const DocsError &e) {
            QVERIFY2(!c.error.isEmpty(), qPrintable(e.code() + ": " + e.message()));
            QCOMPARE(e.code(), c.error);
            QVERIFY(!e.message().isEmpty());
        }
    }

    void preconditionsAndUnchangedWrites() {
        const Timestamp t1(10, 0), t2(20, 0);
        const std::optional<Document> stored = Document{"c/d", {{"a", writecases::i(1)}}, t1, t1};
        auto codeOf = [&](Write w) -> QString {
            try {
                applyWrite(stored, w, QVariant::fromValue(t2), t2);
                return {};
            } catch (const DocsError &e) {
                return e.code();
            }
        };
        Write create = WriteBuilder::set("c/d", {{"a", 2}});
        create.precondition = Precondition::mustExist(false);
        QCOMPARE(codeOf(create), QStringLiteral("already-exists"));
        Write stale = create;
        stale.precondition = Precondition::updatedAt(t2);
        QCOMPARE(codeOf(stale), QStringLiteral("failed-precondition"));
        Write fresh = create;
        fresh.precondition = Precondition::updatedAt(t1);
        QCOMPARE(codeOf(fresh), QString());
        // Writing what is already there changes nothing, not even the update time.
        const WriteOutcome same = applyWrite(stored, WriteBuilder::merge("c/d", {{"a", 1}}), {}, t2);
        QVERIFY(!same.changed);
        QCOMPARE(same.document->updateTime, t1);
        // 1 and 1.0 are equal values but not the same stored value.
        QVERIFY(applyWrite(stored, WriteBuilder::merge("c/d", {{"a", 1.0}}), {}, t2).changed);
    }

    void fieldPathsInWireForm_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("segments");  // empty: the text does not parse
        QTest::newRow("plain") << "a.b_1" << QStringList{"a", "b_1"};
        QTest::newRow("quoted dot") << "emps.`a.b@x.com`.v" << QStringList{"emps", "a.b@x.com", "v"};
        QTest::newRow("escapes") << "`a\\`b\\\\c`" << QStringList{"a`b\\c"};
        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("empty segment") << "a..b" << QStringList{};
        QTest::newRow("leading dot") << ".a" << QStringList{};
        QTest::newRow("unclosed") << "`a.b" << QStringList{};
        QTest::newRow("backquote inside") << "a`b`" << QStringList{};
        QTest::newRow("text after quote") << "`a`b" << QStringList{};
    }
    void fieldPathsInWireForm() {
        QFETCH(QString, text);
        QFETCH(QStringList, segments);
        QString error;
        const auto p = FieldPath::parseServerFormat(text, &error);
        if (segments.isEmpty()) {
            QVERIFY(!p);
            QVERIFY(!error.isEmpty());
            return;
        }
        QVERIFY2(p, qPrintable(error));
        QCOMPARE(p->segments(), segments);
        QCOMPARE(FieldPath::parseServerFormat(p->toServerFormat())->segments(), segments);
    }

    void valuesRoundTrip_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("int64 max") << QVariant::fromValue(std::numeric_limits<qint64>::max()) << QByteArray(R"({"integerValue":"9223372036854775807"})");
        QTest::newRow("int64 min") << QVariant::fromValue(std::numeric_limits<qint64>::min()) << QByteArray(R"({"integerValue":"-9223372036854775808"})");
        QTest::newRow("double") << QVariant(1.5) << QByteArray(R"({"doubleValue":1.5})");
        QTest::newRow("NaN") << QVariant(std::numeric_limits<double>::quiet_NaN()) << QByteArray(R"({"doubleValue":"NaN"})");
        QTest::newRow("-inf") << QVariant(-std::numeric_limits<double>::infinity()) << QByteArray(R"({"doubleValue":"-Infinity"})");
        QTest::newRow("null") << nullValue() << QByteArray(R"({"nullValue":null})");
        QTest::newRow("timestamp") << QVariant::fromValue(Timestamp(1700000000, 123456000)) << QByteArray(R"({"timestampValue":"2023-11-14T22:13:20.123456Z"})");
        QTest::newRow("empty map") << QVariant(QVariantMap()) << QByteArray(R"({"mapValue":{}})");
        QTest::newRow("empty list") << QVariant(QVariantList()) << QByteArray(R"({"arrayValue":{}})");
        QTest::newRow("nested") << QVariant(QVariantMap{{"a.b", QVariantList{writecases::i(1), QVariantMap{{"x", true}}}}})
                                << QByteArray(R"({"mapValue":{"fields":{"a.b":{"arrayValue":{"values":[{"integerValue":"1"},{"mapValue":{"fields":{"x":{"booleanValue":true}}}}]}}}}})");
        QTest::newRow("geo") << QVariant::fromValue(GeoPoint{43.85, 18.41}) << QByteArray(R"({"geoPointValue":{"latitude":43.85,"longitude":18.41}})");
    }
    void valuesRoundTrip() {
        QFETCH(QVariant, value);
        QFETCH(QByteArray, json);
        QCOMPARE(QJsonDocument(RestCodec::encodeValue(value)).toJson(QJsonDocument::Compact), json);
        QString error;
        const auto back = RestCodec::decodeValue(QJsonDocument::fromJson(json).object(), &error);
        QVERIFY2(back, qPrintable(error));
        QVERIFY2(identicalValues(*back, value), qPrintable(show(*back)));
    }

    void refusesBadValues_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("unknown type") << QByteArray(R"({"colourValue":"red"})");
        QTest::newRow("two types") << QByteArray(R"({"stringValue":"a","booleanValue":true})");
        QTest::newRow("no type") << QByteArray(R"({})");
        QTest::newRow("integer text") << QByteArray(R"({"integerValue":"12x"})");
        QTest::newRow("integer fraction") << QByteArray(R"({"integerValue":1.5})");
        QTest::newRow("string type") << QByteArray(R"({"stringValue":5})");
        QTest::newRow("timestamp") << QByteArray(R"({"timestampValue":"yesterday"})");
        QTest::newRow("list in list") << QByteArray(R"({"arrayValue":{"values":[{"arrayValue":{}}]}})");
        QTest::newRow("empty field name") << QByteArray(R"({"mapValue":{"fields":{"":{"nullValue":null}}}})");
    }
    void refusesBadValues() {
        QFETCH(QByteArray, json);
        QString error;
        QVERIFY(!RestCodec::decodeValue(QJsonDocument::fromJson(json).object(), &error));
        QVERIFY(!error.isEmpty());
    }

    void timestampsKeepMicroseconds() {
        QString error;
        const auto t = RestCodec::decodeTimestamp(QJsonValue("2026-01-02T03:04:05.123456789+01:00"), &error);
        QVERIFY2(t, qPrintable(error));
        QCOMPARE(*t, Timestamp(QDateTime(QDate(2026, 1, 2), QTime(2, 4, 5), QTimeZone::utc()).toSecsSinceEpoch(), 123456000));
    }

    void queries_data() {
        QTest::addColumn<QList<FieldFilter>>("filters");
        QTest::addColumn<QList<OrderBy>>("order");
        QTest::addColumn<int>("limit");  // -1: none
        QTest::addColumn<QStringList>("ids");
        using Op = FieldFilter::Op;
        const FieldPath n{"n"}, t{"t"}, tags{"tags"}, s{"s"};
        const QVariant ts = QVariant::fromValue(Timestamp(2000, 0));
        QTest::newRow("all, by name") << QList<FieldFilter>{} << QList<OrderBy>{} << -1 << QStringList{"a", "b", "c", "d", "e"};
        QTest::newRow("order by type, then value") << QList<FieldFilter>{} << QList<OrderBy>{{n, false}} << -1 << QStringList{"e", "c", "a", "b", "d"};
        QTest::newRow("order drops documents without the field") << QList<FieldFilter>{} << QList<OrderBy>{{t, false}} << -1 << QStringList{"a", "d", "b"};
        QTest::newRow("descending, ties by name descending") << QList<FieldFilter>{} << QList<OrderBy>{{s, true}} << -1 << QStringList{"e", "c", "b", "a", "d"};
        QTest::newRow("range compares one kind only") << QList<FieldFilter>{{n, Op::GreaterThanOrEqual, writecases::i(2)}} << QList<OrderBy>{} << -1 << QStringList{"a", "b"};
        QTest::newRow("integer equals double") << QList<FieldFilter>{{n, Op::Equal, 2.0}} << QList<OrderBy>{} << -1 << QStringList{"a"};
        QTest::newRow("not equal skips null and missing") << QList<FieldFilter>{{n, Op::NotEqual, writecases::i(2)}} << QList<OrderBy>{} << -1 << QStringList{"c", "b", "d"};
        QTest::newRow("in") << QList<FieldFilter>{{s, Op::In, QVariantList{"x", "z"}}} << QList<OrderBy>{} << -1 << QStringList{"a", "b", "c"};
        QTest::newRow("array contains") << QList<FieldFilter>{{tags, Op::ArrayContains, "vip"}} << QList<OrderBy>{} << -1 << QStringList{"a", "d"};
        QTest::newRow("time range with order and limit")
            << QList<FieldFilter>{{t, Op::GreaterThanOrEqual, ts}} << QList<OrderBy>{{t, false}} << 2 << QStringList{"d", "b"};
        QTest::newRow("date-time filter value meets stored timestamps")
            << QList<FieldFilter>{{t, Op::LessThan, QDateTime::fromSecsSinceEpoch(2000)}} << QList<OrderBy>{} << -1 << QStringList{"a"};
        QTest::newRow("two filters") << QList<FieldFilter>{{s, Op::Equal, "x"}, {n, Op::LessThan, writecases::i(3)}} << QList<OrderBy>{} << -1 << QStringList{"a"};
    }
    void queries() {
        QFETCH(QList<FieldFilter>, filters);
        QFETCH(QList<OrderBy>, order);
        QFETCH(int, limit);
        QFETCH(QStringList, ids);
        auto ts = [](qint64 s) { return QVariant::fromValue(Timestamp(s, 0)); };
        const QList<Document> all = {
            doc("r/a", {{"n", writecases::i(2)}, {"s", "x"}, {"t", ts(1000)}, {"tags", QVariantList{"vip"}}}),
            doc("r/b", {{"n", 7.5}, {"s", "x"}, {"t", ts(3000)}}),
            doc("r/c", {{"n", writecases::i(-1)}, {"s", "z"}}),
            doc("r/d", {{"n", "text"}, {"s", nullValue()}, {"t", ts(2000)}, {"tags", QVariantList{"new", "vip"}}}),
            doc("r/e", {{"n", nullValue()}, {"s", "zz"}}),
            doc("r/a/sub/x", {{"n", writecases::i(2)}, {"s", "x"}}),  // below a document: not in the collection
            doc("other/a", {{"n", writecases::i(2)}}),
        };
        StructuredQuery q;
        q.collectionId = "r";
        q.filters = filters;
        q.orderBy = order;
        if (limit >= 0) q.limit = limit;
        QVERIFY2(q.validate().isEmpty(), qPrintable(q.validate()));
        QList<Document> result;
        for (const Document &d : all)
            if (q.matches(d)) result.push_back(d);
        q.sortAndLimit(result);
        QStringList got;
        for (const Document &d : result) got << d.id();
        QCOMPARE(got, ids);
        // The query survives the wire form.
        QString error;
        const auto decoded = RestCodec::decodeQuery(RestCodec::encodeQuery(q), q.parent, &error);
        QVERIFY2(decoded, qPrintable(error));
        QCOMPARE(decoded->canonicalId(), q.canonicalId());
    }
};

QTEST_GUILESS_MAIN(TstDocsModel)
#include "tst_docs_model.moc"
