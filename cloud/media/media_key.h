#pragma once

#include "shared/base/business_path.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace cloud {

// Object keys of the media store. The worker builds every key itself from whitelisted parts, so
// that no request can reach outside its business or outside the media folder. A key begins with
// the whole business, its city collection and its id:
//   business_<city>/<businessId>/chat/<reservationId>/<messageId>.jpg
//   business_<city>/<businessId>/employees/<employeeId>/<unique>.jpg
//   business_<city>/<businessId>/<gallery|logo|slideshow>/<digits>.<jpg|jpeg|png|webp>
// Keys written before businesses were named whole begin with the business id alone
// ("<businessId>/chat/..."); their files are still served and may still be deleted.
class MediaKey {
public:
    // An id from a request: 1 to 128 of A-Z a-z 0-9 . _ - @ +, not starting with "." (so neither
    // "." nor ".."), without "..".
    static bool isSafeId(const QString &id);
    // Every "/" segment a safe id, at least two segments.
    static bool isSafeKey(const QString &key);
    // A valid business path whose two parts are safe ids.
    static bool isSafeBusiness(const base::BusinessPath &business);

    static QString chatImage(const base::BusinessPath &business, const QString &reservationId,
                             const QString &messageId);
    // `unique` distinguishes the photos of one employee over time.
    static QString employeePhoto(const base::BusinessPath &business, const QString &employeeId, const QString &unique);
    static QString employeePrefix(const base::BusinessPath &business, const QString &employeeId);
    // The prefix of an employee's photos stored under the business id alone.
    static QString legacyEmployeePrefix(const QString &businessId, const QString &employeeId);
    // nullopt when the folder is not one of the three or the file name not of the expected shape.
    static std::optional<QString> businessMedia(const base::BusinessPath &business, const QString &folder,
                                                const QString &filename);

    // A business media key's next name in its folder: the number of its file name plus one
    // ("…/gallery/1714557600123.jpg" -> "…/gallery/1714557600124.jpg"); nullopt past 20 digits.
    static std::optional<QString> nextBusinessMedia(const QString &key);

    // The business a key belongs to; invalid for a key of the older form.
    static base::BusinessPath businessOf(const QString &key);
    // The business id a key of the older form begins with.
    static QString legacyBusinessIdOf(const QString &key);
    // The image content type its extension stands for; "" when it stands for none.
    static QString contentTypeOf(const QString &key);

    static const QStringList &businessFolders();
};

}  // namespace cloud
