// The image-upload worker through the desk's client: the whole round trip, and what it refuses.

#include "cloud/functions/function_test_kit.h"
#include "shared/base/app_error.h"

#include "cloud/media/upload_signer.h"
#include "core/media/r2_media_service.h"
#include "platform/docs/model/write_builder.h"
#include "support/test_main.h"

#include <QtCore/QBuffer>
#include <QtCore/QDateTime>
#include <QtCore/QDirIterator>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QUrlQuery>
#include <QtGui/QImage>
#include <QtTest/QTest>

namespace {

// Encodes a small single-colour image in memory, so the tests need no picture files on disk. The
// result has to be a genuine file of the named format, because the worker compares the bytes of an
// upload with the content type it was presigned for.
QByteArray picture(const char *format) {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // QImage::save writes into a device that is already open, so the buffer is opened for writing
    // first.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// The usual upload body. Tests append bytes to it when they need a different picture, or a larger
// one, that still begins as a real JPEG.
QByteArray jpeg() { return picture("JPEG"); }

// Fetches an address with no sign-in attached, the way a public picture is read. A request that
// yields no value becomes a default-constructed response, so callers compare its fields and never
// unwrap an empty optional.
platform::HttpResponse get(const QString &url) {
    platform::HttpRequest request;
    request.url = QUrl(url);
    return testkit::run(platform::HttpClient::send(request)).value.value_or(platform::HttpResponse{});
}

// The path of this one is "business_sarajevo/b1", and stored keys begin with exactly that text.
// Sarajevo and Tuzla share the id b1 on purpose, while b2 belongs to Mostar alone; the tests on
// older files, named by the id only, depend on that difference.
const base::BusinessPath kSarajevo = base::BusinessPath::fromParts("sarajevo", "b1");
const base::BusinessPath kMostar = base::BusinessPath::fromParts("mostar", "b2");
const base::BusinessPath kTuzla = base::BusinessPath::fromParts("tuzla", "b1");  // the same id, another city

// A backend where "alice" owns business_sarajevo/b1, "bob" business_mostar/b2 and "carol"
// business_tuzla/b1; alice is signed in.
struct Fixture {
    // Declared before the service because the constructor takes the service's address from it.
    testkit::Backend backend;
    // Built with an empty address as a placeholder; the constructor body replaces it once the
    // backend can give its URL.
    core::R2MediaService service{QString()};
    // Leaves the backend with four users, three business documents and alice signed in. A test
    // that needs another caller signs that user in afterwards, or sends a request with that user's
    // token.
    Fixture() {
        backend.addUser("alice", {kSarajevo.path()});
        backend.addUser("bob", {kMostar.path()});
        backend.addUser("carol", {kTuzla.path()});
        backend.addUser("erna", {kSarajevo.path()}, "employee");  // staff of alice's business
        // The documents have to exist for the tests about shared ids: whether an older file of b1
        // may be deleted depends on which businesses have that id.
        for (const auto &business : {kSarajevo, kMostar, kTuzla})
            backend.cloud().seed(business.path(), {{"name", business.path()}});
        // The service is pointed at the same /worker/ addresses that some tests post to directly.
        service = core::R2MediaService(backend.url("/worker/"));
        backend.signIn("alice");
    }
    // Presigns for Sarajevo's b1 as whoever is signed in at that moment. A refusal comes back as
    // an empty upload, so the caller's next comparison of a key or an upload result fails instead
    // of the unwrapping.
    core::PresignedUpload presignPhoto(const QString &employee = "emp_1") {
        return testkit::run(service.presignEmployeeProfilePut(kSarajevo, employee))
            .value.value_or(core::PresignedUpload{});
    }
    // Gives the error as the desk would see it. An empty string means the upload was accepted,
    // which is why successful uploads are compared with QString().
    QString uploadError(const QByteArray &bytes, const QString &type, const QString &url) {
        return testkit::run(service.uploadImageToPresignedUrl(bytes, type, url)).errorText();
    }
    // A file as an earlier upload left it.
    void putFile(const QString &key) {
        // Writes straight to disk, past the worker and its checks, which is how a test gets keys
        // of the older form such as "b1/logo/1.png".
        const QString path = backend.dataDir() + "/media/" + key;
        // QFile::open does not create folders, so the nested ones in the key are made first.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        // QVERIFY returns from the function it stands in, so this helper has to be void; a failure
        // here ends the helper, and the calling test goes on with the failure already recorded.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(jpeg());
    }
    // Every file below the media folder, as keys.
    QStringList files() const {
        // Lets a test compare the whole content of the media folder with what it expects, which
        // also shows files nobody thought to ask for. A folder that does not exist yet gives an
        // empty list.
        QStringList all;
        // The trailing slash counts in the size cut off below, so "<data>/media/b1/logo/1.png"
        // becomes "b1/logo/1.png" with no leading slash.
        const QString root = backend.dataDir() + "/media/";
        // Hidden files are included so that a leftover whose name begins with a dot shows up too.
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) all << it.next().mid(root.size());
        // The iterator promises no order; sorting makes two listings comparable with ==.
        all.sort();
        return all;
    }
};

// The upload address with one query item replaced.
QString withItem(const QString &url, const QString &item, const QString &value) {
    QUrl u(url);
    QUrlQuery q(u);
    // addQueryItem appends without replacing, so without this removal the address would carry the
    // item twice.
    q.removeQueryItem(item);
    q.addQueryItem(item, value);
    u.setQuery(q);
    // Fully encoded, so that values with slashes or other special characters survive being parsed
    // as a URL again.
    return u.toString(QUrl::FullyEncoded);
}

}  // namespace

// Drives a real backend over HTTP along the path a picture takes: presign, upload to the signed
// address, read at the public address, delete. Each test builds its own Fixture, so it begins with
// the same users and businesses and with alice signed in. Calls go through the desk's service
// where its error texts matter, and as raw requests with a chosen token where the exact body or
// status matters. Refusals are checked twice, by the answer and by what is left on disk.
class TstMediaWorker : public QObject {
    Q_OBJECT
private slots:
    void chatImageRoundTrip();
    void employeePhotosAndPrefixDelete();
    // Qt Test pairs a slot with the one of the same name ending in _data: that one fills the
    // table, and the test then runs once per row. The two names have to be changed together.
    void businessMediaKeys_data();
    void businessMediaKeys();
    void refusedRequests_data();
    void refusedRequests();
    void refusedUploads_data();
    void refusedUploads();
    void businessesOfOneIdInTwoCities_data();
    void businessesOfOneIdInTwoCities();
    void publicFilesStayInsideTheMediaFolder();
    void storedPicturesAreNeverReplaced();
    void oldFilesOfABusinessWithoutItsDocument();
};

// Follows one picture from presign to deletion and checks the public address after each stage:
// 404, then 200, then 404 again.
void TstMediaWorker::chatImageRoundTrip() {
    Fixture f;
    const auto presigned =
        testkit::run(f.service.presignReservationChatImagePut(kSarajevo, "2024-05-01_10-00emp_1", "m1"));
    QVERIFY2(presigned.ok(), qPrintable(presigned.errorText()));
    const core::PresignedUpload p = *presigned.value;
    // The key is built from the business path, "chat", the reservation id and the message id, and
    // ends in .jpg. The reservation id goes in unchanged, with its dashes and underscore.
    QCOMPARE(p.key, QStringLiteral("business_sarajevo/b1/chat/2024-05-01_10-00emp_1/m1.jpg"));
    QCOMPARE(p.publicUrl, f.backend.url("/media/business_sarajevo/b1/chat/2024-05-01_10-00emp_1/m1.jpg"));
    // Presigning stores nothing; the address answers only after the upload.
    QCOMPARE(get(p.publicUrl).status, 404);

    const QByteArray bytes = jpeg();
    QCOMPARE(f.uploadError(bytes, "image/jpeg", p.uploadUrl), QString());
    const platform::HttpResponse served = get(p.publicUrl);
    QCOMPARE(served.status, 200);
    // The picture is served byte for byte as sent, with no re-encoding on the way.
    QCOMPARE(served.body, bytes);
    QCOMPARE(served.header("Content-Type"), QByteArray("image/jpeg"));
    // Tells the browser to keep to the declared type and not guess another from the content.
    QCOMPARE(served.header("X-Content-Type-Options"), QByteArray("nosniff"));

    QVERIFY(testkit::run(f.service.deleteByPublicUrl(p.publicUrl)).ok());
    QCOMPARE(get(p.publicUrl).status, 404);
    // Deleting what is gone succeeds, so that the caller can drop its record of it.
    QVERIFY(testkit::run(f.service.deleteByPublicUrl(p.publicUrl)).ok());
    // Looks at the disk as well as the address: neither the picture nor a temporary file may
    // remain after the delete.
    QVERIFY(f.files().isEmpty());

    // The signing key is the backend's secret: its owner alone reads it.
    const QFileInfo key(cloud::UploadSigner::keyFilePath(f.backend.dataDir()));
    // Masks out the group and other bits and expects none of them set. A mode of 0600 passes and
    // 0640 fails on ReadGroup; the owner's own bits are not compared.
    QCOMPARE(key.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
             QFile::Permissions());
}

// Deleting an employee's photos removes everything stored for that employee and nothing of a
// colleague, and it reports how many files went.
void TstMediaWorker::employeePhotosAndPrefixDelete() {
    Fixture f;
    const core::PresignedUpload first = f.presignPhoto();
    const core::PresignedUpload second = f.presignPhoto();
    // An employee of the same business with a similar id, to show that the delete stops at emp_1.
    const core::PresignedUpload other = f.presignPhoto("emp_2");
    QVERIFY(first.key.startsWith("business_sarajevo/b1/employees/emp_1/"));
    // Both were presigned for the same employee before anything was uploaded, so the difference
    // does not come from a name already being taken.
    QVERIFY2(first.publicUrl != second.publicUrl, "a new photo gets a new address");
    for (const auto &p : {first, second, other}) QCOMPARE(f.uploadError(jpeg(), "image/jpeg", p.uploadUrl), QString());

    // A photo stored before keys named the whole business goes too, for a caller who has every
    // business of that id (b1 of Sarajevo is not the only b1).
    f.backend.addUser("dora", {kSarajevo.path(), kTuzla.path()});
    f.backend.signIn("dora");
    f.putFile("b1/employees/emp_1/old.jpg");
    const auto deleted = testkit::run(f.service.deleteEmployeePrefix(kSarajevo, "emp_1"));
    QVERIFY2(deleted.ok(), qPrintable(deleted.errorText()));
    // Two photos uploaded above plus old.jpg make 3. The photo of emp_2 is not counted and is
    // still served below.
    QCOMPARE(*deleted.value, 3);
    QCOMPARE(get(first.publicUrl).status, 404);
    QCOMPARE(get(second.publicUrl).status, 404);
    QCOMPARE(get(other.publicUrl).status, 200);
    // A second run finds nothing and still succeeds, with a count of 0, so the call can be
    // repeated.
    QCOMPARE(*testkit::run(f.service.deleteEmployeePrefix(kSarajevo, "emp_1")).value, 0);
}

// The refused file names each depart from the accepted pattern of digits plus an image extension
// in one way: a path before the digits, letters in their place, or an extension that is no image.
void TstMediaWorker::businessMediaKeys_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("filename");
    QTest::addColumn<QString>("key");  // "" = refused with 400
    QTest::addColumn<QString>("type");
    // The chosen file name is kept as the last part of the key, and its extension decides the
    // content type: .jpg gives image/jpeg and .png gives image/png.
    QTest::newRow("gallery jpg") << "gallery"
                                 << "1714557600123.jpg"
                                 << "business_sarajevo/b1/gallery/1714557600123.jpg"
                                 << "image/jpeg";
    QTest::newRow("logo png") << "logo"
                              << "17.png"
                              << "business_sarajevo/b1/logo/17.png"
                              << "image/png";
    QTest::newRow("unknown folder") << "private"
                                    << "17.jpg"
                                    << ""
                                    << "";
    QTest::newRow("name with a path") << "gallery"
                                      << "../17.jpg"
                                      << ""
                                      << "";
    QTest::newRow("name of letters") << "slideshow"
                                     << "photo.jpg"
                                     << ""
                                     << "";
    QTest::newRow("not an image") << "gallery"
                                  << "17.html"
                                  << ""
                                  << "";
}

// Takes an accepted row through presign, upload and download; a refused row ends at the presign
// status.
void TstMediaWorker::businessMediaKeys() {
    QFETCH(QString, folder);
    QFETCH(QString, filename);
    QFETCH(QString, key);
    QFETCH(QString, type);
    Fixture f;
    // The body is written by hand so that a row can send any folder and file name. businessPath
    // and businessId have to agree, or the request is refused for that reason and not the one
    // under test.
    const QByteArray body =
        QJsonDocument(
            QJsonObject{
                {"businessPath", kSarajevo.path()}, {"businessId", "b1"}, {"folder", folder}, {"filename", filename}})
            .toJson(QJsonDocument::Compact);
    const platform::HttpResponse r =
        f.backend.send("POST", "/worker/presign/business-media-put", body, f.backend.tokenOf("alice"));
    // A refused presign has no address to upload to, so nothing further applies to these rows.
    if (key.isEmpty()) {
        QCOMPARE(r.status, 400);
        return;
    }
    QCOMPARE(r.status, 200);
    // The answer is read through the client's own parser, so a change in the shape of the reply
    // fails here as well.
    const core::PresignedUpload p =
        core::PresignedUpload::fromMap(QJsonDocument::fromJson(r.body).object().toVariantMap());
    QCOMPARE(p.key, key);
    // The picture is encoded in the type of the row, since a JPEG sent to an address signed for
    // image/png would be refused for its content.
    QCOMPARE(f.uploadError(picture(type == "image/png" ? "PNG" : "JPEG"), type, p.uploadUrl), QString());
    QCOMPARE(get(p.publicUrl).header("Content-Type"), type.toUtf8());
}

// Covers three kinds of refusal: 401 when nobody is signed in, 403 when the business is not the
// caller's, and 400 when an id or address is malformed. The texts are compared whole, including
// the prefix the client puts before the worker's message.
void TstMediaWorker::refusedRequests_data() {
    QTest::addColumn<QString>("user");       // who is signed in ("" = nobody)
    QTest::addColumn<QString>("operation");  // chat | photo | delete | prefix
    QTest::addColumn<QString>("business");   // the business path
    QTest::addColumn<QString>("id");         // reservation, employee, or the public address path
    QTest::addColumn<QString>("error");

    QTest::newRow("nobody signed in") << ""
                                      << "photo"
                                      << "business_sarajevo/b1"
                                      << "emp_1"
                                      << "Exception: Presign failed (401): Za rad sa slikama morate biti prijavljeni.";
    QTest::newRow("another business") << "alice"
                                      << "photo"
                                      << "business_mostar/b2"
                                      << "emp_1"
                                      << "Exception: Presign failed (403): Nemate pristup slikama ovog biznisa.";
    QTest::newRow("another user") << "bob"
                                  << "chat"
                                  << "business_sarajevo/b1"
                                  << "r1"
                                  << "Exception: Presign failed (403): Nemate pristup slikama ovog biznisa.";
    // Alice owns this business, so the refusal comes from the form of the employee id and not from
    // her access.
    QTest::newRow("traversing employee id") << "alice"
                                            << "photo"
                                            << "business_sarajevo/b1"
                                            << "../../keys"
                                            << "Exception: Presign failed (400): Podaci za sliku nisu ispravni.";
    QTest::newRow("traversing business id") << "alice"
                                            << "chat"
                                            << "business_sarajevo/.."
                                            << "r1"
                                            << "Exception: Presign failed (400): Oznaka biznisa nije ispravna.";
    QTest::newRow("not a business path") << "alice"
                                         << "chat"
                                         << "b1"
                                         << "r1"
                                         << "Exception: Presign failed (400): Oznaka biznisa nije ispravna.";
    // A delete names no business of its own; the worker has to find it in the public address, here
    // business_mostar/b2.
    QTest::newRow("delete in another business")
        << "alice"
        << "delete"
        << ""
        << "/media/business_mostar/b2/chat/r1/m1.jpg"
        << "Exception: Remote delete failed (403): Nemate pristup slikama ovog biznisa.";
    // %2E%2E is an encoded "..". Three steps up from media/business_sarajevo/b1 lead to the data
    // directory itself, beside the media folder, so the address has to be judged after decoding.
    QTest::newRow("delete outside the media") << "alice"
                                              << "delete"
                                              << ""
                                              << "/media/business_sarajevo/b1/%2E%2E/%2E%2E/%2E%2E/media-upload.key"
                                              << "Exception: Remote delete failed (400): Adresa slike nije ispravna.";
    QTest::newRow("delete of no media address") << "alice"
                                                << "delete"
                                                << ""
                                                << "/worker/b1/x.jpg"
                                                << "Exception: Remote delete failed (400): Adresa slike nije ispravna.";
    QTest::newRow("prefix of another business")
        << "alice"
        << "prefix"
        << "business_mostar/b2"
        << "emp_1"
        << "Exception: Delete prefix failed (403): Nemate pristup slikama ovog biznisa.";
    QTest::newRow("prefix without sign-in")
        << ""
        << "prefix"
        << "business_sarajevo/b1"
        << "emp_1"
        << "Exception: Delete prefix failed (401): Za rad sa slikama morate biti prijavljeni.";
}

// Runs one refused operation per row and then checks that a picture stored beforehand has survived
// it.
void TstMediaWorker::refusedRequests() {
    QFETCH(QString, user);
    QFETCH(QString, operation);
    QFETCH(QString, business);
    QFETCH(QString, id);
    QFETCH(QString, error);
    Fixture f;
    // Something to lose if a refusal were not one.
    const core::PresignedUpload kept = f.presignPhoto();
    QCOMPARE(f.uploadError(jpeg(), "image/jpeg", kept.uploadUrl), QString());
    f.backend.signIn(user);

    const base::BusinessPath path = base::BusinessPath::parse(business);
    // Exactly one of the conditions below fits a row. A misspelt operation would leave the text
    // empty and fail the comparison, since each row expects an error.
    QString text;
    if (operation == "chat") text = testkit::run(f.service.presignReservationChatImagePut(path, id, "m1")).errorText();
    if (operation == "photo") text = testkit::run(f.service.presignEmployeeProfilePut(path, id)).errorText();
    if (operation == "delete") text = testkit::run(f.service.deleteByPublicUrl(f.backend.url(id))).errorText();
    if (operation == "prefix") text = testkit::run(f.service.deleteEmployeePrefix(path, id)).errorText();
    QCOMPARE(text, error);
    // An error text alone would not show that nothing was deleted, so the stored photo is read
    // again, and the key file targeted by one of the rows is looked for.
    QCOMPARE(get(kept.publicUrl).status, 200);
    QVERIFY(QFile::exists(cloud::UploadSigner::keyFilePath(f.backend.dataDir())));
}

// Each row changes one thing in an otherwise valid upload, so the expected error belongs to that
// change alone. The first row changes nothing and shows that the starting point is accepted.
void TstMediaWorker::refusedUploads_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("error");  // "" = accepted
    QTest::newRow("as presigned") << "none"
                                  << "";
    // The limit itself is allowed: 15 * 1024 * 1024 = 15728640 bytes pass, and 15728641 are
    // answered with 413.
    QTest::newRow("exactly 15 MiB") << "15MiB"
                                    << "";
    QTest::newRow("one byte over 15 MiB") << "tooLarge"
                                          << "Exception: Upload failed (413): Slika je veća od 15 MiB.";
    QTest::newRow("empty") << "empty"
                           << "Exception: Upload failed (400): Slika je prazna.";
    // The probe: a page of HTML sent as a JPEG was served back as one.
    QTest::newRow("an HTML page as a JPEG")
        << "html"
        << "Exception: Upload failed (400): Poslani sadržaj nije slika vrste image/jpeg.";
    // Here the bytes are wrong and the declared type is right. In the next row it is the other way
    // round, which gives a different message.
    QTest::newRow("a PNG as a JPEG") << "pngBytes"
                                     << "Exception: Upload failed (400): Poslani sadržaj nije slika vrste image/jpeg.";
    QTest::newRow("other content type")
        << "png"
        << "Exception: Upload failed (400): Vrsta sadržaja \"image/png\" ne odgovara adresi za slanje (očekuje se image/jpeg).";
    QTest::newRow("forged signature") << "signature"
                                      << "Exception: Upload failed (403): Adresa za slanje slike nije važeća.";
    // The signature covers the key and the expiry, so changing either one while keeping the
    // signature is answered like a forged signature.
    QTest::newRow("other key, same signature") << "key"
                                               << "Exception: Upload failed (403): Adresa za slanje slike nije važeća.";
    QTest::newRow("later expiry, same signature")
        << "expires"
        << "Exception: Upload failed (403): Adresa za slanje slike nije važeća.";
    // The signature in this row is genuine, so the answer speaks of the time and not of an invalid
    // address.
    QTest::newRow("expired") << "expired"
                             << "Exception: Upload failed (403): Adresa za slanje slike je istekla. Pokušajte ponovo.";
    // An empty signature counts as an incomplete address, 400, and not as a wrong signature, 403.
    QTest::newRow("no signature") << "unsigned"
                                  << "Exception: Upload failed (400): Adresa za slanje slike nije potpuna.";
}

// Presigns one photo, applies the change named by the row, uploads, and checks the answer against
// both the public address and the disk.
void TstMediaWorker::refusedUploads() {
    QFETCH(QString, change);
    QFETCH(QString, error);
    Fixture f;
    const core::PresignedUpload p = f.presignPhoto();
    QString url = p.uploadUrl;
    QByteArray bytes = jpeg();
    QString type = "image/jpeg";
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // Pads a real JPEG up to the exact limit. The filler comes after the image data, so the bytes
    // still begin as a JPEG and the size is the one thing being tested.
    if (change == "15MiB") bytes += QByteArray(15 * 1024 * 1024 - bytes.size(), 'j');
    if (change == "tooLarge") bytes += QByteArray(15 * 1024 * 1024 + 1 - bytes.size(), 'j');
    if (change == "empty") bytes.clear();
    if (change == "html") bytes = "<!doctype html><html><script>alert(document.cookie)</script></html>";
    if (change == "pngBytes") bytes = picture("PNG");
    if (change == "png") type = "image/png";
    if (change == "signature") url = withItem(url, "signature", QString(64, 'a'));
    if (change == "key") url = withItem(url, "key", "business_mostar/b2/employees/emp_1/x.jpg");
    // 86400 seconds is one day: an attempt to keep using the address for longer than it was signed
    // for.
    if (change == "expires") url = withItem(url, "expires", QString::number(now + 86400));
    if (change == "unsigned") url = withItem(url, "signature", "");
    if (change == "expired") {
        // Signed with the backend's own key, but its time is over.
        const auto signer = cloud::UploadSigner::open(f.backend.dataDir());
        QVERIFY(signer);
        QUrl u(f.backend.url("/worker/upload"));
        // One second in the past is enough to be expired, and the test does not have to wait for a
        // real address to run out.
        u.setQuery(signer->sign(p.key, "image/jpeg", now - 1));
        url = u.toString(QUrl::FullyEncoded);
    }
    QCOMPARE(f.uploadError(bytes, type, url), error);
    // The address presigned at the start is checked even where the row uploaded to a changed one:
    // it serves the picture after an accepted upload and answers 404 after a refused one.
    QCOMPARE(get(p.publicUrl).status, error.isEmpty() ? 200 : 404);
    // Also rules out a file stored under another key, such as the Mostar key of one row, and a
    // partial file left by an upload that was broken off.
    if (!error.isEmpty()) QVERIFY2(f.files().isEmpty(), qPrintable(f.files().join(", ")));
}

// The probe: the owner of b1 in Tuzla reached the pictures of b1 in Sarajevo by its id alone.
// Every way in now names the whole business and is checked against exactly that one; files of
// the older form, named by the id alone, stay readable and may be deleted only by a caller who
// has every business of that id.
void TstMediaWorker::businessesOfOneIdInTwoCities_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("path");  // the worker address
    QTest::addColumn<QString>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("removed");  // the file that goes, "" = none

    // The fields without their braces, so that a row can add its own after them, as in
    // {"businessPath":"business_sarajevo/b1","businessId":"b1","employeeId":"emp_1"}.
    const QString sarajevo = R"("businessPath":"business_sarajevo/b1","businessId":"b1")";
    QTest::newRow("presign a photo there") << "carol"
                                           << "/worker/presign/employee-profile-put"
                                           << "{" + sarajevo + R"(,"employeeId":"emp_1"})" << 403 << "";
    QTest::newRow("presign over its logo") << "carol"
                                           << "/worker/presign/business-media-put"
                                           << "{" + sarajevo + R"(,"folder":"logo","filename":"1.png"})" << 403 << "";
    // The host "x" is not the backend's, yet the rows below that may delete succeed with it: the
    // worker goes by the path of the address.
    QTest::newRow("delete its logo") << "carol"
                                     << "/worker/delete/object"
                                     << R"({"publicUrl":"http://x/media/business_sarajevo/b1/logo/1.png"})" << 403
                                     << "";
    QTest::newRow("delete its employee's photos") << "carol"
                                                  << "/worker/delete-prefix"
                                                  << "{" + sarajevo + R"(,"employeeId":"emp_1"})" << 403 << "";
    // Employee photos are the staff records' business: owners and managers only.
    QTest::newRow("an employee presigns a photo") << "erna"
                                                  << "/worker/presign/employee-profile-put"
                                                  << "{" + sarajevo + R"(,"employeeId":"emp_1"})" << 403 << "";
    QTest::newRow("an employee deletes a colleague's photos")
        << "erna"
        << "/worker/delete-prefix"
        << "{" + sarajevo + R"(,"employeeId":"emp_1"})" << 403 << "";
    QTest::newRow("the owner deletes them")
        << "alice"
        << "/worker/delete-prefix"
        << "{" + sarajevo + R"(,"employeeId":"emp_1"})" << 200 << "business_sarajevo/b1/employees/emp_1/p.jpg";
    // Alice has access to the business in the path, but the id beside it says b2. The two
    // contradict each other, so the request is malformed, 400.
    QTest::newRow("an id that is not the path's")
        << "alice"
        << "/worker/presign/employee-profile-put"
        << R"({"businessPath":"business_sarajevo/b1","businessId":"b2","employeeId":"e"})" << 400 << "";
    // Without a businessPath the worker does not fall back on the id, not even for a caller who
    // owns a business called b1.
    QTest::newRow("the id alone") << "carol"
                                  << "/worker/presign/employee-profile-put"
                                  << R"({"businessId":"b1","employeeId":"emp_1"})" << 400 << "";
    // The key b1/logo/1.png does not say which city it belongs to. Sarajevo and Tuzla both have a
    // b1, so neither owner alone may delete it, as this row and the next show.
    QTest::newRow("an old file of the shared id") << "carol"
                                                  << "/worker/delete/object"
                                                  << R"({"publicUrl":"http://x/media/b1/logo/1.png"})" << 403 << "";
    QTest::newRow("the same, by the other owner") << "alice"
                                                  << "/worker/delete/object"
                                                  << R"({"publicUrl":"http://x/media/b1/logo/1.png"})" << 403 << "";
    // Mostar's b2 is the one business with that id, so bob has all of them and the older file may
    // go.
    QTest::newRow("an old file of an id one city has")
        << "bob"
        << "/worker/delete/object"
        << R"({"publicUrl":"http://x/media/b2/logo/1.png"})" << 200 << "b2/logo/1.png";
    QTest::newRow("its own logo") << "alice"
                                  << "/worker/delete/object"
                                  << R"({"publicUrl":"http://x/media/business_sarajevo/b1/logo/1.png"})" << 200
                                  << "business_sarajevo/b1/logo/1.png";
}

void TstMediaWorker::businessesOfOneIdInTwoCities() {
    QFETCH(QString, user);
    QFETCH(QString, path);
    QFETCH(QString, body);
    QFETCH(int, status);
    QFETCH(QString, removed);
    Fixture f;
    // Both forms of key lie side by side: three that name the whole business and two that carry
    // the id alone. They are written directly to disk, so no row depends on the worker accepting
    // an upload.
    for (const QString key : {"business_sarajevo/b1/logo/1.png", "business_sarajevo/b1/employees/emp_1/p.jpg",
                              "business_tuzla/b1/logo/1.png", "b1/logo/1.png", "b2/logo/1.png"})
        f.putFile(key);
    QStringList expected = f.files();
    // In rows where nothing is to go, the empty string matches no key, and the expected list stays
    // complete.
    expected.removeAll(removed);

    // The token decides who is calling, so alice being signed in by the Fixture has no influence
    // here.
    const platform::HttpResponse r = f.backend.send("POST", path, body.toUtf8(), f.backend.tokenOf(user));
    QCOMPARE(r.status, status);
    // Comparing the whole listing shows that the named file went, that no other did, and that a
    // refused presign left nothing behind.
    QCOMPARE(f.files(), expected);
    // Files of the older form are still served where stored documents point.
    QCOMPARE(get(f.backend.url("/media/b1/logo/1.png")).status, 200);
}

// Public reads must not leave the media folder, and such an address gets the same 404 as a picture
// that does not exist.
void TstMediaWorker::publicFilesStayInsideTheMediaFolder() {
    Fixture f;
    // %2F is an encoded slash, so "..%2Fmedia-upload.key" becomes a step up only once decoded. The
    // last address is the folder itself, which is not listed either.
    for (const QString path : {"/media/..%2Fmedia-upload.key", "/media/b1/..%2F..%2Fruntime-config.json",
                               "/media/media-upload.key", "/media/"})
        QCOMPARE(get(f.backend.url(path)).status, 404);
}

// A presign of a business picture's name that is taken gets the next free name; two uploads to
// one presigned name keep the first; a chat picture's name belongs to its message.
void TstMediaWorker::storedPicturesAreNeverReplaced() {
    Fixture f;
    // Posts directly because the test has to choose the file name and see the status. The extra
    // fields are added to a body naming Sarajevo's b1, and the status is handed out only to a
    // caller that passes a pointer.
    auto presign = [&](const QString &kind, const QJsonObject &extra, int *status = nullptr) {
        QJsonObject body{{"businessPath", kSarajevo.path()}, {"businessId", "b1"}};
        for (auto it = extra.begin(); it != extra.end(); ++it) body.insert(it.key(), it.value());
        const platform::HttpResponse r =
            f.backend.send("POST", "/worker/presign/" + kind, QJsonDocument(body).toJson(), f.backend.tokenOf("alice"));
        if (status) *status = r.status;
        return core::PresignedUpload::fromMap(QJsonDocument::fromJson(r.body).object().toVariantMap());
    };
    const QJsonObject logo{{"folder", "logo"}, {"filename", "1714557600999.jpg"}};
    const core::PresignedUpload first = presign("business-media-put", logo);
    const core::PresignedUpload twin = presign("business-media-put", logo);  // before the first is stored
    // Presigning reserves nothing: as long as no file is stored, the same name is handed out
    // again.
    QCOMPARE(first.key, twin.key);
    QCOMPARE(f.uploadError(jpeg(), "image/jpeg", first.uploadUrl), QString());
    const QByteArray stored = get(first.publicUrl).body;
    // The added bytes make the second picture differ from the first, so an overwrite would show in
    // the comparison below. The second upload to the shared name gets 409.
    QCOMPARE(f.uploadError(jpeg() + "other", "image/jpeg", twin.uploadUrl),
             QString("Exception: Upload failed (409): Slika s tim imenom već postoji. Pokušajte ponovo."));
    QCOMPARE(get(first.publicUrl).body, stored);

    const core::PresignedUpload next = presign("business-media-put", logo);
    // The name is counted up as a number: 1714557600999 is taken, so 1714557601000 follows, with
    // the carry reaching the higher digits.
    QCOMPARE(next.key, QString("business_sarajevo/b1/logo/1714557601000.jpg"));
    QCOMPARE(f.uploadError(jpeg() + "next", "image/jpeg", next.uploadUrl), QString());
    QCOMPARE(get(first.publicUrl).body, stored);

    const QJsonObject message{{"reservationId", "r1"}, {"messageId", "m1"}};
    const core::PresignedUpload chat = presign("reservation-chat-image-put", message);
    QCOMPARE(f.uploadError(jpeg(), "image/jpeg", chat.uploadUrl), QString());
    int status = 0;
    // A chat picture gets no next name, because its key is fixed by the reservation and message
    // ids. The conflict is therefore reported at presign, before any bytes are sent.
    presign("reservation-chat-image-put", message, &status);
    QCOMPARE(status, 409);
}

// The probe: the owner of b1 in Tuzla deleted an old file of the id b1 while Sarajevo's b1 had
// no business document, only documents below it; that business counts all the same.
void TstMediaWorker::oldFilesOfABusinessWithoutItsDocument() {
    Fixture f;
    // One commit removes the document the Fixture seeded and writes one below it, so Sarajevo's b1
    // exists only through its employee list.
    f.backend.cloud().commit(
        {docs::WriteBuilder::remove(kSarajevo.path()),
         docs::WriteBuilder::set(kSarajevo.path() + "/employees/list", {{"emps", QVariantMap()}})});
    f.putFile("b1/logo/1.png");
    const QByteArray body = R"({"publicUrl":"http://x/media/b1/logo/1.png"})";
    // Carol owns Tuzla's b1 but not Sarajevo's. As long as anything of the latter is left, the
    // older file may belong to it, and she is refused.
    QCOMPARE(f.backend.send("POST", "/worker/delete/object", body, f.backend.tokenOf("carol")).status, 403);
    QCOMPARE(f.files(), QStringList{"b1/logo/1.png"});
    // Once nothing of it is left, the one business of that id may.
    f.backend.cloud().commit({docs::WriteBuilder::remove(kSarajevo.path() + "/employees/list")});
    QCOMPARE(f.backend.send("POST", "/worker/delete/object", body, f.backend.tokenOf("carol")).status, 200);
    QCOMPARE(f.files(), QStringList());
}

// Hands the class to the shared test main. The .moc include after it is needed because a class
// with Q_OBJECT is declared in a .cpp file.
ZD_REGISTER_TEST(TstMediaWorker)
#include "tst_media_worker.moc"
