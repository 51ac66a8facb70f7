// The largest single requests the backend accepts, and how long each keeps it from answering
// anyone else: while one runs, another connection asks /healthz over and over and a third adds
// a live target on a small document again and again (read from the store on the server's
// thread); the longest of those answers is what every other desk would have waited at most.
//
//   bench_worst_case            full run
//   bench_worst_case --smoke    a short run that only shows that everything works
//   bench_worst_case --only commit|query   one group of rows
//
// The commits are the largest the limits allow (500 writes, a 10 MiB body, documents near the
// 1 MiB document limit); the queries run over a collection of 100,000 documents.
#include "../bench_table.h"
#include "cloud/auth/auth_part.h"
#include "cloud/cli/grant_command.h"
#include "cloud/http/cloud_thread.h"
#include "cloud/store/documents_service.h"
#include "platform/docs/model/write_builder.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QMutex>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QTcpSocket>
#include <QtWebSockets/QWebSocket>

#include <atomic>
#include <vector>

namespace {

// Runs the backend inside this process on a loopback port and fills its store directly, then sends
// it one heavy request at a time over HTTP or a WebSocket. Two probe threads note when each of
// their small requests began and ended, on the same clock that times the heavy request, so the two
// can be laid over each other. The backend, the signed-in owner and the probed document have to
// exist before the bench object is made, because its constructor starts both probes. Each table
// row repeats a callback that returns one result, and a failed request or a dead probe ends the
// program before the table is printed.
const QString kRoot = QStringLiteral("projects/zentavo-local/databases/(default)/documents");
// Relative to kRoot: direct store writes use this path as it is, while REST bodies get kRoot put
// in front by docName().
const QString kBusiness = QStringLiteral("business_sa/b0");

// Peak resident memory of the whole process in kB, so the backend, its store and the request
// bodies built here all count. A line such as "VmHWM:   2048 kB" gives 2048; 0 means the figure
// could not be read.
qint64 rssKb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toLongLong();
    return 0;
}

// Asks the server something small from a thread of its own, one request after another, and
// keeps when each started and how long it took.
class Probe : public QThread {
public:
    // Keeps only a reference: the clock must be started before the thread is and must outlive it.
    explicit Probe(const QElapsedTimer &clock) : m_clock(clock) {}
    // Only raises a flag that the thread looks at between two answers, so the owner still has to
    // wait() for it.
    void stop() { m_stop = true; }

    // Both times are nanoseconds on the shared clock, which lets longestNs() compare them with a
    // request's window.
    struct Answer {
        qint64 startNs;
        qint64 endNs;
    };
    // The longest answer among the probes that were waiting at any moment of [fromNs, toNs];
    // waits for the one in flight at toNs to end.
    qint64 longestNs(qint64 fromNs, qint64 toNs) {
        // Probes run one after another, so the last entry has the latest end. Once that end
        // reaches toNs, the probe that was in flight at toNs has been recorded too, and nothing
        // that overlaps the window is still to come.
        for (;;) {
            {
                // The inner scope frees the mutex before the sleep; otherwise record() would be
                // held up by this wait.
                QMutexLocker lock(&m_mutex);
                // Tested before the failure flag: a probe that died after the window was covered
                // still gives a valid figure.
                if (!m_probes.empty() && m_probes.back().endNs >= toNs) break;
                // The answer waited for will never come, so -1 tells row() that there is no
                // figure.
                if (m_failed) return -1;
            }
            QThread::msleep(2);
        }
        QMutexLocker lock(&m_mutex);
        qint64 longest = 0;
        // An overlapping probe counts with its whole length, not just the part inside. For a
        // window of 100 to 200 ms, a probe from 90 to 150 counts as 60 ms, and one from 210 to 220
        // is left out.
        for (const Answer &p : m_probes)
            if (p.endNs >= fromNs && p.startNs <= toNs) longest = std::max(longest, p.endNs - p.startNs);
        return longest;
    }

protected:
    // Called on the probe's thread as soon as an answer is complete; the end time is taken here,
    // the start by the caller.
    void record(qint64 start) {
        QMutexLocker lock(&m_mutex);
        m_probes.push_back({start, m_clock.nsecsElapsed()});
    }
    // Without this flag longestNs() would wait forever for a thread that has already ended.
    void fail() {
        QMutexLocker lock(&m_mutex);
        m_failed = true;
    }

    const QElapsedTimer &m_clock;
    // Written by the bench's thread and read by the probe's, hence atomic.
    std::atomic<bool> m_stop{false};

private:
    // Guards both m_probes and m_failed, which the probe's thread writes while longestNs() reads
    // them.
    QMutex m_mutex;
    // Ordered by end time and never trimmed, so back() is the newest answer.
    std::vector<Answer> m_probes;
    bool m_failed = false;
};

// GET /healthz on a keep-alive connection: what the server's thread answers without the store.
class HealthProbe : public Probe {
public:
    HealthProbe(quint16 port, const QElapsedTimer &clock) : Probe(clock), m_port(port) {}

protected:
    // The socket is made here so that it belongs to this thread. Its blocking waits need no event
    // loop.
    void run() override {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_port);
        if (!socket.waitForConnected(10000)) {
            fail();
            return;
        }
        // Turns off the coalescing of small packets, whose delay would otherwise show up as server
        // time.
        socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        // An HTTP/1.1 connection stays open by default, so the cost of connecting falls outside
        // every measured answer.
        const QByteArray request = "GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        while (!m_stop) {
            const qint64 start = m_clock.nsecsElapsed();
            socket.write(request);
            QByteArray in;
            qsizetype end = -1;
            qint64 length = -1;
            // Until the header's end is found the first test alone keeps the loop going, so the -1
            // in length is never used. With the blank line at byte 80 and a 15-byte body, the
            // answer is whole at 80 + 4 + 15 = 99 bytes.
            while (end < 0 || in.size() < end + 4 + length) {
                // A minute without a byte counts as a failure, so a stall can be measured only up
                // to that length.
                if (!socket.waitForReadyRead(60000)) {
                    fail();
                    return;
                }
                in += socket.readAll();
                if (end < 0 && (end = in.indexOf("\r\n\r\n")) >= 0) {
                    // Header names ignore case, so the search runs on a lowered copy; positions
                    // are the same in both, and the value is cut from the original. The 15 is the
                    // length of "content-length:", and an answer without that header is taken to
                    // have no body.
                    const qsizetype at = in.toLower().indexOf("content-length:");
                    length = at < 0 ? 0 : in.mid(at + 15, in.indexOf("\r\n", at) - at - 15).trimmed().toLongLong();
                }
            }
            record(start);
            // A request that starts during this pause is still caught by the next probe, which
            // overlaps its window.
            QThread::msleep(1);
        }
    }

private:
    quint16 m_port;
};

// A live-channel target on one small document, added again and again: its snapshot is read
// from the store on the server's thread.
class ListenProbe : public Probe {
public:
    ListenProbe(QUrl base, QString token, QString document, const QElapsedTimer &clock)
        : Probe(clock), m_base(std::move(base)), m_token(std::move(token)), m_document(std::move(document)) {}

protected:
    // The socket and the loop are made on this thread, so all the handlers below run here, one at
    // a time, and share `start` and `target` without a lock.
    void run() override {
        QWebSocket ws;
        QEventLoop loop;
        QUrl url = m_base;
        url.setScheme(QStringLiteral("ws"));
        url.setPath(QStringLiteral("/v1/listen"));
        QNetworkRequest request(url);
        request.setRawHeader("Authorization", "Bearer " + m_token.toUtf8());
        qint64 start = 0;
        int target = 0;
        // Starts one round: drops the previous target and adds the next. It runs only on
        // connecting and after an answer, so a stop request takes effect once the current snapshot
        // has arrived.
        auto next = [&] {
            if (m_stop) {
                loop.quit();
                return;
            }
            // A fresh number each round keeps a late message about an earlier target from passing
            // for the current answer.
            ++target;
            // Read before both messages go out, so the removal of the old target is part of the
            // measured time.
            start = m_clock.nsecsElapsed();
            ws.sendTextMessage(QStringLiteral(R"({"removeTarget": %1})").arg(target - 1));
            ws.sendTextMessage(QStringLiteral(R"({"addTarget": {"targetId": %1, "document": "%2/%3"}})")
                                   .arg(target)
                                   .arg(kRoot, m_document));
        };
        QObject::connect(&ws, &QWebSocket::connected, &loop, next);
        QObject::connect(&ws, &QWebSocket::textMessageReceived, &loop, [&](const QString &text) {
            // Messages about other targets, and pieces of a snapshot that carry a "more" key, do
            // not end the round. The test compares the raw text, so it relies on targetId and
            // snapshot being the first two keys, in that order.
            if (!text.startsWith(QStringLiteral(R"({"targetId":%1,"snapshot")").arg(target)) ||
                text.contains(QLatin1String("\"more\"")))
                return;
            record(start);
            // Blocks only this thread, which has nothing else to do between rounds.
            QThread::msleep(1);
            next();
        });
        // A channel that closes during the run would leave longestNs() waiting, so it is recorded
        // as a failure.
        QObject::connect(&ws, &QWebSocket::disconnected, &loop, [&] {
            fail();
            loop.quit();
        });
        ws.open(request);
        loop.exec();
        // The handlers go before the close; otherwise the disconnect made here on purpose would
        // mark the probe as failed.
        ws.disconnect();
        ws.close();
    }

private:
    QUrl m_base;
    QString m_token;
    QString m_document;
};

// Quotes a text for JSON: a"b becomes "a\"b". Only quotes and backslashes are escaped, so the text
// must hold no control characters; the document paths passed here have none.
QByteArray jsonString(const QString &text) {
    QByteArray out = "\"";
    for (const char c : text.toUtf8()) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + '"';
}

// The result already carries its quotes, so callers put it into a body without adding any.
QByteArray docName(const QString &path) { return jsonString(kRoot + QLatin1Char('/') + path); }

// A document's "fields" as REST JSON: `ints` integers in one list, one text of `textBytes`.
QByteArray fieldsJson(int n, int ints, int textBytes) {
    // Integers are written as quoted decimal strings, the form this REST format uses for 64-bit
    // values. A zero for `ints` or `textBytes` leaves that field out altogether.
    QByteArray out = "{\"n\":{\"integerValue\":\"" + QByteArray::number(n) + "\"}";
    out += ",\"status\":{\"stringValue\":\"confirmed\"}";
    if (textBytes > 0) out += ",\"text\":{\"stringValue\":\"" + QByteArray(textBytes, 'x') + "\"}";
    if (ints > 0) {
        out += ",\"values\":{\"arrayValue\":{\"values\":[";
        // One digit per value gives every element the same length, so the body's size depends only
        // on the count.
        for (int i = 0; i < ints; ++i) {
            if (i) out += ',';
            out += "{\"integerValue\":\"" + QByteArray::number(i % 10) + "\"}";
        }
        out += "]}}";
    }
    return out + '}';
}

// The same document as fieldsJson() makes, as a map for direct store writes. Keep the two alike:
// the rows that change or query seeded documents rely on `n` and `status`. The qint64 casts keep
// the numbers 64-bit integers.
QVariantMap fields(int n, int ints, int textBytes) {
    QVariantMap out{{"n", qint64(n)}, {"status", "confirmed"}};
    if (textBytes > 0) out.insert("text", QString(textBytes, QChar('x')));
    if (ints > 0) {
        QVariantList values;
        values.reserve(ints);
        for (int i = 0; i < ints; ++i) values.push_back(qint64(i % 10));
        out.insert("values", values);
    }
    return out;
}

// One round's figures. The status is 0 when no HTTP answer came, and either probe time is -1 when
// that probe died; row() rejects both.
struct Run {
    qint64 requestNs = 0;
    qint64 healthNs = 0;
    qint64 listenNs = 0;
    int status = 0;
    qint64 bodyBytes = 0;
    qint64 answerBytes = 0;
};

// Belongs to the thread that made it: each method runs a local event loop there until its request
// is done, so two requests overlap only where callDuring() means them to.
class Bench {
public:
    Bench(cloud::CloudThread &backend, QString token, const QString &probeDocument)
        : m_backend(backend), m_token(std::move(token)) {
        // Started first, because both probes read the clock as soon as they run.
        m_clock.start();
        m_health = std::make_unique<HealthProbe>(backend.baseUrl().port(), m_clock);
        m_health->start();
        // Takes m_token because the `token` parameter has already been moved from.
        m_listen = std::make_unique<ListenProbe>(backend.baseUrl(), m_token, probeDocument, m_clock);
        m_listen->start();
    }
    ~Bench() {
        // Destroying a QThread that still runs is fatal, so each one is stopped and waited for.
        // The backend must still be answering at this point, since the probes check their flag
        // only between answers.
        for (Probe *p : {static_cast<Probe *>(m_health.get()), static_cast<Probe *>(m_listen.get())}) {
            p->stop();
            p->wait();
        }
    }

    // A live channel from this thread with one query target over a collection, once its
    // snapshot is whole; `elapsedNs` gets how long that took.
    std::unique_ptr<QWebSocket> listenTo(const QString &collection, qint64 *elapsedNs = nullptr) {
        // The caller owns the returned socket, and the target stays live for as long as it is
        // kept. The result is null if the channel closed before the snapshot was whole.
        auto ws = std::make_unique<QWebSocket>();
        QUrl url = m_backend.baseUrl();
        url.setScheme(QStringLiteral("ws"));
        url.setPath(QStringLiteral("/v1/listen"));
        QNetworkRequest request(url);
        request.setRawHeader("Authorization", "Bearer " + m_token.toUtf8());
        // Also the context of every connection below, so those handlers vanish with it and the
        // returned socket keeps none that refer to this function's locals.
        QEventLoop loop;
        bool whole = false;
        QObject::connect(ws.get(), &QWebSocket::connected, &loop, [&] {
            ws->sendTextMessage(
                QStringLiteral(
                    R"({"addTarget": {"targetId": 1, "query": {"parent": "%1/%2", "structuredQuery": {"from": [{"collectionId": "%3"}]}}}})")
                    .arg(kRoot, kBusiness, collection));
        });
        QObject::connect(ws.get(), &QWebSocket::textMessageReceived, &loop, [&](const QString &text) {
            // A large snapshot comes in several messages; all but the last say "more":true, so the
            // first one without it completes the snapshot.
            if (text.startsWith(QLatin1String(R"({"targetId":1,"snapshot")")) &&
                !text.contains(QLatin1String(R"("more":true)"))) {
                whole = true;
                loop.quit();
            }
        });
        QObject::connect(ws.get(), &QWebSocket::disconnected, &loop, &QEventLoop::quit);
        // Taken before the socket opens, so the connection and its handshake are part of the
        // measured time.
        const qint64 start = m_clock.nsecsElapsed();
        ws->open(request);
        loop.exec();
        if (elapsedNs) *elapsedNs = m_clock.nsecsElapsed() - start;
        if (!whole) return nullptr;
        return ws;
    }
    Run listen(const QString &collection) {
        // Lets probes that were held up by earlier work finish, so that their delay does not fall
        // into this window.
        QThread::msleep(50);
        Run run;
        const qint64 start = m_clock.nsecsElapsed();
        // Held until the function returns, so the channel is still open while the probe times are
        // collected, and each round begins with a new one.
        std::unique_ptr<QWebSocket> ws = listenTo(collection, &run.requestNs);
        const qint64 end = m_clock.nsecsElapsed();
        run.status = ws ? 200 : 0;
        run.healthNs = m_health->longestNs(start, end);
        run.listenNs = m_listen->longestNs(start, end);
        return run;
    }

    // Sends one REST call and waits for its whole answer. With a parent the path ends in
    // "documents/business_sa/b0:runQuery", without one in "documents:commit". The caller has built
    // the body beforehand, so that work is not timed.
    Run post(const QString &action, const QByteArray &body, const QString &parent = QString()) {
        QUrl url = m_backend.baseUrl();
        url.setPath(QStringLiteral("/v1/") + kRoot + (parent.isEmpty() ? QString() : QLatin1Char('/') + parent) +
                    QLatin1Char(':') + action);
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        request.setRawHeader("Authorization", "Bearer " + m_token.toUtf8());
        // A stalled transfer is aborted after five minutes, which still raises finished() and so
        // ends the loop below.
        request.setTransferTimeout(300000);
        Run run;
        run.bodyBytes = body.size();
        QThread::msleep(50);  // a few quiet probes first
        const qint64 start = m_clock.nsecsElapsed();
        QNetworkReply *reply = m_nam.post(request, body);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const qint64 end = m_clock.nsecsElapsed();
        run.requestNs = end - start;
        // Without an HTTP answer the attribute is invalid and converts to 0, which row() treats as
        // a failure.
        run.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray answer = reply->readAll();
        run.answerBytes = answer.size();
        if (run.status != 200)
            QTextStream(stderr) << action << " answered " << run.status << ": " << answer.left(400) << "\n";
        reply->deleteLater();
        // Asked only after `end` is fixed: these calls may wait for a probe still in flight, and
        // that wait must not count as request time.
        run.healthNs = m_health->longestNs(start, end);
        run.listenNs = m_listen->longestNs(start, end);
        return run;
    }

    // A server function that commits, called while `commit` (sent first) is being written: the
    // function's own commit waits for that one; nobody else should.
    Run callDuring(const QByteArray &commit, const QString &function, const QByteArray &data) {
        QUrl commitUrl = m_backend.baseUrl();
        commitUrl.setPath(QStringLiteral("/v1/") + kRoot + QStringLiteral(":commit"));
        QUrl functionUrl = m_backend.baseUrl();
        functionUrl.setPath(QStringLiteral("/zentavo-local/europe-west3/") + function);
        auto requestTo = [&](const QUrl &url) {
            QNetworkRequest request(url);
            request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
            request.setRawHeader("Authorization", "Bearer " + m_token.toUtf8());
            request.setTransferTimeout(300000);
            return request;
        };
        Run run;
        QThread::msleep(50);
        const qint64 start = m_clock.nsecsElapsed();
        QNetworkReply *first = m_nam.post(requestTo(commitUrl), commit);
        QEventLoop loop;
        // Stays null until the timer fires, and maybeQuit() tests for that: a commit that finishes
        // within 150 ms does not end the loop before the function has been called.
        QNetworkReply *second = nullptr;
        qint64 calledAt = 0;
        auto maybeQuit = [&] {
            if (first->isFinished() && second && second->isFinished()) loop.quit();
        };
        // Late enough that the commit is in the store's hands, well before it is written.
        QTimer::singleShot(150, &loop, [&] {
            // The function is timed from its own sending, not from the commit's. Sent at 150 ms
            // and answered at 900 ms, it took 750 ms.
            calledAt = m_clock.nsecsElapsed();
            second = m_nam.post(requestTo(functionUrl), "{\"data\":" + data + "}");
            QObject::connect(second, &QNetworkReply::finished, &loop, [&] {
                run.requestNs = m_clock.nsecsElapsed() - calledAt;
                maybeQuit();
            });
        });
        QObject::connect(first, &QNetworkReply::finished, &loop, maybeQuit);
        loop.exec();
        // Both answers are in by now, so the probes' window spans the commit as well as the
        // function call.
        const qint64 end = m_clock.nsecsElapsed();
        const int commitStatus = first->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        run.status = second->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (commitStatus != 200) QTextStream(stderr) << "commit answered " << commitStatus << "\n";
        if (run.status != 200)
            QTextStream(stderr) << function << " answered " << run.status << ": " << second->readAll().left(400)
                                << "\n";
        // A failed commit means the function had nothing to wait for, so its status replaces the
        // function's and the row fails.
        if (commitStatus != 200) run.status = commitStatus;
        first->deleteLater();
        second->deleteLater();
        run.healthNs = m_health->longestNs(start, end);
        run.listenNs = m_listen->longestNs(start, end);
        return run;
    }

private:
    cloud::CloudThread &m_backend;
    QString m_token;
    // Declared before the probes, which hold a reference to it and are therefore destroyed first.
    QElapsedTimer m_clock;
    QNetworkAccessManager m_nam;
    std::unique_ptr<HealthProbe> m_health;
    std::unique_ptr<ListenProbe> m_listen;
};

// An owner of the measured business, signed in: the requests go through the access rules.
QString signedInOwner(cloud::CloudThread &backend) {
    QString token;
    // The token is returned right after this call, so the code depends on runOnThread() coming
    // back only once the lambda has run. The sign-in comes last, when the account and its owner
    // record both exist.
    backend.runOnThread([&](cloud::CloudServer &server) {
        const QString email = QStringLiteral("owner@example.com");
        server.part<cloud::AuthPart>()->accounts().createAccount(email, QStringLiteral("bench-password-1"), true);
        server.part<cloud::DocumentsService>()->store().commit(
            cloud::Caller::system(),
            {docs::WriteBuilder::set(
                QStringLiteral("owners/") + email,
                cloud::grantedOwnerRecord(std::nullopt, email, kBusiness, QStringLiteral("owner"), std::nullopt))});
        token = server.part<cloud::AuthPart>()->accounts().signIn(email, QStringLiteral("bench-password-1")).idToken;
    });
    return token;
}

void seedDirect(cloud::CloudThread &backend, const QString &collection, int count, int ints, int textBytes,
                int perCommit) {
    // Writes straight into the store on the server's thread, without HTTP. The documents are named
    // d0 to d(count - 1), and rows that change them later build the same names, so their counts
    // have to match.
    backend.runOnThread([&](cloud::CloudServer &server) {
        cloud::DocumentStore &store = server.part<cloud::DocumentsService>()->store();
        QList<docs::Write> writes;
        for (int i = 0; i < count; ++i) {
            writes.push_back(docs::WriteBuilder::set(QStringLiteral("%1/%2/d%3").arg(kBusiness, collection).arg(i),
                                                     fields(i, ints, textBytes)));
            // Commits a full batch and also the shorter last one: 25 documents at 10 per commit go
            // in as 10, 10 and 5. `perCommit` must be at least 1.
            if (writes.size() == perCommit || i + 1 == count) {
                store.commit(cloud::Caller::system(), writes);
                writes.clear();
            }
        }
    });
}

// Joins writes that are already JSON; an empty list gives a valid body with no writes.
QByteArray commitBody(const std::vector<QByteArray> &writes) {
    QByteArray out = "{\"writes\":[";
    for (size_t i = 0; i < writes.size(); ++i) {
        if (i) out += ',';
        out += writes[i];
    }
    return out + "]}";
}

// Has no update mask, so the write sets the whole document. `fields` is a finished JSON object
// such as fieldsJson() returns.
QByteArray setWrite(const QString &path, const QByteArray &fields) {
    return "{\"update\":{\"name\":" + docName(path) + ",\"fields\":" + fields + "}}";
}

// A one-field change of a stored document.
QByteArray touchWrite(const QString &path, int n) {
    // The mask limits the write to `n`; without it the stored document would be replaced by that
    // one field and lose its large text or list. Callers pass a rising number so that each write
    // really changes the value.
    return "{\"update\":{\"name\":" + docName(path) + ",\"fields\":{\"n\":{\"integerValue\":\"" +
           QByteArray::number(n) + "\"}}},\"updateMask\":{\"fieldPaths\":[\"n\"]}}";
}

QString mib(qint64 bytes) { return QString::number(bytes / 1048576.0, 'f', 1) + QStringLiteral(" MiB"); }

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool smoke = args.contains(QStringLiteral("--smoke"));
    const qsizetype onlyAt = args.indexOf(QStringLiteral("--only"));
    // Without --only, or with nothing after it, this is empty and both groups run.
    const QString only = onlyAt >= 0 ? args.value(onlyAt + 1) : QString();
    auto wanted = [&](const char *group) { return only.isEmpty() || only == QLatin1String(group); };
    // The smoke run keeps the shapes and shrinks the counts.
    const int writes = smoke ? 20 : 500;
    const int rounds = smoke ? 1 : 3;
    const int collection = smoke ? 2000 : 100000;
    // 1,000,000 of the 1,048,576 bytes, which leaves 48,576 for the document's name and other
    // fields.
    const int nearLimitText = 1000 * 1000;  // a text near the 1 MiB document limit
    const int nearLimitInts = 120 * 1000;   // as many small values as the limit allows, nearly

    // Declared before the backend, so the directory is removed only after the backend that uses it
    // is gone.
    QTemporaryDir data;
    cloud::CloudThread backend({data.path()});
    QString error;
    // Port 0 lets the system choose a free port; the requests and probes read the chosen one from
    // baseUrl().
    if (!backend.start(QHostAddress::LocalHost, 0, &error)) {
        QTextStream(stderr) << error << "\n";
        return 1;
    }
    const QString token = signedInOwner(backend);
    const QString probeDocument = kBusiness + QStringLiteral("/probe/one");
    // Written before the bench object exists, because its live-target probe asks for this document
    // at once.
    backend.runOnThread([&](cloud::CloudServer &server) {
        server.part<cloud::DocumentsService>()->store().commit(
            cloud::Caller::system(), {docs::WriteBuilder::set(probeDocument, fields(1, 0, 10))});
    });
    // Declared after the backend, so its probes end while the server still runs.
    Bench bench(backend, token, probeDocument);
    // "Longest" is the longest answer to the probe while the request ran: /healthz answered by the
    // server's thread alone, and a live target's snapshot read from the store on that thread.
    bench::Table table({"request", "rounds", "request median", "request max", "/healthz longest (median, max)",
                        "live target longest (median, max)"});
    // Runs one case for all its rounds and adds a table line. Times arrive in nanoseconds and are
    // stored as microseconds, the unit bench::ms() is given throughout.
    auto row = [&](const QString &name, const std::function<Run(int)> &once) {
        bench::Samples request, health, listen;
        for (int r = 0; r < rounds; ++r) {
            const Run run = once(r);
            if (run.status != 200 || run.healthNs < 0 || run.listenNs < 0) {
                QTextStream(stderr) << name << ": failed\n";
                std::exit(1);
            }
            request.add(run.requestNs / 1000.0);
            health.add(run.healthNs / 1000.0);
            listen.add(run.listenNs / 1000.0);
        }
        // The percentile at 1 is the largest sample, which gives the "max" columns.
        table.add({name, QString::number(rounds), bench::ms(request.median()), bench::ms(request.percentile(1)),
                   bench::ms(health.median()) + ", " + bench::ms(health.percentile(1)),
                   bench::ms(listen.median()) + ", " + bench::ms(listen.percentile(1))});
    };
    // Counts through all the rows, so no two writes sent over HTTP carry the same `n`.
    int serial = 0;

    if (wanted("commit")) {
        // 500 new documents that fill the 10 MiB body.
        {
            // The full run gives 10,000,000 / 500 - 200 = 19,800 bytes of text per document, the
            // 200 being room for its name and the JSON around it. The smoke run's 10,000,000 / 20
            // / 25 - 200 comes to the same size with fewer documents.
            const int text = 10 * 1000 * 1000 / writes / (smoke ? 25 : 1) - 200;
            QByteArray sample;
            row(QStringLiteral("commit, %1 new documents of %2 KB of text").arg(writes).arg(text / 1000), [&](int r) {
                // The round number is part of each document's name, so every round creates new
                // documents instead of overwriting the last round's.
                std::vector<QByteArray> list;
                for (int i = 0; i < writes; ++i)
                    list.push_back(setWrite(QStringLiteral("%1/wide/r%2-d%3").arg(kBusiness).arg(r).arg(i),
                                            fieldsJson(++serial, 0, text)));
                return bench.post(QStringLiteral("commit"), commitBody(list));
            });
        }
        // Documents near the limit, of one large text, and of as many small values as fit.
        {
            // Nine texts of 1,000,000 bytes and their JSON stay under the 10,485,760 bytes of a 10
            // MiB body.
            const int count = smoke ? 2 : 9;
            row(QStringLiteral("commit, %1 new documents of a %2 KB text").arg(count).arg(nearLimitText / 1000),
                [&](int r) {
                    std::vector<QByteArray> list;
                    for (int i = 0; i < count; ++i)
                        list.push_back(setWrite(QStringLiteral("%1/text/r%2-d%3").arg(kBusiness).arg(r).arg(i),
                                                fieldsJson(++serial, 0, nearLimitText)));
                    return bench.post(QStringLiteral("commit"), commitBody(list));
                });
        }
        {
            // Four such documents just fit into a 10 MiB body; a fifth would exceed it.
            const int count = smoke ? 1 : 4;  // 2.3 MB of JSON each
            const int ints = smoke ? nearLimitInts / 10 : nearLimitInts;
            row(QStringLiteral("commit, %1 new documents of %2 small values").arg(count).arg(ints), [&](int r) {
                std::vector<QByteArray> list;
                for (int i = 0; i < count; ++i)
                    list.push_back(setWrite(QStringLiteral("%1/values/r%2-d%3").arg(kBusiness).arg(r).arg(i),
                                            fieldsJson(++serial, ints, 0)));
                return bench.post(QStringLiteral("commit"), commitBody(list));
            });
        }
        // A small body that rewrites stored documents near the limit: every write decodes,
        // checks and stores its whole document again.
        {
            const int count = smoke ? 20 : 500;
            const int text = smoke ? nearLimitText / 20 : nearLimitText;
            // Seeded outside the timed rounds, ten documents to a commit: 500 texts of 1 MB go in
            // as 50 commits of about 10 MB. The next two blocks change these same documents, so
            // this one has to run first.
            seedDirect(backend, QStringLiteral("stored_text"), count, 0, text, 10);
            row(QStringLiteral("commit, %1 one-field changes of stored documents of a %2 KB text")
                    .arg(count)
                    .arg(text / 1000),
                [&](int) {
                    std::vector<QByteArray> list;
                    for (int i = 0; i < count; ++i)
                        list.push_back(
                            touchWrite(QStringLiteral("%1/stored_text/d%2").arg(kBusiness).arg(i), ++serial));
                    return bench.post(QStringLiteral("commit"), commitBody(list));
                });
        }
        // The same with a live target on the collection: the commit's changes are made into
        // the target's message on the server's thread.
        {
            const int count = smoke ? 20 : 500;
            // Kept for the whole block so the target is live in every round, and closed at its end
            // so the rows after it run without one. Its messages are received while post() runs
            // its event loop.
            std::unique_ptr<QWebSocket> ws = bench.listenTo(QStringLiteral("stored_text"));
            if (!ws) return 1;
            row(QStringLiteral("  the same, with a live target on their collection"), [&](int) {
                std::vector<QByteArray> list;
                for (int i = 0; i < count; ++i)
                    list.push_back(touchWrite(QStringLiteral("%1/stored_text/d%2").arg(kBusiness).arg(i), ++serial));
                return bench.post(QStringLiteral("commit"), commitBody(list));
            });
        }
        // A function of the desk that reads a reservation and commits one change to it, sent
        // while the slowest of these commits runs: its commit waits for that one.
        {
            const int count = smoke ? 20 : 500;
            const QString reservation = kBusiness + QStringLiteral("/reservations_slots/r1");
            // Gives the function a reservation with one unread message to work on; it is committed
            // before any round is timed.
            backend.runOnThread([&](cloud::CloudServer &server) {
                server.part<cloud::DocumentsService>()->store().commit(
                    cloud::Caller::system(),
                    {docs::WriteBuilder::set(
                        reservation, QVariantMap{{"chat", true}, {"chat_unread", QVariantMap{{"owner", qint64(1)}}}})});
            });
            // The request columns of this row show the function's time alone, while the probe
            // columns cover the commit too.
            row(QStringLiteral("function \"reservation_mark_chat_read\" sent during that commit"), [&](int) {
                std::vector<QByteArray> list;
                for (int i = 0; i < count; ++i)
                    list.push_back(touchWrite(QStringLiteral("%1/stored_text/d%2").arg(kBusiness).arg(i), ++serial));
                return bench.callDuring(commitBody(list), QStringLiteral("reservation_mark_chat_read"),
                                        "{\"reservationPath\":" + jsonString(reservation) + "}");
            });
        }
        {
            // 100 rather than 500: decoded, 500 of them would take more memory than a shared
            // machine has to spare; the time grows with the count.
            const int count = smoke ? 20 : 100;
            const int ints = smoke ? nearLimitInts / 20 : nearLimitInts;
            // Ten documents to a commit again, each with the long list of integers instead of a
            // text.
            seedDirect(backend, QStringLiteral("stored_values"), count, ints, 0, 10);
            row(QStringLiteral("commit, %1 one-field changes of stored documents of %2 small values")
                    .arg(count)
                    .arg(ints),
                [&](int) {
                    std::vector<QByteArray> list;
                    for (int i = 0; i < count; ++i)
                        list.push_back(
                            touchWrite(QStringLiteral("%1/stored_values/d%2").arg(kBusiness).arg(i), ++serial));
                    return bench.post(QStringLiteral("commit"), commitBody(list));
                });
        }
    }

    // Seeds a collection of its own, so it also works alone under --only query.
    if (wanted("query")) {
        // 100,000 documents of about 1 KB.
        seedDirect(backend, QStringLiteral("many"), collection, 0, 900, 500);
        // The seeding numbered `n` upwards from 0, so this order is the reverse of the one the
        // documents were written in.
        const QByteArray all =
            "{\"structuredQuery\":{\"from\":[{\"collectionId\":\"many\"}],\"orderBy\":[{\"field\":{\"fieldPath\":\"n\"},\"direction\":\"DESCENDING\"}]}}";
        // Declared outside the callback so that the last round's answer size is still there for
        // the line added below.
        qint64 answer = 0;
        row(QStringLiteral("runQuery, all %1 documents of a collection, ordered").arg(collection), [&](int) {
            const Run run = bench.post(QStringLiteral("runQuery"), all, kBusiness);
            answer = run.answerBytes;
            return run;
        });
        // Follows row(), which has already added its own line, so the size appears beneath it; the
        // dashes fill the other five columns.
        table.add({QStringLiteral("  (its answer: %1)").arg(mib(answer)), "-", "-", "-", "-", "-"});
        // `status` holds a plain string in every seeded document and this operator matches only
        // lists, so nothing qualifies and the answer stays small: the time is that of the search,
        // not of sending results.
        const QByteArray none =
            "{\"structuredQuery\":{\"from\":[{\"collectionId\":\"many\"}],\"where\":{\"fieldFilter\":{\"field\":{\"fieldPath\":\"status\"},"
            "\"op\":\"ARRAY_CONTAINS\",\"value\":{\"stringValue\":\"x\"}}}}}";
        row(QStringLiteral("runQuery, %1 documents looked at, none matches").arg(collection),
            [&](int) { return bench.post(QStringLiteral("runQuery"), none, kBusiness); });
        // Ascending by `n` with a limit of 100, so the answer holds the documents numbered 0 to
        // 99.
        const QByteArray limited =
            "{\"structuredQuery\":{\"from\":[{\"collectionId\":\"many\"}],\"orderBy\":[{\"field\":{\"fieldPath\":\"n\"}}],\"limit\":100}}";
        row(QStringLiteral("runQuery, the first 100 of %1 documents, ordered").arg(collection),
            [&](int) { return bench.post(QStringLiteral("runQuery"), limited, kBusiness); });
        // Opens a new channel each round, so the request time includes connecting as well as the
        // snapshot.
        row(QStringLiteral("live target over all %1 documents, until its snapshot is whole").arg(collection),
            [&](int) { return bench.listen(QStringLiteral("many")); });
    }

    table.print();
    // A peak over the process's whole life, seeding included, and not the memory of any one row.
    QTextStream(stdout) << "(peak memory of the process: " << rssKb() / 1024 << " MB)\n";
    return 0;
}
