// The kept-alive HTTP client against a scripted peer: every way an answer can be framed, the
// connection kept between requests, a kept connection the peer closed, and the failures.
#include "platform/net/keep_alive_http_client.h"
#include "platform/net/tls_trust.h"
#include "support/await_task.h"
#include "support/test_certificate.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QSslServer>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QTest>

using platform::HttpResponse;
using platform::KeepAliveHttpClient;

namespace {

// Answers each request (once its headers are in) with the next scripted answer: its parts are
// written one event-loop turn apart; `close` ends the connection after it.
class ScriptedPeer : public QObject {
public:
    // Tests fill this by position, as in {{parts, close}}. With `close` left false the connection
    // stays open after the last part, which lets the client send its next request on it.
    struct Answer {
        QList<QByteArray> parts;
        bool close = false;
        // Takes precedence over `parts` and `close`. The request is still recorded and the answer
        // used up, and the socket stays open, so only the client's own timeout can end the wait.
        bool silent = false;  // never answers
    };
    // Used up from the front, one for each complete request on whichever connection it arrives.
    // Once the list is empty, requests get a 200 with the body "ok", so a test scripts only the
    // unusual answers.
    QList<Answer> answers;
    QList<QByteArray> requests;
    // Counts accepted connections and does not fall when one closes, so it shows whether a request
    // reused a connection or opened another.
    int connections = 0;
    // A socket deletes itself after disconnecting; its entry stays in the list and reads as null
    // from then on.
    QList<QPointer<QTcpSocket>> sockets;

    explicit ScriptedPeer(bool tls = false) : m_tls(tls) {
        if (tls) {
            auto *server = new QSslServer(this);
            server->setSslConfiguration(testsupport::testServerTlsConfiguration());
            m_server = server;
        } else {
            m_server = new QTcpServer(this);
        }
        // Port 0 lets the system pick a free port, so several peers can exist at once. The number
        // is known only after this call, and origin() and port() read it from the server.
        m_server->listen(QHostAddress::LocalHost, 0);
        connect(m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket *socket = m_server->nextPendingConnection()) {
                ++connections;
                sockets.append(socket);
                // Each connection has its own buffer, so requests arriving at the same time on
                // several connections do not mix. It lives as long as the handler that holds it.
                auto buffer = std::make_shared<QByteArray>();
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                    *buffer += socket->readAll();
                    // One read can bring part of a request or more than one. Complete requests are
                    // cut off the front one by one, and what remains waits for the next read.
                    for (qsizetype end; (end = buffer->indexOf("\r\n\r\n")) >= 0;) {
                        // Requests of these tests carry a body only with a Content-Length.
                        const QByteArray head = buffer->left(end);
                        // Stays 0 for a request without the header, which then ends at its blank
                        // line. The header's name with its colon is 15 characters long, and
                        // trimmed() also drops the "\r" that splitting at "\n" leaves behind.
                        qsizetype length = 0;
                        for (const QByteArray &line : head.split('\n'))
                            if (line.toLower().startsWith("content-length:"))
                                length = line.mid(15).trimmed().toLongLong();
                        // The 4 is the blank line's "\r\n\r\n". If only 3 of 7 body bytes have
                        // come, nothing is removed, and the next read finds the same headers again
                        // with more behind them.
                        if (buffer->size() < end + 4 + length) return;
                        requests.append(buffer->left(end + 4 + length));
                        buffer->remove(0, end + 4 + length);
                        answer(socket, answers.isEmpty() ? Answer{{"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"}}
                                                         : answers.takeFirst());
                    }
                });
                // Deletion waits for the event loop because the signal comes from the socket
                // itself, whose code is still running at this point.
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QUrl origin() const {
        return QUrl(QStringLiteral("%1://127.0.0.1:%2").arg(m_tls ? "https" : "http").arg(m_server->serverPort()));
    }
    quint16 port() const { return m_server->serverPort(); }
    void closeAll() {
        for (const auto &s : sockets)
            if (s) s->disconnectFromHost();
    }

private:
    // Writes the first part at once and each further one after a 5 ms timer, so three parts leave
    // at about 0, 5 and 10 ms. The pauses make it likely that the client reads them separately.
    void answer(QTcpSocket *socket, Answer a) {
        if (a.silent) return;
        auto parts = std::make_shared<QList<QByteArray>>(a.parts);
        auto step = std::make_shared<std::function<void()>>();
        *step = [socket = QPointer<QTcpSocket>(socket), parts, close = a.close, step] {
            // The client may have dropped the connection between two parts; the socket is then
            // deleted and this pointer null.
            if (!socket) return;
            if (!parts->isEmpty()) {
                socket->write(parts->takeFirst());
                // Hands the bytes to the system now, so that they do not wait in the socket's
                // buffer and leave together with the next part.
                socket->flush();
            }
            if (!parts->isEmpty()) QTimer::singleShot(5, socket, *step);
            else if (close) socket->disconnectFromHost();
        };
        (*step)();
    }
    bool m_tls;
    QTcpServer *m_server;
};

// Client and peer run in the same thread, so the wait has to keep the event loop turning for the
// peer to answer. An exception from the request comes out of this call, which the failure tests
// rely on.
HttpResponse get(KeepAliveHttpClient &client, const QByteArray &target = "/x", int timeoutMs = 5000) {
    return testsupport::await(client.send("GET", target, {}, {}, timeoutMs));
}

}  // namespace

class TstKeepAliveHttpClient : public QObject {
    Q_OBJECT
private slots:
    void answerFraming_data() {
        QTest::addColumn<QList<QByteArray>>("parts");
        QTest::addColumn<bool>("close");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("keptOpen");
        QTest::newRow("length, one part") << QList<QByteArray>{"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello"}
                                          << false << 200 << QByteArray("hello") << true;
        // The first break falls inside a header's name, the others inside the 11-byte body. A 404
        // is an ordinary answer with status and body, not an exception.
        QTest::newRow("length, split in the headers and the body")
            << QList<QByteArray>{"HTTP/1.1 404 Not Found\r\nConte", "nt-Length: 11\r\n\r\nnot", " here", " :("} << false
            << 404 << QByteArray("not here :(") << true;
        // The breaks fall within a chunk's data, between "\r" and "\n", and before the closing
        // blank line. The second chunk's size line also has an extension, ";x=1", which must not
        // end up in the size or the body.
        QTest::newRow("chunked, split anywhere")
            << QList<QByteArray>{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhel",
                                 "lo\r\n6;x=1\r\n world\r", "\n0\r\n", "\r\n"}
            << false << 200 << QByteArray("hello world") << true;
        // The trailer must be read to its end as well: left unread, "X-T: 1" would stand before
        // the next answer on the kept connection.
        QTest::newRow("chunked with a trailer")
            << QList<QByteArray>{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nab\r\n0\r\nX-T: 1\r\n\r\n"}
            << false << 200 << QByteArray("ab") << true;
        // With neither a length nor chunks, only the close marks the end of the body, so this
        // connection can't be kept.
        QTest::newRow("until the peer closes") << QList<QByteArray>{"HTTP/1.1 200 OK\r\n\r\nsome", " more"} << true
                                               << 200 << QByteArray("some more") << false;
        // A 204 has no body, even without a length. Here the peer stays open, so a client reading
        // until the close would run into its timeout.
        QTest::newRow("no content") << QList<QByteArray>{"HTTP/1.1 204 No Content\r\n\r\n"} << false << 204
                                    << QByteArray() << true;
        // Both answers come in one part, so the final one has to be found in bytes already read,
        // without waiting for more.
        QTest::newRow("interim answer first")
            << QList<QByteArray>{"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 201 Created\r\nContent-Length: 1\r\n\r\n1"}
            << false << 201 << QByteArray("1") << true;
        // The length alone would allow reuse; the header is what rules it out.
        QTest::newRow("connection: close")
            << QList<QByteArray>{"HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 2\r\n\r\nok"} << true << 200
            << QByteArray("ok") << false;
    }
    void answerFraming() {
        QFETCH(QList<QByteArray>, parts);
        QFETCH(bool, close);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, keptOpen);
        ScriptedPeer peer;
        peer.answers = {{parts, close}};
        KeepAliveHttpClient client(peer.origin());
        const HttpResponse r = get(client);
        QCOMPARE(r.status, status);
        QCOMPARE(r.body, body);
        QCOMPARE(client.idleConnectionCount(), keptOpen ? 1 : 0);
        // The next request works either way, on the kept connection when there is one.
        QCOMPARE(get(client).body, QByteArray("ok"));
        // This second request got the peer's default answer. One connection in total proves that
        // it went out on the kept one, two that a new one was opened.
        QCOMPARE(peer.connections, keptOpen ? 1 : 2);
    }

    // What goes out: one request line, the Host, the caller's headers, the body with its length.
    void requestShape() {
        ScriptedPeer peer;
        KeepAliveHttpClient client(peer.origin());
        // "%2F" must reach the peer as it is: decoded it would add a path separator, and encoded
        // again it would become "%252F". The body {"x":1} is 7 bytes long.
        testsupport::await(client.send("POST", "/v1/a%2Fb:commit", {{"Authorization", "Bearer t"}}, "{\"x\":1}", 5000));
        QCOMPARE(peer.requests.size(), 1);
        // Compares the whole request, so an extra header or a different order of headers fails
        // too.
        QCOMPARE(peer.requests.first(), QByteArray("POST /v1/a%2Fb:commit HTTP/1.1\r\nHost: 127.0.0.1:") +
                                            QByteArray::number(peer.port()) +
                                            "\r\nAuthorization: Bearer t\r\nContent-Length: 7\r\n\r\n{\"x\":1}");
    }

    // Requests at once each get their own connection; afterwards they are kept for reuse.
    void concurrentRequests() {
        ScriptedPeer peer;
        KeepAliveHttpClient client(peer.origin());
        std::vector<QCoro::Task<HttpResponse>> tasks;
        // All three requests are under way before the first is awaited; sending and awaiting them
        // one by one would let a single connection serve them all.
        for (int i = 0; i < 3; ++i) tasks.push_back(client.send("GET", "/" + QByteArray::number(i), {}, {}, 5000));
        for (auto &t : tasks) QCOMPARE(testsupport::await(std::move(t)).body, QByteArray("ok"));
        QCOMPARE(peer.connections, 3);
        QCOMPARE(client.idleConnectionCount(), 3);
    }

    // A kept connection that the peer closed is left; the request goes out on a new one.
    void closedKeptConnectionIsReplaced() {
        ScriptedPeer peer;
        KeepAliveHttpClient client(peer.origin());
        get(client);
        peer.closeAll();
        // The client learns of the close only while the event loop runs. Without this wait the
        // next request could still go out on the dying connection, which is a different case.
        QVERIFY(testsupport::waitFor([&] { return client.idleConnectionCount() == 0; }));
        QCOMPARE(get(client).body, QByteArray("ok"));
        QCOMPARE(peer.connections, 2);
    }

    // Over TLS, as to a shared server beyond this computer: its own certificate is refused until
    // the desk trusts it from a file (--ca FILE or the setting backend/caFile).
    void overTls() {
        ScriptedPeer peer(true);
        // Scripted for the trusted client further down: the refused one never gets as far as
        // sending a request, so this answer is still first in the list then.
        peer.answers = {{{"HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nsecret"}}};
        {
            // Has to come before the certificate is trusted, as trustCertificatesIn() is not tied
            // to one client.
            KeepAliveHttpClient untrusting(peer.origin());
            QVERIFY_THROWS_EXCEPTION(platform::NetworkError, get(untrusting));
        }
        QTemporaryDir dir;
        QString why;
        QVERIFY(!platform::TlsTrust::trustCertificatesIn(dir.filePath("none.pem"), &why));
        QVERIFY2(why.contains("none.pem"), qPrintable(why));
        // This file exists and can be read but holds no certificate, so it must fail with a
        // different message than the missing file above.
        QFile notPem(dir.filePath("notes.txt"));
        QVERIFY(notPem.open(QIODevice::WriteOnly));
        notPem.write("not a certificate");
        notPem.close();
        QVERIFY(!platform::TlsTrust::trustCertificatesIn(notPem.fileName(), &why));
        QVERIFY2(why.contains("certifikat"), qPrintable(why));
        QVERIFY(
            platform::TlsTrust::trustCertificatesIn(testsupport::writeTestCertificateFiles(dir.path()).first, &why));
        // The refused attempt may have been counted, so the count starts afresh for the trusted
        // client.
        peer.connections = 0;
        KeepAliveHttpClient client(peer.origin());
        QCOMPARE(get(client).body, QByteArray("secret"));
        QCOMPARE(get(client).body, QByteArray("ok"));
        QCOMPARE(peer.connections, 1);
        QVERIFY(peer.requests.first().startsWith("GET /x HTTP/1.1\r\n"));
    }

    void failures() {
        // Nobody listening.
        quint16 port = 0;
        {
            // The peer takes a free port and gives it up at the end of the block, which leaves a
            // port number where nobody listens.
            ScriptedPeer gone;
            port = gone.port();
        }
        KeepAliveHttpClient refused(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)));
        QVERIFY_THROWS_EXCEPTION(platform::NetworkError, get(refused));

        // A peer that never answers.
        ScriptedPeer silent;
        silent.answers = {{{}, false, true}};
        KeepAliveHttpClient waiting(silent.origin());
        QVERIFY_THROWS_EXCEPTION(platform::HttpTimeoutError, get(waiting, "/x", 200));

        // A peer that closes halfway through the body.
        ScriptedPeer cut;
        // Promises 10 bytes and closes after 3. The client must report an error and not pass "abc"
        // off as the whole body.
        cut.answers = {{{"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc"}, true}};
        KeepAliveHttpClient broken(cut.origin());
        QVERIFY_THROWS_EXCEPTION(platform::NetworkError, get(broken));
        QCOMPARE(broken.idleConnectionCount(), 0);

        // Not HTTP at all.
        ScriptedPeer garbage;
        // The text ends with a blank line, so it looks like finished headers, and the peer stays
        // open. The failure must therefore come from reading the first line, not from a close or a
        // timeout.
        garbage.answers = {{{"SSH-2.0-OpenSSH\r\n\r\n"}, false}};
        KeepAliveHttpClient confused(garbage.origin());
        QVERIFY_THROWS_EXCEPTION(platform::NetworkError, get(confused));
    }
};

ZD_REGISTER_TEST(TstKeepAliveHttpClient)
#include "tst_keep_alive_http_client.moc"
