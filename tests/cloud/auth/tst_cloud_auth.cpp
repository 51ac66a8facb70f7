// The backend's accounts: the REST table, the session's life (verification, refresh, deletion),
// tokens that must be refused, throttling, and what lands on disk.
#include "cloud/auth/accounts.h"
#include "cloud/auth/auth_endpoints.h"
#include "cloud/auth/auth_part.h"
#include "cloud/auth/id_token_signer.h"
#include "cloud/auth/password_hasher.h"
#include "cloud/auth/random_token.h"
#include "cloud/cli/demo_seed.h"
#include "cloud/http/cloud_server.h"
#include "cloud/rules/access_rules.h"
#include "cloud/store/document_store.h"
#include "core/auth/owner_access.h"
#include "features/calendar/common/employee_schedule.h"
#include "features/calendar/common/reservation_block.h"
#include "features/settings/services/services_list_doc.h"
#include "platform/docs/model/structured_query.h"
#include "platform/docs/model/write_builder.h"
#include "shared/base/canonical_business_doc.h"
#include "shared/booking/used_slot_month_data.h"
#include "support/test_accounts.h"
#include "support/test_cloud.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QTest>

#include <algorithm>

using namespace cloud;
using testsupport::TestCloud;

namespace {

// Written trimmed and in lower case, the form the replies use. The table's rows spell it in other
// cases and with blanks around it to show that they still reach this account.
const QString kKnown = QStringLiteral("known@example.ba");
// Seven characters, one above the minimum of six. The wrong variants in the table, "secret1 " and
// "secret2", differ from it by a single character.
const QString kKnownPassword = QStringLiteral("secret1");

// A backend's accounts over a temporary data folder, with a clock the test moves.
struct Backend {
    // Declared first and so destroyed last: the accounts are closed before their folder is
    // removed.
    QTemporaryDir dir;
    // Milliseconds since the epoch. The token functions count in seconds, so the tests pass now /
    // 1000, here 1'700'000'000. The value stays as it is across reopen(), so a restart does not
    // turn back time.
    qint64 now = 1'700'000'000'000;
    std::unique_ptr<Accounts> accounts;
    // Built from *accounts, so it is declared after it: members are destroyed in reverse order,
    // which ends the endpoints before the accounts they work on.
    std::unique_ptr<AuthEndpoints> endpoints;

    Backend() { reopen(); }

    // Starts the backend, or restarts it on the same folder. The old objects must go first,
    // endpoints before accounts, because a second Accounts cannot open a folder that is still
    // held. The clock's lambda captures this, so a Backend must stay at its address while its
    // accounts live.
    void reopen() {
        endpoints.reset();
        accounts.reset();
        AccountsOptions options;
        options.folder = dir.filePath(QStringLiteral("auth"));
        options.outboxFolder = dir.filePath(QStringLiteral("outbox"));
        // The lowest hashing cost, as nearly every test on a Backend creates accounts or signs in.
        // The default cost is checked on its own at the end of secretsOnDiskAndRestart().
        options.passwordCost = PasswordHasher::Cost::Minimal;
        accounts = std::make_unique<Accounts>(options);
        accounts->setClockForTesting([this] { return now; });
        QString error;
        QVERIFY2(accounts->open(&error), qPrintable(error));
        endpoints = std::make_unique<AuthEndpoints>(*accounts);
    }

    // Hands the JSON straight to the endpoints, with no HTTP server between. The status is written
    // when the caller passes a pointer for it. A body that is not a JSON object comes back as an
    // empty object, in which errorMessage() finds no error, so a test that expects success should
    // check a status or a field too.
    QJsonObject post(const QString &method, const QJsonObject &body, int *status = nullptr) {
        const AuthReply r = endpoints->accounts(method, QJsonDocument(body).toJson());
        if (status) *status = r.status;
        return QJsonDocument::fromJson(r.body).object();
    }
    // Sends the refresh as a form, the way OAuth clients do. The token is percent-encoded because
    // form decoding would read a '+' as a blank and an '&' as the start of the next field.
    QJsonObject refresh(const QString &refreshToken, int *status = nullptr) {
        const AuthReply r =
            endpoints->token("grant_type=refresh_token&refresh_token=" + QUrl::toPercentEncoding(refreshToken),
                             "application/x-www-form-urlencoded");
        if (status) *status = r.status;
        return QJsonDocument::fromJson(r.body).object();
    }
    // Turns a token's verdict into text: empty when it resolves to a user, otherwise the reason. A
    // caller that is no user and comes without a reason gives "anonymous", so that an empty result
    // always means accepted.
    QString refusal(const QString &idToken) const {
        QString why;
        const Caller c = endpoints->resolve("Bearer " + idToken.toLatin1(), &why);
        if (c.isUser()) return QString();
        return why.isEmpty() ? QStringLiteral("anonymous") : why;
    }
};

// Missing keys in a QJsonObject read as empty values, so a reply without an "error" object yields
// an empty string. The tests use that as the sign of success.
QString errorMessage(const QJsonObject &reply) {
    return reply.value(QStringLiteral("error")).toObject().value(QStringLiteral("message")).toString();
}

QStringList filesBelow(const QString &folder) {
    QStringList out;
    // Without QDir::Hidden the iterator would leave out dot files, and the search for secrets on
    // disk would not look into them.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) out << it.next();
    return out;
}

// Nobody but the owner can read the file: it is owner-only itself, or it lies in a folder
// (below `root`) that others cannot enter.
bool ownerOnly(const QString &path, const QString &root) {
    // Read and write for the group and for others. Execute is left out for files, as it gives no
    // access to their content.
    const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
    if ((QFile::permissions(path) & others) == 0) return true;
    // Climbs from the file's folder up to, but not including, root. For root/auth/accounts/x it
    // looks at root/auth/accounts and then root/auth. Root does not count, so a closed temporary
    // folder cannot vouch for what lies in it.
    for (QFileInfo dir(QFileInfo(path).absolutePath());
         dir.absoluteFilePath().startsWith(root) && dir.absoluteFilePath() != root;
         dir = QFileInfo(dir.absolutePath())) {
        // A folder without execute permission for group and others cannot be entered by them, so
        // the files below it are out of their reach even when their own modes would allow reading.
        if ((dir.permissions() & (QFile::ExeGroup | QFile::ExeOther)) == 0) return true;
    }
    return false;
}

// One sign-in over HTTP from a chosen local address (all of 127.0.0.0/8 is this machine):
// the status and the error's message.
struct SignInAnswer {
    // Stays 0 when no connection came about or no answer could be read. A successful sign-in has
    // an empty message too, so the status is what tells the two apart.
    int status = 0;
    QString message;
};

// Writes the request by hand so that the test can choose the socket, and with it the local
// address, that carries it. Content-Length is the size of the compact UTF-8 body in bytes, and the
// server needs it to know where the request ends.
QByteArray signInRequest(const QString &email, const QString &password) {
    const QByteArray body =
        QJsonDocument(QJsonObject{{"email", email}, {"password", password}, {"returnSecureToken", true}})
            .toJson(QJsonDocument::Compact);
    return "POST /identitytoolkit.googleapis.com/v1/accounts:signInWithPassword HTTP/1.1\r\nHost: h\r\n"
           "Content-Type: application/json\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// Collects bytes until one whole response is there, judged by its Content-Length, so the server
// need not close the connection. If the wait ends early, what has arrived is parsed as it is: with
// nothing received the status becomes 0 and the message empty.
SignInAnswer readAnswer(QTcpSocket &socket) {
    QByteArray got;
    testsupport::waitFor(
        [&] {
            got += socket.readAll();
            const qsizetype head = got.indexOf("\r\n\r\n");
            if (head < 0) return false;
            // Lower case makes the header's spelling irrelevant and keeps the offsets valid for
            // the untouched bytes. The 15 is the length of "content-length:", and the number runs
            // from there to the end of its line.
            const qsizetype at = got.toLower().indexOf("content-length:");
            const qsizetype length = got.mid(at + 15, got.indexOf("\r\n", at) - at - 15).trimmed().toLongLong();
            // The body starts 4 bytes after the blank line's position. With head at 80 and a
            // length of 25, the response is complete at 109 bytes.
            return got.size() >= head + 4 + length;
        },
        20000);
    const QJsonObject body = QJsonDocument::fromJson(got.mid(got.indexOf("\r\n\r\n") + 4)).object();
    // "HTTP/1.1 " takes 9 characters, so the three digits of the status start at index 9.
    return {got.mid(9, 3).toInt(), errorMessage(body)};
}

// Makes one sign-in on a connection of its own, through signInRequest() and readAnswer(). The
// throttling tests rely on `from` being the client address that the server sees.
SignInAnswer signInFrom(const QString &from, quint16 port, const QString &email, const QString &password) {
    QTcpSocket socket;
    // Must come before connectToHost(): the local address is fixed when the connection is made,
    // and without the bind the system would choose it. The port is left to the system, so many
    // sockets can share one address.
    socket.bind(QHostAddress(from));
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(5000)) return {};
    socket.write(signInRequest(email, password));
    return readAnswer(socket);
}

}  // namespace

// Qt Test runs the private slots in the order of their declaration; a slot named x_data fills the
// table whose rows x is then run with. Each run builds its own backend, so no state passes between
// tests. Backend calls the endpoints directly with a clock the test moves, the address and network
// tests go through real sockets, and the command tests start the program as a process.
class TestCloudAuth : public QObject {
    Q_OBJECT

private slots:
    void restTable_data();
    void restTable();
    void sessionLifecycle();
    void refusedTokens_data();
    void refusedTokens();
    void signInThrottling();
    void oneClientAddressSprayingOnePassword();
    void aSignInFloodIsRefusedAtOnce();
    void aFullQueueIsSharedBetweenAddresses();
    void clientNetworks_data();
    void clientNetworks();
    void guessesSpreadOverOneNetworkMeetItsLockout();
    void oneNetworksFloodLeavesOtherNetworksIn();
    void manyFailingNetworksLeaveARealUserIn();
    void deletionNeedsRecentSignIn();
    void deletionTakesTheOwnerRecord_data();
    void deletionTakesTheOwnerRecord();
    void secretsOnDiskAndRestart();
    void adminCommands();
    void grantCompletesTheOwnerRecord();
    void commandsWaitForTheServerToStop_data();
    void commandsWaitForTheServerToStop();
    void demoSeedIsWhatTheDeskReads();
};

// Each row is one request on a fresh backend, with its status and exact error text. A row with an
// empty message must be a method that answers with a session, because restTable() goes on to check
// the session's fields.
void TestCloudAuth::restTable_data() {
    QTest::addColumn<QString>("method");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");  // empty: success

    // Serialises the object for the row. The last row goes round this helper, since a
    // QJsonDocument cannot produce broken JSON.
    auto row = [](const char *name, const char *method, const QJsonObject &body, int status, const char *message) {
        QTest::newRow(name) << QString::fromLatin1(method) << QJsonDocument(body).toJson() << status
                            << QString::fromLatin1(message);
    };
    const QString pw = QStringLiteral("password");
    const QString em = QStringLiteral("email");
    // Blanks around the address and capitals in it are accepted; restTable() then checks that the
    // reply gives it trimmed and in lower case.
    row("signUp new", "signUp", {{em, "  New.User@Example.BA "}, {pw, "abcdef"}}, 200, "");
    row("signUp existing (other case)", "signUp", {{em, "KNOWN@example.ba"}, {pw, "abcdef"}}, 400, "EMAIL_EXISTS");
    row("signUp five characters", "signUp", {{em, "w@example.ba"}, {pw, "abcde"}}, 400,
        "WEAK_PASSWORD : Password should be at least 6 characters");
    // Blanks count as characters of a password and are not trimmed: six of them pass where the
    // five letters above fail.
    row("signUp six blanks", "signUp", {{em, "blank@example.ba"}, {pw, "      "}}, 200, "");
    row("signUp no e-mail", "signUp", {{pw, "abcdef"}}, 400, "MISSING_EMAIL");
    row("signUp no password", "signUp", {{em, "np@example.ba"}}, 400, "MISSING_PASSWORD");
    // The owner record of an account is the document owners/<e-mail>, so a slash in an address
    // would change the path it is found under.
    row("signUp slash", "signUp", {{em, "a/b@example.ba"}, {pw, "abcdef"}}, 400, "INVALID_EMAIL");
    row("signUp two @", "signUp", {{em, "a@b@example.ba"}, {pw, "abcdef"}}, 400, "INVALID_EMAIL");
    row("signUp no @", "signUp", {{em, "example.ba"}, {pw, "abcdef"}}, 400, "INVALID_EMAIL");
    row("signUp inner blank", "signUp", {{em, "a b@example.ba"}, {pw, "abcdef"}}, 400, "INVALID_EMAIL");
    // The escape \x01 ends at the '@', which is no hex digit. A letter from a to f in its place
    // would be taken into the escape and give another character.
    row("signUp control char", "signUp", {{em, "a\x01@example.ba"}, {pw, "abcdef"}}, 400, "INVALID_EMAIL");
    row("signUp empty local part", "signUp", {{em, "@example.ba"}, {pw, "abcdef"}}, 400, "INVALID_EMAIL");
    row("signIn right", "signInWithPassword", {{em, " Known@Example.ba "}, {pw, "secret1"}}, 200, "");
    // The other half of the rule for blanks: one after the right password makes it a different
    // password, while blanks around the address in the row above do no harm.
    row("signIn password with blank", "signInWithPassword", {{em, kKnown}, {pw, "secret1 "}}, 400,
        "INVALID_LOGIN_CREDENTIALS");
    row("signIn wrong password", "signInWithPassword", {{em, kKnown}, {pw, "secret2"}}, 400,
        "INVALID_LOGIN_CREDENTIALS");
    // The same answer as for a wrong password, so a reply does not tell which addresses have an
    // account.
    row("signIn unknown e-mail", "signInWithPassword", {{em, "nobody@example.ba"}, {pw, "secret1"}}, 400,
        "INVALID_LOGIN_CREDENTIALS");
    row("signIn no password", "signInWithPassword", {{em, kKnown}}, 400, "MISSING_PASSWORD");
    row("lookup garbage token", "lookup", {{"idToken", "abc.def.ghi"}}, 400, "INVALID_ID_TOKEN");
    row("lookup no token", "lookup", {}, 400, "MISSING_ID_TOKEN");
    // A password reset is a request type that the backend knows but does not offer, hence a
    // different error from the row without a type.
    row("sendOobCode reset", "sendOobCode", {{"requestType", "PASSWORD_RESET"}, {em, kKnown}}, 400,
        "OPERATION_NOT_ALLOWED");
    row("sendOobCode no type", "sendOobCode", {{em, kKnown}}, 400, "MISSING_REQ_TYPE");
    row("sendOobCode bad token", "sendOobCode", {{"requestType", "VERIFY_EMAIL"}, {"idToken", "x"}}, 400,
        "INVALID_ID_TOKEN");
    row("update unknown code", "update", {{"oobCode", "nope"}}, 400, "INVALID_OOB_CODE");
    // The token here is garbage as well, yet the answer is not INVALID_ID_TOKEN: an update without
    // a code is refused whatever token comes with it.
    row("update without code", "update", {{"idToken", "x"}, {"displayName", "X"}}, 400, "OPERATION_NOT_ALLOWED");
    row("delete bad token", "delete", {{"idToken", "x"}}, 400, "INVALID_ID_TOKEN");
    // A method nobody handles is the one row with 404; the refused requests to known methods
    // answer 400.
    row("unknown method", "signInWithIdp", {}, 404, "NOT_FOUND");
    QTest::newRow("malformed JSON") << QStringLiteral("signUp") << QByteArray("{\"email\":") << 400
                                    << QStringLiteral("INVALID_JSON_PAYLOAD");
}

void TestCloudAuth::restTable() {
    QFETCH(QString, method);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, message);

    // A new backend for each row keeps the rows independent: an account that one row signs up is
    // unknown to the next, and failures do not add up towards a lockout.
    Backend b;
    b.accounts->createAccount(kKnown, kKnownPassword, true);
    const AuthReply reply = b.endpoints->accounts(method, body);
    const QJsonObject o = QJsonDocument::fromJson(reply.body).object();
    QCOMPARE(reply.status, status);
    QCOMPARE(errorMessage(o), message);
    if (!message.isEmpty()) {
        // The public error envelope: the message repeated in "errors".
        QCOMPARE(o.value("error").toObject().value("code").toInt(), status);
        QCOMPARE(o.value("error").toObject().value("errors").toArray().first().toObject().value("message").toString(),
                 message);
        // An error reply carries no session, so the checks below are for the success rows.
        return;
    }
    // Sessions carry both tokens, the account id and the lifetime as text.
    QVERIFY(!o.value("idToken").toString().isEmpty());
    QVERIFY(!o.value("refreshToken").toString().isEmpty());
    QVERIFY(!o.value("localId").toString().isEmpty());
    // A string and not a number, as clients of this interface expect; a JSON number would read as
    // an empty string here and fail the row.
    QCOMPARE(o.value("expiresIn").toString(), QStringLiteral("3600"));
    QCOMPARE(o.value("email").toString(), o.value("email").toString().trimmed().toLower());
    // The token is tried at once on the path that requests take, so a session that merely looks
    // right does not pass.
    QVERIFY(b.refusal(o.value("idToken").toString()).isEmpty());
}

// Follows one account from sign-up through verification and refresh to deletion and a second
// sign-up. The steps build on each other: the first ID token and the refresh token are kept to the
// end, to show what verification and deletion do to tokens already handed out.
void TestCloudAuth::sessionLifecycle() {
    Backend b;
    const QJsonObject signUp = b.post("signUp", {{"email", "Ana@Salon.ba"}, {"password", "lozinka1"}});
    const QString idToken = signUp.value("idToken").toString();
    const QString refreshToken = signUp.value("refreshToken").toString();
    const QString uid = signUp.value("localId").toString();
    QCOMPARE(signUp.value("email").toString(), QStringLiteral("ana@salon.ba"));

    QJsonObject user = b.post("lookup", {{"idToken", idToken}}).value("users").toArray().first().toObject();
    QCOMPARE(user.value("localId").toString(), uid);
    // The default is true, so a reply without the field fails the check instead of passing as
    // unverified.
    QCOMPARE(user.value("emailVerified").toBool(true), false);
    QCOMPARE(user.value("providerUserInfo").toArray().first().toObject().value("providerId").toString(),
             QStringLiteral("password"));
    QVERIFY(!user.contains("passwordHash"));
    QCOMPARE(b.accounts->callerFor(idToken).emailVerified, false);

    // The verification message lands in the outbox with its link; opening the link verifies.
    QCOMPARE(b.post("sendOobCode", {{"requestType", "VERIFY_EMAIL"}, {"idToken", idToken}}).value("email").toString(),
             QStringLiteral("ana@salon.ba"));
    const QStringList mails = filesBelow(b.dir.filePath("outbox"));
    // Exactly one file: the sign-up by itself sends nothing, and the request above sends one
    // message.
    QCOMPARE(mails.size(), 1);
    QFile mail(mails.first());
    QVERIFY(mail.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(mail.readAll());
    QVERIFY(text.contains(QLatin1String("To: ana@salon.ba")));
    const qsizetype at = text.indexOf(QLatin1String("http://"));
    QVERIFY(at >= 0);
    const QUrl link(text.mid(at, text.indexOf(QLatin1Char('\r'), at) - at));
    // action() is given the query alone, so the path has to be compared here; a link with the
    // right code and a wrong path would otherwise pass.
    QCOMPARE(link.path(), AuthEndpoints::actionPath());
    const AuthReply opened = b.endpoints->action(QUrlQuery(link));
    QCOMPARE(opened.status, 200);
    QVERIFY(opened.body.contains("verifikovan"));
    QCOMPARE(b.endpoints->action(QUrlQuery(link)).status, 400);  // a code works once

    // The same token now speaks for a verified address (the account's current state counts).
    QCOMPARE(b.accounts->callerFor(idToken).emailVerified, true);
    user = b.post("lookup", {{"idToken", idToken}}).value("users").toArray().first().toObject();
    QCOMPARE(user.value("emailVerified").toBool(), true);

    // Refresh: snake_case fields, a fresh ID token for the same account.
    b.now += 10'000;
    const QJsonObject refreshed = b.refresh(refreshToken);
    QCOMPARE(refreshed.value("user_id").toString(), uid);
    QCOMPARE(refreshed.value("token_type").toString(), QStringLiteral("Bearer"));
    QCOMPARE(refreshed.value("expires_in").toString(), QStringLiteral("3600"));
    // The refresh token is not exchanged for a new one. The same value serves the JSON refresh
    // below and is still used after the deletion, to show that it has died with the account.
    QCOMPARE(refreshed.value("refresh_token").toString(), refreshToken);
    const QString newToken = refreshed.value("id_token").toString();
    // The clock was moved by ten seconds before the refresh; token times count whole seconds, so
    // the new token has a later issue time than the first.
    QVERIFY(newToken != idToken);
    QVERIFY(b.refusal(newToken).isEmpty());
    // JSON bodies are accepted as well as forms.
    const AuthReply jsonRefresh = b.endpoints->token(
        QJsonDocument(QJsonObject{{"grant_type", "refresh_token"}, {"refresh_token", refreshToken}}).toJson(),
        "application/json");
    QCOMPARE(jsonRefresh.status, 200);
    int status = 0;
    QCOMPARE(errorMessage(b.refresh(QStringLiteral("not-a-token"), &status)), QStringLiteral("INVALID_REFRESH_TOKEN"));
    QCOMPARE(status, 400);
    // The grant type is judged on its own: this request carries no refresh token, and the answer
    // still names the type as the error.
    QCOMPARE(errorMessage(QJsonDocument::fromJson(
                              b.endpoints->token("grant_type=password", "application/x-www-form-urlencoded").body)
                              .object()),
             QStringLiteral("INVALID_GRANT_TYPE"));

    // Deletion: tokens and refresh tokens die with the account, and the address is free again.
    QVERIFY(b.post("delete", {{"idToken", newToken}}, &status).contains("kind"));
    QCOMPARE(status, 200);
    // Not INVALID_ID_TOKEN: the signature and the times of the token are still good, but the
    // account it names is gone.
    QCOMPARE(b.refusal(newToken), QStringLiteral("USER_NOT_FOUND"));
    QCOMPARE(errorMessage(b.post("lookup", {{"idToken", idToken}})), QStringLiteral("USER_NOT_FOUND"));
    QCOMPARE(errorMessage(b.refresh(refreshToken)), QStringLiteral("INVALID_REFRESH_TOKEN"));
    const QJsonObject again = b.post("signUp", {{"email", "ana@salon.ba"}, {"password", "lozinka2"}});
    // Tokens are tied to the account id and not to the address. The new account must get another
    // id, or the old tokens would speak for whoever takes the address next.
    QVERIFY(again.value("localId").toString() != uid);
    QCOMPARE(b.refusal(idToken), QStringLiteral("USER_NOT_FOUND"));  // not the new account's
}

// `kind` selects a branch in refusedTokens(), which makes the token, and `refusal` is the expected
// reason. A new kind needs a branch of its own there; without one the token stays empty and the
// row tests something else.
void TestCloudAuth::refusedTokens_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("wrong key") << "wrongKey"
                               << "INVALID_ID_TOKEN";
    QTest::newRow("alg none") << "algNone"
                              << "INVALID_ID_TOKEN";
    QTest::newRow("alg none, signature kept") << "algNoneKeepSignature"
                                              << "INVALID_ID_TOKEN";
    QTest::newRow("payload changed") << "tampered"
                                     << "INVALID_ID_TOKEN";
    QTest::newRow("other project") << "otherProject"
                                   << "INVALID_ID_TOKEN";
    QTest::newRow("expired") << "expired"
                             << "TOKEN_EXPIRED";
    QTest::newRow("issued in the future") << "future"
                                          << "INVALID_ID_TOKEN";
    QTest::newRow("not a JWT") << "garbage"
                               << "INVALID_ID_TOKEN";
    QTest::newRow("disabled account") << "disabled"
                                      << "USER_DISABLED";
}

void TestCloudAuth::refusedTokens() {
    QFETCH(QString, kind);
    QFETCH(QString, refusal);

    Backend b;
    // The account that the forged tokens try to speak for. The second account holds a genuine
    // token, whose parts serve as material for the forgeries.
    const Account victim = b.accounts->createAccount(QStringLiteral("owner@salon.ba"), kKnownPassword, true);
    const Account attacker = b.accounts->createAccount(QStringLiteral("mallory@salon.ba"), kKnownPassword, true);
    const QString good = b.accounts->issueIdToken(attacker, b.now / 1000);
    // Shows that the genuine token is accepted first, so a later refusal comes from the change
    // made to it and not from the setup.
    QVERIFY(b.refusal(good).isEmpty());
    const QStringList parts = good.split(QLatin1Char('.'));
    // Encodes one part of a JWT: compact JSON in base64url without the trailing '='. A part in
    // another encoding could be refused for its form before the signature is looked at.
    auto b64 = [](const QJsonObject &o) {
        return QString::fromLatin1(QJsonDocument(o)
                                       .toJson(QJsonDocument::Compact)
                                       .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    };
    QJsonObject payload =
        QJsonDocument::fromJson(QByteArray::fromBase64(parts[1].toLatin1(), QByteArray::Base64UrlEncoding)).object();
    // Claims that fit the backend's present time and last 3600 seconds. In the two branches that
    // sign them, the key or the project is therefore the one thing that is wrong.
    IdTokenClaims claims{victim.uid, victim.email, true, b.now / 1000, b.now / 1000 + 3600, b.now / 1000};

    QString token;
    if (kind == "wrongKey") {
        // A random key of 32 bytes, the size of the backend's own, with the usual project name:
        // the token is well formed and fails on its signature.
        token = IdTokenSigner(RandomToken::bytes(32), QStringLiteral("zentavo-local")).sign(claims);
    } else if (kind == "algNone" || kind == "algNoneKeepSignature") {
        // Both claims that name the account are switched, so that neither contradicts the other
        // and the refusal has to come from the algorithm.
        payload["sub"] = victim.uid;
        payload["user_id"] = victim.uid;
        // An unsigned token still has three parts: the string ends with the second dot when the
        // signature is left out. The other variant keeps the old signature, in case a check looks
        // merely for its presence.
        token = b64({{"alg", "none"}, {"typ", "JWT"}}) + "." + b64(payload) + "." +
                (kind == "algNone" ? QString() : parts[2]);
    } else if (kind == "tampered") {
        payload["sub"] = victim.uid;
        // The header and the signature are genuine, but the signature was made over the old
        // payload and no longer fits.
        token = parts[0] + "." + b64(payload) + "." + parts[2];
    } else if (kind == "otherProject") {
        // Our key, but minted for another project: the audience and issuer do not match.
        QFile keyFile(b.dir.filePath("auth/signing-key"));
        QVERIFY(keyFile.open(QIODevice::ReadOnly));
        token = IdTokenSigner(keyFile.readAll(), QStringLiteral("other-project")).sign(claims);
    } else if (kind == "expired") {
        // One second past the lifetime, times 1000 because the clock counts milliseconds. The
        // token itself is untouched and turns bad by time alone.
        b.now += (IdTokenSigner::kLifetimeSeconds + 1) * 1000;
        token = good;
    } else if (kind == "future") {
        // The clock goes an hour ahead for the signing and back again afterwards, so a token
        // signed with the right key carries an issue time that lies 3600 seconds in the future for
        // the backend that reads it.
        b.now += 3600 * 1000;
        const QString later = b.accounts->issueIdToken(victim, b.now / 1000);
        b.now -= 3600 * 1000;
        token = later;
    } else if (kind == "garbage") {
        token = QStringLiteral("not-a-token");
    } else if (kind == "disabled") {
        Account a = *b.accounts->findByEmail(attacker.email);
        a.disabled = true;
        // The accounts must let go of their folder before the store can be opened here. The store
        // is closed in turn at the end of the inner block, before reopen() takes the folder back.
        b.endpoints.reset();
        b.accounts.reset();
        {  // switched off in its database, as an operator would
            AccountStore store;
            QVERIFY(store.open(b.dir.filePath("auth/accounts")));
            QVERIFY(store.put(a));
        }
        b.reopen();
        // The token issued before the change. The key and the clock outlast the restart, so the
        // account's disabled flag is what refuses it.
        token = good;
    }
    // The same reason has to come out of both ways a token is read: as the bearer of a request and
    // as a field in the body of a method.
    QCOMPARE(b.refusal(token), refusal);
    QCOMPARE(errorMessage(b.post("lookup", {{"idToken", token}})), refusal);
}

void TestCloudAuth::signInThrottling() {
    Backend b;
    b.accounts->createAccount(kKnown, kKnownPassword, true);
    b.accounts->createAccount(QStringLiteral("other@example.ba"), kKnownPassword, true);
    // Returns the error text, so an empty string stands for a sign-in that went through.
    auto signIn = [&b](const QString &email, const QString &password) {
        return errorMessage(b.post("signInWithPassword", {{"email", email}, {"password", password}}));
    };
    for (int i = 0; i < SignInThrottle::kPerAccount.maxFailures; ++i)
        QCOMPARE(signIn(kKnown, QStringLiteral("wrong%1").arg(i)), QStringLiteral("INVALID_LOGIN_CREDENTIALS"));
    // Locked: even the right password is refused, in any spelling of the address.
    QCOMPARE(signIn(kKnown, kKnownPassword), QStringLiteral("TOO_MANY_ATTEMPTS_TRY_LATER"));
    // Failures are counted under the normalised address. Otherwise each new spelling would bring a
    // fresh set of guesses against the same account.
    QCOMPARE(signIn(QStringLiteral(" KNOWN@example.ba"), kKnownPassword),
             QStringLiteral("TOO_MANY_ATTEMPTS_TRY_LATER"));
    // The count belongs to one address: another account on the same backend signs in while this
    // one is locked.
    QCOMPARE(signIn(QStringLiteral("other@example.ba"), kKnownPassword), QString());
    // Unknown addresses are throttled alike, so the answers do not reveal which exist.
    for (int i = 0; i < SignInThrottle::kPerAccount.maxFailures; ++i)
        signIn(QStringLiteral("ghost@example.ba"), QStringLiteral("x1234567"));
    QCOMPARE(signIn(QStringLiteral("ghost@example.ba"), QStringLiteral("x1234567")),
             QStringLiteral("TOO_MANY_ATTEMPTS_TRY_LATER"));

    // One millisecond past the lockout, so the next sign-in does not depend on whether the exact
    // end still counts as locked.
    b.now += SignInThrottle::kPerAccount.lockoutMs + 1;
    QCOMPARE(signIn(kKnown, kKnownPassword), QString());
    // Failures spread wider than the window never lock.
    for (int i = 0; i < 2 * SignInThrottle::kPerAccount.maxFailures; ++i) {
        QCOMPARE(signIn(kKnown, QStringLiteral("wrong")), QStringLiteral("INVALID_LOGIN_CREDENTIALS"));
        // Any maxFailures failures in a row span maxFailures - 1 steps, and the step is chosen to
        // make that longer than the window. With 10 failures and a window of 900'000 ms, a step
        // would be 100'001 ms and nine of them 900'009 ms, so the window never holds all ten. The
        // loop runs through twice the limit to show that old failures drop out.
        b.now += SignInThrottle::kPerAccount.windowMs / (SignInThrottle::kPerAccount.maxFailures - 1) + 1;
    }
    QCOMPARE(signIn(kKnown, kKnownPassword), QString());
}

// One password tried against many accounts from one place: each account sees one failure
// only, so its own lockout never comes; the client address's does (20 failures in 15 minutes),
// also for a right password, while another address signs in as usual.
void TestCloudAuth::oneClientAddressSprayingOnePassword() {
    TestCloud cloud(TestCloud::Access::Rules);
    testsupport::createAccount(cloud.server(), "real@test.ba", "lozinka-123");
    const quint16 port = quint16(cloud.baseUrl().port());
    const int limit = SignInThrottle::kPerClientAddress.maxFailures;
    // A new account name on every turn keeps each account at one failure, so what adds up is the
    // count of the client address.
    for (int n = 0; n < limit; ++n) {
        const SignInAnswer a = signInFrom("127.0.0.1", port, QStringLiteral("user%1@test.ba").arg(n), "Ljeto2024!");
        QCOMPARE(a.message, QStringLiteral("INVALID_LOGIN_CREDENTIALS"));
    }
    // Two probes after the limit: a name not tried before, with the same wrong password, and the
    // real account with its right one. Both must be refused before the password matters.
    for (const QString &email : {QStringLiteral("user%1@test.ba").arg(limit), QStringLiteral("real@test.ba")}) {
        const SignInAnswer a =
            signInFrom("127.0.0.1", port, email, email.startsWith("real") ? "lozinka-123" : "Ljeto2024!");
        QCOMPARE(a.status, 429);
        // Compares the start alone, because the message goes on with further text after the code.
        QVERIFY2(a.message.startsWith("TOO_MANY_ATTEMPTS_TRY_LATER"), qPrintable(a.message));
    }
    // This address lies in the same /24 as the first one, so its success also shows that the
    // failures have locked the address and not yet its network.
    const SignInAnswer elsewhere = signInFrom("127.0.0.2", port, "real@test.ba", "lozinka-123");
    QCOMPARE(elsewhere.status, 200);
}

// Sign-ins beyond what the hashing threads can take are refused at once instead of queueing
// (before, a flood made a real user's sign-in take seconds): with the real hashing cost, a
// burst from one address gets some answers and the rest 429, and every request is answered.
void TestCloudAuth::aSignInFloodIsRefusedAtOnce() {
    // Declared before the server, so the server is gone before its folder is removed.
    QTemporaryDir data;
    CloudOptions options;
    options.dataDir = data.path();
    CloudServer server(options);
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    std::vector<std::unique_ptr<QTcpSocket>> burst;
    for (int n = 0; n < 3 * AuthPart::kMaxHashingPerAddress; ++n) {
        burst.push_back(std::make_unique<QTcpSocket>());
        burst.back()->bind(QHostAddress("127.0.0.3"));
        burst.back()->connectToHost(QHostAddress::LocalHost, server.port());
    }
    // All connections stand before the first request is written. The requests then arrive close
    // together, and connecting does not spread the burst out.
    for (auto &socket : burst) QVERIFY(socket->waitForConnected(5000));
    for (int n = 0; n < int(burst.size()); ++n)
        burst[n]->write(signInRequest(QStringLiteral("flood%1@test.ba").arg(n), "x1234567"));
    int busy = 0, answered = 0;
    for (auto &socket : burst) {
        const SignInAnswer a = readAnswer(*socket);
        // A lockout answers 429 as well, so the word "busy" is what marks a request turned away
        // for lack of a place.
        if (a.status == 429 && a.message.contains("busy")) ++busy;
        else if (a.message == "INVALID_LOGIN_CREDENTIALS") ++answered;
    }
    QVERIFY2(busy >= 1, qPrintable(QString::number(busy)));
    QVERIFY(answered >= 1);
    // Adds up when each request got one of the two expected answers; a lost, late or different
    // reply leaves the sum short.
    QCOMPARE(busy + answered, int(burst.size()));
}

// A queue filled from a few addresses still takes a sign-in from another one: the newcomer
// takes the place of a waiting request of an address that holds the most (before, it was
// refused while the flood lasted). Every request is answered.
void TestCloudAuth::aFullQueueIsSharedBetweenAddresses() {
    QTemporaryDir data;
    CloudOptions options;
    options.dataDir = data.path();
    CloudServer server(options);
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    const AuthPart *auth = server.part<AuthPart>();
    QVERIFY(auth);
    // Four places each from 127.0.1.1-3, two each from 127.0.1.4-5: the queue is full.
    const QList<int> places{4, 4, 4, 2, 2};
    std::vector<std::unique_ptr<QTcpSocket>> flood;
    // Runs parallel to flood: from[n] is the address behind flood[n], which the count of refusals
    // below depends on.
    QStringList from;
    for (int a = 0; a < places.size(); ++a) {
        for (int n = 0; n < places[a]; ++n) {
            flood.push_back(std::make_unique<QTcpSocket>());
            from << QStringLiteral("127.0.1.%1").arg(a + 1);
            flood.back()->bind(QHostAddress(from.back()));
            flood.back()->connectToHost(QHostAddress::LocalHost, server.port());
        }
    }
    // Ties the table above to the real size of the queue. If the constant changes, the test stops
    // here instead of running with a queue that is not full.
    QCOMPARE(int(flood.size()), AuthPart::kMaxHashing);
    QTcpSocket newcomer;
    newcomer.bind(QHostAddress("127.0.2.1"));
    newcomer.connectToHost(QHostAddress::LocalHost, server.port());
    for (auto &socket : flood) QVERIFY(socket->waitForConnected(5000));
    QVERIFY(newcomer.waitForConnected(5000));
    for (int n = 0; n < int(flood.size()); ++n)
        flood[n]->write(signInRequest(QStringLiteral("flood%1@test.ba").arg(n), "x1234567"));
    // The newcomer writes after the queue has been seen full. Sent earlier, it could take a free
    // place and the test would show nothing.
    QVERIFY(testsupport::waitFor([&] { return auth->hashingJobs() == AuthPart::kMaxHashing; }));
    newcomer.write(signInRequest("real@test.ba", "x1234567"));
    const SignInAnswer real = readAnswer(newcomer);
    // There is no such account, so this refusal is the good outcome: the request got a place and
    // its password was checked. Turned away, it would read "busy".
    QCOMPARE(real.message, QStringLiteral("INVALID_LOGIN_CREDENTIALS"));
    QStringList refusedFrom;
    int answered = 0;
    for (int n = 0; n < int(flood.size()); ++n) {
        const SignInAnswer a = readAnswer(*flood[n]);
        if (a.status == 429 && a.message.contains("busy")) refusedFrom << from[n];
        else if (a.message == "INVALID_LOGIN_CREDENTIALS") ++answered;
    }
    // At most one place was given up, and only by an address that held four.
    QVERIFY2(refusedFrom.size() <= 1, qPrintable(refusedFrom.join(',')));
    // Text comparison is enough here, since the addresses differ in their last digit alone; the
    // first three are those that held four places.
    for (const QString &address : std::as_const(refusedFrom)) QVERIFY2(address <= "127.0.1.3", qPrintable(address));
    QCOMPARE(answered + refusedFrom.size(), int(flood.size()));
}

// What counts as one network: a /24 of IPv4 (however written), a /64 of IPv6.
void TestCloudAuth::clientNetworks_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("network");
    QTest::newRow("IPv4") << "192.168.1.77"
                          << "192.168.1.0/24";
    QTest::newRow("IPv4, another /24") << "192.168.2.77"
                                       << "192.168.2.0/24";
    // A mapped address is counted as the IPv4 address inside it. Taken as IPv6, every mapped
    // client would fall into the one network ::/64 and share its lockout.
    QTest::newRow("IPv4-mapped IPv6") << "::ffff:10.1.2.3"
                                      << "10.1.2.0/24";
    QTest::newRow("IPv6") << "2001:db8:1:2:aaaa:bbbb:cccc:dddd"
                          << "2001:db8:1:2::/64";
    QTest::newRow("IPv6, another /64") << "2001:db8:1:3::1"
                                       << "2001:db8:1:3::/64";
    QTest::newRow("IPv6 loopback") << "::1"
                                   << "::/64";
}

void TestCloudAuth::clientNetworks() {
    QFETCH(QString, address);
    QFETCH(QString, network);
    QCOMPARE(SignInThrottle::networkOf(address), network);
}

// Wrong passwords spread over the addresses of one network, fewer from each than its own
// lockout takes: the network's lockout comes (also for a right password from a new address of
// it), while another network signs in as usual.
void TestCloudAuth::guessesSpreadOverOneNetworkMeetItsLockout() {
    TestCloud cloud(TestCloud::Access::Rules);
    testsupport::createAccount(cloud.server(), "real@test.ba", "lozinka-123");
    const quint16 port = quint16(cloud.baseUrl().port());
    // A quarter of what locks an address. With a limit of 20, each address fails 5 times and stays
    // well below it, and the number of addresses is then chosen to reach the network's limit. The
    // network's limit has to divide evenly by this number, or the loops would stop short of it.
    const int perAddress = SignInThrottle::kPerClientAddress.maxFailures / 4;
    const int addresses = SignInThrottle::kPerClientNetwork.maxFailures / perAddress;
    for (int a = 0; a < addresses; ++a) {
        for (int n = 0; n < perAddress; ++n) {
            // Every guess names an account of its own, so neither the account's lockout nor the
            // address's can come first.
            const SignInAnswer answer = signInFrom(QStringLiteral("127.0.3.%1").arg(a + 1), port,
                                                   QStringLiteral("user%1-%2@test.ba").arg(a).arg(n), "Ljeto2024!");
            QCOMPARE(answer.message, QStringLiteral("INVALID_LOGIN_CREDENTIALS"));
        }
    }
    // An address that has not failed itself, with the right password: the refusal can come from
    // its network alone.
    const SignInAnswer sameNetwork = signInFrom("127.0.3.250", port, "real@test.ba", "lozinka-123");
    QCOMPARE(sameNetwork.status, 429);
    // The word "network" tells this lockout from the one of a single address, which has the same
    // status.
    QVERIFY2(sameNetwork.message.contains("network"), qPrintable(sameNetwork.message));
    QCOMPARE(signInFrom("127.0.4.1", port, "real@test.ba", "lozinka-123").status, 200);
}

// A flood that holds one place from each of many addresses of one network fills the queue; a
// sign-in from another network takes a place and keeps it while more of the flood comes from
// fresh addresses of its network (before, each of them took the place of the latest waiting
// request, which was the real user's).
void TestCloudAuth::oneNetworksFloodLeavesOtherNetworksIn() {
    QTemporaryDir data;
    CloudOptions options;
    options.dataDir = data.path();
    CloudServer server(options);
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    const AuthPart *auth = server.part<AuthPart>();
    QVERIFY(auth);
    // Starts a connection from the given address and returns without waiting for it, so many can
    // be opened at once. The callers wait for all of them before they write.
    auto connectFrom = [&](const QString &from) {
        auto socket = std::make_unique<QTcpSocket>();
        socket->bind(QHostAddress(from));
        socket->connectToHost(QHostAddress::LocalHost, server.port());
        return socket;
    };
    std::vector<std::unique_ptr<QTcpSocket>> flood, late;
    for (int n = 0; n < AuthPart::kMaxHashing; ++n)
        flood.push_back(connectFrom(QStringLiteral("127.0.5.%1").arg(n + 1)));
    for (int n = 0; n < AuthPart::kMaxHashingPerAddress; ++n)
        late.push_back(connectFrom(QStringLiteral("127.0.5.%1").arg(100 + n)));
    // Connected along with the rest, so that from here on the order of the writes decides who
    // comes first.
    std::unique_ptr<QTcpSocket> real = connectFrom("127.0.6.1");
    for (auto *list : {&flood, &late})
        for (auto &socket : *list) QVERIFY(socket->waitForConnected(5000));
    QVERIFY(real->waitForConnected(5000));
    for (int n = 0; n < int(flood.size()); ++n)
        flood[n]->write(signInRequest(QStringLiteral("flood%1@test.ba").arg(n), "x1234567"));
    QVERIFY(testsupport::waitFor([&] { return auth->hashingJobs() == AuthPart::kMaxHashing; }));
    real->write(signInRequest("real@test.ba", "x1234567"));
    // The place it took was answered at once (or, later, a hashing ended): it is in.
    QVERIFY(testsupport::waitFor([&] {
        // A flood socket with bytes to read means that a place has changed hands. Until then the
        // late requests are held back; sent too soon, they could reach the server before the real
        // one was in.
        return std::any_of(flood.begin(), flood.end(), [](const auto &s) { return s->bytesAvailable() > 0; });
    }));
    for (int n = 0; n < int(late.size()); ++n)
        late[n]->write(signInRequest(QStringLiteral("late%1@test.ba").arg(n), "x1234567"));
    // The real user's answer is the one that must not be "busy". The account does not exist, so
    // the login error shows that the request was kept and checked.
    const SignInAnswer answer = readAnswer(*real);
    QCOMPARE(answer.message, QStringLiteral("INVALID_LOGIN_CREDENTIALS"));
    for (auto *list : {&flood, &late})
        for (auto &socket : *list) {
            const SignInAnswer a = readAnswer(*socket);
            // Which of the flood is refused depends on how fast the hashing goes, so either answer
            // will do, but each socket has to get one of them.
            QVERIFY2(a.message == "INVALID_LOGIN_CREDENTIALS" || (a.status == 429 && a.message.contains("busy")),
                     qPrintable(a.message));
        }
}

// The probe: wrong passwords from 64 /24 networks let none of 16 real sign-ins through, each
// network holding one place so that every newcomer of the flood took the real user's. A
// network that does not fail now keeps its place (and goes first), whatever the failing ones
// send; every request is answered.
void TestCloudAuth::manyFailingNetworksLeaveARealUserIn() {
    QTemporaryDir data;
    CloudOptions options;
    options.dataDir = data.path();
    CloudServer server(options);
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    const AuthPart *auth = server.part<AuthPart>();
    QVERIFY(auth);
    // This account exists, unlike in the flood test above, so the real sign-in must end in 200.
    testsupport::createAccount(server, "real@test.ba", "lozinka-123");
    auto connectFrom = [&](const QString &from) {
        auto socket = std::make_unique<QTcpSocket>();
        socket->bind(QHostAddress(from));
        socket->connectToHost(QHostAddress::LocalHost, server.port());
        return socket;
    };
    // A wave of wrong sign-ins, one from each of the networks 127.1.<first..first+count-1>.0/24.
    auto wave = [&](int first, int count, int host) {
        std::vector<std::unique_ptr<QTcpSocket>> sockets;
        for (int n = 0; n < count; ++n)
            sockets.push_back(connectFrom(QStringLiteral("127.1.%1.%2").arg(first + n).arg(host)));
        // The result is not looked at here: a socket that failed to connect gets no answer, and
        // answered() then reports false for the wave.
        for (auto &socket : sockets) socket->waitForConnected(5000);
        for (int n = 0; n < count; ++n)
            sockets[n]->write(
                signInRequest(QStringLiteral("flood%1-%2@test.ba").arg(first + n).arg(host), "Ljeto2024!"));
        return sockets;
    };
    // Gives back a bool because QVERIFY returns without a value and cannot be used in a lambda
    // that has a result. The callers wrap the call in QVERIFY instead.
    auto answered = [](std::vector<std::unique_ptr<QTcpSocket>> &sockets) {
        for (auto &socket : sockets) {
            const SignInAnswer a = readAnswer(*socket);
            if (a.message != "INVALID_LOGIN_CREDENTIALS" && !(a.status == 429 && a.message.contains("busy")))
                return false;
        }
        return true;
    };
    // 32 networks that have failed: half of them, then the other half.
    for (int first : {0, 16}) {
        auto earlier = wave(first, AuthPart::kMaxHashing, 1);
        QVERIFY(answered(earlier));
    }
    // Same networks as the first wave, but host 2 instead of 1. What counts against them is the
    // history of the network, as these addresses have not failed before.
    auto held = wave(0, AuthPart::kMaxHashing, 2);  // one place each: the queue is full
    QVERIFY(testsupport::waitFor([&] { return auth->hashingJobs() == AuthPart::kMaxHashing; }));
    std::unique_ptr<QTcpSocket> real = connectFrom("127.2.0.1");
    QVERIFY(real->waitForConnected(5000));
    real->write(signInRequest("real@test.ba", "lozinka-123"));
    // The place it took was answered at once (or, later, a hashing ended): it is in.
    QVERIFY(testsupport::waitFor(
        [&] { return std::any_of(held.begin(), held.end(), [](const auto &s) { return s->bytesAvailable() > 0; }); }));
    // The rest of the flood, from the networks that hold no place yet.
    auto more = wave(16, AuthPart::kMaxHashing, 2);
    // Read first, while the rest of the flood is competing for places. A 200 means that the
    // request kept its place and that the right password was accepted.
    const SignInAnswer answer = readAnswer(*real);
    QCOMPARE(answer.status, 200);
    QVERIFY(answered(held));
    QVERIFY(answered(more));
}

void TestCloudAuth::deletionNeedsRecentSignIn() {
    Backend b;
    const QJsonObject session = b.post("signUp", {{"email", "old@example.ba"}, {"password", "lozinka1"}});
    // A minute past the limit for a recent sign-in. The refresh that follows gives a token with a
    // fresh expiry, so the age of the sign-in is what refuses the deletion.
    b.now += (Accounts::kRecentSignInSeconds + 60) * 1000;
    // A refreshed token keeps the time of the sign-in it came from.
    const QString refreshed = b.refresh(session.value("refreshToken").toString()).value("id_token").toString();
    QCOMPARE(errorMessage(b.post("delete", {{"idToken", refreshed}})),
             QStringLiteral("CREDENTIAL_TOO_OLD_LOGIN_AGAIN"));
    QVERIFY(b.refusal(refreshed).isEmpty());  // nothing was deleted
    // Signing in again starts a new sign-in time, and the token from it may delete the account.
    const QJsonObject again = b.post("signInWithPassword", {{"email", "old@example.ba"}, {"password", "lozinka1"}});
    int status = 0;
    b.post("delete", {{"idToken", again.value("idToken").toString()}}, &status);
    QCOMPARE(status, 200);
}

// The account's owner record goes with the account, on the backend, when the account has proved
// its address; a refused deletion keeps both. An address nobody proved speaks for no record: a
// person an owner added may not have signed up yet, and whoever signs up with that address and
// deletes the account at once must not take the access away.
void TestCloudAuth::deletionTakesTheOwnerRecord_data() {
    QTest::addColumn<bool>("verified");
    QTest::addColumn<bool>("grantedByAnother");
    // This column changes the content of the record but not the outcome: in all four rows
    // `removed` equals `verified`.
    QTest::addColumn<bool>("removed");
    QTest::newRow("verified, own record") << true << false << true;
    // The person's own deletion takes the whole record, entries of others' businesses included.
    QTest::newRow("verified, granted by another owner") << true << true << true;
    QTest::newRow("never verified, granted by another owner") << false << true << false;
    QTest::newRow("never verified, own record") << false << false << false;
}

void TestCloudAuth::deletionTakesTheOwnerRecord() {
    QFETCH(bool, verified);
    QFETCH(bool, grantedByAnother);
    QFETCH(bool, removed);
    TestCloud cloud(TestCloud::Access::Rules);
    // The accounts inside the running server, so that a deletion here reaches the same documents
    // that cloud.read() looks at.
    auto &accounts = cloud.server().part<AuthPart>()->accounts();
    const QString record = QStringLiteral("owners/owner@example.ba");
    QVariantMap fields{{"email", "owner@example.ba"}, {"active", true}};
    if (grantedByAnother) {
        fields.insert("assignedBusinesses", QVariantList{"business_sarajevo/salon"});
        fields.insert("accessLevels", QVariantList{QVariantMap{{"businessPath", "business_sarajevo/salon"},
                                                               {"flow", "slots"},
                                                               {"role", "manager"},
                                                               {"active", true}}});
    }
    cloud.seed(record, fields);
    // As anybody can: a sign-up with the address, then a deletion at once.
    const QString token = accounts.signUp("Owner@Example.ba", "lozinka1").idToken;
    // Done after the token was issued. The row still counts as verified, because the account's
    // state at the time of the deletion decides.
    if (verified) accounts.setEmailVerified("owner@example.ba");

    const qint64 start = accounts.nowMs();
    // Starts from the accounts' own time and goes one second past the limit, so the first attempt
    // is too late whenever the test runs.
    accounts.setClockForTesting([start] { return start + (Accounts::kRecentSignInSeconds + 1) * 1000; });
    QVERIFY_THROWS_EXCEPTION(AuthError, accounts.deleteAccount(token));
    // The refused attempt must leave both sides alone: the record here and the account below.
    // Removing the record before the age check would fail this.
    QVERIFY(cloud.read(record));
    QVERIFY(accounts.findByEmail("owner@example.ba"));

    // Takes the test clock away. In real time the sign-up is moments old, so the same token that
    // was refused above may now delete.
    accounts.setClockForTesting({});
    accounts.deleteAccount(token);
    QVERIFY(!accounts.findByEmail("owner@example.ba"));
    const auto left = cloud.read(record);
    QCOMPARE(!left, removed);
    // A record that stays must be unchanged in every field, not merely present.
    if (left) QCOMPARE(left->fields, fields);
}

void TestCloudAuth::secretsOnDiskAndRestart() {
    Backend b;
    // The random tail makes the password unique to this run, so a match in a file cannot be a
    // coincidence.
    const QString password = QStringLiteral("Tajna-Lozinka-%1").arg(RandomToken::password(8));
    const QJsonObject session = b.post("signUp", {{"email", "disk@example.ba"}, {"password", password}});
    // Puts a verification message into the outbox, so the search below covers that folder as well.
    b.post("sendOobCode", {{"requestType", "VERIFY_EMAIL"}, {"idToken", session.value("idToken").toString()}});
    const QString refreshToken = session.value("refreshToken").toString();

    // Neither the password nor the refresh token is anywhere in the data folder.
    for (const QString &path : filesBelow(b.dir.path())) {
        // Read while the backend is still running, so files that exist during operation are
        // searched too.
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray content = f.readAll();
        QVERIFY2(!content.contains(password.toUtf8()), qPrintable(path));
        QVERIFY2(!content.contains(refreshToken.toUtf8()), qPrintable(path));
        QVERIFY2(ownerOnly(path, b.dir.path()), qPrintable(path));
    }
    QCOMPARE(QFileInfo(b.dir.filePath("auth/signing-key")).size(), 32);

    // A second backend on the same folder is told that it is in use.
    {
        AccountsOptions options;
        options.folder = b.dir.filePath("auth");
        options.outboxFolder = b.dir.filePath("outbox");
        Accounts second(options);
        bool inUse = false;
        // The error text is optional, hence nullptr. The separate flag lets a caller tell a folder
        // in use from other failures to open it.
        QVERIFY(!second.open(nullptr, &inUse));
        QVERIFY(inUse);
    }

    // After a restart: same key (old tokens still good), accounts and refresh tokens kept.
    b.reopen();
    // The key is read back from its file; a new key at each start would end every session with a
    // restart.
    QVERIFY(b.refusal(session.value("idToken").toString()).isEmpty());
    // The refresh token works after the restart although its text is in none of the files, so what
    // is stored must be enough to recognise it but is not the token itself.
    QCOMPARE(b.refresh(refreshToken).value("user_id").toString(), session.value("localId").toString());
    QCOMPARE(errorMessage(b.post("signInWithPassword", {{"email", "disk@example.ba"}, {"password", password}})),
             QString());

    // The production cost: Argon2id with libsodium's interactive limits.
    const QByteArray hash = PasswordHasher().hash(password);
    // 65536 is in KiB, so one hash takes 64 MiB, and t=2 means two passes. The cost is part of the
    // hash text, so a changed default shows up in this prefix.
    QVERIFY2(hash.startsWith("$argon2id$v=19$m=65536,t=2,"), hash.constData());
    QVERIFY(PasswordHasher::verify(hash, password));
    QVERIFY(!PasswordHasher::verify(hash, password + QLatin1Char('x')));
}

namespace {

struct Run {
    // Stays -1 when the process could not be started, which no test takes for a result of the
    // command.
    int code = -1;
    QString out;
    QString err;
};

// Runs zentavo-cloud with `args`; `input` is its standard input (closed at once when empty).
Run zentavoCloud(const QStringList &args, const QByteArray &input = {}) {
    QProcess p;
    p.start(QStringLiteral(ZD_CLOUD_BINARY), args);
    if (!p.waitForStarted(10000)) return {};
    if (!input.isEmpty()) p.write(input);
    // Ends the standard input in any case, after the given text or at once. A command that reads a
    // password would otherwise wait for more until the timeout.
    p.closeWriteChannel();
    p.waitForFinished(30000);
    return Run{p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

}  // namespace

void TestCloudAuth::adminCommands() {
    QTemporaryDir dir;
    const QString data = dir.path();
    // The password comes through standard input and ends with a newline. The sign-in further down
    // uses it without the newline, so the command has to cut that off.
    Run r = zentavoCloud({"add-user", " Ana@Salon.BA ", "--data", data}, "tajna-ani\n");
    QCOMPARE(r.code, 0);
    QVERIFY(!r.out.contains("tajna-ani"));  // a given password is never echoed
    // Without input the command makes up a password and prints it once; the test takes it from the
    // output to sign in with it later.
    r = zentavoCloud({"add-user", "bob@salon.ba", "--data", data});
    QCOMPARE(r.code, 0);
    const qsizetype at = r.out.indexOf("Password (shown only now): ");
    QVERIFY2(at >= 0, qPrintable(r.out));
    // 27 is the length of the label searched for above, so the cut starts at the password and ends
    // with its line.
    const QString generated = r.out.mid(at + 27).section('\n', 0, 0).trimmed();
    QCOMPARE(generated.size(), 16);
    r = zentavoCloud({"add-user", "bob@salon.ba", "--data", data});
    // Exit code 1 stands for a command that was understood but cannot be done, as here with an
    // account that exists. An argument that is invalid in itself, like the address below, gives 2.
    QCOMPARE(r.code, 1);
    QVERIFY(r.err.contains("exists already"));
    r = zentavoCloud({"add-user", "a/b@salon.ba", "--data", data});
    QCOMPARE(r.code, 2);
    QCOMPARE(zentavoCloud({"verify-email", "ana@salon.ba", "--data", data}).code, 0);
    r = zentavoCloud({"verify-email", "nobody@salon.ba", "--data", data});
    QCOMPARE(r.code, 1);
    QVERIFY(r.err.contains("No account"));

    // What the commands made works for signing in.
    {
        AccountsOptions options;
        options.folder = dir.filePath("auth");
        options.outboxFolder = dir.filePath("outbox");
        // Opens the folder directly, as a server would, and holds it until the end of this block.
        // That serves the commands in the block, which must find the folder taken.
        Accounts accounts(options);
        QVERIFY(accounts.open());
        QVERIFY(accounts.callerFor(accounts.signIn("ana@salon.ba", "tajna-ani").idToken).emailVerified);
        QVERIFY(!accounts.callerFor(accounts.signIn("bob@salon.ba", generated).idToken).emailVerified);

        // While a backend holds the folder, the commands refuse and say why.
        r = zentavoCloud({"add-user", "cid@salon.ba", "--data", data}, "tajna-cid\n");
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("in use"), qPrintable(r.err));
        QCOMPARE(zentavoCloud({"verify-email", "bob@salon.ba", "--data", data}).code, 1);
    }
    // The same command as the refused one, now that the block has closed the accounts: the held
    // folder was all that stood in its way.
    QCOMPARE(zentavoCloud({"add-user", "cid@salon.ba", "--data", data}, "tajna-cid\n").code, 0);
}

void TestCloudAuth::grantCompletesTheOwnerRecord() {
    QTemporaryDir dir;
    const QString data = dir.path();
    const QString b1 = QStringLiteral("business_banja_luka/b1");
    // A person who already has access elsewhere, with an entry for b1 switched off.
    {
        // In a block of its own, because the command started below needs the data folder for
        // itself.
        DocumentStore store(data);
        QVERIFY(store.open());
        store.commit(
            Caller::system(),
            {docs::WriteBuilder::set(b1, {{"n", "Salon Jedan"}, {"f", "tables"}}),
             docs::WriteBuilder::set(
                 "owners/ana@salon.ba",
                 {{"active", false},
                  {"defaultLanguage", "en"},
                  {"assignedBusinesses", QVariantList{"business_x/b9", b1}},
                  {"accessLevels",
                   QVariantList{QVariantMap{{"businessPath", "business_x/b9"}, {"role", "owner"}, {"flow", "slots"}},
                                QVariantMap{{"businessPath", b1 + "/"},
                                            {"role", "employee"},
                                            {"active", false},
                                            {"flow", "tables"},
                                            {"grantedFeatures", QVariantMap{{"calendar", true}}}}}}})});
    }
    // The record before this is switched off as a whole, and its entry for b1 is an inactive
    // employee under a path with a slash at the end. The grant has to recognise that entry all the
    // same.
    Run r = zentavoCloud({"grant", " Ana@Salon.ba ", b1, "manager", "--data", data});
    QCOMPARE(r.code, 0);
    r = zentavoCloud({"grant", "novi@salon.ba", "business_banja_luka/b2", "employee", "--data", data});
    QCOMPARE(r.code, 0);
    // Neither the business nor the account has to exist for a grant to succeed. The output
    // mentions both, so a mistyped name can be noticed.
    QVERIFY(r.out.contains("does not exist yet"));
    QVERIFY(r.out.contains("no account"));
    QCOMPARE(zentavoCloud({"grant", "ana@salon.ba", b1, "admin", "--data", data}).code, 2);
    QCOMPARE(zentavoCloud({"grant", "ana@salon.ba", "owners/x", "owner", "--data", data}).code, 2);
    // The link to an employee, for the worker's own report figures.
    QCOMPARE(zentavoCloud({"grant", "novi@salon.ba", "business_banja_luka/b2", "employee_plus", "--employee-id",
                           "emp_7", "--data", data})
                 .code,
             0);
    // An id that looks like a path is refused with code 2, and the check for "emp_7" at the end
    // shows that the earlier link was left in place.
    QCOMPARE(zentavoCloud({"grant", "novi@salon.ba", "business_banja_luka/b2", "employee_plus", "--employee-id", "../x",
                           "--data", data})
                 .code,
             2);

    DocumentStore store(data);
    QVERIFY(store.open());
    const QVariantMap ana = store.get(Caller::system(), "owners/ana@salon.ba")->fields;
    // The switch of the whole record is turned on too; an active entry in a record that is off
    // would give no access.
    QCOMPARE(ana.value("active"), QVariant(true));
    QCOMPARE(ana.value("defaultLanguage").toString(), QStringLiteral("en"));
    // b1 was in the list already and is not added a second time.
    QCOMPARE(ana.value("assignedBusinesses").toList(), (QVariantList{"business_x/b9", b1}));
    const QVariantList levels = ana.value("accessLevels").toList();
    QCOMPARE(levels.size(), 2);
    const QVariantMap entry = levels[1].toMap();  // completed in place, its other keys kept
    // The entry was stored as b1 with a slash at the end and now has the plain path. It was
    // matched in spite of the slash and rewritten, not doubled.
    QCOMPARE(entry.value("businessPath").toString(), b1);
    QCOMPARE(entry.value("role").toString(), QStringLiteral("manager"));
    QCOMPARE(entry.value("active"), QVariant(true));
    QCOMPARE(entry.value("flow").toString(), QStringLiteral("tables"));
    QCOMPARE(entry.value("grantedFeatures").toMap().value("calendar"), QVariant(true));
    QCOMPARE(levels[0].toMap().value("role").toString(), QStringLiteral("owner"));

    // The records grant what the rules and the desk's sign-in read.
    store.setAccessPolicy(AccessRules::policy());
    // No such document was stored, so a read that the rules allow finds nothing. It is made as the
    // user ana and not as the system, which is what brings her record into play.
    QVERIFY(store.get(Caller::user("u1", "ana@salon.ba", true), b1 + "/employees/list") == std::nullopt);
    const auto novi = core::OwnerAccess::fromMap(store.get(Caller::system(), "owners/novi@salon.ba")->fields);
    QVERIFY(novi.active);
    // Granted twice for the same business, first as employee and then as employee_plus, and still
    // one store: the second grant replaced the role.
    QCOMPARE(novi.stores().size(), 1);
    // The business document does not exist, so there was no flow to take over from it, and the
    // entry has "slots".
    QCOMPARE(novi.stores().first().flow, QStringLiteral("slots"));
    QCOMPARE(novi.stores().first().role, QStringLiteral("employee_plus"));
    const QVariantMap noviEntry =
        store.get(Caller::system(), "owners/novi@salon.ba")->fields.value("accessLevels").toList().first().toMap();
    QCOMPARE(noviEntry.value("employeeId").toString(), QStringLiteral("emp_7"));
}

// Every account command refuses a data folder that a running server holds, says why and changes
// nothing; once the server has stopped, the same command does its work on that folder.
void TestCloudAuth::commandsWaitForTheServerToStop_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    QTest::newRow("add-user") << QStringList{"add-user", "cid@salon.ba"} << QByteArray("tajna-cid\n");
    QTest::newRow("verify-email") << QStringList{"verify-email", "ana@salon.ba"} << QByteArray();
    QTest::newRow("grant") << QStringList{"grant", "ana@salon.ba", "business_banja_luka/b1", "owner"} << QByteArray();
    QTest::newRow("seed-demo") << QStringList{"seed-demo"} << QByteArray();
}

// Runs the same command twice on one folder, with the server running and then stopped. The state
// is compared after each run, so a refusal that had already written something would be noticed.
void TestCloudAuth::commandsWaitForTheServerToStop() {
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    TestCloud cloud;
    // Unverified on purpose: verify-email then has something to change, and its refusal can be
    // seen from the flag.
    cloud.server().part<AuthPart>()->accounts().createAccount("ana@salon.ba", kKnownPassword, false);
    const qsizetype documents = cloud.store().documentCount();
    // Appended at the end, so args[0] is still the command's name for the checks below.
    args << "--data" << cloud.dataDir();

    Run r = zentavoCloud(args, input);
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains("is in use by a running zentavo-cloud server"), qPrintable(r.err));
    // A refused command must not print a password, as it would belong to an account that was never
    // made.
    QVERIFY(!r.out.contains("Password"));
    QCOMPARE(cloud.store().documentCount(), documents);
    QVERIFY(!cloud.server().part<AuthPart>()->accounts().findByEmail("ana@salon.ba")->emailVerified);
    QVERIFY(!cloud.server().part<AuthPart>()->accounts().findByEmail("cid@salon.ba"));

    cloud.stop();
    r = zentavoCloud(args, input);
    QVERIFY2(r.code == 0, qPrintable(r.err));
    cloud.start();
    // Asked of the server again after the restart, not taken from before the stop, so it shows
    // what the command left on disk.
    const auto ana = cloud.server().part<AuthPart>()->accounts().findByEmail("ana@salon.ba");
    if (args[0] == "add-user") QVERIFY(cloud.server().part<AuthPart>()->accounts().findByEmail("cid@salon.ba"));
    if (args[0] == "verify-email") QVERIFY(ana->emailVerified);
    if (args[0] == "grant") QVERIFY(cloud.read("owners/ana@salon.ba"));
    if (args[0] == "seed-demo") QVERIFY(cloud.store().documentCount() > documents);
}

void TestCloudAuth::demoSeedIsWhatTheDeskReads() {
    TestCloud cloud(TestCloud::Access::Rules);
    auto &accounts = cloud.server().part<AuthPart>()->accounts();
    DemoSeed::Options options;
    // A fixed day in the middle of a week makes the results exact: there are reservations before,
    // on and after it whenever the test runs.
    options.today = QDate(2026, 3, 11);  // a Wednesday
    // The seed hands its documents to this function and does not write them itself, so the test
    // can put them into the running cloud.
    auto commit = [&cloud](const DemoSeed::Documents &documents) { cloud.seedAll(documents); };
    const DemoSeed::Result result = DemoSeed::run(accounts, commit, options);
    QCOMPARE(result.password.size(), 16);

    // The owner signs in with the printed password and reads everything as the rules allow.
    const Caller owner = accounts.callerFor(accounts.signIn(result.email, result.password).idToken);
    QVERIFY(owner.emailVerified);
    DocumentStore &store = cloud.store();
    // Read as the owner and not as the system, like the documents that follow: the rules are tried
    // along with the content.
    const auto access = core::OwnerAccess::fromMap(store.get(owner, "owners/" + result.email)->fields);
    QVERIFY(access.active);
    QCOMPARE(access.stores().size(), 2);
    const core::StoreContext shop = access.stores().first();
    QCOMPARE(shop.businessPath, result.businessPath);
    QCOMPARE(shop.role, QStringLiteral("owner"));
    // The second store is the restaurant, whose table reservations the owner reads too.
    const core::StoreContext restaurant = access.stores().last();
    QCOMPARE(restaurant.businessPath, DemoSeed::restaurantPath(options));
    QCOMPARE(base::CanonicalBusinessDoc::readFlow(store.get(owner, restaurant.businessPath)->fields),
             QStringLiteral("tables"));
    docs::StructuredQuery tablesQuery;
    tablesQuery.parent = restaurant.businessPath;
    tablesQuery.collectionId = "reservations_tables";
    QVERIFY(store.query(owner, tablesQuery).size() > 10);

    const QVariantMap business = store.get(owner, result.businessPath)->fields;
    QCOMPARE(base::CanonicalBusinessDoc::readFlow(business), QStringLiteral("slots"));
    QVERIFY(!base::CanonicalBusinessDoc::readName(business).isEmpty());
    QVERIFY(base::CanonicalBusinessDoc::readActive(business));
    const QVariantMap hours = base::CanonicalBusinessDoc::readWorkingHours(business);
    QCOMPARE(hours.value("mon").toMap().value("start").toString(), QStringLiteral("09:00"));
    QCOMPARE(hours.value("sun").toMap().value("open"), QVariant(false));

    const auto services =
        settings::ServicesListDoc::fromMap(store.get(owner, result.businessPath + "/services/list")->fields);
    QCOMPARE(services.services.size(), 5);

    const QVariantMap emps = store.get(owner, result.businessPath + "/employees/list")->fields.value("emps").toMap();
    QCOMPARE(emps.size(), 3);
    // An employee without working hours could not be booked in the calendar, so each of them must
    // have a schedule.
    for (const QVariant &e : emps) QVERIFY(calendar::EmployeeSchedule::fromEmployeeMap(e.toMap()).hasAvailability);

    const QVariantMap index = store.get(owner, result.businessPath + "/meta/clients_index")->fields;
    QCOMPARE(index.value("clients").toMap().size(), 6);

    // A week of reservations, each with its lock in the used slots of its day, none overlapping.
    docs::StructuredQuery q;
    q.parent = result.businessPath;
    q.collectionId = "reservations_slots";
    const QList<docs::Document> week = store.query(owner, q);
    QVERIFY(week.size() > 30);
    QSet<QString> days;
    QStringList chats;
    for (const docs::Document &d : week) {
        const QVariantMap r = d.fields;
        if (r.value("chat") == QVariant(true)) {
            chats << r.value("dateYmd").toString();
            QCOMPARE(r.value("chat_unread").toMap().value("owner"), QVariant(qint64(1)));
            const QVariantMap messages = r.value("chat_messages").toMap();
            QCOMPARE(messages.size(), 3);
            QStringList senders;
            for (const QVariant &m : messages) senders << m.toMap().value("sender").toString();
            // The messages sit in a map and come out in the order of their keys, which need not be
            // the order of writing. Sorting makes the comparison independent of it.
            senders.sort();
            QCOMPARE(senders, (QStringList{"client", "client", "owner"}));
        }
        const QString ymd = r.value("dateYmd").toString();
        days << ymd;
        QCOMPARE(r.value("reservationId").toString(), d.id());
        QVERIFY(d.id().startsWith(ymd + "_"));
        // The fixed day is the border: a reservation of 2026-03-10 is done, one of 2026-03-11
        // still confirmed.
        QCOMPARE(r.value("status").toString(), QDate::fromString(ymd, "yyyy-MM-dd") < options.today
                                                   ? QStringLiteral("done")
                                                   : QStringLiteral("confirmed"));
        QCOMPARE(calendar::ReservationBlock::fromDocMany(d.id(), r).size(), 1);
        const auto used = booking::UsedSlotMonthData::fromStoredMap(
            store.get(owner, result.businessPath + "/used_slots/" + ymd)->fields);
        bool locked = false;
        // Reservation and employee must match in the same lock. A lock for the right reservation
        // under another employee would leave the slot open for the one who is booked.
        for (const auto &lock : used.employeeLocks)
            locked = locked || (lock.reservationId == d.id() && lock.employeeId == r.value("employeeId").toString());
        QVERIFY2(locked, qPrintable(d.id()));
    }
    QCOMPARE(days.size(), 6);                    // Monday to Saturday
    QCOMPARE(chats, QStringList{"2026-03-11"});  // one conversation, on a reservation of today
    for (const QString &ymd : days) {
        const auto used = booking::UsedSlotMonthData::fromStoredMap(
            store.get(owner, result.businessPath + "/used_slots/" + ymd)->fields);
        for (int i = 1; i < used.employeeLocks.size(); ++i) {
            const auto &a = used.employeeLocks[i - 1];
            const auto &b = used.employeeLocks[i];
            // Compares neighbours alone, so it depends on the locks being ordered by employee and
            // then by start. One may begin at the minute in which the last ends: an end of 600 and
            // a start of 600 do not overlap.
            if (a.employeeId == b.employeeId) QVERIFY2(a.endMinute <= b.startMinute, qPrintable(b.lockId));
        }
    }

    // Two of the staff are listed for the owner, and the reviews come in two batches, one answered.
    docs::StructuredQuery people;
    people.collectionId = "owners";
    // Finds staff through the assignedBusinesses list of their owner records. The owner's own
    // record holds the path too, which is why three roles come back for two members of staff.
    people.filters << docs::FieldFilter{docs::FieldPath{"assignedBusinesses"}, docs::FieldFilter::Op::ArrayContains,
                                        result.businessPath};
    QStringList roles;
    for (const docs::Document &d : store.query(owner, people))
        roles << d.fields.value("accessLevels").toList().value(0).toMap().value("role").toString();
    roles.sort();
    QCOMPARE(roles, (QStringList{"employee", "manager", "owner"}));
    const QVariantMap reviews = store.get(owner, result.businessPath + "/meta/reviews_meta")->fields;
    QCOMPARE(reviews.value("latestBatch"), QVariant(qint64(2)));
    int replied = 0;
    int items = 0;
    for (const char *batch : {"reviews_batch_1", "reviews_batch_2"}) {
        for (const QVariant &item :
             store.get(owner, result.businessPath + "/meta/" + batch)->fields.value("items").toMap()) {
            ++items;
            // Adds the comparison as 0 or 1. A review without the hasReply field is not equal to
            // true and counts as 0.
            replied += item.toMap().value("hasReply") == QVariant(true);
        }
    }
    // The total is kept in the meta document apart from the batches, so the two have to be written
    // together to agree.
    QCOMPARE(items, int(reviews.value("totalReviews").toLongLong()));
    QCOMPARE(replied, 1);

    // A second run changes nothing and says why.
    const qsizetype before = store.documentCount();
    // The seed refuses data that is already there by throwing; the count below shows that it does
    // so before any document is added.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, DemoSeed::run(accounts, commit, options));
    QCOMPARE(store.documentCount(), before);

    // The credentials file is the owner's alone.
    QTemporaryDir dir;
    const QString file = dir.filePath("demo-credentials.txt");
    QVERIFY(DemoSeed::writeCredentials(file, result));
    // The file lies directly in the root folder, which ownerOnly() does not accept as protection,
    // so its own permissions have to shut others out.
    QVERIFY(ownerOnly(file, dir.path()));
}

ZD_REGISTER_TEST(TestCloudAuth)
#include "tst_cloud_auth.moc"
