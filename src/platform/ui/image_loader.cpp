#include "platform/ui/image_loader.h"

#include "platform/net/backend_settings.h"
#include "platform/net/http_client.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QCache>
#include <QtCore/QCoreApplication>
#include <QtCore/QThread>
#include <QtCore/QUrl>

#include <QCoro/QCoroFuture>

#include <atomic>

namespace platform {

namespace {

QCache<QString, QImage> &loadedImages() {
    static QCache<QString, QImage> cache(ImageLoader::kCacheSize);
    return cache;
}

std::atomic<bool> g_lastOffUiThread{false};

QImage decode(QByteArray bytes) {
    QCoreApplication *app = QCoreApplication::instance();
    g_lastOffUiThread = !app || QThread::currentThread() != app->thread();
    return QImage::fromData(bytes);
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
    if (!isLoadableImageUrl(url)) co_return std::nullopt;
    if (const QImage *known = loadedImages().object(url)) co_return std::optional<QImage>(*known);
    HttpRequest request;
    request.url = QUrl(url);
    QByteArray bytes;
    try {
        const HttpResponse response = co_await HttpClient::send(request);
        if (!response.isSuccess()) co_return std::nullopt;
        bytes = response.body;
    } catch (...) {
        co_return std::nullopt;
    }
    QFuture<QImage> work = QtConcurrent::run(&decode, bytes);
    QImage image = co_await work;
    if (image.isNull()) co_return std::nullopt;
    loadedImages().insert(url, new QImage(image));
    co_return std::optional<QImage>(image);
}

std::optional<QImage> ImageLoader::cached(const QString &url) {
    if (const QImage *known = loadedImages().object(url)) return *known;
    return std::nullopt;
}

int ImageLoader::cachedCount() { return int(loadedImages().count()); }

void ImageLoader::clearCache() { loadedImages().clear(); }

bool ImageLoader::lastDecodeWasOffUiThread() { return g_lastOffUiThread; }

}  // namespace platform
