#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace cloud {

// Object keys of the media store. The worker builds every key itself from whitelisted parts, so
// that no request can reach outside its business or outside the media folder:
//   <businessId>/chat/<reservationId>/<messageId>.jpg
//   <businessId>/employees/<employeeId>/<unique>.jpg
//   <businessId>/<gallery|logo|slideshow>/<digits>.<jpg|jpeg|png|webp>
class MediaKey {
public:
    // An id from a request: 1 to 128 of A-Z a-z 0-9 . _ - @ +, not starting with "." (so neither
    // "." nor ".."), without "..".
    static bool isSafeId(const QString &id);
    // Every "/" segment a safe id, at least two segments.
    static bool isSafeKey(const QString &key);

    static QString chatImage(const QString &businessId, const QString &reservationId, const QString &messageId);
    // `unique` distinguishes the photos of one employee over time.
    static QString employeePhoto(const QString &businessId, const QString &employeeId, const QString &unique);
    static QString employeePrefix(const QString &businessId, const QString &employeeId);
    // nullopt when the folder is not one of the three or the file name not of the expected shape.
    static std::optional<QString> businessMedia(const QString &businessId, const QString &folder,
                                                const QString &filename);

    static QString businessIdOf(const QString &key);
    // The image content type its extension stands for; "" when it stands for none.
    static QString contentTypeOf(const QString &key);

    static const QStringList &businessFolders();
};

}  // namespace cloud
