#pragma once

#include <QtCore/QPointer>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <QCoro/QCoroTask>

#include <optional>

namespace platform {

// Loads the pictures that screens show from an address stored in a document (a chat picture, a
// logo, a gallery tile). Only the backend's public media files and https addresses are fetched:
// a document may hold any text, and nothing else should make the desk reach into the local
// network or the file system. The bytes are decoded on a worker thread, at the size the picture
// is shown when the caller gives one (never larger than stored); the pictures loaded last are kept
// in one cache shared by every page, bounded by the memory they take (kCacheBytes), so that a
// list made anew does not fetch them again. At most kMaxInFlight requests run at once; the others
// wait their turn. A load whose requester is gone ends with none: dropped before its request, its
// transfer aborted, or its answer left undecoded. Every failure (an address it may not load, no
// answer, an error status, bytes that are no picture) gives none, which screens show as the
// broken-picture sign.
class ImageLoader {
public:
    static constexpr qint64 kCacheBytes = 96LL * 1024 * 1024;
    static constexpr int kMaxInFlight = 6;

    // An https address, or one below `mediaBaseUrl` (same scheme, host and port).
    static bool isLoadableImageUrl(const QString &url, const QString &mediaBaseUrl);
    // The same against the backend's media address of the settings.
    static bool isLoadableImageUrl(const QString &url);

    static QCoro::Task<std::optional<QImage>> load(QString url);
    // At most `shownSize` (device pixels) covered, the aspect kept; an empty size is the stored
    // size. A `requester` given and destroyed before the request or the decoding ends the load
    // with none.
    static QCoro::Task<std::optional<QImage>> load(QString url, QSize shownSize, QPointer<QObject> requester);

    // The picture of an address (at a shown size) when it is in the cache.
    static std::optional<QImage> cached(const QString &url, const QSize &shownSize = QSize());
    static int cachedCount();
    static qint64 cachedBytes();
    // Requests running now, and the most that ever ran at once.
    static int inFlight();
    static int peakInFlight();
    static void clearCache();
    // Whether the last decoding ran on a thread other than the application's.
    static bool lastDecodeWasOffUiThread();
};

}  // namespace platform
