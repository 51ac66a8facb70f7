// The document model on its own: writes, field paths, the REST codec and query semantics.
#include "platform/docs/model/docs_error.h"
#include "platform/docs/model/query_answer_reader.h"
#include "platform/docs/model/resource_path.h"
#include "platform/docs/model/rest_codec.h"
#include "platform/docs/model/rest_json_reader.h"
#include "platform/docs/model/structured_query.h"
#include "platform/docs/model/write.h"
#include "platform/docs/model/write_builder.h"
#include "support/test_main.h"
#include "write_cases.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QTimeZone>
#include <QtTest/QTest>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace docs;

namespace {

// The prefix put before a path to make a document's full name. Names and expected refusals are
// built from it, so they stay in step with whatever form databaseRoot returns.
const QString kRoot = RestCodec::databaseRoot("p");

// Turns a table case into a Write. The two update forms differ only in their argument:
// UpdateDotted passes c.data, UpdatePaths passes c.paths, and overloading picks the builder.
// writeSemantics calls this inside its try, so a DocsError raised while building counts like one
// raised while applying.
Write buildWrite(const writecases::Case &c, const QString &path) {
    switch (c.op) {
    case writecases::Op::Set: return WriteBuilder::set(path, c.data);
    case writecases::Op::Merge: return WriteBuilder::merge(path, c.data);
    case writecases::Op::UpdateDotted: return WriteBuilder::update(path, c.data);
    case writecases::Op::UpdatePaths: return WriteBuilder::update(path, c.paths);
    case writecases::Op::Remove: return WriteBuilder::remove(path);
    }
    // Reached only if op holds none of the enumerators above. Leaving out a default label lets the
    // compiler warn when a new enumerator has no case.
    return {};
}

// Renders a value in its wire form for failure messages. The type name is part of the text, so an
// integer and a double that look alike can still be told apart in a failed comparison.
QString show(const QVariant &v) {
    return QString::fromUtf8(QJsonDocument(RestCodec::encodeValue(v)).toJson(QJsonDocument::Compact));
}

// Leaves both times at their defaults, so it suits tests that look only at a document's path and
// fields, as queries() does.
Document doc(const QString &path, QVariantMap fields) { return Document{path, std::move(fields), {}, {}}; }

// A map value nested `depth` times around a string.
QByteArray nestedMaps(int depth) {
    // Built from the inside out. Depth 0 gives the bare string value. Each turn adds three nested
    // JSON objects (the value, mapValue and fields), so depth n is 3n + 1 levels of JSON nesting,
    // the figure that matters against a parser's depth limit.
    QByteArray text = R"({"stringValue":"deep"})";
    for (int i = 0; i < depth; ++i) text = "{\"mapValue\":{\"fields\":{\"m\":" + text + "}}}";
    return text;
}

// A runQuery answer as the backend writes it: `rows` rows of varied documents, the one at `deep`
// nested `depth` maps deep.
QByteArray queryAnswer(int rows, int deep = -1, int depth = 0) {
    const QByteArray root = kRoot.toUtf8();
    QByteArray out = "[";
    for (int i = 0; i < rows; ++i) {
        if (i) out += ',';
        // The note text holds an escaped look-alike of the seam between two rows, so code that
        // splits the answer must tell string contents from structure. The row number goes into
        // both the name and n, which makes a lost, repeated or misplaced row show up in a
        // comparison.
        out += "{\"document\":{\"name\":\"" + root + "/c/d" + QByteArray::number(i) +
               "\",\"fields\":{\"n\":{\"integerValue\":\"" + QByteArray::number(i) +
               "\"},\"note\":{\"stringValue\":\"row },{\\\"document\\\":{ \\u00e9\"},"
               "\"list\":{\"arrayValue\":{\"values\":[{\"doubleValue\":0.5},{\"mapValue\":{\"fields\":{\"at\":"
               "{\"timestampValue\":\"2026-01-02T03:04:05.000006Z\"}}}}]}}";
        // The fields object is still open at this point, so the deep value becomes one more field
        // of the row. The text appended next closes fields first, then the document, then the row.
        if (i == deep) out += ",\"deep\":" + nestedMaps(depth);
        out +=
            "},\"createTime\":\"2026-01-01T00:00:00Z\",\"updateTime\":\"2026-01-01T00:00:00.5Z\"},"
            "\"readTime\":\"2026-01-03T00:00:00Z\"}";
    }
    return out + "]";
}

// Where row `row` of queryAnswer(...) begins.
qsizetype answerRowAt(const QByteArray &answer, int row) {
    // The closing quote belongs to the pattern, so row 1 matches /c/d1 and not /c/d10. The pattern
    // repeats the first bytes queryAnswer writes for a row; change the layout there and this must
    // follow, or indexOf gives -1.
    return answer.indexOf("{\"document\":{\"name\":\"" + kRoot.toUtf8() + "/c/d" + QByteArray::number(row) + "\"");
}

}  // namespace

// Qt Test runs a slot once for each row that its _data twin adds, and QFETCH must use the column's
// name and type as declared there. A failed QVERIFY or QCOMPARE returns from the function at once,
// which is why a check on an optional comes before the lines that dereference it. The class has no
// fields, so the tests pass no state to each other and can run alone.
class TstDocsModel : public QObject {
    Q_OBJECT
private slots:
    // Only the index travels through the table. writeSemantics calls cases() again and picks by
    // position, so cases() has to return the same list in the same order on each call.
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
        // The two times differ so that the checks on createTime and updateTime can tell a kept
        // time from a newly set one.
        const Timestamp created(1000, 0), commit(2000, 5000);
        std::optional<Document> before;
        if (c.before) before = Document{path, *c.before, created, created};
        // Left empty when the case has no earlier document, which is how applyWrite is told that
        // nothing is stored at the path.
        try {
            // The try spans building, the codec and applying, so a case that expects an error
            // passes whichever of these steps throws it.
            const Write w = buildWrite(c, path);
            QString error;
            // The decoded write is the one applied further down. The equality check against w
            // comes first and carries the outcome over to the write as built.
            const auto decoded = RestCodec::decodeWrite(RestCodec::encodeWrite(w, kRoot), kRoot, &error);
            QVERIFY2(decoded, qPrintable(error));
            QVERIFY2(*decoded == w, qPrintable(QJsonDocument(RestCodec::encodeWrite(w, kRoot)).toJson()));
            const WriteOutcome out = applyWrite(before, *decoded, QVariant::fromValue(commit), commit);
            // Getting here means nothing threw, so a case that names an error must fail now,
            // before its result is compared.
            QVERIFY2(c.error.isEmpty(), qPrintable("expected " + c.error));
            QCOMPARE(out.document.has_value(), c.after.has_value());
            if (c.after) {
                // The expectation is resolved with the same commit time applyWrite received, so
                // values that depend on that time can match exactly.
                const QVariant expected = writecases::resolve(*c.after, QVariant::fromValue(commit));
                QVERIFY2(identicalValues(out.document->fields, expected),
                         qPrintable(show(out.document->fields) + " != " + show(expected)));
                QCOMPARE(out.document->updateTime, commit);
                // A document that existed keeps its creation time of 1000 s; a new one is created
                // at the commit, 2000 s.
                QCOMPARE(out.document->createTime, before ? created : commit);
            }
        } catch (const DocsError &e) {
            // Checked first so that an unexpected throw reports its code and message, rather than
            // a bare mismatch against an empty string.
            QVERIFY2(!c.error.isEmpty(), qPrintable(e.code() + ": " + e.message()));
            QCOMPARE(e.code(), c.error);
            QVERIFY(!e.message().isEmpty());
        }
    }

    void preconditionsAndUnchangedWrites() {
        const Timestamp t1(10, 0), t2(20, 0);
        const std::optional<Document> stored = Document{"c/d", {{"a", writecases::i(1)}}, t1, t1};
        // Gives the error code, or an empty string when the write goes through. stored is const
        // and applyWrite hands back its result, so each call starts from the same document,
        // updated at t1.
        auto codeOf = [&](Write w) -> QString {
            try {
                applyWrite(stored, w, QVariant::fromValue(t2), t2);
                return {};
            } catch (const DocsError &e) {
                return e.code();
            }
        };
        // The three writes carry the same data and differ only in precondition, so the codes
        // compared below can come only from it. Assigning precondition replaces the one copied
        // from create; the two do not add up.
        Write create = WriteBuilder::set("c/d", {{"a", 2}});
        create.precondition = Precondition::mustExist(false);
        QCOMPARE(codeOf(create), QStringLiteral("already-exists"));
        Write stale = create;
        // The stored document was updated at 10 s, so asking for 20 s fails, while fresh asks for
        // exactly 10 s and passes.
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
        // Backquotes keep the dots inside one segment, so the text gives three segments and not
        // five.
        QTest::newRow("quoted dot") << "emps.`a.b@x.com`.v" << QStringList{"emps", "a.b@x.com", "v"};
        // After the C++ escapes the text is `a\`b\\c` in backquotes. Inside them a backslash makes
        // the next character literal, which gives the single segment a`b\c.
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
        // An empty list can serve as the mark for a refusal because no accepted text has zero
        // segments: the empty text is itself refused.
        if (segments.isEmpty()) {
            QVERIFY(!p);
            QVERIFY(!error.isEmpty());
            return;
        }
        QVERIFY2(p, qPrintable(error));
        QCOMPARE(p->segments(), segments);
        // Segments are compared after the second parse, not the text, so toServerFormat is free to
        // quote a segment differently from the input as long as it means the same path.
        QCOMPARE(FieldPath::parseServerFormat(p->toServerFormat())->segments(), segments);
    }

    void idsNamingOneDocument_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("safe");
        QTest::newRow("plain") << QStringLiteral("res_01-ABC") << true;
        QTest::newRow("dots inside") << QStringLiteral("a.b") << true;
        // This row and the next sit on either side of the length limit: 200 characters pass and
        // 201 do not.
        QTest::newRow("200 characters") << QString(200, u'x') << true;
        QTest::newRow("201 characters") << QString(201, u'x') << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("dot") << QStringLiteral(".") << false;
        QTest::newRow("dot dot") << QStringLiteral("..") << false;
        QTest::newRow("slash") << QStringLiteral("a/b") << false;
        QTest::newRow("blank around") << QStringLiteral(" a") << false;
        // Refused for the double underscores at both ends together; the next row shows that a pair
        // on one side alone is allowed.
        QTest::newRow("reserved") << QStringLiteral("__all__") << false;
        QTest::newRow("underscores on one side") << QStringLiteral("__a") << true;
    }
    void idsNamingOneDocument() {
        QFETCH(QString, id);
        QFETCH(bool, safe);
        QCOMPARE(docs::ResourcePath::isSafePathSegment(id), safe);
    }

    void valuesRoundTrip_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QByteArray>("json");
        // 64-bit integers travel as text because a JSON number is commonly read as a double, which
        // is exact only up to 2^53. Read that way, 9223372036854775807 would come back as
        // 9223372036854775808.
        QTest::newRow("int64 max") << QVariant::fromValue(std::numeric_limits<qint64>::max())
                                   << QByteArray(R"({"integerValue":"9223372036854775807"})");
        QTest::newRow("int64 min") << QVariant::fromValue(std::numeric_limits<qint64>::min())
                                   << QByteArray(R"({"integerValue":"-9223372036854775808"})");
        QTest::newRow("double") << QVariant(1.5) << QByteArray(R"({"doubleValue":1.5})");
        // JSON has no literal for NaN or the infinities, so these doubles are written as strings
        // under doubleValue.
        QTest::newRow("NaN") << QVariant(std::numeric_limits<double>::quiet_NaN())
                             << QByteArray(R"({"doubleValue":"NaN"})");
        QTest::newRow("-inf") << QVariant(-std::numeric_limits<double>::infinity())
                              << QByteArray(R"({"doubleValue":"-Infinity"})");
        QTest::newRow("null") << nullValue() << QByteArray(R"({"nullValue":null})");
        // 123456000 nanoseconds are 123456 microseconds, so six fraction digits are written and
        // the trailing zeros dropped.
        QTest::newRow("timestamp") << QVariant::fromValue(Timestamp(1700000000, 123456000))
                                   << QByteArray(R"({"timestampValue":"2023-11-14T22:13:20.123456Z"})");
        // An empty map is written without its fields member, and an empty list without values.
        // Decoding has to turn the bare object back into an empty container and not refuse it.
        QTest::newRow("empty map") << QVariant(QVariantMap()) << QByteArray(R"({"mapValue":{}})");
        QTest::newRow("empty list") << QVariant(QVariantList()) << QByteArray(R"({"arrayValue":{}})");
        // Here "a.b" is one field name that contains a dot, not a path, so it is written unquoted
        // and unsplit. The map inside the list is allowed, unlike a list directly inside a list.
        QTest::newRow("nested")
            << QVariant(QVariantMap{{"a.b", QVariantList{writecases::i(1), QVariantMap{{"x", true}}}}})
            << QByteArray(
                   R"({"mapValue":{"fields":{"a.b":{"arrayValue":{"values":[{"integerValue":"1"},{"mapValue":{"fields":{"x":{"booleanValue":true}}}}]}}}}})");
        QTest::newRow("geo") << QVariant::fromValue(GeoPoint{43.85, 18.41})
                             << QByteArray(R"({"geoPointValue":{"latitude":43.85,"longitude":18.41}})");
    }
    void valuesRoundTrip() {
        QFETCH(QVariant, value);
        QFETCH(QByteArray, json);
        // Compared byte for byte, so this fixes the exact compact text as well as its meaning.
        QCOMPARE(QJsonDocument(RestCodec::encodeValue(value)).toJson(QJsonDocument::Compact), json);
        QString error;
        const auto back = RestCodec::decodeValue(QJsonDocument::fromJson(json).object(), &error);
        QVERIFY2(back, qPrintable(error));
        // identicalValues has to hold NaN the same as NaN for the NaN row to pass, which plain
        // comparison of doubles would not.
        QVERIFY2(identicalValues(*back, value), qPrintable(show(*back)));
    }

    // Each text is well-formed JSON, so the refusal has to come from the codec's own rules. Keep
    // new rows well-formed: fromJson gives an empty object for broken text, which is refused as
    // having no type and would hide the mistake.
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

    // The text reader beside Qt's own parser: the same texts accepted, the same refused in the
    // same words, and the REST shapes read with the codec's rules.
    void readerReadsRestText_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QVariant>("value");  // invalid: refused
        QTest::addColumn<QString>("reason");  // a REST refusal; empty with no value: malformed JSON
        // A default QVariant is invalid, and the test reads that as a refusal. The "null as text"
        // row therefore relies on nullValue() being a valid QVariant.
        const QVariant refused;
        QTest::newRow("escapes") << QByteArray("{\"stringValue\":\"q\\\"b\\\\s\\/ \\b\\f\\n\\r\\t\\u00e9\"}")
                                 << QVariant(QStringLiteral("q\"b\\s/ \b\f\n\r\t\u00e9")) << QString();
        QTest::newRow("surrogate pair") << QByteArray("{\"stringValue\":\"\\ud83d\\ude00x\"}")
                                        << QVariant(QString::fromUtf8("\xf0\x9f\x98\x80x")) << QString();
        // Half of a pair cannot be written in UTF-8, so the expected text is put together from a
        // QChar. As an escape it is accepted; the same kind of code unit as raw UTF-8 bytes is
        // refused further down.
        QTest::newRow("lone surrogate kept") << QByteArray("{\"stringValue\":\"a\\udc00\"}")
                                             << QVariant(QStringLiteral("a") + QChar(0xdc00)) << QString();
        QTest::newRow("raw UTF-8") << QByteArray("{\"stringValue\":\"\xc4\x87\xe2\x82\xac\xf0\x9f\x98\x80\"}")
                                   << QVariant(QString::fromUtf8("\xc4\x87\xe2\x82\xac\xf0\x9f\x98\x80")) << QString();
        QTest::newRow("unknown escape stands for itself")
            << QByteArray("{\"stringValue\":\"\\x\"}") << QVariant(QStringLiteral("x")) << QString();
        QTest::newRow("escaped type name")
            << QByteArray("{\"string\\u0056alue\":\"v\"}") << QVariant(QStringLiteral("v")) << QString();
        // The same type given twice is a repeated JSON name, where the last one counts. It is not
        // the "more than one value type" refusal, which needs two different names.
        QTest::newRow("repeated name keeps the last") << QByteArray("{\"stringValue\":\"a\",\"stringValue\":\"b\"}")
                                                      << QVariant(QStringLiteral("b")) << QString();
        QTest::newRow("white space and byte order mark") << QByteArray("\xef\xbb\xbf {\n \"integerValue\" : \"-42\" } ")
                                                         << QVariant::fromValue<qint64>(-42) << QString();
        QTest::newRow("integer as a number")
            << QByteArray("{\"integerValue\":7}") << QVariant::fromValue<qint64>(7) << QString();
        // Text may carry a plus sign although a JSON number may not.
        QTest::newRow("integer text with a sign")
            << QByteArray("{\"integerValue\":\"+12\"}") << QVariant::fromValue<qint64>(12) << QString();
        QTest::newRow("double with exponent")
            << QByteArray("{\"doubleValue\":-1.5e3}") << QVariant(-1500.0) << QString();
        QTest::newRow("null as text") << QByteArray("{\"nullValue\":\"NULL_VALUE\"}") << nullValue() << QString();
        // Builds the same shape as nestedMaps(300), wrapping from the inside out. That is 901
        // levels of JSON, within the 1024 that Qt's parser allows.
        QVariant deep(QStringLiteral("deep"));
        for (int i = 0; i < 300; ++i) deep = QVariantMap{{"m", deep}};
        QTest::newRow("300 nested maps") << nestedMaps(300) << deep << QString();

        // Maps as the backend writes them, and as other writers may: white space, escaped or
        // repeated names, the largest integers, a bad value after good ones.
        QTest::newRow("map, compact")
            << QByteArray(
                   "{\"mapValue\":{\"fields\":{\"a\":{\"integerValue\":\"1\"},\"b\":{\"arrayValue\":{\"values\":["
                   "{\"stringValue\":\"x\\n\"},{\"mapValue\":{}}]}},\"c\":{\"arrayValue\":{}}}}}")
            << QVariant(QVariantMap{{"a", writecases::i(1)},
                                    {"b", QVariantList{QStringLiteral("x\n"), QVariantMap()}},
                                    {"c", QVariantList()}})
            << QString();
        QTest::newRow("map with white space")
            << QByteArray("{\"mapValue\":{\"fields\": { \"a\" : {\"booleanValue\":true} ,\"b\":{\"nullValue\":null}}}}")
            << QVariant(QVariantMap{{"a", true}, {"b", nullValue()}}) << QString();
        QTest::newRow("map with an escaped name")
            << QByteArray("{\"mapValue\":{\"fields\":{\"a\\u0062\":{\"doubleValue\":2.5},\"c\":{\"doubleValue\":-1}}}}")
            << QVariant(QVariantMap{{"ab", 2.5}, {"c", -1.0}}) << QString();
        QTest::newRow("map with a repeated name keeps the last")
            << QByteArray(
                   "{\"mapValue\":{\"fields\":{\"a\":{\"integerValue\":\"1\"},\"a\":{\"stringValue\":\"two\"}}}}")
            << QVariant(QVariantMap{{"a", QStringLiteral("two")}}) << QString();
        QTest::newRow("map with the largest integers")
            << QByteArray(
                   "{\"mapValue\":{\"fields\":{\"a\":{\"integerValue\":\"9223372036854775807\"},"
                   "\"b\":{\"integerValue\":\"-9223372036854775808\"}}}}")
            << QVariant(QVariantMap{{"a", writecases::i(std::numeric_limits<qint64>::max())},
                                    {"b", writecases::i(std::numeric_limits<qint64>::min())}})
            << QString();
        // One bad field refuses the whole map; the good value read before it is not handed out as
        // a partial result.
        QTest::newRow("map with a bad value after good ones")
            << QByteArray("{\"mapValue\":{\"fields\":{\"a\":{\"stringValue\":\"ok\"},\"b\":{\"stringValue\":7}}}}")
            << refused << QStringLiteral("Field \"b\": Invalid stringValue.");
        QTest::newRow("map cut short") << QByteArray("{\"mapValue\":{\"fields\":{\"a\":{\"stringValue\":\"ok\"},")
                                       << refused << QString();
        // Twenty nines exceed the largest 64-bit integer, a nineteen-digit number, so the text has
        // only digits and is still refused.
        QTest::newRow("integer past 64 bits")
            << QByteArray("{\"integerValue\":\"99999999999999999999\"}") << refused
            << QStringLiteral("Invalid integerValue: expected a 64-bit integer as text.");
        // Each map on the way out puts its own field name in front, so the prefixes read from the
        // outermost field to the innermost.
        QTest::newRow("a nested field names its path")
            << QByteArray("{\"mapValue\":{\"fields\":{\"a\":{\"mapValue\":{\"fields\":{\"b\":{\"stringValue\":1}}}}}}}")
            << refused << QStringLiteral("Field \"a\": Field \"b\": Invalid stringValue.");
        QTest::newRow("unknown type") << QByteArray("{\"colourValue\":\"red\"}") << refused
                                      << QStringLiteral("Invalid value: unknown value type \"colourValue\".");
        // The value 5 is wrong for stringValue, yet the reason speaks of two types. The reader
        // must therefore look for a second member before it settles on the first one's fault.
        QTest::newRow("two types, the first bad") << QByteArray("{\"stringValue\":5,\"integerValue\":\"1\"}") << refused
                                                  << QStringLiteral("Invalid value: more than one value type given.");
        QTest::newRow("list in list")
            << QByteArray("{\"arrayValue\":{\"values\":[{\"integerValue\":\"1\"},{\"arrayValue\":{}}]}}") << refused
            << QStringLiteral("Invalid value: an array cannot directly hold another array.");

        QTest::newRow("unterminated string") << QByteArray("{\"stringValue\":\"abc") << refused << QString();
        QTest::newRow("bad UTF-8") << QByteArray("{\"stringValue\":\"a\xff\"}") << refused << QString();
        // c0 80 spells NUL in two bytes where one is enough, and UTF-8 allows only the shortest
        // form.
        QTest::newRow("overlong UTF-8") << QByteArray("{\"stringValue\":\"\xc0\x80\"}") << refused << QString();
        // ed a0 80 would encode U+D800, half of a surrogate pair, which UTF-8 does not allow.
        QTest::newRow("UTF-8 surrogate") << QByteArray("{\"stringValue\":\"\xed\xa0\x80\"}") << refused << QString();
        // e2 announces a sequence of three bytes, but the closing quote comes after two.
        QTest::newRow("cut UTF-8 sequence") << QByteArray("{\"stringValue\":\"\xe2\x82\"}") << refused << QString();
        QTest::newRow("bad \\u escape") << QByteArray("{\"stringValue\":\"\\u12g4\"}") << refused << QString();
        // 1e400 is past the largest double, about 1.8e308. It must be refused, as Qt's parser
        // does, and not read as infinity.
        QTest::newRow("number out of range") << QByteArray("{\"doubleValue\":1e400}") << refused << QString();
        QTest::newRow("missing comma") << QByteArray("{\"stringValue\":\"a\" \"b\":1}") << refused << QString();
        QTest::newRow("trailing comma") << QByteArray("{\"arrayValue\":{\"values\":[{\"nullValue\":null},]}}")
                                        << refused << QString();
        QTest::newRow("garbage after the value") << QByteArray("{\"nullValue\":null} x") << refused << QString();
        QTest::newRow("ends after a number") << QByteArray("{\"integerValue\":1") << refused << QString();
        QTest::newRow("ends after a name") << QByteArray("{\"stringValue\"") << refused << QString();
        QTest::newRow("empty text") << QByteArray() << refused << QString();
        // 400 maps make 1201 levels of JSON, past the 1024 that Qt's parser allows.
        QTest::newRow("nested too deep") << nestedMaps(400) << refused << QString();
    }
    void readerReadsRestText() {
        QFETCH(QByteArray, text);
        QFETCH(QVariant, value);
        QFETCH(QString, reason);
        QJsonParseError qtError;
        const QJsonDocument qtDoc = QJsonDocument::fromJson(text, &qtError);
        RestJsonReader reader(text);
        const auto read = reader.readValue();
        // readValue stops after one value, so only finish() notices text that follows it. Both
        // must succeed before a text counts as accepted.
        const bool ok = read && reader.finish();
        if (value.isValid()) {
            QVERIFY2(ok, qPrintable(reader.error()));
            QVERIFY2(identicalValues(*read, value), qPrintable(show(*read)));
            QCOMPARE(qtError.error, QJsonParseError::NoError);
            return;
        }
        QVERIFY(!ok);
        // No value and no reason means that the JSON itself is broken. The reader must then say so
        // through syntaxFailed() and use Qt's wording for the same fault.
        if (reason.isEmpty()) {
            QVERIFY(reader.syntaxFailed());
            QVERIFY(qtError.error != QJsonParseError::NoError);
            QCOMPARE(reader.error(), qtError.errorString());
            return;
        }
        QCOMPARE(reader.error(), reason);
        // The QJsonValue form says the same.
        QString error;
        QVERIFY(!RestCodec::decodeValue(qtDoc.object(), &error));
        QCOMPARE(error, reason);
    }

    // Names and texts are shared through a cache of slots that grows as it goes: many texts of
    // the same length that collide in it, repeats far apart, names that differ in one byte, and
    // texts past its longest all read back as written.
    void readerKeepsEveryTextApartInALargeDocument() {
        // The same map serves as input and as expectation: it is encoded to text, read back and
        // compared, so one text swapped for another anywhere shows up as a difference.
        QVariantMap fields;
        for (int i = 0; i < 12000; ++i) {
            // Zero padding makes the 12000 ids all six characters long, k00000 to k11999. Each
            // appears twice, as a field name and as the id value, while the Klijent names come
            // round again only after 997 entries.
            const QString id = QStringLiteral("k%1").arg(i, 5, 10, QChar('0'));
            QVariantMap entry{{"id", id},
                              {"status", i % 3 ? "confirmed" : "pending"},
                              {"name", QStringLiteral("Klijent %1").arg(i % 997)},
                              {QStringLiteral("n%1").arg(i % 10), qint64(i)}};
            // Every fifth entry gets a text of 40 to 65 characters, far longer than the names and
            // ids, with a letter that varies with i.
            if (i % 5 == 0) entry.insert("note", QString(40 + i % 30, QChar('a' + i % 26)));
            fields.insert(id, entry);
        }
        const QByteArray text = QJsonDocument(RestCodec::encodeFields(fields)).toJson(QJsonDocument::Compact);
        RestJsonReader reader(text);
        const auto read = reader.readFields();
        QVERIFY2(read && reader.finish(), qPrintable(reader.error()));
        QVERIFY(identicalMaps(*read, fields));
    }

    // A large map of a document is read in parts side by side, cut between its members: the
    // result is the one-pass reader's whatever the names' order, repeats and texts that look
    // like the JSON around them.
    void readerReadsALargeMapInParts_data() {
        QTest::addColumn<int>("order");  // 0 rising, 1 falling, 2 one name again near the end
        QTest::newRow("names rising") << 0;
        QTest::newRow("names falling") << 1;
        QTest::newRow("a name written again far from the first") << 2;
    }

    void readerReadsALargeMapInParts() {
        QFETCH(int, order);
        constexpr int kMembers = 6000;
        QByteArray members;
        QVariantMap expected;
        // Appends one member to the JSON and records it in expected. i picks the name and the
        // text, n is the number stored. Both sides are filled in the same call, and inserting an
        // existing key replaces its value, so expected follows the rule that the last of a
        // repeated name counts.
        auto add = [&](int i, int n) {
            const QString key = QStringLiteral("c%1").arg(i, 5, 10, QChar('0'));
            // Quotes, braces, brackets, commas and a backslash inside a text: not where to cut.
            const QByteArray text = "Ime \\\"" + QByteArray::number(i) + "\\\", {x} [y] \\\\";
            if (!members.isEmpty()) members += ',';
            // The text goes in already escaped and ends in an escaped backslash right before its
            // closing quote. Code that takes that last backslash and quote for an escaped quote
            // would run past the end of the string.
            members += "\"" + key.toUtf8() + "\":{\"mapValue\":{\"fields\":{\"n\":{\"integerValue\":\"" +
                       QByteArray::number(n) + "\"},\"name\":{\"stringValue\":\"" + text + "\"}}}}";
            expected.insert(key,
                            QVariantMap{{"n", qint64(n)}, {"name", QStringLiteral("Ime \"%1\", {x} [y] \\").arg(i)}});
        };
        // In falling order the names run from c05999 down to c00000 while n still rises from 0, so
        // each name is paired with a different number than in the rising case.
        for (int k = 0; k < kMembers; ++k) add(order == 1 ? kMembers - 1 - k : k, k);
        // c00007 was added near the start with n = 7 and now comes again as the last member with
        // -1. If parts were joined so that an earlier one overrode a later one, 7 would survive.
        if (order == 2) add(7, -1);  // the last value stays
        // The small field z follows the big map, so reading has to resume at exactly the right
        // byte once the map is done.
        const QByteArray text = "{\"name\":\"" + kRoot.toUtf8() +
                                "/c/d\",\"fields\":{\"big\":{\"mapValue\":{\"fields\":{" + members +
                                "}}},\"z\":{\"booleanValue\":true}}}";
        // Keeps the premise of a large map true. A member takes about 113 bytes, so 6000 of them
        // make roughly 680 KB against the 524288 bytes asked for. Cutting the members or their
        // text fails here, where the test would otherwise go on with a small map.
        QVERIFY(text.size() > 512 * 1024);
        RestJsonReader reader(text);
        const auto doc = reader.readDocument(kRoot);
        QVERIFY2(doc && reader.finish(), qPrintable(reader.error()));
        QCOMPARE(doc->fields.size(), 2);
        QVERIFY(doc->fields.value("z").toBool());
        QVERIFY(identicalMaps(doc->fields.value("big").toMap(), expected));
    }

    // Lists read in a document's fields, longer than a few elements, and one whose element
    // deep in it is refused: that field's reason, as the one-pass reader gives it.
    void readerReadsListsInFields_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("refusedAt");  // -1: none
        QTest::newRow("one") << 1 << -1;
        QTest::newRow("ten") << 10 << -1;
        QTest::newRow("forty") << 40 << -1;
        // refusedAt counts from 0, so 19 is the twentieth of thirty elements, with good ones both
        // before and after it.
        QTest::newRow("the twentieth refused") << 30 << 19;
    }
    void readerReadsListsInFields() {
        QFETCH(int, length);
        QFETCH(int, refusedAt);
        QByteArray values;
        QVariantList expected;
        for (int k = 0; k < length; ++k) {
            if (k) values += ',';
            // Nothing is added to expected for this element, since a refused document returns
            // before the lists are compared.
            if (k == refusedAt) {
                values += "{\"integerValue\":\"x\"}";
            } else if (k % 3 == 0) {
                // Every third element is a map holding a list of its own, so the reader enters a
                // second list while the outer one is still unfinished. The map between them is
                // needed because a list directly in a list is refused.
                values += "{\"mapValue\":{\"fields\":{\"l\":{\"arrayValue\":{\"values\":[{\"integerValue\":\"" +
                          QByteArray::number(k) + "\"},{\"stringValue\":\"s\"}]}}}}}";
                expected.push_back(QVariantMap{{"l", QVariantList{qint64(k), QStringLiteral("s")}}});
            } else {
                values += "{\"integerValue\":\"" + QByteArray::number(k) + "\"}";
                expected.push_back(qint64(k));
            }
        }
        const QByteArray text = "{\"name\":\"" + kRoot.toUtf8() +
                                "/c/d\",\"fields\":{\"list\":{\"arrayValue\":{\"values\":[" + values +
                                "]}},\"z\":{\"booleanValue\":true}}}";
        RestJsonReader reader(text);
        QString why;
        const auto doc = reader.readDocument(kRoot, &why);
        if (refusedAt >= 0) {
            QVERIFY(!doc);
            // The reason names the field but not the position of the bad element.
            QCOMPARE(why, QStringLiteral("Field \"list\": Invalid integerValue: expected a 64-bit integer as text."));
            return;
        }
        // Both texts are joined because a failure may be told in either: a broken text in
        // reader.error(), a wrong shape in why.
        QVERIFY2(doc && reader.finish(), qPrintable(reader.error() + why));
        QVERIFY(doc->fields.value("z").toBool());
        QVERIFY2(identicalValues(doc->fields.value("list"), expected), qPrintable(show(doc->fields.value("list"))));
    }

    // A list of documents where one is of the wrong shape: that one is skipped with its reason.
    void readerSkipsABadDocument() {
        const QByteArray text = "[{\"name\":\"" + kRoot.toUtf8() +
                                "/c/a\",\"fields\":{\"n\":{\"integerValue\":\"1\"}}},"
                                "{\"name\":\"" +
                                kRoot.toUtf8() +
                                "/c/b\",\"fields\":{\"n\":{\"integerValue\":\"x\"}}},"
                                "{\"name\":\"" +
                                kRoot.toUtf8() + "/c/c\",\"updateTime\":\"2026-01-02T03:04:05.5Z\"}]";
        // A wrong shape is not a broken text: readDocument must consume the whole refused element,
        // or nextElement() would start in the middle of it. The last document has no fields member
        // at all and still counts as a document.
        RestJsonReader reader(text);
        QStringList paths, reasons;
        QVERIFY(reader.beginArray());
        while (reader.nextElement()) {
            QString why;
            if (auto d = reader.readDocument(kRoot, &why)) paths.push_back(d->path);
            else reasons.push_back(why);
        }
        // The refusal of c/b went to why and must not stay behind as an error of the reader, so
        // finish() still succeeds.
        QVERIFY2(reader.finish(), qPrintable(reader.error()));
        QCOMPARE(paths, QStringList({"c/a", "c/c"}));
        QCOMPARE(reasons, QStringList({"Field \"n\": Invalid integerValue: expected a 64-bit integer as text."}));
    }

    // A query's answer read in parts side by side gives what one pass gives, whatever the rows
    // and wherever the cuts fall.
    void queryAnswerInPartsIsOnePass_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("documents");
        QTest::newRow("40 rows") << queryAnswer(40) << 40;
        QByteArray odd = queryAnswer(30);
        // Rows without a document, one naming it twice, one not an object, white space at a cut.
        odd.insert(answerRowAt(odd, 20), "{\"readTime\":\"2026-01-03T00:00:00Z\"},7, ");
        // The 12 bytes replaced are {"document": and the new text puts a small document c/x before
        // the row's own. Both count, giving 31 documents from 30 rows; the row holding only a
        // readTime and the bare 7 add none.
        odd.replace(answerRowAt(odd, 10), 12, "{\"document\":{\"name\":\"" + kRoot.toUtf8() + "/c/x\"},\"document\":");
        QTest::newRow("odd rows") << odd << 31;
        // The deep value has 3 * 330 + 1 = 991 levels of JSON and sits in four more (array, row,
        // document, fields), so 995 in all, still under 1024.
        QTest::newRow("a deep document in a later part") << queryAnswer(40, 33, 330) << 40;
        // An answer without documents is a success with an empty result, which must stay distinct
        // from a failure.
        QTest::newRow("no rows") << QByteArray("[{\"readTime\":\"2026-01-03T00:00:00Z\"}]") << 0;
    }
    void queryAnswerInPartsIsOnePass() {
        QFETCH(QByteArray, answer);
        QFETCH(int, documents);
        QString error;
        // One part is the reference the other counts are held against; the expected number of
        // documents makes sure that the reference itself is right.
        const auto whole = readQueryAnswer(answer, kRoot, &error, 1);
        QVERIFY2(whole, qPrintable(error));
        QCOMPARE(int(whole->size()), documents);
        // Changing the number of parts moves the cuts, so the odd rows and the deep one meet
        // different boundaries. Rows are compared by index, which makes their order part of the
        // check.
        for (int parts = 2; parts <= 7; ++parts) {
            const auto inParts = readQueryAnswer(answer, kRoot, &error, parts);
            QVERIFY2(inParts, qPrintable(error));
            QCOMPARE(inParts->size(), whole->size());
            for (size_t i = 0; i < whole->size(); ++i) {
                const Document &a = (*inParts)[i], &b = (*whole)[i];
                QCOMPARE(a.path, b.path);
                QVERIFY2(identicalValues(a.fields, b.fields), qPrintable(a.path));
                QCOMPARE(a.createTime, b.createTime);
                QCOMPARE(a.updateTime, b.updateTime);
            }
        }
    }

    // A faulty answer read in parts fails with the error one pass gives: the first fault in the
    // text, a wrong shape before a later syntax fault, a cut that fell inside a document.
    void queryAnswerInPartsFailsAsOnePass_data() {
        QTest::addColumn<QByteArray>("answer");
        const QByteArray good = queryAnswer(40);
        // Puts a faulty member at the front of a row's fields, so each inserted text must end in a
        // comma to join on to the member already there.
        auto damaged = [&](std::initializer_list<std::pair<int, QByteArray>> rows) {
            QByteArray out = good;
            // From the last row back, so that earlier positions stay put.
            std::vector<std::pair<int, QByteArray>> list(rows);
            std::sort(list.begin(), list.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
            // "fields":{ is 10 bytes long, so the text lands just inside the opening brace of that
            // row.
            for (const auto &[row, insert] : list)
                out.insert(out.indexOf("\"fields\":{", answerRowAt(out, row)) + 10, insert);
            return out;
        };
        QTest::newRow("a bad value in a late row") << damaged({{35, "\"x\":{\"integerValue\":\"z\"},"}});
        // Rows 12 and 30 can fall to different parts, each of which fails on its own. The error of
        // the earlier row must win even though the later one is a syntax fault; the next case
        // swaps the two.
        QTest::newRow("a bad value, then a syntax fault")
            << damaged({{12, "\"x\":{\"integerValue\":\"z\"},"}, {30, "\"x\" 1,"}});
        QTest::newRow("a syntax fault, then a bad value")
            << damaged({{12, "\"x\" 1,"}, {30, "\"x\":{\"integerValue\":\"z\"},"}});
        QByteArray badName = good;
        // Row 25 loses its id, which leaves a name ending in a slash with an empty last segment.
        badName.replace(QByteArray("/c/d25\""), QByteArray("/c/\""));
        QTest::newRow("a bad document name") << badName;
        QTest::newRow("bad UTF-8 in the last row") << damaged({{39, "\"x\":\"\xff\","}});
        QByteArray cutInside = good;
        // Wraps the second list element in a "document" member, so the bytes that start a new row
        // also occur, unescaped, inside each document. A cut found by that pattern alone would
        // land inside a list.
        cutInside.replace(QByteArray("{\"doubleValue\":0.5},{\"mapValue\""),
                          QByteArray("{\"doubleValue\":0.5},{\"document\":{\"mapValue\""));
        // Adds the brace that closes the wrapper. The JSON stays balanced, and what fails is
        // "document" as a value type.
        cutInside.replace(QByteArray("\"}}}}]}}"), QByteArray("\"}}}}}]}}"));
        QTest::newRow("the rows' pattern inside every document") << cutInside;
        // 340 maps make 1021 levels, and the array, row, document and fields around them bring the
        // total to 1025, one past 1024. A part that left the enclosing array out of its count
        // would arrive at 1024 and accept the text.
        QTest::newRow("too deep in a later part") << queryAnswer(40, 33, 340);
        QByteArray closedEarly = good;
        // One byte before row 20 is its comma, so the array now ends after row 19. The rows behind
        // it still look well-formed on their own; only the reader of the earlier text can see that
        // they come after the end.
        closedEarly.insert(answerRowAt(closedEarly, 20) - 1, "]");
        QTest::newRow("the array closed early") << closedEarly;
        QTest::newRow("garbage after the array") << good + " x";
        // Drops the last three bytes, a quote, a brace and a bracket, so the text ends inside the
        // last readTime string.
        QTest::newRow("cut short") << good.first(good.size() - 3);
        QByteArray object = good;
        // Only the first byte changes, so all the rows are intact and the fault lies entirely at
        // the start.
        object[0] = '{';
        QTest::newRow("an object, not an array") << object;
    }
    void queryAnswerInPartsFailsAsOnePass() {
        QFETCH(QByteArray, answer);
        QString wholeError;
        QVERIFY(!readQueryAnswer(answer, kRoot, &wholeError, 1));
        // The one-pass error is the expectation here, so it must not be empty, or two missing
        // messages would count as agreement.
        QVERIFY(!wholeError.isEmpty());
        for (int parts = 2; parts <= 7; ++parts) {
            // A fresh string for each count of parts, so a message left from the previous turn
            // cannot satisfy the comparison.
            QString error;
            QVERIFY(!readQueryAnswer(answer, kRoot, &error, parts));
            QCOMPARE(error, wholeError);
        }
    }

    // A document's name gives its path below the root, or the reason it names none; written
    // plainly or with escapes, the answer is the same.
    void readerJudgesDocumentNames_data() {
        QTest::addColumn<QByteArray>("name");  // JSON string contents
        QTest::addColumn<QString>("path");     // empty: refused
        QTest::addColumn<QString>("reason");
        const QByteArray root = kRoot.toUtf8();
        QTest::newRow("plain") << root + "/c/a"
                               << "c/a" << QString();
        QTest::newRow("nested") << root + "/c/a/d/b"
                                << "c/a/d/b" << QString();
        QTest::newRow("non-ASCII id") << root + "/c/\\u0161\xc4\x8d" << QString::fromUtf8("c/\xc5\xa1\xc4\x8d")
                                      << QString();
        // \/ is a JSON escape for a slash, so the root prefix and the segments have to be judged
        // on the decoded name.
        QTest::newRow("escaped slash") << root + "\\/c\\/a"
                                       << "c/a" << QString();
        // Only a segment that is exactly "." or ".." is refused; two dots within a longer id are
        // ordinary characters.
        QTest::newRow("dots inside an id") << root + "/c/a..b"
                                           << "c/a..b" << QString();
        // Collections and documents alternate along a path, so a document has an even number of
        // segments. "c" has one and names a collection.
        QTest::newRow("a collection") << root + "/c" << QString()
                                      << "Invalid document path \"c\": a document path has an even number of segments.";
        QTest::newRow("empty segment") << root + "/c//a" << QString()
                                       << "Invalid path \"c//a\": a path segment is empty.";
        QTest::newRow("dot segment") << root + "/c/." << QString() << "Invalid path \"c/.\": a path segment is \".\".";
        QTest::newRow("dot-dot segment") << root + "/../a" << QString()
                                         << "Invalid path \"../a\": a path segment is \"..\".";
        // With no path and no reason in the row, the test asks only for a refusal that gives some
        // reason and leaves the wording open.
        QTest::newRow("the root alone") << root + "/" << QString() << QString();
        QTest::newRow("not under the root")
            << QByteArray("projects/q/databases/(default)/documents/c/a") << QString()
            << "Invalid document name \"projects/q/databases/(default)/documents/c/a\": it is not under " + kRoot + ".";
        // The name begins with the root's characters, but an x follows where a slash should. A
        // bare prefix comparison would take it for a name under the root.
        QTest::newRow("the root's name run on")
            << root + "x/c/a" << QString()
            << "Invalid document name \"" + kRoot + "x/c/a\": it is not under " + kRoot + ".";
    }
    void readerJudgesDocumentNames() {
        QFETCH(QByteArray, name);
        QFETCH(QString, path);
        QFETCH(QString, reason);
        const QByteArray text = "{\"name\":\"" + name + "\",\"fields\":{\"n\":{\"integerValue\":\"1\"}}}";
        RestJsonReader reader(text);
        QString why;
        const auto doc = reader.readDocument(kRoot, &why);
        // Holds for refused names too: a bad name is a matter of shape, so the reader still has to
        // consume the whole document and reach the end of the text.
        QVERIFY2(reader.finish(), qPrintable(reader.error()));
        if (!path.isEmpty()) {
            QVERIFY2(doc, qPrintable(why));
            QCOMPARE(doc->path, path);
            QCOMPARE(doc->fields.value("n"), QVariant::fromValue<qint64>(1));
            return;
        }
        QVERIFY(!doc);
        if (!reason.isEmpty()) QCOMPARE(why, reason);
        else QVERIFY(!why.isEmpty());
    }

    // A plain answer read in one pass gives what QJsonDocument gives through QJsonValue::toVariant:
    // the same kinds (whole numbers as qint64, 5.0 and 1e2 among them), the same texts, the same
    // refusals.
    void readerReadsPlainJsonAsQtDoes_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("whole") << QByteArray("5");
        QTest::newRow("whole with a zero fraction") << QByteArray("5.0");
        QTest::newRow("exponent giving a whole") << QByteArray("1e2");
        QTest::newRow("fraction") << QByteArray("-12.75");
        QTest::newRow("minus zero") << QByteArray("-0.0");
        // This is the last whole number a qint64 can hold; the next row is one more, so the pair
        // checks that the kind of number changes exactly where Qt changes it.
        QTest::newRow("largest 64-bit") << QByteArray("9223372036854775807");
        QTest::newRow("past 64 bits") << QByteArray("9223372036854775808");
        QTest::newRow("huge") << QByteArray("1e300");
        QTest::newRow("texts") << QByteArray("[\"a\\u00e9\\n\\\"\", \"\\ud83d\\ude00\", \"\\x\", \"\"]");
        QTest::newRow("literals") << QByteArray("[true,false,null]");
        QTest::newRow("nested") << QByteArray("{\"b\":[1,{\"c\":null,\"d\":[]}],\"a\":{},\"a\\u0062\":2.5}");
        QTest::newRow("repeated name keeps the last") << QByteArray("{\"k\":1,\"k\":\"two\"}");
        QTest::newRow("white space") << QByteArray("\n { \"k\" : [ 1 , 2 ] } ");
        QTest::newRow("trailing comma") << QByteArray("[1,]");
        QTest::newRow("missing separator") << QByteArray("{\"k\" 1}");
        QTest::newRow("cut literal") << QByteArray("tru");
        QTest::newRow("garbage after the value") << QByteArray("{} x");
        QTest::newRow("empty") << QByteArray();
    }
    void readerReadsPlainJsonAsQtDoes() {
        QFETCH(QByteArray, text);
        QJsonParseError qtError;
        // QJsonDocument holds an object or an array at the top, so the text is wrapped in an array
        // and its first element taken. A new row must not have a comma at its own top level: 1,2
        // would be fine inside the brackets while the reader sees garbage after 1.
        const QJsonDocument qt = QJsonDocument::fromJson("[" + text + "]", &qtError);
        RestJsonReader reader(text);
        const auto read = reader.readPlain();
        const bool ok = read && reader.finish();
        // Empty text becomes [] once wrapped, which Qt accepts, so blank input is counted as
        // refused separately.
        QCOMPARE(ok, qtError.error == QJsonParseError::NoError && !text.trimmed().isEmpty());
        if (!ok) return;
        const QVariant expected = qt.array().first().toVariant();
        QVERIFY2(identicalValues(*read, expected), qPrintable(show(*read) + " / " + show(expected)));
    }

    void timestampText_data() {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<int>("nanos");
        QTest::addColumn<QString>("text");
        QTest::newRow("epoch") << qint64(0) << 0 << "1970-01-01T00:00:00Z";
        // Nanoseconds count forward from the second, also before the epoch: -1 s plus 500000000 ns
        // is half a second before 1970, hence 23:59:59.500. The rows also show that a fraction is
        // written with three, six or nine digits, as few as keep the value.
        QTest::newRow("before the epoch") << qint64(-1) << 500000000 << "1969-12-31T23:59:59.500Z";
        QTest::newRow("leap day") << qint64(951825600) << 0 << "2000-02-29T12:00:00Z";
        // 2100 divides by 100 but not by 400, so it has no 29 February, whereas 2000 in the row
        // above has one.
        QTest::newRow("no leap day in 2100") << qint64(4107542400) << 0 << "2100-03-01T00:00:00Z";
        QTest::newRow("microseconds") << qint64(1700000000) << 123456000 << "2023-11-14T22:13:20.123456Z";
        QTest::newRow("nanoseconds") << qint64(1700000000) << 5 << "2023-11-14T22:13:20.000000005Z";
        // The first and last rows of range: year 1 opens it and year 9999 closes it. Year 0000 is
        // among the refused texts.
        QTest::newRow("first year") << qint64(-62135596800) << 0 << "0001-01-01T00:00:00Z";
        QTest::newRow("last second") << qint64(253402300799) << 999999999 << "9999-12-31T23:59:59.999999999Z";
    }
    void timestampText() {
        QFETCH(qint64, seconds);
        QFETCH(int, nanos);
        QFETCH(QString, text);
        const Timestamp t(seconds, nanos);
        QCOMPARE(t.toRfc3339(), text);
        QCOMPARE(Timestamp::parseRfc3339(text), std::optional<Timestamp>(t));
    }

    // Spread over the whole four-digit range, against QDateTime's calendar.
    void timestampsAgreeWithQDateTime() {
        // A xorshift generator with a fixed seed, so each run tests the same 5000 moments and a
        // failure can be repeated. The seed must not be 0, since shifts and exclusive-ors would
        // then give 0 for ever.
        quint64 x = 88172645463325252ull;
        for (int i = 0; i < 5000; ++i) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            // The span is 315537897600 seconds and the remainder is at most one less, so the
            // results run from -62135596800, the start of year 1, to 253402300799, the last second
            // of 9999.
            const qint64 seconds = -62135596800 + qint64(x % quint64(253402300800 + 62135596800));
            const QString expected =
                QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc()).toString("yyyy-MM-ddTHH:mm:ss") + "Z";
            QCOMPARE(Timestamp(seconds, 0).toRfc3339(), expected);
            QCOMPARE(Timestamp::parseRfc3339(expected), std::optional<Timestamp>(Timestamp(seconds, 0)));
        }
    }

    void timestampOffsetsAndCase() {
        // chopped(1) drops the trailing z, leaving a lower-case t and an offset. 10:00 at +01:30
        // is 08:30 UTC, which is 1709195400 s.
        QCOMPARE(Timestamp::parseRfc3339(QStringLiteral("2024-02-29t10:00:00+01:30z").chopped(1)),
                 std::optional<Timestamp>(Timestamp(1709195400, 0)));
        // A negative offset lies behind UTC, so it is added: 00:00 at -00:01 is 00:01 UTC, or 60
        // s. The single fraction digit 1 means a tenth of a second, 100000000 ns, and not 1 ns.
        QCOMPARE(Timestamp::parseRfc3339(QStringLiteral("1970-01-01T00:00:00.1-00:01")),
                 std::optional<Timestamp>(Timestamp(60, 100000000)));
        QCOMPARE(Timestamp::parseRfc3339(QStringLiteral("1970-01-01T00:00:00z")),
                 std::optional<Timestamp>(Timestamp(0, 0)));
    }

    void refusesBadTimestamps_data() {
        QTest::addColumn<QString>("text");
        // Each text doubles as its row's name. Among them, second 60 is refused, so leap seconds
        // have no reading, and ten fraction digits are one more than nanoseconds can hold.
        for (const char *t :
             {"2023-02-29T00:00:00Z", "2023-01-01T24:00:00Z", "2023-01-01T00:60:00Z", "2023-01-01T00:00:60Z",
              "0000-01-01T00:00:00Z", "2023-13-01T00:00:00Z", "2023-00-10T00:00:00Z", "2023-04-31T00:00:00Z",
              "2023-01-01T00:00:00.1234567890Z", "2023-01-01T00:00:00.Z", "2023-01-01T00:00:00", "2023-01-01 00:00:00Z",
              "2023-01-01T00:00:00Z ", "2023-1-01T00:00:00Z", "2023-01-01T00:00:00+0100", "2023-01-01T00:00:00+01:0",
              ""})
            QTest::newRow(*t ? t : "empty") << QString::fromLatin1(t);
        // d9 a1 is the Arabic-Indic digit one. QChar::isDigit() accepts it, so the parser has to
        // test for the ASCII digits themselves.
        QTest::newRow("non-ASCII digit") << QString::fromUtf8("2023-01-0\xd9\xa1T00:00:00Z");
    }
    void refusesBadTimestamps() {
        QFETCH(QString, text);
        QCOMPARE(Timestamp::parseRfc3339(text), std::nullopt);
    }

    void timestampsKeepMicroseconds() {
        QString error;
        // The codec cuts the fraction to microseconds: .123456789 becomes 123456000 ns, where
        // rounding would give 123457000. Timestamp::parseRfc3339 keeps nanoseconds, as
        // timestampText shows, so the cut belongs to decodeTimestamp. The +01:00 moves 03:04:05 to
        // 02:04:05 UTC.
        const auto t = RestCodec::decodeTimestamp(QJsonValue("2026-01-02T03:04:05.123456789+01:00"), &error);
        QVERIFY2(t, qPrintable(error));
        QCOMPARE(*t, Timestamp(QDateTime(QDate(2026, 1, 2), QTime(2, 4, 5), QTimeZone::utc()).toSecsSinceEpoch(),
                               123456000));
    }

    void queries_data() {
        QTest::addColumn<QList<FieldFilter>>("filters");
        QTest::addColumn<QList<OrderBy>>("order");
        QTest::addColumn<int>("limit");  // -1: none
        QTest::addColumn<QStringList>("ids");
        using Op = FieldFilter::Op;
        const FieldPath n{"n"}, t{"t"}, tags{"tags"}, s{"s"};
        const QVariant ts = QVariant::fromValue(Timestamp(2000, 0));
        QTest::newRow("all, by name") << QList<FieldFilter>{} << QList<OrderBy>{} << -1
                                      << QStringList{"a", "b", "c", "d", "e"};
        // Kinds are ranked before values are compared: null (e), then numbers -1, 2 and 7.5 (c, a,
        // b), then text (d). Integers and doubles share one scale.
        QTest::newRow("order by type, then value")
            << QList<FieldFilter>{} << QList<OrderBy>{{n, false}} << -1 << QStringList{"e", "c", "a", "b", "d"};
        QTest::newRow("order drops documents without the field")
            << QList<FieldFilter>{} << QList<OrderBy>{{t, false}} << -1 << QStringList{"a", "d", "b"};
        // The name used to break ties follows the direction of the last order: a and b both hold
        // "x", so b comes first. The null in d sorts lowest and therefore ends up last.
        QTest::newRow("descending, ties by name descending")
            << QList<FieldFilter>{} << QList<OrderBy>{{s, true}} << -1 << QStringList{"e", "c", "b", "a", "d"};
        // The text in d sorts after the numbers but is not matched, because a range looks only at
        // values of the filter's own kind.
        QTest::newRow("range compares one kind only")
            << QList<FieldFilter>{{n, Op::GreaterThanOrEqual, writecases::i(2)}} << QList<OrderBy>{} << -1
            << QStringList{"a", "b"};
        QTest::newRow("integer equals double")
            << QList<FieldFilter>{{n, Op::Equal, 2.0}} << QList<OrderBy>{} << -1 << QStringList{"a"};
        // The result is in order of n (-1, 7.5, "text") and not of name, which would give b, c, d.
        // With no order given, the field of an inequality filter sets it.
        QTest::newRow("not equal skips null and missing") << QList<FieldFilter>{{n, Op::NotEqual, writecases::i(2)}}
                                                          << QList<OrderBy>{} << -1 << QStringList{"c", "b", "d"};
        QTest::newRow("in") << QList<FieldFilter>{{s, Op::In, QVariantList{"x", "z"}}} << QList<OrderBy>{} << -1
                            << QStringList{"a", "b", "c"};
        QTest::newRow("array contains") << QList<FieldFilter>{{tags, Op::ArrayContains, "vip"}} << QList<OrderBy>{}
                                        << -1 << QStringList{"a", "d"};
        QTest::newRow("time range with order and limit") << QList<FieldFilter>{{t, Op::GreaterThanOrEqual, ts}}
                                                         << QList<OrderBy>{{t, false}} << 2 << QStringList{"d", "b"};
        // The filter holds a QDateTime while the documents hold Timestamps, so the two kinds have
        // to compare as moments. 2000 s itself is excluded, which leaves only a at 1000 s.
        QTest::newRow("date-time filter value meets stored timestamps")
            << QList<FieldFilter>{{t, Op::LessThan, QDateTime::fromSecsSinceEpoch(2000)}} << QList<OrderBy>{} << -1
            << QStringList{"a"};
        QTest::newRow("two filters") << QList<FieldFilter>{{s, Op::Equal, "x"}, {n, Op::LessThan, writecases::i(3)}}
                                     << QList<OrderBy>{} << -1 << QStringList{"a"};
    }
    void queries() {
        QFETCH(QList<FieldFilter>, filters);
        QFETCH(QList<OrderBy>, order);
        QFETCH(int, limit);
        QFETCH(QStringList, ids);
        auto ts = [](qint64 s) { return QVariant::fromValue(Timestamp(s, 0)); };
        // Five documents lie directly in r; the last two must not appear in any result. The nulls
        // in d and e are stored values, whereas c and e have no t at all, and filters and orders
        // treat the two situations differently.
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
        // Matching comes first and sortAndLimit works on what is left. The limit has to act on the
        // sorted list, or it would keep the first matches in stored order.
        for (const Document &d : all)
            if (q.matches(d)) result.push_back(d);
        q.sortAndLimit(result);
        QStringList got;
        for (const Document &d : result) got << d.id();
        QCOMPARE(got, ids);
        // The query survives the wire form.
        QString error;
        // The parent is handed to decodeQuery separately, from the original query. Canonical ids
        // are then compared, so a filter given as a QDateTime must have the same id as the value
        // that comes back from the wire.
        const auto decoded = RestCodec::decodeQuery(RestCodec::encodeQuery(q), q.parent, &error);
        QVERIFY2(decoded, qPrintable(error));
        QCOMPARE(decoded->canonicalId(), q.canonicalId());
    }
};

// The class uses Q_OBJECT inside a .cpp file, so its generated moc code has to be included here,
// after the class is complete. Without that include the meta-object is undefined and linking
// fails.
ZD_REGISTER_TEST(TstDocsModel)
#include "tst_docs_model.moc"
