// The backend's document store through its REST addresses, against a real backend.
#include "cloud/http/cloud_server.h"
#include "cloud/store/document_blob.h"
#include "cloud/store/document_store.h"
#include "cloud/store/store_database.h"
#include "platform/docs/firestore.h"
#include "platform/docs/model/docs_error.h"
#include "platform/docs/model/rest_codec.h"
#include "platform/docs/model/write_builder.h"
#include "support/await_task.h"
#include "support/test_cloud.h"
#include "support/test_main.h"
#include "support/test_postgres.h"
#include "support/test_support.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QProcess>
#include <QtCore/QRandomGenerator>
#include <QtCore/QScopeGuard>
#include <QtCore/QSemaphore>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QTest>

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cmath>

using docs::RestCodec;
using testsupport::TestCloud;

namespace {

// One HTTP reply kept as status and raw bytes; the body is parsed again on each call, so tests can
// search the exact text as well as the JSON. Status stays 0 when no HTTP status arrived, which
// fails any comparison with an expected code.
struct Answer {
    int status = 0;
    QByteArray body;
    // Batch reads and queries answer with an array, single documents and errors with an object, so
    // the kind is looked up first. Text that does not parse is no array either and therefore comes
    // back as an empty object rather than as an error.
    QJsonValue json() const {
        return QJsonDocument::fromJson(body).isArray() ? QJsonValue(QJsonDocument::fromJson(body).array())
                                                       : QJsonValue(QJsonDocument::fromJson(body).object());
    }
    // Reads error.status out of an error body. Missing keys give undefined values all the way
    // down, so for a successful reply or a body that is not JSON the result is an empty string,
    // and a comparison with an expected code fails instead of crashing.
    QString errorStatus() const {
        return QJsonDocument::fromJson(body).object()["error"].toObject()["status"].toString();
    }
};

// Talks REST to the backend as a plain HTTP client would.
struct Rest {
    explicit Rest(TestCloud &c) : cloud(c) {}
    // Held by reference: the cloud must outlive this object, which is why the tests declare their
    // TestCloud first and the Rest after it.
    TestCloud &cloud;
    QNetworkAccessManager nam;
    QString root() const { return RestCodec::databaseRoot(cloud.projectId()); }
    QString name(const QString &path) const { return RestCodec::documentName(root(), path); }
    // Sends one request and waits until the reply has finished. The address is the base, "/v1/",
    // the database root and then `rest`, so `rest` begins with "/documents", either as a path
    // ("/documents/c/d") or with a method name behind it ("/documents:commit").
    Answer send(const QByteArray &method, const QString &rest, const QByteArray &body = {}) {
        // The root ends in "/documents", which is 10 characters; they are cut off because `rest`
        // brings them along. Without the cut, "/documents/c/d" would arrive below
        // "/documents/documents".
        QNetworkRequest request(QUrl(cloud.baseUrl().toString() + "/v1/" + root().chopped(10) + rest));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        // The caller owns the reply of sendCustomRequest, hence the unique_ptr. It has to live
        // until the attribute and the body have been read in the return statement below.
        std::unique_ptr<QNetworkReply> reply(nam.sendCustomRequest(request, method, body));
        // The result of the wait is not looked at: a request still open after 10 seconds has no
        // status attribute, so toInt() gives 0 and the caller's check of the status fails.
        testsupport::waitFor([&] { return reply->isFinished(); }, 10000);
        return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
    }
    // Takes writes that are already REST JSON. The overload below encodes docs::Write values with
    // the production codec and ends here too. Tests spell out QList<docs::Write>{...} at the call,
    // which settles the overload that a bare brace list would leave open.
    Answer commit(const QJsonArray &writes) {
        return send("POST", "/documents:commit", QJsonDocument(QJsonObject{{"writes", writes}}).toJson());
    }
    Answer commit(const QList<docs::Write> &writes) {
        QJsonArray a;
        for (const auto &w : writes) a.push_back(RestCodec::encodeWrite(w, root()));
        return commit(a);
    }
};

// One element of a commit's "writes" array. It takes the full resource name, not a path such as
// "c/d", and fields already in REST form such as {"a": {"integerValue": "1"}}.
QJsonObject updateOf(const QString &name, const QJsonObject &fields) {
    return QJsonObject{{"update", QJsonObject{{"name", name}, {"fields", fields}}}};
}

// Makes a 64-bit integer variant; a bare literal would give a variant of type int. Used where an
// expected value or a filter should have the integer type that a stored document's integers are
// read back with.
QVariant i(qint64 n) { return QVariant::fromValue<qint64>(n); }

// Start of the resource names in the bodies written by hand. Rest::send takes the project from the
// running TestCloud instead, so both must name the same project, or a row would be testing names
// of another database.
const QByteArray kRoot = "projects/zentavo-local/databases/(default)/documents";

// A commit of one update, written by hand: the JSON a careless client could send.
QByteArray commitOfOne(const QByteArray &id, const QByteArray &fields = "{}") {
    return R"({"writes":[{"update":{"name":")" + kRoot + "/c/" + id + R"(","fields":)" + fields + "}}]}";
}

// Each write goes to a document of its own, "many/w0", "many/w1" and so on, so an accepted commit
// of 500 adds exactly 500 documents and the row can state that number.
QByteArray commitOfMany(int count) {
    QByteArray writes;
    for (int n = 0; n < count; ++n) {
        if (n) writes += ',';
        writes += R"({"update":{"name":")" + kRoot + "/many/w" + QByteArray::number(n) + R"(","fields":{}}})";
    }
    return R"({"writes":[)" + writes + "]}";
}

// A value wrapped in `levels` maps.
QByteArray nested(int levels) {
    // Builds from the inside out. nested(1) gives
    // {"f":{"mapValue":{"fields":{"k":{"integerValue":"1"}}}}}. The document's own fields count as
    // a level for the limit rows further down, so nested(19) is 20 levels deep and nested(20) is
    // 21.
    QByteArray value = R"({"integerValue":"1"})";
    for (int n = 0; n < levels; ++n) value = R"({"mapValue":{"fields":{"k":)" + value + "}}}";
    return R"({"f":)" + value + "}";
}

// Adds the rows' columns: method, address below the database, body, expected status, a text
// the error message holds, and how many documents an accepted request adds.
void requestColumns() {
    // Rows stream their values in this order, and each must have the column's type. Qt Test turns
    // a bare string literal into a QString, which suits "rest" and "message"; a literal meant for
    // "method" or "body" therefore has to be wrapped in QByteArray.
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("rest");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("added");
}

// One request of a row against a store holding "c/d": refused whole (and nothing written),
// or accepted with the documents it adds.
void runRequestRow() {
    QFETCH(QByteArray, method);
    QFETCH(QString, rest);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, message);
    QFETCH(int, added);
    // Each row gets a fresh cloud with exactly one document, so the expected count at the end is 1
    // plus what the row adds, and rows cannot influence each other.
    TestCloud cloud;
    cloud.seed("c/d", {{"a", 1}});
    const auto before = cloud.read("c/d");
    Rest r(cloud);
    const Answer a = r.send(method, rest, body);
    // Only the first 300 bytes are shown on failure, as some rows send names of up to 900,000
    // characters that an answer could repeat.
    QVERIFY2(a.status == status, a.body.left(300).constData());
    if (status != 200) {
        QCOMPARE(a.errorStatus(), QStringLiteral("INVALID_ARGUMENT"));
        const QString text = QJsonDocument::fromJson(a.body).object()["error"].toObject()["message"].toString();
        // An empty expected text is contained in every message, so rows that leave the message out
        // check only the status and the error code.
        QVERIFY2(text.contains(message), qPrintable(text));
    }
    QCOMPARE(cloud.store().documentCount(), 1 + added);
    // Holds for accepted rows as well: they write to other ids, such as "c/e" or "many/w0", and
    // must never touch "c/d", or this comparison fails although the request was right.
    QVERIFY(cloud.read("c/d") == before);
}

// The defaults describe the common row, a commit refused with 400 and any message. An accepted row
// has to give 200, an empty message and the number of documents it adds.
void commitRow(const char *name, const QByteArray &body, int status = 400, const QString &message = {}, int added = 0) {
    QTest::newRow(name) << QByteArray("POST") << "/documents:commit" << body << status << message << added;
}

}  // namespace

// The class has no fields: what a test needs, it creates inside its slot, so the tests can run
// alone or in any order. Qt Test calls a slot's "_data" twin first and then runs the slot once for
// each row; three of these twins are only declared here and defined below the class, where their
// long request tables stand.
class TstDocumentStore : public QObject {
    Q_OBJECT
private slots:
    void commitGetBatchGetAndQuery() {
        TestCloud cloud;
        Rest rest(cloud);
        // The writes of a commit apply in order, each on top of the ones before it: the set puts n
        // = 1 into "shops/s1" and the third write, to the same document, adds 4, which gives the 5
        // expected below. Write results keep that order too, so index 0 belongs to the server
        // timestamp and index 2 to the increment.
        const Answer c = rest.commit(QList<docs::Write>{
            docs::WriteBuilder::set("shops/s1",
                                    {{"name", "Ana"}, {"n", 1}, {"at", docs::FieldValue::serverTimestamp()}}),
            docs::WriteBuilder::set("shops/s2", {{"name", "Bo"}, {"n", 2}}),
            docs::WriteBuilder::update("shops/s1", QVariantMap{{"n", docs::FieldValue::increment(qint64(4))}}),
        });
        QCOMPARE(c.status, 200);
        const QJsonObject result = c.json().toObject();
        const QString commitTime = result["commitTime"].toString();
        const QJsonArray writeResults = result["writeResults"].toArray();
        QCOMPARE(writeResults.size(), 3);
        // One server time for the whole commit, in the transform's result too.
        QCOMPARE(writeResults[0].toObject()["transformResults"].toArray()[0].toObject()["timestampValue"].toString(),
                 commitTime);
        // REST carries 64-bit integers as text, since a JSON number may be read as a double and
        // lose digits; the expected value is therefore "5" and not 5.
        QCOMPARE(writeResults[2].toObject()["transformResults"].toArray()[0].toObject()["integerValue"].toString(),
                 "5");

        const Answer g = rest.send("GET", "/documents/shops/s1");
        QCOMPARE(g.status, 200);
        QString error;
        const auto doc = RestCodec::decodeDocument(g.json().toObject(), rest.root(), &error);
        QVERIFY2(doc, qPrintable(error));
        QCOMPARE(doc->fields.value("n"), i(5));
        // The field set by the server timestamp and the document's update time are both the commit
        // time, even though a later write of the same commit changed the document again.
        QCOMPARE(doc->fields.value("at").value<docs::Timestamp>().toRfc3339(), commitTime);
        QCOMPARE(doc->updateTime.toRfc3339(), commitTime);
        QCOMPARE(rest.send("GET", "/documents/shops/none").errorStatus(), "NOT_FOUND");

        const Answer b =
            rest.send("POST", "/documents:batchGet",
                      QJsonDocument(QJsonObject{{"documents", QJsonArray{rest.name("shops/s2"), rest.name("shops/x")}}})
                          .toJson());
        const QJsonArray found = b.json().toArray();
        // A document that does not exist is no error for batchGet: it still takes its place in the
        // answer, as an element with "missing" and the name instead of "found".
        QCOMPARE(found.size(), 2);
        QCOMPARE(found[0].toObject()["found"].toObject()["name"].toString(), rest.name("shops/s2"));
        QCOMPARE(found[1].toObject()["missing"].toString(), rest.name("shops/x"));

        docs::StructuredQuery q;
        q.collectionId = "shops";
        q.filters = {{docs::FieldPath{"n"}, docs::FieldFilter::Op::GreaterThan, i(1)}};
        // The second member means descending. Both documents pass n > 1, "s1" with 5 and "s2" with
        // 2, so "s1" has to come first; an answer ordered by id ascending would also look like
        // this only because of these names.
        q.orderBy = {{docs::FieldPath{"n"}, true}};
        const Answer r = rest.send("POST", "/documents:runQuery",
                                   QJsonDocument(QJsonObject{{"structuredQuery", RestCodec::encodeQuery(q)}}).toJson());
        QCOMPARE(r.status, 200);
        QStringList names;
        for (const auto &row : r.json().toArray()) names << row.toObject()["document"].toObject()["name"].toString();
        QCOMPARE(names, (QStringList{rest.name("shops/s1"), rest.name("shops/s2")}));
        // No result still answers one element with the read time.
        q.filters = {{docs::FieldPath{"n"}, docs::FieldFilter::Op::GreaterThan, i(100)}};
        const QJsonArray none =
            rest.send("POST", "/documents:runQuery",
                      QJsonDocument(QJsonObject{{"structuredQuery", RestCodec::encodeQuery(q)}}).toJson())
                .json()
                .toArray();
        QCOMPARE(none.size(), 1);
        QVERIFY(!none[0].toObject().contains("document") && none[0].toObject().contains("readTime"));
    }

    // A large answer is written in parts side by side: joined, they are the one-pass text.
    void queryAnswerIsTheOnePassText_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("noteSize");
        QTest::newRow("none") << 0 << 10;
        QTest::newRow("one") << 1 << 10;
        QTest::newRow("a few small") << 3 << 100;
        // 1201 notes of at least 2000 two-byte letters make about 4.8 MB of text, and the last row
        // has only two documents of about 1.6 MB each. Together they cover many small pieces and a
        // few very uneven ones.
        QTest::newRow("large, in parts") << 1201 << 2000;
        QTest::newRow("two huge documents") << 2 << 800000;
    }
    void queryAnswerIsTheOnePassText() {
        QFETCH(int, count);
        QFETCH(int, noteSize);
        const QString root = RestCodec::databaseRoot("zentavo-local");
        // The quotes belong to the value: it is pasted into the JSON text as it stands, here and
        // by restQueryAnswer alike.
        const QByteArray readTime = "\"2026-01-01T00:00:00.000001Z\"";
        QList<cloud::StoredDocument> documents;
        // The note's length varies with n % 7, so neighbouring documents differ in size and a
        // piece put in the wrong place changes the text. The quote inside "x\"y" makes each
        // document need escaping as well.
        for (int n = 0; n < count; ++n)
            documents.push_back(
                {QStringLiteral("shops/s%1").arg(n),
                 cloud::DocumentBlob::encode(
                     {{"n", n}, {"note", QString(noteSize + n % 7, QChar(u'ž'))}, {"list", QVariantList{n, "x\"y"}}}),
                 docs::Timestamp(1767225600 + n, 1000), docs::Timestamp(1767225601 + n, 2000)});
        // The reference answer is put together here in a single pass from appendRestJson, the
        // writer for one document. The test thus checks the joining, commas and brackets of
        // restQueryAnswer, not how a single document is written.
        QByteArray expected = "[";
        if (documents.isEmpty()) expected += "{\"readTime\":" + readTime + '}';
        for (qsizetype n = 0; n < documents.size(); ++n) {
            if (n) expected += ',';
            expected += "{\"document\":";
            documents.at(n).appendRestJson(expected, root);
            expected += ",\"readTime\":" + readTime + '}';
        }
        expected += ']';
        const QByteArray answer = cloud::StoredDocument::restQueryAnswer(documents, root, readTime);
        // The sizes are compared first because a mismatch prints two numbers; the texts themselves
        // are megabytes long and go through a plain QVERIFY.
        QCOMPARE(answer.size(), expected.size());
        QVERIFY(answer == expected);
        // With no documents the answer still has one element, the read time alone, hence the
        // maximum with 1.
        QCOMPARE(QJsonDocument::fromJson(answer).array().size(), std::max(count, 1));
    }

    void patchDeleteAndListByAddress() {
        TestCloud cloud;
        cloud.seed("c/d", {{"a", 1}, {"b", 2}});
        Rest rest(cloud);
        // A mask writes only the fields it names: "b" is dropped, "a" changed, "z" left alone.
        const Answer p = rest.send("PATCH", "/documents/c/d?updateMask.fieldPaths=a&updateMask.fieldPaths=b",
                                   R"({"fields":{"a":{"integerValue":"7"},"z":{"integerValue":"9"}}})");
        QCOMPARE(p.status, 200);
        QCOMPARE(p.json().toObject()["fields"].toObject().keys(), QStringList{"a"});
        // Checks the stored document besides the reply. "z" was in the body but not in the mask,
        // so it must not be stored; "b" was in the mask but not in the body, which means its
        // removal.
        QCOMPARE(cloud.read("c/d")->fields, (QVariantMap{{"a", i(7)}}));
        QCOMPARE(rest.send("PATCH", "/documents/c/d?currentDocument.exists=false", R"({"fields":{}})").errorStatus(),
                 "ALREADY_EXISTS");
        QCOMPARE(rest.send("PATCH", "/documents/c/e?currentDocument.exists=true", R"({"fields":{}})").errorStatus(),
                 "NOT_FOUND");
        // Without a condition a PATCH creates the document it does not find. This "c/e" is the
        // second of the two documents listed next; the refused PATCH above must not have created
        // it already.
        QCOMPARE(rest.send("PATCH", "/documents/c/e", R"({"fields":{"n":{"nullValue":null}}})").status, 200);
        const QJsonArray listed = rest.send("GET", "/documents/c").json().toObject()["documents"].toArray();
        QCOMPARE(listed.size(), 2);
        QCOMPARE(rest.send("DELETE", "/documents/c/d").status, 200);
        QVERIFY(!cloud.read("c/d"));
        QCOMPARE(rest.send("DELETE", "/documents/c/d?currentDocument.exists=true").errorStatus(), "NOT_FOUND");
        QCOMPARE(rest.send("DELETE", "/documents/c/none").status, 200);  // deleting nothing is no error
    }

    void refusesBadInputAndChangesNothing_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("rest");
        QTest::addColumn<QByteArray>("body");
        const QString root = RestCodec::databaseRoot("zentavo-local");
        auto commitOf = [&](const QJsonArray &writes) {
            return QJsonDocument(QJsonObject{{"writes", writes}}).toJson();
        };
        // A valid write that goes first in most of the commits below. If the backend applied
        // writes one by one and stopped at the bad one, "c/new" would exist and the document count
        // would be 2 instead of 1.
        const QJsonObject good = updateOf(root + "/c/new", {{"a", QJsonObject{{"integerValue", "1"}}}});
        QTest::newRow("malformed JSON") << QByteArray("POST") << "/documents:commit" << QByteArray("{\"writes\": [");
        QTest::newRow("unknown value type")
            << QByteArray("POST") << "/documents:commit"
            << commitOf({good, updateOf(root + "/c/d", {{"a", QJsonObject{{"colourValue", "red"}}}})});
        QTest::newRow("empty segment") << QByteArray("POST") << "/documents:commit"
                                       << commitOf({good, updateOf(root + "/c//d", {})});
        QTest::newRow("dot segment") << QByteArray("POST") << "/documents:commit"
                                     << commitOf({good, updateOf(root + "/c/./d", {})});
        QTest::newRow("dot-dot segment") << QByteArray("POST") << "/documents:commit"
                                         << commitOf({good, updateOf(root + "/c/../d", {})});
        // "%2F" decodes to a slash inside one segment of the address. Splitting after decoding
        // would read "c/a/b", a path of three segments, which names a collection and not a
        // document.
        QTest::newRow("id holding a slash") << QByteArray("GET") << "/documents/c/a%2Fb" << QByteArray();
        QTest::newRow("collection where a document is meant")
            << QByteArray("POST") << "/documents:commit" << commitOf({good, updateOf(root + "/c", {})});
        QTest::newRow("patch of a collection")
            << QByteArray("PATCH") << "/documents/c" << QByteArray("{\"fields\":{}}");
        QTest::newRow("document over 1 MiB")
            << QByteArray("POST") << "/documents:commit"
            << commitOf({good, updateOf(root + "/c/big",
                                        {{"a", QJsonObject{{"stringValue", QString(1024 * 1024 + 10, 'x')}}}})});
        // Only the mask is wrong here: the name and the fields are fine, but "a..b" has an empty
        // part between its dots and so is no field path.
        QJsonObject badMask = updateOf(root + "/c/d", {});
        badMask["updateMask"] = QJsonObject{{"fieldPaths", QJsonArray{"a..b"}}};
        QTest::newRow("field path that does not parse")
            << QByteArray("POST") << "/documents:commit" << commitOf({good, badMask});
        QJsonObject badTransform = updateOf(root + "/c/d", {});
        badTransform["updateTransforms"] =
            QJsonArray{QJsonObject{{"fieldPath", "a"}, {"setToServerValue", "TOMORROW"}}};
        QTest::newRow("unknown transform")
            << QByteArray("POST") << "/documents:commit" << commitOf({good, badTransform});
        QTest::newRow("integer as free text")
            << QByteArray("POST") << "/documents:commit"
            << commitOf({good, updateOf(root + "/c/d", {{"a", QJsonObject{{"integerValue", "twelve"}}}})});
        // A query runs below the root or below a document. "/documents/c" has one segment and is a
        // collection, so there is nothing that the collection "x" could lie under.
        QTest::newRow("query of a collection parent")
            << QByteArray("POST") << "/documents/c:runQuery"
            << QByteArray(R"({"structuredQuery":{"from":[{"collectionId":"x"}]}})");
        QTest::newRow("query operator")
            << QByteArray("POST") << "/documents:runQuery"
            << QByteArray(
                   R"({"structuredQuery":{"from":[{"collectionId":"c"}],"where":{"fieldFilter":{"field":{"fieldPath":"a"},"op":"LIKE","value":{"nullValue":null}}}}})");
    }
    void refusesBadInputAndChangesNothing() {
        QFETCH(QByteArray, method);
        QFETCH(QString, rest);
        QFETCH(QByteArray, body);
        TestCloud cloud;
        cloud.seed("c/d", {{"a", 1}});
        // Kept to compare the whole document afterwards: a refused request must leave "c/d" as it
        // was and, by the count below, must not add another document either.
        const auto before = cloud.read("c/d");
        Rest r(cloud);
        const Answer a = r.send(method, rest, body);
        QCOMPARE(a.status, 400);
        QCOMPARE(a.errorStatus(), QStringLiteral("INVALID_ARGUMENT"));
        // Only asks that there is some message. The tests that go through runRequestRow also check
        // what it says.
        QVERIFY2(!QJsonDocument::fromJson(a.body).object()["error"].toObject()["message"].toString().isEmpty(),
                 a.body.constData());
        QCOMPARE(cloud.store().documentCount(), 1);
        QVERIFY(cloud.read("c/d") == before);
    }

    // What the backend does not implement is refused by name, never answered as if it had been
    // done (before, these options were ignored with a 200 and an aggregation under a document
    // answered 404).
    void unimplementedOptionsAreRefusedByName_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("rest");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        // The opening of a batchGet body with one existing document. The rows add a single option
        // to it, so the refusal can only be about that option.
        const QByteArray docs = "\"documents\":[\"" + kRoot + "/c/d\"]";
        QTest::newRow("batchGet mask") << QByteArray("POST") << "/documents:batchGet"
                                       << "{" + docs + R"(,"mask":{"fieldPaths":["a"]}})" << 400 << "\"mask\"";
        QTest::newRow("batchGet newTransaction")
            << QByteArray("POST") << "/documents:batchGet"
            << "{" + docs + R"(,"newTransaction":{"readOnly":{}}})" << 400 << "\"newTransaction\"";
        QTest::newRow("list pageSize") << QByteArray("GET") << "/documents/c?pageSize=1" << QByteArray() << 400
                                       << "\"pageSize\"";
        QTest::newRow("list pageToken") << QByteArray("GET") << "/documents/c?pageToken=x" << QByteArray() << 400
                                        << "\"pageToken\"";
        QTest::newRow("get mask") << QByteArray("GET") << "/documents/c/d?mask.fieldPaths=a" << QByteArray() << 400
                                  << "\"mask.fieldPaths\"";
        // A complete and well-formed aggregation. The request itself is not at fault, which is why
        // the rows using it expect 501 for a method the backend does not have, while an
        // unsupported option of an existing method gives 400.
        const QByteArray count =
            R"({"structuredAggregationQuery":{"structuredQuery":{"from":[{"collectionId":"c"}]},"aggregations":[{"alias":"n","count":{}}]}})";
        QTest::newRow("aggregation at the root")
            << QByteArray("POST") << "/documents:runAggregationQuery" << count << 501 << ":runAggregationQuery";
        QTest::newRow("aggregation under a document")
            << QByteArray("POST") << "/documents/c/d:runAggregationQuery" << count << 501 << ":runAggregationQuery";
    }
    void unimplementedOptionsAreRefusedByName() {
        QFETCH(QByteArray, method);
        QFETCH(QString, rest);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, message);
        TestCloud cloud;
        cloud.seed("c/d", {{"a", 1}, {"b", 2}});
        Rest r(cloud);
        const Answer a = r.send(method, rest, body);
        QVERIFY2(a.status == status, a.body.left(300).constData());
        // The two HTTP statuses map to two error codes: 501 goes with UNIMPLEMENTED and 400 with
        // INVALID_ARGUMENT. A row with any other status would need a case of its own here.
        QCOMPARE(a.errorStatus(), status == 501 ? QStringLiteral("UNIMPLEMENTED") : QStringLiteral("INVALID_ARGUMENT"));
        const QString text = QJsonDocument::fromJson(a.body).object()["error"].toObject()["message"].toString();
        QVERIFY2(text.contains(message), qPrintable(text));
    }

    // A reference value is stored, returned and compared in equality filters; the query features
    // it could feed and this backend lacks say so (before, the value itself was refused).
    void referenceValuesAreStoredAndCompared() {
        TestCloud cloud;
        Rest r(cloud);
        // Both names carry their JSON quotes so that they can be pasted straight into the bodies;
        // the check of the stored value strips them again. The documents "owners/a" and "owners/b"
        // are never created: a reference may point to a document that does not exist.
        const QByteArray a = "\"" + kRoot + "/owners/a\"", b = "\"" + kRoot + "/owners/b\"";
        QCOMPARE(
            r.send("POST", "/documents:commit", commitOfOne("x", R"({"who":{"referenceValue":)" + a + "}}")).status,
            200);
        QCOMPARE(
            r.send("POST", "/documents:commit", commitOfOne("y", R"({"who":{"referenceValue":)" + b + "}}")).status,
            200);
        const Answer got = r.send("GET", "/documents/c/x");
        QVERIFY2(got.body.contains(R"("who":{"referenceValue":)" + a + "}"), got.body.constData());
        QCOMPARE(cloud.read("c/x")->fields.value("who").value<docs::DocumentRef>().name,
                 QString::fromUtf8(a.mid(1).chopped(1)));

        // The parameter may hold any further members of the query, not just a filter: the cursor
        // case below passes "orderBy" and "startAt" through it. The text has to fit in after the
        // comma that follows "from".
        auto query = [&](const QByteArray &where) {
            return r.send("POST", "/documents:runQuery",
                          R"({"structuredQuery":{"from":[{"collectionId":"c"}],)" + where + "}}");
        };
        const Answer equal =
            query(R"("where":{"fieldFilter":{"field":{"fieldPath":"who"},"op":"EQUAL","value":{"referenceValue":)" + b +
                  "}}}");
        QCOMPARE(equal.status, 200);
        const QJsonArray rows = equal.json().toArray();
        QCOMPARE(rows.size(), 1);
        // Both "c/x" and "c/y" have a reference in "who", differing only in its last letter.
        // Getting "c/y" alone shows that the filter compares the name itself and not merely the
        // kind of value.
        QVERIFY(rows.at(0)["document"]["name"].toString().endsWith("/c/y"));

        // "__name__" stands for the document's own name and not for a field. The refusal has to
        // say so, since an empty result would look as if nothing had matched.
        const Answer byName = query(
            R"("where":{"fieldFilter":{"field":{"fieldPath":"__name__"},"op":"EQUAL","value":{"referenceValue":)" + b +
            "}}}");
        QCOMPARE(byName.status, 400);
        QVERIFY2(byName.body.contains("Filters on the document name are not supported."), byName.body.constData());
        const Answer cursor = query(
            R"("orderBy":[{"field":{"fieldPath":"__name__"}}],"startAt":{"values":[{"referenceValue":)" + b + "}]}");
        QCOMPARE(cursor.status, 400);
        // The raw body is searched, where the quotes of the message are still escaped, so the text
        // looked for contains backslashes. The message after JSON decoding would not have them.
        QVERIFY2(cursor.body.contains(R"(\"startAt\" is not supported)"), cursor.body.constData());

        // A name that is not a document's is refused, and the documents client keeps the type.
        const Answer bad =
            r.send("POST", "/documents:commit", commitOfOne("z", R"({"who":{"referenceValue":"owners/a"}})"));
        // "owners/a" is only a path: a reference value needs the full resource name, beginning
        // with the project.
        QCOMPARE(bad.status, 400);
        QVERIFY2(bad.body.contains("Invalid referenceValue"), bad.body.constData());
        // The same value through the documents client: it is passed as a DocumentRef, sent to the
        // backend and read back from there. Had the client turned it into a plain string, the
        // DocumentRef taken out of the snapshot would have an empty name.
        auto write =
            cloud.firestore().doc("c/w").set({{"who", QVariant::fromValue(docs::DocumentRef{r.name("owners/b")})}});
        testsupport::await(std::move(write));
        auto read = cloud.firestore().doc("c/w").get(docs::Source::Server);
        const docs::DocumentSnapshot snapshot = testsupport::await(std::move(read));
        QCOMPARE(snapshot.data().value("who").value<docs::DocumentRef>().name, r.name("owners/b"));
    }

    // Every kind of value as the backend writes it into an answer, byte for byte (what other
    // clients of the REST format read), and the desk's reader giving back the value it stored.
    void writesValuesAsRestText_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QVariant>("back");  // invalid: the value itself
        // An invalid variant in the "back" column means that the value must come back exactly as
        // stored. Only a row whose value changes on the way has to give a third value.
        const QVariant same;
        auto ts = [](qint64 s, qint32 ns) { return QVariant::fromValue(docs::Timestamp(s, ns)); };
        QTest::newRow("escapes") << QVariant(QString::fromUtf8("q\"b\\s/ \b\f\n\r\t\x01\x1f\x7f."))
                                 << QByteArray("{\"stringValue\":\"q\\\"b\\\\s/ \\b\\f\\n\\r\\t\\u0001\\u001f\x7f.\"}")
                                 << same;
        QTest::newRow("unicode")
            << QVariant(QString::fromUtf8("\xc4\x8d\xc4\x87\xe2\x82\xac\xf0\x9f\x98\x80 \xe2\x80\xa8"))
            << QByteArray("{\"stringValue\":\"\xc4\x8d\xc4\x87\xe2\x82\xac\xf0\x9f\x98\x80 \xe2\x80\xa8\"}") << same;
        QTest::newRow("empty string") << QVariant(QString()) << QByteArray(R"({"stringValue":""})") << same;
        QTest::newRow("long string") << QVariant(QString(300, QChar(u'\u0161')))
                                     << "{\"stringValue\":\"" + QString(300, QChar(u'\u0161')).toUtf8() + "\"}" << same;
        // The largest and smallest 64-bit integers: a double on the way, in the writer or in the
        // reader, would round them. The minimum also has no positive counterpart, so a writer that
        // negates first and then prints would overflow.
        QTest::newRow("int64 max") << i(std::numeric_limits<qint64>::max())
                                   << QByteArray(R"({"integerValue":"9223372036854775807"})") << same;
        QTest::newRow("int64 min") << i(std::numeric_limits<qint64>::min())
                                   << QByteArray(R"({"integerValue":"-9223372036854775808"})") << same;
        QTest::newRow("zero and negative")
            << QVariant(QVariantList{i(0), i(-1), i(1000000000000)})
            << QByteArray(R"({"arrayValue":{"values":[{"integerValue":"0"},{"integerValue":"-1"},)"
                          R"({"integerValue":"1000000000000"}]}})")
            << same;
        // The key tells the kind of number, not its digits: 5.0 is written as {"doubleValue":5}
        // and must still be read as a double. The forms are the shortest that give the same double
        // back, down to the smallest one, 5e-324, with exponents of at least two digits as in
        // 1e-07.
        QTest::newRow("doubles") << QVariant(QVariantList{0.1, 5.0, 110.0, -25.5, 1e21, 1e-7, 123456789.125, 1e15, 1e16,
                                                          0.0001, 2.5e-308, 5e-324, 1.7976931348623157e308, 1.0 / 3})
                                 << QByteArray(R"({"arrayValue":{"values":[{"doubleValue":0.1},{"doubleValue":5},)"
                                               R"({"doubleValue":110},{"doubleValue":-25.5},{"doubleValue":1e+21},)"
                                               R"({"doubleValue":1e-07},{"doubleValue":123456789.125},)"
                                               R"({"doubleValue":1e+15},{"doubleValue":1e+16},{"doubleValue":1e-04},)"
                                               R"({"doubleValue":2.5e-308},{"doubleValue":5e-324},)"
                                               R"({"doubleValue":1.7976931348623157e+308},)"
                                               R"({"doubleValue":0.3333333333333333}]}})")
                                 << same;
        {
            // Whole and fractional numbers of every size keep Qt's shortest form.
            QVariantList numbers;
            QByteArray json = R"({"arrayValue":{"values":[)";
            // The expected text comes from QByteArray::number itself, so the backend's writer is
            // held to Qt's form for each of these values. Zero is in the list because it has no
            // leading digit to count from.
            for (const double d : {1.0,       7.0,      -3.0,     10.0,      100.0,
                                   110.0,     990.0,    1000.0,   10000.0,   12300.0,
                                   100000.0,  123400.0, 999999.0, -999900.0, 1e6,
                                   1234567.0, 0.5,      1e-5,     0.0,       4503599627370496.0}) {
                if (!numbers.isEmpty()) json += ',';
                numbers.push_back(d);
                json += R"({"doubleValue":)" + QByteArray::number(d, 'g', QLocale::FloatingPointShortest) + '}';
            }
            QTest::newRow("doubles by size") << QVariant(numbers) << json + "]}}" << same;
        }
        {
            // Fractions of every magnitude and length of digits, the edges of the short cut
            // for prices and ratios among them, as Qt writes them.
            QVariantList numbers;
            QByteArray json = R"({"arrayValue":{"values":[)";
            QList<double> ds{0.01,
                             -0.01,
                             0.0099999999999999985,
                             0.010000000000000002,
                             999999.99999999988,
                             -999999.5,
                             1e6 + 0.5,
                             0.1 + 0.2,
                             1.0 / 7,
                             25.5,
                             33.33,
                             0.015,
                             2.675};
            // A fixed seed: each run produces the same numbers, so a failure can be repeated.
            QRandomGenerator random(68);
            for (int n = 0; n < 400; ++n) {
                // The upper bound of bounded() is exclusive, so the exponent runs from -3 to 7 and
                // the numbers reach from below 0.001 up to ten million. Odd rounds are negative.
                const double magnitude = std::pow(10.0, random.bounded(-3, 8));
                const double d = random.generateDouble() * magnitude * (n % 2 ? -1 : 1);
                // Some with few digits, as prices have.
                ds.push_back(n % 3 ? d : std::round(d * 100) / 100 + 0.25);
            }
            for (const double d : ds) {
                if (!numbers.isEmpty()) json += ',';
                numbers.push_back(d);
                json += R"({"doubleValue":)" + QByteArray::number(d, 'g', QLocale::FloatingPointShortest) + '}';
            }
            QTest::newRow("fractions") << QVariant(numbers) << json + "]}}" << same;
        }
        {
            // A character that must be escaped at every place of a plain run, and runs of
            // every length around it.
            QVariantList texts;
            QByteArray json = "{\"arrayValue\":{\"values\":[";
            // The two lists go together by index: escapedForms[n] is how specials[n] must appear
            // in JSON. A character added to one needs its escape at the same place in the other,
            // and the n % 4 below has to follow the length.
            const QList<QByteArray> specials{QByteArray(1, '"'), QByteArray(1, '\\'), QByteArray(1, '\n'),
                                             QByteArray(1, '\x1f')};
            const QList<QByteArray> escapedForms{"\\\"", "\\\\", "\\n", "\\u001f"};
            for (int n = 0; n < 20; ++n) {
                // The special character stands at place n of a text that always has 20 characters.
                // For n = 3 that is "aaa", the byte 0x1f and sixteen "z". A writer that copies
                // several bytes at a time thus meets it at each offset.
                const QByteArray before(n, 'a'), after(19 - n, 'z'), blanks(n, ' ');
                texts.push_back(QString::fromLatin1(before + specials[n % 4] + after));
                // The counterpart without anything to escape: n blanks, the byte 0x7f and n
                // letters. Blank and 0x7f lie at the edges of what may be copied unchanged, so
                // neither may be mistaken for a control character.
                texts.push_back(QString::fromLatin1(blanks + '\x7f' + before));
                if (n) json += ',';
                json += "{\"stringValue\":\"" + before + escapedForms[n % 4] + after + "\"},";
                json += "{\"stringValue\":\"" + blanks + '\x7f' + before + "\"}";
            }
            QTest::newRow("escapes at every place") << QVariant(texts) << json + "]}}" << same;
        }
        // JSON has no numbers for NaN and the infinities, so they travel as text. Minus zero is
        // written as -0.0, because a reader may take a bare -0 for the integer zero and lose the
        // sign.
        QTest::newRow("double specials")
            << QVariant(QVariantList{-0.0, std::numeric_limits<double>::quiet_NaN(),
                                     std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()})
            << QByteArray(R"({"arrayValue":{"values":[{"doubleValue":-0.0},{"doubleValue":"NaN"},)"
                          R"({"doubleValue":"Infinity"},{"doubleValue":"-Infinity"}]}})")
            << same;
        // The fraction has as many groups of three digits as it needs: none for 0, ".005" for
        // 5,000,000 ns and ".123456" for 123,456,000 ns. Nanoseconds always count forward, so
        // second -1 with 999,000 ns is 23:59:59.000999 on the last day of 1969. The last two
        // values are the ends of the allowed range.
        QTest::newRow("timestamps") << QVariant(QVariantList{ts(0, 0), ts(1700000000, 5000000),
                                                             ts(1700000000, 123456000), ts(-1, 999000),
                                                             ts(-62135596800, 0), ts(253402300799, 999999000)})
                                    << QByteArray(
                                           R"({"arrayValue":{"values":[{"timestampValue":"1970-01-01T00:00:00Z"},)"
                                           R"({"timestampValue":"2023-11-14T22:13:20.005Z"},)"
                                           R"({"timestampValue":"2023-11-14T22:13:20.123456Z"},)"
                                           R"({"timestampValue":"1969-12-31T23:59:59.000999Z"},)"
                                           R"({"timestampValue":"0001-01-01T00:00:00Z"},)"
                                           R"({"timestampValue":"9999-12-31T23:59:59.999999Z"}]}})")
                                    << same;
        // The one row that changes on the way: the answer shows all nine digits, while the
        // client's value stops at microseconds, 123456789 ns becoming 123456000. The last three
        // digits are cut off here, not rounded up to 457.
        QTest::newRow("nanoseconds read as microseconds")
            << ts(1700000000, 123456789) << QByteArray(R"({"timestampValue":"2023-11-14T22:13:20.123456789Z"})")
            << ts(1700000000, 123456000);
        // Keys go out in the sorted order of QVariantMap, the one beginning with a quote before
        // "a.b" and the non-ASCII one last, and they are escaped like values. "a.b" is a single
        // key; its dot must not be taken for a path into a map.
        QTest::newRow("nested")
            << QVariant(QVariantMap{{"a.b", QVariantList{true, QVariantMap{{"x", false}}}},
                                    {"\"k\\", QVariantMap{{" ", i(1)}}},
                                    {QString::fromUtf8("\xc5\xa1"), docs::nullValue()}})
            << QByteArray(
                   "{\"mapValue\":{\"fields\":{\"\\\"k\\\\\":{\"mapValue\":{\"fields\":{\" \":{\"integerValue\":\"1\"}}}},"
                   R"("a.b":{"arrayValue":{"values":[{"booleanValue":true},)"
                   R"({"mapValue":{"fields":{"x":{"booleanValue":false}}}}]}},)"
                   "\"\xc5\xa1\":{\"nullValue\":null}}}}")
            << same;
        // An empty map has no "fields" and an empty list no "values". The reader has to take the
        // bare {} for an empty container of the right kind, not for a missing value.
        QTest::newRow("empty map and list") << QVariant(QVariantList{QVariantMap(), QVariantMap{{"l", QVariantList()}}})
                                            << QByteArray(R"({"arrayValue":{"values":[{"mapValue":{}},)"
                                                          R"({"mapValue":{"fields":{"l":{"arrayValue":{}}}}}]}})")
                                            << same;
        // The length is given because the data begins with a zero byte, where the constructor
        // would otherwise stop. Base64 takes three bytes at a time: 00 ff 10 gives "AP8Q" and the
        // remaining "zz" gives "eno=".
        QTest::newRow("bytes") << QVariant(QByteArray("\x00\xff\x10zz", 5))
                               << QByteArray(R"({"bytesValue":"AP8Qeno="})") << same;
        QTest::newRow("empty bytes") << QVariant(QByteArray("")) << QByteArray(R"({"bytesValue":""})") << same;
        QTest::newRow("reference")
            << QVariant::fromValue(docs::DocumentRef{QString::fromUtf8(kRoot) + QStringLiteral("/c/d")})
            << QByteArray(R"({"referenceValue":"projects/zentavo-local/databases/(default)/documents/c/d"})") << same;
        QTest::newRow("geo point") << QVariant::fromValue(docs::GeoPoint{-43.85, 18.4125})
                                   << QByteArray(R"({"geoPointValue":{"latitude":-43.85,"longitude":18.4125}})")
                                   << same;
        QTest::newRow("null") << docs::nullValue() << QByteArray(R"({"nullValue":null})") << same;
    }
    void writesValuesAsRestText() {
        QFETCH(QVariant, value);
        QFETCH(QByteArray, json);
        QFETCH(QVariant, back);
        TestCloud cloud;
        // The second field is there to fix where the first one ends; see the text expected below.
        cloud.seed("c/t", {{"v", value}, {"w", i(7)}});
        Rest r(cloud);
        const Answer got = r.send("GET", "/documents/c/t");
        QCOMPARE(got.status, 200);
        // Includes the neighbour "w" and the closing braces, so the value must end exactly where
        // it should: a surplus character or a field in between would break the match. It relies on
        // "v" being written before "w".
        const QByteArray fields = "\"fields\":{\"v\":" + json + ",\"w\":{\"integerValue\":\"7\"}},";
        QVERIFY2(got.body.contains(fields), got.body.constData());
        auto read = cloud.firestore().doc("c/t").get(docs::Source::Server);
        const docs::DocumentSnapshot snapshot = testsupport::await(std::move(read));
        const QVariant expected = back.isValid() ? back : value;
        // identicalValues and not a plain comparison of doubles: by that, NaN would not equal
        // itself and -0.0 would pass for 0.0, and both are among the rows.
        QVERIFY2(docs::identicalValues(snapshot.data().value("v"), expected), got.body.constData());
    }

    // -0.0 is a double of its own: its sign survives the store, REST in both directions and the
    // documents client (before, it came back as 0).
    void negativeZeroKeepsItsSign_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QByteArray>("otherFields");
        QTest::newRow("number -0.0") << QByteArray(R"({"doubleValue":-0.0})") << QByteArray();
        // Written without a fraction, -0 looks like an integer, and an integer zero has no sign.
        // The backend has to keep the sign from the text of the number, also with blanks around it
        // or an exponent behind it.
        QTest::newRow("number -0 with spaces") << QByteArray(R"({ "doubleValue" : -0 })") << QByteArray();
        QTest::newRow("number -0e3") << QByteArray(R"({"doubleValue":-0e3})") << QByteArray();
        QTest::newRow("text -0") << QByteArray(R"({"doubleValue":"-0"})") << QByteArray();
        // Beside it, numbers that only look alike keep their values.
        QTest::newRow("beside other numbers")
            << QByteArray(R"({"doubleValue":-0.0})")
            << QByteArray(
                   R"(,"x":{"doubleValue":-0.5},"s":{"stringValue":"-0"},"g":{"geoPointValue":{"latitude":-0.0,"longitude":-0.25}})");
    }
    void negativeZeroKeepsItsSign() {
        QFETCH(QByteArray, value);
        QFETCH(QByteArray, otherFields);
        TestCloud cloud;
        Rest r(cloud);
        QCOMPARE(r.send("POST", "/documents:commit", commitOfOne("z", "{\"z\":" + value + otherFields + "}")).status,
                 200);
        const QVariant stored = cloud.read("c/z")->fields.value("z");
        QCOMPARE(stored.typeId(), QMetaType::Double);
        // The sign bit is asked for because -0.0 == 0.0 is true, so a comparison with a number
        // could not tell whether the sign was lost.
        QVERIFY(std::signbit(stored.toDouble()));
        if (!otherFields.isEmpty()) {
            QCOMPARE(cloud.read("c/z")->fields.value("x").toDouble(), -0.5);
            // The string "-0" is only text that looks like the number and must come back
            // unchanged, without a ".0" added to it.
            QCOMPARE(cloud.read("c/z")->fields.value("s").toString(), QStringLiteral("-0"));
        }
        const Answer got = r.send("GET", "/documents/c/z");
        QVERIFY2(got.body.contains(R"("z":{"doubleValue":-0.0})"), got.body.constData());

        // The documents client writes and reads it back with its sign.
        docs::Firestore &db = cloud.firestore();
        auto write = db.doc("c/w").set({{"z", -0.0}});
        testsupport::await(std::move(write));
        QVERIFY(std::signbit(cloud.read("c/w")->fields.value("z").toDouble()));
        auto read = db.doc("c/z").get(docs::Source::Server);
        const docs::DocumentSnapshot snapshot = testsupport::await(std::move(read));
        QVERIFY(std::signbit(snapshot.data().value("z").toDouble()));
    }

    // Text that is not text (half of a surrogate pair, bytes that are not UTF-8) anywhere in a
    // request: before, such names were stored as "?" and several documents became one.
    void refusesTextThatIsNotText_data();
    void refusesTextThatIsNotText() { runRequestRow(); }

    // The public store's limits, each refused with a message that names it, and the values at
    // the limit accepted.
    void enforcesThePublicLimits_data();
    void enforcesThePublicLimits() { runRequestRow(); }

    // Values the public formats cannot hold: geo points off the globe, offsets of more than a
    // day, times outside the years 0001 to 9999.
    void keepsValuesInRange_data();
    void keepsValuesInRange() { runRequestRow(); }

    void pathsWithDotSegmentsSentRaw() {
        // HTTP clients normalise "/./" and "/../" away; a raw request keeps them.
        TestCloud cloud;
        cloud.seed("c/d", {{"a", 1}});
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, cloud.baseUrl().port());
        QVERIFY(s.waitForConnected(5000));
        s.write("GET /v1/projects/zentavo-local/databases/(default)/documents/c/../c/d HTTP/1.1\r\nHost: x\r\n\r\n");
        QByteArray got;
        // Waits for the blank line after the headers followed by an opening brace, so the status
        // line is complete and the JSON body has begun.
        QVERIFY(testsupport::waitFor([&] {
            got += s.readAll();
            return got.contains("\r\n\r\n{");
        }));
        // Resolved, "c/../c/d" would lead to the existing "c/d" and give 200. A 400 therefore
        // shows that the backend refuses the segment and does not tidy the path.
        QVERIFY2(got.startsWith("HTTP/1.1 400"), got.constData());
    }

    void preconditionsOverRest() {
        TestCloud cloud;
        cloud.seed("c/d", {{"a", 1}});
        // The stamp serves twice: moved by a microsecond for a condition that must fail, and
        // unchanged for the one that must hold at the end. The second use works only if none of
        // the refused commits in between touched the document.
        const docs::Timestamp stamp = cloud.read("c/d")->updateTime;
        Rest rest(cloud);
        // Sends the same merge under different conditions. Since "b" is written only by this
        // merge, finding it at the end proves that the last commit went through.
        auto withCondition = [&](docs::Precondition p) {
            docs::Write w = docs::WriteBuilder::merge("c/d", {{"b", 2}});
            w.precondition = p;
            return rest.commit(QList<docs::Write>{w});
        };
        QCOMPARE(withCondition(docs::Precondition::mustExist(false)).errorStatus(), "ALREADY_EXISTS");
        QCOMPARE(withCondition(docs::Precondition::updatedAt(docs::Timestamp(stamp.seconds, stamp.nanoseconds + 1000)))
                     .errorStatus(),
                 "FAILED_PRECONDITION");
        // No condition is set here: update itself asks that the document exists, unlike set or
        // merge, and so gives NOT_FOUND.
        QCOMPARE(
            rest.commit(QList<docs::Write>{docs::WriteBuilder::update("c/none", QVariantMap{{"a", 1}})}).errorStatus(),
            "NOT_FOUND");
        QCOMPARE(withCondition(docs::Precondition::updatedAt(stamp)).status, 200);
        QCOMPARE(cloud.read("c/d")->fields.value("b"), i(2));
    }

    void accessPolicyIsAskedAndHidesExistence() {
        TestCloud cloud;
        cloud.seed("private/p", {{"a", 1}});
        cloud.seed("public/p", {{"a", 1}});
        QList<cloud::AccessRequest::Operation> asked;
        // The policy answers with a message to refuse and with nothing to allow. It also records
        // the operations asked about, which lets the test see how a write is classified and
        // whether a read went past the policy.
        cloud.store().setAccessPolicy(
            [&](const cloud::Caller &, const cloud::AccessRequest &r) -> std::optional<QString> {
                asked << r.operation;
                if (r.path.startsWith("private")) return QStringLiteral("Missing or insufficient permissions.");
                return std::nullopt;
            });
        Rest rest(cloud);
        QCOMPARE(rest.send("GET", "/documents/private/p").errorStatus(), "PERMISSION_DENIED");
        QCOMPARE(rest.send("GET", "/documents/public/p").status, 200);
        // A failed condition on a document the caller may not read says "denied", not "exists".
        docs::Write create = docs::WriteBuilder::set("private/p", {});
        // "private/p" exists, so the condition "must not exist" fails as well. Which of the two
        // errors is reported decides whether the caller learns that the document is there.
        create.precondition = docs::Precondition::mustExist(false);
        QCOMPARE(rest.commit(QList<docs::Write>{create}).errorStatus(), "PERMISSION_DENIED");
        QCOMPARE(rest.commit(QList<docs::Write>{docs::WriteBuilder::merge("public/p", {{"b", 1}})}).status, 200);
        // The merge was asked about as an Update because "public/p" already existed.
        QVERIFY(asked.contains(cloud::AccessRequest::Operation::Update));
        // A query is put to the policy too; without that, the documents refused one by one could
        // be read as a collection.
        QCOMPARE(
            rest.send("POST", "/documents:runQuery", R"({"structuredQuery":{"from":[{"collectionId":"private"}]}})")
                .errorStatus(),
            "PERMISSION_DENIED");
        // The system is never asked about.
        asked.clear();
        QVERIFY(cloud.read("private/p"));
        QVERIFY(asked.isEmpty());
    }

    // A few fields of a stored document, read without decoding the rest: absent ones empty, a
    // list of maps as rows of the columns asked (what is no map left out), damage refused.
    void picksFieldsOutOfStoredBytes() {
        // The "services" list is made uneven on purpose: the first map has a field nobody asks
        // for, the second element is a number and no map, and the last map lacks "id".
        const QVariantMap fields{{"status", "done"},
                                 {"chat", QVariantMap{{"m1", QVariantMap{{"text", "zdravo"}}}}},
                                 {"services", QVariantList{QVariantMap{{"id", "s1"}, {"price", 12.5}, {"extra", true}},
                                                           7, QVariantMap{{"price", i(3)}}}},
                                 {"total", "not a list"}};
        const QByteArray blob = cloud::DocumentBlob::encode(fields);
        const QList<QByteArray> names{"services", "status", "missing", "total"};
        // Goes with `names` by position: "services" is shaped by id and price, and "total" is
        // given a column although it is no list. An empty entry leaves the value as it is.
        const QList<QList<QByteArray>> columns{{"id", "price"}, {}, {}, {"x"}};
        const auto read = cloud::DocumentBlob::decodeFields(blob, names, columns);
        QVERIFY(read);
        QCOMPARE(read->size(), 4);
        // The 7 is dropped, which leaves two rows. The first is ["s1", 12.5] without "extra"; the
        // second has an invalid variant in place of the missing id, so that the price stays in
        // column 1.
        QCOMPARE(read->at(0), QVariant(QVariantList{QVariantList{"s1", 12.5}, QVariantList{QVariant(), i(3)}}));
        QCOMPARE(read->at(1), QVariant("done"));
        QVERIFY(!read->at(2).isValid());
        QCOMPARE(read->at(3), QVariant("not a list"));  // columns only shape lists
        QCOMPARE(cloud::DocumentBlob::decodeFields(blob, {"status"})->first(), QVariant("done"));
        // A blob cut short gives no result at all, not the fields that could still be read before
        // the cut.
        QVERIFY(!cloud::DocumentBlob::decodeFields(blob.left(blob.size() - 3), names, columns));
        QVERIFY(!cloud::DocumentBlob::decodeFields(QByteArray("\x07", 1), names));
    }

    void indexedQueriesAgreeWithTheModel_data() {
        // Each row is a query in three parts: filters, order (true means descending) and limit,
        // where -1 stands for none. The seeded times run from 401 to 1000 and the employees from
        // e0 to e4, so the bounds of the rows cut into the data and leave some of it out.
        QTest::addColumn<QList<docs::FieldFilter>>("filters");
        QTest::addColumn<QList<docs::OrderBy>>("order");
        QTest::addColumn<int>("limit");
        using Op = docs::FieldFilter::Op;
        const docs::FieldPath at{"startAt"}, emp{"emp"}, n{"n"};
        auto ts = [](qint64 s) { return QVariant::fromValue(docs::Timestamp(s, 0)); };
        QTest::newRow(">= time, ordered") << QList<docs::FieldFilter>{{at, Op::GreaterThanOrEqual, ts(500)}}
                                          << QList<docs::OrderBy>{{at, false}} << -1;
        QTest::newRow("time window") << QList<docs::FieldFilter>{{at, Op::GreaterThanOrEqual, ts(450)},
                                                                 {at, Op::LessThanOrEqual, ts(550)}}
                                     << QList<docs::OrderBy>{} << -1;
        // The window from 450 to 550 is open at both ends and holds 99 documents, of which the
        // newest five are wanted: those at 549 down to 545.
        QTest::newRow("open window, newest first, limit")
            << QList<docs::FieldFilter>{{at, Op::LessThan, ts(550)}, {at, Op::GreaterThan, ts(450)}}
            << QList<docs::OrderBy>{{at, true}} << 5;
        QTest::newRow("integer and double bounds")
            << QList<docs::FieldFilter>{{n, Op::GreaterThanOrEqual, i(5)}, {n, Op::LessThanOrEqual, 30.5}}
            << QList<docs::OrderBy>{{n, false}} << -1;
        QTest::newRow("< time, limit") << QList<docs::FieldFilter>{{at, Op::LessThan, ts(450)}}
                                       << QList<docs::OrderBy>{{at, true}} << 7;
        // The equality leaves every fifth document and the time leaves those with k below 350,
        // together 70. An index can serve one of the two conditions, but the other has to be
        // checked as well.
        QTest::newRow("equal and range") << QList<docs::FieldFilter>{{emp, Op::Equal, "e3"},
                                                                     {at, Op::GreaterThan, ts(650)}}
                                         << QList<docs::OrderBy>{} << -1;
        // "zz" matches no employee: a value without entries must neither fail nor end the search
        // for the others.
        QTest::newRow("in") << QList<docs::FieldFilter>{{emp, Op::In, QVariantList{"e1", "e4", "zz"}}}
                            << QList<docs::OrderBy>{{n, false}} << -1;
        QTest::newRow("mixed kinds in one field")
            << QList<docs::FieldFilter>{{n, Op::LessThanOrEqual, i(20)}} << QList<docs::OrderBy>{} << -1;
        QTest::newRow("not equal falls back to a scan")
            << QList<docs::FieldFilter>{{emp, Op::NotEqual, "e2"}} << QList<docs::OrderBy>{} << 30;
        QTest::newRow("equal, by id") << QList<docs::FieldFilter>{{emp, Op::Equal, "e2"}} << QList<docs::OrderBy>{}
                                      << -1;
        QTest::newRow("equal, by id backwards, limit")
            << QList<docs::FieldFilter>{{emp, Op::Equal, "e4"}}
            << QList<docs::OrderBy>{{docs::FieldPath::documentId(), true}} << 6;
        // "n" repeats every 40 documents, so many share a value. The id, also descending, decides
        // among equals, and without it the order of ties could differ between index and model.
        QTest::newRow("range on a field with ties, backwards")
            << QList<docs::FieldFilter>{{n, Op::GreaterThan, i(3)}, {n, Op::LessThan, i(9)}}
            << QList<docs::OrderBy>{{n, true}, {docs::FieldPath::documentId(), true}} << -1;
        QTest::newRow("every document, by id backwards, limit")
            << QList<docs::FieldFilter>{} << QList<docs::OrderBy>{{docs::FieldPath::documentId(), true}} << 12;
        QTest::newRow("range and not equal on one field")
            << QList<docs::FieldFilter>{{n, Op::GreaterThanOrEqual, i(3)}, {n, Op::NotEqual, i(5)}}
            << QList<docs::OrderBy>{} << -1;
        QTest::newRow("scan, by a field, limit")
            << QList<docs::FieldFilter>{{emp, Op::NotEqual, "e2"}} << QList<docs::OrderBy>{{n, true}} << 9;
    }
    // Above the index threshold the store answers from field indexes (also after writes have
    // changed them); the model's plain matching over every document is the reference.
    void indexedQueriesAgreeWithTheModel() {
        QFETCH(QList<docs::FieldFilter>, filters);
        QFETCH(QList<docs::OrderBy>, order);
        QFETCH(int, limit);
        TestCloud cloud;
        QList<QPair<QString, QVariantMap>> seed;
        // The kinds of "n" depend on the first rule that applies: k = 35 gives the text "t35", 11
        // a null, 13 no field at all, 15 the integer 15 and 16 the double 16.5. An index on "n"
        // thus has to deal with mixed kinds and with gaps.
        for (int k = 0; k < 600; ++k) {
            QVariantMap f{{"emp", QStringLiteral("e%1").arg(k % 5)},
                          {"startAt", QVariant::fromValue(docs::Timestamp(1000 - k, 0))}};
            // "n" holds numbers, texts and nulls, and is missing in some documents.
            if (k % 7 == 0) f["n"] = QStringLiteral("t%1").arg(k);
            else if (k % 11 == 0) f["n"] = docs::nullValue();
            else if (k % 13 != 0) f["n"] = (k % 2) ? QVariant(i(k % 40)) : QVariant(k % 40 + 0.5);
            // Ids are padded to four digits, so their text order is also the order of k.
            seed.push_back({QStringLiteral("biz/b1/reservations/r%1").arg(k, 4, 10, QChar('0')), f});
        }
        // A collection of the same name under another business. With "e3" and the time 700 this
        // document would pass the filters of "equal and range", so a query that forgot its parent
        // would return it.
        seed.push_back(
            {"biz/b2/reservations/other", {{"emp", "e3"}, {"startAt", QVariant::fromValue(docs::Timestamp(700, 0))}}});
        cloud.seedAll(seed);
        docs::StructuredQuery q;
        q.parent = "biz/b1";
        q.collectionId = "reservations";
        q.filters = filters;
        q.orderBy = order;
        if (limit >= 0) q.limit = limit;
        // Every stored document, in one pass (one read by path each was most of the test's time
        // on PostgreSQL, where every read first asks the database for the latest commits).
        auto reference = [&] {
            QList<docs::Document> all;
            const QString collection = QStringLiteral("biz/b1/reservations/");
            cloud.store().forEachStored([&](const cloud::StoredDocument &stored) {
                // Keeps only the direct children of the collection: a path with another slash
                // after the prefix would belong to a collection further below.
                if (!stored.path.startsWith(collection) || stored.path.indexOf('/', collection.size()) >= 0) return;
                const docs::Document d = stored.decode();
                if (q.matches(d)) all << d;
            });
            q.sortAndLimit(all);
            QStringList ids;
            for (const auto &d : all) ids << d.id();
            return ids;
        };
        auto fromStore = [&] {
            QStringList ids;
            for (const auto &d : cloud.store().query(cloud::Caller::system(), q)) ids << d.id();
            return ids;
        };
        const QStringList before = reference();
        QCOMPARE(fromStore(), before);
        // Guards the row itself: two empty lists would agree and prove nothing.
        QVERIFY(!before.isEmpty());
        // Writes move documents in and out of the indexes.
        cloud.commit({docs::WriteBuilder::merge(
                          "biz/b1/reservations/r0100",
                          {{"startAt", QVariant::fromValue(docs::Timestamp(5, 0))}, {"emp", "e3"}, {"n", 3}}),
                      docs::WriteBuilder::remove("biz/b1/reservations/r0200"),
                      docs::WriteBuilder::update("biz/b1/reservations/r0300",
                                                 QVariantMap{{"n", docs::FieldValue::deleteField()}})});
        // Compared again after three changes: "r0100" moves from time 900 to 5, from e0 to e3 and
        // from 20.5 to 3; "r0200" is gone; "r0300" loses its "n". An index still holding an old
        // entry would return a wrong document, and one missing a new entry would leave one out.
        QCOMPARE(fromStore(), reference());
    }

    void everyCommitSurvivesARestart() {
        TestCloud cloud;
        cloud.seed("c/a", {{"n", 1}});
        cloud.seed("c/b", {{"n", 2}});
        // The key "x.y" inside the map contains a dot, so the restart also shows that it is stored
        // as one key and not as a path.
        cloud.commit(
            {docs::WriteBuilder::remove("c/b"), docs::WriteBuilder::merge("c/a", {{"m", QVariantMap{{"x.y", true}}}})});
        const auto before = cloud.read("c/a");
        const docs::Timestamp last = cloud.store().lastCommitTime();
        cloud.restart();
        QVERIFY(cloud.read("c/a") == before);
        QVERIFY(!cloud.read("c/b"));
        QCOMPARE(cloud.store().documentCount(), 1);
        // Commit times keep growing across the restart.
        cloud.seed("c/c", {});
        QVERIFY(cloud.store().lastCommitTime() > last);
    }

    // A backend process killed outright in the middle of a stream of commits: every commit it
    // acknowledged is there afterwards, each whole (both of its documents or neither).
    void acknowledgedCommitsSurviveSigkill() {
        QTemporaryDir data;
        // Port 0 lets the system pick a free port; the server then prints a line whose last word
        // is its address. On a failed start the address comes back empty, which the caller checks.
        auto startServer = [&](QProcess &p) -> QUrl {
            p.start(QStringLiteral(ZD_CLOUD_BINARY), {"serve", "--port", "0", "--data", data.path()});
            if (!p.waitForStarted(10000)) return {};
            QString line;
            testsupport::waitFor(
                [&] {
                    if (p.canReadLine()) line = QString::fromUtf8(p.readLine()).trimmed();
                    return !line.isEmpty();
                },
                10000);
            return QUrl(line.section(' ', -1));
        };
        // The program as it runs, access rules included: an owner signs in and writes to the
        // business.
        auto cli = [&](const QStringList &args, const QByteArray &input = {}) {
            // Runs one command on the same data folder and returns its error output, or an empty
            // string on success, so that a failing comparison prints the reason. The input is
            // written and the channel closed, so the command sees the end of its input.
            QProcess p;
            p.start(QStringLiteral(ZD_CLOUD_BINARY), args + QStringList{"--data", data.path()});
            p.waitForStarted(10000);
            if (!input.isEmpty()) p.write(input);
            p.closeWriteChannel();
            p.waitForFinished(20000);
            return p.exitCode() == 0 ? QString() : QString::fromUtf8(p.readAllStandardError());
        };
        QCOMPARE(cli({"add-user", "owner@example.com", "--verified"}, "secret-password-1\n"), QString());
        QCOMPARE(cli({"grant", "owner@example.com", "business_x/b1", "owner"}), QString());
        QProcess server;
        const QUrl url = startServer(server);
        QVERIFY2(url.isValid() && !url.isEmpty(), "the backend did not start");
        QNetworkAccessManager nam;
        QNetworkRequest signIn(QUrl(url.toString() + "/identitytoolkit.googleapis.com/v1/accounts:signInWithPassword"));
        signIn.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        std::unique_ptr<QNetworkReply> reply(nam.post(
            signIn, R"({"email":"owner@example.com","password":"secret-password-1","returnSecureToken":true})"));
        QVERIFY(testsupport::waitFor([&] { return reply->isFinished(); }));
        const QString token = QJsonDocument::fromJson(reply->readAll()).object()["idToken"].toString();
        QVERIFY(!token.isEmpty());
        int acknowledged = 0;
        {
            docs::Firestore db(url);
            db.setIdToken(token);
            // Keeps the commit that was interrupted beyond the loop, since its result can be
            // awaited only after the process has ended.
            std::optional<QCoro::Task<>> inFlight;
            for (int n = 0; n < 400; ++n) {
                docs::WriteBatch batch = db.batch();
                // Both documents of a batch get the same n under "a" and "b", which makes a
                // half-applied commit visible as one without the other.
                batch.set(db.doc(QStringLiteral("business_x/b1/a/%1").arg(n)), {{"n", n}})
                    .set(db.doc(QStringLiteral("business_x/b1/b/%1").arg(n)), {{"n", n}});
                QCoro::Task<> commit = batch.commit();
                if (n == 150) {
                    // Killed while this commit is on its way.
                    ::kill(static_cast<pid_t>(server.processId()), SIGKILL);
                    inFlight.emplace(std::move(commit));
                    break;
                }
                testsupport::await(std::move(commit));
                // Counted only after the await has returned without an exception, so the number
                // covers exactly the commits the server has confirmed: 0 to 149, hence the 150
                // expected below.
                acknowledged = n + 1;
            }
            QVERIFY(server.waitForFinished(10000));
            // A process ended by a signal counts as a crash for QProcess. A normal exit would mean
            // that the server had time to close its files, which is not what is tested.
            QCOMPARE(server.exitStatus(), QProcess::CrashExit);
            // The outcome of the interrupted commit is open: the answer may have got out before
            // the kill or not. Both are fine here, as the checks below only ask that it is there
            // whole or not at all.
            try {
                testsupport::await(std::move(*inFlight));
            } catch (const docs::DocsError &) {
            }
        }
        QCOMPARE(acknowledged, 150);
        // Opens the folder directly in this process, which has to wait until the server has ended
        // and no longer holds it.
        cloud::DocumentStore store(data.path());
        QString error;
        QVERIFY2(store.open(&error), qPrintable(error));
        for (int n = 0; n < acknowledged; ++n) {
            const auto a = store.get(cloud::Caller::system(), QStringLiteral("business_x/b1/a/%1").arg(n));
            QVERIFY2(a && a->fields.value("n") == i(n), qPrintable(QStringLiteral("commit %1 lost").arg(n)));
            QVERIFY(store.get(cloud::Caller::system(), QStringLiteral("business_x/b1/b/%1").arg(n)));
        }
        const bool lastA = store.get(cloud::Caller::system(), "business_x/b1/a/150").has_value();
        QCOMPARE(store.get(cloud::Caller::system(), "business_x/b1/b/150").has_value(), lastA);
        docs::StructuredQuery all;
        all.parent = "business_x/b1";
        all.collectionId = "a";
        // Counts the collection as well: the confirmed commits, plus one if the interrupted one
        // was stored. Anything more or less would be a lost or an invented document.
        QCOMPARE(store.query(cloud::Caller::system(), all).size(), acknowledged + (lastA ? 1 : 0));
    }

    // Before, any failure that named the LOCK file was taken for a folder another server holds.
    void aFolderThatCannotBeOpenedSaysWhy() {
        QTemporaryDir data;
        QFile blocker(data.filePath("documents"));  // a file where the database's folder goes
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        cloud::CloudServer server({data.path()});
        QString error;
        QVERIFY(!server.listen(QHostAddress::LocalHost, 0, &error));
        // "in use" is kept for a folder that another server holds, which
        // aHeldDataFolderIsRefusedClearly checks. Here the message must give the system's own
        // reason instead.
        QVERIFY2(!error.contains("in use"), qPrintable(error));
        QVERIFY2(error.contains("Cannot open the documents") && error.contains("Not a directory"), qPrintable(error));
    }

    // The probe: 4 KiB of a table file overwritten, and the server started without a word and
    // served 1,196 of 1,200 documents. Now it refuses to start, naming the file and what to do;
    // "check" says the same and exits with 1; "recover" copies what is readable into a new
    // folder, which is whole and serves.
    // A large folder is read in parts side by side at the start: every document comes back
    // once, in its collection, whichever part it was in, and queries see them in order.
    void aStartReadInPartsKeepsEveryDocument() {
        if (testsupport::TestPostgres::storeSuitesUsePostgres()) QSKIP("A shared database keeps no table files.");
        QTemporaryDir data;
        QRandomGenerator random(11);  // text that does not pack small
        QMap<QString, QString> written;
        {
            cloud::DocumentStore store(data.path());
            QVERIFY(store.open());
            QList<docs::Write> writes;
            // Of the 900 documents, 100 are owners, 200 are visits two levels deeper and 600 are
            // slots, split evenly between "b0" and "b1". The parts therefore have to cut through
            // long paths with the same beginning.
            for (int n = 0; n < 900; ++n) {
                // Two businesses, one of them with documents below documents, and top-level records.
                const QString path =
                    n % 9 == 0   ? QStringLiteral("owners/o%1@example.com").arg(n)
                    : n % 3 == 0 ? QStringLiteral("business_x/b2/clients/c%1/visits/v%1").arg(n)
                                 : QStringLiteral("business_x/b%1/used_slots/d%2").arg(n % 2).arg(n, 4, 10, QChar('0'));
                QString text;
                for (int c = 0; c < 1200; ++c) text += QChar('a' + int(random.bounded(26)));
                written.insert(path, text);
                writes << docs::WriteBuilder::set(path, {{"n", n}, {"text", text}});
                // Commits three batches of 300. The number of documents has to stay a multiple of
                // the batch size, since nothing is committed after the loop.
                if (writes.size() == 300) {
                    store.commit(cloud::Caller::system(), writes);
                    writes.clear();
                }
            }
        }
        {
            cloud::DocumentStore reopened(data.path());  // its log goes into a table file
            QVERIFY(reopened.open());
        }
        const qint64 partBytes = cloud::StoreDatabase::levelDbLoadPartBytes().exchange(100 * 1024);
        // The part size is shared by the whole process, so it is put back even when a failed check
        // leaves the test early. With 100 KiB and about 1 MB of text, the load has several parts
        // to share out.
        const auto restore = qScopeGuard([&] { cloud::StoreDatabase::levelDbLoadPartBytes() = partBytes; });
        cloud::DocumentStore store(data.path());
        QVERIFY(store.open());
        // The parts share the work: the paths of a business begin alike for many bytes, and a
        // cut that could not tell them apart left nearly all of them to one part.
        const std::vector<qsizetype> parts = cloud::StoreDatabase::lastLevelDbLoadParts();
        // The sizes of the parts, listed for the failure messages of the two checks below.
        QString sizes;
        for (const qsizetype n : parts) sizes += QString::number(n) + QLatin1Char(' ');
        QVERIFY2(parts.size() >= 3, qPrintable(sizes));
        QVERIFY2(*std::max_element(parts.begin(), parts.end()) <= written.size() / 2, qPrintable(sizes));
        QCOMPARE(store.documentCount(), qint64(written.size()));
        for (auto it = written.cbegin(); it != written.cend(); ++it) {
            const auto doc = store.get(cloud::Caller::system(), it.key());
            QVERIFY2(doc && doc->fields.value("text").toString() == it.value(), qPrintable(it.key()));
        }
        docs::StructuredQuery q;
        q.parent = QStringLiteral("business_x/b1");
        q.collectionId = QStringLiteral("used_slots");
        QStringList paths;
        for (const docs::Document &d : store.query(cloud::Caller::system(), q)) paths << d.path;
        QStringList expected;
        // A QMap is sorted by key and the slot ids are padded to four digits, so the expected list
        // is already in the order of ids that a query without orderBy returns.
        for (auto it = written.cbegin(); it != written.cend(); ++it)
            if (it.key().startsWith("business_x/b1/used_slots/")) expected << it.key();
        QCOMPARE(paths, expected);
    }

    void aDamagedTableIsFoundAndWhatIsReadableRecovered() {
        if (testsupport::TestPostgres::storeSuitesUsePostgres()) QSKIP("A shared database keeps no table files.");
        QTemporaryDir data;
        constexpr int kDocuments = 1200;
        {
            cloud::DocumentStore store(data.path());
            QVERIFY(store.open());
            QRandomGenerator random(7);  // text that does not pack small, as real documents do not
            QList<docs::Write> writes;
            // Three commits of 400 documents with 1500 random letters each, about 1.8 MB. As the
            // batches fill exactly, none is left over after the loop.
            for (int n = 0; n < kDocuments; ++n) {
                QString text;
                for (int c = 0; c < 1500; ++c) text += QChar('a' + int(random.bounded(26)));
                writes << docs::WriteBuilder::set(
                    QStringLiteral("business_x/b1/used_slots/d%1").arg(n, 4, 10, QChar('0')),
                    {{"n", n}, {"text", text}});
                if (writes.size() == 400) {
                    store.commit(cloud::Caller::system(), writes);
                    writes.clear();
                }
            }
        }
        {
            cloud::DocumentStore reopened(data.path());  // its log goes into a table file
            QVERIFY(reopened.open());
        }
        // Gives the folder an account besides its documents, so that the checks below can tell
        // whether recovery brings the rest of the folder along.
        QProcess addUser;
        addUser.start(QStringLiteral(ZD_CLOUD_BINARY),
                      {"add-user", "owner@example.com", "--verified", "--data", data.path()});
        addUser.write("secret-password-1\n");
        addUser.closeWriteChannel();
        QVERIFY(addUser.waitForFinished(20000) && addUser.exitCode() == 0);
        // Looks for the largest table file, starting from an empty QFileInfo of size 0. The size
        // check after it makes sure that the documents really are in that file and not still in
        // the log.
        QFileInfo table;
        for (const QFileInfo &f : QDir(data.filePath("documents")).entryInfoList({"*.ldb"}, QDir::Files))
            if (f.size() > table.size()) table = f;
        QVERIFY2(table.size() > 1024 * 1024, qPrintable(table.absoluteFilePath()));
        {
            QFile file(table.absoluteFilePath());
            QVERIFY(file.open(QIODevice::ReadWrite));
            // The middle of a file of more than 1 MiB is well away from its beginning and its end,
            // so the 4 KiB fall among the documents. Most of them stay readable and the damage is
            // found only by reading that far.
            QVERIFY(file.seek(file.size() / 2));
            file.write(QByteArray(4096, '\x5a'));
        }

        // Read in parts side by side, the damage in one of the later ones stops the start.
        const qint64 partBytes = cloud::StoreDatabase::levelDbLoadPartBytes().exchange(256 * 1024);
        const auto restore = qScopeGuard([&] { cloud::StoreDatabase::levelDbLoadPartBytes() = partBytes; });
        cloud::CloudServer server({data.path()});
        QString error;
        QVERIFY(!server.listen(QHostAddress::LocalHost, 0, &error));
        QVERIFY2(error.contains(table.fileName()) && error.contains("zentavo-cloud check --data") &&
                     error.contains("recover"),
                 qPrintable(error));

        // A crash gives -1, so it can never pass for the exit code 1 that "check" uses for damage.
        // Both output channels are joined because the texts looked for may be on either.
        auto cli = [](const QStringList &args, QString *out = nullptr) {
            QProcess p;
            p.start(QStringLiteral(ZD_CLOUD_BINARY), args);
            p.waitForFinished(60000);
            if (out) *out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
            return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        };
        QString said;
        QCOMPARE(cli({"check", "--data", data.path()}, &said), 1);
        QVERIFY2(said.contains(table.fileName()) && said.contains("damaged"), qPrintable(said));

        QTemporaryDir fresh;
        // A path inside the temporary folder that does not exist yet: the command has to create
        // its target.
        const QString recovered = fresh.filePath("recovered");
        QCOMPARE(cli({"recover", "--data", data.path(), "--to", recovered}, &said), 0);
        QVERIFY2(said.contains("records copied"), qPrintable(said));
        QCOMPARE(cli({"check", "--data", recovered}, &said), 0);
        QVERIFY2(said.contains("is whole") && said.contains("auth/accounts): 1 record whole"), qPrintable(said));
        QVERIFY(QFile::exists(recovered + "/auth/signing-key"));  // the folder's other files come along
        cloud::DocumentStore store(recovered);
        QVERIFY2(store.open(&error), qPrintable(error));
        // Some documents are lost with the overwritten part, so fewer than 1200 are expected, but
        // more than 600, since the damage is small against the whole table.
        QVERIFY2(store.documentCount() > kDocuments / 2 && store.documentCount() < kDocuments,
                 qPrintable(QString::number(store.documentCount())));
        // "d0000" has the lowest id and so lies far from the damaged middle; it has to be among
        // the recovered.
        const auto kept = store.get(cloud::Caller::system(), "business_x/b1/used_slots/d0000");
        QVERIFY(kept && kept->fields.value("n") == i(0));
        // The damaged folder is left as it was found: still refused.
        QCOMPARE(cli({"check", "--data", data.path()}), 1);
    }

    // Commits from several threads reach an observer on its own thread only, in commit order,
    // one at a time, also when this thread commits between them.
    void observersFollowCommitOrderAcrossThreads() {
        cloud::DocumentStore store{QString()};
        QObject context;
        // These are plain variables without a lock: the callback is to run only on this thread,
        // which is the very thing `elsewhere` records. The flags keep a fault once seen, so they
        // can be checked at the end instead of inside the callback.
        std::vector<docs::Timestamp> seen;
        bool inside = false, overlapped = false, elsewhere = false;
        store.addObserver(&context, [&](const cloud::CommitEvent &event) {
            elsewhere = elsewhere || QThread::currentThread() != context.thread();
            // `inside` is set while the callback runs, so a second call that starts before the
            // first has ended finds it true.
            overlapped = overlapped || inside;
            inside = true;
            seen.push_back(event.commitTime);
            inside = false;
        });
        constexpr int kThreads = 4, kCommits = 150;
        std::vector<std::unique_ptr<QThread>> threads;
        for (int t = 0; t < kThreads; ++t) {
            // The store is captured by reference and must outlive the threads, which are waited
            // for below; t is copied because the loop goes on changing it.
            threads.emplace_back(QThread::create([&store, t] {
                for (int n = 0; n < kCommits; ++n)
                    store.commit(cloud::Caller::system(),
                                 {docs::WriteBuilder::set(QStringLiteral("t%1/d").arg(t), {{"n", n}})});
            }));
            threads.back()->start();
        }
        for (int n = 0; n < kCommits; ++n) {
            store.commit(cloud::Caller::system(), {docs::WriteBuilder::set("here/d", {{"n", n}})});
            // Events are handled only at each tenth commit, so deliveries from the other threads
            // pile up in between and meet commits made by this one.
            if (n % 10 == 0) QCoreApplication::processEvents();
        }
        for (auto &thread : threads) QVERIFY(thread->wait(30000));
        // Four threads and this one with 150 commits each make 750 events. Ended threads do not
        // mean delivered events: those still queued for this thread have to be handled first.
        QVERIFY(testsupport::waitFor([&] { return seen.size() == std::size_t(kThreads + 1) * kCommits; }, 30000));
        QVERIFY(!elsewhere);
        QVERIFY(!overlapped);
        // Strictly growing times show the order and also that no commit was reported twice.
        for (std::size_t n = 1; n < seen.size(); ++n) QVERIFY2(seen[n - 1] < seen[n], qPrintable(QString::number(n)));
    }

    // A commit in progress (held here inside its access check, as a long one is in its decoding
    // or its disk write) keeps no reader waiting; readers see all of it or nothing, and the next
    // commit waits its turn.
    void readsGoOnBesideACommitInProgress() {
        cloud::DocumentStore store{QString()};
        store.commit(cloud::Caller::system(),
                     {docs::WriteBuilder::set("c/a", {{"n", 1}}), docs::WriteBuilder::set("c/b", {{"n", 1}})});
        // Both semaphores start at zero: `entered` tells this thread that the commit has reached
        // its access check, and `release` lets it go on.
        QSemaphore entered, release;
        std::atomic<bool> waitedOut{false};
        store.setAccessPolicy([&](const cloud::Caller &, const cloud::AccessRequest &r) -> std::optional<QString> {
            // Stops at the second document of the commit, when the first has already been dealt
            // with. A reader that could see half a commit would then find "c/a" changed and "c/b"
            // not.
            if (r.path == QLatin1String("c/b") && r.operation == cloud::AccessRequest::Operation::Update) {
                entered.release();
                // The limit of 5 seconds turns a deadlock into a failure: if the reads wait for
                // the commit, it gives up here, they go on, and the flag shows what happened.
                if (!release.tryAcquire(1, 5000)) waitedOut = true;
            }
            return std::nullopt;
        });
        // An ordinary caller, because the policy is not asked about the system and the commit
        // would not stop.
        const cloud::Caller someone = cloud::Caller::anonymous();
        std::unique_ptr<QThread> committer(QThread::create([&] {
            store.commit(someone, {docs::WriteBuilder::update("c/a", QVariantMap{{"n", 2}}),
                                   docs::WriteBuilder::update("c/b", QVariantMap{{"n", 2}})});
        }));
        committer->start();
        QVERIFY(entered.tryAcquire(1, 10000));
        docs::StructuredQuery q;
        q.collectionId = "c";
        const QList<docs::Document> during = store.query(cloud::Caller::system(), q);
        const std::optional<docs::Document> one = store.get(cloud::Caller::system(), "c/a");
        const qsizetype count = store.documentCount();
        // Checked right after the three reads: the commit must still be held at this point, so
        // they cannot have waited for it. What they returned is compared further down, once both
        // threads have ended.
        QVERIFY2(!waitedOut, "the reads waited for the commit in progress");
        std::atomic<bool> secondDone{false};
        std::unique_ptr<QThread> second(QThread::create([&] {
            // Done as the system, so the policy does not hold it: if this commit waits, it is only
            // for the one in progress.
            store.commit(cloud::Caller::system(), {docs::WriteBuilder::update("c/a", QVariantMap{{"n", 3}})});
            secondDone = true;
        }));
        second->start();
        // wait() returns false when the time is up, so the thread must still be running after 100
        // ms.
        QVERIFY(!second->wait(100));  // it waits for the commit in progress
        QVERIFY(!secondDone);
        release.release();
        QVERIFY(committer->wait(10000));
        QVERIFY(second->wait(10000));
        QVERIFY(!waitedOut);
        QCOMPARE(during.size(), 2);
        for (const docs::Document &d : during) QCOMPARE(d.fields.value("n").toLongLong(), 1);
        QCOMPARE(one->fields.value("n").toLongLong(), 1);
        QCOMPARE(count, 2);
        // The order shows in the end value: the first commit sets "c/a" to 2 and the second to 3.
        // Had the second overtaken it, 2 would remain.
        QCOMPARE(store.get(cloud::Caller::system(), "c/a")->fields.value("n").toLongLong(), 3);
        QCOMPARE(store.get(cloud::Caller::system(), "c/b")->fields.value("n").toLongLong(), 2);
    }

    // While another thread commits without pause, an observer is never called once it was
    // removed or its context is gone (before, a commit on another thread could call into a
    // destroyed listen channel).
    void observersAreNeverCalledOnceGone() {
        cloud::DocumentStore store{QString()};
        // Atomic because this thread sets it while the writer reads it on each round of its loop.
        std::atomic<bool> stop{false};
        std::unique_ptr<QThread> writer(QThread::create([&] {
            for (int n = 0; !stop; ++n)
                store.commit(cloud::Caller::system(), {docs::WriteBuilder::set("w/d", {{"n", n}})});
        }));
        writer->start();
        bool calledWhenGone = false;
        int calls = 0;
        for (int round = 0; round < 100; ++round) {
            // Shared with the callback by value, so the flag still exists when a late call arrives
            // after the context has been destroyed. That call is the fault looked for, and it must
            // be able to report itself.
            auto gone = std::make_shared<bool>(false);
            auto context = std::make_unique<QObject>();
            const int id =
                store.addObserver(context.get(), [gone, &calledWhenGone, &calls](const cloud::CommitEvent &) {
                    calledWhenGone = calledWhenGone || *gone;
                    ++calls;
                });
            // Removed while deliveries are on their way.
            const int before = calls;
            // Waits for a first call, so each round ends its observer while deliveries are really
            // arriving and not before they begin.
            QVERIFY(testsupport::waitFor([&] { return calls > before; }, 10000));
            // The two ways to end an observer take turns: odd rounds remove it by its id while the
            // context still lives, even rounds destroy the context.
            if (round % 2) store.removeObserver(id);
            else context.reset();
            *gone = true;
            // Has an effect only in the odd rounds, where the context still exists; in the others
            // it is already gone.
            context.reset();
            QCoreApplication::processEvents();  // whatever was posted for it meanwhile
        }
        stop = true;
        QVERIFY(writer->wait(30000));
        QVERIFY(!calledWhenGone);
    }

    void aHeldDataFolderIsRefusedClearly() {
        if (testsupport::TestPostgres::storeSuitesUsePostgres()) QSKIP("Servers of a shared database hold no folder.");
        TestCloud cloud;
        cloud::CloudServer second({cloud.dataDir()});
        QString error;
        // The TestCloud above still runs on this folder, so the second server must fail to listen
        // and say that the folder is in use.
        QVERIFY(!second.listen(QHostAddress::LocalHost, 0, &error));
        QVERIFY2(error.contains("in use"), qPrintable(error));
    }
};

void TstDocumentStore::refusesTextThatIsNotText_data() {
    requestColumns();
    // The raw string holds the escape itself, a backslash and "uD800", which the backend's JSON
    // parser has to decode. The rows after it put other halves in other places of a name.
    commitRow("half a pair in an id", commitOfOne(R"(a\uD800)"));
    commitRow("a low half alone in an id", commitOfOne(R"(a\uDC00b)"));
    commitRow("a high half before a letter", commitOfOne(R"(a\uD800\u0041)"));
    commitRow("half a pair in a field name", commitOfOne("e", R"({"n\uD800":{"integerValue":"1"}})"));
    // Replacing each broken half by the same character would turn both names into one, and one of
    // the two values would be lost without a word.
    commitRow("two names that would become one",
              commitOfOne("e", R"({"x\uD800":{"integerValue":"1"},"x\uDBFF":{"integerValue":"2"}})"));
    commitRow("half a pair in a value", commitOfOne("e", R"({"v":{"stringValue":"a\uDFFF"}})"));
    commitRow("half a pair in a key inside a value",
              commitOfOne("e", R"({"m":{"mapValue":{"fields":{"k\uD800":{"nullValue":null}}}}})"));
    commitRow("bytes that are not UTF-8 in the body", commitOfOne("e", "{\"v\":{\"stringValue\":\"a\xff\"}}"));
    QTest::newRow("half a pair in a query")
        << QByteArray("POST") << "/documents:runQuery"
        << QByteArray(
               R"({"structuredQuery":{"from":[{"collectionId":"c"}],"where":{"fieldFilter":{"field":{"fieldPath":"`a\uD800`"},"op":"EQUAL","value":{"nullValue":null}}}}})")
        << 400 << QString() << 0;
    // %ED%A0%80 is how U+D800 would look if it were encoded like any other character. UTF-8 does
    // not allow it, so the address has to be refused just like the lone byte FF in the next row.
    QTest::newRow("an encoded half pair in the address")
        << QByteArray("GET") << "/documents/c/a%ED%A0%80" << QByteArray() << 400 << "UTF-8" << 0;
    QTest::newRow("a byte that is not UTF-8 in the address")
        << QByteArray("GET") << "/documents/c/a%FF" << QByteArray() << 400 << "UTF-8" << 0;
    QTest::newRow("a mask that is not UTF-8") << QByteArray("PATCH") << "/documents/c/e?updateMask.fieldPaths=a%FF"
                                              << QByteArray(R"({"fields":{}})") << 400 << "UTF-8" << 0;
    // The two halves together are one character, so the check must look at pairs and not refuse
    // each half on sight.
    commitRow("a whole pair is text", commitOfOne(R"(a\uD83D\uDE00)"), 200, {}, 1);
    commitRow("an escaped backslash before u is text", commitOfOne(R"(a\\uD800)"), 200, {}, 1);
}

void TstDocumentStore::enforcesThePublicLimits_data() {
    requestColumns();
    commitRow("an id of 1,501 bytes", commitOfOne(QByteArray(1501, 'a')), 400, "1500 bytes");
    commitRow("an id of 1,500 bytes", commitOfOne(QByteArray(1500, 'a')), 200, {}, 1);
    // 751 letters of two bytes each make 1502 bytes: the limit counts bytes of UTF-8, not
    // characters, and by characters this id would pass.
    commitRow("an id of 751 two-byte letters", commitOfOne(QString(751, QChar(0x10D)).toUtf8()), 400, "1500 bytes");
    commitRow("an id of 900,000 characters", commitOfOne(QByteArray(900000, 'a')), 400, "bytes");
    commitRow("a collection id of 1,501 bytes",
              R"({"writes":[{"update":{"name":")" + kRoot + "/" + QByteArray(1501, 'c') + R"(/d","fields":{}}}]})", 400,
              "1500 bytes");
    // The pair of 501 and 500 fixes the limit from both sides; the accepted commit adds 500
    // documents, as each write has its own.
    commitRow("a commit of 501 writes", commitOfMany(501), 400, "500 writes");
    commitRow("a commit of 500 writes", commitOfMany(500), 200, {}, 500);
    commitRow("a commit of 20,000 writes", commitOfMany(20000), 400, "500 writes");
    commitRow("a field name of 1,501 bytes",
              commitOfOne("e", "{\"" + QByteArray(1501, 'n') + R"(":{"nullValue":null}})"), 400, "1500 bytes");
    commitRow("a field path of 1,501 bytes",
              R"({"writes":[{"update":{"name":")" + kRoot + R"(/c/e","fields":{}},"updateMask":{"fieldPaths":[")" +
                  QByteArray(1501, 'p') + R"("]}}]})",
              400, "1500 bytes");
    // Twenty maps around the value plus the document's own fields make 21 levels. One map fewer is
    // exactly at the limit and accepted.
    commitRow("maps 21 levels deep", commitOfOne("e", nested(20)), 400, "20 levels");
    commitRow("maps 20 levels deep", commitOfOne("e", nested(19)), 200, {}, 1);
    QTest::newRow("a query of a collection id of 1,501 bytes")
        << QByteArray("POST") << "/documents:runQuery"
        << QByteArray(R"({"structuredQuery":{"from":[{"collectionId":")" + QByteArray(1501, 'x') + R"("}]}})") << 400
        << "1500 bytes" << 0;
    QTest::newRow("a read of an id of 1,501 bytes")
        << QByteArray("GET") << "/documents/c/" + QString(1501, 'a') << QByteArray() << 400 << "1500 bytes" << 0;
}

void TstDocumentStore::keepsValuesInRange_data() {
    requestColumns();
    // Takes the coordinates as text and pastes them in as JSON numbers, so they reach the backend
    // exactly as the row gives them.
    auto geo = [](const char *lat, const char *lng) {
        return commitOfOne(
            "e", QByteArray(R"({"g":{"geoPointValue":{"latitude":)") + lat + R"(,"longitude":)" + lng + "}}}");
    };
    auto time = [](const char *t) {
        return commitOfOne("e", QByteArray(R"({"t":{"timestampValue":")") + t + R"("}})");
    };
    commitRow("latitude 1000", geo("1000", "0"), 400, "latitude");
    commitRow("latitude -90.5", geo("-90.5", "0"), 400, "latitude");
    commitRow("longitude 180.5", geo("0", "180.5"), 400, "longitude");
    // The limits themselves are valid: 90 for the latitude and -180 for the longitude.
    commitRow("the poles and the date line", geo("90", "-180"), 200, {}, 1);
    commitRow("an offset of +25:00", time("2024-05-01T10:00:00+25:00"));
    // An offset of 23:60 would be a whole day if added up; it is refused because its minutes go
    // only to 59. The next row has the largest offset accepted here.
    commitRow("an offset of +23:60", time("2024-05-01T10:00:00+23:60"));
    commitRow("an offset of +23:59", time("2024-05-01T10:00:00+23:59"), 200, {}, 1);
    commitRow("the year 0000", time("0000-12-31T23:59:59Z"));
    commitRow("the first instant", time("0001-01-01T00:00:00Z"), 200, {}, 1);
    // The range applies to the instant and not to the date as written: half past midnight at
    // +01:00 is 23:30 of the day before in UTC, which lies in the year 0000.
    commitRow("before the first instant by its offset", time("0001-01-01T00:30:00+01:00"));
    commitRow("the last instant", time("9999-12-31T23:59:59.999999999Z"), 200, {}, 1);
    // The same at the other end: 23:30 at -01:00 is 00:30 of the next day in UTC, in the year
    // 10000.
    commitRow("after the last instant by its offset", time("9999-12-31T23:30:00-01:00"));
    // A time in a condition has to pass the same check as a time in a field. It names "c/d", which
    // exists, so the refusal must come from the time and not from a missing document.
    commitRow("a condition's time with an offset of +25:00",
              R"({"writes":[{"update":{"name":")" + kRoot +
                  R"(/c/d","fields":{}},"currentDocument":{"updateTime":"2024-05-01T10:00:00+25:00"}}]})");
}

ZD_REGISTER_TEST(TstDocumentStore)
#include "tst_document_store.moc"
