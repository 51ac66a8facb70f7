#include "platform/ui/image_loader.h"

#include "platform/net/backend_settings.h"
#include "platform/net/http_client.h"
#include "platform/ui/completion.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QBuffer>
#include <QtCore/QCache>
#include <QtCore/QCoreApplication>
#include <QtCore/QThread>
#include <QtCore/QThreadPool>
#include <QtCore/QUrl>
#include <QtGui/QImageReader>

#include <QCoro/QCoroFuture>

#include <algorithm>
#include <atomic>

namespace platform {

namespace {

// Cost in KiB, so that the bound is the memory the pictures take.
QCache<QString, QImage> &loadedImages() {
    static QCache<QString, QImage> cache(int(ImageLoader::kCacheBytes / 1024));
    return cache;
}

QString keyOf(const QString &url, const QSize &shown) {
    if (shown.isEmpty()) return url;
    return url + QStringLiteral("#%1x%2").arg(shown.width()).arg(shown.height());
}

int imageCost(const QImage &image) { return int(std::max<qint64>(1, image.sizeInBytes() / 1024)); }

std::atomic<bool> g_lastOffUiThread{false};

// The requests' turns: a counter and the queue of those waiting, all on the UI thread.
struct Turns {
    int running = 0;
    int peak = 0;
    QList<QPointer<Completion>> waiting;
};

Turns &turns() {
    static Turns t;
    return t;
}

// Holds one turn for as long as it lives; handing it over wakes the next waiter.
class Turn {
public:
    Turn() {
        Turns &t = turns();
        ++t.running;
        t.peak = std::max(t.peak, t.running);
    }
    ~Turn() {
        Turns &t = turns();
        --t.running;
        while (!t.waiting.isEmpty()) {
            QPointer<Completion> next = t.waiting.takeFirst();
            if (next) {
                // Woken from the event loop, not from inside the coroutine that is ending.
                QMetaObject::invokeMethod(
                    next.data(),
                    [next] {
                        if (next) next->finish();
                    },
                    Qt::QueuedConnection);
                break;
            }
        }
    }
    Turn(const Turn &) = delete;
    Turn &operator=(const Turn &) = delete;
};

// The threads that decode pictures: two, of their own. The allocator keeps the memory a thread
// freed for that thread's next allocations, and a decoding frees several MiB (the stored size's
// rows, the picture before it is scaled), so decodings spread over every thread of the shared
// pool left about as much held free as the cache of pictures itself takes.
QThreadPool &decoders() {
    static QThreadPool pool;
    static const bool configured = [] {
        pool.setMaxThreadCount(2);
        return true;
    }();
    Q_UNUSED(configured);
    return pool;
}

QImage decode(QByteArray bytes, QSize shown) {
    QCoreApplication *app = QCoreApplication::instance();
    g_lastOffUiThread = !app || QThread::currentThread() != app->thread();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    if (!shown.isEmpty()) {
        // Decoded only as large as it is shown (covering the rectangle), never larger than stored.
        QSize stored = reader.size();
        if (reader.transformation() & QImageIOHandler::TransformationRotate90) stored.transpose();
        if (stored.isValid() && (stored.width() > shown.width() || stored.height() > shown.height())) {
            QSize target = stored.scaled(shown, Qt::KeepAspectRatioByExpanding);
            target = target.boundedTo(stored);
            if (reader.transformation() & QImageIOHandler::TransformationRotate90) target.transpose();
            reader.setScaledSize(target);
        }
    }
    QImage image = reader.read();
    if (image.isNull() && shown.isEmpty()) image = QImage::fromData(bytes);
    return image;
}

}  // namespace

bool ImageLoader::isLoadableImageUrl(const QString &url, const QString &mediaBaseUrl) {
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty()) return false;
    if (parsed.scheme() == QLatin1String("https")) return true;
    QString base = mediaBaseUrl;
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    if (base.isEmpty()) return false;
    const QUrl media(base);
    return parsed.scheme() == media.scheme() && parsed.host() == media.host() && parsed.port() == media.port() &&
           url.startsWith(base + QLatin1Char('/'));
}

bool ImageLoader::isLoadableImageUrl(const QString &url) {
    return isLoadableImageUrl(url, BackendSettings::mediaUrl());
}

QCoro::Task<std::optional<QImage>> ImageLoader::load(QString url) {
    const QSize stored;
    const QPointer<QObject> nobody;
    auto task = load(std::move(url), stored, nobody);
    std::optional<QImage> image = co_await std::move(task);
    co_return image;
}

QCoro::Task<std::optional<QImage>> ImageLoader::load(QString url, QSize shownSize, QPointer<QObject> requester) {
    if (!isLoadableImageUrl(url)) co_return std::nullopt;
    const bool tracked = !requester.isNull();
    const QString key = keyOf(url, shownSize);
    if (const QImage *known = loadedImages().object(key)) co_return std::optional<QImage>(*known);
    while (turns().running >= kMaxInFlight) {
        QPointer<Completion> mine = Completion::create();
        turns().waiting.append(mine);
        co_await awaitCompletion(mine);
        if (tracked && !requester) co_return std::nullopt;
    }
    if (const QImage *known = loadedImages().object(key)) co_return std::optional<QImage>(*known);
    QByteArray bytes;
    {
        const Turn turn;
        if (tracked && !requester) co_return std::nullopt;
        HttpRequest request;
        request.url = QUrl(url);
        // A tile scrolled away or a page closed stops its transfer and frees its turn at once.
        request.cancelWith = requester;
        try {
            const HttpResponse response = co_await HttpClient::send(request);
            if (!response.isSuccess()) co_return std::nullopt;
            bytes = response.body;
        } catch (...) {
            co_return std::nullopt;
        }
    }
    if (tracked && !requester) co_return std::nullopt;
    QFuture<QImage> work = QtConcurrent::run(&decoders(), &decode, bytes, shownSize);
    QImage image = co_await work;
    if (image.isNull()) co_return std::nullopt;
    loadedImages().insert(key, new QImage(image), imageCost(image));
    co_return std::optional<QImage>(image);
}

std::optional<QImage> ImageLoader::cached(const QString &url, const QSize &shownSize) {
    if (const QImage *known = loadedImages().object(keyOf(url, shownSize))) return *known;
    return std::nullopt;
}

int ImageLoader::cachedCount() { return int(loadedImages().count()); }

qint64 ImageLoader::cachedBytes() { return qint64(loadedImages().totalCost()) * 1024; }

int ImageLoader::inFlight() { return turns().running; }

int ImageLoader::peakInFlight() { return turns().peak; }

void ImageLoader::clearCache() { loadedImages().clear(); }

bool ImageLoader::lastDecodeWasOffUiThread() { return g_lastOffUiThread; }

}  // namespace platform
