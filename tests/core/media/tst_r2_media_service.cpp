// How the image-upload client reads the worker's answers, against scripted worker routes of
// the backend (the real worker is tested in tests/cloud/media).

#include "cloud/functions/function_test_kit.h"
#include "shared/base/app_error.h"

#include "core/media/r2_media_service.h"
#include "support/test_main.h"

#include <QtTest/QTest>

namespace {

// The requests below carry this as businessId "b1" and businessPath "business_sarajevo/b1".
const base::BusinessPath kBusiness = base::BusinessPath::fromParts("sarajevo", "b1");
// The scripted route reads status and body when a request arrives, so a test must set both before
// it calls the service.
int g_status = 200;
QByteArray g_body;
// Each request overwrites this one, so a test must check it before it makes its next call.
cloud::HttpRequest g_last;

// Gives the same answer to every method and path under /scripted/, so the tests show how the
// client treats an answer and not whether a route exists. The handler uses only the file-level
// variables, so it captures nothing that could go out of scope.
void addScriptedWorker(testkit::Backend &backend) {
    backend.server().router().add("*", "/scripted/*", [](const cloud::HttpRequest &request) {
        g_last = request;
        return cloud::HttpResponse(g_status, "application/json", g_body);
    });
}

}  // namespace

class TstR2MediaService : public QObject {
    Q_OBJECT
private slots:
    void answers_data();
    void answers();
    void requestsCarryTheTokenAndTheFields();
};

// Each row makes one service call, chosen by the operation column. A presign result is written as
// key|uploadUrl|publicUrl, so an empty field still shows as a gap between the bars.
void TstR2MediaService::answers_data() {
    QTest::addColumn<QString>("operation");  // presign | prefix | delete | upload
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("expected");  // the result, or the failure's text

    QTest::newRow("presign, all three") << "presign" << 200
                                        << "{\"key\":\"k\",\"uploadUrl\":\"http://u\",\"publicUrl\":\"http://p\"}"
                                        << "k|http://u|http://p";
    // A missing field is read as empty text and does not fail the call, hence the bar at the end
    // of "k|u|".
    QTest::newRow("presign without publicUrl") << "presign" << 201 << R"({"key":"k","uploadUrl":"u"})"
                                               << "k|u|";
    // Values that are not texts are turned into text: 5 gives "5", null gives nothing and true
    // gives "true".
    QTest::newRow("presign, non-texts") << "presign" << 200 << R"({"key":5,"uploadUrl":null,"publicUrl":true})"
                                        << "5||true";
    QTest::newRow("presign refused, body as is") << "presign" << 403 << R"({"error":"no"})"
                                                 << "Exception: Presign failed (403): {\"error\":\"no\"}";
    // Together with the next row this fixes the upper edge of success: 299 still has its body
    // parsed, 300 is a failure that quotes the body.
    QTest::newRow("presign, status 299") << "presign" << 299 << R"({"key":"k"})"
                                         << "k||";
    QTest::newRow("presign, status 300") << "presign" << 300 << "odd"
                                         << "Exception: Presign failed (300): odd";
    // Valid JSON is not enough: a list under status 200 fails with its own message, which repeats
    // the body.
    QTest::newRow("presign, list") << "presign" << 200 << "[1]"
                                   << "Odgovor servera za slike nije JSON objekat: [1]";
    // Only the start of this message is compared, so the parser's own wording after it is left
    // open.
    QTest::newRow("presign, not JSON") << "presign" << 200 << "oops"
                                       << "FormatException: ";
    QTest::newRow("prefix, integer") << "prefix" << 200 << R"({"deleted":7})"
                                     << "7";
    // The blank before the digit is ignored, so the text " 7" counts as 7.
    QTest::newRow("prefix, numeric text") << "prefix" << 200 << R"({"deleted":" 7"})"
                                          << "7";
    // A fraction is neither rounded nor cut to 7. Like a word or a missing field, it counts as 0
    // and the call still succeeds.
    QTest::newRow("prefix, fraction") << "prefix" << 200 << R"({"deleted":7.5})"
                                      << "0";
    QTest::newRow("prefix, word") << "prefix" << 200 << R"({"deleted":"seven"})"
                                  << "0";
    QTest::newRow("prefix, missing") << "prefix" << 200 << "{}"
                                     << "0";
    QTest::newRow("prefix refused") << "prefix" << 500 << "down"
                                    << "Exception: Delete prefix failed (500): down";
    QTest::newRow("delete, 404 body unchanged") << "delete" << 404 << "Not found: b1/x.jpg"
                                                << "Exception: Remote delete failed (404): Not found: b1/x.jpg";
    // For delete and upload the compared text is the error text alone, so an empty expectation
    // means the call succeeded.
    QTest::newRow("delete, any success body") << "delete" << 204 << ""
                                              << "";
    QTest::newRow("upload refused") << "upload" << 400 << "bad"
                                    << "Exception: Upload failed (400): bad";
}

void TstR2MediaService::answers() {
    QFETCH(QString, operation);
    QFETCH(int, status);
    QFETCH(QString, body);
    QFETCH(QString, expected);
    testkit::Backend backend;
    addScriptedWorker(backend);
    g_status = status;
    g_body = body.toUtf8();
    // The base address has no slash at its end here, while the other test passes one with a slash
    // and still expects a single slash in the path.
    const core::R2MediaService service(backend.url("/scripted"));

    QString got;
    if (operation == "presign") {
        const auto out = testkit::run(service.presignEmployeeProfilePut(kBusiness, "emp_1"));
        got = out.ok() ? out.value->key + "|" + out.value->uploadUrl + "|" + out.value->publicUrl : out.errorText();
    } else if (operation == "prefix") {
        const auto out = testkit::run(service.deleteEmployeePrefix(kBusiness, "emp_1"));
        got = out.ok() ? QString::number(*out.value) : out.errorText();
    } else if (operation == "delete") {
        got = testkit::run(service.deleteByPublicUrl("http://x/media/b1/x.jpg")).errorText();
    } else {
        // This call takes a complete address, so the test points it under /scripted/ to have the
        // same route answer it.
        got = testkit::run(service.uploadImageToPresignedUrl("img", "image/jpeg", backend.url("/scripted/up?x=1")))
                  .errorText();
    }
    if (expected.startsWith("FormatException:")) QVERIFY2(got.startsWith(expected), qPrintable(got));
    else QCOMPARE(got, expected);
}

void TstR2MediaService::requestsCarryTheTokenAndTheFields() {
    testkit::Backend backend;
    addScriptedWorker(backend);
    g_status = 200;
    // An empty object is enough for success, because the presign call accepts missing fields.
    g_body = "{}";
    const core::R2MediaService service(backend.url("/scripted/"));

    backend.addUser("alice");
    backend.signIn("alice");
    QVERIFY(testkit::run(service.presignReservationChatImagePut(kBusiness, "r1", "m1")).ok());
    QCOMPARE(g_last.method, QByteArray("POST"));
    QCOMPARE(g_last.path(), QStringLiteral("/scripted/presign/reservation-chat-image-put"));
    QCOMPARE(g_last.header("content-type"), QByteArray("application/json"));
    QCOMPARE(g_last.header("authorization"), "Bearer " + backend.tokenOf("alice").toUtf8());
    // The body is compared byte for byte, so the order of the fields counts too: it is not
    // alphabetical, as messageId comes after reservationId.
    QCOMPARE(g_last.body,
             QByteArray(
                 R"({"businessId":"b1","businessPath":"business_sarajevo/b1","reservationId":"r1","messageId":"m1"})"));

    // The upload address is the credential: the bytes go there as they are, with their type only.
    QVERIFY(
        testkit::run(service.uploadImageToPresignedUrl("bytes", "image/jpeg", backend.url("/scripted/up?sig=a%2Fb")))
            .ok());
    QCOMPARE(g_last.method, QByteArray("PUT"));
    // The query must arrive still encoded. If %2F were decoded to a slash on the way, the address
    // would no longer be the one that was handed out.
    QCOMPARE(g_last.target, QByteArray("/scripted/up?sig=a%2Fb"));
    QCOMPARE(g_last.header("content-type"), QByteArray("image/jpeg"));
    QVERIFY(!g_last.hasHeader("authorization"));
    QCOMPARE(g_last.body, QByteArray("bytes"));

    // With nobody signed in the request is still sent, only without the authorization header.
    backend.signIn({});
    QVERIFY(testkit::run(service.deleteByPublicUrl("http://p/media/b1/x.jpg")).ok());
    QVERIFY(!g_last.hasHeader("authorization"));
    QCOMPARE(g_last.body, QByteArray("{\"publicUrl\":\"http://p/media/b1/x.jpg\"}"));
}

ZD_REGISTER_TEST(TstR2MediaService)
#include "tst_r2_media_service.moc"
