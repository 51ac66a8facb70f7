/*
 * Drives the cloud's HTTP server from the outside over loopback and checks what comes back. Some
 * tests run the server inside the test process, either with a few echo routes or as a full test
 * cloud, while others start the built program as a child process and read its port from the line
 * it prints. Requests go through Qt's network classes, or as raw bytes on a TCP socket where they
 * must be malformed, unfinished or pipelined. Tests about ordering hold a store operation inside
 * the access check with a pair of semaphores, look at what other requests do meanwhile, and then
 * release it. Waiting is done by polling a condition with a time limit, so a server that fails to
 * answer ends in a failed check.
 */
#include "cloud/functions/function_host.h"
#include "cloud/http/cloud_server.h"
#include "cloud/http/cloud_thread.h"
#include "cloud/store/document_store.h"
#include "platform/auth/auth_client.h"
#include "platform/auth/id_token_link.h"
#include "platform/docs/collection_reference.h"
#include "platform/docs/document_reference.h"
#include "platform/docs/firestore.h"
#include "platform/docs/model/write_builder.h"
#include "platform/net/tls_trust.h"
#include "support/await_task.h"
#include "support/test_accounts.h"
#include "support/test_certificate.h"
#include "support/test_cloud.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QSemaphore>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QTest>
#include <QtWebSockets/QWebSocket>

#include <algorithm>
#include <atomic>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

namespace {

// The status stays 0 when no HTTP answer arrived, since the reply then carries no status attribute
// and an invalid QVariant converts to 0. A comparison with an expected status therefore fails
// cleanly on a lost connection or a timeout.
struct Answer {
    int status = 0;
    QByteArray body;
};

// Sends one request and waits up to 10 s for the reply to finish. A new manager is made for each
// call, so no connection is carried over from an earlier one. The reply is declared after the
// manager and so is destroyed before it, which keeps the manager from deleting it a second time as
// its parent.
Answer send(const QUrl &url, const QByteArray &method = "GET", const QByteArray &body = {}) {
    QNetworkAccessManager nam;
    QNetworkRequest request(url);
    if (!body.isEmpty()) request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    std::unique_ptr<QNetworkReply> reply(nam.sendCustomRequest(request, method, body));
    testsupport::waitFor([&] { return reply->isFinished(); }, 10000);
    return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
}

// Writes raw bytes to the server and collects what comes back until `done` holds.
QByteArray exchange(quint16 port, const QByteArray &bytes, const std::function<bool(const QByteArray &)> &done) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    // A failed connection gives an empty result, the same as a server that sent nothing, so
    // callers must check for content they expect rather than only for the absence of something.
    if (!testsupport::waitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; })) return {};
    socket.write(bytes);
    QByteArray got;
    // The wait also ends when the server closes the connection. Answers that come with a close are
    // thus returned at once, even if the predicate never holds.
    testsupport::waitFor([&] {
        got += socket.readAll();
        return done(got) || socket.state() != QAbstractSocket::ConnectedState;
    });
    // Picks up bytes that arrived between the last poll and the end of the wait, such as the tail
    // of an answer sent just before a close.
    got += socket.readAll();
    return got;
}

// Builds the options in a single expression so that RoutedServer can pass them to its server in
// the member initializer list.
cloud::CloudOptions optionsWith(const QString &dataDir, const cloud::HttpLimits &limits) {
    cloud::CloudOptions options;
    options.dataDir = dataDir;
    options.http = limits;
    return options;
}

// A raw connection from the test, to see what the server does with what it is sent.
struct RawConnection {
    QTcpSocket socket;
    // Gathers everything received since the connection was made and is not cleared between waits.
    // After one answer, a second waitForHead() returns at once because the earlier head is still
    // in here, so tests that send another request on the same connection must look for its effect
    // elsewhere.
    QByteArray got;
    // A null `from` leaves the choice of source address to the system. The constructor does not
    // report a failed connection; a test that depends on it has to ask connected() or check the
    // answer it gets.
    explicit RawConnection(quint16 port, const QHostAddress &from = {}) {
        if (!from.isNull()) socket.bind(from);
        socket.connectToHost(QHostAddress::LocalHost, port);
        testsupport::waitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; }, 10000);
    }
    bool connected() const { return socket.state() == QAbstractSocket::ConnectedState; }
    // Waits until the answer's head is in or the connection is gone.
    QByteArray waitForHead(int ms = 10000) {
        testsupport::waitFor(
            [&] {
                got += socket.readAll();
                return got.contains("\r\n\r\n") || !connected();
            },
            ms);
        got += socket.readAll();
        return got;
    }
    // Keeps reading while it waits, so an answer sent just before the close ends up in `got` and
    // can still be compared afterwards. Returns false if the connection is still open when the
    // time is up.
    bool waitForClose(int ms = 10000) {
        return testsupport::waitFor(
            [&] {
                got += socket.readAll();
                return !connected();
            },
            ms);
    }
};

// A server with a few routes that show how the router matches.
struct RoutedServer {
    // The order of these members matters: the folder must exist before the server is built from
    // its path, and it is removed only after the server has been destroyed.
    QTemporaryDir data;
    cloud::CloudServer server;
    QList<cloud::HttpResponder> parked;

    explicit RoutedServer(const cloud::HttpLimits &limits = {}) : server(optionsWith(data.path(), limits)) {
        // Sends back what the router handed to the handler, so a test can tell from the answer
        // alone how the path was split, which parts were decoded and what body was assembled.
        auto echo = [](const cloud::HttpRequest &r) {
            return cloud::HttpResponse::json(
                QJsonObject{{"method", QString::fromLatin1(r.method)},
                            {"captures", QJsonArray::fromStringList(r.captures)},
                            {"rest", QString::fromUtf8(r.rest)},
                            {"restSegments", QJsonArray::fromStringList(cloud::HttpRequest::splitPath(r.rest))},
                            {"body", QString::fromUtf8(r.body)},
                            {"q", r.query.queryItemValue("q", QUrl::FullyDecoded)}});
        };
        server.router().add("GET", "/items/{id}", echo);
        server.router().add("POST", "/items/{id}/{sub}", echo);
        // The method "*" accepts any method, which the DELETE and GET rows for this path rely on.
        // The tail after the prefix arrives in `rest` instead of in the captures.
        server.router().add("*", "/files/*", echo);
        server.router().addAsync(
            "GET", "/later/{n}", [this](const cloud::HttpRequest &r, cloud::HttpResponder responder) {
                // Answers after the next request has come in, to show that answers keep request order.
                const QString n = r.captures.value(0);
                // The timer fires after this handler has returned, so the responder and the number
                // are captured by value. The request itself is only a reference and must not be
                // used in the delayed part.
                QTimer::singleShot(
                    50, [responder, n] { responder.send(cloud::HttpResponse::text(QStringLiteral("later ") + n)); });
            });
        server.router().add("GET", "/now", [](const cloud::HttpRequest &) { return cloud::HttpResponse::text("now"); });
        // Answers only when the test lets it: a request the server is busy with.
        server.router().addAsync("GET", "/hold", [this](const cloud::HttpRequest &, cloud::HttpResponder responder) {
            // Keeping the responder leaves the request unanswered and its connection busy. The
            // size of the list tells the test how many such requests have reached the handler.
            parked.push_back(responder);
        });
        // The token is read once, at the upgrade, and put in front of each echoed message, so a
        // reply shows that the upgrade request's headers reached the handler. With the socket as
        // context object, the connection ends together with the socket.
        server.router().addWebSocket("/socket", [](QWebSocket *ws, const cloud::HttpRequest &r) {
            const QString who = r.bearerToken();
            QObject::connect(ws, &QWebSocket::textMessageReceived, ws,
                             [ws, who](const QString &m) { ws->sendTextMessage(who + ":" + m); });
        });
        // Port 0 lets the system pick a free port, so tests do not collide with other programs.
        // url() and server.port() give the port that was really taken.
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    }
    QUrl url(const QString &pathAndQuery) const { return QUrl(server.baseUrl().toString() + pathAndQuery); }
};

// Starts a JSON POST and returns without waiting, unlike send(), so the caller can act while the
// request is pending. The manager stays with the caller and has to live as long as the request is
// under way.
std::unique_ptr<QNetworkReply> postTo(QNetworkAccessManager &nam, const QUrl &url, const QByteArray &body) {
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    return std::unique_ptr<QNetworkReply>(nam.post(request, body));
}

// Two functions on "held/d" for anybody: "writeHeld" creates it, "readHeld" says whether it is
// there. Creating it (by a function or a commit) is held in the access check until the test
// releases it.
struct HeldFunctions {
    testsupport::TestCloud &cloud;
    // `entered` is signalled by the access check when a create has reached it, and `release` is
    // signalled by the test to let that create go on. Waiting on `entered` before sending anything
    // else is what fixes the order of two requests.
    QSemaphore entered, release;
    // Set when the check gave up after 5 s instead of being released. Tests require it to be
    // false, because a server that was blocked the whole time would otherwise answer after the
    // timeout and look correct. It is atomic because the check may run on another thread than the
    // test.
    std::atomic<bool> waitedOut{false};

    explicit HeldFunctions(testsupport::TestCloud &c) : cloud(c) {
        cloud.store().setAccessPolicy(
            [this](const cloud::Caller &, const cloud::AccessRequest &r) -> std::optional<QString> {
                // Only the create is held. Reads of the same path pass the check at once, so when
                // a later read is slow, the reason is its place behind the create and not this
                // policy.
                if (r.path == QLatin1String("held/d") && r.operation == cloud::AccessRequest::Operation::Create) {
                    entered.release();
                    if (!release.tryAcquire(1, 5000)) waitedOut = true;
                }
                // An empty optional lets the access go ahead; the tests expect status 200 for
                // requests that pass through here.
                return std::nullopt;
            });
        cloud::FunctionRegistry &registry = cloud.server().part<cloud::FunctionHost>()->registry();
        // The write goes through the store's commit with the caller of the function, so it meets
        // the same access check as a commit sent as a document request and is held there in the
        // same way.
        registry.add(
            "writeHeld",
            [](const cloud::FunctionCall &call) -> QVariant {
                call.context->store->commit(call.caller, {docs::WriteBuilder::set("held/d", QVariantMap{})});
                return true;
            },
            cloud::FunctionAccess::Public);
        // Registered as ReadsOnly, in contrast to the writer above. The answer holds "found":false
        // when the document is absent, so a read that overtook the write would still succeed and
        // only its content would give it away.
        registry.add(
            "readHeld",
            [](const cloud::FunctionCall &call) -> QVariant {
                return QVariantMap{{"found", call.context->store->get(call.caller, "held/d").has_value()}};
            },
            cloud::FunctionAccess::Public, cloud::FunctionEffect::ReadsOnly);
    }
    QUrl functionUrl(const QString &name) const {
        return QUrl(cloud.baseUrl().toString() + "/" + cloud.projectId() + "/europe-west3/" + name);
    }
    // "function:NAME" or "documents:ACTION".
    QUrl url(const QString &target) const {
        // The prefix "function:" is 9 characters long, so "function:readHeld" becomes "readHeld".
        // Any other target is appended whole to the database path, for example
        // "documents:runQuery".
        if (target.startsWith("function:")) return functionUrl(target.mid(9));
        return QUrl(cloud.baseUrl().toString() + "/v1/projects/" + cloud.projectId() + "/databases/(default)/" +
                    target);
    }
};

}  // namespace

// Each test builds its own server or starts its own process, so they share no stored data and do
// not depend on their order. A slot whose name ends in _data supplies the rows for the slot of the
// same name, which then runs once per row. The one thing that outlasts a test is the raised
// descriptor limit in fewDescriptorsAndManyConnections().
class TstCloudServer : public QObject {
    Q_OBJECT
private slots:
    void routesByMethodAndPattern_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("captures");  // joined with "|"
        QTest::addColumn<QString>("rest");
        QTest::newRow("health") << "GET"
                                << "/healthz" << 200 << ""
                                << "";
        QTest::newRow("capture decoded") << "GET"
                                         << "/items/a%20b" << 200 << "a b"
                                         << "";
        // The path is split before it is decoded. "/items/a%2Fb" therefore has two segments and
        // gives the single capture "a/b"; decoding first would produce three segments and miss
        // this route.
        QTest::newRow("encoded slash stays in its segment") << "GET"
                                                            << "/items/a%2Fb" << 200 << "a/b"
                                                            << "";
        QTest::newRow("two captures") << "POST"
                                      << "/items/x/y" << 200 << "x|y"
                                      << "";
        // The tail is handed over undecoded, so a handler can still tell a separator from an
        // encoded slash: in "a/b%2Fc" only the first slash divides segments.
        QTest::newRow("rest kept encoded") << "DELETE"
                                           << "/files/a/b%2Fc" << 200 << ""
                                           << "a/b%2Fc";
        QTest::newRow("empty rest") << "GET"
                                    << "/files/" << 200 << ""
                                    << "";
        // The slash after the prefix belongs to the pattern: "/files/" matches with an empty tail,
        // while "/files" matches nothing and gives 404.
        QTest::newRow("prefix alone is not the rest") << "GET"
                                                      << "/files" << 404 << ""
                                                      << "";
        QTest::newRow("too many segments") << "GET"
                                           << "/items/a/b/c" << 404 << ""
                                           << "";
        // A capture needs at least one character, so the empty segment after the slash does not
        // count as an id.
        QTest::newRow("empty capture") << "GET"
                                       << "/items/" << 404 << ""
                                       << "";
        // Here the path matches a route but the method does not, which gives 405. A path that
        // matches no pattern at all gives 404 whatever its method.
        QTest::newRow("other method") << "PUT"
                                      << "/items/a" << 405 << ""
                                      << "";
        QTest::newRow("unknown") << "GET"
                                 << "/no/such/thing" << 404 << ""
                                 << "";
        QTest::newRow("root") << "GET"
                              << "/" << 404 << ""
                              << "";
    }
    void routesByMethodAndPattern() {
        QFETCH(QString, method);
        QFETCH(QString, target);
        QFETCH(int, status);
        QFETCH(QString, captures);
        QFETCH(QString, rest);
        RoutedServer s;
        const Answer a = send(s.url(target), method.toLatin1());
        QCOMPARE(a.status, status);
        const QJsonObject o = QJsonDocument::fromJson(a.body).object();
        // "/healthz" is the server's own route and does not echo the request, so its row checks
        // the status alone.
        if (status == 200 && target != "/healthz") {
            QCOMPARE(o["method"].toString(), method);
            QStringList got;
            for (const auto &v : o["captures"].toArray()) got << v.toString();
            QCOMPARE(got.join('|'), captures);
            QCOMPARE(o["rest"].toString(), rest);
        } else if (status >= 400) {
            // Errors use the public error shape.
            QCOMPARE(o["error"].toObject()["code"].toInt(), status);
            QVERIFY(!o["error"].toObject()["message"].toString().isEmpty());
        }
    }

    void bodiesQueriesAndKeepAlive() {
        RoutedServer s;
        // Two pipelined requests on one connection: a chunked body, then a Content-Length body.
        const QByteArray bytes =
            "POST /items/a/b?q=x%20y HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n"
            "5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n"
            "POST /items/c/d HTTP/1.1\r\nHost: h\r\nContent-Length: 3\r\nExpect: 100-continue\r\n\r\nabc";
        // The chunks of 5 and 6 bytes join to "hello world". The second request can be read only
        // if the first body ended exactly at its zero chunk, so two 200 answers also prove that
        // boundary. An interim 100 answer to the Expect header does not disturb the count, as only
        // status 200 is counted.
        const QByteArray got =
            exchange(s.server.port(), bytes, [](const QByteArray &g) { return g.count("HTTP/1.1 200") == 2; });
        QCOMPARE(got.count("HTTP/1.1 200"), 2);
        QVERIFY2(got.contains(R"("body":"hello world")"), got.constData());
        QVERIFY2(got.contains(R"("q":"x y")"), got.constData());
        QVERIFY2(got.contains(R"("body":"abc")"), got.constData());
        QVERIFY(got.toLower().contains("connection: keep-alive"));
    }

    void answersKeepRequestOrder() {
        RoutedServer s;
        const QByteArray got =
            exchange(s.server.port(), "GET /later/1 HTTP/1.1\r\nHost: h\r\n\r\nGET /now HTTP/1.1\r\nHost: h\r\n\r\n",
                     [](const QByteArray &g) { return g.contains("now") && g.contains("later 1"); });
        // This check must come first: indexOf() gives -1 for missing text, and -1 would pass the
        // "comes earlier" comparison below.
        QVERIFY(got.indexOf("later 1") >= 0);
        // The answer to "/now" is ready at once, while the first one takes 50 ms, so it has to be
        // held back until the first has been written. Searching for the blank line plus "now"
        // finds the body itself.
        QVERIFY2(got.indexOf("later 1") < got.indexOf("\r\n\r\nnow"), got.constData());
    }

    void refusesMalformedRequests_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("status");
        QTest::newRow("request line") << QByteArray("GARBAGE\r\n\r\n") << 400;
        QTest::newRow("version") << QByteArray("GET / HTTP/2.0\r\n\r\n") << 505;
        QTest::newRow("length") << QByteArray("POST /items/a/b HTTP/1.1\r\nContent-Length: x\r\n\r\n") << 400;
        // The two headers state the end of the body in different ways, so the request is refused
        // instead of one of them being preferred.
        QTest::newRow("length and chunked")
            << QByteArray("POST /items/a/b HTTP/1.1\r\nContent-Length: 1\r\nTransfer-Encoding: chunked\r\n\r\n") << 400;
        QTest::newRow("chunk size") << QByteArray(
                                           "POST /items/a/b HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n")
                                    << 400;
        // The announced number alone is enough for the refusal; no byte of the body is sent in
        // this row.
        QTest::newRow("body too large") << QByteArray(
                                               "POST /items/a/b HTTP/1.1\r\nContent-Length: 999999999999\r\n\r\n")
                                        << 413;
        // The head is 70 KiB long and has no closing blank line, so the limit has to apply while
        // the head is still coming in and not after it is complete.
        QTest::newRow("header too large")
            << (QByteArray("GET /now HTTP/1.1\r\nX: ") + QByteArray(70 * 1024, 'a')) << 431;
    }
    void refusesMalformedRequests() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, status);
        RoutedServer s;
        // Waits for a blank line followed by "{", the start of the JSON error body, so the whole
        // head is in before its status and headers are checked.
        const QByteArray got =
            exchange(s.server.port(), bytes, [](const QByteArray &g) { return g.contains("\r\n\r\n{"); });
        QVERIFY2(got.startsWith("HTTP/1.1 " + QByteArray::number(status)), got.left(200).constData());
        // After a request that could not be parsed, the server cannot tell where the next one
        // would begin, so the connection must not be kept for more.
        QVERIFY(got.toLower().contains("connection: close"));
    }

    // Clients that say nothing, stop halfway or go quiet lose their connection (before, 3,000
    // idle connections were all still held after 75 s).
    void slowAndSilentClientsAreClosed_data() {
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<bool>("readAnswerFirst");
        QTest::addColumn<QByteArray>("answer");  // how what comes back begins ("" = nothing)
        QTest::newRow("silent after connecting") << QByteArray() << false << QByteArray();
        QTest::newRow("a head never finished")
            << QByteArray("GET /now HTTP/1.1\r\nHost: h\r\n") << false << QByteArray("HTTP/1.1 408");
        // Here nothing is wrong with the request. The connection is closed for its silence
        // afterwards, and what was received still begins with the 200 answer.
        QTest::newRow("idle after an answer")
            << QByteArray("GET /now HTTP/1.1\r\nHost: h\r\n\r\n") << true << QByteArray("HTTP/1.1 200");
        QTest::newRow("a body that stalls")
            << QByteArray("POST /items/a/b HTTP/1.1\r\nHost: h\r\nContent-Length: 100\r\n\r\n0123456789") << false
            << QByteArray("HTTP/1.1 408");
        // The chunk announces 5 bytes and only 3 arrive, so this covers a stall inside a chunk,
        // next to the row above where 10 of 100 announced bytes came.
        QTest::newRow("a chunked body that stalls")
            << QByteArray("POST /items/a/b HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhel") << false
            << QByteArray("HTTP/1.1 408");
    }
    void slowAndSilentClientsAreClosed() {
        QFETCH(QByteArray, sent);
        QFETCH(bool, readAnswerFirst);
        QFETCH(QByteArray, answer);
        // The limits are cut to fractions of a second so that each row ends well within the 10 s
        // that waitForClose() allows.
        cloud::HttpLimits limits;
        limits.headerTimeoutMs = 400;
        limits.idleTimeoutMs = 600;
        limits.bodyStallMs = 400;
        RoutedServer s(limits);
        RawConnection c(s.server.port());
        QVERIFY(c.connected());
        c.socket.write(sent);
        if (readAnswerFirst) QVERIFY(c.waitForHead().startsWith(answer));
        QVERIFY2(c.waitForClose(), c.got.constData());
        QVERIFY2(c.got.startsWith(answer), c.got.constData());
        // A closed connection must also leave the server's count, since that count is what the
        // connection caps are measured against.
        QCOMPARE(s.server.http().connectionCount(), 0);
    }

    // Per client address and in total: past the cap the connection that has waited longest for
    // a request makes room; when every one is busy, the newcomer is told 503.
    void connectionsAreCapped() {
        cloud::HttpLimits limits;
        limits.maxConnectionsPerAddress = 6;
        RoutedServer s(limits);
        std::vector<std::unique_ptr<RawConnection>> idle;
        for (int n = 0; n < 6; ++n) idle.push_back(std::make_unique<RawConnection>(s.server.port()));
        // A client counts as connected once the system has finished the handshake, which can be
        // before the server has accepted it. Waiting for the count makes sure that all six are
        // known to the server before the seventh arrives.
        QVERIFY(testsupport::waitFor([&] { return s.server.http().connectionCount() == 6; }));
        RawConnection asking(s.server.port());
        asking.socket.write("GET /healthz HTTP/1.1\r\nHost: h\r\n\r\n");
        QVERIFY2(asking.waitForHead().startsWith("HTTP/1.1 200"), asking.got.constData());
        QVERIFY(idle.front()->waitForClose());  // the oldest idle one made room
        // Six idle connections filled the cap, the seventh displaced the oldest, and so the count
        // is again 6: five idle ones and `asking`.
        QCOMPARE(s.server.http().connectionCount(), 6);

        // Now every connection is busy with a request.
        idle.clear();
        std::vector<std::unique_ptr<RawConnection>> busy;
        // The server has to notice that the five idle connections are gone before new ones are
        // opened. Only `asking` is left, so five more bring the count to the cap without
        // displacing anything.
        QVERIFY(testsupport::waitFor([&] { return s.server.http().connectionCount() == 1; }));
        for (int n = 0; n < 5; ++n) {
            busy.push_back(std::make_unique<RawConnection>(s.server.port()));
            busy.back()->socket.write("GET /hold HTTP/1.1\r\nHost: h\r\n\r\n");
        }
        asking.socket.write("GET /hold HTTP/1.1\r\nHost: h\r\n\r\n");
        // Five new connections and the second request on `asking` make six held requests. Until
        // all of them have reached the handler, some connection could still count as waiting for a
        // request and make room for the newcomer, and the 503 below would not come.
        QVERIFY(testsupport::waitFor([&] { return s.parked.size() == 6; }));
        RawConnection late(s.server.port());
        QVERIFY2(late.waitForHead().startsWith("HTTP/1.1 503"), late.got.constData());
        for (const auto &responder : std::as_const(s.parked)) responder.send(cloud::HttpResponse::text("done"));
        for (auto &c : busy) QVERIFY(c->waitForHead().startsWith("HTTP/1.1 200"));
    }

    // A request's route and token are judged from its head: refusals come at once, before any
    // of the body they announce (before, 12 anonymous 60 MiB bodies were read whole first).
    void bodiesAreJudgedByTheirHead_data() {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QByteArray>("status");
        const QByteArray commit =
            "POST /v1/projects/zentavo-local/databases/(default)/documents:commit HTTP/1.1\r\nHost: h\r\n";
        // 62914560 is 60 x 1024 x 1024. Without a token the size decides and the answer is 413.
        // The next row announces the same size with a token that is refused and gets 401, so the
        // token is judged before the size.
        QTest::newRow("an anonymous commit of 60 MiB") << commit + "Content-Length: 62914560\r\n\r\n"
                                                       << QByteArray("413");
        QTest::newRow("a refused token with 60 MiB")
            << commit + "Authorization: Bearer forged\r\nContent-Length: 62914560\r\n\r\n"
            << QByteArray("401");
        // 10485761 is 10 MiB plus one byte, the smallest size over the limit for a signed-in
        // commit. The word TOKEN is replaced by a real token when the row runs, since no server
        // exists yet while the rows are built.
        QTest::newRow("a signed-in commit over 10 MiB")
            << commit + "Authorization: Bearer TOKEN\r\nContent-Length: 10485761\r\n\r\n"
            << QByteArray("413");
        QTest::newRow("no such address, 60 MiB")
            << QByteArray("POST /nowhere HTTP/1.1\r\nHost: h\r\nContent-Length: 62914560\r\n\r\n") << QByteArray("404");
        QTest::newRow("a sign-in of 1 MiB")
            << QByteArray(
                   "POST /identitytoolkit.googleapis.com/v1/accounts:signInWithPassword HTTP/1.1\r\nHost: h\r\nContent-Length: 1048576\r\n\r\n")
            << QByteArray("413");
        QTest::newRow("a presign without sign-in")
            << QByteArray(
                   "POST /worker/presign/employee-profile-put HTTP/1.1\r\nHost: h\r\nContent-Length: 1048576\r\n\r\n")
            << QByteArray("401");
        QTest::newRow("an upload to a forged address")
            << QByteArray(
                   "PUT /worker/upload?key=business_x/b/logo/1.png&type=image%2Fpng&expires=9999999999&signature=aa HTTP/1.1\r\n"
                   "Host: h\r\nContent-Type: image/png\r\nContent-Length: 10485760\r\n\r\n")
            << QByteArray("403");
        // The second chunk announces the largest signed 64-bit number. Added to the 5 bytes
        // already received it would overflow, so the limit has to be compared in a way that does
        // not depend on that sum.
        QTest::newRow("a small chunk, then one of 2^63-1 bytes")
            << commit + "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n7fffffffffffffff\r\n"
            << QByteArray("413");
    }
    void bodiesAreJudgedByTheirHead() {
        QFETCH(QByteArray, head);
        QFETCH(QByteArray, status);
        testsupport::TestCloud cloud(testsupport::TestCloud::Access::Rules);
        if (head.contains("TOKEN")) {
            testsupport::createAccount(cloud.server(), "a@test.ba", "lozinka-123");
            auto client = testsupport::signedInClient(cloud.baseUrl(), "a@test.ba", "lozinka-123");
            head.replace("TOKEN", testsupport::await(client->getIdToken()).toUtf8());
        }
        RawConnection c(cloud.baseUrl().port());
        c.socket.write(head);
        // Except for five bytes in the chunked row, no body is sent, and none follows later. A
        // server that waited for the body before judging would leave this wait without an answer.
        QVERIFY2(c.waitForHead().startsWith("HTTP/1.1 " + status), c.got.left(300).constData());
        QCOMPARE(cloud.store().documentCount(), 0);
    }

    // The probe: a hundred unfinished 10 MiB commits of one unverified sign-up took the server
    // from 20 MB to 1.8 GB. Bodies are counted from their announced size until answered, per
    // account (less for an address nobody verified) and in all; past a bound the request is
    // answered 503 with Retry-After at once, before its body is read, and others go on.
    void unfinishedBodiesAreBounded() {
        constexpr qint64 MiB = 1024 * 1024;
        testsupport::TestCloud cloud(testsupport::TestCloud::Access::Rules, [](cloud::CloudOptions &o) {
            // In the order the checks below bear out: 24 MiB for all bodies together, 16 MiB for
            // one account, 4 MiB for one unverified account and 6 MiB for the unverified ones
            // together.
            o.http.bodies = {24 * MiB, 16 * MiB, 4 * MiB, 6 * MiB};
        });
        auto tokenOf = [&](const QString &email, bool verified) {
            testsupport::createAccount(cloud.server(), email, "lozinka-123", verified);
            auto client = testsupport::signedInClient(cloud.baseUrl(), email, "lozinka-123");
            return testsupport::await(client->getIdToken()).toUtf8();
        };
        const QByteArray fresh = tokenOf("fresh@test.ba", false);
        const QByteArray other = tokenOf("other@test.ba", false);
        const QByteArray known = tokenOf("known@test.ba", true);
        std::vector<std::unique_ptr<RawConnection>> open;
        // A commit's head announcing `bytes`, and the first KiB of its body.
        auto start = [&](const QByteArray &token, qint64 bytes) {
            auto c = std::make_unique<RawConnection>(cloud.baseUrl().port());
            // Only 1 KiB is written whatever size is announced, so larger bodies stay unfinished
            // and keep their share of the bounds for as long as the connection is open.
            c->socket.write(
                "POST /v1/projects/zentavo-local/databases/(default)/documents:commit HTTP/1.1\r\n"
                "Host: h\r\nAuthorization: Bearer " +
                token + "\r\nContent-Length: " + QByteArray::number(bytes) + "\r\n\r\n" + QByteArray(1024, ' '));
            open.push_back(std::move(c));
            // The pointer stays valid when the vector grows, because growing moves only the owning
            // pointers and not the connections they point to.
            return open.back().get();
        };
        auto held = [&] { return cloud.server().http().heldBodyBytes(); };
        auto refusedAtOnce = [&](RawConnection *c) {
            const QByteArray head = c->waitForHead();
            return head.startsWith("HTTP/1.1 503") && head.toLower().contains("\r\nretry-after: ");
        };

        start(fresh, 4 * MiB);
        // The count reaches the full 4 MiB although only 1 KiB was sent. The wait is needed
        // because requests on different connections could otherwise be seen in another order than
        // they were started.
        QVERIFY(testsupport::waitFor([&] { return held() == 4 * MiB; }, 10000));
        // The account is at its own 4 MiB, so even 1 KiB more is refused. On the next line the
        // other account is under its own bound with 3 MiB, but 4 + 3 exceeds the 6 MiB that the
        // unverified accounts share.
        QVERIFY2(refusedAtOnce(start(fresh, 1024)), open.back()->got.left(300).constData());
        QVERIFY2(refusedAtOnce(start(other, 3 * MiB)), open.back()->got.left(300).constData());
        RawConnection *small = start(other, 2 * MiB);  // the unverified ones' 6 MiB, together
        QVERIFY(testsupport::waitFor([&] { return held() == 6 * MiB; }, 10000));
        // An accepted but unfinished request shows as an open connection with no answer yet; a
        // refusal would have put a 503 in here.
        QVERIFY(small->connected() && small->got.isEmpty());

        start(known, 8 * MiB);
        start(known, 8 * MiB);
        QVERIFY(testsupport::waitFor([&] { return held() == 22 * MiB; }, 10000));
        // At this point 22 MiB are held, and 1 KiB more would still fit in the total of 24 MiB.
        // The refusal can therefore only come from the account's own bound, which its two 8 MiB
        // bodies have used up.
        QVERIFY2(refusedAtOnce(start(known, 1024)), open.back()->got.left(300).constData());  // its 16 MiB

        // Another desk's small commit still goes through.
        docs::Firestore desk(cloud.baseUrl(), cloud.projectId());
        desk.setIdToken(QString::fromUtf8(tokenOf("desk@test.ba", true)));
        // The small body fits in the 2 MiB that are left in total and is counted against an
        // account that holds nothing else. It is given back once answered, so it does not appear
        // in the sums below.
        testsupport::await(desk.doc("owners/desk@test.ba").set({{"defaultLanguage", "bs"}}, docs::SetOptions{true}));
        QCOMPARE(cloud.read("owners/desk@test.ba")->fields.value("defaultLanguage"), QVariant("bs"));

        // What a client stops sending is given back when its connection goes.
        open.front()->socket.abort();
        // The first connection held 4 MiB, so 22 - 4 leaves 18. Refused requests are in the list
        // too, but they hold nothing, which is why dropping the rest brings the count to 0.
        QVERIFY(testsupport::waitFor([&] { return held() == 18 * MiB; }, 10000));
        open.clear();
        QVERIFY(testsupport::waitFor([&] { return held() == 0; }, 10000));
    }

    // A chunk announced past the limit is refused while the client goes on sending: the refusal
    // must still reach it (before, the connection was closed with input unread and so reset).
    void anOverLargeChunkIsAnsweredWhileTheClientKeepsSending() {
        testsupport::TestCloud cloud(testsupport::TestCloud::Access::Rules);
        RawConnection c(cloud.baseUrl().port());
        c.socket.write(
            "POST /v1/projects/zentavo-local/databases/(default)/documents:commit HTTP/1.1\r\nHost: h\r\n"
            "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n4000000000000000\r\n");
        const QByteArray block(64 * 1024, 'x');
        // Up to 8 MiB more, as long as the connection takes it, reading what comes back meanwhile.
        for (int n = 0; n < 128 && c.connected() && !c.got.contains("\r\n\r\n"); ++n) {
            c.socket.write(block);
            // Waits until fewer than 256 KiB are queued on the client's side, so the blocks really
            // go out to the server instead of piling up in the socket's own buffer. The loop stops
            // as soon as an answer's head has arrived.
            testsupport::waitFor([&] { return c.socket.bytesToWrite() < 256 * 1024 || !c.connected(); }, 2000);
            c.got += c.socket.readAll();
        }
        QVERIFY2(c.waitForHead().startsWith("HTTP/1.1 413"), c.got.left(300).constData());
        QCOMPARE(cloud.store().documentCount(), 0);
    }

    // A document request the store is busy with (held here inside the access check) keeps
    // nobody else waiting for the server.
    void documentRequestsLeaveTheServerFree_data() {
        QTest::addColumn<QByteArray>("action");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("query") << QByteArray("runQuery")
                               << QByteArray(R"({"structuredQuery":{"from":[{"collectionId":"held"}]}})");
        QTest::newRow("commit")
            << QByteArray("commit")
            << QByteArray(
                   R"({"writes":[{"update":{"name":"projects/zentavo-local/databases/(default)/documents/held/d",)"
                   R"("fields":{"n":{"integerValue":"1"}}}}]})");
    }
    void documentRequestsLeaveTheServerFree() {
        QFETCH(QByteArray, action);
        QFETCH(QByteArray, body);
        testsupport::TestCloud cloud;
        QSemaphore entered, release;
        std::atomic<bool> waitedOut{false};
        cloud.store().setAccessPolicy(
            [&](const cloud::Caller &, const cloud::AccessRequest &r) -> std::optional<QString> {
                // Matching by prefix covers both rows: the commit names the document "held/d",
                // while the query names only the collection.
                if (r.path.startsWith(QLatin1String("held"))) {
                    entered.release();
                    if (!release.tryAcquire(1, 5000)) waitedOut = true;
                }
                return std::nullopt;
            });
        QNetworkAccessManager nam;
        QNetworkRequest request(QUrl(cloud.baseUrl().toString() + "/v1/projects/" + cloud.projectId() +
                                     "/databases/(default)/documents:" + action));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        std::unique_ptr<QNetworkReply> reply(nam.post(request, body));
        // Polls instead of blocking on the semaphore, because this thread also has to run the
        // event loop that sends the request. Once it succeeds, the request is known to be inside
        // the access check.
        QVERIFY(testsupport::waitFor([&] { return entered.tryAcquire(); }, 10000));
        const Answer health = send(QUrl(cloud.baseUrl().toString() + "/healthz"));
        // Released before the checks, because a failed check leaves the test at once and would
        // otherwise abandon the request in its wait.
        release.release();
        QCOMPARE(health.status, 200);
        // This is the check that proves the point. A blocked server would go on after the hold's 5
        // s and still answer within the 10 s that send() allows, so the status 200 alone would not
        // show the difference.
        QVERIFY(!waitedOut);
        QVERIFY(testsupport::waitFor([&] { return reply->isFinished(); }, 10000));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    }

    // Requests sent one after another on different connections take effect in that order, as on
    // one thread: a query that came after a commit waits for it and sees what it wrote.
    void requestsTakeEffectInTheOrderTheyCame() {
        testsupport::TestCloud cloud;
        QSemaphore entered, release;
        std::atomic<bool> waitedOut{false};
        cloud.store().setAccessPolicy(
            [&](const cloud::Caller &, const cloud::AccessRequest &r) -> std::optional<QString> {
                if (r.path == QLatin1String("held/d") && r.operation == cloud::AccessRequest::Operation::Create) {
                    entered.release();
                    if (!release.tryAcquire(1, 5000)) waitedOut = true;
                }
                return std::nullopt;
            });
        const QString documents =
            cloud.baseUrl().toString() + "/v1/projects/" + cloud.projectId() + "/databases/(default)/documents";
        auto post = [&](QNetworkAccessManager &nam, const QString &action, const QByteArray &body) {
            QNetworkRequest request(QUrl(documents + ":" + action));
            request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
            return std::unique_ptr<QNetworkReply>(nam.post(request, body));
        };
        QNetworkAccessManager first, second;
        auto commit = post(
            first, "commit",
            R"({"writes":[{"update":{"name":"projects/zentavo-local/databases/(default)/documents/held/d","fields":{}}}]})");
        // The query may be sent only once the commit is inside the access check; before that, the
        // order in which the server saw the two would be open.
        QVERIFY(testsupport::waitFor([&] { return entered.tryAcquire(); }, 10000));
        auto query = post(second, "runQuery", R"({"structuredQuery":{"from":[{"collectionId":"held"}]}})");
        // The query must still be unanswered after 300 ms. It is not held by the policy itself,
        // which stops only creates, so what delays it is the unfinished commit before it.
        QVERIFY(!testsupport::waitFor([&] { return query->isFinished(); }, 300));
        release.release();
        QVERIFY(testsupport::waitFor([&] { return commit->isFinished() && query->isFinished(); }, 10000));
        QVERIFY(!waitedOut);
        QCOMPARE(commit->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        const QJsonArray rows = QJsonDocument::fromJson(query->readAll()).array();
        // One row shows that the query ran after the commit had taken effect. Run too early it
        // would also have succeeded, but without this document.
        QCOMPARE(rows.size(), 1);
        QVERIFY(rows.at(0).toObject()["document"].toObject()["name"].toString().endsWith("/held/d"));
    }

    // A server function whose commit is held in the access check keeps nobody else waiting for
    // the server either.
    void functionCallsLeaveTheServerFree() {
        testsupport::TestCloud cloud;
        HeldFunctions held(cloud);
        QNetworkAccessManager nam;
        std::unique_ptr<QNetworkReply> reply(postTo(nam, held.functionUrl("writeHeld"), R"({"data":{}})"));
        QVERIFY(testsupport::waitFor([&] { return held.entered.tryAcquire(); }, 10000));
        const Answer health = send(QUrl(cloud.baseUrl().toString() + "/healthz"));
        // Comes after the health request and before the checks: the answer must have been obtained
        // during the hold, and a failed check must not leave the function waiting.
        held.release.release();
        QCOMPARE(health.status, 200);
        QVERIFY(!held.waitedOut);
        QVERIFY(testsupport::waitFor([&] { return reply->isFinished(); }, 10000));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    }

    // Functions and document requests share one line: whichever writes first, what comes after
    // it waits for it and sees what it wrote.
    void functionsAndDocumentsTakeEffectInOrder_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QByteArray>("firstBody");
        QTest::addColumn<QString>("then");
        QTest::addColumn<QByteArray>("thenBody");
        QTest::addColumn<QByteArray>("seen");
        const QByteArray commit =
            R"({"writes":[{"update":{"name":"projects/zentavo-local/databases/(default)/documents/held/d","fields":{}}}]})";
        const QByteArray query = R"({"structuredQuery":{"from":[{"collectionId":"held"}]}})";
        // The expected text includes the quote that closes the document's name, so it matches only
        // a name that ends in "held/d".
        QTest::newRow("a query after a function's write")
            << "function:writeHeld" << QByteArray(R"({"data":{}})") << "documents:runQuery" << query
            << QByteArray("/documents/held/d\"");
        QTest::newRow("a function's read after a commit")
            << "documents:commit" << commit << "function:readHeld" << QByteArray(R"({"data":{}})")
            << QByteArray(R"("found":true)");
        QTest::newRow("a function's read after a function's write")
            << "function:writeHeld" << QByteArray(R"({"data":{}})") << "function:readHeld"
            << QByteArray(R"({"data":{}})") << QByteArray(R"("found":true)");
    }
    void functionsAndDocumentsTakeEffectInOrder() {
        QFETCH(QString, first);
        QFETCH(QByteArray, firstBody);
        QFETCH(QString, then);
        QFETCH(QByteArray, thenBody);
        QFETCH(QByteArray, seen);
        testsupport::TestCloud cloud;
        HeldFunctions held(cloud);
        QNetworkAccessManager one, two;
        std::unique_ptr<QNetworkReply> earlier(postTo(one, held.url(first), firstBody));
        QVERIFY(testsupport::waitFor([&] { return held.entered.tryAcquire(); }, 10000));
        // Uses a second manager and starts only after the first write is known to be in the access
        // check. From here the steps are the same for all rows: no answer within 300 ms, then the
        // release, then both finish and the later one shows the write.
        std::unique_ptr<QNetworkReply> later(postTo(two, held.url(then), thenBody));
        QVERIFY(!testsupport::waitFor([&] { return later->isFinished(); }, 300));
        held.release.release();
        QVERIFY(testsupport::waitFor([&] { return earlier->isFinished() && later->isFinished(); }, 10000));
        QVERIFY(!held.waitedOut);
        QCOMPARE(earlier->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        QCOMPARE(later->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        const QByteArray answer = later->readAll();
        QVERIFY2(answer.contains(seen), answer.constData());
    }

    void upgradesToWebSocket() {
        RoutedServer s;
        QWebSocket ws;
        QNetworkRequest request(QUrl(QStringLiteral("ws://127.0.0.1:%1/socket").arg(s.server.port())));
        request.setRawHeader("Authorization", "Bearer token-1");
        QString reply;
        // Both handlers are connected before open(), so neither the connected signal nor the reply
        // can be missed. The message goes out only once the upgrade is complete.
        connect(&ws, &QWebSocket::textMessageReceived, this, [&](const QString &m) { reply = m; });
        connect(&ws, &QWebSocket::connected, this, [&] { ws.sendTextMessage("hi"); });
        ws.open(request);
        QVERIFY(testsupport::waitFor([&] { return !reply.isEmpty(); }));
        QCOMPARE(reply, QStringLiteral("token-1:hi"));
        // Plain requests still work beside the socket.
        QCOMPARE(send(s.url("/now")).body, QByteArray("now"));
    }

    void runsOnItsOwnThread() {
        QTemporaryDir data;
        cloud::CloudThread backend({data.path()});
        QString error;
        QVERIFY2(backend.start(QHostAddress::LocalHost, 0, &error), qPrintable(error));
        QThread *serverThread = nullptr;
        // The thread is read on the next line, so this relies on runOnThread() returning only
        // after the function has run on the server's thread.
        backend.runOnThread([&](cloud::CloudServer &server) { serverThread = server.thread(); });
        QVERIFY(serverThread && serverThread != QThread::currentThread());
        QCOMPARE(send(QUrl(backend.baseUrl().toString() + "/healthz")).status, 200);
        backend.stop();
        QVERIFY(!backend.isRunning());
    }

    void programServesUntilStopped() {
        QTemporaryDir data;
        QProcess cloudProcess;
        cloudProcess.start(QStringLiteral(ZD_CLOUD_BINARY),
                           {"serve", "--port", "0", "--data", data.path(), "--time-zone", "Europe/Sarajevo"});
        QVERIFY(cloudProcess.waitForStarted(10000));
        QString line;
        QVERIFY(testsupport::waitFor(
            [&] {
                // A line is read only when it is complete, so the pattern below is not tried on
                // half of the address.
                if (cloudProcess.canReadLine()) line = QString::fromUtf8(cloudProcess.readLine()).trimmed();
                return !line.isEmpty();
            },
            10000));
        const auto m = QRegularExpression(R"(^listening on (http://127\.0\.0\.1:\d+)$)").match(line);
        QVERIFY2(m.hasMatch(), qPrintable(line));
        QCOMPARE(send(QUrl(m.captured(1) + "/healthz")).status, 200);
        // On Unix this sends SIGTERM. The checks below want a normal exit with code 0, which means
        // the program handles the signal and ends by itself instead of being killed by it.
        cloudProcess.terminate();
        QVERIFY(cloudProcess.waitForFinished(10000));
        QCOMPARE(cloudProcess.exitStatus(), QProcess::NormalExit);
        QCOMPARE(cloudProcess.exitCode(), 0);
    }

    // The backend's local time is its own setting; a zone the time-zone database does not know
    // stops it before it serves anything.
    void unknownTimeZoneIsRefused() {
        QTemporaryDir data;
        QProcess p;
        p.start(QStringLiteral(ZD_CLOUD_BINARY),
                {"serve", "--port", "0", "--data", data.path(), "--time-zone", "Nowhere/Atlantis"});
        // A program that went on to serve would not end by itself, so running into this time limit
        // is already a failure.
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), 2);
        QVERIFY(QString::fromUtf8(p.readAllStandardError()).contains("Unknown time zone: Nowhere/Atlantis"));
    }

    // With few descriptors and more connections pressing than it may hold, the server closes the
    // ones that wait longest and goes on answering (before, it stopped accepting for good, or spun).
    void fewDescriptorsAndManyConnections() {
#ifdef Q_OS_UNIX
        rlimit own{};
        QVERIFY(getrlimit(RLIMIT_NOFILE, &own) == 0);
        // The test process needs more than 400 descriptors for its own sockets, so its soft limit
        // is raised to 1024 or to the hard limit if that is lower. With a soft limit of 256 and a
        // hard one of 4096 it becomes 1024. The child inherits this and then lowers its own limit
        // again.
        if (own.rlim_cur < 1024 && own.rlim_cur < own.rlim_max) {
            own.rlim_cur = std::min<rlim_t>(own.rlim_max, 1024);
            setrlimit(RLIMIT_NOFILE, &own);
        }
        QTemporaryDir data;
        QProcess server;
        // The arguments after the script become $0 and $1, so paths with spaces need no quoting of
        // their own. With exec the server takes the shell's place and keeps its process id, so
        // terminate() and state() apply to the server and not to a shell around it.
        server.start("/bin/sh", {"-c", "ulimit -n 256 && exec \"$0\" serve --port 0 --data \"$1\"",
                                 QStringLiteral(ZD_CLOUD_BINARY), data.path()});
        QString line;
        QVERIFY(testsupport::waitFor(
            [&] {
                if (server.canReadLine()) line = QString::fromUtf8(server.readLine()).trimmed();
                // Also stops when the program has ended, so a failed start is reported at once by
                // the pattern check instead of after 20 s.
                return !line.isEmpty() || server.state() == QProcess::NotRunning;
            },
            20000));
        const auto m = QRegularExpression(R"(^listening on http://127\.0\.0\.1:(\d+)$)").match(line);
        QVERIFY2(m.hasMatch(), qPrintable(line));
        const quint16 port = quint16(m.captured(1).toUInt());
        std::vector<std::unique_ptr<QTcpSocket>> pressing;
        for (int n = 0; n < 400; ++n) {
            pressing.push_back(std::make_unique<QTcpSocket>());
            pressing.back()->connectToHost(QHostAddress::LocalHost, port);
        }
        // A socket the server has already closed again satisfies this as well as a connected one.
        // It only matters that all attempts are settled before the request below is made, while
        // the remaining sockets are still open.
        QVERIFY(testsupport::waitFor(
            [&] {
                return std::all_of(pressing.begin(), pressing.end(),
                                   [](const auto &s) { return s->state() != QAbstractSocket::ConnectingState; });
            },
            20000));
        RawConnection asking(port);
        asking.socket.write("GET /healthz HTTP/1.1\r\nHost: h\r\n\r\n");
        QVERIFY2(asking.waitForHead().startsWith("HTTP/1.1 200"), asking.got.constData());
        QCOMPARE(server.state(), QProcess::Running);
        server.terminate();
        QVERIFY(server.waitForFinished(10000));
#endif
    }

    // Every option the README names is listed; an unknown one shows the usage and ends with 2.
    void commandLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("mentions");  // in what it prints
        QTest::newRow("--help") << QStringList{"--help"} << 0
                                << QStringList{"serve",     "--listen HOST:PORT", "--tls-cert FILE", "--tls-key FILE",
                                               "--port P",  "add-user",           "verify-email",    "grant",
                                               "seed-demo", "maintenance",        "--version"};
        QTest::newRow("--version") << QStringList{"--version"} << 0 << QStringList{"zentavo-cloud 1."};
        QTest::newRow("serve --help") << QStringList{"serve", "--help"} << 0
                                      << QStringList{"--listen",    "--tls-cert",      "--tls-key",
                                                     "--port",      "--data",          "--project",
                                                     "--time-zone", "--business-idle", "--business-memory"};
        QTest::newRow("an unknown option") << QStringList{"--bogus"} << 2 << QStringList{"Usage: zentavo-cloud"};
        QTest::newRow("an unknown option of serve")
            << QStringList{"serve", "--bogus"} << 2 << QStringList{"Unknown option", "--listen"};
        // Command line mistakes end with code 2 before anything is served, so these rows finish
        // quickly even though they name the serve command.
        QTest::newRow("another machine's address without TLS")
            << QStringList{"serve", "--listen", "0.0.0.0:0"} << 2 << QStringList{"--tls-cert FILE and --tls-key FILE"};
        QTest::newRow("a certificate without its key")
            << QStringList{"serve", "--listen", "0.0.0.0:0", "--tls-cert", "x.pem"} << 2
            << QStringList{"both --tls-cert FILE and --tls-key FILE"};
        QTest::newRow("an address that is none")
            << QStringList{"serve", "--listen", "somewhere"} << 2 << QStringList{"Invalid --listen"};
        QTest::newRow("a business idle for no time")
            << QStringList{"serve", "--business-idle", "0"} << 2 << QStringList{"Invalid --business-idle"};
        QTest::newRow("a memory budget that is no number")
            << QStringList{"serve", "--business-memory", "lots"} << 2 << QStringList{"Invalid --business-memory"};
    }
    void commandLine() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QStringList, mentions);
        QTemporaryDir data;
        QProcess p;
        // Commands get a data folder of their own; the program's own options stand alone.
        p.start(QStringLiteral(ZD_CLOUD_BINARY),
                arguments.first().startsWith("--") ? arguments : arguments + QStringList{"--data", data.path()});
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), exitCode);
        // Output and errors are joined, so the rows need not say which of the two streams a text
        // is printed on.
        const QString text = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        for (const QString &m : mentions) QVERIFY2(text.contains(m), qPrintable(m + " in:\n" + text));
    }

    // The shared server: the program on TLS (loopback here, as any address), accounts and
    // access made with its commands, and two desks' clients that trust its certificate from a
    // file and see each other's writes live.
    void twoDesksShareOneTlsServer() {
        QTemporaryDir data;
        const auto [certFile, keyFile] = testsupport::writeTestCertificateFiles(data.path());
        // Runs one command to its end and returns its exit code. The input, here the password,
        // goes to standard input, and closing that channel tells the program that no more is
        // coming. The folder is the one the server gets later, which is how the accounts and
        // access made here reach it.
        auto command = [&](const QStringList &args, const QByteArray &input = {}) {
            QProcess p;
            p.start(QStringLiteral(ZD_CLOUD_BINARY), args + QStringList{"--data", data.filePath("cloud")});
            p.write(input);
            p.closeWriteChannel();
            p.waitForFinished(30000);
            return p.exitCode();
        };
        for (const char *email : {"ana@salon.ba", "bo@salon.ba"}) {
            QCOMPARE(command({"add-user", email, "--verified"}, "lozinka-123\n"), 0);
            QCOMPARE(command({"grant", email, "business_sarajevo/salon", "owner"}), 0);
        }
        QProcess server;
        server.start(QStringLiteral(ZD_CLOUD_BINARY), {"serve", "--listen", "127.0.0.1:0", "--tls-cert", certFile,
                                                       "--tls-key", keyFile, "--data", data.filePath("cloud")});
        QString line;
        QVERIFY(testsupport::waitFor(
            [&] {
                if (server.canReadLine()) line = QString::fromUtf8(server.readLine()).trimmed();
                return !line.isEmpty() || server.state() == QProcess::NotRunning;
            },
            20000));
        const auto m = QRegularExpression(R"(^listening on (https://127\.0\.0\.1:\d+)$)").match(line);
        QVERIFY2(m.hasMatch(), qPrintable(line + QString::fromUtf8(server.readAllStandardError())));
        const QUrl base(m.captured(1));
        QString why;
        // Has to happen before the first client is opened, since their connections to the server
        // are checked against this certificate.
        QVERIFY2(platform::TlsTrust::trustCertificatesIn(certFile, &why), qPrintable(why));

        // The listener registration is declared last and is therefore destroyed first, before the
        // list its callback fills and the database it came from.
        struct Desk {
            std::unique_ptr<platform::AuthClient> auth;
            std::unique_ptr<docs::Firestore> db;
            QStringList names;
            docs::ListenerRegistration listening;
        };
        auto open = [&](const QString &email) {
            auto desk = std::make_unique<Desk>();
            desk->auth = testsupport::signedInClient(base, email, "lozinka-123");
            desk->db = std::make_unique<docs::Firestore>(base, "zentavo-local");
            desk->db->setIdToken(testsupport::await(desk->auth->getIdToken()));
            new platform::IdTokenLink(desk->auth.get(), desk->db.get());
            // The callback keeps this plain pointer. It stays valid after the function returns
            // because only the owning pointer is moved out, while the desk itself keeps its
            // address.
            Desk *d = desk.get();
            desk->listening = desk->db->collection("business_sarajevo/salon/clients")
                                  .addSnapshotListener([d](const docs::QuerySnapshot &s) {
                                      // A snapshot carries the full result and not just the
                                      // change, so the list is rebuilt each time; appending would
                                      // leave names in it twice.
                                      d->names.clear();
                                      for (const auto &doc : s.docs()) d->names << doc.get("name").toString();
                                  });
            return desk;
        };
        auto ana = open("ana@salon.ba");
        auto bo = open("bo@salon.ba");
        testsupport::await(bo->db->doc("business_sarajevo/salon/clients/c1").set({{"name", "Amra"}}));
        // First one desk must see the other's write, then the same the other way round. The last
        // wait asks for both names, so the second desk's listener has to show its own earlier
        // write together with the new one.
        QVERIFY(testsupport::waitFor([&] { return ana->names.contains("Amra"); }, 10000));
        testsupport::await(ana->db->doc("business_sarajevo/salon/clients/c2").set({{"name", "Belma"}}));
        QVERIFY(testsupport::waitFor([&] { return bo->names.contains("Belma") && bo->names.contains("Amra"); }, 10000));
        // The same server refuses plain HTTP: nothing of a password goes there in the clear.
        QUrl plain = base;
        plain.setScheme("http");
        QNetworkAccessManager nam;
        std::unique_ptr<QNetworkReply> reply(nam.get(QNetworkRequest(QUrl(plain.toString() + "/healthz"))));
        testsupport::waitFor([&] { return reply->isFinished(); }, 10000);
        // A dropped connection gives status 0 and a refusal gives an error status. Both are
        // accepted; only a normal answer over plain HTTP would fail here.
        QVERIFY(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200);
        server.terminate();
        QVERIFY(server.waitForFinished(10000));
    }
};

ZD_REGISTER_TEST(TstCloudServer)
#include "tst_cloud_server.moc"
