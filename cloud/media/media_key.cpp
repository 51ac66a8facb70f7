#include "cloud/media/media_key.h"

#include <QtCore/QRegularExpression>

namespace cloud {

bool MediaKey::isSafeId(const QString &id) {
    static const QRegularExpression allowed(QStringLiteral(R"(^[A-Za-z0-9_@+\-][A-Za-z0-9._@+\-]{0,127}$)"));
    return allowed.match(id).hasMatch() && !id.contains(QLatin1String(".."));
}

bool MediaKey::isSafeKey(const QString &key) {
    const QStringList parts = key.split(QLatin1Char('/'));
    if (parts.size() < 2) return false;
    for (const QString &part : parts)
        if (!isSafeId(part)) return false;
    return true;
}

QString MediaKey::chatImage(const QString &businessId, const QString &reservationId, const QString &messageId) {
    return QStringLiteral("%1/chat/%2/%3.jpg").arg(businessId, reservationId, messageId);
}

QString MediaKey::employeePhoto(const QString &businessId, const QString &employeeId, const QString &unique) {
    return employeePrefix(businessId, employeeId) + unique + QStringLiteral(".jpg");
}

QString MediaKey::employeePrefix(const QString &businessId, const QString &employeeId) {
    return QStringLiteral("%1/employees/%2/").arg(businessId, employeeId);
}

std::optional<QString> MediaKey::businessMedia(const QString &businessId, const QString &folder,
                                               const QString &filename) {
    static const QRegularExpression name(QStringLiteral(R"(^[0-9]{1,20}\.(jpg|jpeg|png|webp)$)"));
    if (!businessFolders().contains(folder) || !name.match(filename).hasMatch()) return std::nullopt;
    return QStringLiteral("%1/%2/%3").arg(businessId, folder, filename);
}

QString MediaKey::businessIdOf(const QString &key) { return key.section(QLatin1Char('/'), 0, 0); }

QString MediaKey::contentTypeOf(const QString &key) {
    const QString extension = key.section(QLatin1Char('.'), -1).toLower();
    if (extension == QLatin1String("jpg") || extension == QLatin1String("jpeg")) return QStringLiteral("image/jpeg");
    if (extension == QLatin1String("png")) return QStringLiteral("image/png");
    if (extension == QLatin1String("webp")) return QStringLiteral("image/webp");
    return {};
}

const QStringList &MediaKey::businessFolders() {
    static const QStringList folders{QStringLiteral("gallery"), QStringLiteral("logo"), QStringLiteral("slideshow")};
    return folders;
}

}  // namespace cloud
