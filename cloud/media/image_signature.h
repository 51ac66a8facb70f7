#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace cloud {

// Whether bytes begin as a picture of an image content type does (its magic bytes), so that the
// public media address never serves another kind of file under an image's type. Only the
// start is looked at: the desk decodes what it shows itself.
class ImageSignature {
public:
    // "image/jpeg", "image/png" or "image/webp"; false for any other type.
    static bool matches(const QByteArray &bytes, const QString &contentType);
};

}  // namespace cloud
