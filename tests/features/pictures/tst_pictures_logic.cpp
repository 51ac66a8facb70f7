// The pictures of a business without screens: the worker requests against scripted answers, the
// gallery document's readers and the category names, and every write of the gallery, the logo
// and the slideshow against the real backend and its image worker.

#include "cloud/functions/function_test_kit.h"
#include "core/app_context.h"
#include "features/pictures/business_media_requests.h"
#include "features/pictures/gallery_category_translation_service.h"
#include "features/pictures/gallery_images_doc.h"
#include "features/pictures/gallery_repository.h"
#include "features/pictures/logo_slideshow_repository.h"
#include "features/pictures/pictures_overview.h"
#include "platform/desktop/clock.h"
#include "platform/docs/model/value.h"
#include "platform/docs/model/write_builder.h"
#include "platform/net/backend_settings.h"
#include "shared/base/canonical_business_doc.h"
#include "shared/base/value_readers.h"
#include "support/await_task.h"
#include "support/test_accounts.h"
#include "support/test_cloud.h"
#include "support/test_context.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtTest/QTest>

using namespace testsupport;
using pictures::BusinessMediaFolder;
using pictures::BusinessMediaRequests;
using pictures::GalleryImagesDoc;

namespace {

// The tests reach the same business in two ways: repositories take the parsed path, seeds and
// reads take the plain text. Both come from kAlpha, so what a test seeds at kGallery is what a
// repository built on kBusiness works on.
const base::BusinessPath kBusiness = base::BusinessPath::parse(kAlpha);
const QString kGallery = kAlpha + "/gallery/images";

// The scripted handler shares these with the tests. They keep their values from one test to the
// next, so a test sets both the status and the body before its first request. g_last holds only
// the latest request, so it has to be checked before the next one is sent.
int g_status = 200;
QByteArray g_body;
cloud::HttpRequest g_last;

// Answers any method on any path below /scripted/. The lambda captures nothing and reads the
// globals when a request arrives, so a test may change the answer after the route has been added.
void addScriptedWorker(testkit::Backend &backend) {
    backend.server().router().add("*", "/scripted/*", [](const cloud::HttpRequest &request) {
        g_last = request;
        return cloud::HttpResponse(g_status, "application/json", g_body);
    });
}

// The format is passed to save() explicitly, so the extension in `name` does not choose the
// encoding. A PNG therefore has to be asked for with both the name and the last argument.
QString imageFile(const QTemporaryDir &dir, const QString &name, Qt::GlobalColor colour, const char *format = "JPEG") {
    QImage image(80, 60, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = dir.filePath(name);
    image.save(path, format);
    return path;
}

// The stored object of a public address.
QString objectFile(TestCloud &cloud, const QString &publicUrl) {
    return cloud.dataDir() + "/media/" + publicUrl.section("/media/", 1);
}

// Counts files at any depth below one media folder of the alpha business. A folder that was never
// created gives 0, which the rows of leftovers() that upload nothing rely on.
int objectsIn(TestCloud &cloud, const QString &folder) {
    int n = 0;
    QDirIterator it(cloud.dataDir() + "/media/business_banja_luka/alpha/" + folder, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++n;
    }
    return n;
}

// A missing document reads as an empty map. leftovers() uses this to compare a removed business
// document with a default-constructed map, but it also means that the result alone cannot tell a
// missing document from an empty one.
QVariantMap fieldsOf(TestCloud &cloud, const QString &path) {
    const auto doc = cloud.read(path);
    return doc ? doc->fields : QVariantMap();
}

// The document database of the signed-in desk, and its worker address.
struct Desk {
    // Declared before ctx, because members are destroyed in reverse order: the context built on
    // this cloud has to go before the cloud does.
    TestCloud cloud{TestCloud::Access::Rules};
    std::unique_ptr<TestContext> ctx;
    QTemporaryDir files;

    // The account and the business are stored before the context is created. Nobody is signed in
    // yet; a test that needs the owner calls signIn() itself, and translateThroughTheFunction()
    // uses the gap before it.
    Desk() {
        addOwner(cloud, kOwner, {accessEntry(kAlpha, "owner", "slots", "Salon Alfa")});
        cloud.seed(kAlpha, {{"name", "Salon Alfa"}});
        ctx = std::make_unique<TestContext>(cloud);
    }
    bool signIn() { return ctx->signIn(kOwner); }
    docs::Firestore &firestore() { return ctx->context().firestore(); }
    QString worker() const { return platform::BackendSettings::workerUrl(); }
    pictures::GalleryRepository gallery() { return pictures::GalleryRepository(firestore(), kBusiness, worker()); }
    pictures::LogoSlideshowRepository logo() {
        return pictures::LogoSlideshowRepository(firestore(), kBusiness, worker(), ctx->context().localizations());
    }
    // A stored object in `folder`, as the pages upload them.
    QString upload(BusinessMediaFolder folder, Qt::GlobalColor colour) {
        // Static, so the number keeps growing over all desks of the run and two uploads of one
        // desk never write the same local file.
        static int n = 0;
        const QString path = imageFile(files, QStringLiteral("u%1.jpg").arg(++n), colour);
        const core::PreparedUploadImage image = await(core::ImageUtils::prepareGalleryUploadImage(path, 80));
        qint64 ms = 0;
        // With 0 as the previous stamp the name is simply the current clock value, as
        // objectNamesDiffer() shows for its first name. `ms` is only there to receive the new
        // stamp and is not used again.
        const QString name = BusinessMediaRequests::objectFileName("jpg", 0, &ms);
        // The temporary request object lives until the end of the full expression, thus until
        // await() has returned, so the coroutine can use it while it is suspended.
        const QString url = await(BusinessMediaRequests(worker()).upload(kBusiness, image, name, folder));
        return url;
    }
};

// The path is taken by value so that the coroutine frame owns it; a reference could dangle once
// the task is suspended. The optional result fits PrepareSlide, where an empty value stands for a
// cancelled crop.
QCoro::Task<std::optional<core::PreparedUploadImage>> prepareAsLogo(QString path) {
    co_return co_await core::ImageUtils::prepareLogoUploadImage(path, 70);
}

// Prepares every file but the one at `cancelAt` (counted from 0), where the crop is cancelled.
struct PrepareCounting {
    // Shared with the functions handed out by function(), so the count survives a copy of the
    // function and the test can read it after the upload has ended.
    std::shared_ptr<int> calls = std::make_shared<int>(0);
    // The count starts at 0 and only grows, so -1 is never reached and no file is cancelled by
    // default.
    int cancelAt = -1;
    pictures::LogoSlideshowRepository::PrepareSlide function() const {
        auto counter = calls;
        const int cancel = cancelAt;
        // This lambda is not a coroutine itself: it only picks one of two static or free
        // coroutines and returns its task. A coroutine lambda would reach its captures through the
        // closure object, which might be gone when it resumes.
        return [counter, cancel](QString path) -> QCoro::Task<std::optional<core::PreparedUploadImage>> {
            // The count goes up before the choice is made, so the cancelled call is counted too.
            // With cancelAt = 1, call 0 prepares its file, call 1 is cancelled and the counter
            // ends at 2.
            if ((*counter)++ == cancel) return cancelled();
            return prepareAsLogo(path);
        };
    }
    static QCoro::Task<std::optional<core::PreparedUploadImage>> cancelled() { co_return std::nullopt; }
};

}  // namespace

// Qt Test runs the private slots as tests and feeds a slot with the rows of its "_data" partner,
// once per row. The tests that need a server build their own Backend or Desk, so stored data does
// not pass between them; the scripted globals and the clock do outlive a test.
class TestPicturesLogic : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function and each data row, failed ones included. It
    // takes away the fixed clock of objectNamesDiffer(), which would otherwise stand still for the
    // tests that follow.
    void cleanup() { platform::Clock::setNowForTesting({}); }

    // The presign of a business picture: what counts as success, the messages, what is sent.
    void presignAnswers_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("expected");  // "upload|public", or the failure's text
        // Used by the rows from 199 to 299 so that only the status differs between them. 200 and
        // 299 are the edges of success; 199 and 300 lie just outside and give a failure even
        // though 199 is scripted with a usable body.
        const QString both = R"({"uploadUrl":"http://u/1","publicUrl":"http://p/1"})";
        // A 1xx answer carries no body over HTTP.
        QTest::newRow("199") << 199 << both << "Exception: Presign failed (199): ";
        QTest::newRow("200") << 200 << both << "http://u/1|http://p/1";
        QTest::newRow("201") << 201 << both << "http://u/1|http://p/1";
        QTest::newRow("299") << 299 << both << "http://u/1|http://p/1";
        QTest::newRow("300") << 300 << "moved"
                             << "Exception: Presign failed (300): moved";
        QTest::newRow("refused, body as is") << 403 << "Nemate pristup."
                                             << "Exception: Presign failed (403): Nemate pristup.";
        // Only the beginning is expected here, since the rest of the text comes from the JSON
        // parser. The test compares with startsWith for this reason.
        QTest::newRow("not JSON") << 200 << "<html>"
                                  << "FormatException: ";
        // Valid JSON, but not an object, so it gets its own message instead of the FormatException
        // of the row above.
        QTest::newRow("a list") << 200 << "[]"
                                << "Odgovor servera za slike nije JSON objekat: []";
        // The message shows the decoded answer written out again, not the raw body: the keys come
        // out sorted, publicUrl first, although the server sent uploadUrl first.
        QTest::newRow("empty publicUrl")
            << 200 << R"({"uploadUrl":"http://u/1","publicUrl":""})"
            << R"(Exception: Presign response missing uploadUrl/publicUrl: {"publicUrl":"","uploadUrl":"http://u/1"})";
        // A missing key is reported as an empty text, so the message names both keys in either
        // case.
        QTest::newRow("no uploadUrl")
            << 200 << R"({"publicUrl":"http://p/1"})"
            << R"(Exception: Presign response missing uploadUrl/publicUrl: {"publicUrl":"http://p/1","uploadUrl":""})";
    }
    void presignAnswers() {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(QString, expected);
        testkit::Backend backend;
        addScriptedWorker(backend);
        g_status = status;
        g_body = body.toUtf8();
        // The base address ends in a slash here and has none in transportFailureAndUploadStatus().
        // The path check below proves that joining it with the endpoint leaves no double slash.
        const BusinessMediaRequests requests(backend.url("/scripted/"));
        const auto out =
            testkit::run(requests.presignBusinessPut(kBusiness, "1700000000000.jpg", BusinessMediaFolder::Slideshow));
        // Success and failure are folded into one text, so a single column can describe both
        // outcomes of a row.
        const QString got = out.ok() ? out.value->uploadUrl + "|" + out.value->publicUrl : out.errorText();
        QVERIFY2(got.startsWith(expected), qPrintable(got));
        QCOMPARE(g_last.path(), QStringLiteral("/scripted/presign/business-media-put"));
        // Decoded before comparing, so the order of the keys in the sent body does not matter. The
        // whole map is compared, which means an additional field would fail the test as well as a
        // missing one. businessId is the last segment of the path that businessPath carries in
        // full.
        const QVariantMap sent = QJsonDocument::fromJson(g_last.body).toVariant().toMap();
        QCOMPARE(sent, (QVariantMap{{"businessId", "alpha"},
                                    {"folder", "slideshow"},
                                    {"filename", "1700000000000.jpg"},
                                    {"businessPath", kAlpha}}));
    }

    void transportFailureAndUploadStatus() {
        // Nothing is expected to listen on port 1 of the local machine, so the connection fails
        // before there is any status. That has to surface as a NetworkError and not as a "Presign
        // failed" text.
        const BusinessMediaRequests nowhere("http://127.0.0.1:1");
        const auto presign = testkit::run(nowhere.presignBusinessPut(kBusiness, "1.jpg", BusinessMediaFolder::Logo));
        QVERIFY(presign.errorAs<platform::NetworkError>());
        testkit::Backend backend;
        addScriptedWorker(backend);
        g_status = 413;
        g_body = "too large";
        const BusinessMediaRequests requests(backend.url("/scripted"));
        // The upload goes to the address passed as the third argument, as a presigned one would
        // be, and not to an endpoint below the base address. "bytes" is 5 bytes long, which is the
        // content-length expected below.
        const auto put = testkit::run(requests.putUploadImage("bytes", "image/jpeg", backend.url("/scripted/up")));
        QCOMPARE(put.errorText(), QStringLiteral("Exception: Upload failed (413): too large"));
        QCOMPARE(g_last.header("content-type"), QByteArray("image/jpeg"));
        QCOMPARE(g_last.header("content-length"), QByteArray("5"));
        // The script still answers 413, now to the delete request. This call overwrites g_last, so
        // the header checks of the upload have to stay above it.
        const auto removed = testkit::run(requests.deleteRemoteByPublicUrl("http://p/x.jpg"));
        QCOMPARE(removed.errorText(), QStringLiteral("Exception: Remote delete failed (413): too large"));
    }

    // Names of one run never repeat, even when the clock stands still.
    void objectNamesDiffer() {
        platform::Clock::setNowForTesting([] { return QDateTime::fromMSecsSinceEpoch(1700000000000); });
        qint64 ms = 0;
        // `ms` goes in as the stamp of the previous name and comes back as the stamp of this one.
        // From 0 the clock value is taken as it is; the second call finds the clock no further
        // than 1700000000000 and moves on to 1700000000005.
        const QString first = BusinessMediaRequests::objectFileName("jpg", ms, &ms);
        const QString second = BusinessMediaRequests::objectFileName("jpg", ms, &ms);
        QCOMPARE(first, QStringLiteral("1700000000000.jpg"));
        QCOMPARE(second, QStringLiteral("1700000000005.jpg"));
    }

    // An id is the trimmed "id" when that is not blank. Otherwise it is derived from the name:
    // trimmed, each run of white space turned into one blank, and put in lower case.
    void categoryIds_data() {
        QTest::addColumn<QVariantMap>("meta");
        QTest::addColumn<QString>("id");
        QTest::newRow("name, upper case") << QVariantMap{{"name", "FRIZURE"}} << "frizure";
        QTest::newRow("double blanks") << QVariantMap{{"name", "  Njega   lica "}} << "njega lica";
        QTest::newRow("tab, line break, no-break space")
            << QVariantMap{{"name", QString::fromUtf8("Njega\t\nlica\u00a0lice")}} << "njega lica lice";
        QTest::newRow("no id, name with a blank") << QVariantMap{{"name", "Lice "}} << "lice";
        QTest::newRow("blank id") << QVariantMap{{"id", "  "}, {"name", "Nokti"}} << "nokti";
        // A stored id is trimmed but keeps its case, so it stays "Kosa" where a derived id would
        // be "kosa".
        QTest::newRow("id wins, trimmed") << QVariantMap{{"id", " Kosa "}, {"name", "Frizure"}} << "Kosa";
        QTest::newRow("Unicode lower case")
            << QVariantMap{{"name", QString::fromUtf8("ŠIŠANJE ĐAKA")}} << QString::fromUtf8("šišanje đaka");
    }
    void categoryIds() {
        QFETCH(QVariantMap, meta);
        QFETCH(QString, id);
        QCOMPARE(GalleryImagesDoc::categoryIdFromMap(meta), id);
    }

    void serbianCyrillic_data() {
        QTest::addColumn<QString>("latin");
        QTest::addColumn<QString>("cyrillic");
        QTest::newRow("Njega lica") << "Njega lica" << QString::fromUtf8("Њега лица");
        // A digraph in one case becomes a single letter, so DŽ gives Џ. In the mixed forms below,
        // dŽ, lJ and nJ, each letter is converted on its own.
        QTest::newRow("DŽEMPER") << QString::fromUtf8("DŽEMPER") << QString::fromUtf8("ЏЕМПЕР");
        QTest::newRow("dŽ letter by letter") << QString::fromUtf8("dŽ") << QString::fromUtf8("дЖ");
        QTest::newRow("lJ and nJ letter by letter") << "lJ nJ" << QString::fromUtf8("лЈ нЈ");
        // W and x have no Serbian Cyrillic letter and pass through unchanged. The "a" does change:
        // the expected text holds a Cyrillic а that looks the same as the Latin one, so take care
        // when retyping this row.
        QTest::newRow("Wax keeps W and x") << "Wax" << QString::fromUtf8("Wаx");
        QTest::newRow("already Cyrillic") << QString::fromUtf8("Лице") << QString::fromUtf8("Лице");
        QTest::newRow("empty") << ""
                               << "";
    }
    void serbianCyrillic() {
        QFETCH(QString, latin);
        QFETCH(QString, cyrillic);
        QCOMPARE(pictures::GalleryCategoryTranslationService::toSerbianCyrillic(latin), cyrillic);
    }

    void normalizeAndFallback() {
        using T = pictures::GalleryCategoryTranslationService;
        // One entry per case: a value to trim, an empty value, a blank key, a null and a number.
        // Only the first and the last survive, the number as the text "5".
        const QVariantMap answer{
            {"en", "  Hair "}, {"de", ""}, {" ", "x"}, {"hu", QVariant::fromValue(nullptr)}, {"ru", 5}};
        QCOMPARE(T::normalize(answer), (base::LocalizedStrings{{"en", "Hair"}, {"ru", "5"}}));
        // A value that is not a map gives an empty result instead of an error.
        QCOMPARE(T::normalize(QVariantList{"en"}), base::LocalizedStrings());
        const base::LocalizedStrings fallback = T::fallback("Njega lica");
        // The keys are compared as a sorted list of eight languages. Serbian Cyrillic gets the
        // converted name, while a language such as Hungarian just repeats the name as it was
        // given.
        QCOMPARE(fallback.keys(), (QStringList{"bs", "de", "en", "hr", "hu", "ru", "sr-Cyrl", "sr-Latn"}));
        QCOMPARE(fallback.value("sr-Cyrl"), QString::fromUtf8("Њега лица"));
        QCOMPARE(fallback.value("hu"), QStringLiteral("Njega lica"));
        // An answer whose "translations" is no map gives the fallback; an empty map stays empty.
        QCOMPARE(base::TranslationTexts::readTranslations(QVariantMap{{"translations", QVariantList{}}}), std::nullopt);
        QCOMPARE(base::TranslationTexts::readTranslations(QVariantMap{{"translations", QVariantMap{}}}),
                 std::optional<base::LocalizedStrings>(base::LocalizedStrings()));
    }

    void translateThroughTheFunction() {
        Desk desk;
        const pictures::GalleryCategoryTranslationService service;
        // Nobody signed in: the function refuses and the local names serve.
        QCOMPARE(await(service.translate(kBusiness, " Frizure ")),
                 pictures::GalleryCategoryTranslationService::fallback("Frizure"));
        QVERIFY(desk.signIn());
        // The size of 8 shows that the answer covers as many languages as the local fallback does.
        const base::LocalizedStrings server = await(service.translate(kBusiness, "Njega lica"));
        QCOMPARE(server.value("sr-Cyrl"), QString::fromUtf8("Њега лица"));
        QCOMPARE(server.size(), 8);
        // A blank name gives no names at all, not even the fallback, and does so although the
        // owner is signed in by now.
        QCOMPARE(await(service.translate(kBusiness, "   ")), base::LocalizedStrings());
    }

    // Adding with "All" stores a null category; one picture's deletion removes its object and its
    // entry exactly as read; a cancelled pick adds nothing.
    void galleryAddAndDeleteOne() {
        Desk desk;
        QVERIFY(desk.signIn());
        const pictures::GalleryRepository gallery = desk.gallery();
        // One JPEG and one PNG. Both stored addresses must end in .jpg, so the upload is expected
        // to name its object after the prepared picture and not after the chosen file.
        const QStringList files{imageFile(desk.files, "a.jpg", Qt::red),
                                imageFile(desk.files, "b.png", Qt::blue, "PNG")};
        QCOMPARE(await(gallery.addImages(files, std::nullopt)), 2);
        QCOMPARE(await(gallery.addImages({imageFile(desk.files, "c.jpg", Qt::green)}, QStringLiteral("Frizure"))), 1);
        QCOMPARE(await(gallery.addImages({}, std::nullopt)), 0);
        const QVariantList urls = fieldsOf(desk.cloud, kGallery).value("urls").toList();
        QCOMPARE(urls.size(), 3);
        // Kept exactly as it was read, null category included, because this same map is handed to
        // deleteImage() further down to find the entry.
        const QVariantMap first = urls.at(0).toMap();
        QVERIFY(base::isNone(first.value("category")));
        QCOMPARE(urls.at(2).toMap().value("category").toString(), QStringLiteral("Frizure"));
        // Adding a picture under Frizure puts the name on the picture only; the list of categories
        // is left alone and belongs to createCategory().
        QVERIFY(!fieldsOf(desk.cloud, kGallery).contains("categories"));
        QStringList names;
        for (const QVariant &u : urls) {
            const QString url = u.toMap().value("url").toString();
            QVERIFY2(url.contains("/media/business_banja_luka/alpha/gallery/") && url.endsWith(".jpg"),
                     qPrintable(url));
            QVERIFY(QFile::exists(objectFile(desk.cloud, url)));
            names.append(url.section('/', -1));
        }
        // A set drops repeats, so a size of 3 proves distinct object names, also for the two files
        // sent in one call.
        QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), 3);

        QVERIFY(await(gallery.deleteImage(first)));
        QVERIFY(!QFile::exists(objectFile(desk.cloud, first.value("url").toString())));
        QCOMPARE(fieldsOf(desk.cloud, kGallery).value("urls").toList().size(), 2);
        // Without an address nothing is asked of the worker and nothing is written.
        QVERIFY(!await(gallery.deleteImage(QVariantMap{{"url", "  "}, {"category", "Frizure"}})));
        QCOMPARE(fieldsOf(desk.cloud, kGallery).value("urls").toList().size(), 2);
    }

    // Deleting Frizure: its pictures (blanks around the name too) and their objects go, frizure
    // stays, the meta entries of the id frizure go (FRIZURE's too), a blank address and a text
    // element are dropped without asking the worker.
    void categoryDeletion() {
        Desk desk;
        QVERIFY(desk.signIn());
        // The objects are uploaded first because the seeded entries need their real addresses;
        // only then can the test see which files vanish.
        const QString u1 = desk.upload(BusinessMediaFolder::Gallery, Qt::red);
        const QString u2 = desk.upload(BusinessMediaFolder::Gallery, Qt::green);
        const QString u3 = desk.upload(BusinessMediaFolder::Gallery, Qt::blue);
        desk.cloud.seed(kGallery, {{"urls", QVariantList{QVariantMap{{"url", u1}, {"category", "Frizure"}},
                                                         QVariantMap{{"url", u2}, {"category", " Frizure "}},
                                                         QVariantMap{{"url", u3}, {"category", "frizure"}},
                                                         QVariantMap{{"url", " "}, {"category", "Frizure"}}, "a text"}},
                                   {"categories", QVariantList{"Frizure", "frizure", "Lice"}},
                                   {"categoryMeta", QVariantList{QVariantMap{{"id", "frizure"}, {"name", "FRIZURE"}},
                                                                 QVariantMap{{"name", "Lice "}}, "x"}}});
        const pictures::GalleryRepository gallery = desk.gallery();
        // Counted are u1, u2 and the entry with the blank address. The name is trimmed but its
        // case matters, so u3 under frizure is left out, and the text element has no category to
        // match.
        QCOMPARE(await(gallery.countCategoryImages("Frizure")), 3);
        QCOMPARE(await(gallery.deleteCategoryAndImages(" Frizure")), 3);
        const QVariantMap after = fieldsOf(desk.cloud, kGallery);
        QCOMPARE(after.value("urls").toList(), (QVariantList{QVariantMap{{"url", u3}, {"category", "frizure"}}}));
        // Names are compared with their case and ids without it. That is why frizure stays in this
        // list while the meta entry with the id frizure is gone below.
        QCOMPARE(after.value("categories").toList(), (QVariantList{"frizure", "Lice"}));
        QCOMPARE(after.value("categoryMeta").toList(), (QVariantList{QVariantMap{{"name", "Lice "}}}));
        QVERIFY(!QFile::exists(objectFile(desk.cloud, u1)));
        QVERIFY(!QFile::exists(objectFile(desk.cloud, u2)));
        QVERIFY(QFile::exists(objectFile(desk.cloud, u3)));
        // "All" and a blank name are never categories.
        QCOMPARE(await(gallery.deleteCategoryAndImages("All")), 0);
        QCOMPARE(await(gallery.deleteCategoryAndImages("  ")), 0);
        QCOMPARE(fieldsOf(desk.cloud, kGallery).value("urls").toList().size(), 1);
    }

    // A picture added while the category's objects are being deleted keeps its entry.
    void addDuringCategoryDeletionSurvives() {
        Desk desk;
        QVERIFY(desk.signIn());
        QStringList urls;
        QVariantList entries;
        // Three objects, so that the deletion still has work left when the first file is gone and
        // another desk can write in between.
        for (Qt::GlobalColor c : {Qt::red, Qt::green, Qt::blue}) {
            urls.append(desk.upload(BusinessMediaFolder::Gallery, c));
            entries.append(QVariantMap{{"url", urls.last()}, {"category", "Boje"}});
        }
        desk.cloud.seed(kGallery, {{"urls", entries}, {"categories", QVariantList{"Boje"}}});
        const pictures::GalleryRepository gallery = desk.gallery();
        auto outcome = std::make_shared<std::optional<int>>();
        // The lambda captures nothing and takes its arguments by value, so the repository copy and
        // the result holder live in the coroutine frame for as long as the task runs.
        auto run = [](pictures::GalleryRepository g, std::shared_ptr<std::optional<int>> out) -> QCoro::Task<void> {
            *out = co_await g.deleteCategoryAndImages("Boje");
        };
        // A QCoro task starts at once and runs to its first suspension, so the deletion is already
        // under way before the wait below begins.
        QCoro::Task<void> task = run(gallery, outcome);
        // Once the first object is gone, another desk adds a picture to the category.
        QVERIFY(waitFor([&] { return !QFile::exists(objectFile(desk.cloud, urls.at(0))); }, 10000));
        const QVariantMap late{{"url", "https://cdn.example/late.jpg"}, {"category", "Boje"}};
        const QVariantList lateList{late};
        // arrayUnion adds just this one element. Writing a whole list here would bring back or
        // drop entries of the running deletion and spoil the test.
        desk.cloud.commit(
            {docs::WriteBuilder::update(kGallery, QVariantMap{{"urls", docs::FieldValue::arrayUnion(lateList)}})});
        await(std::move(task));
        // -1 would mean that the task never delivered a count. The late picture is not part of the
        // 3.
        QCOMPARE(outcome->value_or(-1), 3);
        // The three old entries are gone and the late one is still there. This holds only if the
        // deletion takes out the entries it handled; emptying the category by name at the end, or
        // writing back the list it read at the start, would lose the late picture.
        QCOMPARE(fieldsOf(desk.cloud, kGallery).value("urls").toList(), QVariantList{late});
    }

    // Creating stores the name as typed and one meta entry per id, the newest last.
    void categoryCreation() {
        Desk desk;
        QVERIFY(desk.signIn());
        desk.cloud.seed(kGallery, {{"categoryMeta", QVariantList{QVariantMap{{"id", "njega lica"}, {"name", "old"}},
                                                                 QVariantMap{{"id", "kosa"}, {"name", "Kosa"}}}}});
        const pictures::GalleryRepository gallery = desk.gallery();
        // Only the outer blanks are cut from the stored name, so "Njega  lica" keeps its two inner
        // blanks, while its id becomes "njega lica" and replaces the seeded entry named "old".
        QVERIFY(await(gallery.createCategory("  Njega  lica ")));
        QVERIFY(!await(gallery.createCategory("   ")));
        // A different name with the same id: the list of names grows to two, but the meta entry is
        // replaced again. Since the new entry goes to the end, kosa moves to the front.
        QVERIFY(await(gallery.createCategory("njega lica")));
        const QVariantMap after = fieldsOf(desk.cloud, kGallery);
        QCOMPARE(after.value("categories").toList(), (QVariantList{"Njega  lica", "njega lica"}));
        const QVariantList meta = after.value("categoryMeta").toList();
        QCOMPARE(meta.size(), 2);
        QCOMPARE(meta.at(0).toMap().value("id").toString(), QStringLiteral("kosa"));
        const QVariantMap last = meta.at(1).toMap();
        QCOMPARE(last.value("id").toString(), QStringLiteral("njega lica"));
        QCOMPARE(last.value("name").toString(), QStringLiteral("njega lica"));
        QCOMPARE(last.value("nameLocalized").toMap().value("sr-Cyrl").toString(), QString::fromUtf8("њега лица"));
    }

    // Replacing uploads and records the new logo before the old object goes; an older "logoUrl"
    // is cleared with it, and removing leaves no address to fall back to.
    void logoReplaceAndRemove() {
        Desk desk;
        QVERIFY(desk.signIn());
        const QString old = desk.upload(BusinessMediaFolder::Logo, Qt::red);
        // The current logo sits only under the older key, so the upload has to find it there to
        // know which object to delete.
        desk.cloud.seed(kAlpha, {{"name", "Salon Alfa"}, {"logoUrl", old}});
        const pictures::LogoSlideshowRepository logo = desk.logo();
        QCOMPARE(await(logo.uploadLogo(imageFile(desk.files, "logo.png", Qt::darkGreen, "PNG"))),
                 QStringLiteral("Logo sačuvan."));
        QVariantMap biz = fieldsOf(desk.cloud, kAlpha);
        const QString fresh = biz.value("lg").toString();
        QVERIFY2(fresh.contains("/alpha/logo/") && fresh.endsWith(".jpg"), qPrintable(fresh));
        // If this key stayed, readLogoUrl() could fall back to it after a later removal and show a
        // logo whose object is gone.
        QVERIFY(!biz.contains("logoUrl"));
        QVERIFY(QFile::exists(objectFile(desk.cloud, fresh)));
        QVERIFY(!QFile::exists(objectFile(desk.cloud, old)));
        const QImage stored(objectFile(desk.cloud, fresh));
        QVERIFY(stored.width() <= 512 && stored.height() <= 512);

        // Both keys are filled again, with a different address under the older one, so that
        // clearing only "lg" would be noticed by the readLogoUrl() check.
        desk.cloud.seed(kAlpha, {{"name", "Salon Alfa"}, {"lg", fresh}, {"logoUrl", "https://cdn.example/older.jpg"}});
        QCOMPARE(await(logo.removeLogo()), QStringLiteral("Logo uklonjen."));
        biz = fieldsOf(desk.cloud, kAlpha);
        QCOMPARE(biz.value("lg").toString(), QString());
        QCOMPARE(base::CanonicalBusinessDoc::readLogoUrl(biz), QString());
        QVERIFY(biz.value("ua").isValid());
        QVERIFY(!QFile::exists(objectFile(desk.cloud, fresh)));
    }

    // 4 + 3 chosen: two go; a crop cancelled on the second of three stops the run with the first
    // object left unreferenced.
    void slideshowAdds() {
        Desk desk;
        QVERIFY(desk.signIn());
        // Five addresses in two keys, but 1.jpg is in both and counts once, so four slides are
        // shown.
        desk.cloud.seed(kAlpha,
                        {{"name", "Salon Alfa"},
                         {"sl", QVariantList{"https://c/1.jpg", "https://c/2.jpg"}},
                         {"slideshowImages", QVariantList{"https://c/3.jpg", "https://c/1.jpg", "https://c/4.jpg"}}});
        const pictures::LogoSlideshowRepository logo = desk.logo();
        const QStringList shown = base::CanonicalBusinessDoc::readSlideshowImages(fieldsOf(desk.cloud, kAlpha));
        QCOMPARE(shown.size(), 4);
        const QStringList chosen{imageFile(desk.files, "s1.jpg", Qt::red), imageFile(desk.files, "s2.jpg", Qt::green),
                                 imageFile(desk.files, "s3.jpg", Qt::blue)};
        // Six slides are the limit, so with 4 shown 2 more fit. Of the 3 chosen files the plan
        // keeps 2 and marks itself as trimmed.
        const pictures::SlideshowAddPlan plan = pictures::SlideshowAddPlan::of(int(shown.size()), chosen);
        QVERIFY(plan.trimmed);
        QCOMPARE(logo.tooManyChosenText(plan.remaining), QStringLiteral("Možeš dodati još najviše 2 slika."));
        PrepareCounting prepare;
        QCOMPARE(await(logo.uploadSlides(plan.kept, prepare.function())),
                 QStringLiteral("Dodano 2 slika u slideshow."));
        QCOMPARE(*prepare.calls, 2);
        // The two seeded addresses plus the two new ones; the new ones are appended, so the first
        // of them is at index 2. The older key is not merged in by an upload, and reading both
        // keys gives 4 + 2 = 6.
        const QVariantList sl = fieldsOf(desk.cloud, kAlpha).value("sl").toList();
        QCOMPARE(sl.size(), 4);
        QVERIFY(sl.at(2).toString().contains("/alpha/slideshow/"));
        QCOMPARE(base::CanonicalBusinessDoc::readSlideshowImages(fieldsOf(desk.cloud, kAlpha)).size(), 6);
        QVERIFY(pictures::SlideshowAddPlan::isFull(6));

        desk.cloud.seed(kAlpha, {{"name", "Salon Alfa"}, {"sl", QVariantList{}}});
        PrepareCounting cancelSecond;
        cancelSecond.cancelAt = 1;
        // Taken now because the first half of the test has already stored slides in this folder.
        const int before = objectsIn(desk.cloud, "slideshow");
        QCOMPARE(await(logo.uploadSlides(chosen, cancelSecond.function())),
                 QStringLiteral("Crop otkazan. Upload je prekinut."));
        // The first file was prepared and uploaded, the second was cancelled and the third was
        // never asked for. The addresses are recorded only after the whole run, so "sl" stays
        // empty although one object was stored.
        QCOMPARE(*cancelSecond.calls, 2);
        QCOMPARE(fieldsOf(desk.cloud, kAlpha).value("sl").toList(), QVariantList());
        QCOMPARE(objectsIn(desk.cloud, "slideshow"), before + 1);
    }

    // A slide of the older key leaves both keys with its object; a reorder of mixed keys is read
    // back in its order, keeping a slide stored meanwhile and not reviving one removed meanwhile.
    void slideshowRemoveAndReorder() {
        Desk desk;
        QVERIFY(desk.signIn());
        const QString a = desk.upload(BusinessMediaFolder::Slideshow, Qt::red);
        const QString b = desk.upload(BusinessMediaFolder::Slideshow, Qt::green);
        // The two keys hold different slides here: b is only under the older one, so removing it
        // works only if that key is searched too.
        desk.cloud.seed(kAlpha, {{"name", "Salon Alfa"},
                                 {"sl", QVariantList{a, "https://c/1.jpg"}},
                                 {"slideshowImages", QVariantList{b, "https://c/2.jpg"}}});
        const pictures::LogoSlideshowRepository logo = desk.logo();
        QCOMPARE(await(logo.removeSlide(b)), QStringLiteral("Slideshow slika uklonjena."));
        QVERIFY(!QFile::exists(objectFile(desk.cloud, b)));
        QVariantMap biz = fieldsOf(desk.cloud, kAlpha);
        QCOMPARE(base::CanonicalBusinessDoc::readSlideshowImages(biz),
                 (QStringList{a, "https://c/1.jpg", "https://c/2.jpg"}));

        // The order mixes slides of both keys, and all of it is stored in "sl". Reading it back
        // through readSlideshowImages() shows that the older key neither adds a slide nor disturbs
        // the order.
        QCOMPARE(await(logo.saveReordered({"https://c/2.jpg", a, "https://c/1.jpg"})),
                 QStringLiteral("Redoslijed sačuvan."));
        biz = fieldsOf(desk.cloud, kAlpha);
        QCOMPARE(biz.value("sl").toList(), (QVariantList{"https://c/2.jpg", a, "https://c/1.jpg"}));
        QCOMPARE(base::CanonicalBusinessDoc::readSlideshowImages(biz),
                 (QStringList{"https://c/2.jpg", a, "https://c/1.jpg"}));

        // The order was taken before "https://c/1.jpg" went and "https://c/9.jpg" came.
        desk.cloud.seed(kAlpha,
                        {{"name", "Salon Alfa"}, {"sl", QVariantList{"https://c/2.jpg", a, "https://c/9.jpg"}}});
        // The wanted order is 1, a, 2 and the stored list is 2, a, 9. 1 is no longer stored and is
        // dropped, a and 2 take the wanted order, and 9, unknown to the order, goes to the end: a,
        // 2, 9.
        QCOMPARE(await(logo.saveReordered({"https://c/1.jpg", a, "https://c/2.jpg"})),
                 QStringLiteral("Redoslijed sačuvan."));
        QCOMPARE(fieldsOf(desk.cloud, kAlpha).value("sl").toList(),
                 (QVariantList{a, "https://c/2.jpg", "https://c/9.jpg"}));
    }

    // What a failing step leaves behind, and the message it reports.
    void leftovers_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("message");  // its beginning
        QTest::addColumn<int>("objectsLeft");  // in the operation's folder, after it
        // The object is uploaded before the address is written to the business, so a failing write
        // leaves one object behind.
        QTest::newRow("logo, business document missing") << "logo"
                                                         << "Logo upload greška: " << 1;
        // The file is refused while it is being prepared, before anything is sent, so no object is
        // left.
        QTest::newRow("logo, not a picture")
            << "logo-bad-file"
            << "Logo upload greška: Exception: Odabrani fajl nije podržana slika." << 0;
        QTest::newRow("remove logo of another business") << "remove-foreign-logo"
                                                         << "Greška: " << 0;
        // Both slides are uploaded before the one write that records them, so its failure leaves
        // two objects.
        QTest::newRow("slides, business document missing") << "slides"
                                                           << "Slideshow upload greška: " << 2;
        QTest::newRow("remove a slide of another business") << "remove-foreign-slide"
                                                            << "Greška: " << 0;
        QTest::newRow("order, business document missing") << "order"
                                                          << "Greška: " << 0;
    }
    void leftovers() {
        QFETCH(QString, operation);
        QFETCH(QString, message);
        QFETCH(int, objectsLeft);
        Desk desk;
        addOwner(desk.cloud, "drugi@salon.ba", {accessEntry("business_banja_luka/beta", "owner")});
        QVERIFY(desk.signIn());
        const QString foreign = platform::BackendSettings::mediaUrl() + "/business_banja_luka/beta/logo/1.jpg";
        const pictures::LogoSlideshowRepository logo = desk.logo();
        QString got;
        // Stays empty for the operations that work without a business document, which matches what
        // fieldsOf() gives for a missing one.
        QVariantMap before;
        if (operation == "logo" || operation == "slides" || operation == "order") {
            // The Desk constructor has already stored the business, so it has to be removed here
            // to make the later write fail.
            desk.cloud.commit({docs::WriteBuilder::remove(kAlpha)});
        } else {
            desk.cloud.seed(kAlpha, {{"lg", foreign}, {"sl", QVariantList{foreign}}});
            // Read back from the store instead of copied from the seed, so the comparison at the
            // end sees the same representation on both sides.
            before = fieldsOf(desk.cloud, kAlpha);
        }
        const QString pic = imageFile(desk.files, "p.jpg", Qt::red);
        const QString bad = desk.files.filePath("bad.jpg");
        QFile file(bad);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The name says .jpg but the content is plain text, so only a look at the content can
        // reject it. The file is closed before the upload so that the text has reached the disk.
        file.write("not a picture");
        file.close();
        PrepareCounting prepare;
        if (operation == "logo") got = await(logo.uploadLogo(pic));
        else if (operation == "logo-bad-file") got = await(logo.uploadLogo(bad));
        else if (operation == "remove-foreign-logo") got = await(logo.removeLogo());
        else if (operation == "slides") got = await(logo.uploadSlides({pic, pic}, prepare.function()));
        else if (operation == "remove-foreign-slide") got = await(logo.removeSlide(foreign));
        else got = await(logo.saveReordered({"https://c/1.jpg"}));
        QVERIFY2(got.startsWith(message), qPrintable(got));
        const QString folder = operation.startsWith("slides") ? "slideshow" : "logo";
        QCOMPARE(objectsIn(desk.cloud, folder), objectsLeft);
        // Whatever step failed, the business document is as it was before: neither changed nor
        // created anew by the write.
        QCOMPARE(fieldsOf(desk.cloud, kAlpha), before);
    }

    // The hub's figures: categories counted once after trimming, blanks left out; every element
    // of "urls" counted.
    void overviewFigures_data() {
        QTest::addColumn<QVariantMap>("business");
        QTest::addColumn<QVariantMap>("gallery");
        QTest::addColumn<QString>("figures");  // logo|slides|pictures|categories, or "error"
        // "A" and " A " are one category, the blank and the null one are none, so five pictures
        // give the two categories A and B.
        const QVariantList five{
            QVariantMap{{"url", "u1"}, {"category", "A"}}, QVariantMap{{"url", "u2"}, {"category", " A "}},
            QVariantMap{{"url", "u3"}, {"category", "B"}}, QVariantMap{{"url", "u4"}, {"category", " "}},
            QVariantMap{{"url", "u5"}, {"category", QVariant::fromValue(nullptr)}}};
        QTest::newRow("nothing") << QVariantMap() << QVariantMap() << "0|0|0|0";
        QTest::newRow("five pictures, two categories") << QVariantMap() << QVariantMap{{"urls", five}} << "0|0|5|2";
        // The text element raises the number of pictures but has no category, hence 2 pictures and
        // 1 category.
        QTest::newRow("a text element counts as a picture")
            << QVariantMap() << QVariantMap{{"urls", QVariantList{"x", QVariantMap{{"category", "A"}}}}} << "0|0|2|1";
        // A blank "lg" does not count as a logo, so the older key decides. The slides a, b and b,
        // c make 3 different ones, and a null "urls" is an empty gallery.
        QTest::newRow("logo under the older key, slides of both keys")
            << QVariantMap{{"lg", " "},
                           {"logoUrl", "https://c/l.jpg"},
                           {"sl", QVariantList{"a", "b"}},
                           {"slideshowImages", QVariantList{"b", "c"}}}
            << QVariantMap{{"urls", QVariant::fromValue(nullptr)}} << "1|3|0|0";
        // Unlike a missing or null value, a value of the wrong type is an error and is not shown
        // as an empty gallery.
        QTest::newRow("urls not a list") << QVariantMap() << QVariantMap{{"urls", "u1"}} << "error";
    }
    void overviewFigures() {
        QFETCH(QVariantMap, business);
        QFETCH(QVariantMap, gallery);
        QFETCH(QString, figures);
        QString got;
        try {
            const pictures::PicturesOverview o = pictures::PicturesOverview::fromDocuments(business, gallery);
            // hasLogo is turned into a number so that it prints as 0 or 1 like the other figures.
            got = QStringLiteral("%1|%2|%3|%4")
                      .arg(int(o.hasLogo))
                      .arg(o.slideshowCount)
                      .arg(o.galleryImageCount)
                      .arg(o.galleryCategoryCount);
        } catch (const std::exception &) {
            got = "error";
        }
        QCOMPARE(got, figures);
    }

    // The gallery's readers: chips sorted by code unit, "All" never one, the shown pictures.
    void galleryReaders() {
        // Categories come from both the pictures and the stored list. The number 7 is no picture
        // and is skipped, which leaves 4, whereas the overview would count it.
        const GalleryImagesDoc doc = GalleryImagesDoc::fromMap(
            {{"urls", QVariantList{QVariantMap{{"url", "u1"}, {"category", "lice"}},
                                   QVariantMap{{"url", "u2"}, {"category", " Kosa "}},
                                   QVariantMap{{"url", "u3"}, {"category", "All"}}, 7, QVariantMap{{"url", "u4"}}}},
             {"categories", QVariantList{" Nokti", "", "Kosa", "All"}}});
        // Upper case letters have smaller code units than lower case ones, so "lice" comes after
        // "Nokti". Kosa appears in both sources and is listed once.
        QCOMPARE(doc.categoryNames(), (QStringList{"Kosa", "Nokti", "lice"}));
        QCOMPARE(doc.images().size(), 4);
        // "All" also shows u4, which has no category, and is not matched against the picture whose
        // category is literally "All".
        QCOMPARE(doc.shownImages("All").size(), 4);
        QCOMPARE(doc.shownImages("Kosa").size(), 1);
        // Nokti exists only in the stored list, so it is offered as a chip but has no pictures to
        // show.
        QCOMPARE(doc.shownImages("Nokti").size(), 0);
    }
};

// The moc file is included at the end because a Q_OBJECT class defined in a .cpp needs its
// generated code compiled in the same unit, after the class.
ZD_REGISTER_TEST(TestPicturesLogic)
#include "tst_pictures_logic.moc"
