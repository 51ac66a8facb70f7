// The function host on the callable protocol, and the maintenance switches that
// "reservationRuntimeStatus" answers.

#include "cloud/functions/callable_values.h"
#include "cloud/functions/function_test_kit.h"
#include "cloud/functions/runtime_config.h"

#include "platform/docs/model/docs_error.h"
#include "platform/docs/model/value.h"
#include "support/test_main.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QTimeZone>
#include <QtTest/QTest>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

// A body that is not a JSON object gives an empty object, so the comparisons then fail on missing
// values and show what was expected.
QJsonObject jsonOf(const platform::HttpResponse &r) { return QJsonDocument::fromJson(r.body).object(); }

// The callable protocol carries the arguments under "data". Rows that test a broken envelope write
// their bytes by hand.
QByteArray envelope(const QJsonObject &data) {
    return QJsonDocument(QJsonObject{{"data", data}}).toJson(QJsonDocument::Compact);
}

// Runs zentavo-cloud with the arguments; exit code and what it printed.
struct Run {
    // Stays -1 for a program that did not end normally, which none of the expected codes 0, 1 and
    // 2 can be mistaken for.
    int code = -1;
    QString out;
    QString err;
};
// Runs the real program as a separate process, so its parsing of arguments, its exit codes and its
// output are tested as a user meets them. The wait is limited to 20 seconds so that a hanging
// command cannot hold up the tests for good.
Run cloudCli(const QStringList &args) {
    QProcess p;
    p.start(QStringLiteral(ZD_CLOUD_BINARY), args);
    p.waitForFinished(20000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// Adds small functions to one backend's own registry, each showing one side of the host: who the
// caller is, public access, the two kinds of failure, and time values.
void addTestFunctions(cloud::FunctionRegistry &r) {
    // Returns an explicit null when the caller has no owner record, so the answer still has the
    // "owner" field and a row can tell it from an empty text.
    r.add("whoAmI", [](const cloud::FunctionCall &call) -> QVariant {
        return QVariantMap{{"email", call.caller.email},
                           {"owner", call.owner ? call.owner->value("email") : QVariant::fromValue(nullptr)}};
    });
    // Registered as public, so the host lets it run with no user and the function has to ask
    // isUser() itself.
    r.add(
        "publicWho",
        [](const cloud::FunctionCall &call) -> QVariant {
            return QVariantMap{{"user", call.caller.isUser()}};
        },
        cloud::FunctionAccess::Public);
    // A DocsError is a refusal meant for the caller: its code comes out as status 403 with
    // PERMISSION_DENIED, and its message is passed on.
    r.add("refuses", [](const cloud::FunctionCall &) -> QVariant {
        throw docs::DocsError("permission-denied", "Samo vlasnik može ovo uraditi.");
    });
    // An exception of another kind is an unexpected failure. Its text holds a path so that the row
    // can show that the caller gets only a general message and status 500.
    r.add("breaks",
          [](const cloud::FunctionCall &) -> QVariant { throw std::runtime_error("secret detail at /var/lib/x"); });
    // Says of each argument whether it arrived as a time value, and hands back a time value.
    r.add("times", [](const cloud::FunctionCall &call) -> QVariant {
        const QVariantMap a = call.args();
        const QVariantMap nested = a.value("nested").toMap();
        const QVariantList list = a.value("list").toList();
        // -1 stands for "did not arrive as a time", which no time sent by these tests can give.
        // The "back" value checks the other direction, from a time value to the callable form.
        return QVariantMap{
            {"top", docs::isTimestamp(a.value("at")) ? docs::asTimestamp(a.value("at"))->toMillis() : -1},
            {"nested", docs::isTimestamp(nested.value("at"))},
            {"inList", !list.isEmpty() && docs::isTimestamp(list.first())},
            {"twoKeys", docs::isTimestamp(a.value("notATime"))},
            {"back", QVariant::fromValue(docs::Timestamp::fromMillis(1700000000123))},
        };
    });
}

}  // namespace

class TstCloudFunctions : public QObject {
    Q_OBJECT
private slots:
    // An answer is written in one pass, and reads back as the JSON classes would have written it
    // (time values in the callable form, numbers of the same kind, escapes, a non-finite number as
    // null, other types through the JSON classes).
    void answersAsTheJsonClassesWouldWriteThem_data() {
        QTest::addColumn<QVariant>("value");
        // Half an hour before the clocks go forward in Sarajevo that night, when local time is
        // still one hour ahead of UTC. The moment is 00:30 UTC, or 1743294600 seconds, the same
        // second as the "ts" value below, so a zone mistake would show.
        const QDateTime at(QDate(2025, 3, 30), QTime(1, 30), QTimeZone("Europe/Sarajevo"));
        // The largest 64-bit numbers cannot be held exactly in a double, and the unsigned one does
        // not fit a signed integer either. Beside them stand whole and fractional doubles, a
        // negative zero and a float, as each kind may be written differently.
        QTest::newRow("numbers") << QVariant(QVariantList{qint64(12), 4.4, 12.0, -0.0, int(-3), uint(7),
                                                          std::numeric_limits<qint64>::max(),
                                                          std::numeric_limits<quint64>::max(), 1e300, 0.1f});
        QTest::newRow("not finite") << QVariant(QVariantList{std::nan(""), HUGE_VAL, -HUGE_VAL});
        // Holds letters outside ASCII, the characters JSON has to escape, a control character
        // without a short escape, an empty text, and an emoji that takes two UTF-16 units. Being a
        // QStringList, it is also a list of another type than QVariantList.
        QTest::newRow("texts") << QVariant(QStringList{"Šišanje", "q\"b\\s/\b\f\n\r\t\x01", "", "😀 KM"});
        QTest::newRow("time values") << QVariant(
            QVariantMap{{"ts", QVariant::fromValue(docs::Timestamp(1743294600, 5000000))},
                        {"dt", at},
                        {"deep", QVariantList{QVariantMap{{"t", QVariant::fromValue(docs::Timestamp())}}}}});
        // An explicit null and an invalid QVariant are different values in Qt, but both have to be
        // written as null.
        QTest::newRow("literals") << QVariant(QVariantList{true, false, QVariant::fromValue(nullptr), QVariant()});
        // Keys need the same care as values: one here holds a quote and one a letter outside
        // ASCII. The empty map and the empty list must come out as {} and [].
        QTest::newRow("nested") << QVariant(QVariantMap{{"b", QVariantList{QVariantMap{}, QVariantList{}}},
                                                        {"a", QVariantMap{{"z\"", 1}, {"é", "x"}}}});
        QTest::newRow("other types") << QVariant(
            QVariantList{QVariantHash{{"h", 1}}, QByteArray("bytes"), QVariant::fromValue(QDate(2025, 3, 1))});
    }
    void answersAsTheJsonClassesWouldWriteThem() {
        QFETCH(QVariant, value);
        QByteArray written;
        // The writer appends to the buffer it is given, so the case starts with an empty one.
        cloud::CallableValues::appendJson(written, value);
        QJsonParseError error;
        // The brackets make the value the single element of an array, so whatever was written can
        // be parsed as a document and taken out again with first().
        const QJsonDocument read = QJsonDocument::fromJson("[" + written + "]", &error);
        QVERIFY2(error.error == QJsonParseError::NoError, written.constData());
        // The slower way to the same result: encode() first puts time values into their callable
        // form, then the JSON classes convert the rest. Parsed values are compared and not bytes,
        // so spacing and the style of escapes are free to differ.
        const QJsonValue expected = QJsonValue::fromVariant(cloud::CallableValues::encode(value));
        QCOMPARE(read.array().first(), expected);
    }

    void protocol_data();
    void protocol();
    void timeValuesCrossBothWays();
    void runtimeStatus_data();
    void runtimeStatus();
    void maintenanceCommandRefusesBadInput_data();
    void maintenanceCommandRefusesBadInput();
    void maintenanceCommandLeavesARunningServerAlone();
};

void TstCloudFunctions::protocol_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("who");  // a user, "" for no token, "forged" for a token not ours
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("errorStatus");  // "" = success
    QTest::addColumn<QString>("expected");     // the error's message, or the result as JSON

    const QString base = "/zentavo-local/europe-west3/";
    const QByteArray empty = envelope({});
    QTest::newRow("signed in, with its owner record") << base + "whoAmI" << empty << "alice" << 200 << ""
                                                      << R"({"email":"alice@test.ba","owner":"alice@test.ba"})";
    // Carol has an account and no owner record, yet the call succeeds: the host asks for a
    // signed-in user and leaves the owner record to each function.
    QTest::newRow("signed in, no owner record") << base + "whoAmI" << empty << "carol" << 200 << ""
                                                << R"({"email":"carol@test.ba","owner":null})";
    QTest::newRow("no token") << base + "whoAmI" << empty << "" << 401 << "UNAUTHENTICATED"
                              << "Za ovu radnju morate biti prijavljeni.";
    QTest::newRow("invalid token") << base + "whoAmI" << empty << "forged" << 401 << "UNAUTHENTICATED"
                                   << "Prijava je istekla ili nije važeća. Prijavite se ponovo.";
    QTest::newRow("public, no token") << base + "publicWho" << empty << "" << 200 << ""
                                      << R"({"user":false})";
    // The same token that gets 401 from "whoAmI" is ignored here, and the caller counts as not
    // signed in. An expired sign-in must not shut a desk out of a public function.
    QTest::newRow("public, stale token") << base + "publicWho" << empty << "forged" << 200 << ""
                                         << R"({"user":false})";
    QTest::newRow("function refuses") << base + "refuses" << empty << "alice" << 403 << "PERMISSION_DENIED"
                                      << "Samo vlasnik može ovo uraditi.";
    QTest::newRow("function breaks: no detail leaks") << base + "breaks" << empty << "alice" << 500 << "INTERNAL"
                                                      << "Greška na serveru. Pokušajte ponovo.";
    // Sent without a token, yet the answer is 404 and not 401, so an unknown name is reported
    // ahead of the missing sign-in.
    QTest::newRow("unknown function") << base + "noSuchThing" << empty << "" << 404 << "NOT_FOUND"
                                      << "Funkcija \"noSuchThing\" ne postoji.";
    // "whoAmI" is registered, but the project in the path is another one. The answer is the same
    // as for an unknown function.
    QTest::newRow("other project") << "/other-project/europe-west3/whoAmI" << empty << "alice" << 404 << "NOT_FOUND"
                                   << "Funkcija \"whoAmI\" ne postoji.";
    // The JSON breaks off after the colon, so it cannot be parsed at all. The next row is sound
    // JSON that only lacks "data", and gets a message of its own.
    QTest::newRow("bad JSON") << base + "whoAmI" << QByteArray("{\"data\": ") << "alice" << 400 << "INVALID_ARGUMENT"
                              << "Zahtjev nije ispravan JSON objekat.";
    QTest::newRow("no data member") << base + "whoAmI" << QByteArray("{}") << "alice" << 400 << "INVALID_ARGUMENT"
                                    << "Zahtjevu nedostaje polje \"data\".";
}

void TstCloudFunctions::protocol() {
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(QString, who);
    QFETCH(int, status);
    QFETCH(QString, errorStatus);
    QFETCH(QString, expected);

    // A new backend for each row, so functions registered for one row are not met by the next.
    testkit::Backend backend;
    backend.addUser("alice", {"business_sarajevo/b1"});
    backend.addAccount("carol");
    addTestFunctions(backend.functions().registry());
    // Three ways to call: a token this backend did not issue, no token at all, and a real one for
    // the named user.
    const QString token = who == "forged" ? "eyJhbGciOiJIUzI1NiJ9.e30.c2ln"
                          : who.isEmpty() ? QString()
                                          : backend.tokenOf(who);
    // Sent as a plain HTTP request and not through the desk's client, since the status code and
    // the exact body are what is tested.
    const platform::HttpResponse r = backend.send("POST", path, body, token);
    QCOMPARE(r.status, status);
    const QJsonObject answer = jsonOf(r);
    if (errorStatus.isEmpty()) {
        // QJsonObject keeps its keys in alphabetical order, so the expected texts must list theirs
        // that way too: "email" before "owner".
        QCOMPARE(QJsonDocument(answer.value("result").toObject()).toJson(QJsonDocument::Compact), expected.toUtf8());
    } else {
        const QJsonObject error = answer.value("error").toObject();
        QCOMPARE(error.value("status").toString(), errorStatus);
        QCOMPARE(error.value("message").toString(), expected);
        // An answer is either a result or an error; a client must not find both.
        QVERIFY(!answer.contains("result"));
    }
}

void TstCloudFunctions::timeValuesCrossBothWays() {
    testkit::Backend backend;
    backend.addUser("alice");
    addTestFunctions(backend.functions().registry());
    // The callable form of a time is an object with this single key and the milliseconds as its
    // value.
    const QJsonObject ts{{"__firestoreTimestampMs", qint64(1714557600000)}};
    // The same time is sent at the top, inside an object and inside a list, so decoding has to go
    // down through both. "notATime" has a second key and must stay an ordinary map, or its "other"
    // field would be lost.
    const QJsonObject data{{"at", ts},
                           {"nested", QJsonObject{{"at", ts}}},
                           {"list", QJsonArray{ts}},
                           {"notATime", QJsonObject{{"__firestoreTimestampMs", 5}, {"other", 1}}}};
    const platform::HttpResponse r =
        backend.send("POST", "/zentavo-local/europe-west3/times", envelope(data), backend.tokenOf("alice"));
    QCOMPARE(r.status, 200);
    const QJsonObject result = jsonOf(r).value("result").toObject();
    QCOMPARE(result.value("top").toInteger(), qint64(1714557600000));
    QCOMPARE(result.value("nested").toBool(), true);
    QCOMPARE(result.value("inList").toBool(), true);
    QCOMPARE(result.value("twoKeys").toBool(), false);
    // The 123 milliseconds at the end would be lost if the time were rounded to seconds on its way
    // out.
    QCOMPARE(result.value("back").toObject().value("__firestoreTimestampMs").toInteger(), qint64(1700000000123));
}

void TstCloudFunctions::runtimeStatus_data() {
    QTest::addColumn<QStringList>("commands");  // each a maintenance command line, run in order
    QTest::addColumn<QString>("expected");      // the result as JSON
    QTest::newRow("never set") << QStringList{}
                               << R"({"maintenanceBlocked":false,"maintenanceMessage":"","minimumVersion":null})";
    QTest::newRow("on with message and version")
        << QStringList{"on --message \"Radimo na nadogradnji.\" --minimum-version 1.4.0"}
        << R"({"maintenanceBlocked":true,"maintenanceMessage":"Radimo na nadogradnji.","minimumVersion":"1.4.0"})";
    QTest::newRow("on without message")
        << QStringList{"on"} << R"({"maintenanceBlocked":true,"maintenanceMessage":"","minimumVersion":null})";
    // The second command does not mention the version, and an option left out means "leave as it
    // is": 2.0.0 stays while the block and its message go.
    QTest::newRow("off keeps the minimum version")
        << QStringList{"on --message Pauza --minimum-version 2.0.0", "off"}
        << R"({"maintenanceBlocked":false,"maintenanceMessage":"","minimumVersion":"2.0.0"})";
    // "--minimum-version=" passes an empty value, which is not the same as leaving the option out:
    // the version set by the first command is removed and reads as null again.
    QTest::newRow("an empty minimum version clears it")
        << QStringList{"off --minimum-version 2.0.0", "off --minimum-version="}
        << R"({"maintenanceBlocked":false,"maintenanceMessage":"","minimumVersion":null})";
}

// Sets the switches with the command while the server is stopped, then starts it and asks it, so
// the answer has to come from what the command saved.
void TstCloudFunctions::runtimeStatus() {
    QFETCH(QStringList, commands);
    QFETCH(QString, expected);
    testkit::Backend backend;
    // The command works on a data folder that no server holds.
    backend.cloud().stop();
    // A shared database keeps the switches for all its servers.
    const QStringList where = backend.cloud().options().storeUrl.isEmpty()
                                  ? QStringList{QStringLiteral("--data"), backend.dataDir()}
                                  : QStringList{QStringLiteral("--store"), backend.cloud().options().storeUrl};
    // The commands run in order on the same storage, so a later one finds what an earlier one
    // left. A failed command ends the test at once with its own error text.
    for (const QString &line : commands) {
        // splitCommand keeps a quoted part together, so the message "Radimo na nadogradnji."
        // reaches the program as one argument and not three.
        const Run run = cloudCli(QStringList{"maintenance"} + QProcess::splitCommand(line) + where);
        QVERIFY2(run.code == 0, qPrintable(run.err));
    }
    // The request below needs a running server again, and starting it only now means that it
    // starts with the finished switches.
    backend.cloud().start();
    // Asked with the arguments the desk sends, and without a token.
    const QJsonObject args{{"app", "owner"}, {"platform", "windows"}, {"version", "1.0.0"}, {"buildNumber", "1"}};
    const platform::HttpResponse r =
        backend.send("POST", "/zentavo-local/europe-west3/reservationRuntimeStatus", envelope(args));
    QCOMPARE(r.status, 200);
    // As in protocol(), the comparison is of compact text with sorted keys, so the expected text
    // also fixes that no other field is answered.
    QCOMPARE(QJsonDocument(jsonOf(r).value("result").toObject()).toJson(QJsonDocument::Compact), expected.toUtf8());
}

void TstCloudFunctions::maintenanceCommandRefusesBadInput_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("complaint");
    // Exit code 2 is for a command line that is wrong in itself, and each row looks for the part
    // of the message that names its mistake.
    QTest::newRow("neither on nor off") << QStringList{"maybe"} << "Usage: zentavo-cloud maintenance on|off";
    QTest::newRow("message while off") << QStringList{"off", "--message", "x"} << "--message applies only to";
    QTest::newRow("version of words") << QStringList{"on", "--minimum-version", "latest"} << "Invalid minimum version";
}

void TstCloudFunctions::maintenanceCommandRefusesBadInput() {
    QFETCH(QStringList, args);
    QFETCH(QString, complaint);
    // An empty folder of its own with no server on it, so nothing but the arguments can cause the
    // refusal.
    QTemporaryDir data;
    const Run run = cloudCli(QStringList{"maintenance"} + args + QStringList{"--data", data.path()});
    QCOMPARE(run.code, 2);
    QVERIFY2(run.err.contains(complaint), qPrintable(run.err));
    // No settings file may appear: the arguments have to be checked before anything is written, or
    // a half-right command would already change the switches.
    QVERIFY(!QFile::exists(cloud::RuntimeConfig::filePath(data.path())));
}

void TstCloudFunctions::maintenanceCommandLeavesARunningServerAlone() {
    testkit::Backend backend;
    // With a shared database the backend does not hold its data folder, so there is nothing for
    // the command to run into.
    if (!backend.cloud().options().storeUrl.isEmpty()) QSKIP("Servers of a shared database hold no data folder.");
    // The backend is left running here, unlike in runtimeStatus(), so its folder is in use. The
    // arguments are right, and the exit code is 1 and not the 2 of a wrong command line.
    const Run run = cloudCli({"maintenance", "on", "--data", backend.dataDir()});
    QCOMPARE(run.code, 1);
    QVERIFY2(run.err.contains("is in use by a running zentavo-cloud server"), qPrintable(run.err));
    QVERIFY(!QFile::exists(cloud::RuntimeConfig::filePath(backend.dataDir())));
}

// The generated moc source is included after this line because the class with Q_OBJECT is declared
// in this source and not in a header.
ZD_REGISTER_TEST(TstCloudFunctions)
#include "tst_function_host.moc"
