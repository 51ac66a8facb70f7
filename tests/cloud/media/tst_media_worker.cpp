// The image-upload worker through the desk's client: the whole round trip, and what it refuses.

#include "cloud/functions/function_test_kit.h"
#include "shared/base/app_error.h"

#include "cloud/media/upload_signer.h"
#include "core/media/r2_media_service.h"
#include "support/test_main.h"

#include <QtCore/QBuffer>
#include <QtCore/QDateTime>
#include <QtCore/QDirIterator>
#include <QtCore/QJsonDocument>
#include <QtCore/QUrlQuery>
#include <QtGui/QImage>
#include <QtTest/QTest>

namespace {

QByteArray jpeg() {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

platform::HttpResponse get(const QString &url) {
    platform::HttpRequest request;
    request.url = QUrl(url);
    return testkit::run(platform::HttpClient::send(request)).value.value_or(platform::HttpResponse{});
}

// A backend where "alice" owns business "b1" and "bob" business "b2"; alice is signed in.
struct Fixture {
    testkit::Backend backend;
    core::R2MediaService service{QString()};
    Fixture() {
        backend.addUser("alice", {"business_sarajevo/b1"});
        backend.addUser("bob", {"business_mostar/b2"});
        service = core::R2MediaService(backend.url("/worker/"));
        backend.signIn("alice");
    }
    core::PresignedUpload presignPhoto(const QString &employee = "emp_1") {
        return testkit::run(service.presignEmployeeProfilePut("b1", employee)).value.value_or(core::PresignedUpload{});
    }
    QString uploadError(const QByteArray &bytes, const QString &type, const QString &url) {
        return testkit::run(service.uploadImageToPresignedUrl(bytes, type, url)).errorText();
    }
    // Every file below the media folder.
    QStringList files() const {
        QStringList all;
        QDirIterator it(backend.dataDir() + "/media", QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) all << it.next();
        return all;
    }
};

// The upload address with one query item replaced.
QString withItem(const QString &url, const QString &item, const QString &value) {
    QUrl u(url);
    QUrlQuery q(u);
    q.removeQueryItem(item);
    q.addQueryItem(item, value);
    u.setQuery(q);
    return u.toString(QUrl::FullyEncoded);
}

}  // namespace

class TstMediaWorker : public QObject {
    Q_OBJECT
private slots:
    void chatImageRoundTrip();
    void employeePhotosAndPrefixDelete();
    void businessMediaKeys_data();
    void businessMediaKeys();
    void refusedRequests_data();
    void refusedRequests();
    void refusedUploads_data();
    void refusedUploads();
    void publicFilesStayInsideTheMediaFolder();
};

void TstMediaWorker::chatImageRoundTrip() {
    Fixture f;
    const auto presigned = testkit::run(f.service.presignReservationChatImagePut("b1", "2024-05-01_10-00emp_1", "m1"));
    QVERIFY2(presigned.ok(), qPrintable(presigned.errorText()));
    const core::PresignedUpload p = *presigned.value;
    QCOMPARE(p.key, QStringLiteral("b1/chat/2024-05-01_10-00emp_1/m1.jpg"));
    QCOMPARE(p.publicUrl, f.backend.url("/media/b1/chat/2024-05-01_10-00emp_1/m1.jpg"));
    QCOMPARE(get(p.publicUrl).status, 404);

    const QByteArray bytes = jpeg();
    QCOMPARE(f.uploadError(bytes, "image/jpeg", p.uploadUrl), QString());
    const platform::HttpResponse served = get(p.publicUrl);
    QCOMPARE(served.status, 200);
    QCOMPARE(served.body, bytes);
    QCOMPARE(served.header("Content-Type"), QByteArray("image/jpeg"));
    QCOMPARE(served.header("X-Content-Type-Options"), QByteArray("nosniff"));

    QVERIFY(testkit::run(f.service.deleteByPublicUrl(p.publicUrl)).ok());
    QCOMPARE(get(p.publicUrl).status, 404);
    // Deleting what is gone succeeds, so that the caller can drop its record of it.
    QVERIFY(testkit::run(f.service.deleteByPublicUrl(p.publicUrl)).ok());
    QVERIFY(f.files().isEmpty());

    // The signing key is the backend's secret: its owner alone reads it.
    const QFileInfo key(cloud::UploadSigner::keyFilePath(f.backend.dataDir()));
    QCOMPARE(key.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
             QFile::Permissions());
}

void TstMediaWorker::employeePhotosAndPrefixDelete() {
    Fixture f;
    const core::PresignedUpload first = f.presignPhoto();
    const core::PresignedUpload second = f.presignPhoto();
    const core::PresignedUpload other = f.presignPhoto("emp_2");
    QVERIFY(first.key.startsWith("b1/employees/emp_1/"));
    QVERIFY2(first.publicUrl != second.publicUrl, "a new photo gets a new address");
    for (const auto &p : {first, second, other}) QCOMPARE(f.uploadError(jpeg(), "image/jpeg", p.uploadUrl), QString());

    const auto deleted = testkit::run(f.service.deleteEmployeePrefix("b1", "emp_1"));
    QVERIFY2(deleted.ok(), qPrintable(deleted.errorText()));
    QCOMPARE(*deleted.value, 2);
    QCOMPARE(get(first.publicUrl).status, 404);
    QCOMPARE(get(second.publicUrl).status, 404);
    QCOMPARE(get(other.publicUrl).status, 200);
    QCOMPARE(*testkit::run(f.service.deleteEmployeePrefix("b1", "emp_1")).value, 0);
}

void TstMediaWorker::businessMediaKeys_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("filename");
    QTest::addColumn<QString>("key");  // "" = refused with 400
    QTest::addColumn<QString>("type");
    QTest::newRow("gallery jpg") << "gallery" << "1714557600123.jpg" << "b1/gallery/1714557600123.jpg" << "image/jpeg";
    QTest::newRow("logo png") << "logo" << "17.png" << "b1/logo/17.png" << "image/png";
    QTest::newRow("unknown folder") << "private" << "17.jpg" << "" << "";
    QTest::newRow("name with a path") << "gallery" << "../17.jpg" << "" << "";
    QTest::newRow("name of letters") << "slideshow" << "photo.jpg" << "" << "";
    QTest::newRow("not an image") << "gallery" << "17.html" << "" << "";
}

void TstMediaWorker::businessMediaKeys() {
    QFETCH(QString, folder);
    QFETCH(QString, filename);
    QFETCH(QString, key);
    QFETCH(QString, type);
    Fixture f;
    const QByteArray body = QJsonDocument(QJsonObject{{"businessId", "b1"}, {"folder", folder}, {"filename", filename}})
                                .toJson(QJsonDocument::Compact);
    const platform::HttpResponse r =
        f.backend.send("POST", "/worker/presign/business-media-put", body, f.backend.tokenOf("alice"));
    if (key.isEmpty()) {
        QCOMPARE(r.status, 400);
        return;
    }
    QCOMPARE(r.status, 200);
    const core::PresignedUpload p = core::PresignedUpload::fromMap(QJsonDocument::fromJson(r.body).object().toVariantMap());
    QCOMPARE(p.key, key);
    QCOMPARE(f.uploadError(jpeg(), type, p.uploadUrl), QString());
    QCOMPARE(get(p.publicUrl).header("Content-Type"), type.toUtf8());
}

void TstMediaWorker::refusedRequests_data() {
    QTest::addColumn<QString>("user");        // who is signed in ("" = nobody)
    QTest::addColumn<QString>("operation");   // chat | photo | delete | prefix
    QTest::addColumn<QString>("businessId");
    QTest::addColumn<QString>("id");          // reservation, employee, or the public address path
    QTest::addColumn<QString>("error");

    QTest::newRow("nobody signed in") << "" << "photo" << "b1" << "emp_1"
                                      << "Exception: Presign failed (401): Za rad sa slikama morate biti prijavljeni.";
    QTest::newRow("another business") << "alice" << "photo" << "b2" << "emp_1"
                                      << "Exception: Presign failed (403): Nemate pristup slikama ovog biznisa.";
    QTest::newRow("another user") << "bob" << "chat" << "b1" << "r1"
                                  << "Exception: Presign failed (403): Nemate pristup slikama ovog biznisa.";
    QTest::newRow("traversing employee id") << "alice" << "photo" << "b1" << "../../keys"
                                            << "Exception: Presign failed (400): Podaci za sliku nisu ispravni.";
    QTest::newRow("traversing business id") << "alice" << "chat" << ".." << "r1"
                                            << "Exception: Presign failed (400): Oznaka biznisa nije ispravna.";
    QTest::newRow("delete in another business") << "alice" << "delete" << "" << "/media/b2/chat/r1/m1.jpg"
                                                << "Exception: Remote delete failed (403): Nemate pristup slikama ovog biznisa.";
    QTest::newRow("delete outside the media") << "alice" << "delete" << "" << "/media/b1/%2E%2E/%2E%2E/media-upload.key"
                                              << "Exception: Remote delete failed (400): Adresa slike nije ispravna.";
    QTest::newRow("delete of no media address") << "alice" << "delete" << "" << "/worker/b1/x.jpg"
                                                << "Exception: Remote delete failed (400): Adresa slike nije ispravna.";
    QTest::newRow("prefix of another business") << "alice" << "prefix" << "b2" << "emp_1"
                                                << "Exception: Delete prefix failed (403): Nemate pristup slikama ovog biznisa.";
    QTest::newRow("prefix without sign-in") << "" << "prefix" << "b1" << "emp_1"
                                            << "Exception: Delete prefix failed (401): Za rad sa slikama morate biti prijavljeni.";
}

void TstMediaWorker::refusedRequests() {
    QFETCH(QString, user);
    QFETCH(QString, operation);
    QFETCH(QString, businessId);
    QFETCH(QString, id);
    QFETCH(QString, error);
    Fixture f;
    // Something to lose if a refusal were not one.
    const core::PresignedUpload kept = f.presignPhoto();
    QCOMPARE(f.uploadError(jpeg(), "image/jpeg", kept.uploadUrl), QString());
    f.backend.signIn(user);

    QString text;
    if (operation == "chat") text = testkit::run(f.service.presignReservationChatImagePut(businessId, id, "m1")).errorText();
    if (operation == "photo") text = testkit::run(f.service.presignEmployeeProfilePut(businessId, id)).errorText();
    if (operation == "delete") text = testkit::run(f.service.deleteByPublicUrl(f.backend.url(id))).errorText();
    if (operation == "prefix") text = testkit::run(f.service.deleteEmployeePrefix(businessId, id)).errorText();
    QCOMPARE(text, error);
    QCOMPARE(get(kept.publicUrl).status, 200);
    QVERIFY(QFile::exists(cloud::UploadSigner::keyFilePath(f.backend.dataDir())));
}

void TstMediaWorker::refusedUploads_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("error");  // "" = accepted
    QTest::newRow("as presigned") << "none" << "";
    QTest::newRow("exactly 15 MiB") << "15MiB" << "";
    QTest::newRow("one byte over 15 MiB") << "tooLarge" << "Exception: Upload failed (413): Slika je veća od 15 MiB.";
    QTest::newRow("empty") << "empty" << "Exception: Upload failed (400): Slika je prazna.";
    QTest::newRow("other content type")
        << "png" << "Exception: Upload failed (400): Vrsta sadržaja \"image/png\" ne odgovara adresi za slanje (očekuje se image/jpeg).";
    QTest::newRow("forged signature") << "signature" << "Exception: Upload failed (403): Adresa za slanje slike nije važeća.";
    QTest::newRow("other key, same signature") << "key" << "Exception: Upload failed (403): Adresa za slanje slike nije važeća.";
    QTest::newRow("later expiry, same signature") << "expires" << "Exception: Upload failed (403): Adresa za slanje slike nije važeća.";
    QTest::newRow("expired") << "expired" << "Exception: Upload failed (403): Adresa za slanje slike je istekla. Pokušajte ponovo.";
    QTest::newRow("no signature") << "unsigned" << "Exception: Upload failed (400): Adresa za slanje slike nije potpuna.";
}

void TstMediaWorker::refusedUploads() {
    QFETCH(QString, change);
    QFETCH(QString, error);
    Fixture f;
    const core::PresignedUpload p = f.presignPhoto();
    QString url = p.uploadUrl;
    QByteArray bytes = jpeg();
    QString type = "image/jpeg";
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    if (change == "15MiB") bytes = QByteArray(15 * 1024 * 1024, 'j');
    if (change == "tooLarge") bytes = QByteArray(15 * 1024 * 1024 + 1, 'j');
    if (change == "empty") bytes.clear();
    if (change == "png") type = "image/png";
    if (change == "signature") url = withItem(url, "signature", QString(64, 'a'));
    if (change == "key") url = withItem(url, "key", "b2/employees/emp_1/x.jpg");
    if (change == "expires") url = withItem(url, "expires", QString::number(now + 86400));
    if (change == "unsigned") url = withItem(url, "signature", "");
    if (change == "expired") {
        // Signed with the backend's own key, but its time is over.
        const auto signer = cloud::UploadSigner::open(f.backend.dataDir());
        QVERIFY(signer);
        QUrl u(f.backend.url("/worker/upload"));
        u.setQuery(signer->sign(p.key, "image/jpeg", now - 1));
        url = u.toString(QUrl::FullyEncoded);
    }
    QCOMPARE(f.uploadError(bytes, type, url), error);
    QCOMPARE(get(p.publicUrl).status, error.isEmpty() ? 200 : 404);
    if (!error.isEmpty()) QVERIFY2(f.files().isEmpty(), qPrintable(f.files().join(", ")));
}

void TstMediaWorker::publicFilesStayInsideTheMediaFolder() {
    Fixture f;
    for (const QString &path : {"/media/..%2Fmedia-upload.key", "/media/b1/..%2F..%2Fruntime-config.json",
                                "/media/media-upload.key", "/media/"})
        QCOMPARE(get(f.backend.url(path)).status, 404);
}

ZD_REGISTER_TEST(TstMediaWorker)
#include "tst_media_worker.moc"
