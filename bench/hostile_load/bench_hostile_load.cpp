// The backend under attack from one machine: what each attack costs the server in memory and
// how long /healthz takes to answer another client meanwhile.
//
//   bench_hostile_load            full run (about two minutes)
//   bench_hostile_load --smoke    a short run that only shows that everything works
//   bench_hostile_load --only 1|2|3|4|6   one group of rows
//
// Every row starts a server of its own in a child process (this program with --serve), so that
// its memory (/proc/<pid>/status) is the server's alone and its peak is that row's. The attacker
// and the probes run here: /healthz is asked over and over on a kept-alive connection of its own
// from 127.0.0.1, while the attackers connect from other loopback addresses (127.0.1.x and up),
// so that the per-address caps meet them and not the probe.
#include "../bench_table.h"
#include "cloud/auth/auth_part.h"
#include "cloud/cli/grant_command.h"
#include "cloud/http/cloud_server.h"
#include "cloud/store/documents_service.h"
#include "platform/docs/model/write_builder.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QMutex>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtNetwork/QTcpSocket>

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {

// The database part of the document paths, used both in the commit URL and as the parent of the
// listen queries.
const QString kRoot = QStringLiteral("projects/zentavo-local/databases/(default)/documents");
// The child grants this business to the owner and seeds its "big" collection; the attacks query
// the same path.
const QString kBusiness = QStringLiteral("business_sa/b0");
// Attacker and server are the same program, so the account the child creates and the one the
// parent signs in with come from the same constants.
const QString kEmail = QStringLiteral("owner@example.com");
const QString kPassword = QStringLiteral("hostile-bench-password-1");
const QByteArray kSignInPath = "/identitytoolkit.googleapis.com/v1/accounts:signInWithPassword";

// One monotonic clock for the whole process, started at its first use. The prober threads stamp
// their answers with it and the main thread cuts time spans with it, so the two can be compared.
QElapsedTimer &benchClock() {
    static QElapsedTimer c = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return c;
}
qint64 nowMs() { return benchClock().elapsed(); }

bool g_smoke = false;  // shorter settling waits

// Takes the soft descriptor limit to `wanted` (0 = as high as the hard limit allows).
void setDescriptorLimit(rlim_t wanted) {
    // Only the soft limit moves, and not above the hard one, which needs no privilege. With 1,024
    // wanted and a hard limit of 4,096 it becomes 1,024; if the limit cannot be read, nothing
    // changes.
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
    limit.rlim_cur = wanted == 0 ? limit.rlim_max : std::min(wanted, limit.rlim_max);
    setrlimit(RLIMIT_NOFILE, &limit);
}

// ---- the server's side, in a child process --------------------------------------------------

int argValue(const QStringList &args, const char *name, int fallback) {
    // A missing name gives the fallback. A name at the very end, without a value, gives 0, since
    // value() returns an empty string there.
    const qsizetype at = args.indexOf(QLatin1String(name));
    return at < 0 ? fallback : args.value(at + 1).toInt();
}

// Serves until killed; prints "READY <port> <owner's token>" once it listens and is seeded.
int serveChild(const QStringList &args) {
    // Set before the server is built, so that whatever it opens falls under the limit. Without the
    // option the limit is as high as the hard one allows.
    const int fdLimit = argValue(args, "--fd-limit", 0);
    setDescriptorLimit(static_cast<rlim_t>(fdLimit));
    cloud::CloudOptions options;
    // The folder after --serve is a temporary one that belongs to the parent's Server object,
    // which removes it.
    options.dataDir = args.value(args.indexOf(QStringLiteral("--serve")) + 1);
    // Without the option the server keeps its own default, so only the idle-connection rows run
    // with shortened time-outs.
    options.http.headerTimeoutMs = argValue(args, "--head-ms", options.http.headerTimeoutMs);
    options.http.idleTimeoutMs = argValue(args, "--idle-ms", options.http.idleTimeoutMs);
    cloud::CloudServer server(options);
    QString error;
    if (!server.listen(QHostAddress::LocalHost, 0, &error)) {
        QTextStream(stderr) << error << "\n";
        return 1;
    }
    // References into the server, which lives on this function's stack until the event loop ends.
    cloud::DocumentStore &store = server.part<cloud::DocumentsService>()->store();
    cloud::Accounts &accounts = server.part<cloud::AuthPart>()->accounts();
    // The account has to exist before the sign-in below can return its token; the owner record
    // between them gives it the business.
    accounts.createAccount(kEmail, kPassword, true);
    store.commit(cloud::Caller::system(),
                 {docs::WriteBuilder::set(QStringLiteral("owners/") + kEmail,
                                          cloud::grantedOwnerRecord(std::nullopt, kEmail, kBusiness,
                                                                    QStringLiteral("owner"), std::nullopt))});
    const QString token = accounts.signIn(kEmail, kPassword).idToken;
    // Documents of about 1 KB each in "big".
    const int seed = argValue(args, "--seed", 0);
    QList<docs::Write> writes;
    for (int i = 0; i < seed; ++i) {
        writes.push_back(docs::WriteBuilder::set(
            QStringLiteral("%1/big/d%2").arg(kBusiness).arg(i),
            QVariantMap{{"n", qint64(i)}, {"status", "confirmed"}, {"text", QString(960, QChar('x'))}}));
        // Commits in batches of 500, with the last index closing a short batch. 1,000 documents
        // take two commits, 36,000 take 72, and a seed of 0 takes none.
        if (writes.size() == 500 || i + 1 == seed) {
            store.commit(cloud::Caller::system(), writes);
            writes.clear();
        }
    }
    // Comes after the seeding, so the parent measures none of it. Qt::endl flushes the line,
    // without which the parent would go on waiting; the parent splits it at spaces into exactly
    // three words.
    QTextStream(stdout) << "READY " << server.port() << ' ' << token << Qt::endl;
    return QCoreApplication::exec();
}

// ---- what the attacker sees of the server's process -----------------------------------------

qint64 statusKb(qint64 pid, const char *key) {
    // Keys are passed with their colon, as in "VmRSS:". A line "VmRSS:   51200 kB" gives 51200; a
    // process that is gone or a missing key gives 0.
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key)) return line.mid(qstrlen(key)).trimmed().split(' ').first().toLongLong();
    return 0;
}

// Starts the peak (VmHWM) again from the present size; false where the kernel does not allow it.
bool resetPeak(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/clear_refs").arg(pid));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

// The server's open sockets: its listener, the probes' connections and the attackers' it holds.
int socketCount(qint64 pid) {
    // Counts from outside through /proc, so the server needs no counter of its own. QDir::System
    // is needed because the links point to names such as "socket:[123]" that are no files, and Qt
    // lists broken links only with it.
    const QString dir = QStringLiteral("/proc/%1/fd").arg(pid);
    int n = 0;
    for (const QString &fd : QDir(dir).entryList(QDir::System | QDir::NoDotAndDotDot))
        if (QFile::symLinkTarget(dir + QLatin1Char('/') + fd).contains(QLatin1String("socket:"))) ++n;
    if (n > 0) return n;
    // symLinkTarget resolves relative to the folder; read the links themselves.
    for (const QString &fd : QDir(dir).entryList(QDir::System | QDir::NoDotAndDotDot)) {
        // readlink adds no terminator; the zeroed buffer and the one byte held back supply it for
        // the comparison.
        char target[64] = {};
        const QByteArray path = (dir + QLatin1Char('/') + fd).toLocal8Bit();
        if (readlink(path.constData(), target, sizeof target - 1) > 0 && qstrncmp(target, "socket:", 7) == 0) ++n;
    }
    return n;
}

double cpuSeconds(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QByteArray all = f.readAll();
    // The process name in parentheses can itself hold spaces or brackets, so the split starts
    // after the last ')' and the space behind it.
    const QList<QByteArray> fields = all.mid(all.lastIndexOf(')') + 2).split(' ');
    // utime and stime are the 14th and 15th fields; the list starts at the 3rd.
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Waits with the event loop running. A plain sleep would stall the attackers' sockets and the
// memory sampler, which live on this thread.
void pump(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until `done` or `ms` passed; true when done.
bool pumpUntil(const std::function<bool()> &done, int ms) {
    // The condition is tested before the time, so one already met returns true even when no time
    // is left. Callers that want the whole window pass a condition that stays false; a negative
    // time then ends the wait at once.
    const qint64 end = nowMs() + ms;
    while (!done()) {
        if (nowMs() >= end) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Half a millisecond of rest per turn, so that waiting does not use up a core the server
        // may need.
        QThread::usleep(500);
    }
    return true;
}

// The server in a child process of its own.
class Server {
public:
    explicit Server(const QStringList &extra) {
        // The child's errors go straight to this program's stderr, while its stdout stays readable
        // here for the READY line.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QCoreApplication::applicationFilePath(),
                        QStringList{QStringLiteral("--serve"), m_data.path()} + extra);
        // Collects output until the line is complete. One wait may last five minutes, because a
        // child that seeds many documents prints nothing before it is done.
        QByteArray line;
        while (!line.endsWith('\n') && m_process.waitForReadyRead(300000)) line += m_process.readAll();
        const QList<QByteArray> words = line.trimmed().split(' ');
        // A child that failed to listen ends without a line on stdout, which leaves fewer than
        // three words and ends the whole benchmark.
        if (words.size() != 3 || words[0] != "READY") {
            QTextStream(stderr) << "the server did not start: " << line << "\n";
            std::exit(1);
        }
        port = static_cast<quint16>(words[1].toUInt());
        token = words[2];
    }
    ~Server() {
        // The child's event loop has no end of its own, so it is killed. Waiting for it makes sure
        // that it no longer writes to the data folder.
        m_process.kill();
        m_process.waitForFinished(10000);
    }
    qint64 pid() const { return m_process.processId(); }

    quint16 port = 0;
    QByteArray token;

private:
    // Declared before the process, so it is destroyed after it: the folder goes only once the
    // child is gone.
    QTemporaryDir m_data;
    QProcess m_process;
};

// ---- HTTP on raw sockets --------------------------------------------------------------------

// Takes one whole answer off the front of `buffer`; false while it is not complete.
bool takeAnswer(QByteArray &buffer, int *status) {
    // Leaves an incomplete answer in the buffer for the next call, and bytes after a complete one
    // stay for the answer they begin. With the head's end at 80 and a Content-Length of 15, the
    // answer is whole at 80 + 4 + 15 = 99 bytes. A head without Content-Length counts as having no
    // body.
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0) return false;
    const QByteArray head = buffer.left(end).toLower();
    const qsizetype at = head.indexOf("content-length:");
    const qint64 length = at < 0 ? 0 : head.mid(at + 15, head.indexOf("\r\n", at) - at - 15).trimmed().toLongLong();
    if (buffer.size() < end + 4 + length) return false;
    *status = buffer.mid(9, 3).toInt();
    buffer.remove(0, end + 4 + length);
    return true;
}

// Both values go into the JSON as they are, so they must hold no quotes or backslashes.
// Content-Length is counted on the UTF-8 bytes, not on characters.
QByteArray signInRequest(const QString &email, const QString &password) {
    const QByteArray body =
        R"({"email":")" + email.toUtf8() + R"(","password":")" + password.toUtf8() + R"(","returnSecureToken":true})";
    return "POST " + kSignInPath +
           " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

struct Answer {
    // On the nowMs() clock, so that answers can be assigned to a time span afterwards.
    qint64 startMs;
    double ms;
    int status;  // 0: no answer (closed, refused or 10 s without one)
};

struct Summary {
    bench::Samples ms;
    std::map<int, int> statuses;

    QString latency() const {
        // Median and maximum. Without samples there is nothing to rank, so a dash stands for both.
        if (ms.us.empty()) return QStringLiteral("-");
        return QString::number(ms.median(), 'f', 1) + " / " + QString::number(ms.percentile(1), 'f', 1) + " ms";
    }
    QString answers() const {
        // The map is sorted by status, so requests without an answer come first, as in "none×3
        // 200×412".
        QStringList out;
        for (const auto &[status, n] : statuses)
            out << (status ? QString::number(status) : QStringLiteral("none")) + QStringLiteral("×") +
                       QString::number(n);
        return out.join(QLatin1Char(' '));
    }
};

// Sends one request over and over on a kept-alive connection of its own (opened again when the
// server closes it; the reconnection counts in the answer's time), from a thread of its own.
class Prober : public QThread {
public:
    // The request is repeated unchanged; the pause lies between an answer and the next request, so
    // there is one request under way at a time.
    Prober(quint16 port, QByteArray request, int pauseMs)
        : m_port(port), m_request(std::move(request)), m_pauseMs(pauseMs) {}
    ~Prober() override {
        // The thread uses the members, so it has to end before they go. A request still waiting
        // for its answer can hold this up for its 10 s.
        m_stop = true;
        wait();
    }

    // The answers to requests started in [fromMs, toMs).
    Summary between(qint64 fromMs, qint64 toMs) {
        // The thread may be adding answers meanwhile, hence the lock. An answer belongs to the
        // span in which its request started, even if it came later, so two adjoining spans share
        // none.
        QMutexLocker lock(&m_mutex);
        Summary out;
        for (const Answer &a : m_answers)
            if (a.startMs >= fromMs && a.startMs < toMs) {
                out.ms.add(a.ms);
                ++out.statuses[a.status];
            }
        return out;
    }

protected:
    void run() override {
        // Created inside run(), so the socket belongs to this thread. It works with the blocking
        // waits alone and needs no event loop.
        QTcpSocket socket;
        QByteArray buffer;
        while (!m_stop) {
            const qint64 start = nowMs();
            QElapsedTimer took;
            took.start();
            int status = 0;
            if (socket.state() != QAbstractSocket::ConnectedState) {
                // Drops what is left of the old connection; half an answer in the buffer would
                // otherwise be read as the start of the next one.
                socket.abort();
                buffer.clear();
                socket.connectToHost(QHostAddress::LocalHost, m_port);
                socket.waitForConnected(10000);
                // Sends small requests at once instead of letting TCP hold them back to join them,
                // which would show up as server latency.
                socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
            }
            if (socket.state() == QAbstractSocket::ConnectedState) {
                socket.write(m_request);
                // The 10 s apply to the whole answer, not to one read: after 4 s of partial data
                // the next wait lasts 6 s at most.
                QElapsedTimer wait;
                wait.start();
                while (!takeAnswer(buffer, &status) && wait.elapsed() < 10000) {
                    if (!socket.waitForReadyRead(static_cast<int>(10000 - wait.elapsed()))) break;
                    buffer += socket.readAll();
                }
            }
            // A late answer on this connection would be taken for the next request's, so the
            // connection is given up and the next turn opens a new one.
            if (status == 0) socket.abort();
            {
                QMutexLocker lock(&m_mutex);
                m_answers.push_back({start, took.nsecsElapsed() / 1e6, status});
            }
            // After a failure the pause is at least 20 ms, so a server that refuses connections is
            // not hammered in a tight loop by its own probe.
            QThread::msleep(static_cast<unsigned long>(status == 0 ? std::max(m_pauseMs, 20) : m_pauseMs));
        }
    }

private:
    quint16 m_port;
    QByteArray m_request;
    int m_pauseMs;
    // Set by the destroying thread and read by run(), hence atomic; the answers are guarded by the
    // mutex instead.
    std::atomic<bool> m_stop{false};
    QMutex m_mutex;
    std::vector<Answer> m_answers;
};

// Binding first fixes the address the server sees; port 0 leaves the port to the system. The call
// returns before the connection stands, so callers wait or react to connected(). The owner deletes
// the socket.
QTcpSocket *openFrom(const QHostAddress &source, quint16 port, QObject *owner) {
    auto *s = new QTcpSocket(owner);
    s->bind(source, 0);
    s->connectToHost(QHostAddress::LocalHost, port);
    return s;
}

// Fills the third and fourth number of a loopback address, so host must stay within 1 to 254.
// Linux accepts the whole loopback range as local without setting any of it up.
QHostAddress attacker(int network, int host) {
    return QHostAddress(QStringLiteral("127.0.%1.%2").arg(network).arg(host));
}

// ---- one row ---------------------------------------------------------------------------------

struct Row {
    QString attack;
    // In kB, as /proc gives them: before the attack, the highest during it, and after the
    // attacker's sockets are closed and a short wait.
    qint64 beforeKb = 0, peakKb = 0, afterKb = 0;
    double cpu = 0;  // the server's CPU time over the attack, as a share of one core
    Summary health;
    QString outcome;
};

// The server's memory and CPU and the /healthz answers over one attack.
class Watch {
public:
    // Starts the probe and lets it settle before the first reading, so that its connection and its
    // memory count as part of the state before. The row must outlive this object, which writes to
    // it through the reference. The calls that follow are end(), then closing the attacker's
    // sockets, then after().
    Watch(Server &server, Row &row)
        : m_server(server), m_row(row), m_health(server.port, "GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 2) {
        m_health.start();
        pump(g_smoke ? 150 : 400);
        m_baseSockets = socketCount(server.pid());
        m_row.beforeKb = statusKb(server.pid(), "VmRSS:");
        // After the reading of the present size and before the attack, so the start and the
        // seeding of the server do not count as the peak.
        m_peakReset = resetPeak(server.pid());
        m_cpu = cpuSeconds(server.pid());
        m_from = nowMs();
        // A second source for the peak, sampled every 10 ms while this thread's event loop runs.
        m_sampler.setInterval(10);
        QObject::connect(&m_sampler, &QTimer::timeout,
                         [this] { m_sampledKb = std::max(m_sampledKb, statusKb(m_server.pid(), "VmRSS:")); });
        m_sampler.start();
    }
    // The server's sockets beyond those it had before the attack.
    int attackerSockets() const { return socketCount(m_server.pid()) - m_baseSockets; }
    // Lets a row take another prober's answers from the same start as the /healthz ones.
    qint64 from() const { return m_from; }

    // The attack is over (its sockets may still be open).
    void end() {
        // Taken first, so that the readings below do not lengthen the span they are divided by.
        const qint64 to = nowMs();
        m_sampler.stop();
        // CPU seconds per second of attack: 3 s of CPU in 6 s give 0.5, and several busy threads
        // can exceed 1. The lower bound keeps a span of 0 ms from dividing by zero.
        m_row.cpu = (cpuSeconds(m_server.pid()) - m_cpu) / std::max<double>(0.001, (to - m_from) / 1000.0);
        // Without a reset VmHWM would still hold the peak of start and seeding, so then only the
        // samples count.
        m_row.peakKb = std::max(m_sampledKb, m_peakReset ? statusKb(m_server.pid(), "VmHWM:") : 0);
        m_row.health = m_health.between(m_from, to);
    }
    // The attacker's sockets are closed.
    void after() {
        // Gives the server time to notice the closed connections and free what they held before
        // its memory is read.
        pump(g_smoke ? 300 : 1000);
        m_row.afterKb = statusKb(m_server.pid(), "VmRSS:");
    }

private:
    Server &m_server;
    Row &m_row;
    Prober m_health;
    QTimer m_sampler;
    int m_baseSockets = 0;
    bool m_peakReset = false;
    double m_cpu = 0;
    qint64 m_from = 0;
    qint64 m_sampledKb = 0;
};

// (1) Connections that send nothing, half a head, or one request and then nothing.
Row idleConnections(const QString &name, int total, int headMs, int idleMs, const QStringList &serverArgs) {
    Row row;
    row.attack = name;
    // Both time-outs are set explicitly, so the waits below are matched to what this server really
    // uses.
    Server server(serverArgs + QStringList{QStringLiteral("--head-ms"), QString::number(headMs),
                                           QStringLiteral("--idle-ms"), QString::number(idleMs)});
    Watch watch(server, row);
    // Owns the sockets. Declared after the server and the watch, it is destroyed before them.
    QObject owner;
    std::vector<QTcpSocket *> sockets;
    int refused = 0, answered = 0, heldOpen = 0;
    for (int i = 0; i < total; ++i) {
        // 0 stays silent, 1 sends half a head, 2 sends one whole request and then nothing.
        const int kind = i % 3;
        // Three neighbours, one of each kind, share an address, and the addresses repeat after 15
        // groups: connection 44 uses host 15 and connection 45 host 1 again. 3,000 connections
        // make about 200 per address.
        QTcpSocket *s = openFrom(attacker(1, 1 + (i / 3) % 15), server.port, &owner);
        QObject::connect(s, &QTcpSocket::connected, s, [s, kind] {
            // The last header line has no end, so the head stays incomplete and the head time-out
            // applies to it.
            if (kind == 1) s->write("GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ");
            if (kind == 2) s->write("GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        });
        QObject::connect(s, &QTcpSocket::readyRead, s, [s, &refused, &answered] {
            const QByteArray in = s->readAll();
            if (in.startsWith("HTTP/1.1 503")) ++refused;
            else if (in.startsWith("HTTP/1.1 ")) ++answered;
        });
        sockets.push_back(s);
        // Waits until the latest batch has left the connecting state before opening more, so at
        // most 100 connects are pending at once. A last batch may be shorter: with 90 in all, i %
        // 100 + 1 covers those 90.
        if (i % 100 == 99 || i + 1 == total) {
            pumpUntil(
                [&] {
                    return std::all_of(sockets.end() - (i % 100 + 1), sockets.end(), [](QTcpSocket *x) {
                        return x->state() != QAbstractSocket::ConnectingState &&
                               x->state() != QAbstractSocket::HostLookupState;
                    });
                },
                5000);
            // Read after each batch, as the server may already have closed early connections by
            // the time the last ones open.
            heldOpen = std::max(heldOpen, watch.attackerSockets());
        }
    }
    pump(100);
    const qint64 opened = nowMs();
    heldOpen = std::max(heldOpen, watch.attackerSockets());
    // Both waits count from the last opening, not from each other: with 3 s and 8 s the sockets
    // are counted 4 s and 9 s after it. The extra second gives the server time to act on its
    // time-out.
    pumpUntil([] { return false; }, static_cast<int>(opened + headMs + 1000 - nowMs()));
    const int heldHead = watch.attackerSockets();
    pumpUntil([] { return false; }, static_cast<int>(opened + idleMs + 1000 - nowMs()));
    const int heldIdle = watch.attackerSockets();
    // The attack ends here for the figures; the sockets are closed only afterwards, so their
    // clean-up falls under after().
    watch.end();
    for (QTcpSocket *s : sockets) s->abort();
    watch.after();
    row.outcome =
        QStringLiteral(
            "%1 opened (a third silent, half a head, one request); server held at most %2 at once, %3 after the head time-out, %4 after the idle time-out; 503 to %5")
            .arg(total)
            .arg(heldOpen)
            .arg(heldHead)
            .arg(heldIdle)
            .arg(refused);
    return row;
}

// (2) Connections that announce a large body and send it as fast as the server takes it.
Row largeBodies(const QString &name, const QByteArray &head, int count, qint64 sendBytes, int windowMs) {
    Row row;
    row.attack = name;
    Server server({});
    QByteArray request = head;
    // Puts this server's token into heads that carry the placeholder; the others pass unchanged.
    request.replace("TOKEN", server.token);
    Watch watch(server, row);
    QObject owner;
    struct Attack {
        QTcpSocket *socket;
        qint64 queued = 0;
        qint64 sent = 0;
        int status = 0;
        qint64 closedMs = -1;
        QByteArray in;
        QString error;
    };
    // Sized once and not changed again, because the handlers below keep references to its
    // elements.
    std::vector<Attack> attacks(static_cast<size_t>(count));
    const QByteArray chunk(64 * 1024, '7');
    const qint64 start = nowMs();
    for (Attack &a : attacks) {
        // All of them come from one address, so the per-address caps apply to them together.
        a.socket = openFrom(attacker(2, 1), server.port, &owner);
        // Tops up the socket's buffer to about 256 KiB and no further. That bounds the attacker's
        // own memory, and the amount queued follows how fast the server takes it instead of
        // jumping to sendBytes at once.
        auto feed = [&a, &chunk, sendBytes] {
            while (a.socket->state() == QAbstractSocket::ConnectedState && a.socket->bytesToWrite() < 256 * 1024 &&
                   a.queued < sendBytes) {
                a.socket->write(chunk);
                a.queued += chunk.size();
            }
            // What has left Qt's buffer; bytes still in the kernel's socket buffers are included.
            a.sent = a.queued - a.socket->bytesToWrite();
        };
        // The head goes out first and the first chunks right behind it, without waiting for the
        // server's reply.
        QObject::connect(a.socket, &QTcpSocket::connected, a.socket, [&a, request, feed] {
            a.socket->write(request);
            feed();
        });
        // Written bytes make room, so this keeps the sending going until sendBytes is queued or
        // the connection ends.
        QObject::connect(a.socket, &QTcpSocket::bytesWritten, a.socket, feed);
        QObject::connect(a.socket, &QTcpSocket::readyRead, a.socket, [&a] {
            a.in += a.socket->readAll();
            // The first status line wins; what comes later only adds to `in`.
            if (!a.status && a.in.startsWith("HTTP/1.1 ")) a.status = a.in.mid(9, 3).toInt();
        });
        // A broken connection can raise both errorOccurred and disconnected. The time is therefore
        // set once, and so is the text. UnknownSocketError is what Qt reports while no error has
        // occurred.
        auto closed = [&a, start] {
            if (a.closedMs < 0) a.closedMs = nowMs() - start;
            if (a.error.isEmpty() && a.socket->error() != QAbstractSocket::UnknownSocketError)
                a.error = a.socket->errorString();
            a.sent = a.queued - a.socket->bytesToWrite();
        };
        QObject::connect(a.socket, &QTcpSocket::disconnected, a.socket, closed);
        QObject::connect(a.socket, &QTcpSocket::errorOccurred, a.socket, closed);
    }
    // The whole window, also once every attacker is done: the server's after-effects count.
    pumpUntil([] { return false; }, windowMs);
    // Counted before the attacker closes its sockets, so these are connections the server itself
    // still keeps.
    const int stillOpen = watch.attackerSockets();
    watch.end();
    bench::Samples sent, closedAt;
    std::map<int, int> statuses;
    QStringList errors;
    for (const Attack &a : attacks) {
        // The same message from many connections is listed once.
        if (!a.error.isEmpty() && !errors.contains(a.error)) errors << a.error;
        sent.add(a.sent / 1048576.0);
        // Connections the server left open have no closing time and stay out of the median.
        if (a.closedMs >= 0) closedAt.add(a.closedMs);
        ++statuses[a.status];
        a.socket->abort();
    }
    watch.after();
    QStringList answered;
    for (const auto &[status, n] : statuses)
        answered << (status ? QString::number(status) : QStringLiteral("none")) + QStringLiteral("×") +
                        QString::number(n);
    row.outcome =
        QStringLiteral(
            "answered %1; %2 of %3 closed by the server (median after %4 ms), %5 still held; the server took %6 MiB from each (median, max %7)")
            .arg(answered.join(' '))
            .arg(closedAt.us.size())
            .arg(count)
            .arg(closedAt.us.empty() ? QStringLiteral("-") : QString::number(closedAt.median(), 'f', 0))
            .arg(stillOpen)
            .arg(sent.median(), 0, 'f', 2)
            .arg(sent.percentile(1), 0, 'f', 2);
    if (!errors.isEmpty())
        row.outcome += QStringLiteral(" (the attacker saw: ") + errors.join(QStringLiteral("; ")) + QLatin1Char(')');
    return row;
}

// The HTTP request that turns a connection into a WebSocket. A fixed key is enough here, since
// openChannel looks only for status 101 and does not check the accept header.
QByteArray listenHandshake(quint16 port, const QByteArray &token) {
    return "GET /v1/listen HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
           "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n"
           "Authorization: Bearer " +
           token + "\r\n\r\n";
}

// A client frame's head: FIN and opcode, the mask bit, the length and a zero masking key (the
// payload then goes as it is).
QByteArray frameHead(quint8 finOpcode, quint64 length) {
    // Follows the WebSocket framing, with 0x80 in the second byte as the mask bit a client must
    // set. 100 fits the byte itself; 300 becomes 126 followed by 0x01 0x2C; 65,536, the size of
    // the fragments below, already takes 127 and eight bytes, highest first.
    QByteArray out;
    out += char(finOpcode);
    if (length < 126) {
        out += char(0x80 | length);
    } else if (length < 65536) {
        out += char(0x80 | 126);
        out += char(length >> 8);
        out += char(length & 0xff);
    } else {
        out += char(0x80 | 127);
        for (int i = 7; i >= 0; --i) out += char((length >> (8 * i)) & 0xff);
    }
    return out + QByteArray(4, '\0');
}

// 0x81 is the FIN bit plus the text opcode: the whole message in a single frame.
QByteArray textFrame(const QByteArray &payload) {
    return frameHead(0x81, static_cast<quint64>(payload.size())) + payload;
}

// Opens a live channel on a raw socket; null when the server did not switch protocols.
QTcpSocket *openChannel(Server &server, QObject *owner, QByteArray *rest) {
    // Works with blocking waits, so the sampler and other sockets on this thread rest meanwhile.
    // On failure the socket stays with its owner, and the callers end the program.
    QTcpSocket *s = openFrom(attacker(2, 1), server.port, owner);
    if (!s->waitForConnected(5000)) return nullptr;
    s->write(listenHandshake(server.port, server.token));
    // Reads to the end of the head, or until 5 s pass without data. Frames may have arrived
    // together with it; the bytes behind the blank line go to the caller, so that closeCode()
    // starts at a frame boundary.
    QByteArray in;
    while (in.indexOf("\r\n\r\n") < 0 && s->waitForReadyRead(5000)) in += s->readAll();
    if (!in.startsWith("HTTP/1.1 101")) {
        QTextStream(stderr) << "no live channel: " << in.left(200) << "\n";
        return nullptr;
    }
    *rest = in.mid(in.indexOf("\r\n\r\n") + 4);
    return s;
}

// The code of the server's close frame in `in`, 0 when none came.
int closeCode(const QByteArray &in) {
    // Reads 0 beyond the end, so a close frame that was cut short does not read outside the
    // buffer.
    auto byte = [&](qsizetype i) { return i < in.size() ? static_cast<quint8>(in[i]) : quint8(0); };
    // Walks from frame to frame. Frames from a server are not masked, so the payload follows the
    // length directly. A frame that has not fully arrived moves `i` past the end, and the result
    // is 0.
    for (qsizetype i = 0; i + 3 < in.size();) {
        const auto op = static_cast<quint8>(in[i]) & 0x0f;
        qint64 len = static_cast<quint8>(in[i + 1]) & 0x7f;
        qsizetype at = i + 2;
        if (len == 126) {
            len = (static_cast<quint8>(in[at]) << 8) | static_cast<quint8>(in[at + 1]);
            at += 2;
        } else if (len == 127) {
            len = 0;
            for (int k = 0; k < 8; ++k) len = (len << 8) | byte(at + k);
            at += 8;
        }
        // The payload of a close frame starts with the code, high byte first: 0x03 0xF1 is 1009.
        // 1005 is the protocol's number for a close frame without a code.
        if (op == 0x8) return len >= 2 ? (byte(at) << 8) | byte(at + 1) : 1005;
        i = at + len;
    }
    return 0;
}

// (3) A text message of `total` bytes on a live channel: one frame that announces it all, or
// frames of 64 KiB that each continue it.
Row largeMessage(const QString &name, qint64 total, bool fragmented, int windowMs) {
    Row row;
    row.attack = name;
    Server server({});
    Watch watch(server, row);
    QObject owner;
    QByteArray in;
    // Fills `in` with any frames that came with the handshake; later data is appended, so
    // closeCode() sees the stream from its first frame.
    QTcpSocket *s = openChannel(server, &owner, &in);
    if (!s) std::exit(1);
    const qint64 start = nowMs();
    qint64 queued = 0;
    qint64 closedMs = -1;
    const QByteArray chunk(64 * 1024, 'a');
    // Announces all 300 MiB before any payload, so the server can judge the size from the head
    // alone.
    if (!fragmented) s->write(frameHead(0x81, static_cast<quint64>(total)));
    auto feed = [&] {
        while (s->state() == QAbstractSocket::ConnectedState && s->bytesToWrite() < 256 * 1024 && queued < total) {
            // Opens with a text frame without FIN and goes on with continuation frames without
            // FIN. 300 MiB take 4,800 of them, none announcing more than 64 KiB, and the message
            // is not finished even after the last.
            if (fragmented) s->write(frameHead(queued == 0 ? 0x01 : 0x00, static_cast<quint64>(chunk.size())));
            s->write(chunk);
            queued += chunk.size();
        }
    };
    QObject::connect(s, &QTcpSocket::bytesWritten, s, feed);
    QObject::connect(s, &QTcpSocket::readyRead, s, [&] { in += s->readAll(); });
    QObject::connect(s, &QTcpSocket::disconnected, s, [&] { closedMs = nowMs() - start; });
    // The socket is already connected, so there is no connected() signal to start the sending; the
    // first call does, and bytesWritten keeps it going.
    feed();
    pumpUntil([] { return false; }, windowMs);
    const qint64 sent = queued - s->bytesToWrite();
    const int stillOpen = watch.attackerSockets();
    watch.end();
    s->abort();
    watch.after();
    // Only now, when everything received during the window is in the buffer.
    const int code = closeCode(in);
    // Without a disconnected() signal the server's own sockets decide: one left means it still
    // holds the channel, none means that it closed without the attacker noticing.
    row.outcome =
        QStringLiteral("%1; the server took %2 MiB of %3 MiB%4")
            .arg(closedMs >= 0 ? QStringLiteral("closed by the server after %1 ms").arg(closedMs)
                               : (stillOpen > 0 ? QStringLiteral("still held after %1 ms").arg(nowMs() - start)
                                                : QStringLiteral("closed, unseen")))
            .arg(sent / 1048576.0, 0, 'f', 2)
            .arg(total / 1048576)
            .arg(code ? QStringLiteral(", close code %1").arg(code) : QString());
    return row;
}

// (4) A live channel that asks for `targets` query targets over a large collection and never
// reads what it is sent.
Row neverReads(const QString &name, int documents, int targets, int windowMs) {
    Row row;
    row.attack = name;
    // The documents are committed before READY, so the memory they take belongs to the figure
    // before the attack.
    Server server({QStringLiteral("--seed"), QString::number(documents)});
    Watch watch(server, row);
    QObject owner;
    QByteArray in;
    QTcpSocket *s = openChannel(server, &owner, &in);
    if (!s) std::exit(1);
    s->setReadBufferSize(16 * 1024);  // once full, nothing more is taken from the kernel
    // Each target asks for the whole collection. In a full run that is about 40 MB per target and
    // about 4 GB for 100, which the server has to hold back, drop or refuse.
    for (int t = 1; t <= targets; ++t)
        s->write(textFrame(
            QStringLiteral(
                R"({"addTarget": {"targetId": %1, "query": {"parent": "%2/%3", "structuredQuery": {"from": [{"collectionId": "big"}]}}}})")
                .arg(t)
                .arg(kRoot, kBusiness)
                .toUtf8()));
    s->waitForBytesWritten(5000);
    const qint64 start = nowMs();
    qint64 cutMs = -1;
    pumpUntil(
        [&] {
            // The attacker does not read, so it may not notice a close. The server's own sockets
            // are asked instead, and the row ends as soon as the channel is gone from them.
            if (watch.attackerSockets() <= 0) cutMs = nowMs() - start;
            return cutMs >= 0;
        },
        windowMs);
    watch.end();
    s->abort();
    watch.after();
    // The size is an estimate of 1,100 bytes per document: 36,000 give 39 MB after the integer
    // division.
    row.outcome = QStringLiteral("%1 query targets over %2 documents (%3 MB), never read: %4")
                      .arg(targets)
                      .arg(documents)
                      .arg(documents * 1100 / 1000000)
                      .arg(cutMs >= 0 ? QStringLiteral("cut off after %1 ms").arg(cutMs)
                                      : QStringLiteral("still held after %1 ms").arg(nowMs() - start));
    return row;
}

// (6) Wrong passwords for made-up accounts, each connection sending the next once answered,
// while the real owner signs in again and again from 127.0.0.1.
Row signInFlood(const QString &name, int addresses, int perAddress, int baselineMs, int windowMs) {
    Row row;
    row.attack = name;
    Server server({});
    // The owner, signing in correctly with 50 ms between an answer and the next try. It starts
    // before the watch, so its connection belongs to the sockets counted before the attack.
    Prober user(server.port, signInRequest(kEmail, kPassword), 50);
    user.start();
    const qint64 baseFrom = nowMs();
    pump(baselineMs);
    // The owner's latency on the quiet server, to compare with the one during the flood.
    const Summary before = user.between(baseFrom, nowMs());
    Watch watch(server, row);
    QObject owner;
    std::map<int, int> flood;
    // Gives each attempt a new account name, so a limit per account would not stop the flood; only
    // the address or the total load can.
    int serial = 0;
    // Read by the handlers. Once false they send nothing more and do not reconnect.
    bool running = true;
    struct Client {
        QTcpSocket *socket = nullptr;
        QByteArray in;
        QHostAddress source;
    };
    // Held by pointer, because the handlers keep references to the clients while the vector still
    // grows.
    std::vector<std::unique_ptr<Client>> clients;
    // Declared before it is assigned, since the disconnect handler inside it calls it again.
    std::function<void(Client &)> connectClient;
    auto next = [&](Client &c) {
        c.socket->write(
            signInRequest(QStringLiteral("nobody%1@example.com").arg(++serial), QStringLiteral("wrong-password")));
    };
    connectClient = [&](Client &c) {
        // A reconnect runs from a timer tied to the old socket, so that socket must not be deleted
        // on the spot. The buffer is emptied because a partial answer ends with its connection.
        if (c.socket) c.socket->deleteLater();
        c.in.clear();
        c.socket = openFrom(c.source, server.port, &owner);
        QTcpSocket *s = c.socket;
        QObject::connect(s, &QTcpSocket::connected, s, [&c, &next] { next(c); });
        QObject::connect(s, &QTcpSocket::readyRead, s, [&c, s, &flood, &next, &running] {
            c.in += s->readAll();
            int status = 0;
            // One answer releases one new request, so the flood runs as fast as the server
            // answers, with one request open per connection.
            while (takeAnswer(c.in, &status)) {
                ++flood[status];
                if (running) next(c);
            }
        });
        QObject::connect(s, &QTcpSocket::disconnected, s, [&c, s, &running, &connectClient] {
            // The comparison ignores signals from a socket that has already been replaced. The 10
            // ms keep a server that closes at once from causing a tight loop of reconnects.
            if (running && c.socket == s) QTimer::singleShot(10, s, [&c, &connectClient] { connectClient(c); });
        });
    };
    for (int a = 0; a < addresses; ++a)
        for (int k = 0; k < perAddress; ++k) {
            clients.push_back(std::make_unique<Client>());
            // Up to 200 hosts per network number: the 64 addresses of the larger row are hosts 1
            // to 64 on one of them, with 4 connections each, 256 in all.
            clients.back()->source = attacker(3 + a / 200, 1 + a % 200);
            connectClient(*clients.back());
        }
    pump(windowMs);
    // Before the aborts below, whose disconnects would otherwise start new connections.
    running = false;
    watch.end();
    // From the start of the watch, so the owner's figures cover the attack and leave out the
    // settling time before it.
    const Summary during = user.between(watch.from(), nowMs());
    for (auto &c : clients) c->socket->abort();
    watch.after();
    QStringList floodAnswers;
    int floodTotal = 0;
    for (const auto &[status, n] : flood) {
        floodAnswers << QString::number(status) + QStringLiteral("×") + QString::number(n);
        floodTotal += n;
    }
    row.outcome =
        QStringLiteral(
            "%1 connections from %2 address(es), %3 wrong sign-ins answered (%4); the owner's sign-in median / max %5 before, %6 during (%7)")
            .arg(addresses * perAddress)
            .arg(addresses)
            .arg(floodTotal)
            .arg(floodAnswers.join(' '))
            .arg(before.latency(), during.latency(), during.answers());
    return row;
}

// From kB to MiB without decimals: 51200 gives "50".
QString mb(qint64 kb) { return QString::number(kb / 1024.0, 'f', 0); }

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The child takes this way out before any of the attacker's setup, so the descriptor limit it
    // runs with is the one serveChild sets.
    if (args.contains(QStringLiteral("--serve"))) return serveChild(args);
    const bool smoke = args.contains(QStringLiteral("--smoke"));
    g_smoke = smoke;
    const qsizetype onlyAt = args.indexOf(QStringLiteral("--only"));
    // --only without a value leaves this empty, which runs all groups.
    const QString only = onlyAt >= 0 ? args.value(onlyAt + 1) : QString();
    auto wanted = [&](const char *group) { return only.isEmpty() || only == QLatin1String(group); };
    setDescriptorLimit(0);  // the attacker holds thousands of connections
    // Starts the clock before any prober thread exists.
    benchClock();
    QFile load(QStringLiteral("/proc/loadavg"));
    // The machine's load before and after is printed at the end, to show whether other work may
    // have disturbed the figures.
    const QByteArray loadBefore = load.open(QIODevice::ReadOnly) ? load.readAll().trimmed() : QByteArray();
    load.close();

    std::vector<Row> rows;
    const qint64 mib = 1048576;
    // The smoke run keeps one row of each group and shrinks the counts and the waits.
    const int headMs = smoke ? 300 : 3000;
    // Longer than the head time-out plus the second waited after it, so the two waves of closed
    // connections can be counted apart.
    const int idleMs = smoke ? 900 : 8000;
    if (wanted("1")) {
        const int total = smoke ? 90 : 3000;
        rows.push_back(idleConnections(QStringLiteral("1 idle and half-open connections"), total, headMs, idleMs, {}));
        if (!smoke)
            rows.push_back(idleConnections(QStringLiteral("1 the same, server's descriptor limit 1,024"), total, headMs,
                                           idleMs, {QStringLiteral("--fd-limit"), QStringLiteral("1024")}));
    }
    if (wanted("2")) {
        const int count = smoke ? 3 : 12;
        // Less than the 64 MiB announced, so no request completes and an early answer comes from
        // the head or from a limit on the way.
        const qint64 send = smoke ? 4 * mib : 60 * mib;
        const int window = smoke ? 400 : 6000;
        const QByteArray commit =
            "POST /v1/" + kRoot.toUtf8() + ":commit HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n";
        // Ends with the blank line that closes the head, so it has to come last; the Authorization
        // header goes in front of it.
        const QByteArray announced = "Content-Length: " + QByteArray::number(64 * mib) + "\r\n\r\n";
        rows.push_back(
            largeBodies(QStringLiteral("2 64 MiB commit bodies, no token"), commit + announced, count, send, window));
        if (!smoke)
            rows.push_back(largeBodies(QStringLiteral("2 64 MiB commit bodies, signed in"),
                                       commit + "Authorization: Bearer TOKEN\r\n" + announced, count, send, window));
        if (!smoke)
            rows.push_back(largeBodies(QStringLiteral("2 64 MiB sign-in bodies (anonymous route)"),
                                       "POST " + kSignInPath +
                                           " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n" +
                                           announced,
                                       count, send, window));
        // Here the size stands only in the chunk's own line, in hex: 64 MiB is 4000000. With no
        // Content-Length the server cannot refuse by the head alone.
        rows.push_back(largeBodies(
            QStringLiteral("2 chunked sign-in bodies, a 64 MiB chunk"),
            "POST " + kSignInPath +
                " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n" +
                QByteArray::number(64 * mib, 16) + "\r\n",
            count, send, window));
    }
    if (wanted("3")) {
        const int window = smoke ? 400 : 5000;
        rows.push_back(
            largeMessage(QStringLiteral("3 one 300 MiB text frame, live channel"), 300 * mib, false, window));
        if (!smoke)
            rows.push_back(
                largeMessage(QStringLiteral("3 a 300 MiB message in 64 KiB frames"), 300 * mib, true, window));
    }
    if (wanted("4")) {
        // At 500 per commit a full run seeds in 72 commits, which is the long part of this
        // server's start.
        const int documents = smoke ? 1000 : 36000;  // about 40 MB of documents
        rows.push_back(neverReads(QStringLiteral("4 live channel that never reads"), documents, smoke ? 5 : 100,
                                  smoke ? 400 : 15000));
    }
    if (wanted("6")) {
        const int baseline = smoke ? 300 : 2000;
        const int window = smoke ? 500 : 8000;
        rows.push_back(
            signInFlood(QStringLiteral("6 wrong sign-ins from one address"), 1, smoke ? 4 : 50, baseline, window));
        if (!smoke)
            rows.push_back(signInFlood(QStringLiteral("6 wrong sign-ins from 64 addresses"), 64, 4, baseline, window));
    }

    bench::Table table({"attack", "server MB before / peak / after", "server CPU", "/healthz median / max",
                        "/healthz answers", "outcome"});
    // The rows hold finished figures, and their servers are gone by now; this only formats them.
    for (const Row &r : rows)
        table.add({r.attack, mb(r.beforeKb) + " / " + mb(r.peakKb) + " / " + mb(r.afterKb),
                   QString::number(r.cpu * 100, 'f', 0) + " %", r.health.latency(), r.health.answers(), r.outcome});
    table.print();
    // The file was closed after the first reading, so opening it again gives the present load.
    if (load.open(QIODevice::ReadOnly))
        QTextStream(stdout) << "(load average before: " << loadBefore << ", after: " << load.readAll().trimmed()
                            << "; row 1 with the head time-out at " << headMs << " ms and the idle time-out at "
                            << idleMs << " ms instead of 10 s and 60 s; everything else as the server ships)\n";
    return 0;
}
