/*
 * Compares the first bytes of a file with the fixed opening of its claimed image type.
 */
#include "cloud/media/image_signature.h"

namespace cloud {

bool ImageSignature::matches(const QByteArray &bytes, const QString &contentType) {
    if (contentType == QLatin1String("image/jpeg")) return bytes.startsWith("\xFF\xD8\xFF");
    if (contentType == QLatin1String("image/png")) return bytes.startsWith(QByteArrayView("\x89PNG\r\n\x1A\n", 8));
    // Bytes 4 to 7 hold the RIFF size, which varies, so they are skipped.
    if (contentType == QLatin1String("image/webp"))
        return bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP";
    return false;
}

}  // namespace cloud
