// The picture loader the chat and the pictures pages share, against the backend's media files.

#include "platform/desktop/settings_store.h"
#include "platform/net/backend_settings.h"
#include "platform/ui/image_loader.h"
#include "support/await_task.h"
#include "support/test_cloud.h"
#include "support/test_main.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QTest>

#include <memory>
#include <vector>

using platform::ImageLoader;

// Both loading tests keep their settings in the temporary folder m_settings, and each stores the
// address of its own local server there before it asks for a picture.
class TestImageLoader : public QObject {
    Q_OBJECT
    QTemporaryDir m_settings;

private slots:
    // No server runs for these rows; they ask for a verdict on the address alone.
    void loadableAddresses_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("loadable");
        QTest::newRow("the backend's media") << "http://127.0.0.1:9/media/business_sa/b1/chat/r1/m.jpg" << true;
        QTest::newRow("any https address") << "https://cdn.example/x.jpg" << true;
        QTest::newRow("plain http elsewhere") << "http://example.com/media/x.jpg" << false;
        QTest::newRow("the backend outside its media") << "http://127.0.0.1:9/v1/projects/x" << false;
        QTest::newRow("media as a prefix of a longer name") << "http://127.0.0.1:9/mediax/a.jpg" << false;
        QTest::newRow("another port") << "http://127.0.0.1:10/media/x.jpg" << false;
        QTest::newRow("a file") << "file:///etc/passwd" << false;
        QTest::newRow("no address") << "" << false;
    }
    void loadableAddresses() {
        QFETCH(QString, url);
        QFETCH(bool, loadable);
        // The media address ends in a slash, and that slash is what keeps "/mediax/a.jpg" from
        // matching "/media/".
        QCOMPARE(ImageLoader::isLoadableImageUrl(url, "http://127.0.0.1:9/media/"), loadable);
    }

    // Decoded on a worker thread and kept; what is no picture, or not there, gives none; the
    // cache stays bounded.
    void loadsFromTheMediaFiles() {
        testsupport::TestCloud cloud;
        platform::SettingsStore::useFolder(m_settings.path());
        // Stored before mediaUrl() is read below, because the addresses to load are built from it.
        platform::SettingsStore::instance().setString(platform::BackendSettings::kBackendUrl,
                                                      cloud.baseUrl().toString());
        ImageLoader::clearCache();
        const QString folder = cloud.dataDir() + "/media/business_sa/b1/gallery";
        // The files are written straight into the server's data folder, so no upload is involved.
        QVERIFY(QDir().mkpath(folder));
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        QVERIFY(picture.save(folder + "/0.png"));
        // This file exists and has a picture's name, so its load fails at decoding, unlike
        // missing.png, which is not there to fetch.
        QFile junk(folder + "/99.jpg");
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("not a picture");
        junk.close();
        // Pictures of the size the desk uploads: ten of them decoded whole pass the cache's bound.
        QImage big(1920, 1440, QImage::Format_RGB32);
        // At four bytes a pixel one of these takes 1920 * 1440 * 4 = 11,059,200 bytes decoded, so
        // ten take about 110 million.
        big.fill(Qt::darkBlue);
        for (int i = 1; i <= 10; ++i) QVERIFY(big.save(folder + QStringLiteral("/big%1.png").arg(i)));
        const QString base = platform::BackendSettings::mediaUrl() + "/business_sa/b1/gallery/";

        const std::optional<QImage> first = testsupport::await(ImageLoader::load(base + "0.png"));
        QVERIFY(first);
        QCOMPARE(first->size(), QSize(40, 30));
        // Tells about the latest decode, so it is asked before another load starts.
        QVERIFY(ImageLoader::lastDecodeWasOffUiThread());
        QVERIFY(ImageLoader::cached(base + "0.png"));
        QVERIFY(!testsupport::await(ImageLoader::load(base + "99.jpg")));
        QVERIFY(!testsupport::await(ImageLoader::load(base + "missing.png")));
        // Plain http outside the backend's media, a kind of address the table above counts as not
        // loadable.
        QVERIFY(!testsupport::await(ImageLoader::load("http://127.0.0.1:1/media/x.png")));

        // Decoded at the size shown (covering it, the aspect kept), and kept under that size.
        const QPointer<QObject> nobody;
        const std::optional<QImage> thumb =
            testsupport::await(ImageLoader::load(base + "big1.png", QSize(320, 320), nobody));
        QVERIFY(thumb);
        // Covering 320 x 320 means the shorter side becomes 320: 1440 shrinks to 320 and 1920 to
        // 1920 * 320 / 1440 = 426.67, cut to 426.
        QCOMPARE(thumb->size(), QSize(426, 320));
        QVERIFY(ImageLoader::cached(base + "big1.png", QSize(320, 320)));
        // The small version must not answer a request for the whole picture, which would then show
        // too coarse.
        QVERIFY(!ImageLoader::cached(base + "big1.png"));
        // Never larger than stored.
        QCOMPARE(testsupport::await(ImageLoader::load(base + "0.png", QSize(400, 400), nobody))->size(), QSize(40, 30));

        // Loaded one after another, so big1 is the oldest entry and big10 the newest when the
        // bound is passed.
        for (int i = 1; i <= 10; ++i)
            QVERIFY(testsupport::await(ImageLoader::load(base + QStringLiteral("big%1.png").arg(i))));
        QVERIFY(ImageLoader::cachedBytes() <= ImageLoader::kCacheBytes);
        QVERIFY(!ImageLoader::cached(base + "big1.png"));
        QVERIFY(ImageLoader::cached(base + "big10.png"));
        ImageLoader::clearCache();

        // Many at once: a bounded number of requests run; one whose requester is gone before its
        // turn ends with none.
        std::vector<QCoro::Task<std::optional<QImage>>> loads;
        auto gone = std::make_unique<QObject>();
        const QPointer<QObject> goneSoon(gone.get());
        // The cache was just cleared, so these have to be fetched. The null requester means nobody
        // to watch for, and such a load runs to its end.
        for (int i = 1; i <= 10; ++i)
            loads.push_back(ImageLoader::load(base + QStringLiteral("big%1.png").arg(i), QSize(100, 100), nobody));
        auto dropped = ImageLoader::load(base + "0.png", QSize(10, 10), goneSoon);
        // Nothing is awaited between queueing the loads and this reset, so the requester is gone
        // before the event loop can hand its load a turn.
        gone.reset();
        QVERIFY(ImageLoader::inFlight() <= ImageLoader::kMaxInFlight);
        for (auto &task : loads) QVERIFY(testsupport::await(std::move(task)));
        QVERIFY(!testsupport::await(std::move(dropped)));
        // The dropped load must not keep a turn either, or the count would stay above zero.
        QCOMPARE(ImageLoader::inFlight(), 0);
        QVERIFY(ImageLoader::peakInFlight() <= ImageLoader::kMaxInFlight);
        // Without this a loader that ran its requests one by one would pass the bound too.
        QVERIFY(ImageLoader::peakInFlight() > 1);
        ImageLoader::clearCache();
    }

    // A transfer that never ends (a server that takes the request and never answers) is aborted
    // when its requester goes, and its turn is free again; one whose requester stays keeps waiting.
    void abortsTheTransferOfAGoneRequester() {
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        QList<QTcpSocket *> held;
        // The sockets are accepted and kept without an answer, so both transfers stay open until
        // the loader ends them.
        connect(&silent, &QTcpServer::newConnection, this, [&] {
            while (QTcpSocket *s = silent.nextPendingConnection()) held.append(s);
        });
        platform::SettingsStore::useFolder(m_settings.path());
        platform::SettingsStore::instance().setString(platform::BackendSettings::kBackendUrl,
                                                      QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort()));
        ImageLoader::clearCache();
        const QString base = platform::BackendSettings::mediaUrl() + "/business_sa/b1/gallery/";
        auto staying = std::make_unique<QObject>();
        auto going = std::make_unique<QObject>();
        auto kept = ImageLoader::load(base + "kept.jpg", QSize(64, 64), QPointer<QObject>(staying.get()));
        auto aborted = ImageLoader::load(base + "gone.jpg", QSize(64, 64), QPointer<QObject>(going.get()));
        // Both requests must have reached the server first; otherwise the test would drop a load
        // that is still waiting, not a running transfer.
        QVERIFY(QTest::qWaitFor([&] { return held.size() == 2; }, 10000));
        QCOMPARE(ImageLoader::inFlight(), 2);
        going.reset();
        QVERIFY(!testsupport::await(std::move(aborted)));
        // One turn came back and the other load still holds its own, so the abort hit the right
        // transfer.
        QCOMPARE(ImageLoader::inFlight(), 1);
        // The server still has not answered, so the second load can end here because its requester
        // went.
        staying.reset();
        QVERIFY(!testsupport::await(std::move(kept)));
        QCOMPARE(ImageLoader::inFlight(), 0);
        // The stored address names the server of this function, which stops when the function
        // returns.
        platform::SettingsStore::instance().setString(platform::BackendSettings::kBackendUrl, QString());
    }
};

ZD_REGISTER_TEST(TestImageLoader)
#include "tst_image_loader.moc"
