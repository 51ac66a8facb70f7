#include "cloud/http/cloud_server.h"
#include "cloud/http/cloud_thread.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QTest>
#include <QtWebSockets/QWebSocket>

namespace {

struct Answer {
    int status = 0;
    QByteArray body;
};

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
    if (!testsupport::waitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; })) return {};
    socket.write(bytes);
    QByteArray got;
    testsupport::waitFor([&] {
        got += socket.readAll();
        return done(got) || socket.state() != QAbstractSocket::ConnectedState;
    });
    got += socket.readAll();
    return got;
}

// A server with a few routes that show how the router matches.
struct RoutedServer {
    QTemporaryDir data;
    cloud::CloudServer server{{data.path()}};
    QList<cloud::HttpResponder> parked;

    RoutedServer() {
        auto echo = [](const cloud::HttpRequest &r) {
            return cloud::HttpResponse::json(QJsonObject{
                {"method", QString::fromLatin1(r.method)},
                {"captures", QJsonArray::fromStringList(r.captures)},
                {"rest", QString::fromUtf8(r.rest)},
                {"restSegments", QJsonArray::fromStringList(cloud::HttpRequest::splitPath(r.rest))},
                {"body", QString::fromUtf8(r.body)},
                {"q", r.query.queryItemValue("q", QUrl::FullyDecoded)}});
        };
        server.router().add("GET", "/items/{id}", echo);
        server.router().add("POST", "/items/{id}/{sub}", echo);
        server.router().add("*", "/files/*", echo);
        server.router().addAsync("GET", "/later/{n}", [this](const cloud::HttpRequest &r, cloud::HttpResponder responder) {
            // Answers after the next request has come in, to show that answers keep request order.
            const QString n = r.captures.value(0);
            QTimer::singleShot(50, [responder, n] {
                responder.send(cloud::HttpResponse::text(QStringLiteral("later ") + n));
            });
        });
        server.router().add("GET", "/now", [](const cloud::HttpRequest &) { return cloud::HttpResponse::text("now"); });
        server.router().addWebSocket("/socket", [](QWebSocket *ws, const cloud::HttpRequest &r) {
            const QString who = r.bearerToken();
            QObject::connect(ws, &QWebSocket::textMessageReceived, ws, [ws, who](const QString &m) {
                ws->sendTextMessage(who + ":" + m);
            });
        });
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    }
    QUrl url(const QString &pathAndQuery) const { return QUrl(server.baseUrl().toString() + pathAndQuery); }
};

}  // namespace

class TstCloudServer : public QObject {
    Q_OBJECT
private slots:
    void routesByMethodAndPattern_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("captures");  // joined with "|"
        QTest::addColumn<QString>("rest");
        QTest::newRow("health") << "GET" << "/healthz" << 200 << "" << "";
        QTest::newRow("capture decoded") << "GET" << "/items/a%20b" << 200 << "a b" << "";
        QTest::newRow("encoded slash stays in its segment") << "GET" << "/items/a%2Fb" << 200 << "a/b" << "";
        QTest::newRow("two captures") << "POST" << "/items/x/y" << 200 << "x|y" << "";
        QTest::newRow("rest kept encoded") << "DELETE" << "/files/a/b%2Fc" << 200 << "" << "a/b%2Fc";
        QTest::newRow("empty rest") << "GET" << "/files/" << 200 << "" << "";
        QTest::newRow("prefix alone is not the rest") << "GET" << "/files" << 404 << "" << "";
        QTest::newRow("too many segments") << "GET" << "/items/a/b/c" << 404 << "" << "";
        QTest::newRow("empty capture") << "GET" << "/items/" << 404 << "" << "";
        QTest::newRow("other method") << "PUT" << "/items/a" << 405 << "" << "";
        QTest::newRow("unknown") << "GET" << "/no/such/thing" << 404 << "" << "";
        QTest::newRow("root") << "GET" << "/" << 404 << "" << "";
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
        const QByteArray got = exchange(s.server.port(), bytes, [](const QByteArray &g) { return g.count("HTTP/1.1 200") == 2; });
        QCOMPARE(got.count("HTTP/1.1 200"), 2);
        QVERIFY2(got.contains(R"("body":"hello world")"), got.constData());
        QVERIFY2(got.contains(R"("q":"x y")"), got.constData());
        QVERIFY2(got.contains(R"("body":"abc")"), got.constData());
        QVERIFY(got.toLower().contains("connection: keep-alive"));
    }

    void answersKeepRequestOrder() {
        RoutedServer s;
        const QByteArray got = exchange(s.server.port(),
            "GET /later/1 HTTP/1.1\r\nHost: h\r\n\r\nGET /now HTTP/1.1\r\nHost: h\r\n\r\n",
            [](const QByteArray &g) { return g.contains("now") && g.contains("later 1"); });
        QVERIFY(got.indexOf("later 1") >= 0);
        QVERIFY2(got.indexOf("later 1") < got.indexOf("\r\n\r\nnow"), got.constData());
    }

    void refusesMalformedRequests_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("status");
        QTest::newRow("request line") << QByteArray("GARBAGE\r\n\r\n") << 400;
        QTest::newRow("version") << QByteArray("GET / HTTP/2.0\r\n\r\n") << 505;
        QTest::newRow("length") << QByteArray("POST /now HTTP/1.1\r\nContent-Length: x\r\n\r\n") << 400;
        QTest::newRow("length and chunked") << QByteArray("POST /now HTTP/1.1\r\nContent-Length: 1\r\nTransfer-Encoding: chunked\r\n\r\n") << 400;
        QTest::newRow("chunk size") << QByteArray("POST /now HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n") << 400;
        QTest::newRow("body too large") << QByteArray("POST /now HTTP/1.1\r\nContent-Length: 999999999999\r\n\r\n") << 413;
        QTest::newRow("header too large") << (QByteArray("GET /now HTTP/1.1\r\nX: ") + QByteArray(70 * 1024, 'a')) << 431;
    }
    void refusesMalformedRequests() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, status);
        RoutedServer s;
        const QByteArray got = exchange(s.server.port(), bytes, [](const QByteArray &g) { return g.contains("\r\n\r\n{"); });
        QVERIFY2(got.startsWith("HTTP/1.1 " + QByteArray::number(status)), got.left(200).constData());
        QVERIFY(got.toLower().contains("connection: close"));
    }

    void upgradesToWebSocket() {
        RoutedServer s;
        QWebSocket ws;
        QNetworkRequest request(QUrl(QStringLiteral("ws://127.0.0.1:%1/socket").arg(s.server.port())));
        request.setRawHeader("Authorization", "Bearer token-1");
        QString reply;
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
        QVERIFY(testsupport::waitFor([&] {
            if (cloudProcess.canReadLine()) line = QString::fromUtf8(cloudProcess.readLine()).trimmed();
            return !line.isEmpty();
        }, 10000));
        const auto m = QRegularExpression(R"(^listening on (http://127\.0\.0\.1:\d+)$)").match(line);
        QVERIFY2(m.hasMatch(), qPrintable(line));
        QCOMPARE(send(QUrl(m.captured(1) + "/healthz")).status, 200);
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
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), 2);
        QVERIFY(QString::fromUtf8(p.readAllStandardError()).contains("Unknown time zone: Nowhere/Atlantis"));
    }

    void helpListsTheCommands() {
        QProcess p;
        p.start(QStringLiteral(ZD_CLOUD_BINARY), {"--help"});
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), 0);
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(text.contains("serve"), qPrintable(text));
    }
};

ZD_REGISTER_TEST(TstCloudServer)
#include "tst_cloud_server.moc"
