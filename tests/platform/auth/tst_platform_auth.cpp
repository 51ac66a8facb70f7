// The authentication client and the desk's authentication service against a real backend:
// auth-state deliveries, the session across a restart, token refresh, sessions that end on
// the backend's side, the client's errors, and where the session is kept.
#include "cloud/auth/auth_part.h"
#include "cloud/http/cloud_server.h"
#include "core/auth/auth_service.h"
#include "platform/auth/auth_client.h"
#include "platform/auth/id_token_link.h"
#include "platform/auth/keychain_session_storage.h"
#include "platform/desktop/settings_store.h"
#include "platform/docs/firestore.h"
#include "platform/net/id_token_provider.h"
#include "support/test_accounts.h"
#include "support/test_cloud.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtTest/QTest>

#include <qcoro/qcorosignal.h>

using platform::AuthClient;
using platform::AuthException;
using platform::AuthUser;
using testsupport::await;

namespace {

const QString kEmail = QStringLiteral("vlasnik@salon.ba");
const QString kPassword = QStringLiteral("lozinka1");

// Everything one auth-state listener was told, in order.
struct StateLog {
    QList<std::optional<AuthUser>> deliveries;
    platform::AuthStateSubscription subscription;
    void listen(AuthClient &client, QObject *context) {
        subscription = client.authStateChanges(context, [this](const std::optional<AuthUser> &u) { deliveries << u; });
    }
};

QString codeOf(const std::function<void()> &work) {
    try {
        work();
    } catch (const AuthException &e) {
        return e.code();
    }
    return QString();
}

QString docsCodeOf(const std::function<void()> &work) {
    try {
        work();
    } catch (const docs::DocsError &e) {
        return e.code();
    }
    return QStringLiteral("allowed");
}

// A business behind the access rules, the records of the people who may or may not use it, and
// a documents client whose requests carry the token of whoever its authentication client has
// signed in.
struct LinkedDesk {
    static inline const QString kBusiness = QStringLiteral("business_banja_luka/b1");

    testsupport::TestCloud cloud{testsupport::TestCloud::Access::Rules};
    docs::Firestore db{cloud.baseUrl(), cloud.projectId()};
    AuthClient auth{platform::AuthClientOptions{cloud.baseUrl(), {}, {}}};

    LinkedDesk() {
        auto record = [](const QString &email, bool active, const QVariantMap &entry) {
            return QVariantMap{{"email", email},
                               {"active", active},
                               {"assignedBusinesses", QVariantList{kBusiness}},
                               {"accessLevels", QVariantList{entry}}};
        };
        const QVariantMap on{{"businessPath", kBusiness}, {"role", "owner"}, {"active", true}};
        QVariantMap off = on;
        off["active"] = false;
        cloud.seedAll({{"owners/owner@b1.ba", record("owner@b1.ba", true, on)},
                       {"owners/off@b1.ba", record("off@b1.ba", true, off)},
                       {"owners/gone@b1.ba", record("gone@b1.ba", false, on)},
                       {kBusiness, {{"name", "Salon 1"}}},
                       {kBusiness + "/reservations_slots/r1", {{"status", "confirmed"}}}});
        for (const char *email : {"owner@b1.ba", "off@b1.ba", "gone@b1.ba", "stranger@x.ba"})
            testsupport::createAccount(cloud.server(), QString::fromLatin1(email), kPassword);
        new platform::IdTokenLink(&auth, &db);
        await(auth.waitUntilRestored());
    }
};

// What one snapshot listener heard first: "snapshot", or its error's code.
struct FirstEvent {
    QString first;
    docs::ListenerRegistration registration;
    explicit FirstEvent(const docs::DocumentReference &ref) {
        registration = ref.addSnapshotListener(
            [this](const docs::DocumentSnapshot &) {
                if (first.isEmpty()) first = "snapshot";
            },
            [this](const docs::DocsError &e) {
                if (first.isEmpty()) first = e.code();
            });
    }
    QString wait() {
        testsupport::waitFor([this] { return !first.isEmpty(); }, 5000);
        return first;
    }
};

QStringList outbox(const QString &dataDir) {
    QStringList files;
    QDirIterator it(QDir(dataDir).filePath("outbox"), QDir::Files);
    while (it.hasNext()) files << it.next();
    return files;
}

// Opened by a test to let held credential-store jobs answer.
class Gate : public QObject {
    Q_OBJECT
signals:
    void opened();
};

// A credential store whose every job waits at the gate, then finds nothing.
class HeldKeychain : public platform::KeychainSessionStorage {
public:
    HeldKeychain(Gate *gate, int *jobs)
        : KeychainSessionStorage(QStringLiteral("Zentavo Desk test"), QStringLiteral("held")),
          m_gate(gate),
          m_jobs(jobs) {}

protected:
    QCoro::Task<ReadResult> runJob(Job, QByteArray) override {
        Gate *gate = m_gate;
        ++*m_jobs;
        co_await qCoro(gate, &Gate::opened);
        co_return ReadResult{Outcome::NotFound, {}};
    }

private:
    Gate *m_gate;
    int *m_jobs;
};

}  // namespace

class TestPlatformAuth : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<cloud::CloudServer> m_server;

    QUrl base() const { return m_server->baseUrl(); }
    std::unique_ptr<AuthClient> client(std::shared_ptr<platform::SessionStorage> storage = {}) {
        return std::make_unique<AuthClient>(platform::AuthClientOptions{base(), QStringLiteral("test-key"), storage});
    }
    std::shared_ptr<platform::SessionStorage> fileStorage() const {
        return platform::SessionStorage::create(platform::SessionStorage::Kind::File, m_dir->filePath("desk/session"),
                                                QStringLiteral("http://127.0.0.1:1/x"));
    }
    bool backendAccepts(const QString &idToken) {
        QString why;
        return m_server->part<cloud::AuthPart>()->endpoints().resolveToken(idToken, &why).isUser();
    }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        platform::SettingsStore::useFolder(m_dir->filePath("settings"));
        cloud::CloudOptions options;
        options.dataDir = m_dir->filePath("cloud");
        options.weakPasswordHashing = true;
        m_server = std::make_unique<cloud::CloudServer>(options);
        QString error;
        QVERIFY2(m_server->listen(QHostAddress::LocalHost, 0, &error), qPrintable(error));
        testsupport::createAccount(*m_server, kEmail, kPassword, true);
    }
    void cleanup() {
        m_server.reset();
        m_dir.reset();
    }

    void authStateIsToldOnceOnSubscribeThenOnEveryChange() {
        auto c = client();
        StateLog log;
        QObject context;
        log.listen(*c, &context);
        QVERIFY(log.deliveries.isEmpty());  // never from inside the subscribe call
        QVERIFY(testsupport::waitFor([&] { return log.deliveries.size() == 1; }, 5000));
        QCOMPARE(log.deliveries[0], std::nullopt);

        const auto credential =
            await(c->createUserWithEmailAndPassword(QStringLiteral("novi@salon.ba"), QStringLiteral("abcdef")));
        QCOMPARE(log.deliveries.size(), 2);
        QCOMPARE(log.deliveries[1]->uid, credential.user.uid);
        QCOMPARE(log.deliveries[1]->emailVerified, false);
        QCOMPARE(log.deliveries[1]->providerIds, QStringList{QStringLiteral("password")});

        await(c->signInWithEmailAndPassword(kEmail, kPassword));
        QCOMPARE(log.deliveries.size(), 3);
        QCOMPARE(log.deliveries[2]->email, kEmail);
        QCOMPARE(log.deliveries[2]->emailVerified, true);

        // A reload changes the user but is not a sign-in or sign-out.
        await(c->reload());
        await(c->signOut());
        QCOMPARE(log.deliveries.size(), 4);
        QCOMPARE(log.deliveries[3], std::nullopt);
        await(c->signOut());  // nobody to sign out: nothing to tell
        QCOMPARE(log.deliveries.size(), 4);

        // A late subscriber is told the current state once; a cancelled one nothing more.
        StateLog late;
        late.listen(*c, &context);
        QVERIFY(testsupport::waitFor([&] { return late.deliveries.size() == 1; }, 5000));
        late.subscription.cancel();
        await(c->signInWithEmailAndPassword(kEmail, kPassword));
        QCOMPARE(late.deliveries.size(), 1);
        QCOMPARE(log.deliveries.size(), 5);
    }

    void sessionSurvivesARestartOfTheClient() {
        QString refreshToken;
        {
            auto first = testsupport::signedInClient(base(), kEmail, kPassword, fileStorage());
            QVERIFY(backendAccepts(await(first->getIdToken())));
        }
        // Only the owner may read the kept session; the settings never see it.
        const auto file = std::static_pointer_cast<platform::FileSessionStorage>(fileStorage());
        QVERIFY(QFile::exists(file->filePath()));
        QCOMPARE(QFile::permissions(file->filePath()) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther),
                 QFile::Permissions());
        QFile kept(file->filePath());
        QVERIFY(kept.open(QIODevice::ReadOnly));
        const QByteArray content = kept.readAll();
        QVERIFY(!content.contains(kPassword.toUtf8()));
        refreshToken = QJsonDocument::fromJson(content).object().value("refreshToken").toString();
        QVERIFY(!refreshToken.isEmpty());
        platform::SettingsStore::instance().sync();
        QDirIterator settings(m_dir->filePath("settings"), QDir::Files, QDirIterator::Subdirectories);
        while (settings.hasNext()) {
            QFile f(settings.next());
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY(!f.readAll().contains(refreshToken.toUtf8()));
        }

        // The desk starts again: the user is there before any network call, and its first
        // token comes from the kept refresh token.
        auto second = client(fileStorage());
        StateLog log;
        log.listen(*second, second.get());
        QVERIFY(testsupport::waitFor([&] { return log.deliveries.size() == 1; }, 5000));
        QCOMPARE(log.deliveries[0]->email, kEmail);
        QVERIFY(backendAccepts(await(second->getIdToken())));

        await(second->signOut());
        QVERIFY(!QFile::exists(file->filePath()));
        auto third = client(fileStorage());
        await(third->waitUntilRestored());
        QCOMPARE(third->currentUser(), std::nullopt);
    }

    void idTokenIsCachedAndRefreshedBeforeItExpires() {
        // One clock for the desk and the backend, so that every refresh mints a distinct token.
        qint64 now = QDateTime::currentMSecsSinceEpoch();
        m_server->part<cloud::AuthPart>()->accounts().setClockForTesting([&now] { return now; });
        auto c = testsupport::signedInClient(base(), kEmail, kPassword);
        c->setClockForTesting([&now] { return now; });
        const QString first = await(c->getIdToken());
        now += 40 * 60 * 1000;
        QCOMPARE(await(c->getIdToken()), first);  // still fresh
        QCOMPARE(await(c->getIdToken()), first);  // and still cached after being handed out

        // Within the refresh margin: renewed, and two requests at once share one refresh.
        now += 20 * 60 * 1000 - AuthClient::kRefreshMarginMs + 1000;
        auto a = c->getIdToken();
        auto b = c->getIdToken();
        const QString second = await(std::move(a));
        QCOMPARE(await(std::move(b)), second);
        QVERIFY(second != first);
        QVERIFY(backendAccepts(second));
        now += 1000;
        QVERIFY(await(c->getIdToken(true)) != second);  // forced

        // The client's token source is what every other client sends, while it is installed.
        platform::IdTokenProvider::setSource(c->tokenSource());
        QVERIFY(backendAccepts(await(platform::IdTokenProvider::currentToken())));
        await(c->signOut());
        QCOMPARE(await(platform::IdTokenProvider::currentToken()), QString());
        platform::IdTokenProvider::clear();
        m_server->part<cloud::AuthPart>()->accounts().setClockForTesting({});
    }

    void sessionsEndWhenTheBackendDropsTheAccount() {
        auto victim = testsupport::signedInClient(base(), kEmail, kPassword, fileStorage());
        StateLog log;
        log.listen(*victim, victim.get());
        QVERIFY(testsupport::waitFor([&] { return log.deliveries.size() == 1; }, 5000));

        // Deleted from another desk: the next reload finds no user and signs out here too.
        auto other = testsupport::signedInClient(base(), kEmail, kPassword);
        await(other->deleteUser());
        QCOMPARE(other->currentUser(), std::nullopt);
        QCOMPARE(codeOf([&] { await(victim->reload()); }), QStringLiteral("user-not-found"));
        QCOMPARE(victim->currentUser(), std::nullopt);
        QCOMPARE(log.deliveries.size(), 2);
        QCOMPARE(log.deliveries[1], std::nullopt);

        // A kept session of a deleted account dies at its first token refresh.
        testsupport::createAccount(*m_server, QStringLiteral("drugi@salon.ba"), kPassword);
        {
            auto kept = testsupport::signedInClient(base(), QStringLiteral("drugi@salon.ba"), kPassword, fileStorage());
            auto killer = testsupport::signedInClient(base(), QStringLiteral("drugi@salon.ba"), kPassword);
            await(killer->deleteUser());
        }
        auto restarted = client(fileStorage());
        await(restarted->waitUntilRestored());
        QVERIFY(restarted->currentUser().has_value());
        QCOMPARE(codeOf([&] { await(restarted->getIdToken()); }), QStringLiteral("user-token-expired"));
        QCOMPARE(restarted->currentUser(), std::nullopt);
        auto afterwards = client(fileStorage());
        await(afterwards->waitUntilRestored());
        QCOMPARE(afterwards->currentUser(), std::nullopt);
    }

    void clientErrors_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("signUp");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong password") << kEmail << "lozinka2" << false << "invalid-credential"
                                        << "The email address or the password is incorrect.";
        QTest::newRow("unknown address") << "niko@salon.ba" << kPassword << false << "invalid-credential"
                                         << "The email address or the password is incorrect.";
        QTest::newRow("taken address") << kEmail << kPassword << true << "email-already-in-use"
                                       << "The email address is already in use by another account.";
        QTest::newRow("weak password") << "novi@salon.ba"
                                       << "abcde" << true << "weak-password"
                                       << "Password should be at least 6 characters";
        QTest::newRow("bad address") << "novi@salon/ba" << kPassword << true << "invalid-email"
                                     << "The email address is badly formatted.";
        QTest::newRow("no backend") << kEmail << kPassword << false << "network-request-failed"
                                    << "";
    }
    void clientErrors() {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(bool, signUp);
        QFETCH(QString, code);
        QFETCH(QString, message);
        QUrl url = base();
        if (code == "network-request-failed") {
            m_server.reset();  // nobody listens on that port any more
        }
        AuthClient c(platform::AuthClientOptions{url, {}, {}});
        try {
            if (signUp) await(c.createUserWithEmailAndPassword(email, password));
            else await(c.signInWithEmailAndPassword(email, password));
            QFAIL("no failure");
        } catch (const AuthException &e) {
            QCOMPARE(e.code(), code);
            if (!message.isEmpty()) QCOMPARE(e.message(), message);
            QCOMPARE(QString::fromUtf8(e.what()), e.message());
        }
        QCOMPARE(c.currentUser(), std::nullopt);
    }

    void verificationLinkVerifiesTheAddress() {
        auto c = client();
        core::AuthService service(*c);
        await(service.registerEmail(QStringLiteral(" Nova@Salon.ba "), QStringLiteral("abcdef")));
        QCOMPARE(c->currentUser()->email, QStringLiteral("nova@salon.ba"));
        await(service.sendVerificationEmail());
        const QStringList mails = outbox(m_dir->filePath("cloud"));
        QCOMPARE(mails.size(), 1);
        QFile mail(mails.first());
        QVERIFY(mail.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(mail.readAll());
        const qsizetype at = text.indexOf(base().toString());
        QVERIFY2(at >= 0, qPrintable(text));  // the link points at the address the desk uses
        const QUrl link(text.mid(at, text.indexOf(QLatin1Char('\r'), at) - at));

        QNetworkAccessManager network;
        QNetworkReply *reply = network.get(QNetworkRequest(link));
        QVERIFY(testsupport::waitFor([reply] { return reply->isFinished(); }, 5000));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        reply->deleteLater();

        QCOMPARE(c->currentUser()->emailVerified, false);
        await(c->reload());
        QCOMPARE(c->currentUser()->emailVerified, true);
        // Verified now: the service sends nothing more.
        await(service.sendVerificationEmail());
        QCOMPARE(outbox(m_dir->filePath("cloud")).size(), 1);
    }

    void authServiceTrimsTheAddressOnlyAndSignsOutDespiteTheGoogleClient() {
        auto c = client();
        core::AuthService service(*c);
        // No user: nothing is sent, nothing fails.
        await(service.sendVerificationEmail());
        QVERIFY(outbox(m_dir->filePath("cloud")).isEmpty());

        await(service.registerEmail(QStringLiteral("  razmak@salon.ba  "), QStringLiteral("  tajna  ")));
        await(service.signOut());  // the Google client fails twice; that is ignored
        QCOMPARE(c->currentUser(), std::nullopt);
        // The password is passed exactly as typed, blanks included.
        QCOMPARE(
            codeOf([&] { await(service.signInEmail(QStringLiteral("razmak@salon.ba"), QStringLiteral("tajna"))); }),
            QStringLiteral("invalid-credential"));
        await(service.signInEmail(QStringLiteral("\tRAZMAK@salon.ba "), QStringLiteral("  tajna  ")));
        QCOMPARE(c->currentUser()->email, QStringLiteral("razmak@salon.ba"));

        // Every AuthService acts on the same signed-in user.
        StateLog log;
        log.listen(*c, c.get());
        auto viaOther = core::AuthService(*c).authChanges(
            c.get(), [&log](const std::optional<AuthUser> &u) { log.deliveries << u; });
        QVERIFY(testsupport::waitFor([&] { return log.deliveries.size() == 2; }, 5000));
        await(core::AuthService(*c).signOut());
        QCOMPARE(log.deliveries.size(), 4);
    }

    // Each document operation and each listener acts as the signed-in user: only an active entry
    // in an active record opens the business; a refusal writes nothing.
    void documentsActAsTheSignedInUser_data() {
        QTest::addColumn<QString>("email");  // empty: nobody signed in
        QTest::addColumn<bool>("allowed");
        QTest::newRow("owner with an active entry") << "owner@b1.ba" << true;
        QTest::newRow("no access entry") << "stranger@x.ba" << false;
        QTest::newRow("inactive entry") << "off@b1.ba" << false;
        QTest::newRow("inactive record") << "gone@b1.ba" << false;
        QTest::newRow("signed out") << "" << false;
    }
    void documentsActAsTheSignedInUser() {
        QFETCH(QString, email);
        QFETCH(bool, allowed);
        LinkedDesk desk;
        if (!email.isEmpty()) await(desk.auth.signInWithEmailAndPassword(email, kPassword));
        const QString expected = allowed ? QStringLiteral("allowed") : QStringLiteral("permission-denied");
        const auto business = desk.db.doc(LinkedDesk::kBusiness);

        // A listener opened before any request: only the channel's own token speaks for it.
        FirstEvent listener(business.collection("reservations_slots").doc("r1"));
        QCOMPARE(listener.wait(), allowed ? QStringLiteral("snapshot") : expected);
        QCOMPARE(docsCodeOf([&] { await(business.get(docs::Source::Server)); }), expected);
        QCOMPARE(docsCodeOf([&] { await(business.collection("reservations_slots").get()); }), expected);
        QCOMPARE(docsCodeOf([&] {
                     await(business.collection("reservations_slots").doc("r2").set({{"status", "pending"}}));
                 }),
                 expected);
        QCOMPARE(desk.cloud.read(LinkedDesk::kBusiness + "/reservations_slots/r2").has_value(), allowed);
    }

    // The live-updates channel changes user with the authentication client: a listener of the
    // signed-out desk is refused, one of the signed-in owner hears the business, and after the
    // sign-out the open listener hears nothing more. A session the backend ended is a
    // documents error (the kind document callers handle), not an authentication one.
    void listenersFollowSignInAndSignOut() {
        LinkedDesk desk;
        const auto r1 = desk.db.doc(LinkedDesk::kBusiness + "/reservations_slots/r1");
        FirstEvent before(r1);
        QCOMPARE(before.wait(), QStringLiteral("permission-denied"));

        await(desk.auth.signInWithEmailAndPassword("owner@b1.ba", kPassword));
        QList<QVariantMap> heard;
        QList<QString> errors;
        auto registration = r1.addSnapshotListener([&](const docs::DocumentSnapshot &s) { heard << s.data(); },
                                                   [&](const docs::DocsError &e) { errors << e.code(); });
        QVERIFY(testsupport::waitFor([&] { return heard.size() == 1; }, 5000));
        desk.cloud.seed(LinkedDesk::kBusiness + "/reservations_slots/r1", {{"status", "done"}});
        QVERIFY(testsupport::waitFor([&] { return heard.size() == 2; }, 5000));
        QCOMPARE(heard.last().value("status").toString(), QStringLiteral("done"));

        await(desk.auth.signOut());
        // The channel keeps its order: once a new listener is refused, the sign-out has arrived.
        FirstEvent afterSignOut(desk.db.doc(LinkedDesk::kBusiness));
        QCOMPARE(afterSignOut.wait(), QStringLiteral("permission-denied"));
        desk.cloud.seed(LinkedDesk::kBusiness + "/reservations_slots/r1", {{"status", "cancelled"}});
        QVERIFY(testsupport::waitFor([&] { return !errors.isEmpty(); }, 5000));
        QCOMPARE(errors, QList<QString>{QStringLiteral("permission-denied")});
        QCOMPARE(heard.size(), 2);

        // Signed in again, then deleted elsewhere: the token cannot be renewed any more.
        qint64 now = QDateTime::currentMSecsSinceEpoch();
        desk.auth.setClockForTesting([&now] { return now; });
        await(desk.auth.signInWithEmailAndPassword("owner@b1.ba", kPassword));
        await(testsupport::signedInClient(desk.cloud.baseUrl(), "owner@b1.ba", kPassword)->deleteUser());
        now += 60 * 60 * 1000;
        QCOMPARE(docsCodeOf([&] { await(r1.get(docs::Source::Server)); }), QStringLiteral("unauthenticated"));
        QCOMPARE(desk.auth.currentUser(), std::nullopt);
    }

    void sessionStorageIsChosenExplicitly() {
        using Kind = platform::SessionStorage::Kind;
        QCOMPARE(platform::SessionStorage::kindFromText(" File "), Kind::File);
        QCOMPARE(platform::SessionStorage::kindFromText("keychain"), Kind::Keychain);
        QCOMPARE(platform::SessionStorage::kindFromText(""), Kind::Auto);
        QVERIFY(std::dynamic_pointer_cast<platform::FileSessionStorage>(fileStorage()));
        // A session name from an address cannot lead the file out of its folder.
        const auto odd = std::dynamic_pointer_cast<platform::FileSessionStorage>(
            platform::SessionStorage::create(Kind::File, m_dir->filePath("s"), QStringLiteral("../../etc/x")));
        QCOMPARE(QFileInfo(odd->filePath()).absolutePath(), QDir(m_dir->filePath("s")).absolutePath());

        // Without a credential store that answers, the fallback keeps the session in the file
        // and does not wait longer than its timeout.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/zentavo-test-bus");
        auto keychain = std::make_shared<platform::KeychainSessionStorage>(
            QStringLiteral("Zentavo Desk test"), QStringLiteral("session-test"), std::chrono::milliseconds(2000));
        auto file = std::make_shared<platform::FileSessionStorage>(m_dir->filePath("fallback/session"));
        platform::FallbackSessionStorage fallback(keychain, file);
        QElapsedTimer timer;
        timer.start();
        QVERIFY(await(fallback.save("kept")));
        QCOMPARE(await(fallback.load()), std::optional<QByteArray>("kept"));
        QVERIFY(timer.elapsed() < 10000);
        QVERIFY(QFile::exists(file->filePath()));
        await(fallback.clear());
        QVERIFY(!QFile::exists(file->filePath()));
    }

    // The client is destroyed while its storage waits for the credential store: the storage
    // (and the keychain and file behind it) stays alive until the job has answered, then goes.
    void storageOutlivesTheClientDuringAKeychainJob() {
        Gate gate;
        int jobs = 0;
        std::weak_ptr<platform::SessionStorage> watched;
        {
            auto keychain = std::make_shared<HeldKeychain>(&gate, &jobs);
            auto file = std::make_shared<platform::FileSessionStorage>(m_dir->filePath("held/session"));
            auto storage = std::make_shared<platform::FallbackSessionStorage>(keychain, file);
            watched = storage;
            auto c = client(storage);
            QCOMPARE(jobs, 1);  // the restore waits for the keychain's read
            QVERIFY(!c->isRestored());
        }
        QVERIFY2(!watched.expired(), "the storage went with its client while a job was still running");
        emit gate.opened();
        testsupport::processQueued();
        QTRY_VERIFY(watched.expired());
    }
};

ZD_REGISTER_TEST(TestPlatformAuth)
#include "tst_platform_auth.moc"
