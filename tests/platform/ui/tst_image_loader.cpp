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
#include <QtTest/QTest>

using platform::ImageLoader;

class TestImageLoader : public QObject {
    Q_OBJECT
    QTemporaryDir m_settings;

private slots:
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
        QCOMPARE(ImageLoader::isLoadableImageUrl(url, "http://127.0.0.1:9/media/"), loadable);
    }

    // Decoded on a worker thread and kept; what is no picture, or not there, gives none; the
    // cache stays bounded.
    void loadsFromTheMediaFiles() {
        testsupport::TestCloud cloud;
        platform::SettingsStore::useFolder(m_settings.path());
        platform::SettingsStore::instance().setString(platform::BackendSettings::kBackendUrl,
                                                      cloud.baseUrl().toString());
        ImageLoader::clearCache();
        const QString folder = cloud.dataDir() + "/media/business_sa/b1/gallery";
        QVERIFY(QDir().mkpath(folder));
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        for (int i = 0; i < ImageLoader::kCacheSize + 4; ++i)
            QVERIFY(picture.save(folder + QStringLiteral("/%1.png").arg(i)));
        QFile junk(folder + "/99.jpg");
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("not a picture");
        junk.close();
        const QString base = platform::BackendSettings::mediaUrl() + "/business_sa/b1/gallery/";

        const std::optional<QImage> first = testsupport::await(ImageLoader::load(base + "0.png"));
        QVERIFY(first);
        QCOMPARE(first->size(), QSize(40, 30));
        QVERIFY(ImageLoader::lastDecodeWasOffUiThread());
        QVERIFY(ImageLoader::cached(base + "0.png"));
        QVERIFY(!testsupport::await(ImageLoader::load(base + "99.jpg")));
        QVERIFY(!testsupport::await(ImageLoader::load(base + "missing.png")));
        QVERIFY(!testsupport::await(ImageLoader::load("http://127.0.0.1:1/media/x.png")));
        for (int i = 1; i < ImageLoader::kCacheSize + 4; ++i)
            QVERIFY(testsupport::await(ImageLoader::load(base + QStringLiteral("%1.png").arg(i))));
        QCOMPARE(ImageLoader::cachedCount(), ImageLoader::kCacheSize);
        QVERIFY(!ImageLoader::cached(base + "0.png"));
        ImageLoader::clearCache();
    }
};

ZD_REGISTER_TEST(TestImageLoader)
#include "tst_image_loader.moc"
