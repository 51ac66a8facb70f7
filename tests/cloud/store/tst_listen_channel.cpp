// The live-updates channel against a real backend: what it keeps sending once its caller's
// credentials lapse or its access is taken away, what it refuses, and what a client that does
// not read or sends too much costs it.
#include "cloud/auth/auth_error.h"
#include "cloud/auth/auth_part.h"
#include "cloud/store/documents_service.h"
#include "cloud/store/listen_channel.h"
#include "platform/auth/auth_client.h"
#include "platform/auth/id_token_link.h"
#include "platform/docs/collection_reference.h"
#include "platform/docs/firestore.h"
#include "platform/docs/model/rest_codec.h"
#include "support/await_task.h"
#include "support/test_accounts.h"
#include "support/test_cloud.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QCoro/QCoroSignal>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QRandomGenerator>
#include <QtCore/QSemaphore>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWebSockets/QWebSocket>

#include "platform/docs/model/write_builder.h"

#include <atomic>
#include <functional>
#include <thread>

using testsupport::TestCloud;

namespace {

const QString kPassword = QStringLiteral("lozinka-123");
const QString kBusiness = QStringLiteral("business_sarajevo/b1");
const QString kAlice = QStringLiteral("alice@test.ba");

QVariantMap ownerRecord(const QVariantList &accessLevels, bool active = true) {
    return {{"email", kAlice}, {"active", active}, {"accessLevels", accessLevels}};
}

QVariantMap entry(bool active = true) { return {{"businessPath", kBusiness}, {"role", "owner"}, {"active", active}}; }

// One end of the channel as a raw client: every message it gets, in order.
struct Channel {
    QWebSocket ws;
    QList<QJsonObject> messages;
    bool closed = false;
    QString root;

    int textFrames = 0, binaryFrames = 0;

    Channel(const TestCloud &cloud, const QString &token, bool askBinary = false)
        : root(docs::RestCodec::databaseRoot(cloud.projectId())) {
        QObject::connect(&ws, &QWebSocket::textMessageReceived, &ws, [this](const QString &text) {
            ++textFrames;
            messages.push_back(QJsonDocument::fromJson(text.toUtf8()).object());
        });
        QObject::connect(&ws, &QWebSocket::binaryMessageReceived, &ws, [this](const QByteArray &bytes) {
            ++binaryFrames;
            messages.push_back(QJsonDocument::fromJson(bytes).object());
        });
        QObject::connect(&ws, &QWebSocket::disconnected, &ws, [this] { closed = true; });
        QUrl url = cloud.baseUrl();
        url.setScheme("ws");
        url.setPath("/v1/listen");
        QNetworkRequest request(url);
        if (!token.isEmpty()) request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        if (askBinary) request.setRawHeader("X-Zentavo-Listen-Frames", "binary");
        ws.open(request);
        testsupport::waitFor([this] { return ws.state() == QAbstractSocket::ConnectedState; }, 10000);
    }
    void send(const QJsonObject &message) {
        ws.sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
    }
    void addQuery(int id, const QString &parent, const QString &collection) {
        send({{"addTarget",
               QJsonObject{
                   {"targetId", id},
                   {"query",
                    QJsonObject{{"parent", parent.isEmpty() ? root : root + "/" + parent},
                                {"structuredQuery",
                                 QJsonObject{{"from", QJsonArray{QJsonObject{{"collectionId", collection}}}}}}}}}}});
    }
    void addDocument(int id, const QString &path) {
        send({{"addTarget", QJsonObject{{"targetId", id}, {"document", root + "/" + path}}}});
    }
    // The first message from `from` on that `match` holds; an empty object after 10 s.
    QJsonObject waitFor(const std::function<bool(const QJsonObject &)> &match, qsizetype from = 0,
                        int timeoutMs = 10000) {
        QJsonObject found;
        testsupport::waitFor(
            [&] {
                for (qsizetype i = from; i < messages.size(); ++i)
                    if (match(messages.at(i))) {
                        found = messages.at(i);
                        return true;
                    }
                return false;
            },
            timeoutMs);
        return found;
    }
    static std::function<bool(const QJsonObject &)> of(int target, const QString &kind) {
        return [target, kind](const QJsonObject &m) {
            return m.value("targetId").toInt(-1) == target && m.contains(kind);
        };
    }
    static QString errorStatus(const QJsonObject &m) { return m.value("error").toObject().value("status").toString(); }
};

// A WebSocket client that speaks the protocol by hand, for what a well-behaved client never
// does: frames of any announced size, and never reading what it is sent.
struct RawSocketClient {
    QTcpSocket socket;
    explicit RawSocketClient(quint16 port) {
        // What it has not read stays in the kernel, which then stops the sender.
        socket.setReadBufferSize(64 * 1024);
        socket.connectToHost(QHostAddress::LocalHost, port);
        if (!socket.waitForConnected(5000)) return;
        socket.write(
            QStringLiteral(
                "GET /v1/listen HTTP/1.1\r\nHost: 127.0.0.1:%1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n")
                .arg(port)
                .toLatin1());
        QByteArray head;
        testsupport::waitFor(
            [&] {
                head += socket.read(1);  // only the handshake: what follows stays unread
                return head.endsWith("\r\n\r\n");
            },
            5000);
        upgraded = head.startsWith("HTTP/1.1 101");
    }
    static QByteArray frameHead(quint64 length) {
        QByteArray head("\x81", 1);  // a whole text message
        if (length < 126) {
            head += char(0x80 | length);
        } else if (length < 65536) {
            head += char(0x80 | 126);
            head += char(length >> 8);
            head += char(length & 0xff);
        } else {
            head += char(0x80 | 127);
            for (int shift = 56; shift >= 0; shift -= 8) head += char((length >> shift) & 0xff);
        }
        return head + QByteArray(4, '\0');  // a zero mask leaves the payload as it is
    }
    void sendText(const QByteArray &text) { socket.write(frameHead(quint64(text.size())) + text); }
    bool upgraded = false;
};

QByteArray addQueryMessage(const QString &root, int id, const QString &parent, const QString &collection) {
    return QJsonDocument(
               QJsonObject{
                   {"addTarget",
                    QJsonObject{{"targetId", id},
                                {"query", QJsonObject{{"parent", parent.isEmpty() ? root : root + "/" + parent},
                                                      {"structuredQuery",
                                                       QJsonObject{{"from", QJsonArray{QJsonObject{
                                                                                {"collectionId", collection}}}}}}}}}}})
        .toJson(QJsonDocument::Compact);
}

bool healthy(const QUrl &base) {
    QNetworkAccessManager nam;
    std::unique_ptr<QNetworkReply> reply(nam.get(QNetworkRequest(QUrl(base.toString() + "/healthz"))));
    testsupport::waitFor([&] { return reply->isFinished(); }, 10000);
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200;
}

}  // namespace

class TstListenChannel : public QObject {
    Q_OBJECT
private slots:
    void credentialsAndAccessAreCheckedWhileListening_data();
    void credentialsAndAccessAreCheckedWhileListening();
    void deskListenersOutliveShortTokens();
    void heldTargetsResumeWithAFreshToken_data();
    void heldTargetsResumeWithAFreshToken();
    void deskListenersResumeAfterTheSignInLapsed_data();
    void deskListenersResumeAfterTheSignInLapsed();
    void deskListenersGoOnAcrossAServerRestart();
    void aTargetAddedFromItsReadTimeGetsWhatChanged();
    void refusedTargets_data();
    void refusedTargets();
    void onlyTheOwnOwnerRecordIsFollowed();
    void oneCommitIsMadeOnceForManyDesksAndCheckedForEach();
    void largeResultsArriveWhole();
    void commitsAroundAQueryReadArriveOnce();
    void aClientThatDoesNotReadIsCutOff();
    void waitingSnapshotsCountTowardsTheBacklog();
    void anOversizedFrameIsRefusedFromItsHead();
    void binaryFramesCarryTheSameMessages();
};

// A channel that listens to the business (target 1) and to what anybody may read (target 2).
// After each event, the business target either goes on or ends with "permission-denied" and
// hears nothing more, and a new business target is refused; the public one goes on. A token that
// only expired takes no access away: the business target is held, silent, not ended.
void TstListenChannel::credentialsAndAccessAreCheckedWhileListening_data() {
    QTest::addColumn<QString>("event");
    QTest::addColumn<bool>("keeps");
    QTest::newRow("token expires, a fresh one after it") << "expire" << true;
    QTest::newRow("token refreshed before it expires") << "refresh" << true;
    QTest::newRow("account deleted") << "delete" << false;
    QTest::newRow("account disabled") << "disable" << false;
    QTest::newRow("access entry removed") << "removeEntry" << false;
    QTest::newRow("access entry deactivated") << "deactivateEntry" << false;
    QTest::newRow("owner record deactivated") << "deactivateRecord" << false;
    QTest::newRow("another token of another user") << "otherUser" << false;
    QTest::newRow("an unrelated change of the record") << "touchRecord" << true;
}

void TstListenChannel::credentialsAndAccessAreCheckedWhileListening() {
    QFETCH(QString, event);
    QFETCH(bool, keeps);
    const bool shortTokens = event == "expire" || event == "refresh";
    TestCloud cloud(TestCloud::Access::Rules, [&](cloud::CloudOptions &o) {
        // A refresh row's tokens live longer, so that both its steps (the refresh before the
        // first token's end, the checks before the fresh one's) have seconds to spare.
        if (shortTokens) o.idTokenLifetimeSeconds = event == "refresh" ? 10 : 5;
    });
    cloud.seedAll(
        {{"owners/" + kAlice, ownerRecord({entry()})},
         {"owners/bob@test.ba", {{"email", "bob@test.ba"}, {"active", true}, {"accessLevels", QVariantList{}}}},
         {kBusiness, {{"name", "Salon"}}},
         {kBusiness + "/clients/c1", {{"name", "Ana"}}},
         {"config/app_update", {{"windowsOwnerMinimumVersion", "1.0.0"}}}});
    cloud::Accounts &accounts = cloud.server().part<cloud::AuthPart>()->accounts();
    testsupport::createAccount(cloud.server(), kAlice, kPassword);
    testsupport::createAccount(cloud.server(), "bob@test.ba", kPassword);
    auto alice = testsupport::signedInClient(cloud.baseUrl(), kAlice, kPassword);
    const QString token = testsupport::await(alice->getIdToken());

    Channel channel(cloud, token);
    channel.addQuery(1, kBusiness, "clients");
    channel.addDocument(2, "config/app_update");
    QVERIFY(!channel.waitFor(Channel::of(1, "snapshot")).isEmpty());
    QVERIFY(!channel.waitFor(Channel::of(2, "snapshot")).isEmpty());

    const auto refused = [&](const QString &t) {
        try {
            accounts.callerFor(t);
            return false;
        } catch (const cloud::AuthError &) {
            return true;
        }
    };
    if (event == "expire") {
        // Nothing to do but wait for the token's end: the channel's reaction is the event.
        QVERIFY(testsupport::waitFor([&] { return refused(token); }, 15000));
    } else if (event == "refresh") {
        // A fresh token, halfway through the first one's life; then on past the first one's end.
        const qint64 issued = QDateTime::currentSecsSinceEpoch();
        QVERIFY(testsupport::waitFor([&] { return QDateTime::currentSecsSinceEpoch() >= issued + 5; }, 8000));
        channel.send({{"auth", testsupport::await(alice->getIdToken(true))}});
        QVERIFY(testsupport::waitFor([&] { return refused(token); }, 20000));
    } else if (event == "delete") {
        accounts.deleteAccount(token);
    } else if (event == "disable") {
        accounts.setDisabled(kAlice, true);
    } else if (event == "removeEntry") {
        cloud.seed("owners/" + kAlice, ownerRecord({}));
    } else if (event == "deactivateEntry") {
        cloud.seed("owners/" + kAlice, ownerRecord({entry(false)}));
    } else if (event == "deactivateRecord") {
        cloud.seed("owners/" + kAlice, ownerRecord({entry()}, false));
    } else if (event == "otherUser") {
        auto bob = testsupport::signedInClient(cloud.baseUrl(), "bob@test.ba", kPassword);
        channel.send({{"auth", testsupport::await(bob->getIdToken())}});
    } else if (event == "touchRecord") {
        QVariantMap record = ownerRecord({entry()});
        record.insert("defaultLanguage", "en");
        cloud.seed("owners/" + kAlice, record);
    }

    if (event == "expire") {
        const QJsonObject told =
            channel.waitFor([](const QJsonObject &m) { return !m.contains("targetId") && m.contains("error"); });
        QCOMPARE(Channel::errorStatus(told), QStringLiteral("UNAUTHENTICATED"));
        channel.send({{"auth", testsupport::await(alice->getIdToken(true))}});
    } else if (!keeps) {
        const QJsonObject ended = channel.waitFor(Channel::of(1, "error"));
        QCOMPARE(Channel::errorStatus(ended), QStringLiteral("PERMISSION_DENIED"));
    }
    // A business write, then a public one: by the time the public change is in, anything the
    // business target was still sent would be too.
    const qsizetype mark = channel.messages.size();
    cloud.seed(kBusiness + "/clients/c2", {{"name", "Bo"}});
    cloud.seed("config/app_update", {{"windowsOwnerMinimumVersion", "2.0.0"}});
    QVERIFY(!channel.waitFor(Channel::of(2, "changes"), mark).isEmpty());
    bool heardBusiness = false;
    for (qsizetype i = mark; i < channel.messages.size(); ++i)
        heardBusiness = heardBusiness || Channel::of(1, "changes")(channel.messages.at(i));
    QCOMPARE(heardBusiness, keeps);

    channel.addQuery(3, kBusiness, "clients");
    const QJsonObject again =
        channel.waitFor([](const QJsonObject &m) { return m.value("targetId").toInt() == 3; }, mark);
    QCOMPARE(again.contains("snapshot"), keeps);
    if (!keeps) QVERIFY2(!Channel::errorStatus(again).isEmpty(), QJsonDocument(again).toJson().constData());
}

// The desk's own client refreshes its token for the channel before it expires, so a listener
// goes on across any number of refreshes.
void TstListenChannel::deskListenersOutliveShortTokens() {
    TestCloud cloud(TestCloud::Access::Rules, [](cloud::CloudOptions &o) { o.idTokenLifetimeSeconds = 2; });
    cloud.seedAll({{"owners/" + kAlice, ownerRecord({entry()})}, {kBusiness, {{"name", "Salon"}}}});
    testsupport::createAccount(cloud.server(), kAlice, kPassword);
    docs::Firestore db(cloud.baseUrl(), cloud.projectId());
    auto auth = testsupport::signedInClient(cloud.baseUrl(), kAlice, kPassword);
    // As the desk starts: signed in before anything listens.
    db.setIdToken(testsupport::await(auth->getIdToken()));
    new platform::IdTokenLink(auth.get(), &db);

    QStringList names;
    QString failure;
    docs::ListenerRegistration registration =
        db.collection(kBusiness + "/clients")
            .addSnapshotListener(
                [&](const docs::QuerySnapshot &s) {
                    names.clear();
                    for (const auto &d : s.docs()) names << d.get("name").toString();
                },
                [&](const docs::DocsError &e) { failure = e.code() + ": " + e.message(); });
    QSignalSpy refreshed(auth.get(), &platform::AuthClient::refreshFinished);
    // Three lifetimes' worth of refreshes.
    QVERIFY(testsupport::waitFor([&] { return refreshed.count() >= 4 || !failure.isEmpty(); }, 20000));
    cloud.seed(kBusiness + "/clients/c1", {{"name", "Ana"}});
    QVERIFY2(testsupport::waitFor([&] { return names.contains("Ana") || !failure.isEmpty(); }, 10000),
             qPrintable(failure));
    QCOMPARE(failure, QString());
}

// A channel whose token expired holds its targets for the grace time: a fresh token then brings
// each up to date with one message from what it was last sent; after the grace they end as
// "unauthenticated" and a fresh token lets them be added again.
void TstListenChannel::heldTargetsResumeWithAFreshToken_data() {
    QTest::addColumn<int>("graceSeconds");
    QTest::newRow("a fresh token within the grace") << 600;
    QTest::newRow("after the grace") << 0;
}

void TstListenChannel::heldTargetsResumeWithAFreshToken() {
    QFETCH(int, graceSeconds);
    TestCloud cloud(TestCloud::Access::Rules, [&](cloud::CloudOptions &o) {
        o.idTokenLifetimeSeconds = 2;
        o.listenGraceSeconds = graceSeconds;
    });
    cloud.seedAll({{"owners/" + kAlice, ownerRecord({entry()})},
                   {kBusiness, {{"name", "Salon"}}},
                   {kBusiness + "/clients/c1", {{"name", "Ana"}}},
                   {kBusiness + "/clients/c2", {{"name", "Bo"}}}});
    testsupport::createAccount(cloud.server(), kAlice, kPassword);
    auto alice = testsupport::signedInClient(cloud.baseUrl(), kAlice, kPassword);
    Channel channel(cloud, testsupport::await(alice->getIdToken()));
    channel.addQuery(1, kBusiness, "clients");
    channel.addDocument(2, kBusiness + "/clients/c2");
    QVERIFY(!channel.waitFor(Channel::of(1, "snapshot")).isEmpty());
    QVERIFY(!channel.waitFor(Channel::of(2, "snapshot")).isEmpty());
    const qsizetype beforeLapse = channel.messages.size();
    const QJsonObject told =
        channel.waitFor([](const QJsonObject &m) { return !m.contains("targetId") && m.contains("error"); }, 0, 60000);
    QCOMPARE(Channel::errorStatus(told), QStringLiteral("UNAUTHENTICATED"));

    // Written while the channel has no valid sign-in.
    const qsizetype lapsedAt = channel.messages.size();
    cloud.seed(kBusiness + "/clients/c3", {{"name", "Cvijeta"}});
    docs::Write removal;
    removal.kind = docs::Write::Kind::Delete;
    removal.path = kBusiness + "/clients/c1";
    cloud.commit({removal});
    cloud.seed(kBusiness + "/clients/c2", {{"name", "Bojan"}});
    if (graceSeconds == 0) {
        QCOMPARE(Channel::errorStatus(channel.waitFor(Channel::of(1, "error"), beforeLapse)),
                 QStringLiteral("UNAUTHENTICATED"));
        QCOMPARE(Channel::errorStatus(channel.waitFor(Channel::of(2, "error"), beforeLapse)),
                 QStringLiteral("UNAUTHENTICATED"));
    }
    channel.send({{"auth", testsupport::await(alice->getIdToken(true))}});
    if (graceSeconds == 0) {
        channel.addQuery(1, kBusiness, "clients");
        const QJsonObject again = channel.waitFor(Channel::of(1, "snapshot"), lapsedAt);
        QCOMPARE(again.value("snapshot").toObject().value("documents").toArray().size(), 2);
        return;
    }
    const QJsonObject resumed = channel.waitFor(Channel::of(1, "changes"), lapsedAt);
    const QJsonObject changes = resumed.value("changes").toObject();
    QStringList names;
    for (const QJsonValue &d : changes.value("documents").toArray())
        names << d.toObject().value("name").toString().section('/', -1);
    names.sort();
    QCOMPARE(names, (QStringList{"c2", "c3"}));
    QCOMPARE(changes.value("removed").toArray().size(), 1);
    QVERIFY(changes.value("removed").toArray().first().toString().endsWith("/clients/c1"));
    QVERIFY(!channel.waitFor(Channel::of(2, "changes"), lapsedAt).isEmpty());
    // One message each, and then the targets go on as before.
    const qsizetype mark = channel.messages.size();
    cloud.seed(kBusiness + "/clients/c4", {{"name", "Dino"}});
    QVERIFY(!channel.waitFor(Channel::of(1, "changes"), mark).isEmpty());
    int resumedMessages = 0;
    for (qsizetype i = lapsedAt; i < mark; ++i)
        resumedMessages += Channel::of(1, "changes")(channel.messages.at(i)) ? 1 : 0;
    QCOMPARE(resumedMessages, 1);
}

namespace {

// Stands for a desk whose token push comes late (asleep over the expiry): a token is fetched only
// when the channel asks for one, and it is there only once the test opens the gate.
class TokenGate : public QObject {
    Q_OBJECT
public:
    bool asked = false;
    bool open = false;
    void letThrough() {
        open = true;
        emit opened();
    }
signals:
    void opened();
};

QCoro::Task<QString> gatedToken(platform::AuthClient *auth, TokenGate *gate) {
    gate->asked = true;
    if (!gate->open) co_await qCoro(gate, &TokenGate::opened);
    QCoro::Task<QString> fresh = auth->getIdToken(true);
    const QString token = co_await std::move(fresh);
    co_return token;
}

}  // namespace

// The desk's side of the above: its listener neither fails nor misses nor repeats a change written
// while its sign-in had lapsed.
void TstListenChannel::deskListenersResumeAfterTheSignInLapsed_data() {
    QTest::addColumn<int>("graceSeconds");
    QTest::newRow("back within the grace") << 600;
    QTest::newRow("back after the grace") << 0;
}

void TstListenChannel::deskListenersResumeAfterTheSignInLapsed() {
    QFETCH(int, graceSeconds);
    TestCloud cloud(TestCloud::Access::Rules, [&](cloud::CloudOptions &o) {
        o.idTokenLifetimeSeconds = 2;
        o.listenGraceSeconds = graceSeconds;
    });
    cloud.seedAll({{"owners/" + kAlice, ownerRecord({entry()})},
                   {kBusiness, {{"name", "Salon"}}},
                   {kBusiness + "/clients/c1", {{"name", "Ana"}}}});
    testsupport::createAccount(cloud.server(), kAlice, kPassword);
    auto auth = testsupport::signedInClient(cloud.baseUrl(), kAlice, kPassword);
    docs::Firestore db(cloud.baseUrl(), cloud.projectId());
    db.setIdToken(testsupport::await(auth->getIdToken()));
    TokenGate gate;
    platform::AuthClient *client = auth.get();
    db.setIdTokenProvider([client, &gate]() { return gatedToken(client, &gate); });

    QStringList names;
    int heardBo = 0;
    QString failure;
    docs::ListenerRegistration registration =
        db.collection(kBusiness + "/clients")
            .addSnapshotListener(
                [&](const docs::QuerySnapshot &s) {
                    names.clear();
                    for (const auto &d : s.docs()) names << d.get("name").toString();
                    for (const auto &c : s.docChanges())
                        if (c.type == docs::DocumentChange::Type::Added && c.doc.get("name").toString() == "Bo")
                            ++heardBo;
                },
                [&](const docs::DocsError &e) { failure = e.code() + ": " + e.message(); });
    QVERIFY(testsupport::waitFor([&] { return names.contains("Ana"); }));
    QVERIFY2(testsupport::waitFor([&] { return gate.asked || !failure.isEmpty(); }, 60000), qPrintable(failure));
    cloud.seed(kBusiness + "/clients/c2", {{"name", "Bo"}});
    gate.letThrough();
    QVERIFY2(testsupport::waitFor([&] { return names.contains("Bo") || !failure.isEmpty(); }, 20000),
             qPrintable(failure));
    cloud.seed(kBusiness + "/clients/c3", {{"name", "Cvijeta"}});
    QVERIFY2(testsupport::waitFor([&] { return names.contains("Cvijeta") || !failure.isEmpty(); }, 20000),
             qPrintable(failure));
    QCOMPARE(failure, QString());
    QCOMPARE(heardBo, 1);
}

// The backend stopped and started again on its port and data: the listening desk connects again
// by itself and hears the other desk's change once.
void TstListenChannel::deskListenersGoOnAcrossAServerRestart() {
    TestCloud cloud;
    cloud.seed("shop/b/clients/c1", {{"name", "Ana"}});
    auto reader = cloud.newClient();
    auto writer = cloud.newClient();
    QStringList names;
    int heardBo = 0;
    QString failure;
    docs::ListenerRegistration registration =
        reader->collection("shop/b/clients")
            .addSnapshotListener(
                [&](const docs::QuerySnapshot &s) {
                    names.clear();
                    for (const auto &d : s.docs()) names << d.get("name").toString();
                    for (const auto &c : s.docChanges())
                        if (c.type == docs::DocumentChange::Type::Added && c.doc.get("name").toString() == "Bo")
                            ++heardBo;
                },
                [&](const docs::DocsError &e) { failure = e.code() + ": " + e.message(); });
    QVERIFY(testsupport::waitFor([&] { return names.contains("Ana"); }));
    cloud.restart();
    auto write = writer->doc("shop/b/clients/c2").set(QVariantMap{{"name", "Bo"}});
    testsupport::await(std::move(write));
    QVERIFY2(testsupport::waitFor([&] { return names.contains("Bo") || !failure.isEmpty(); }, 30000),
             qPrintable(failure));
    auto another = writer->doc("shop/b/clients/c3").set(QVariantMap{{"name", "Cvijeta"}});
    testsupport::await(std::move(another));
    QVERIFY(testsupport::waitFor([&] { return names.contains("Cvijeta"); }, 30000));
    QCOMPARE(failure, QString());
    QCOMPARE(heardBo, 1);
}

// A client that lost its connection adds its target again from the read time it holds: the
// snapshot carries the documents changed since, and only the names of the others.
void TstListenChannel::aTargetAddedFromItsReadTimeGetsWhatChanged() {
    TestCloud cloud;
    cloud.seedAll({{"shop/b/clients/c1", {{"name", "Ana"}}},
                   {"shop/b/clients/c2", {{"name", "Bo"}}},
                   {"shop/b/clients/c5", {{"name", "Eda"}}}});
    QString readTime;
    {
        Channel first(cloud, {});
        first.addQuery(1, "shop/b", "clients");
        readTime = first.waitFor(Channel::of(1, "snapshot")).value("snapshot").toObject().value("readTime").toString();
    }
    QVERIFY(!readTime.isEmpty());
    cloud.seed("shop/b/clients/c2", {{"name", "Bojan"}});
    cloud.seed("shop/b/clients/c3", {{"name", "Cvijeta"}});
    docs::Write removal;
    removal.kind = docs::Write::Kind::Delete;
    removal.path = "shop/b/clients/c5";
    cloud.commit({removal});

    Channel again(cloud, {});
    const auto query = [&](int id, const QString &from) {
        QJsonObject spec{
            {"targetId", id},
            {"query", QJsonObject{{"parent", again.root + "/shop/b"},
                                  {"structuredQuery",
                                   QJsonObject{{"from", QJsonArray{QJsonObject{{"collectionId", "clients"}}}}}}}},
            {"readTime", from}};
        again.send({{"addTarget", spec}});
    };
    query(1, readTime);
    const QJsonObject snapshot = again.waitFor(Channel::of(1, "snapshot")).value("snapshot").toObject();
    const auto lastSegments = [](const QJsonArray &list, bool documents) {
        QStringList out;
        for (const QJsonValue &v : list)
            out << (documents ? v.toObject().value("name").toString() : v.toString()).section('/', -1);
        out.sort();
        return out;
    };
    QCOMPARE(lastSegments(snapshot.value("documents").toArray(), true), (QStringList{"c2", "c3"}));
    QCOMPARE(lastSegments(snapshot.value("kept").toArray(), false), QStringList{"c1"});

    query(2, "yesterday");
    QCOMPARE(Channel::errorStatus(again.waitFor(Channel::of(2, "error"))), QStringLiteral("INVALID_ARGUMENT"));
}

void TstListenChannel::refusedTargets_data() {
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QString>("status");  // of the error that answers it
    const QString root = docs::RestCodec::databaseRoot("zentavo-local");
    QTest::newRow("target id beyond 32 bits")
        << QByteArray(R"({"addTarget":{"targetId":1e300,"document":")" + root.toUtf8() + R"(/a/b"}})")
        << "INVALID_ARGUMENT";
    QTest::newRow("target id 2^31") << QByteArray(R"({"addTarget":{"targetId":2147483648,"document":")" +
                                                  root.toUtf8() + R"(/a/b"}})")
                                    << "INVALID_ARGUMENT";
    QTest::newRow("fractional target id")
        << QByteArray(R"({"addTarget":{"targetId":1.5,"document":")" + root.toUtf8() + R"(/a/b"}})")
        << "INVALID_ARGUMENT";
    QTest::newRow("target id as text") << QByteArray(R"({"addTarget":{"targetId":"7","document":")" + root.toUtf8() +
                                                     R"(/a/b"}})")
                                       << "INVALID_ARGUMENT";
    QTest::newRow("half a surrogate pair in a name")
        << QByteArray(R"({"addTarget":{"targetId":7,"document":")" + root.toUtf8() + R"(/a/b\uD800"}})")
        << "INVALID_ARGUMENT";
    QTest::newRow("one target too many") << QByteArray("many") << "RESOURCE_EXHAUSTED";
}

void TstListenChannel::refusedTargets() {
    QFETCH(QByteArray, message);
    QFETCH(QString, status);
    TestCloud cloud;
    cloud.seed("a/b", {{"n", 1}});
    Channel channel(cloud, {});
    if (message == "many") {
        for (int id = 1; id <= cloud::ListenChannel::kMaxTargets; ++id) channel.addDocument(id, "a/b");
        QVERIFY(!channel.waitFor(Channel::of(cloud::ListenChannel::kMaxTargets, "snapshot")).isEmpty());
        channel.addDocument(cloud::ListenChannel::kMaxTargets + 1, "a/b");
    } else {
        channel.ws.sendTextMessage(QString::fromUtf8(message));
    }
    const QJsonObject answer = channel.waitFor([](const QJsonObject &m) { return m.contains("error"); });
    QCOMPARE(Channel::errorStatus(answer), status);
    // The channel goes on: a good target still gets its snapshot (in place of one, for the row
    // that hit the cap).
    channel.send({{"removeTarget", 1}});
    channel.addDocument(1000, "a/b");
    QVERIFY(!channel.waitFor(Channel::of(1000, "snapshot")).isEmpty());
}

// A client that asks for binary frames gets every message in them, the same JSON a text client
// gets: snapshots, changes and errors; one that does not ask keeps text frames.
void TstListenChannel::binaryFramesCarryTheSameMessages() {
    TestCloud cloud;
    cloud.seed("a/b", {{"n", 1},
                       {"text", QString::fromUtf8("\xc4\x8d"
                                                  "evapi \xf0\x9f\x98\x80")}});
    Channel text(cloud, {}), binary(cloud, {}, true);
    for (Channel *c : {&text, &binary}) {
        c->addDocument(1, "a/b");
        QVERIFY(!c->waitFor(Channel::of(1, "snapshot")).isEmpty());
    }
    cloud.seed("a/b", {{"n", 2},
                       {"text", QString::fromUtf8("\xc4\x8d"
                                                  "evapi")}});
    for (Channel *c : {&text, &binary}) {
        QVERIFY(
            !c->waitFor([](const QJsonObject &m) { return QJsonDocument(m).toJson().contains("\"2\""); }).isEmpty());
        c->ws.sendTextMessage(QStringLiteral("{\"addTarget\":{\"targetId\":\"x\"}}"));
        QCOMPARE(Channel::errorStatus(c->waitFor([](const QJsonObject &m) { return m.contains("error"); })),
                 QStringLiteral("INVALID_ARGUMENT"));
    }
    auto documents = [](const Channel &c) {
        QList<QJsonValue> out;
        for (const QJsonObject &m : c.messages)
            for (const char *kind : {"snapshot", "changes"})
                if (m.contains(kind)) out << m.value(kind).toObject().value("documents");
        return out;
    };
    QCOMPARE(documents(binary), documents(text));
    QVERIFY(documents(text).size() >= 2);
    QCOMPARE(binary.textFrames, 0);
    QCOMPARE(binary.binaryFrames, int(binary.messages.size()));
    QCOMPARE(text.binaryFrames, 0);
}

// An owner reads another person's record only once, as the staff screens do; following it
// would tell of every change of it. The own record is followed (the desk's session does).
void TstListenChannel::onlyTheOwnOwnerRecordIsFollowed() {
    TestCloud cloud(TestCloud::Access::Rules);
    cloud.seedAll({{"owners/" + kAlice, ownerRecord({entry()})},
                   {"owners/bob@test.ba", {{"email", "bob@test.ba"}, {"active", true}, {"phone", "+38761000000"}}},
                   {kBusiness, {{"name", "Salon"}}}});
    testsupport::createAccount(cloud.server(), kAlice, kPassword);
    auto alice = testsupport::signedInClient(cloud.baseUrl(), kAlice, kPassword);
    Channel channel(cloud, testsupport::await(alice->getIdToken()));
    channel.addDocument(1, "owners/bob@test.ba");
    channel.addDocument(2, "owners/" + kAlice);
    // The staff list's query, followed.
    const QJsonObject filter{{"field", QJsonObject{{"fieldPath", "assignedBusinesses"}}},
                             {"op", "ARRAY_CONTAINS"},
                             {"value", QJsonObject{{"stringValue", kBusiness}}}};
    const QJsonObject query{{"from", QJsonArray{QJsonObject{{"collectionId", "owners"}}}},
                            {"where", QJsonObject{{"fieldFilter", filter}}}};
    channel.send(
        {{"addTarget",
          QJsonObject{{"targetId", 3}, {"query", QJsonObject{{"parent", channel.root}, {"structuredQuery", query}}}}}});
    QCOMPARE(Channel::errorStatus(channel.waitFor(Channel::of(1, "error"))), QStringLiteral("PERMISSION_DENIED"));
    QVERIFY(!channel.waitFor(Channel::of(2, "snapshot")).isEmpty());
    QCOMPARE(Channel::errorStatus(channel.waitFor(Channel::of(3, "error"))), QStringLiteral("PERMISSION_DENIED"));
}

// A commit heard by many desks is made once for all of them (the same message to each), and
// still checked for each person: one who loses access hears nothing more, the others go on.
void TstListenChannel::oneCommitIsMadeOnceForManyDesksAndCheckedForEach() {
    TestCloud cloud(TestCloud::Access::Rules);
    const QStringList people{kAlice, "bob@test.ba", "cem@test.ba"};
    QList<QPair<QString, QVariantMap>> seed{{kBusiness, {{"name", "Salon"}}}, {kBusiness + "/clients/c1", {{"n", 1}}}};
    for (const QString &email : people) {
        QVariantMap record = ownerRecord({entry()});
        record.insert("email", email);
        seed.push_back({"owners/" + email, record});
    }
    cloud.seedAll(seed);
    std::vector<std::unique_ptr<Channel>> desks;
    for (const QString &email : people) {
        testsupport::createAccount(cloud.server(), email, kPassword);
        auto client = testsupport::signedInClient(cloud.baseUrl(), email, kPassword);
        desks.push_back(std::make_unique<Channel>(cloud, testsupport::await(client->getIdToken())));
        desks.back()->addQuery(1, kBusiness, "clients");
    }
    for (auto &desk : desks) QVERIFY(!desk->waitFor(Channel::of(1, "snapshot")).isEmpty());

    qsizetype mark = desks[0]->messages.size();
    cloud.seed(kBusiness + "/clients/c2", {{"n", 2}});
    const QJsonObject first = desks[0]->waitFor(Channel::of(1, "changes"), mark);
    QVERIFY(!first.isEmpty());
    for (auto &desk : desks) QCOMPARE(desk->waitFor(Channel::of(1, "changes"), mark), first);

    QVariantMap without = ownerRecord({});
    without.insert("email", people[1]);
    cloud.seed("owners/" + people[1], without);
    QCOMPARE(Channel::errorStatus(desks[1]->waitFor(Channel::of(1, "error"))), QStringLiteral("PERMISSION_DENIED"));
    QList<qsizetype> marks;
    for (auto &desk : desks) marks << desk->messages.size();
    cloud.seed(kBusiness + "/clients/c3", {{"n", 3}});
    QVERIFY(!desks[0]->waitFor(Channel::of(1, "changes"), marks[0]).isEmpty());
    QVERIFY(!desks[2]->waitFor(Channel::of(1, "changes"), marks[2]).isEmpty());
    for (qsizetype i = marks[1]; i < desks[1]->messages.size(); ++i)
        QVERIFY(!Channel::of(1, "changes")(desks[1]->messages.at(i)));
}

// A result larger than one message comes in parts, written as the client reads them; the
// desk's client puts them together into one snapshot.
void TstListenChannel::largeResultsArriveWhole() {
    TestCloud cloud;
    QList<QPair<QString, QVariantMap>> docs;
    for (int n = 0; n < 300; ++n)
        docs.push_back(
            {QStringLiteral("big/d%1").arg(n, 3, 10, QLatin1Char('0')), {{"n", n}, {"text", QString(2000, 'x')}}});
    cloud.seedAll(docs);
    docs::Firestore db(cloud.baseUrl(), cloud.projectId());
    QList<qsizetype> sizes;
    docs::ListenerRegistration registration =
        db.collection("big").addSnapshotListener([&](const docs::QuerySnapshot &s) { sizes << s.size(); });
    QVERIFY(testsupport::waitFor([&] { return !sizes.isEmpty(); }, 10000));
    QCOMPARE(sizes.first(), qsizetype(300));

    Channel raw(cloud, {});
    raw.addQuery(1, QString(), "big");
    raw.send({{"removeTarget", 99}});
    QVERIFY(!raw.waitFor([](const QJsonObject &m) { return m.value("snapshot").toObject().contains("readTime"); })
                 .isEmpty());
    int parts = 0, documents = 0;
    for (const QJsonObject &m : raw.messages) {
        if (!m.contains("snapshot")) continue;
        ++parts;
        documents += m.value("snapshot").toObject().value("documents").toArray().size();
    }
    QVERIFY2(parts > 1, "600 KB of documents fit no single part");
    QCOMPARE(documents, 300);
}

// A query target's first read runs on a worker (held here in its access check, which holds the
// store too): the server answers meanwhile, and of the documents a writer adds before, while
// and after the target is read, each reaches the client once, in the snapshot or in the
// changes that follow it.
void TstListenChannel::commitsAroundAQueryReadArriveOnce() {
    TestCloud cloud;
    QSemaphore entered, release;
    std::atomic<bool> held{false}, waitedOut{false};
    cloud.store().setAccessPolicy([&](const cloud::Caller &, const cloud::AccessRequest &r) -> std::optional<QString> {
        if (r.operation == cloud::AccessRequest::Operation::List && r.path == QLatin1String("live") &&
            !held.exchange(true)) {
            entered.release();
            if (!release.tryAcquire(1, 5000)) waitedOut = true;
        }
        return std::nullopt;
    });
    // Enough documents that the read takes a while after the store lets go of it.
    constexpr int kStored = 20000, kCommits = 300;
    for (int from = 0; from < kStored; from += 500) {
        QList<QPair<QString, QVariantMap>> chunk;
        for (int i = from; i < from + 500; ++i) chunk.push_back({QStringLiteral("live/s%1").arg(i), {{"n", i}}});
        cloud.seedAll(chunk);
    }
    Channel channel(cloud, {});
    cloud::DocumentStore &store = cloud.store();
    std::atomic<int> written{0};
    std::thread writer([&] {
        for (int i = 0; i < kCommits; ++i) {
            store.commit(cloud::Caller::system(),
                         {docs::WriteBuilder::set(QStringLiteral("live/d%1").arg(i), QVariantMap{{"n", i}})});
            ++written;
        }
    });
    // Added while the writer goes on: some of its commits are in the store before the read, some
    // wait for it, some come while it is on its way.
    QVERIFY(testsupport::waitFor([&] { return written >= 20; }, 10000));
    channel.addQuery(1, QString(), "live");
    QVERIFY(testsupport::waitFor([&] { return entered.tryAcquire(); }, 10000));
    QVERIFY(healthy(cloud.baseUrl()));
    release.release();

    QMap<QString, int> seen;
    bool snapshotWhole = false, changeBeforeSnapshot = false;
    qsizetype read = 0;
    auto collect = [&] {
        for (; read < channel.messages.size(); ++read) {
            const QJsonObject m = channel.messages.at(read);
            if (m.value("targetId").toInt(-1) != 1) continue;
            const QJsonObject body = m.value(m.contains("snapshot") ? "snapshot" : "changes").toObject();
            if (m.contains("changes") && !snapshotWhole) changeBeforeSnapshot = true;
            if (m.contains("snapshot") && body.contains("readTime")) snapshotWhole = true;
            for (const QJsonValue &d : body.value("documents").toArray())
                ++seen[d.toObject().value("name").toString().section('/', -1)];
        }
        return seen.size() == kStored + kCommits;
    };
    const bool all = testsupport::waitFor(collect, 20000);
    writer.join();
    QVERIFY(!waitedOut);
    QVERIFY2(all, qPrintable(QStringLiteral("%1 of %2 documents arrived").arg(seen.size()).arg(kStored + kCommits)));
    QVERIFY(!changeBeforeSnapshot);
    // Nothing twice, also once the writer is done: the change of one more commit comes after
    // whatever the channel still had to send of the earlier ones.
    store.commit(cloud::Caller::system(),
                 {docs::WriteBuilder::set(QStringLiteral("live/last"), QVariantMap{{"n", -1}})});
    QVERIFY(testsupport::waitFor(
        [&] {
            collect();
            return seen.contains(QStringLiteral("last"));
        },
        20000));
    for (auto it = seen.cbegin(); it != seen.cend(); ++it) QVERIFY2(it.value() == 1, qPrintable(it.key()));
}

// A client that reads nothing, listening to a collection of large documents that commits keep
// changing: the channel stops writing once the socket holds enough, and cuts the client off once
// what waits for it passes its bound (the kernel's buffers take some megabytes first); others
// are served meanwhile.
void TstListenChannel::aClientThatDoesNotReadIsCutOff() {
    TestCloud cloud;
    const QString big(900 * 1024, 'x');
    cloud.seed("heavy/d", {{"n", 0}, {"text", big}});
    RawSocketClient client(cloud.baseUrl().port());
    QVERIFY(client.upgraded);
    client.sendText(addQueryMessage(docs::RestCodec::databaseRoot(cloud.projectId()), 1, QString(), "heavy"));
    // Its snapshot on the way shows the target is in.
    QVERIFY(testsupport::waitFor([&] { return client.socket.bytesAvailable() > 0; }, 10000));
    // (The client, reading nothing, would not even notice: the server's side tells.)
    const cloud::ListenChannel &channel = cloud.server().part<cloud::DocumentsService>()->listenChannel();
    QCOMPARE(channel.connectionCount(), 1);
    for (int round = 1; round <= 200 && channel.connectionCount() == 1; ++round) {
        cloud.seed("heavy/d", {{"n", round}, {"text", big}});
        QCoreApplication::processEvents();
    }
    QVERIFY(testsupport::waitFor([&] { return channel.connectionCount() == 0; }, 15000));
    QVERIFY(healthy(cloud.baseUrl()));
}

// A client that reads nothing and adds several targets on a large collection is cut off once
// the snapshots waiting behind the one being written pass the bound (before, they were held
// without limit, and with them the documents' bytes); a single large result is still written
// as it is read (largeResultsArriveWhole).
void TstListenChannel::waitingSnapshotsCountTowardsTheBacklog() {
    TestCloud cloud;
    const QString big(900 * 1024, 'x');
    QList<QPair<QString, QVariantMap>> docs;
    for (int n = 0; n < 20; ++n) docs.push_back({QStringLiteral("heavy/d%1").arg(n), {{"text", big}}});
    cloud.seedAll(docs);  // about 18 MiB
    RawSocketClient client(cloud.baseUrl().port());
    QVERIFY(client.upgraded);
    const cloud::ListenChannel &channel = cloud.server().part<cloud::DocumentsService>()->listenChannel();
    QVERIFY(testsupport::waitFor([&] { return channel.connectionCount() == 1; }, 10000));
    const QString root = docs::RestCodec::databaseRoot(cloud.projectId());
    for (int id = 1; id <= 3; ++id) client.sendText(addQueryMessage(root, id, QString(), "heavy"));
    QVERIFY(testsupport::waitFor([&] { return channel.connectionCount() == 0; }, 15000));
    QVERIFY(healthy(cloud.baseUrl()));
}

// A frame that announces 300 MiB is refused when its head arrives: the connection closes
// without the server waiting for (or keeping) its payload.
void TstListenChannel::anOversizedFrameIsRefusedFromItsHead() {
    TestCloud cloud;
    RawSocketClient client(cloud.baseUrl().port());
    QVERIFY(client.upgraded);
    client.socket.write(RawSocketClient::frameHead(300ull * 1024 * 1024) + QByteArray(64 * 1024, 'a'));
    QByteArray answer;
    QVERIFY(testsupport::waitFor(
        [&] {
            answer += client.socket.readAll();
            return client.socket.state() != QAbstractSocket::ConnectedState || answer.contains('\x88');
        },
        10000));
    // A close frame with 1009 ("message too big"), or the connection simply gone.
    if (answer.contains('\x88')) QVERIFY2(answer.contains(QByteArray("\x03\xf1", 2)), answer.toHex().constData());
    QVERIFY(healthy(cloud.baseUrl()));
}

ZD_REGISTER_TEST(TstListenChannel)
#include "tst_listen_channel.moc"
