// The desk's two clients of the server functions: CallableFallback and the platform functions
// client, against the backend's function host and, for answers the host never gives (a proxy's
// HTML page, a text body), against scripted routes of the same backend.

#include "cloud/functions/function_test_kit.h"
#include "shared/base/app_error.h"

#include "core/firebase/callable_fallback.h"
#include "platform/docs/model/docs_error.h"
#include "platform/functions/functions_client.h"
#include "platform/net/backend_settings.h"
#include "support/test_main.h"

#include <QtCore/QJsonDocument>
#include <QtTest/QTest>

using platform::BackendSettings;

namespace {

// What the scripted route answers, and what it was sent last.
struct Script {
    // These values describe an empty 200 JSON answer. A test that assigns only the first two
    // members keeps the JSON content type.
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
};
// Shared by all tests in the process. The route reads it when a request arrives, so a test may
// fill it after addScriptedRoute and change it between calls.
Script g_script;
cloud::HttpRequest g_lastRequest;
int g_requests = 0;

// Points the functions address at /raw, so a call to raw1 arrives as POST /raw/raw1 and gets
// whatever g_script holds at that moment. Only the request counter is reset here; g_script and
// g_lastRequest keep their values from an earlier test until they are overwritten.
void addScriptedRoute(testkit::Backend &backend) {
    backend.server().router().add("POST", "/raw/{name}", [](const cloud::HttpRequest &request) {
        g_lastRequest = request;
        ++g_requests;
        return cloud::HttpResponse(g_script.status, g_script.contentType, g_script.body);
    });
    g_requests = 0;
    platform::SettingsStore::instance().setString(BackendSettings::kFunctionsUrl, backend.url("/raw"));
}

// Compact text makes nested values comparable in one step, and map keys come out sorted, so the
// expected strings must list them in that order. It works for maps and lists only: a bare scalar
// gives an empty string, because a QJsonDocument cannot be built from one.
QString json(const QVariant &v) {
    return QString::fromUtf8(QJsonDocument::fromVariant(v).toJson(QJsonDocument::Compact));
}

// Registers one function per outcome the clients must tell apart: a map, a list and a thrown
// error. The map is the caller's own arguments plus the email the host took from the sign-in, so
// one answer shows both how the arguments travelled and who was recognised.
void addEcho(testkit::Backend &backend) {
    auto &r = backend.functions().registry();
    r.add("echo", [](const cloud::FunctionCall &call) -> QVariant {
        QVariantMap out = call.args();
        out.insert("email", call.caller.email);
        return out;
    });
    r.add("list", [](const cloud::FunctionCall &) -> QVariant { return QVariantList{1, "a"}; });
    // The thrown code and text must reach the client as an error answer; the tests compare them on
    // the far side.
    r.add("refuses", [](const cloud::FunctionCall &) -> QVariant {
        throw docs::DocsError("permission-denied", "Samo vlasnik može ovo uraditi.");
    });
}

// The title, the line breaks, the run of spaces in the heading and the 200 x's are all there to
// exercise the shortening of a page into an error text: tags dropped, whitespace collapsed, length
// cut.
QString htmlPage() {
    return "<html><head><title>502 Bad Gateway</title></head>\n<body>\n<h1>Bad   Gateway</h1><p>" + QString(200, 'x') +
           "</p></body></html>";
}

}  // namespace

// Each test builds its own Backend, while the script globals and the settings store outlive it.
// Q_OBJECT in a .cpp file needs the .moc include at the end, or the test will not link.
class TstFunctionClients : public QObject {
    Q_OBJECT
private slots:
    void callableAnswers_data();
    void callableAnswers();
    void callableRequestAsSent();
    void callableThroughTheFunctionHost();
    void callableNetworkFailurePassesThrough();
    void functionsClientAnswers_data();
    void functionsClientAnswers();
    void functionsClientThroughTheFunctionHost();
};

void TstFunctionClients::callableAnswers_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("result");  // JSON of the returned map; "" when it fails
    QTest::addColumn<QString>("error");   // the failure's text

    // An object under "result" is returned as it is, without the wrapper. The next rows show the
    // other case: a scalar, list or null has no map form, so it comes back under the key "result".
    QTest::newRow("result object") << 200 << R"({"result":{"a":1,"b":{"c":[1,2.5]}}})"
                                   << R"({"a":1,"b":{"c":[1,2.5]}})"
                                   << "";
    QTest::newRow("scalar result") << 200 << R"({"result":5})"
                                   << R"({"result":5})"
                                   << "";
    QTest::newRow("list result") << 200 << R"({"result":["x"]})"
                                 << R"({"result":["x"]})"
                                 << "";
    QTest::newRow("empty object") << 200 << "{}"
                                  << R"({"result":null})"
                                  << "";
    QTest::newRow("null result") << 200 << R"({"result":null})"
                                 << R"({"result":null})"
                                 << "";
    // "5" is valid JSON, so unlike "oops" below it is no invalid answer; it merely has no result
    // and counts as null.
    QTest::newRow("bare JSON value") << 200 << "5"
                                     << R"({"result":null})"
                                     << "";
    // A body of whitespace alone counts as empty, and with a success status that is a null result,
    // not a parse error.
    QTest::newRow("empty body") << 204 << "  \n"
                                << R"({"result":null})"
                                << "";
    QTest::newRow("text body, 200") << 200 << "oops"
                                    << ""
                                    << "Exception: Callable raw1 returned an invalid server response.";
    QTest::newRow("text body, 500") << 500 << "oops"
                                    << ""
                                    << "Exception: Callable raw1 failed with HTTP 500: oops";
    // With nothing to quote, the text ends after the status, without a colon.
    QTest::newRow("empty body, 500") << 500 << ""
                                     << ""
                                     << "Exception: Callable raw1 failed with HTTP 500";
    // The quoted part is cut at 160 characters: "502 Bad Gateway" is 15, a space, "Bad Gateway" is
    // 11, another space, which makes 28, leaving room for 132 of the 200 x's.
    QTest::newRow("HTML page, 502") << 502 << htmlPage() << ""
                                    << "Exception: Callable raw1 failed with HTTP 502: 502 Bad Gateway Bad Gateway " +
                                           QString(132, 'x');
    // The server's message is shown alone, and the "OK" inside the error does not soften the
    // failure.
    QTest::newRow("403 with message") << 403 << R"({"error":{"message":"Zabranjeno.","status":"OK"}})"
                                      << ""
                                      << "Exception: Zabranjeno.";
    QTest::newRow("403 empty error") << 403 << R"({"error":{}})"
                                     << ""
                                     << "Exception: Callable failed with 403";
    QTest::newRow("403 null message") << 403 << R"({"error":{"message":null}})"
                                      << ""
                                      << "Exception: Callable failed with 403";
    QTest::newRow("non-text message") << 403 << R"({"error":{"message":42}})"
                                      << ""
                                      << "Exception: 42";
    // Only an object under "error" is read as a server error. A string there is handled like any
    // other failed body and quoted whole.
    QTest::newRow("error that is no object") << 400 << R"({"error":"x"})"
                                             << ""
                                             << R"(Exception: Callable raw1 failed with HTTP 400: {"error":"x"})";
    // An error object wins over both the 200 status and the result beside it.
    QTest::newRow("200 with error") << 200 << R"({"error":{"message":"Ne može."},"result":{}})"
                                    << ""
                                    << "Exception: Ne može.";
    // Here the status is 200, so the fallback text leaves the number out, unlike the 403 rows.
    QTest::newRow("200 empty error") << 200 << R"({"error":{}})"
                                     << ""
                                     << "Exception: Callable failed.";
}

void TstFunctionClients::callableAnswers() {
    QFETCH(int, status);
    QFETCH(QString, body);
    QFETCH(QString, result);
    QFETCH(QString, error);
    testkit::Backend backend;
    addScriptedRoute(backend);
    // The content type stays JSON even for the HTML and plain text rows, so the client has to
    // judge those by status and body. UTF-8 matters for the rows with Bosnian letters.
    g_script = {status, body.toUtf8(), "application/json"};

    const auto out = testkit::run(core::CallableFallback::call("raw1", {}));
    // An empty expected result marks a failure row. This cannot clash with success, since even a
    // null result is expected as {"result":null}.
    if (result.isEmpty()) {
        QVERIFY(!out.ok());
        QVERIFY(out.errorAs<base::AppError>());
        QCOMPARE(out.errorText(), error);
    } else {
        QVERIFY2(out.ok(), qPrintable(out.errorText()));
        QCOMPARE(json(*out.value), result);
    }
}

void TstFunctionClients::callableRequestAsSent() {
    testkit::Backend backend;
    addScriptedRoute(backend);
    g_script = {200, R"({"result":{}})"};

    backend.addUser("alice");
    // The account exists but nobody is signed in, so the call must go out without an authorization
    // header and still succeed.
    backend.signIn({});
    QVERIFY(testkit::run(core::CallableFallback::call("raw1", {{"n", 1}})).ok());
    QVERIFY(!g_lastRequest.hasHeader("authorization"));
    QCOMPARE(g_lastRequest.header("content-type"), QByteArray("application/json"));
    // The arguments travel under "data".
    QCOMPARE(g_lastRequest.body, QByteArray(R"({"data":{"n":1}})"));

    backend.signIn("alice");
    QVERIFY(testkit::run(core::CallableFallback::call("raw1", {})).ok());
    QCOMPARE(g_lastRequest.header("authorization"), QByteArray("Bearer ") + backend.tokenOf("alice").toUtf8());

    // Without a project nothing is sent.
    platform::SettingsStore::instance().setString(BackendSettings::kProjectId, "");
    // The earlier calls have already raised the counter, so it is compared with its value just
    // before the call, not with zero.
    const int before = g_requests;
    const auto out = testkit::run(core::CallableFallback::call("raw1", {}));
    QCOMPARE(out.errorText(), QStringLiteral("Exception: Missing Firebase projectId."));
    QCOMPARE(g_requests, before);
}

void TstFunctionClients::callableThroughTheFunctionHost() {
    testkit::Backend backend;
    addEcho(backend);
    // The functions address follows from the backend's one base address.
    platform::SettingsStore::instance().setString(BackendSettings::kBackendUrl, backend.url("/"));
    backend.addUser("alice");
    backend.signIn("alice");

    // The whole number, the fraction and the nested timestamp marker each need to survive the trip
    // through JSON. The milliseconds do not fit in 32 bits, hence qint64.
    const QVariantMap args{
        {"int", 5}, {"double", 2.5}, {"at", QVariantMap{{"__firestoreTimestampMs", qint64(1700000000000)}}}};
    const auto echoed = testkit::run(core::CallableFallback::call("echo", args));
    QVERIFY2(echoed.ok(), qPrintable(echoed.errorText()));
    QCOMPARE(echoed.value->value("email").toString(), QStringLiteral("alice@test.ba"));
    // The int sent comes back as a 64-bit integer, so callers must not test for QMetaType::Int.
    // The fraction stays a double.
    QCOMPARE(echoed.value->value("int").typeId(), QMetaType::LongLong);
    QCOMPARE(echoed.value->value("double").typeId(), QMetaType::Double);
    QCOMPARE(json(echoed.value->value("at")), QStringLiteral(R"({"__firestoreTimestampMs":1700000000000})"));

    QCOMPARE(testkit::run(core::CallableFallback::call("refuses", {})).errorText(),
             QStringLiteral("Exception: Samo vlasnik može ovo uraditi."));
    // No function of this name is registered; the host's own text, with the name in it, reaches
    // the caller.
    QCOMPARE(testkit::run(core::CallableFallback::call("nothingHere", {})).errorText(),
             QStringLiteral("Exception: Funkcija \"nothingHere\" ne postoji."));
    backend.signIn({});
    // The echo handler makes no check for a missing caller, so this refusal comes from the host.
    QCOMPARE(testkit::run(core::CallableFallback::call("echo", {})).errorText(),
             QStringLiteral("Exception: Za ovu radnju morate biti prijavljeni."));
}

void TstFunctionClients::callableNetworkFailurePassesThrough() {
    testkit::Backend backend;
    // Nothing is expected to listen on port 1 of the local machine, so the connection fails
    // without leaving it.
    platform::SettingsStore::instance().setString(BackendSettings::kFunctionsUrl, "http://127.0.0.1:1");
    const auto out = testkit::run(core::CallableFallback::call("x", {}));
    // CallableFallback does not turn a transport failure into an AppError, so callers can tell an
    // unreachable server from one that refused.
    QVERIFY(out.errorAs<platform::NetworkError>());
    QVERIFY(!out.errorAs<base::AppError>());
}

void TstFunctionClients::functionsClientAnswers_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    // The status becomes the code in lower case with hyphens: INVALID_ARGUMENT gives
    // invalid-argument.
    QTest::newRow("error with status and message")
        << 400 << R"({"error":{"status":"INVALID_ARGUMENT","message":"Tekst je prazan."}})"
        << "invalid-argument"
        << "Tekst je prazan.";
    // The review reply then shows its own text.
    QTest::newRow("error without message") << 500 << R"({"error":{"status":"INTERNAL"}})"
                                           << "internal"
                                           << "";
    // Without a status in the body, the code is derived from the HTTP status: 403 gives
    // permission-denied.
    QTest::newRow("error without status") << 403 << R"({"error":{"message":"Ne."}})"
                                          << "permission-denied"
                                          << "Ne.";
    QTest::newRow("HTML page") << 502 << htmlPage() << "internal"
                               << "Server je odgovorio statusom 502.";
    QTest::newRow("text with 200") << 200 << "oops"
                                   << "internal"
                                   << "Server je vratio neispravan odgovor.";
    // This client is stricter than CallableFallback, which takes the same "{}" as a null result.
    QTest::newRow("200 without result") << 200 << "{}"
                                        << "internal"
                                        << "Server je vratio neispravan odgovor.";
}

void TstFunctionClients::functionsClientAnswers() {
    QFETCH(int, status);
    QFETCH(QString, body);
    QFETCH(QString, code);
    QFETCH(QString, message);
    testkit::Backend backend;
    addScriptedRoute(backend);
    g_script = {status, body.toUtf8(), "application/json"};
    const auto out = testkit::run(platform::FunctionsClient().call("raw1", {}));
    const auto error = out.errorAs<platform::FunctionsError>();
    QVERIFY2(error, qPrintable(out.errorText()));
    QCOMPARE(error->code(), code);
    QCOMPARE(error->message(), message);
}

void TstFunctionClients::functionsClientThroughTheFunctionHost() {
    testkit::Backend backend;
    addEcho(backend);
    backend.addUser("alice");
    backend.signIn("alice");
    const platform::FunctionsClient client;

    const auto list = testkit::run(client.call("list", {}));
    QVERIFY2(list.ok(), qPrintable(list.errorText()));
    // The list arrives unwrapped, whereas CallableFallback would put it under "result".
    QCOMPARE(json(*list.value), QStringLiteral(R"([1,"a"])"));

    const auto refused = testkit::run(client.call("refuses", {})).errorAs<platform::FunctionsError>();
    QVERIFY(refused);
    QCOMPARE(refused->code(), QStringLiteral("permission-denied"));
    QCOMPARE(refused->message(), QStringLiteral("Samo vlasnik može ovo uraditi."));

    // A backend that cannot be reached is a functions error too.
    platform::SettingsStore::instance().setString(BackendSettings::kFunctionsUrl, "http://127.0.0.1:1");
    // The same client object now fails, so it looks up the address for each call and does not keep
    // the one it started with.
    const auto unreachable = testkit::run(client.call("list", {})).errorAs<platform::FunctionsError>();
    QVERIFY(unreachable);
    QCOMPARE(unreachable->code(), QStringLiteral("unavailable"));
    // Said in the desk's language, not in the network library's.
    const QLocale before;
    // The default locale is process-wide. The message follows it as it stands at the call, so one
    // client can answer in three languages in turn.
    QLocale::setDefault(QLocale(QLocale::Bosnian, QLocale::LatinScript, QLocale::BosniaAndHerzegowina));
    const auto inBosnian = testkit::run(client.call("list", {})).errorAs<platform::FunctionsError>();
    QVERIFY(inBosnian);
    QCOMPARE(inBosnian->message(), QString::fromUtf8("Server nije dostupan: provjerite vezu s internetom."));
    QLocale::setDefault(QLocale(QLocale::English));
    const auto inEnglish = testkit::run(client.call("list", {})).errorAs<platform::FunctionsError>();
    QLocale::setDefault(QLocale(QLocale::Serbian, QLocale::CyrillicScript, QLocale::Serbia));
    const auto inSerbian = testkit::run(client.call("list", {})).errorAs<platform::FunctionsError>();
    // The default goes back before the English and Serbian answers are checked, because a failing
    // check returns from the function at once.
    QLocale::setDefault(before);
    QVERIFY(inEnglish && inSerbian);
    QCOMPARE(inEnglish->message(), QStringLiteral("The server cannot be reached: check the connection."));
    QCOMPARE(inSerbian->message(), QString::fromUtf8("Сервер није доступан: проверите везу са интернетом."));
}

ZD_REGISTER_TEST(TstFunctionClients)
#include "tst_function_clients.moc"
