#pragma once

#include <QtCore/QString>
#include <QtGui/QImage>

#include <QCoro/QCoroTask>

#include <optional>

namespace platform {

// Loads the pictures that screens show from an address stored in a document (a chat picture, a
// logo, a gallery tile). Only the backend's public media files and https addresses are fetched:
// a document may hold any text, and nothing else should make the desk reach into the local
// network or the file system. The bytes are decoded on a worker thread; the last pictures
// loaded are kept (kCacheSize of them), so that a list made anew does not fetch them again.
// Every failure (an address it may not load, no answer, an error status, bytes that are no
// picture) gives none, which screens show as the broken-picture sign.
class ImageLoader {
public:
    static constexpr int kCacheSize = 48;

    // An https address, or one below `mediaBaseUrl` (same scheme, host and port).
    static bool isLoadableImageUrl(const QString &url, const QString &mediaBaseUrl);
    // The same against the backend's media address of the settings.
    static bool isLoadableImageUrl(const QString &url);

    static QCoro::Task<std::optional<QImage>> load(QString url);

    // The picture of an address when it is in the cache.
    static std::optional<QImage> cached(const QString &url);
    static int cachedCount();
    static void clearCache();
    // Whether the last decoding ran on a thread other than the application's.
    static bool lastDecodeWasOffUiThread();
};

}  // namespace platform
